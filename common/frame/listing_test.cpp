// The listing frame through a test listing (tests/testmodule.cpp) of two lines a page: the pages
// and the progress panel of a run that prints, and the one message of each other end: nothing
// printed, past the limit of pages, a print file that fails.
#include "common/frame/listing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/print/pdf_text.h"
#include "common/records/paths.h"
#include "common/testing/script.h"

namespace vlm::frame {
namespace {

using testing::Script;
using testing::TempDrive;
using Pages = std::vector<print::PdfPage>;

TEST(FrameListing, EndsEachRunWithItsOneOutcome) {
  const std::string shown = "show Frm_Dsp \"painel\"\n", end = "show Ed_Linhas \"fim\"\n";
  struct Case {
    const char* name;
    const char* program;
    const char* lines;
    bool workFolder;
    std::string expected;  // between the opening and the closing of the form
    Pages pages;
  };
  const Pages five = {{"Folha 0001", "LINHA 00001", "LINHA 00002"},
                      {"Folha 0002", "LINHA 00003", "LINHA 00004"},
                      {"Folha 0003", "LINHA 00005"}};
  const Case cases[] = {
      {"printed", "Frame-Test-Lis", "5", true, "show Frm_Dsp \"Aguarde, imprimindo folha 0003\"\n" + end, five},
      {"printed, no panel", "Frame-Test-Lis-SemPainel", "5", true, shown + end, five},
      {"nothing",
       "Frame-Test-Lis",
       "0",
       true,
       "message 64 \"Registros inexistentes !!!\"\nanswer 1\n" + shown + end,
       {}},
      {"past the limit",
       "Frame-Test-Lis",
       "20000",
       true,
       "message 48 \"Passa de 9999 folhas !!!\"\nanswer 1\n" + shown + "show Ed_Linhas \"20000\"\n",
       {}},
      // The PDF cannot be made: said once, at the first line, and the run ends there.
      {"print failure",
       "Frame-Test-Lis",
       "5",
       false,
       "message 16 \"Erro 30 impressão FTESTE\"\nanswer 1\n" + shown + "show Ed_Linhas \"5\"\n",
       {}},
  };
  for (const Case& c : cases) {
    TempDrive drive(true);
    if (c.workFolder) std::filesystem::create_directories(localPath("C:\\VelmorInformatica\\Temp"));
    Script s;
    s.steps(std::string("open ") + c.program + " Frame-Test.DLL\nset Ed_Linhas " + c.lines +
            "\nanswer ok\nclick Bt_Imprimir\nshow Frm_Dsp\nshow Ed_Linhas\nclose");
    EXPECT_EQ(s.play().text(), "form \"Frame-Test-Lis\" opened\n" + c.expected + "form \"Frame-Test-Lis\" closed\n")
        << c.name;
    EXPECT_EQ(print::pdfPages(localPath("C:\\VelmorInformatica\\Temp\\FTESTE.PDF")), c.pages) << c.name;
  }
}

}  // namespace
}  // namespace vlm::frame
