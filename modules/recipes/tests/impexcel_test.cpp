// The structure import from a workbook: the preview of the rows, the components added in the
// order of the rows, the rows refused for a blank code or a value that does not fit, and the
// workbooks and dialogs that load nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>

#include "common/data/datafiles.h"
#include "common/records/faultvfs.h"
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

// A disk that fills before the components are on file, at a write or at a commit, before any row
// is stored or after some are: the message counts as imported exactly the components on file,
// exactly the other rows stay listed, and Importar stores them once there is room, each once and
// after the components already there.
TEST(RecipesSheetImport, ComponentsAFullDiskLosesAreNotImportedAndStayListed) {
  faults::installShim();
  struct Case {
    const char* what;
    faults::Fault fault;
    int64_t bytes;
  } cases[] = {
      {"the disk full at the first write", faults::Fault::DiskFull, 0},
      {"the disk full at the first commit", faults::Fault::AtCommit, 0},
      {"the disk fills at a later commit", faults::Fault::AtCommit, 100 * 1024},
      {"the disk fills at a later write", faults::Fault::DiskFull, 150 * 1024},
  };
  // Rows of three structures, mixed.
  const std::vector<std::pair<std::string, std::string>> kRows = {{"P100", "C1"}, {"P200", "C1"}, {"P100", "C2"},
                                                                   {"P300", "C1"}, {"P200", "C2"}, {"P100", "C3"},
                                                                   {"P300", "C2"}, {"P200", "C3"}};
  std::vector<std::vector<Cell>> sheet;
  for (size_t i = 0; i < kRows.size(); ++i) sheet.push_back({txt(kRows[i].first), txt(kRows[i].second), num(i + 1)});
  auto componentOf = [&](size_t i) { return kRows[i].second + "|" + std::to_string((i + 1) * 1000000) + "|0"; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecipesDrive d;
    std::string book = writeWorkbook("oito.xlsx", sheet);
    std::map<std::string, Lines> stored;
    testing::Script s;
    steps(s, std::string(kOpen) + load(book));
    s.call([&] { faults::failWritesAfter(c.bytes, c.fault); });
    steps(s, "answer ok\nclick Bt_IMP\n");
    s.call([&] {
      faults::stopFailing();
      // A commit that failed leaves its journal behind: the next open puts the file back as it was.
      IndexedFile next(files::ESTRUTN());
      ASSERT_EQ(next.OpenInput().str(), "00");
      for (const char* p : {"P100", "P200", "P300"}) stored[p] = components(p);
    });
    steps(s, "list Lv_Produtos\nanswer ok\nclick Bt_IMP\n");
    Lines got = only(play(s), {"message", "row", "error"});
    ASSERT_GE(got.size(), 2u);
    Lines expected;
    size_t imported = 0;
    for (size_t i = 0; i < kRows.size(); ++i) {
      const Lines& on = stored[kRows[i].first];
      if (std::find(on.begin(), on.end(), componentOf(i)) != on.end()) {
        ++imported;
        continue;
      }
      expected.push_back(row("Lv_Produtos", int(expected.size()) + 1,
                             {kRows[i].first, kRows[i].second, "        " + std::to_string(i + 1) + ",000000", ""}));
    }
    const std::string notImported = std::to_string(kRows.size() - imported);
    EXPECT_EQ(got.front(), "message 48 \"Componentes importados: " + std::to_string(imported) + ". Não importados: " +
                               notImported + " (" + notImported + " com erro 24 na gravação de ESTRUTN.VLM) !!!\"");
    EXPECT_EQ(Lines(got.begin() + 1, got.end() - 1), expected) << "listed: the rows not on file";
    EXPECT_EQ(got.back(), "message 64 \"Estruturas importadas com sucesso !!!\"");
    for (const char* p : {"P100", "P200", "P300"}) {
      Lines all;
      for (size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].first == p) all.push_back(componentOf(i));
      EXPECT_EQ(components(p), all) << p;
    }
    std::cout << c.what << ": " << imported << " of " << kRows.size() << " on file after the failure\n";
  }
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

}  // namespace
}  // namespace vlm::recipes::test
