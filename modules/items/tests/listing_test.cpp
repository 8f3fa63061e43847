// The product listing: range, order and type filter printed to PDF through F020000, pages of 61
// details, the stored type for one outside the table, and the messages of an empty or bad range.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "common/data/datafiles.h"
#include "common/print/pdf_text.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/items/tests/itemstest.h"

namespace vlm::items::test {
namespace {

using Lines = std::vector<std::string>;
const char* kOpen = "open 02-Items-Lis 02-Items.DLL\n";

// Reads back whatever the last print left under this fixed name. The tests rely on an empty result
// when nothing was printed, which holds because each starts with a new drive.
std::vector<print::PdfPage> printed() { return print::pdfPages(localPath("C:\\VelmorInformatica\\Temp\\F020000.PDF")); }

// The detail lines of a page (after the two heading lines, the column titles and the rule).
Lines details(const print::PdfPage& page) { return Lines(page.begin() + std::min<size_t>(4, page.size()), page.end()); }

// Code order and description order differ, so a listing in the wrong order cannot pass. P004 has a
// type outside the table, and the last code fills all 20 characters of the field.
std::vector<data::ProductRecord> sample() {
  return {product("P001", "Porca sextavada", "PC", "04", 73181600, 1800),
          product("P002", "Arruela lisa", "UN", "01", 73182200, 750),
          product("P003", "Parafuso M6", "UN", "04", 73181500, 0),
          product("P004", "Bucha de nylon", "CX", "55", 0, 1200),
          product("P0051234567890123456", "Abraçadeira", "UN", "99", 39269090, 1250)};
}

// The rate is stored in hundredths: 1800 prints as 18,00, and 750 as 7,50 with a blank for the
// leading zero.
const std::string kP001 =
    "P001               Porca sextavada                          PC 7318.16.00 18,00  04-Produto Acabado";
const std::string kP002 =
    "P002               Arruela lisa                             UN 7318.22.00  7,50  01-Matéria-Prima";
const std::string kP003 =
    "P003               Parafuso M6                              UN 7318.15.00  0,00  04-Produto Acabado";
// Type 55 has no name in the table, so the digits stand alone.
const std::string kP004 = "P004               Bucha de nylon                           CX 0000.00.00 12,00  55";
// The column takes 18 characters, so the last two of the 20-character code are cut.
const std::string kP005 = "P00512345678901234 Abraçadeira                              UN 3926.90.90 12,50  99-Outros";

TEST(ProductListing, PrintsTheChosenRangeOrderAndType) {
  // A start code alone lists one product, because the form copies it to the end code. By
  // description, P002 to P004 come out as Arruela, Bucha, Parafuso, hence P002, P004, P003.
  // Position 6 of the type list picks type 04.
  struct Case {
    const char* steps;
    Lines details;
  } cases[] = {
      {"", {kP001, kP002, kP003, kP004, kP005}},
      {"set Ed_CODINI P002\nset Ed_CODFIN P004\nclick Rbt_ALFA\n", {kP002, kP004, kP003}},
      {"click Rbt_ALFA\n", {kP005, kP002, kP004, kP003, kP001}},
      {"combo Cb_TIPOPRO 6\n", {kP001, kP003}},
      {"set Ed_CODINI P003\n", {kP003}},
      {"set Ed_CODINI P003\nset Ed_CODFIN P004\n", {kP003, kP004}},
  };
  for (const Case& c : cases) {
    ItemsDrive d;
    writeProducts(sample());
    Lines got = only(play(std::string(kOpen) + c.steps + "click Bt_Imprimir\n"), {"message", "error"});
    // The text after the check is evaluated only on failure, when the list has at least one line,
    // so front() is not called on an empty one.
    EXPECT_TRUE(got.empty()) << c.steps << got.front();
    std::vector<print::PdfPage> pages = printed();
    // Must stop the test here, since the next line indexes the first page.
    ASSERT_EQ(pages.size(), 1u) << c.steps;
    EXPECT_EQ(details(pages[0]), c.details) << c.steps;
  }
}

TEST(ProductListing, PageHoldsTheHeadingAndSixtyOneDetails) {
  ItemsDrive d;
  std::vector<data::ProductRecord> many;
  // Counting from 1001 keeps the codes the same length, so their text order is also their number
  // order. 62 products are one more than a page holds.
  for (int i = 1; i <= 62; ++i) many.push_back(product("C" + std::to_string(1000 + i), "Item", "UN", "00"));
  writeProducts(many);
  // Printing twice from the same open form shows that neither the page number nor the lines of the
  // first run carry over.
  Lines got = only(play(std::string(kOpen) + "click Bt_Imprimir\nclick Bt_Imprimir\n"), {"message", "error"});
  EXPECT_TRUE(got.empty());
  std::vector<print::PdfPage> pages = printed();
  ASSERT_EQ(pages.size(), 2u);
  // Four heading lines and 61 details; the 62nd goes to a second page that repeats the headings.
  ASSERT_EQ(pages[0].size(), 4u + 61u);
  ASSERT_EQ(pages[1].size(), 4u + 1u);
  // The second run numbers its pages from 0001 again.
  std::regex heading(R"(VELMOR TESTE LTDA +Data: 15/03/2024  Hora: \d\d\.\d\d  Folha: (\d{4}))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(pages[0][0], m, heading)) << pages[0][0];
  EXPECT_EQ(m[1], "0001");
  ASSERT_TRUE(std::regex_match(pages[1][0], m, heading)) << pages[1][0];
  EXPECT_EQ(m[1], "0002");
  EXPECT_EQ(pages[0][1], "Listagem de Produtos");
  EXPECT_EQ(pages[0][2], "Código             Descrição                                Un NCM       % ICMS  Tipo");
  EXPECT_EQ(
      pages[1][4],
      "C1062              Item                                     UN 0000.00.00  0,00  00-Mercadoria para Revenda");
}

TEST(ProductListing, OpensWithItsDefaultsAndHandsTheReportToThePrintEntry) {
  ItemsDrive d;
  // Ed_CODFIN is shown without having been set, to prove that the start code was copied to it.
  Lines got = only(
      play(std::string(kOpen) + "show Rbt_CODI\nshow Rbt_ALFA\nshow Cb_TIPOPRO\nset Ed_CODINI P01\nshow Ed_CODFIN\n"
                                "itemshow L-FORMULARIOS\n"),
      {"show", "item"});
  // The report's name fills 51 characters, and what follows is found by position, so the padding
  // is part of what is checked.
  EXPECT_EQ(got, (Lines{"show Rbt_CODI on", "show Rbt_ALFA off", "show Cb_TIPOPRO \"**-Todos os Produtos\"",
                        "show Ed_CODFIN \"P01\"",
                        "item L-FORMULARIOS \"" + pad("F020000-Listagem de Produtos", 51) +
                            "POC         A4        Y33Courier New         \""}));
  EXPECT_TRUE(std::filesystem::exists(localPath("C:\\VelmorInformatica\\Temp\\FORMPRT.PRT")));
}

TEST(ProductListing, EmptyResultsAndABadRangePrintNothing) {
  // An end code that was cleared counts as lower than P002. "Z" lies beyond the last product, and
  // position 4 of the type list matches none of the samples; both give the milder message, 64
  // instead of 48.
  struct Case {
    const char* steps;
    const char* message;
  } cases[] = {
      {"set Ed_CODINI P002\nclear Ed_CODFIN\nanswer ok\n",
       "message 48 \"Código inicial superior ao código final !!!\""},
      {"set Ed_CODINI P003\nset Ed_CODFIN P002\nanswer ok\n",
       "message 48 \"Código inicial superior ao código final !!!\""},
      {"set Ed_CODINI Z\nanswer ok\n", "message 64 \"Registros inexistentes !!!\""},
      {"combo Cb_TIPOPRO 4\nanswer ok\n", "message 64 \"Registros inexistentes !!!\""},
  };
  for (const Case& c : cases) {
    ItemsDrive d;
    writeProducts(sample());
    Lines got = only(play(std::string(kOpen) + c.steps + "click Bt_Imprimir\nstate Frm_Dsp\n"), {"message", "state"});
    // Frm_Dsp must be hidden again after a refusal as well as after an empty result.
    EXPECT_EQ(got, (Lines{c.message, "state Frm_Dsp hidden enabled"})) << c.steps;
    EXPECT_TRUE(printed().empty()) << c.steps;
  }
}

TEST(ProductListing, ALockedProductAsksAndNoEndsWithWhatWasPrinted) {
  ItemsDrive d;
  writeProducts(sample());
  IndexedFile other(files::PRODUTN());
  EXPECT_TRUE(other.OpenUpdate().ok());
  // P002 is the second product in code order, so one detail is already printed when the listing
  // meets the lock.
  std::string area = data::ProductRecord::key("P002").raw;
  ASSERT_EQ(other.ReadByKey(area).str(), "00");
  Lines got = only(play(std::string(kOpen) + "answer yes\nanswer no\nclick Bt_Imprimir\n"), {"message"});
  // "yes" tries the same record again and gets the question a second time; "no" then ends the
  // listing. The PDF is still completed with P001 in it.
  EXPECT_EQ(got, Lines(2, "message 36 \"Registro sendo acessado. Tenta novamente ?\""));
  std::vector<print::PdfPage> pages = printed();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(details(pages[0]), Lines{kP001});
}

}  // namespace
}  // namespace vlm::items::test
