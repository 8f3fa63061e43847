// The structure import from a workbook: the preview of the rows, the components added in the
// order of the rows, the rows refused for a blank code or a value that does not fit, and the
// workbooks and dialogs that load nothing.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>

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
  std::string book = writeWorkbook("estruturas.xlsx", {{txt("P100"), txt("C1"), num(1.5), txt("5")},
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
  EXPECT_EQ(got, (Lines{"state Bt_IMP visible disabled", row("Lv_Produtos", 1, {"P100", "C1", "        1,500000", "5"}),
                        row("Lv_Produtos", 2, {"P200", "C2", "        2,000000", "2,5"}),
                        row("Lv_Produtos", 3, {"P100", "C2", "        0,000100", ""}),
                        row("Lv_Produtos", 4, {"P100", "C3", "       -2,000000", "1"}),
                        row("Lv_Produtos", 5, {"P200", "C9", "*.***.***,******", "1"}),
                        row("Lv_Produtos", 6, {"P200", "C4", "        1,000000", "150"}),
                        row("Lv_Produtos", 7, {"                    X", "C1", "        1,000000", ""}),
                        row("Lv_Produtos", 8, {"P300", "", "        1,000000", ""}),
                        row("Lv_Produtos", 9, {"P100", "C4", "        1,000000", "12,349"}),
                        row("Lv_Produtos", 10, {"ABCDEFGHIJKLMNOPQRSTUVWXY", "C1", "    1.234,500000", ""}),
                        "state Bt_IMP visible enabled", "show Frm_Dsp \"Aguarde, carregando informações ... 000011\"",
                        "message 48 \"Componentes importados: 5. Não importados: 5 (2 sem código de produto ou "
                        "componente, 3 com quantidade ou perda fora do limite) !!!\"",
                        "state Bt_IMP visible disabled"}));
  EXPECT_EQ(components("P100"), (Lines{"OLD|3000000|0", "C1|1500000|500", "C2|100|0", "C4|1000000|1234"}));
  EXPECT_EQ(components("P200"), Lines{"C2|2000000|250"});
  EXPECT_EQ(components("ABCDEFGHIJKLMNOPQRST"), Lines{"C1|1234500000|0"});
  EXPECT_EQ(structuresOnFile().size(), 3u);
}

// A disk that fills before the components are on file, at a write or at the commit: the message
// counts as imported exactly the components on file, exactly the other rows stay listed, and
// Importar stores them once there is room, each once and after the components already there.
// (These rows make one run; a disk that fills after some rows are stored, in the run after a
// commit: AFullDiskInTheMiddleOfARun... below.)
TEST(RecipesSheetImport, ComponentsAFullDiskLosesAreNotImportedAndStayListed) {
  faults::installShim();
  struct Case {
    const char* what;
    faults::Fault fault;
    int64_t bytes;
  } cases[] = {
      {"the disk full at the first write", faults::Fault::DiskFull, 0},
      {"the disk full at the first commit", faults::Fault::AtCommit, 0},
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

// A quantity that is no number (the writer's "NAN") is no sound workbook: it is never stored as 0.
TEST(RecipesSheetImport, AQuantityThatIsNoNumberRefusesTheWorkbook) {
  RecipesDrive d;
  std::string book =
      writeWorkbook("nan.xlsx", {{txt("P100"), txt("C1"), num(1)}, {txt("P100"), txt("C2"), num(std::nan(""))}});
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
  Lines got = only(play(std::string(kOpen) + load(book) +
                        "click Bt_VOL\nlist Lv_Produtos\nstate Bt_IMP\n"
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
  std::string held = data::StructureRecord::key(code("P", kHeld)).raw;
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
  expected.push_back(
      "message 48 \"Componentes importados: 1995. Não importados: 5 (5 em estrutura sendo acessada por "
      "outro usuário) !!!\"");
  for (int c = 1; c <= kPerProduct; ++c)
    expected.push_back(row("Lv_Produtos", c,
                           {code("P", kHeld), code("C", c), std::string(8, ' ') + std::to_string(c) + ",000000", ""}));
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

// The sheet of the two tests below: the components C1 to C3 of the products P0001 to P0100, the
// first component of every product, then the second ..., so that a run holds rows of many
// structures; P0050 is held by another workstation (and starts with an old component).
struct HundredStructures {
  static constexpr int kProducts = 100, kPerProduct = 3, kHeld = 50, kRows = kProducts * kPerProduct;
  static std::string code(const char* prefix, int i) { return prefix + zoned(i, 4); }
  static int productOf(int row) { return (row - 1) % kProducts + 1; }
  static int componentOf(int row) { return (row - 1) / kProducts + 1; }
  static std::vector<Cell> cells(int row) {
    return {txt(code("P", productOf(row))), txt(code("C", componentOf(row))), num(componentOf(row))};
  }
  // The structure of product `p` holding the components of the sheet rows `rows` (in their order).
  static std::string structureOf(int p, const std::vector<int>& rows) {
    std::vector<Component> list;
    if (p == kHeld) list.push_back({"OLD", 3000000, 0});
    for (int r : rows) list.push_back({code("C", componentOf(r)), componentOf(r) * 1000000, 0});
    return structure(code("P", p), list).raw;
  }
  // The rows whose components a file of these structures holds, when it holds whole rows of the
  // sheet: for each product, as many of its rows in sheet order as it has components of its own.
  // Empty, with `whole` false, when a structure is not such a record.
  static std::vector<int> rowsOn(const std::vector<data::StructureRecord>& file, bool& whole) {
    std::vector<int> rows;
    whole = true;
    for (const data::StructureRecord& r : file) {
      const int p = std::stoi(std::string(r.codiprod().substr(1, 4)));
      std::vector<int> own;
      for (int slot = p == kHeld ? 2 : 1; slot <= data::StructureRecord::kSlots && r.slotUsed(slot); ++slot)
        own.push_back((int(own.size())) * kProducts + p);
      if (r.raw != structureOf(p, own)) whole = false;
      rows.insert(rows.end(), own.begin(), own.end());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  static std::string answersForTheHeld() { return "answer no\nanswer no\nanswer no\n"; }
};

// A full disk in the middle of a long import, wherever it strikes: the structures on file hold
// whole rows of the sheet, the rows up to some row but the held structure's, exactly as many as
// the closing message counts as imported; every other row stays listed, and another try stores
// them once there is room, each structure's components in the order of its rows.
TEST(RecipesSheetImport, AFullDiskInTheMiddleOfARunListsAndCountsExactlyTheRowsNotStored) {
  using H = HundredStructures;
  faults::installShim();
  std::vector<std::vector<Cell>> rows;
  for (int r = 1; r <= H::kRows; ++r) rows.push_back(H::cells(r));
  const std::regex closing("message 48 \"Componentes importados: ([0-9]+)\\. Não importados: ([0-9]+) \\(.*");
  bool firstRunKept = false;
  for (int64_t budget : {0, 16 * 1024, 64 * 1024, 256 * 1024, 1024 * 1024}) {
    SCOPED_TRACE(budget);
    RecipesDrive d;
    writeStructures({structure(H::code("P", H::kHeld), {{"OLD", 3000000, 0}})});
    const std::string book = writeWorkbook("estruturas.xlsx", rows);
    IndexedFile other(files::ESTRUTN());
    ASSERT_EQ(other.OpenUpdate().str(), "00");
    std::string held = data::StructureRecord::key(H::code("P", H::kHeld)).raw;
    ASSERT_EQ(other.ReadByKey(held).str(), "00");
    std::vector<data::StructureRecord> onFile;
    testing::Script s;
    steps(s, std::string(kOpen) + load(book));
    s.call([&] { faults::failWritesAfter(budget); });
    steps(s, H::answersForTheHeld() + "answer ok\nclick Bt_IMP\nlist Lv_Produtos\n");
    s.call([&] {
      faults::stopFailing();
      onFile = structuresOnFile();
    });
    steps(s, H::answersForTheHeld() + "answer ok\nclick Bt_IMP\n");
    const Lines got = play(s);

    bool whole = false;
    const std::vector<int> stored = H::rowsOn(onFile, whole);
    EXPECT_TRUE(whole) << "a structure on file holds components of no whole rows";
    for (size_t i = 0, expect = 1; i < stored.size(); ++i, ++expect) {
      if (H::productOf(int(expect)) == H::kHeld) ++expect;
      EXPECT_EQ(stored[i], int(expect)) << "the rows on file are not those up to a row of the sheet";
    }
    int told = -1, notTold = -1, listed = 0;
    for (const std::string& l : got) {
      std::smatch m;
      if (told < 0 && std::regex_match(l, m, closing)) told = std::stoi(m[1]), notTold = std::stoi(m[2]);
      if (l.rfind("row Lv_Produtos ", 0) == 0) ++listed;
    }
    EXPECT_EQ(told, int(stored.size())) << "the closing message counts the components on file";
    EXPECT_EQ(notTold, H::kRows - told);
    EXPECT_EQ(listed, H::kRows - told) << "every row not stored stays listed";
    std::vector<data::StructureRecord> after = structuresOnFile();
    ASSERT_EQ(after.size(), size_t(H::kProducts));
    for (int p = 1; p <= H::kProducts; ++p)
      EXPECT_EQ(after[size_t(p - 1)].raw,
                H::structureOf(p, p == H::kHeld ? std::vector<int>{} : std::vector<int>{p, 100 + p, 200 + p}))
          << "another try completes " << H::code("P", p);
    firstRunKept |= told > 0 && told < H::kRows - H::kPerProduct;
  }
  EXPECT_TRUE(firstRunKept) << "no budget struck a run after a lock question";
}

// A process killed in the middle of a long import, wherever it dies: the structures on file hold
// whole rows of the sheet, the rows up to some row (the runs that committed), so that importing
// the rows not stored completes every structure in the order of its rows. Each case runs in a
// child of its own, which has P0050 held by another process and kills the import in a grandchild
// at a known write.
TEST(RecipesSheetImport, AKilledImportLeavesWholeRowsAndImportingTheRestCompletesIt) {
  using H = HundredStructures;
  enum { kFailed = 1, kNothingKept = 10, kFirstRunKept, kCompleted };
  std::set<int> outcomes;
  for (int64_t budget : {32 * 1024, 128 * 1024, 512 * 1024, 64 * 1024 * 1024}) {
    const int outcome = moduletest::inChild([&] {
      auto fail = [](const std::string& why) {
        std::cerr << why << "\n";
        return int(kFailed);
      };
      RecipesDrive d;
      writeStructures({structure(H::code("P", H::kHeld), {{"OLD", 3000000, 0}})});
      std::vector<std::vector<Cell>> rows;
      for (int r = 1; r <= H::kRows; ++r) rows.push_back(H::cells(r));
      const std::string book = writeWorkbook("estruturas.xlsx", rows);
      auto other = std::make_unique<moduletest::HolderProcess>(files::ESTRUTN(), H::code("P", H::kHeld));
      const int killed = moduletest::inChild([&] {
        faults::failWritesAfter(budget, faults::Fault::Kill);
        testing::Script s;
        s.steps(std::string(kOpen) + load(book) + H::answersForTheHeld() + "answer ok\nclick Bt_IMP\n");
        return s.play().ok ? 0 : 3;
      });
      other.reset();
      if (killed != 0 && killed != 128 + SIGKILL) return fail("the import ended with " + std::to_string(killed));
      {
        IndexedFile next(files::ESTRUTN());  // the next program to open it rolls the lost run back
        if (!next.OpenInput().ok()) return fail("ESTRUTN does not open after the kill");
      }
      bool whole = false;
      const std::vector<int> stored = H::rowsOn(structuresOnFile(), whole);
      if (!whole) return fail("a structure on file holds components of no whole rows");
      for (size_t i = 0, expect = 1; i < stored.size(); ++i, ++expect) {
        if (H::productOf(int(expect)) == H::kHeld) ++expect;
        if (stored[i] != int(expect)) return fail("the rows on file are not those up to a row of the sheet");
      }
      std::vector<std::vector<Cell>> rest;
      for (int r = 1; r <= H::kRows; ++r)
        if (!std::binary_search(stored.begin(), stored.end(), r)) rest.push_back(H::cells(r));
      const std::string restBook = writeWorkbook("resto.xlsx", rest);
      testing::Script again;
      again.steps(std::string(kOpen) + load(restBook) + "answer ok\nclick Bt_IMP\n");
      const testing::Transcript t = again.play();
      if (!t.ok) return fail(t.text());
      const std::vector<data::StructureRecord> after = structuresOnFile();
      if (after.size() != size_t(H::kProducts)) return fail("structures missing after the rest was imported");
      for (int p = 1; p <= H::kProducts; ++p)
        if (after[size_t(p - 1)].raw != H::structureOf(p, {p, 100 + p, 200 + p}))
          return fail("importing the rest left " + H::code("P", p) + " incomplete");
      return killed == 0 ? int(kCompleted) : stored.empty() ? int(kNothingKept) : int(kFirstRunKept);
    });
    EXPECT_GE(outcome, kNothingKept) << "killed after " << budget << " bytes: " << outcome;
    outcomes.insert(outcome);
  }
  EXPECT_TRUE(outcomes.count(kFirstRunKept)) << "no budget killed the import after its first run";
}

}  // namespace
}  // namespace vlm::recipes::test
