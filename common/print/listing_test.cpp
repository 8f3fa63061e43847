// The page counter of the listings: headings where the lines pass the last line, a run counted
// before it prints, the limit of 9999 pages, and a run stopped while it was counted.
#include "common/print/listing.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>

#include "common/print/pdf_text.h"
#include "common/text/numbers.h"
#include "common/text/text.h"

namespace fs = std::filesystem;

namespace vlm {
namespace {

QGuiApplication& app() {
  static int argc = 1;
  static char name[] = "listing_test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication a(argc, argv);
  return a;
}

class ListingPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    char tmpl[] = "/tmp/listing_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_root = tmpl;
    setenv("VELMOR_DRIVE", m_root.c_str(), 1);
    setenv("VLM_NO_VIEWER", "1", 1);
    fs::create_directories(m_root / "VelmorInformatica" / "Temp");
    ReportForm f;
    f.name = "FCONTA";
    f.groups = {{"CAB", {{PrintPiece::literal(0, "Folha "), PrintPiece::field(6, 0, 4)}}},
                {"DET", {{PrintPiece::field(0, 4, 10)}}}};
    registerReportForm(f);
  }
  void TearDown() override { fs::remove_all(m_root); }
  fs::path pdf() const { return m_root / "VelmorInformatica" / "Temp" / "FCONTA.PDF"; }

  // A listing of `records` detail lines: a heading of 2 lines, details while the count stays
  // within 10; `stopAt` > 0 gives up the count before that record, as a No to the lock question.
  // The pages counted.
  int run(ListingPrint& list, int records, int stopAt = 0) {
    std::string record(14, ' ');
    for (int r = 1; r <= records && list.more(); ++r) {
      if (list.counting() && r == stopAt) {
        list.stop();
        break;
      }
      if (list.add(1)) {
        if (!list.headed(2)) break;
        putField(record, 0, 4, zoned(list.page(), 4));
        EXPECT_TRUE(list.write("CAB", record, list.page() > 1) == "00");
        list.add(1);
      }
      putField(record, 4, 10, "linha " + std::to_string(r));
      EXPECT_TRUE(list.write("DET", record) == "00");
      list.record();
    }
    return list.page();
  }

  fs::path m_root;
};

TEST_F(ListingPrintTest, CountsFirstThenPrintsTheSamePages) {
  PrintFile file(14);
  file.setFormName("FCONTA");
  ListingPrint list(file, 10);
  list.beginCount();
  EXPECT_EQ(run(list, 17), 3);  // 8 details a page
  EXPECT_FALSE(file.isOpen());
  EXPECT_FALSE(fs::exists(pdf()));
  ASSERT_TRUE(list.beginPrint());
  EXPECT_EQ(list.pagesCounted(), 3);
  EXPECT_EQ(run(list, 17), 3);
  ASSERT_TRUE(list.close() == "00");
  const std::vector<print::PdfPage> pages = print::pdfPages(pdf().string());
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].front(), "Folha 0001");
  EXPECT_EQ(pages[0].back(), "linha 8");
  EXPECT_EQ(pages[2], (print::PdfPage{"Folha 0003", "linha 17"}));
}

TEST_F(ListingPrintTest, ARunPastPage9999IsRefusedBeforeAnythingPrints) {
  for (const auto& [records, fits] : {std::pair{9999 * 8, true}, std::pair{9999 * 8 + 1, false}}) {
    PrintFile file(14);
    file.setFormName("FCONTA");
    ListingPrint list(file, 10);
    list.beginCount();
    run(list, records);
    EXPECT_EQ(list.overLimit(), !fits) << records;
    EXPECT_EQ(list.beginPrint(), fits) << records;
    EXPECT_EQ(list.pagesCounted(), 9999) << records;
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(fs::exists(pdf()));
  }
}

TEST_F(ListingPrintTest, ARunStoppedWhileCountedPrintsWhatWasCounted) {
  PrintFile file(14);
  file.setFormName("FCONTA");
  ListingPrint list(file, 10);
  list.beginCount();
  EXPECT_EQ(run(list, 30, 12), 2);  // given up before record 12
  ASSERT_TRUE(list.beginPrint());
  EXPECT_EQ(run(list, 30), 2);
  ASSERT_TRUE(list.close() == "00");
  const std::vector<print::PdfPage> pages = print::pdfPages(pdf().string());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].back(), "linha 11");

  // A second run of the same listing counts afresh.
  list.beginCount();
  EXPECT_EQ(run(list, 9), 2);
  ASSERT_TRUE(list.beginPrint());
  EXPECT_EQ(run(list, 9), 2);
  list.discard();
  EXPECT_FALSE(file.isOpen());
  EXPECT_FALSE(fs::exists(pdf().string() + ".part"));
}

}  // namespace
}  // namespace vlm
