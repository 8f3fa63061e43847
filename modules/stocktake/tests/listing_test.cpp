// The inventory listing: the inventories offered, the filters, the lines and the total printed
// through F080000, the sheets of 55 items, the messages of an empty file or listing and the locks.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "common/data/datafiles.h"
#include "common/print/pdf_text.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/stocktake/tests/stocktaketest.h"

namespace vlm::stocktake::test {
namespace {

// Prints the inventory listing through the form and reads the text of the resulting PDF back to
// compare it line by line. Most tests write sample() as the products and stock() as the
// inventories, open the form, choose filters and click the print button. After that printed()
// gives the sheets and items() drops their headings. The expected lines are fixed-width texts, so
// a field that moves by one column fails the comparison.
const char* kOpen = "open 08-Stocktake-Lis 08-Stocktake.DLL\n";

// Reads the file anew on each call, so it shows the latest print. It gives no pages when nothing
// was printed, which the case without matching products relies on.
std::vector<print::PdfPage> printed() { return print::pdfPages(localPath("C:\\VelmorInformatica\\Temp\\F080000.PDF")); }

// A sheet's item lines: after the two heading lines, the inventory line, the titles and the rule.
Lines items(const print::PdfPage& page) { return Lines(page.begin() + std::min<size_t>(5, page.size()), page.end()); }

// Type 55 has no description in the listing, so P003 prints the bare "55" in the type column. P009
// is left out on purpose, because stock() has a record for it.
std::vector<data::ProductRecord> sample() {
  return {product("P001", "Parafuso M6", "04"), product("P002", "Porca sextavada", "01"),
          product("P003", "Arruela lisa", "55"), product("P0041234567890123456", "Bucha de nylon", "04")};
}

// Quantities have three decimals and unit values six. Each line is cut to cents before it is
// added: 1234,5 x 12,345678 is 15240,739491 and counts as 15240,73, and P003 adds 0,01 for a total
// of 15240,74. Adding first and cutting at the end would give 15240,76.
std::vector<data::InventoryRecord> stock() {
  return {inventory(2024, 3, "0", "P001", "", 1234500, 12345678),           // 1.234,500 x 12,345678
          inventory(2024, 3, "0", "P002", "", 0, 5000000),                  // zero quantity
          inventory(2024, 3, "0", "P003", "", 1000, 15000),                 // 1 x 0,015: adds 0,01
          inventory(2024, 3, "0", "P0041234567890123456", "", 2000, 4000),  // 2 x 0,004: adds nothing
          inventory(2024, 3, "0", "P009", "", 5000, 1000000),               // its product is gone
          inventory(2024, 3, "1", "P001", "12345678000190ABCDEF", 1000, 1000000),
          inventory(2024, 4, "0", "P001", "", 1000, 1000000)};
}

const std::string kP001 =
    "P001                 Parafuso M6                              Produto Acabado           1.234,500        "
    "12,345678";
const std::string kP002 =
    "P002                 Porca sextavada                          Matéria-Prima                 0,000         "
    "5,000000";
const std::string kP003 =
    "P003                 Arruela lisa                             55                            1,000         "
    "0,015000";
const std::string kP004 =
    "P0041234567890123456 Bucha de nylon                           Produto Acabado               2,000         "
    "0,004000";
// The label starts after 80 blanks and the value must be passed already right-aligned in 16
// characters.
std::string total(const std::string& value) { return std::string(80, ' ') + "Valor Total:      " + value; }

// Seven records make three inventories, since month and stock type together identify one: 03/2024
// with type 0, 03/2024 with type 1 and 04/2024 with type 0. The first is already selected when the
// form opens. Entries are numbered from 1.
TEST(InventoryListing, OffersEachInventoryOnceInKeyOrderAndHandsTheReportToThePrintEntry) {
  StockDrive d;
  writeProducts(sample());
  writeInventories(stock());
  Lines got = play(std::string(kOpen) + "show Cb_TIPOINV\nshow Cb_TIPOPRO\nitemshow L-FORMULARIOS\n");
  EXPECT_EQ(only(got, {"show", "item", "message"}),
            (Lines{"show Cb_TIPOINV \"03/2024  0-Estoque de Propriedade do Informante e em seu Poder\"",
                   "show Cb_TIPOPRO \"**-Todos os Produtos\"",
                   "item L-FORMULARIOS \"" + pad("F080000-Listagem de Inventário", 52) +
                       "POC         A4        Y33Courier New         \""}));
  // Opening the form is enough to leave this file behind; nothing has been printed yet.
  EXPECT_TRUE(std::filesystem::exists(localPath("C:\\VelmorInformatica\\Temp\\FORMPRT.PRT")));
  testing::Script s;
  s.steps(kOpen);
  s.step([](forms::Form& f) {
    ASSERT_EQ(f.ComboCount("Cb_TIPOINV"), 3);
    EXPECT_EQ(f.ComboItemText("Cb_TIPOINV", 2),
              cp1252("03/2024  1-Estoque de Propriedade do Informante em Poder de 3º"));
    EXPECT_EQ(f.ComboItemText("Cb_TIPOINV", 3),
              cp1252("04/2024  0-Estoque de Propriedade do Informante e em seu Poder"));
    EXPECT_EQ(f.ComboCount("Cb_TIPOPRO"), 13);
  });
  EXPECT_TRUE(s.play().ok);
}

TEST(InventoryListing, PrintsTheChosenInventoryWithItsFiltersAndTotal) {
  struct Case {
    const char* steps;
    Lines lines;  // the item lines and the total
  } cases[] = {
      {"", {kP001, kP003, kP004, total("       15.240,74")}},
      {"click Chk_Zerado\n", {kP001, kP002, kP003, kP004, total("       15.240,74")}},
      {"combo Cb_TIPOPRO 6\n", {kP001, kP004, total("       15.240,73")}},
      {"combo Cb_TIPOPRO 13\n", {}},  // no "99-Outros" item: nothing printed
      {"combo Cb_TIPOINV 2\n",
       {"P001                 Parafuso M6                              Produto Acabado               1,000         "
        "1,000000 12345678000190A",
        total("            1,00")}},
  };
  for (const Case& c : cases) {
    StockDrive d;
    writeProducts(sample());
    writeInventories(stock());
    // The answer is queued for every case, though only the one with nothing to print raises a
    // message to use it.
    Lines got = only(play(std::string(kOpen) + c.steps + "answer ok\nclick Bt_Imprimir\nstate Frm_Dsp\n"),
                     {"message", "state"});
    std::vector<print::PdfPage> pages = printed();
    // Without a matching item there must be no PDF at all, not a sheet with headings and a zero
    // total.
    if (c.lines.empty()) {
      EXPECT_EQ(got, (Lines{"message 64 \"Registros inexistentes !!!\"", "state Frm_Dsp hidden enabled"}));
      EXPECT_TRUE(pages.empty());
      continue;
    }
    EXPECT_EQ(got, Lines{"state Frm_Dsp hidden enabled"}) << c.steps;
    ASSERT_EQ(pages.size(), 1u) << c.steps;
    EXPECT_EQ(items(pages[0]), c.lines) << c.steps;
  }
}

// A sheet has five heading lines and room for 55 more. With 54 items the total takes the last
// place; with 55 it moves to a second sheet that holds nothing else. Each item is worth 1,00, so
// the total equals the number of items.
TEST(InventoryListing, ASheetHoldsFiftyFiveItemsAndTheTotalMayNeedASheetOfItsOwn) {
  for (int count : {54, 55}) {
    StockDrive d;
    std::vector<data::ProductRecord> products;
    std::vector<data::InventoryRecord> records;
    for (int i = 1; i <= count; ++i) {
      std::string code = "C" + std::to_string(1000 + i);
      products.push_back(product(code, "Item", "00"));
      records.push_back(inventory(2024, 3, "0", code, "", 1000, 1000000));
    }
    writeProducts(products);
    writeInventories(records);
    // Prints twice on the same open form. The sheets found afterwards are those of the second
    // print alone, so it replaces the first and starts its own numbering and total.
    Lines got = only(play(std::string(kOpen) + "click Bt_Imprimir\nclick Bt_Imprimir\n"), {"message", "error"});
    EXPECT_TRUE(got.empty());
    std::vector<print::PdfPage> pages = printed();
    // The date is compared as it stands and the time only by its form. The sheet number is
    // captured so that each sheet can be checked for its own.
    std::regex heading(R"(VELMOR TESTE LTDA +Data: 15/03/2024    Hora: \d\d\.\d\d    Folha: (\d{4}))");
    std::smatch m;
    if (count == 54) {
      ASSERT_EQ(pages.size(), 1u);
      ASSERT_EQ(pages[0].size(), 5u + 54u + 1u);
      EXPECT_EQ(pages[0].back(), total("           54,00"));
      continue;
    }
    ASSERT_EQ(pages.size(), 2u);  // the second print numbers its sheets from 0001 again
    ASSERT_EQ(pages[0].size(), 5u + 55u);
    EXPECT_EQ(pages[0][1], "Listagem de Inventário");
    EXPECT_EQ(pages[0][2], "Inventário: 03/2024  0-Estoque de Propriedade do Informante e em seu Poder");
    EXPECT_EQ(pages[0][3],
              "Código               Descrição                                Tipo                     "
              "Quantidade   Valor Unitário Proprietário");
    EXPECT_EQ(pages[1].size(), 5u + 1u);
    EXPECT_EQ(pages[1].back(), total("           55,00"));
    ASSERT_TRUE(std::regex_match(pages[0][0], m, heading)) << pages[0][0];
    EXPECT_EQ(m[1], "0001");
    ASSERT_TRUE(std::regex_match(pages[1][0], m, heading)) << pages[1][0];
    EXPECT_EQ(m[1], "0002");
  }
}

TEST(InventoryListing, ATotalBeyondTenIntegerDigitsIsNotPrintedCut) {
  StockDrive d;
  writeProducts(sample());
  // The first line alone is worth about 100 trillion, 14 integer digits, and its factors
  // multiplied as whole numbers would not fit in 64 bits. The second line adds just 1,00 and must
  // not bring the total back to a printable number.
  writeInventories({inventory(2024, 3, "0", "P001", "", 9999999999, 9999999999999),
                    inventory(2024, 3, "0", "P002", "", 1000, 1000000)});
  EXPECT_TRUE(only(play(std::string(kOpen) + "click Bt_Imprimir\n"), {"message"}).empty());
  std::vector<print::PdfPage> pages = printed();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].back(), total("*.***.***.***,**"));
}

// Both cases end the same way: an inventory that cannot be read is reported as none existing, and
// the form closes. The answers come before the opening step because the questions arise while the
// form is still loading its list.
TEST(InventoryListing, AnEmptyFileOrAGivenUpLockClosesTheForm) {
  for (bool locked : {false, true}) {
    StockDrive d;
    if (locked) writeInventories({inventory(2024, 3, "0", "P001", "", 1000, 0)});
    std::unique_ptr<Holder> other;
    if (locked) other = std::make_unique<Holder>(files::INVENTN(), inventory(2024, 3, "0", "P001", "", 0, 0).chave());
    Lines got = play(std::string(locked ? "answer no\n" : "") + "answer ok\n" + kOpen);
    Lines expected = {"form \"08-Stocktake-Lis\" opened",
                      "form \"99-Lib_Formprt\" opened",
                      "form \"99-Lib_Formprt\" closed",
                      "message 48 \"Inventários inexistentes !!!\"",
                      "answer 1",
                      "form \"08-Stocktake-Lis\" closed"};
    if (locked)
      expected.insert(expected.begin() + 3, {"message 36 \"Registro sendo acessado. Tenta novamente ?\"", "answer 7"});
    EXPECT_EQ(got, expected);
  }
}

TEST(InventoryListing, NoToALockWhilePrintingEndsWithTheTotalOfWhatWasPrinted) {
  StockDrive d;
  writeProducts(sample());
  writeInventories(stock());
  std::unique_ptr<Holder> other;
  testing::Script s;
  s.steps(kOpen);
  // Takes the lock once the form is open, so that it is met while printing. P003 comes after P001
  // and the skipped P002, which leaves one line already printed.
  s.call([&] { other = std::make_unique<Holder>(files::PRODUTN(), "P003"); });
  // Yes tries again and finds the record still held, so the question comes a second time, and no
  // then ends the listing. P004 is not reached, and the total is that of P001 alone.
  s.steps("answer yes\nanswer no\nclick Bt_Imprimir\n");
  testing::Transcript t = s.play();
  EXPECT_EQ(only(t.lines, {"message"}), Lines(2, "message 36 \"Registro sendo acessado. Tenta novamente ?\""));
  std::vector<print::PdfPage> pages = printed();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(items(pages[0]), (Lines{kP001, total("       15.240,73")}));
}

}  // namespace
}  // namespace vlm::stocktake::test
