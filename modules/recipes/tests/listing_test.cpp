// The structure listing: range and order through ARQSOR, the product line and the component lines
// of F040000 read back from the PDF, the page break inside a structure, and the runs that print
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "common/data/datafiles.h"
#include "common/items/items.h"
#include "common/print/pdf_text.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/recipes/tests/recipestest.h"

namespace vlm::recipes::test {
namespace {

const char* kOpen = "open 04-Recipes-Lis 04-Recipes.DLL\n";

// The PDF has a fixed name, so a later run replaces the earlier one and the tests look at the
// last. The cases that print nothing expect an empty vector here.
std::vector<print::PdfPage> printed() { return print::pdfPages(localPath("C:\\VelmorInformatica\\Temp\\F040000.PDF")); }

// A printed line (UTF-8) from its pieces, each at its column.
std::string at(std::initializer_list<std::pair<size_t, std::string>> pieces) {
  // Columns are counted in CP1252, where an accented letter is one byte: "Descrição" takes 9
  // columns, though its UTF-8 form has 11 bytes. The line therefore grows in CP1252 and is turned
  // back to UTF-8 at the end.
  std::string line;
  for (const auto& [column, utf8Text] : pieces) {
    const std::string text = cp1252(utf8Text);
    // Padding first guarantees that line.size() - column below cannot wrap around.
    if (line.size() < column) line.resize(column, ' ');
    line.replace(column, std::min(text.size(), line.size() - column), text);
  }
  // Trailing blanks are dropped, so a piece ending in spaces compares equal to the trimmed line.
  return utf8(rtrim(line));
}
std::string productLine(const std::string& code, const std::string& descric) {
  return at({{0, "Produto:"}, {9, code}, {30, descric}});
}
std::string componentLine(const char* item, const std::string& code, const std::string& descric, const char* un,
                          const char* quantity, const char* loss) {
  // The quantity is passed already edited to its 16 characters, columns 70 to 85, so its last
  // digit stands under the last letter of "Quantidade", which starts at 76.
  return at({{2, item}, {5, code}, {26, descric}, {67, un}, {70, quantity}, {88, loss}});
}
// This must stay above the kP constants: objects at namespace scope in one file are built in the
// order they are defined, and those vectors copy it.
const std::string kTitles =
    at({{0, "Item"}, {5, "Componente/Insumo"}, {26, "Descrição"}, {67, "Un"}, {76, "Quantidade"}, {88, "Perda"}});

// The edge cases sit in this data: P999 is a component with no product, P600 a structure with
// neither product nor components, and P200 and P400 are products without a structure.
void sample() {
  writeProducts({product("P100", "Mesa de jantar"), product("P200", "Tampo", "PC"), product("P300", "Perna", "PC"),
                 product("P400", "Parafuso"), product("P500", "Cadeira")});
  // Quantities are in millionths and losses in hundredths: 12500 prints as 0,012500, 1234567000000
  // as 1.234.567,000000 and a loss of 250 as 2,50.
  writeStructures({structure("P100", {{"P200", 1000000, 0}, {"P300", 4000000, 250}, {"P999", 12500, 0}}),
                   structure("P300", {{"P400", 1234567000000, 0}}), structure("P500", {{"P400", 0, 500}}),
                   structure("P600", {})});
}

// Every structure's lines as the listing prints them.
const std::vector<std::string> kP100 = {
    productLine("P100", "Mesa de jantar"), kTitles,
    componentLine("01", "P200", "Tampo", "PC", "        1,000000", " 0,00"),
    componentLine("02", "P300", "Perna", "PC", "        4,000000", " 2,50"),
    componentLine("03", "P999", "*** Inexistente ***", "", "        0,012500", " 0,00")};
const std::vector<std::string> kP300 = {productLine("P300", "Perna"), kTitles,
                                        componentLine("01", "P400", "Parafuso", "UN", "1.234.567,000000", " 0,00")};
// A component with quantity zero still gets its line, with its loss of 500 shown as 5,00.
const std::vector<std::string> kP500 = {productLine("P500", "Cadeira"), kTitles,
                                        componentLine("01", "P400", "Parafuso", "UN", "        0,000000", " 5,00")};
// A structure without components still prints its product line and the titles.
const std::vector<std::string> kP600 = {productLine("P600", "*** Inexistente ***"), kTitles};

Lines joined(std::initializer_list<std::vector<std::string>> parts) {
  Lines out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// In alphabetical order P600 comes first because its "*** Inexistente ***" sorts before the
// letters; Cadeira, Mesa de jantar and Perna follow. An empty first code lists the whole file even
// with P100 as last code. Setting P500 alone prints just P500, since the first code is copied into
// the last.
TEST(RecipesListing, PrintsTheRangeInTheChosenOrder) {
  struct Case {
    const char* steps;
    Lines details;
  } cases[] = {
      {"", joined({kP100, kP300, kP500, kP600})},
      {"click Rbt_Alfabetica\n", joined({kP600, kP500, kP100, kP300})},
      {"set Ed_PROINI P200\nset Ed_PROFIN P400\n", joined({kP300})},
      {"clear Ed_PROINI\nset Ed_PROFIN P100\n", joined({kP100, kP300, kP500, kP600})},
      {"set Ed_PROINI P500\n", joined({kP500})},
  };
  for (const Case& c : cases) {
    // A new drive for each case keeps the PDF of the case before from being read as this one's
    // result.
    RecipesDrive d;
    sample();
    Lines got =
        only(play(std::string(kOpen) + c.steps + "click CmCommand4\nstate Frm_Dsp\n"), {"message", "state", "error"});
    // The filter also lets messages and errors through, so this single line proves that the run
    // raised neither.
    EXPECT_EQ(got, Lines{"state Frm_Dsp hidden enabled"}) << c.steps;
    std::vector<print::PdfPage> pages = printed();
    ASSERT_EQ(pages.size(), 1u) << c.steps;
    // The comparison below skips the page heading and the report title, so the page must hold at
    // least those two lines.
    ASSERT_GT(pages[0].size(), 2u);
    EXPECT_EQ(Lines(pages[0].begin() + 2, pages[0].end()), c.details) << c.steps;
  }
}

TEST(RecipesListing, AStructureRunningPastThePageGoesOnUnderANewHeading) {
  RecipesDrive d;
  writeProducts({product("P100", "Mesa"), product("C1", "Componente")});
  // The same code fills 99 slots: repeated components are listed one by one, not merged.
  std::vector<Component> many(99, Component{"C1", 1500000, 0});
  writeStructures({structure("P100", many)});
  // Printing twice in one session shows that the page counter starts over.
  Lines got = only(play(std::string(kOpen) + "click CmCommand4\nclick CmCommand4\n"), {"message", "error"});
  EXPECT_EQ(got, Lines{});
  std::vector<print::PdfPage> pages = printed();
  ASSERT_EQ(pages.size(), 2u);
  // The heading and the product line count 6 of the 60 lines: 54 components on the first page.
  ASSERT_EQ(pages[0].size(), 2u + 2u + 54u);
  // The 45 components left over from 99 - 54 follow a repeated heading, product line and title
  // line.
  ASSERT_EQ(pages[1].size(), 2u + 2u + 45u);
  // The time is matched by pattern because it changes from run to run, while the date comes from
  // the company parameters.
  std::regex heading(R"(VELMOR TESTE LTDA +Data: 15/03/2024  Hora: \d\d\.\d\d   Folha: (\d{4}))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(pages[0][0], m, heading)) << pages[0][0];
  EXPECT_EQ(m[1], "0001");  // the second run numbers its pages from 0001 again
  ASSERT_TRUE(std::regex_match(pages[1][0], m, heading)) << pages[1][0];
  EXPECT_EQ(m[1], "0002");
  EXPECT_EQ(pages[0][1], "Listagem de Estruturas");
  EXPECT_EQ(pages[1][2], productLine("P100", "Mesa"));
  EXPECT_EQ(pages[0].back(), componentLine("54", "C1", "Componente", "UN", "        1,500000", " 0,00"));
  EXPECT_EQ(pages[1][4], componentLine("55", "C1", "Componente", "UN", "        1,500000", " 0,00"));
  EXPECT_EQ(pages[1].back(), componentLine("99", "C1", "Componente", "UN", "        1,500000", " 0,00"));
}

// The first case has to clear the last code explicitly, because setting P300 copies it there; a
// start above an empty end counts as inverted. P200 alone gives the range P200 to P200, where no
// structure exists, and Z lies past the last key.
TEST(RecipesListing, NothingToPrintGivesItsMessage) {
  struct Case {
    const char* steps;
    const char* message;
  } cases[] = {
      {"set Ed_PROINI P300\nclear Ed_PROFIN\n", "message 48 \"Código inicial superior ao código final !!!\""},
      {"set Ed_PROINI P500\nset Ed_PROFIN P100\n", "message 48 \"Código inicial superior ao código final !!!\""},
      {"set Ed_PROINI P200\n", "message 64 \"Registros inexistentes !!!\""},
      {"set Ed_PROINI Z\n", "message 64 \"Registros inexistentes !!!\""},
  };
  for (const Case& c : cases) {
    RecipesDrive d;
    sample();
    Lines got = only(play(std::string(kOpen) + c.steps + "answer ok\nclick CmCommand4\nstate Frm_Dsp\n"),
                     {"message", "state", "error"});
    EXPECT_EQ(got, (Lines{c.message, "state Frm_Dsp hidden enabled"})) << c.steps;
    EXPECT_TRUE(printed().empty()) << c.steps;
  }
  // With both codes left as they open and no structures on file, the answer is the same message as
  // for an empty range.
  RecipesDrive d;
  Lines got = only(play(std::string(kOpen) + "answer ok\nclick CmCommand4\n"), {"message", "error"});
  EXPECT_EQ(got, Lines{"message 64 \"Registros inexistentes !!!\""});
}

TEST(RecipesListing, OpensWithItsReportAndCopiesTheFirstCode) {
  RecipesDrive d;
  Lines got = only(play(std::string(kOpen) + "show Rbt_Codigo\nset Ed_PROINI P01\nshow Ed_PROFIN\n"
                                             "itemshow L-FORMULARIOS\n"),
                   {"show", "item"});
  EXPECT_EQ(got, (Lines{"show Rbt_Codigo on", "show Ed_PROFIN \"P01\"",
                        "item L-FORMULARIOS \"" + pad("F040000-Listagem de Estruturas", 51) +
                            "POC         A4        Y33Courier New         \""}));
  // The script presses no print button, so the report form's file is there without a listing
  // having been run.
  EXPECT_TRUE(std::filesystem::exists(localPath("C:\\VelmorInformatica\\Temp\\FORMPRT.PRT")));
}

TEST(RecipesListing, AListingPastPage9999IsRefusedBeforeItPrints) {
  // 5,161 structures of 99 components each head page 10,000 (5,160 end on page 9,998).
  RecipesDrive d;
  std::vector<Component> components;
  // Slots are numbered from 1, and filling up to kSlots gives the largest structure a record can
  // hold.
  for (int i = 1; i <= data::StructureRecord::kSlots; ++i) components.push_back({"C" + zoned(i, 3), 1000000, 0});
  std::vector<std::string> structures;
  for (int i = 1; i <= 5161; ++i) structures.push_back(structure("S" + zoned(i, 5), components).raw);
  writeRecords(files::ESTRUTN(), structures);
  Lines got =
      only(play(std::string(kOpen) + "answer ok\nclick CmCommand4\nstate Frm_Dsp\n"), {"message", "state", "error"});
  EXPECT_EQ(got, (Lines{"message 48 \"A listagem passa de 9999 folhas: escolha uma faixa menor de códigos !!!\"",
                        "state Frm_Dsp hidden enabled"}));
  // Neither the finished PDF nor its partial file may exist, which shows the refusal comes before
  // output is started.
  EXPECT_FALSE(std::filesystem::exists(localPath("C:\\VelmorInformatica\\Temp\\F040000.PDF")));
  EXPECT_FALSE(std::filesystem::exists(localPath("C:\\VelmorInformatica\\Temp\\F040000.PDF.part")));
}

TEST(RecipesListing, ALockedStructureAsksAndNoPrintsNothing) {
  RecipesDrive d;
  sample();
  // This second handle keeps P300 locked while the script plays, as another workstation would, so
  // it has to stay open until play() returns.
  IndexedFile other(files::ESTRUTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  std::string area = data::StructureRecord::key("P300").raw;
  ASSERT_EQ(other.ReadByKey(area).str(), "00");
  // Yes tries again and meets the lock a second time, No gives up, and the last answer closes the
  // final message. P100 comes before P300 and is free, yet it is not printed either.
  Lines got = only(play(std::string(kOpen) + "answer yes\nanswer no\nanswer ok\nclick CmCommand4\n"), {"message"});
  EXPECT_EQ(got, (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                        "message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                        "message 64 \"Registros inexistentes !!!\""}));
  EXPECT_TRUE(printed().empty());
}

}  // namespace
}  // namespace vlm::recipes::test
