// The structure import from a workbook: the preview of the rows, the components added in the
// order of the rows, the rows refused for a blank code or a value that does not fit, and the
// workbooks and dialogs that load nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "common/data/datafiles.h"
#include "common/records/faultvfs.h"
#include "common/text/numbers.h"
#include "modules/recipes/tests/recipestest.h"

namespace vlm::recipes::test {
namespace {

const char* kOpen = "open 04-Recipes-Imp-Excel 04-Recipes.DLL\n";

std::string load(const std::string& file) { return "file " + file + "\nclick Bt_Pesq\nclick Bt_Conf\n"; }

TEST(RecipesSheetImport, ListsTheRowsAndImportsWhatFits) {
  RecipesDrive d;
  writeStructures({structure("P100", {{"OLD", 3000000, 0}})});
  std::string book = writeWorkbook(
      "estruturas.xlsx",
      {{txt("P100"), txt("C1"), num(1.5), txt("5")},
       {txt("P200"), txt("C2"), num(2), txt("2,5")},
       {txt("P100"), txt("C2"), num(0.0001)},
       {txt("P100"), txt("C3"), num(-2), txt("1")},
       {txt("P200"), txt("C9"), num(12345678), txt("1")},
       {txt("P200"), txt("C4"), num(1), txt("150")},
       {txt("                    X"), txt("C1"), num(1)},
       {txt("P300"), txt(""), num(1)},
       {txt("P100"), txt("C4"), num(1), txt("12,349")},
       {txt("ABCDEFGHIJKLMNOPQRSTUVWXY"), txt("C1"), num(1234.5)},
       {txt(""), txt("C1"), num(1)},
       {txt("P999"), txt("C1"), num(1)}});
  Lines got = only(play(std::string(kOpen) + "state Bt_IMP\n" + load(book) +
                        "list Lv_Produtos\nstate Bt_IMP\nshow Frm_Dsp\nanswer ok\nclick Bt_IMP\nstate Bt_IMP\n"
                        "list Lv_Produtos\n"),
                   {"row", "state", "show", "message", "error"});
  EXPECT_EQ(got, (Lines{"state Bt_IMP visible disabled",
                        row("Lv_Produtos", 1, {"P100", "C1", "        1,500000", "5"}),
                        row("Lv_Produtos", 2, {"P200", "C2", "        2,000000", "2,5"}),
                        row("Lv_Produtos", 3, {"P100", "C2", "        0,000100", ""}),
                        row("Lv_Produtos", 4, {"P100", "C3", "       -2,000000", "1"}),
                        row("Lv_Produtos", 5, {"P200", "C9", "*.***.***,******", "1"}),
                        row("Lv_Produtos", 6, {"P200", "C4", "        1,000000", "150"}),
                        row("Lv_Produtos", 7, {"                    X", "C1", "        1,000000", ""}),
                        row("Lv_Produtos", 8, {"P300", "", "        1,000000", ""}),
                        row("Lv_Produtos", 9, {"P100", "C4", "        1,000000", "12,349"}),
                        row("Lv_Produtos", 10, {"ABCDEFGHIJKLMNOPQRSTUVWXY", "C1", "    1.234,500000", ""}),
                        "state Bt_IMP visible enabled",
                        "show Frm_Dsp \"Aguarde, carregando informações ... 000011\"",
                        "message 48 \"Componentes importados: 5. Não importados: 5 (2 sem código de produto ou "
                        "componente, 3 com quantidade ou perda fora do limite) !!!\"",
                        "state Bt_IMP visible disabled"}));
  EXPECT_EQ(components("P100"), (Lines{"OLD|3000000|0", "C1|1500000|500", "C2|100|0", "C4|1000000|1234"}));
  EXPECT_EQ(components("P200"), Lines{"C2|2000000|250"});
  EXPECT_EQ(components("ABCDEFGHIJKLMNOPQRST"), Lines{"C1|1234500000|0"});
  EXPECT_EQ(structuresOnFile().size(), 3u);
}

// A disk that fills before the components are on file: none is said imported, every row stays
// listed, and Importar stores them once there is room.
TEST(RecipesSheetImport, ComponentsAFullDiskLosesAreNotImportedAndStayListed) {
  faults::installShim();
  RecipesDrive d;
  std::string book = writeWorkbook("duas.xlsx", {{txt("P100"), txt("C1"), num(1)}, {txt("P100"), txt("C2"), num(2)}});
  testing::Script s;
  steps(s, std::string(kOpen) + load(book));
  s.call([] { faults::failWritesAfter(0); });
  steps(s, "answer ok\nclick Bt_IMP\nlist Lv_Produtos\n");
  s.call([] {
    faults::stopFailing();
    EXPECT_TRUE(structuresOnFile().empty());
  });
  steps(s, "answer ok\nclick Bt_IMP\n");
  Lines got = only(play(s), {"message", "row"});
  EXPECT_EQ(got, (Lines{"message 48 \"Componentes importados: 0. Não importados: 2 (2 com erro 24 na gravação de "
                        "ESTRUTN.VLM) !!!\"",
                        row("Lv_Produtos", 1, {"P100", "C1", "        1,000000", ""}),
                        row("Lv_Produtos", 2, {"P100", "C2", "        2,000000", ""}),
                        "message 64 \"Estruturas importadas com sucesso !!!\""}));
  EXPECT_EQ(components("P100"), (Lines{"C1|1000000|0", "C2|2000000|0"}));
}

// A quantity that is no number (the writer's "NAN") is no sound workbook: it is never stored as 0.
TEST(RecipesSheetImport, AQuantityThatIsNoNumberRefusesTheWorkbook) {
  RecipesDrive d;
  std::string book = writeWorkbook("nan.xlsx", {{txt("P100"), txt("C1"), num(1)}, {txt("P100"), txt("C2"), num(std::nan(""))}});
  Lines got = only(play(std::string(kOpen) + "answer ok\n" + load(book) + "list Lv_Produtos\nstate Bt_IMP\n"),
                   {"row", "state", "message"});
  EXPECT_EQ(got, (Lines{"message 48 \"Planilha não encontrada !!!\"", "state Bt_IMP visible disabled"}));
  EXPECT_TRUE(structuresOnFile().empty());
}

TEST(RecipesSheetImport, WorkbooksAndChoicesThatLoadNothing) {
  struct Case {
    const char* steps;
    Lines expected;
  } cases[] = {
      {"answer ok\n", {"message 48 \"Nenhum produto encontrado !!!\"", "state Bt_IMP visible disabled"}},
      {"file sumiu.xlsx\nclick Bt_Pesq\nanswer ok\nclick Bt_Conf\n",
       {"message 48 \"Planilha não encontrada !!!\"", "state Bt_IMP visible disabled"}},
      // A cancelled dialog leaves the name blank ("..." blanked it): Confirmar does nothing.
      {"file -\nclick Bt_Pesq\nclick Bt_Conf\n", {"state Bt_IMP visible disabled"}},
  };
  for (const Case& c : cases) {
    RecipesDrive d;
    std::string book = writeWorkbook("vazia.xlsx", {{txt(""), txt("C1")}, {txt("P100"), txt("C1"), num(1)}});
    std::string steps = c.steps;
    if (steps == "answer ok\n") steps += load(book);
    Lines got = only(play(std::string(kOpen) + steps + "list Lv_Produtos\nstate Bt_IMP\n"),
                     {"row", "state", "message", "error"});
    EXPECT_EQ(got, c.expected) << c.steps;
  }
  // Voltar drops the preview, keeps the name, and the same workbook loads again.
  RecipesDrive d;
  std::string book = writeWorkbook("uma.xlsx", {{txt("P100"), txt("C1"), num(1), txt("0")}});
  Lines got = only(play(std::string(kOpen) + load(book) + "click Bt_VOL\nlist Lv_Produtos\nstate Bt_IMP\n"
                                             "click Bt_Conf\nlist Lv_Produtos\nclick Bt_Info\nstate Frm_Info\n"
                                             "click Bt_VOL1\nstate Frm_Info\n"),
                   {"row", "state", "message", "error"});
  EXPECT_EQ(got, (Lines{"state Bt_IMP visible disabled", row("Lv_Produtos", 1, {"P100", "C1", "        1,000000", "0"}),
                        "state Frm_Info visible enabled", "state Frm_Info hidden enabled"}));
  EXPECT_TRUE(structuresOnFile().empty());
}

// A load that lists nothing after a preview leaves nothing to import: Importar goes off.
TEST(RecipesSheetImport, ALoadThatListsNothingAfterAPreviewTurnsImportOff) {
  RecipesDrive d;
  std::string good = writeWorkbook("uma.xlsx", {{txt("P100"), txt("C1"), num(1), txt("0")}});
  std::string empty = writeWorkbook("vazia.xlsx", {{txt(""), txt("C1")}});
  Lines got = only(play(std::string(kOpen) + load(good) + "state Bt_IMP\nanswer ok\n" + load(empty) +
                        "list Lv_Produtos\nstate Bt_IMP\nstate Bt_VOL\n"),
                   {"row", "state", "message"});
  EXPECT_EQ(got, (Lines{"state Bt_IMP visible enabled", "message 48 \"Nenhum produto encontrado !!!\"",
                        "state Bt_IMP visible disabled", "state Bt_VOL visible disabled"}));
}

// A long import writes many components a commit, each structure's in the order of its rows: a
// structure that another workstation holds in the middle of the run is asked about and its rows
// counted and kept listed, every other row is stored, and the whole import costs a few disk
// flushes, not a few a row.
TEST(RecipesSheetImport, ManyComponentsAreWrittenInRunsAroundAHeldStructure) {
  faults::installShim();
  RecipesDrive d;
  constexpr int kProducts = 400, kPerProduct = 5, kHeld = 250;
  auto code = [](const char* prefix, int i) { return prefix + zoned(i, 4); };
  writeStructures({structure(code("P", kHeld), {{"OLD", 3000000, 0}})});
  std::vector<std::vector<Cell>> rows;
  for (int c = 1; c <= kPerProduct; ++c)  // the components of each product lie apart in the sheet
    for (int p = 1; p <= kProducts; ++p) rows.push_back({txt(code("P", p)), txt(code("C", c)), num(c)});
  const std::string book = writeWorkbook("estruturas.xlsx", rows);
  IndexedFile other(files::ESTRUTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  std::string held = StructureRecord::key(code("P", kHeld)).raw;
  ASSERT_EQ(other.ReadByKey(held).str(), "00");
  testing::Script s;
  steps(s, std::string(kOpen) + load(book));
  int64_t before = 0, flushes = 0;
  s.call([&] { before = faults::syncs(); });
  std::string answers;
  for (int c = 1; c <= kPerProduct; ++c) answers += "answer no\n";
  steps(s, answers + "answer ok\nclick Bt_IMP\nlist Lv_Produtos\n");
  s.call([&] { flushes = faults::syncs() - before; });
  Lines got = only(play(s), {"message", "row", "error"});
  Lines expected(kPerProduct, "message 36 \"Registro sendo acessado. Tenta novamente ?\"");
  expected.push_back("message 48 \"Componentes importados: 1995. Não importados: 5 (5 em estrutura sendo acessada por "
                     "outro usuário) !!!\"");
  for (int c = 1; c <= kPerProduct; ++c)
    expected.push_back(row("Lv_Produtos", c, {code("P", kHeld), code("C", c), std::string(8, ' ') + std::to_string(c) + ",000000", ""}));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(structuresOnFile().size(), size_t(kProducts));
  for (int p : {1, kHeld - 1, kHeld + 1, kProducts}) {
    Lines want;
    for (int c = 1; c <= kPerProduct; ++c) want.push_back(code("C", c) + "|" + std::to_string(c * 1000000) + "|0");
    EXPECT_EQ(components(code("P", p)), want) << code("P", p);
  }
  EXPECT_EQ(components(code("P", kHeld)), Lines{"OLD|3000000|0"});
  EXPECT_LT(flushes, int64_t(rows.size()) / 10) << "disk flushes of an import of " << rows.size() << " rows";
}

// The row counter has six digits: rows past 999,999 are not read. The load says how many it leaves
// out and the import counts them as not imported.
TEST(RecipesSheetImport, RowsPastTheLastRowReadAreToldAndNeverImportedAsASuccess) {
  RecipesDrive d;
  std::string book = moduletest::writeWorkbook("milhao.xlsx", "Estruturas", {"Código Produto"}, 1'000'004, [](int row) {
    if (row <= 3) return std::vector<Cell>{txt("P100"), txt("C" + std::to_string(row)), num(1)};
    return std::vector<Cell>{txt("P100")};
  });
  Lines got = only(play(std::string(kOpen) + "answer ok\n" + load(book) + "state Bt_IMP\nanswer ok\nclick Bt_IMP\n"),
                   {"message", "state"});
  EXPECT_EQ(got, (Lines{"message 48 \"Linhas da planilha além da linha 999999 que NÃO serão importadas: 6 !!!\"",
                        "state Bt_IMP visible enabled",
                        "message 48 \"Componentes importados: 2. Não importados: 1000002 (999996 sem código de produto "
                        "ou componente, 6 além da linha 999999) !!!\""}));
  EXPECT_EQ(components("P100"), (Lines{"C2|1000000|0", "C3|1000000|0"}));
}

}  // namespace
}  // namespace vlm::recipes::test
