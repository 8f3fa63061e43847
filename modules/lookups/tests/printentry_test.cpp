// The print entry: FORMPRT.PRT line by line from what a listing leaves in L-FORMULARIOS, the
// defaults stored back into the item, and a listing printed afterwards with those settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/items/items.h"
#include "common/print/pdf_text.h"
#include "common/print/print.h"
#include "common/records/paths.h"
#include "common/testing/script.h"
#include "common/text/text.h"

namespace {

using vlm::cp1252;
using vlm::pad;
using vlm::testing::Script;
using vlm::testing::TempDrive;
using vlm::testing::Transcript;
using Lines = std::vector<std::string>;
namespace lform = vlm::lform;

// What a listing does before it prints: L-FORMULARIOS all spaces, then its own fields.
void leave(const std::vector<std::pair<vlm::llink::Field, std::string>>& fields) {
  std::string& item = vlm::lFormularios();
  item.assign(lform::kSize, ' ');
  for (const auto& [f, v] : fields) vlm::putField(item, f.offset, f.width, v);
}

// Runs the entry and returns FORMPRT.PRT's lines in UTF-8; each must end in CR LF.
Lines runEntry() {
  Script s;
  s.steps("open 99-Lib_Formprt 99-Lookups.DLL\n");
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
  EXPECT_EQ(t.lines, (Lines{"form \"99-Lib_Formprt\" opened", "form \"99-Lib_Formprt\" closed"}));  // asks nothing
  std::ifstream in(vlm::workFilePath("FORMPRT.PRT"), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  Lines lines;
  std::string text = all.str();
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF: " << text.substr(start);
      break;
    }
    lines.push_back(vlm::utf8(text.substr(start, end - start)));
    start = end + 2;
  }
  return lines;
}

// The nine or ten lines of a run, without the blanks that fill their 80-character records.
Lines expectedFile(const std::string& prtid, const std::string& prtform, const std::string& font, bool pdf = false,
                   const std::string& formkind = "C", const std::string& formsize = "A4") {
  Lines l = {"* Velmor Informática Ltda", "PRTID        \"" + prtid + "\""};
  if (pdf) l.push_back("PRTDRV       \"PDFCREATOR\"");
  for (const std::string& x :
       {"PRTFORM      \"" + prtform + "\"", "FORMKIND      " + formkind, "FORMSIZE      " + formsize,
        std::string("PRTDIALG      Y"), std::string("SETPRTDIALOG  3"), std::string("PREVIEW       3"),
        "FONTFACE     \"" + font + "\""})
    l.push_back(x);
  return l;
}

class PrintEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_drive.path() + "/VelmorInformatica/Temp");
    setenv("VLM_NO_VIEWER", "1", 1);
  }
  TempDrive m_drive{true};
};

TEST_F(PrintEntryTest, WritesTheSettingsLineByLine) {
  const std::string title = "F020000-Listagem de Produtos";
  const std::string fifty = "F999999-" + std::string(42, 'T');            // 50, no two blanks
  const std::string fortyNine = "F999999-" + std::string(40, 'T') + "U";  // 49, then one blank
  struct Case {
    const char* name;
    std::vector<std::pair<vlm::llink::Field, std::string>> fields;
    Lines file;
  };
  const Case cases[] = {
      {"the product listing", {{lform::RELATORIO, title}}, expectedFile(title, "PO", "Courier New")},
      {"postings report: landscape asked",
       {{lform::RELATORIO, cp1252("F060000-Relatório Apontamentos")}, {lform::PRTFORM, "LA"}},
       expectedFile("F060000-Relatório Apontamentos", "LA", "Courier New")},
      {"problem list: its own preview",
       {{lform::RELATORIO, "FRESUMO-Erros Bloco K"}, {lform::PREVIEW, "3"}},
       expectedFile("FRESUMO-Erros Bloco K", "PO", "Courier New")},
      {"PDF asked", {{lform::RELATORIO, title}, {lform::PDF, "S"}}, expectedFile(title, "PO", "Courier New", true)},
      {"a zero byte is no blank",
       {{lform::RELATORIO, title}, {lform::PDF, std::string(1, '\0')}},
       expectedFile(title, "PO", "Courier New", true)},
      {"one blank and a letter is a value",
       {{lform::RELATORIO, title}, {lform::PRTFORM, " P"}},
       expectedFile(title, " P", "Courier New")},
      {"title cut at two blanks",
       {{lform::RELATORIO, "F020000-Listagem  de Produtos"}},
       expectedFile("F020000-Listagem", "PO", "Courier New")},
      {"blank title", {}, expectedFile("", "PO", "Courier New")},
      {"50 characters whole", {{lform::RELATORIO, fifty}}, expectedFile(fifty, "PO", "Courier New")},
      {"49 characters and their blank",
       {{lform::RELATORIO, fortyNine}},
       expectedFile(fortyNine + " ", "PO", "Courier New")},
      {"font of 20 characters",
       {{lform::RELATORIO, title}, {lform::FONTFACE, "Liberation Mono Bold"}},
       expectedFile(title, "PO", "Liberation Mono Bold")},
      {"font name", {{lform::RELATORIO, title}, {lform::FONTFACE, "Arial"}}, expectedFile(title, "PO", "Arial")},
      {"kind and size at full width",
       {{lform::RELATORIO, title}, {lform::FORMKIND, "C  X"}, {lform::FORMSIZE, "A3"}},
       expectedFile(title, "PO", "Courier New", false, "C  X", "A3")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    leave(c.fields);
    EXPECT_EQ(runEntry(), c.file);
  }
}

TEST_F(PrintEntryTest, BlankSettingsTakeTheirDefaultsInTheItem) {
  leave({{lform::RELATORIO, "F020000-Listagem de Produtos"}, {lform::PRTFORM, "LA"}});
  const Lines first = runEntry();
  const std::string& item = vlm::lFormularios();
  EXPECT_EQ(item.substr(0, 51), pad("F020000-Listagem de Produtos", 51));  // title and PDF flag untouched
  EXPECT_EQ(item.substr(51), "LA" + pad("C", 10) + pad("A4", 10) + "Y33" + pad("Courier New", 20));
  // A second run finds nothing blank and writes the same file.
  const std::string before = item;
  EXPECT_EQ(runEntry(), first);
  EXPECT_EQ(item, before);
}

TEST_F(PrintEntryTest, MakesTheWorkFolderWhenItHasGone) {
  std::filesystem::remove_all(m_drive.path() + "/VelmorInformatica/Temp");
  leave({{lform::RELATORIO, "F040000-Listagem de Estruturas"}});
  EXPECT_EQ(runEntry(), expectedFile("F040000-Listagem de Estruturas", "PO", "Courier New"));
}

TEST_F(PrintEntryTest, AListingPrintedAfterwardsUsesTheSettings) {
  vlm::registerReportForm({"F990001", {{"DET", {{vlm::PrintPiece::field(0, 0, 30)}}}}});
  leave(
      {{lform::RELATORIO, cp1252("F990001-Listagem de Inventário")}, {lform::PRTFORM, "LA"}, {lform::FORMSIZE, "A5"}});
  runEntry();
  const Lines printed = {"Linha 1 da listagem", "Açúcar cristal  10,000", "Última linha"};
  vlm::PrintFile file(30);
  file.setFormName("F990001");
  file.setGroupName("DET");
  ASSERT_TRUE(file.OpenOutput() == "00");
  for (const std::string& l : printed) ASSERT_TRUE(file.PrintLine(pad(cp1252(l), 30)) == "00");
  ASSERT_TRUE(file.CloseFile() == "00");
  ASSERT_EQ(file.destination(), vlm::PrintDestination::PdfFile);
  EXPECT_EQ(vlm::print::pdfInfo(file.pdfPath(), "Title"), "F990001-Listagem de Inventário");
  EXPECT_EQ(vlm::print::pdfInfo(file.pdfPath(), "Page size"), "595 x 420 pts (A5)");  // A5 lying down
  EXPECT_EQ(vlm::print::pdfPages(file.pdfPath()), std::vector<vlm::print::PdfPage>{printed});
}

}  // namespace
