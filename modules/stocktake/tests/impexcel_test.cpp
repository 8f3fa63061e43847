// The spreadsheet import: rows read up to the first one without a month, rows set aside with their
// reason, the overwrite question for a stored balance, the records on disk, the panels and locks.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <regex>
#include <set>

#include "common/data/datafiles.h"
#include "common/records/faultvfs.h"
#include "common/text/text.h"
#include "modules/stocktake/tests/stocktaketest.h"

namespace vlm::stocktake::test {
namespace {

const char* kOpen = "open 08-Stocktake-Imp-Excel 08-Stocktake.DLL\n";
std::string load(const std::string& file) { return "file " + file + "\nclick Bt_Pesq\nclick Bt_Conf\n"; }

data::InventoryRecord record(int64_t mes, const char* tipo, const char* code, const char* owner, int64_t qty,
                             int64_t value) {
  data::InventoryRecord r = inventory(2024, mes, tipo, code, owner, qty, value);
  r.setReservaN(std::string(100, '0'));
  return r;
}

std::string overwrite(const char* code) {
  return "message 292 \"Produto " + pad(code, 20) + " já inventariado. Deseja sobrepor informação ?\"";
}

TEST(SheetImport, ListsTheRowsSetsAsideLongCodesAndAsksBeforeReplacing) {
  StockDrive d;
  data::InventoryRecord stored = inventory(2024, 3, "0", "P001", "", 99000, 0);
  writeInventories({stored, inventory(2024, 3, "0", "P002", "", 1000, 0)});
  std::string book = writeWorkbook(
      "inv.xlsx",
      {{num(3), num(2024), txt("P001"), txt("Parafuso"), num(1234.5678), num(12.34567), num(0), txt("")},
       {txt("03"), txt("2024"), txt("P002"), txt("Porca"), txt("10"), num(1), txt("0"), txt("")},
       {txt("3"), txt("2024"), txt("P0031234567890123456789"), txt("Código longo"), num(1), num(0), num(0), txt("")},
       {num(12), num(2024), txt("P004"), txt("Terceiros"), num(0.5), num(0), num(2), txt("12345678000190")},
       {},  // the data end here
       {num(3), num(2024), txt("P999"), txt("Depois do fim"), num(1), num(0), num(0), txt("")}});
  Lines got = play(std::string(kOpen) + "state Frm_Erro\n" + load(book) +
                   "list Lv_Produtos\nlist Lv_Erros\n"
                   "state Frm_Erro\nshow CmStatic1\nclick Bt_VOL2\nstate Frm_Erro\n"
                   "answer no\nanswer yes\nanswer ok\nclick Bt_IMP\nlist Lv_Produtos\nstate Bt_IMP\n");
  EXPECT_EQ(only(got, {"row", "state", "show", "message"}),
            (Lines{"state Frm_Erro hidden enabled",
                   row("Lv_Produtos", 1, {"3", "2024", "P001", "Parafuso", "1234,5678", "       12,345700", "0", ""}),
                   row("Lv_Produtos", 2, {"03", "2024", "P002", "Porca", "10", "        1,000000", "0", ""}),
                   row("Lv_Produtos", 3,
                       {"12", "2024", "P004", "Terceiros", "0,5", "        0,000000", "2", "12345678000190"}),
                   row("Lv_Erros", 1,
                       {"000004", "P0031234567890123456789", "Código longo", "com código de mais de 20 caracteres"}),
                   "state Frm_Erro visible enabled",
                   "show CmStatic1 \"Produtos com Código Superior a 20 Dígitos que NÃO Foram Importados\"",
                   "state Frm_Erro hidden enabled", overwrite("P001"), overwrite("P002"),
                   "message 64 \"Inventários importados com sucesso !!!\"", "state Bt_IMP visible disabled"}));
  EXPECT_EQ(inventoriesOnFile(),
            raw(std::vector<data::InventoryRecord>{stored, record(3, "0", "P002", "", 10000, 1000000),
                                                   record(12, "2", "P004", "12345678000190", 500, 0)}));
}

TEST(SheetImport, RowsThatDoNotFitTheRecordAreSetAsideWithTheirReason) {
  StockDrive d;
  std::string book =
      writeWorkbook("inv.xlsx", {{num(13), num(2024), txt("P001"), txt("Mês 13"), num(1), num(0), num(0)},
                                 {num(3), num(24), txt("P002"), txt("Ano curto"), num(1), num(0), num(0)},
                                 {num(3), num(2024), txt("P003"), txt("Tipo 12"), num(1), num(0), num(12)},
                                 {num(3), num(2024), txt("P004"), txt("Negativa"), num(-1), num(0), num(0)},
                                 {num(3), num(2024), txt("P005"), txt("Valor alto"), num(1), num(10000000), num(0)},
                                 {num(3), num(2024), txt(""), txt("Sem código"), num(1), num(0), num(0)},
                                 {num(3), num(2024), txt("P007"), txt("Boa"), num(1), num(0), num(1), txt("X")}});
  Lines got = play(std::string(kOpen) + load(book) +
                   "list Lv_Produtos\nlist Lv_Erros\nshow CmStatic1\n"
                   "click Bt_VOL2\nanswer ok\nclick Bt_IMP\n");
  EXPECT_EQ(only(got, {"row", "show", "message"}),
            (Lines{row("Lv_Produtos", 1, {"3", "2024", "P007", "Boa", "1", "        0,000000", "1", "X"}),
                   row("Lv_Erros", 1, {"000002", "P001", "Mês 13", "com mês ou ano inválido"}),
                   row("Lv_Erros", 2, {"000003", "P002", "Ano curto", "com mês ou ano inválido"}),
                   row("Lv_Erros", 3, {"000004", "P003", "Tipo 12", "com tipo de estoque inválido"}),
                   row("Lv_Erros", 4, {"000005", "P004", "Negativa", "com quantidade inválida"}),
                   row("Lv_Erros", 5, {"000006", "P005", "Valor alto", "com valor unitário inválido"}),
                   row("Lv_Erros", 6, {"000007", "", "Sem código", "sem código"}),
                   "show CmStatic1 \"Produtos que NÃO Foram Importados\"",
                   "message 64 \"Inventários importados com sucesso !!!\""}));
  EXPECT_EQ(inventoriesOnFile(), raw(std::vector<data::InventoryRecord>{record(3, "1", "P007", "X", 1000, 0)}));
}

TEST(SheetImport, NothingToListOrNoWorkbookIsSaidSo) {
  struct Case {
    std::vector<std::vector<Cell>> rows;  // none: not a workbook
    Lines shown;
  } cases[] = {
      {{{txt(""), num(2024), txt("P001")}},
       {"message 48 \"Nenhum registro encontrado !!!\"", "state Frm_Erro hidden enabled"}},
      {{{num(3), num(2024), txt("P0031234567890123456789")}},
       {"message 48 \"Nenhum registro encontrado !!!\"",
        "state Frm_Erro hidden enabled"}},  // hidden over an empty list
      {{}, {"message 48 \"Planilha não encontrada !!!\"", "state Frm_Erro hidden enabled"}},
      // A number cell that holds no number (the writer's "NAN") is no sound workbook: never a value of 0.
      {{{num(3), num(2024), txt("P001"), txt("d"), num(1), num(std::nan("")), num(0)}},
       {"message 48 \"Planilha não encontrada !!!\"", "state Frm_Erro hidden enabled"}},
      {{{num(3), num(2024), txt("P001"), txt("d"), num(HUGE_VAL), num(0), num(0)}},
       {"message 48 \"Planilha não encontrada !!!\"", "state Frm_Erro hidden enabled"}},
  };
  for (const Case& c : cases) {
    StockDrive d;
    std::string name =
        c.rows.empty() ? writeTextFile("inv.xlsx", {"not a workbook"}) : writeWorkbook("inv.xlsx", c.rows);
    Lines got =
        play(std::string(kOpen) + "answer ok\n" + load(name) + "state Frm_Erro\nlist Lv_Produtos\nstate Bt_IMP\n");
    Lines expected = c.shown;
    expected.push_back("state Bt_IMP visible disabled");
    EXPECT_EQ(only(got, {"row Lv_Produtos", "state", "message"}), expected);
  }
}

TEST(SheetImport, TheLayoutPanelCoversTheRefusedRowsAndEachVoltarUncoversItsOwn) {
  StockDrive d;
  std::string book = writeWorkbook("inv.xlsx", {{num(3), num(2024), txt("P0031234567890123456789")},
                                                {num(3), num(2024), txt("P001"), txt(""), num(1), num(0), num(0)}});
  Lines got = play(std::string(kOpen) + load(book) +
                   "state Frm_Erro\nclick Bt_Info\nstate Frm_Info\nstate Frm_Erro\n"
                   "click Bt_VOL1\nstate Frm_Info\nstate Frm_Erro\nclick Bt_VOL\nlist Lv_Produtos\nstate Bt_IMP\n");
  EXPECT_EQ(only(got, {"row Lv_Produtos", "state", "message"}),
            (Lines{"state Frm_Erro visible enabled", "state Frm_Info visible enabled", "state Frm_Erro hidden enabled",
                   "state Frm_Info hidden enabled", "state Frm_Erro hidden enabled", "state Bt_IMP visible disabled"}));
}

TEST(SheetImport, TwoRowsOfOneKeyAskAndTheLaterReplacesTheFirst) {
  StockDrive d;
  std::string book = writeWorkbook("inv.xlsx", {{num(3), num(2024), txt("P001"), txt(""), num(1), num(2), num(0)},
                                                {num(3), num(2024), txt("P001"), txt(""), num(5), num(6), num(0)}});
  Lines got = play(std::string(kOpen) + load(book) + "answer yes\nanswer ok\nclick Bt_IMP\n");
  EXPECT_EQ(only(got, {"message"}),
            (Lines{overwrite("P001"), "message 64 \"Inventários importados com sucesso !!!\""}));
  EXPECT_EQ(inventoriesOnFile(), raw(std::vector<data::InventoryRecord>{record(3, "0", "P001", "", 5000, 6000000)}));
}

TEST(SheetImport, ALockedBalanceAsksAndStaysListedWhenGivenUp) {
  StockDrive d;
  writeInventories({inventory(2024, 3, "0", "P001", "", 1000, 0)});
  Holder other(files::INVENTN(), inventory(2024, 3, "0", "P001", "", 0, 0).chave());
  std::string book = writeWorkbook("inv.xlsx", {{num(3), num(2024), txt("P001"), txt(""), num(1), num(0), num(0)},
                                                {num(3), num(2024), txt("P002"), txt(""), num(2), num(0), num(0)}});
  Lines got =
      play(std::string(kOpen) + load(book) + "answer no\nanswer ok\nclick Bt_IMP\nlist Lv_Produtos\nstate Bt_IMP\n");
  EXPECT_EQ(
      only(got, {"row", "message", "state"}),
      (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"",
             "message 48 \"Inventários importados: 1. Não importados: 1 (1 sendo acessado(s) por outro usuário) !!!\"",
             row("Lv_Produtos", 1, {"3", "2024", "P001", "", "1", "        0,000000", "0", ""}),
             "state Bt_IMP visible enabled"}));
  EXPECT_EQ(inventoriesOnFile(), raw(std::vector<data::InventoryRecord>{inventory(2024, 3, "0", "P001", "", 1000, 0),
                                                                        record(3, "0", "P002", "", 2000, 0)}));
}

// A disk that fills before the balances are on file, at a write or at the commit: the message
// counts as imported exactly the rows on file, and exactly the others stay listed for Importar,
// which stores them once there is room. (These rows make one run; a disk that fills after some
// rows are stored, in the run after a commit: AFullDiskInTheMiddleOfARun... below.)
TEST(SheetImport, BalancesAFullDiskLosesAreNotImportedAndStayListed) {
  faults::installShim();
  struct Case {
    const char* what;
    faults::Fault fault;
    int64_t bytes;
  } cases[] = {
      {"the disk full at the first write", faults::Fault::DiskFull, 0},
      {"the disk full at the first commit", faults::Fault::AtCommit, 0},
  };
  constexpr int kRows = 8;
  std::vector<std::vector<Cell>> rows;
  std::vector<std::string> codes;
  for (int i = 1; i <= kRows; ++i) {
    codes.push_back("P00" + std::to_string(i));
    rows.push_back({num(3), num(2024), txt(codes.back()), txt(""), num(i), num(0), num(0)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StockDrive d;
    std::string book = writeWorkbook("inv.xlsx", rows);
    std::vector<std::string> stored, listed;
    testing::Script s;
    s.steps(std::string(kOpen) + load(book));
    s.call([&] { faults::failWritesAfter(c.bytes, c.fault); });
    s.steps("answer ok\nclick Bt_IMP\n");
    s.call([&] {
      faults::stopFailing();
      // A commit that failed leaves its journal behind: the next open puts the file back as it was.
      IndexedFile next(files::INVENTN());
      ASSERT_EQ(next.OpenInput().str(), "00");
      for (const std::string& r : inventoriesOnFile()) stored.push_back(r.substr(7, 20));
    });
    s.steps("list Lv_Produtos\nanswer ok\nclick Bt_IMP\n");
    Lines got = only(play(s), {"row", "message", "error"});
    ASSERT_GE(got.size(), 2u);
    const std::string imported = std::to_string(stored.size()), notImported = std::to_string(kRows - stored.size());
    EXPECT_EQ(got.front(), "message 48 \"Inventários importados: " + imported + ". Não importados: " + notImported +
                               " (" + notImported + " com erro 24 na gravação de INVENTN.VLM) !!!\"");
    EXPECT_EQ(got.back(), "message 64 \"Inventários importados com sucesso !!!\"");
    Lines expected;
    for (int i = 1; i <= kRows; ++i) {
      const std::string code = codes[size_t(i - 1)];
      if (std::find(stored.begin(), stored.end(), pad(code, 20)) != stored.end()) continue;
      expected.push_back(row("Lv_Produtos", int(expected.size()) + 1,
                             {"3", "2024", code, "", std::to_string(i), "        0,000000", "0", ""}));
    }
    EXPECT_EQ(Lines(got.begin() + 1, got.end() - 1), expected) << "listed: the rows not on file";
    EXPECT_EQ(inventoriesOnFile().size(), size_t(kRows));
    std::cout << c.what << ": " << stored.size() << " of " << kRows << " on file after the failure\n";
  }
}

// A long import writes many rows a commit and keeps each row's outcome: a balance that another
// workstation holds in the middle of the run is asked about and counted, every other row is
// stored, and the whole import costs a few disk flushes, not four a row.
TEST(SheetImport, ManyRowsAreWrittenInRunsAroundAHeldBalance) {
  faults::installShim();
  StockDrive d;
  constexpr int kRows = 2000, kHeld = 1200;
  auto code = [](int i) { return "P" + zoned(i, 5); };
  const data::InventoryRecord held = inventory(2024, 3, "0", code(kHeld), "", 7000, 0);
  writeInventories({held});
  std::vector<std::vector<Cell>> rows;
  std::vector<data::InventoryRecord> expected;
  for (int i = 1; i <= kRows; ++i) {
    rows.push_back({num(3), num(2024), txt(code(i)), txt(""), num(i), num(0), num(0)});
    expected.push_back(i == kHeld ? held : record(3, "0", code(i).c_str(), "", i * 1000, 0));
  }
  const std::string book = writeWorkbook("inv.xlsx", rows);
  Holder other(files::INVENTN(), held.chave());
  testing::Script s;
  s.steps(std::string(kOpen) + load(book));
  int64_t before = 0, flushes = 0;
  s.call([&] { before = faults::syncs(); });
  s.steps("answer no\nanswer ok\nclick Bt_IMP\n");
  s.call([&] { flushes = faults::syncs() - before; });
  EXPECT_EQ(only(play(s), {"message", "error"}),
            (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                   "message 48 \"Inventários importados: 1999. Não importados: 1 (1 sendo acessado(s) por outro "
                   "usuário) !!!\""}));
  EXPECT_EQ(inventoriesOnFile(), raw(expected));
  EXPECT_LT(flushes, kRows / 10) << "disk flushes of an import of " << kRows << " rows";
}

// The row counter has six digits: rows past 999,999 are not read. The load says how many it leaves
// out and the import counts them as not imported. A month of 13 sets most rows aside in the load.
TEST(SheetImport, RowsPastTheLastRowReadAreToldAndNeverImportedAsASuccess) {
  StockDrive d;
  std::string book = moduletest::writeWorkbook("milhao.xlsx", "Inventario", {"Mês"}, 1'000'004, [](int row) {
    if (row <= 3)
      return std::vector<Cell>{num(3), num(2024), txt("P00" + std::to_string(row)), txt("d"), num(1), num(0), num(0)};
    return std::vector<Cell>{num(13)};
  });
  Lines got = only(play(std::string(kOpen) + "answer ok\n" + load(book) + "state Bt_IMP\nanswer ok\nclick Bt_IMP\n"),
                   {"message", "state"});
  EXPECT_EQ(got, (Lines{"message 48 \"Linhas da planilha além da linha 999999 que NÃO serão importadas: 6 !!!\"",
                        "state Bt_IMP visible enabled",
                        "message 48 \"Inventários importados: 2. Não importados: 6 (6 além da linha 999999) !!!\""}));
  EXPECT_EQ(inventoriesOnFile(), raw(std::vector<data::InventoryRecord>{record(3, "0", "P002", "", 1000, 0),
                                                                        record(3, "0", "P003", "", 1000, 0)}));
}

// A full disk in the middle of a long import, wherever it strikes: the balances on file are whole
// and exactly those the closing message counts as imported, every other row stays listed, and
// another try stores them once there is room. The balance held elsewhere makes its lock question
// commit the run before it, so that some budgets strike the second run with the first on file.
TEST(SheetImport, AFullDiskInTheMiddleOfARunListsAndCountsExactlyTheRowsNotStored) {
  faults::installShim();
  constexpr int kRows = 300, kHeld = 150;
  auto code = [](int i) { return "P" + zoned(i, 5); };
  const data::InventoryRecord held = inventory(2024, 3, "0", code(kHeld), "", 7000, 0);
  std::vector<std::vector<Cell>> rows;
  std::map<std::string, std::string> expected;  // by product code
  for (int i = 1; i <= kRows; ++i) {
    rows.push_back({num(3), num(2024), txt(code(i)), txt(""), num(i), num(0), num(0)});
    expected[code(i)] = i == kHeld ? held.raw : record(3, "0", code(i).c_str(), "", i * 1000, 0).raw;
  }
  const std::regex closing("message 48 \"Inventários importados: ([0-9]+)\\. Não importados: ([0-9]+) \\(.*");
  bool firstRunKept = false;
  for (int64_t budget : {0, 8 * 1024, 32 * 1024, 128 * 1024, 512 * 1024}) {
    SCOPED_TRACE(budget);
    StockDrive d;
    writeInventories({held});
    const std::string book = writeWorkbook("inv.xlsx", rows);
    Holder other(files::INVENTN(), held.chave());
    std::vector<std::string> onFile;
    testing::Script s;
    s.steps(std::string(kOpen) + load(book));
    s.call([&] { faults::failWritesAfter(budget); });
    s.steps("answer no\nanswer ok\nclick Bt_IMP\nlist Lv_Produtos\n");
    s.call([&] {
      faults::stopFailing();
      onFile = inventoriesOnFile();
    });
    s.steps("answer no\nanswer ok\nclick Bt_IMP\n");
    const Lines got = play(s);

    std::set<std::string> stored, listed;
    for (const std::string& r : onFile) {
      data::InventoryRecord inv;
      inv.raw = r;
      const std::string c(rtrim(inv.codipro()));
      EXPECT_EQ(r, expected[c]) << "a balance on file is whole";
      if (c != code(kHeld)) stored.insert(c);
    }
    int told = -1, notTold = -1, lines = 0;
    for (const std::string& l : got) {
      std::smatch m;
      if (told < 0 && std::regex_match(l, m, closing)) told = std::stoi(m[1]), notTold = std::stoi(m[2]);
      if (l.rfind("row Lv_Produtos ", 0) == 0) {
        ++lines;
        listed.insert(l.substr(l.find('"', l.find("\"2024\"") + 6) + 1, 6));
      }
    }
    EXPECT_EQ(told, int(stored.size())) << "the closing message counts the balances on file";
    EXPECT_EQ(notTold, kRows - told);
    EXPECT_EQ(lines, kRows - int(stored.size())) << "every row not stored stays listed";
    for (int i = 1; i <= kRows; ++i) EXPECT_NE(stored.count(code(i)), listed.count(code(i))) << code(i);
    EXPECT_EQ(inventoriesOnFile().size(), size_t(kRows)) << "another try stores every row but the held one";
    firstRunKept |= told > 0 && told < kRows - 1;
  }
  EXPECT_TRUE(firstRunKept) << "no budget struck the run after the lock question";
}

// A process killed in the middle of a long import, wherever it dies: the balances on file are
// whole and are those of the rows up to some row of the sheet (the runs that committed), and the
// import run again completes the file. A stored balance in the middle asks before it is replaced,
// and its question commits the run before it. Each case runs in a child of its own, which kills
// the import in a grandchild at a known write and then looks at what is left.
TEST(SheetImport, AKilledImportLeavesWholeRowsAndRunningItAgainCompletesIt) {
  constexpr int kRows = 300, kStored = 150;
  auto code = [](int i) { return "P" + zoned(i, 5); };
  const data::InventoryRecord old = inventory(2024, 3, "0", code(kStored), "", 7000, 0);
  std::vector<std::vector<Cell>> rows;
  for (int i = 1; i <= kRows; ++i) rows.push_back({num(3), num(2024), txt(code(i)), txt(""), num(i), num(0), num(0)});
  auto expected = [&](int i) { return record(3, "0", code(i).c_str(), "", i * 1000, 0).raw; };
  enum { kFailed = 1, kNothingKept = 10, kFirstRunKept, kCompleted };
  std::set<int> outcomes;
  for (int64_t budget : {16 * 1024, 64 * 1024, 256 * 1024, 64 * 1024 * 1024}) {
    const int outcome = moduletest::inChild([&] {
      auto fail = [](const std::string& why) {
        std::cerr << why << "\n";
        return int(kFailed);
      };
      StockDrive d;
      writeInventories({old});
      const std::string book = writeWorkbook("inv.xlsx", rows);
      const int killed = moduletest::inChild([&] {
        faults::failWritesAfter(budget, faults::Fault::Kill);
        testing::Script s;
        s.steps(std::string(kOpen) + load(book) + "answer yes\nanswer ok\nclick Bt_IMP\n");
        return s.play().ok ? 0 : 3;
      });
      if (killed != 0 && killed != 128 + SIGKILL) return fail("the import ended with " + std::to_string(killed));
      {
        IndexedFile next(files::INVENTN());  // the next program to open it rolls the lost run back
        if (!next.OpenInput().ok()) return fail("INVENTN does not open after the kill");
      }
      const Lines onFile = inventoriesOnFile();
      int upTo = 0;  // the rows on file are 1 to upTo (the stored balance kept as it was, or replaced)
      for (const std::string& r : onFile) {
        data::InventoryRecord inv;
        inv.raw = r;
        const int i = std::stoi(std::string(inv.codipro().substr(1, 5)));
        if (i == kStored && r == old.raw) continue;
        if (r != expected(i)) return fail("a balance on file is not whole: " + r);
        if (i != ++upTo) return fail("row " + std::to_string(i) + " on file without the rows before it");
      }
      testing::Script again;
      std::string answers;
      for (size_t n = 0; n < onFile.size(); ++n) answers += "answer yes\n";
      again.steps(std::string(kOpen) + load(book) + answers + "answer ok\nclick Bt_IMP\n");
      const testing::Transcript t = again.play();
      if (!t.ok) return fail(t.text());
      Lines all;
      for (int i = 1; i <= kRows; ++i) all.push_back(expected(i));
      if (inventoriesOnFile() != all) return fail("the import run again left the file incomplete");
      return killed == 0 ? int(kCompleted) : upTo == 0 ? int(kNothingKept) : int(kFirstRunKept);
    });
    EXPECT_GE(outcome, kNothingKept) << "killed after " << budget << " bytes: " << outcome;
    outcomes.insert(outcome);
  }
  EXPECT_TRUE(outcomes.count(kFirstRunKept)) << "no budget killed the import after its first run";
}

}  // namespace
}  // namespace vlm::stocktake::test
