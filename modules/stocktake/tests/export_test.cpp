// The inventory export: the periods offered, the two CSV files of a period byte for byte, the
// list of missing products and its print, the stale booked-stock file, locks and a file that
// cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "common/data/datafiles.h"
#include "common/print/pdf_text.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/stocktake/csvlines.h"
#include "modules/stocktake/tests/stocktaketest.h"

namespace vlm::stocktake::test {
namespace {

const char* kOpen = "open 08-Stocktake-Exp-Excel 08-Stocktake.DLL\n";
// The transcript doubles the backslashes of a path, and the C++ literal doubles them again.
const std::string kDone = "message 64 \"Arquivos gerados na pasta C:\\\\VelmorInformatica\\\\Temp !!!\"";

std::string productFile(const char* period = "2024_03") {
  return fileBytes(localPath(std::string("C:\\VelmorInformatica\\Temp\\PRODUTOS_") + period + ".CSV"));
}
std::string stockFile(const char* period = "2024_03") {
  return fileBytes(localPath(std::string("C:\\VelmorInformatica\\Temp\\ESTOQUE_ESCRITURADO_") + period + ".CSV"));
}
bool stockFileExists() {
  return std::filesystem::exists(localPath("C:\\VelmorInformatica\\Temp\\ESTOQUE_ESCRITURADO_2024_03.CSV"));
}

// P009, which stock() holds, has no entry here; that is what makes it a missing product in the
// tests.
std::vector<data::ProductRecord> sample() {
  return {product("P001", "Parafuso M6", "04", "UN", 73181500, 1800), product("P002", "Porca", "01", "KG", 0, 700),
          product("P003", "Arruela", "00", "PC", 0, 0)};
}

// Quantities are thousandths: 500 is exported as 0,500 and 1234500 as 1234,500. March 2024 has
// four of the six records and is the second choice of the combo, hence "combo Cb_TIPOINV 2" in the
// tests.
std::vector<data::InventoryRecord> stock() {
  return {inventory(2024, 2, "0", "P003", "", 1000, 0),
          inventory(2024, 3, "0", "P001", "", 500, 0),
          inventory(2024, 3, "0", "P002", "", 0, 0),     // zero: no booked-stock line
          inventory(2024, 3, "0", "P009", "", 1000, 0),  // no such product
          inventory(2024, 3, "1", "P001", "12345678000190", 1234500, 0),
          inventory(2025, 1, "2", "P002", "98765432000110", 1000, 0)};
}

// The expected product file is built with the csv helpers instead of being spelled out, so a
// change in those helpers changes the expectation too.
std::string lines(const std::vector<data::ProductRecord>& products) {
  std::string out = csv::productHeader();
  for (const data::ProductRecord& p : products) out += csv::productLine(p);
  return out;
}

// Six records must give three choices, March's four falling together. The order is by year, then
// month: sorted as text, 01/2025 would come first.
TEST(InventoryExport, OffersEachPeriodOnceOldestFirst) {
  StockDrive d;
  writeInventories(stock());
  testing::Script s;
  s.steps(kOpen);
  s.step([](forms::Form& f) {
    ASSERT_EQ(f.ComboCount("Cb_TIPOINV"), 3);
    EXPECT_EQ(f.GetText("Cb_TIPOINV"), "02/2024");
    EXPECT_EQ(f.ComboItemText("Cb_TIPOINV", 2), "03/2024");
    EXPECT_EQ(f.ComboItemText("Cb_TIPOINV", 3), "01/2025");
    EXPECT_FALSE(f.Visible("Frm_Erro"));
  });
  testing::Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
}

// An empty file and a refused retry must end alike, with the warning and a closed form. The held
// record is the first of March 2024, so February has already been read when the user answers no,
// and that find must be discarded.
TEST(InventoryExport, AnEmptyFileOrAGivenUpLockClosesTheForm) {
  for (bool locked : {false, true}) {
    StockDrive d;
    if (locked) writeInventories(stock());
    std::unique_ptr<Holder> other;
    if (locked) other = std::make_unique<Holder>(files::INVENTN(), inventory(2024, 3, "0", "P001", "", 0, 0).chave());
    // The answers stand before the open step because the boxes appear while the form is opening.
    Lines got = play(std::string(locked ? "answer no\n" : "") + "answer ok\n" + kOpen);
    Lines expected = {"form \"08-Stocktake-Exp-Excel\" opened", "message 48 \"Inventários inexistentes !!!\"",
                      "answer 1", "form \"08-Stocktake-Exp-Excel\" closed"};
    if (locked)
      expected.insert(expected.begin() + 1, {"message 36 \"Registro sendo acessado. Tenta novamente ?\"", "answer 7"});
    EXPECT_EQ(got, expected);
  }
}

// Without Chk_PRO each product is written once, P003 included although March has no balance for
// it. In the stock file P009 keeps its line although no such product exists.
TEST(InventoryExport, WritesEveryProductAndThePeriodsBalances) {
  StockDrive d;
  writeProducts(sample());
  writeInventories(stock());
  Lines got = play(std::string(kOpen) + "combo Cb_TIPOINV 2\nanswer ok\nclick Bt_Excel\nstate Frm_Erro\n");
  EXPECT_EQ(only(got, {"message", "state"}), (Lines{kDone, "state Frm_Erro hidden enabled"}));
  EXPECT_EQ(productFile(), lines(sample()));
  // Lines follow the inventory type first, so P001 appears under type 0 and again, after P009,
  // under type 1 with its owner.
  EXPECT_EQ(stockFile(),
            "TIPO;MES_ANO;COD_ITEM;QTDE;TP_ESTOQUE;CNPJ_PARTICIP\r\n"
            "2;03/2024;P001;0,500;0;\r\n"
            "2;03/2024;P009;1,000;0;\r\n"
            "2;03/2024;P001;1234,500;1;12345678000190\r\n");
}

// With Chk_PRO the balances drive the product file: P001 comes twice, P002 comes despite its zero
// quantity, and P003 is absent. The list of missing products opens in place of the closing
// message, so no answer is scripted. CmCommand8 prints the list and CmCommand7 hides it.
TEST(InventoryExport, OnlyProductsWithInventoryListsTheMissingOnesAndPrintsThem) {
  StockDrive d;
  writeProducts(sample());
  writeInventories(stock());
  Lines got = play(std::string(kOpen) +
                   "combo Cb_TIPOINV 2\nclick Chk_PRO\nclick Bt_Excel\nstate Frm_Erro\n"
                   "list Lv_Erro\nclick CmCommand8\nclick CmCommand7\nstate Frm_Erro\n");
  EXPECT_EQ(
      only(got, {"message", "state", "row"}),
      (Lines{"state Frm_Erro visible enabled", row("Lv_Erro", 1, {"P009", "", ""}), "state Frm_Erro hidden enabled"}));
  // One line per balance of the period, missing products left out.
  std::vector<data::ProductRecord> p = sample();
  EXPECT_EQ(productFile(), lines({p[0], p[1], p[0]}));
  // The 53 bytes are the 51 characters of the heading and its line end; the lines below it are not
  // compared here.
  EXPECT_EQ(stockFile().substr(0, 53), "TIPO;MES_ANO;COD_ITEM;QTDE;TP_ESTOQUE;CNPJ_PARTICIP\r\n");
  std::vector<print::PdfPage> pages = print::pdfPages(localPath("C:\\VelmorInformatica\\Temp\\FRESUMO.PDF"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].back(), "P009");
}

// Fifty-six products are one more than a sheet takes, so the second sheet must hold a single row.
// Each sheet starts with three lines (heading, title, rule), which gives 58 lines and then 4.
TEST(InventoryExport, TheMissingProductsPrintFiftyFiveToASheet) {
  StockDrive d;
  std::vector<data::InventoryRecord> records;
  // Starting at 101 keeps the codes equally long, X101 to X156, so their text order is their
  // number order and X156 must come last.
  for (int i = 1; i <= 56; ++i) records.push_back(inventory(2024, 3, "0", "X" + std::to_string(100 + i), "", 1000, 0));
  writeInventories(records);
  // There is a single period, already chosen when the form loads, so no combo step is needed.
  Lines got = play(std::string(kOpen) + "click Chk_PRO\nanswer ok\nclick Bt_Excel\nclick CmCommand8\n");
  // No product line at all: no booked-stock file, and the user is told so.
  EXPECT_EQ(only(got, {"message"}),
            Lines{"message 48 \"Nenhum produto exportado: arquivo de estoque escriturado não gerado !!!\""});
  std::vector<print::PdfPage> pages = print::pdfPages(localPath("C:\\VelmorInformatica\\Temp\\FRESUMO.PDF"));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), 3u + 55u);
  EXPECT_EQ(pages[1].size(), 3u + 1u);
  EXPECT_EQ(pages[1].back(), "X156");
  EXPECT_EQ(pages[1][1], "Produtos Inexistentes");  // the title the list was given
  EXPECT_EQ(pages[1][2], std::string(110, '-'));
  // Upright, as its settings say.
  EXPECT_EQ(print::pdfInfo(localPath("C:\\VelmorInformatica\\Temp\\FRESUMO.PDF"), "Page size"), "595 x 842 pts (A4)");
  // The hour differs from run to run, so the heading is matched by pattern; the captured group is
  // the sheet number.
  std::regex heading(R"(VELMOR TESTE LTDA +15/03/2024    Hora: \d\d\.\d\d   Folha: (\d{4}))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(pages[0][0], m, heading)) << pages[0][0];
  EXPECT_EQ(m[1], "0001");
  ASSERT_TRUE(std::regex_match(pages[1][0], m, heading)) << pages[1][0];
  EXPECT_EQ(m[1], "0002");
}

// The product file is still written, with its heading alone. The old stock file must go, or it
// would pass for the result of this run, and the message then names it.
TEST(InventoryExport, AnExportWithoutProductLinesRemovesTheStaleBookedStockFile) {
  StockDrive d;
  writeInventories(stock());  // PRODUTN empty
  // The planted file carries the chosen period in its name, the one this export would write.
  writeTextFile("VelmorInformatica/Temp/ESTOQUE_ESCRITURADO_2024_03.CSV", {"TIPO;MES_ANO", "2;03/2024;OLD;1,000;0;"});
  Lines got = play(std::string(kOpen) + "combo Cb_TIPOINV 2\nanswer ok\nclick Bt_Excel\n");
  EXPECT_EQ(
      only(got, {"message"}),
      Lines{"message 48 \"Nenhum produto exportado: arquivo de estoque escriturado não gerado; o arquivo anterior "
            "ESTOQUE_ESCRITURADO_2024_03.CSV foi excluído !!!\""});
  EXPECT_EQ(productFile(), csv::productHeader());
  EXPECT_FALSE(stockFileExists());
}

// P001 is written before the lock on P002 is met, so the product file stays behind with one line,
// and the stock file is not made.
TEST(InventoryExport, NoToALockStopsTheExportAndSaysSo) {
  StockDrive d;
  writeProducts(sample());
  writeInventories(stock());
  std::unique_ptr<Holder> other;
  testing::Script s;
  s.steps(std::string(kOpen) + "combo Cb_TIPOINV 2\n");
  // The lock is taken in mid-script, after the form has opened and the period is chosen, so that
  // the export is what meets it.
  s.call([&] { other = std::make_unique<Holder>(files::PRODUTN(), "P002"); });
  // Answers are used in order: no to the retry question, then ok to the warning.
  s.steps("answer no\nanswer ok\nclick Bt_Excel\n");
  testing::Transcript t = s.play();
  EXPECT_EQ(only(t.lines, {"message"}),
            (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                   "message 48 \"Exportação interrompida: os arquivos gerados estão incompletos !!!\""}));
  EXPECT_EQ(productFile(), lines({sample()[0]}));
  EXPECT_FALSE(stockFileExists());
}

TEST(InventoryExport, AFileThatCannotBeWrittenIsNamedAndNoSuccessIsShown) {
  StockDrive d;
  writeProducts(sample());
  writeInventories(stock());
  // A folder where the product file should go: it cannot be created.
  std::filesystem::create_directories(localPath("C:\\VelmorInformatica\\Temp") + "/PRODUTOS_2024_03.CSV");
  Lines got = only(play(std::string(kOpen) + "combo Cb_TIPOINV 2\nanswer ok\nclick Bt_Excel\nstate Frm_Dsp\n"),
                   {"message", "state"});
  // Exactly two lines: a success message after the error would make a third.
  ASSERT_EQ(got.size(), 2u);
  // The two digits of the error are left open. In the raw pattern four backslashes match the two
  // the transcript shows.
  EXPECT_TRUE(std::regex_match(got[0], std::regex(R"(message 16 "Erro \d\d na gravação do arquivo )"
                                                  R"(C:\\\\VelmorInformatica\\\\Temp\\\\PRODUTOS_2024_03.CSV !!!")")))
      << got[0];
  EXPECT_EQ(got[1], "state Frm_Dsp hidden enabled");
  EXPECT_FALSE(stockFileExists());
}

}  // namespace
}  // namespace vlm::stocktake::test
