// The ERP balance import: the date and month checks, the balance records taken from HISTMOV, the
// code option and the filters with their descriptions, the table search, the records written and
// the locks and missing files.
#include <gtest/gtest.h>

#include <memory>

#include "common/data/datafiles.h"
#include "common/items/items.h"
#include "common/records/faultvfs.h"
#include "common/text/text.h"
#include "modules/stocktake/tests/stocktaketest.h"

namespace vlm::stocktake::test {
namespace {

// Plays scripted form steps against ERP files written to a test drive and compares the transcript,
// cut down by only() to the kinds of line a case is about, with the expected lines. One fixture,
// erp(), serves all the tests, and record() gives the inventory record an import should leave on
// file. The order of calls matters: the drive comes first, then the files, then the step that
// opens the form. An answer is queued before the click or the opening that raises its message.
const char* kOpen = "open 08-Stocktake-Imp-ZEP 08-Stocktake.DLL\n";
const char* kDate = "set Ed_DATAINV 31032024\nfocus Ed_MESANOR\n";  // the month follows the date: 03/2024

// Class, group and cost centre are the same for all products built here, so a filter on one of
// them keeps all of them or none; only the brand tells them apart.
data::zep::ZepProduct zp(const char* numero, const char* principal, const char* marca) {
  data::zep::ZepProduct p = zepProduct(numero, principal, std::string("Produto ") + numero);
  p.setMarca(marca);
  p.setClasse("C01");
  p.setGrupo("G01");
  p.setCcusto("CC1");
  return p;
}

// Returns the same content on each call, so a test can write one copy and take a key from another,
// as the lock on histmov[2] does. Quantities and values carry four decimals here. For 31/03/2024
// and type 004, four of the ten movements are to be listed: two of 000123, one of 000124 and one
// of 000125.
ZepFiles erp() {
  ZepFiles z;
  z.produto = {zp("000123", "PRINC-123", "AB"), zp("000124", "PRINC-124", "ABC"), zp("000125", "", "AB")};
  z.tabemar = {zepCode("AB", "MARCA AB COM UMA DESCRICAO LONGA"), zepCode("ABC", "MARCA ABC")};
  z.histmov = {
      history("000123", 1, "20240331", "004", 123456, 12345),  // 12,3456 and 1,2345
      history("000123", 2, "20240331", "004", 20000, 30000),   // the same product again: replaces the first
      history("000124", 3, "20240331", "004", 10000, -5000),   // a value stored negative
      history("000125", 4, "20240331", "004", 1, 0),           // 0,0001 is more than zero
      history("000123", 5, "20240331", "001", 10000, 0),       // another type
      history("000123", 6, "20240330", "004", 10000, 0),       // the day before
      history("000123", 7, "20240401", "004", 10000, 0),       // the day after
      history("000123", 8, "20240331", "004", 0, 0),           // zero
      history("000123", 9, "20240331", "004", -10000, 0),      // negative
      history("000999", 10, "20240331", "004", 10000, 0),      // no such product
  };
  return z;
}

// The stored quantity has three decimals and the unit value six, against four for both in the ERP:
// quantity 20000 becomes 2000 and value 30000 becomes 3000000. Extra decimals are cut, so the
// 0,0001 of product 000125 is stored as 0. The 100 zeros in the reserve field are part of what the
// comparison with the file expects.
data::InventoryRecord record(const std::string& code, int64_t qty, int64_t value) {
  data::InventoryRecord r = inventory(2024, 3, "0", code, "", qty, value);
  r.setReservaN(std::string(100, '0'));
  return r;
}

// The date is checked before the month: the first case has both wrong and expects the date message
// alone. A date left empty is refused with the same message as 31/02.
TEST(ZepImport, RefusesABadDateOrReferenceMonth) {
  struct Case {
    const char* steps;
    const char* message;
    const char* focus;
  } cases[] = {
      {"set Ed_DATAINV 31022024\nset Ed_MESANOR 132024\n", "message 48 \"Data inválida !!!\"", "Ed_DATAINV"},
      {"set Ed_MESANOR 032024\n", "message 48 \"Data inválida !!!\"", "Ed_DATAINV"},
      {"set Ed_DATAINV 31032024\nset Ed_MESANOR 132024\n", "message 48 \"Mês/Ano de referência inválido !!!\"",
       "Ed_MESANOR"},
  };
  for (const Case& c : cases) {
    StockDrive d;
    erp().write();
    testing::Script s;
    s.steps(std::string(kOpen) + c.steps + "answer ok\nclick Bt_Carrega\n");
    const char* focus = c.focus;
    // Runs after the refused load: the focus has to be on the field at fault, and the product
    // frame must still be disabled so that nothing can be imported.
    s.step([focus](forms::Form& f) {
      EXPECT_EQ(f.GetFocus(), focus);
      EXPECT_FALSE(f.Enabled("Frm_Produtos"));
    });
    testing::Transcript t = s.play();
    EXPECT_EQ(only(t.lines, {"message"}), Lines{c.message}) << c.steps;
  }
}

// Four rows are listed but three records result, because both rows of 000123 go to one key and the
// later one wins: 2,000 stays and 12,345 is lost. Row 1 shows 123456 as 12,345, cut and not
// rounded to 12,346. The -5000 is listed and stored without its sign.
TEST(ZepImport, ListsTheDaysBalancesAndImportsThemAsTheMonthsOwnStock) {
  StockDrive d;
  erp().write();
  data::InventoryRecord other = inventory(2024, 3, "1", "000123", "X", 1, 1);  // another type: left alone
  writeInventories({other});
  Lines got = play(std::string(kOpen) + kDate +
                   "show Ed_MESANOR\nclick Bt_Carrega\nlist Lv_Produtos\n"
                   "state Frm_Produtos\nstate Frm_Config\nanswer ok\nclick CmCommand8\nlist Lv_Produtos\n"
                   "state Frm_Produtos\nstate Frm_Config\nstate Bt_Carrega\n");
  // The two frames take turns: loading enables the products and disables the options, and a
  // finished import swaps them back. The second list step adds no row, so the import must also
  // have emptied the list.
  EXPECT_EQ(
      only(got, {"show", "row", "state", "message"}),
      (Lines{"show Ed_MESANOR \"03/2024\"", row("Lv_Produtos", 1, {"000123", "Produto 000123", "12,345", "1,2345"}),
             row("Lv_Produtos", 2, {"000123", "Produto 000123", "2,000", "3,0000"}),
             row("Lv_Produtos", 3, {"000124", "Produto 000124", "1,000", "0,5000"}),
             row("Lv_Produtos", 4, {"000125", "Produto 000125", "0,000", "0,0000"}),
             "state Frm_Produtos visible enabled", "state Frm_Config visible disabled",
             "message 64 \"Saldos importados com sucesso !!!\"", "state Frm_Produtos visible disabled",
             "state Frm_Config visible enabled", "state Bt_Carrega visible enabled"}));
  // The record of type 1 keeps its quantity and value of 1 although it shares month and product
  // 000123 with an imported one.
  EXPECT_EQ(inventoriesOnFile(),
            raw(std::vector<data::InventoryRecord>{record("000123", 2000, 3000000), record("000124", 1000, 500000),
                                                   record("000125", 0, 0), other}));
}

// Brand AB leaves 000123, listed twice, and 000125, whose principal code is blank. The message
// counts rows and not records: 2 imported, though both end in the single record PRINC-123. The
// load with Rbt_Barras is only listed and never imported, so the file still holds that one record.
TEST(ZepImport, TheCodeOptionChoosesTheProductCodeAndABlankOneIsNotStored) {
  StockDrive d;
  erp().write();
  Lines got =
      play(std::string(kOpen) + kDate +
           "set Ed_CODIMAR AB\nclick Rbt_Principal\nclick Bt_Carrega\n"
           "list Lv_Produtos\nanswer ok\nclick CmCommand8\nclick Rbt_Barras\nclick Bt_Carrega\nlist Lv_Produtos\n");
  EXPECT_EQ(only(got, {"row", "message"}),
            (Lines{row("Lv_Produtos", 1, {"PRINC-123", "Produto 000123", "12,345", "1,2345"}),
                   row("Lv_Produtos", 2, {"PRINC-123", "Produto 000123", "2,000", "3,0000"}),
                   row("Lv_Produtos", 3, {"", "Produto 000125", "0,000", "0,0000"}),
                   "message 48 \"Saldos importados: 2. Não importados: 1 (1 sem código) !!!\"",
                   row("Lv_Produtos", 1, {"789000123", "Produto 000123", "12,345", "1,2345"}),
                   row("Lv_Produtos", 2, {"789000123", "Produto 000123", "2,000", "3,0000"}),
                   row("Lv_Produtos", 3, {"789000125", "Produto 000125", "0,000", "0,0000"})}));
  EXPECT_EQ(inventoriesOnFile(), raw(std::vector<data::InventoryRecord>{record("PRINC-123", 2000, 3000000)}));
}

// The whole code has to match, case included: AB does not take in the product of brand ABC, and ab
// finds nothing. The description is cut at 25 characters. Moving the focus to Ed_CODICLA leaves
// the brand field before its description is read.
TEST(ZepImport, FiltersCompareTheCodeAsTypedAndShowItsDescription) {
  struct Case {
    const char* steps;
    Lines shown;
  } cases[] = {
      {"set Ed_CODIMAR ABC\nfocus Ed_CODICLA\nshow Dsp_MAR\n",
       {"show Dsp_MAR \"MARCA ABC\"", row("Lv_Produtos", 1, {"000124", "Produto 000124", "1,000", "0,5000"})}},
      {"set Ed_CODIMAR AB\nfocus Ed_CODICLA\nshow Dsp_MAR\n",
       {"show Dsp_MAR \"MARCA AB COM UMA DESCRICA\"",
        row("Lv_Produtos", 1, {"000123", "Produto 000123", "12,345", "1,2345"}),
        row("Lv_Produtos", 2, {"000123", "Produto 000123", "2,000", "3,0000"}),
        row("Lv_Produtos", 3, {"000125", "Produto 000125", "0,000", "0,0000"})}},
      {"set Ed_CODIMAR ab\nfocus Ed_CODICLA\nshow Dsp_MAR\nanswer ok\n",
       {"show Dsp_MAR \"*** Inexistente ***\"", "message 48 \"Registros inexistentes !!!\""}},
      {"set Ed_CODICLA C02\nanswer ok\n", {"message 48 \"Registros inexistentes !!!\""}},
      {"set Ed_CODIGRU G01\nset Ed_CODICCU CC1\nset Ed_CODIMAR ABC\n",
       {row("Lv_Produtos", 1, {"000124", "Produto 000124", "1,000", "0,5000"})}},
  };
  for (const Case& c : cases) {
    StockDrive d;
    erp().write();
    Lines got = play(std::string(kOpen) + kDate + c.steps + "click Bt_Carrega\nlist Lv_Produtos\n");
    EXPECT_EQ(only(got, {"show Dsp", "row", "message"}), c.shown) << c.steps;
  }
}

TEST(ZepImport, TheTableSearchFillsTheFilterOrEmptiesIt) {
  StockDrive d;
  ZepFiles z = erp();
  z.write();
  // Declared outside the script because the lock has to outlive the call that takes it and still
  // be held when the later step looks up ABC.
  std::unique_ptr<Holder> other;
  testing::Script s;
  s.steps(kOpen);
  // Puts the user's choice in the shared item before the click, in place of someone picking a row.
  // Its trailing blank is dropped: "AB " reaches the field as "AB".
  s.call([] { sharedItem("T-ESCOLHA", 3) = "AB "; });
  s.steps("click CmCommand1\nshow Ed_CODIMAR\nshow Dsp_MAR\n");
  s.call([] {
    // The form must have named the table it wants searched. The blank choice set next has to clear
    // both the field and its description, not leave AB standing.
    EXPECT_EQ(sharedItem("T-TABELA", 3), "MAR");
    sharedItem("T-ESCOLHA", 3) = "   ";
  });
  s.steps("click CmCommand1\nshow Ed_CODIMAR\nshow Dsp_MAR\n");
  // A code another program holds shows as such at once, without a question.
  s.call([&] { other = std::make_unique<Holder>(data::zep::TABEMAR(), data::zep::zepFilePath("TABEMAR"), "ABC"); });
  s.steps("set Ed_CODIMAR ABC\nfocus Ed_CODICLA\nshow Dsp_MAR\n");
  testing::Transcript t = s.play();
  EXPECT_EQ(only(t.lines, {"show", "message"}),
            (Lines{"show Ed_CODIMAR \"AB\"", "show Dsp_MAR \"MARCA AB COM UMA DESCRICA\"", "show Ed_CODIMAR \"\"",
                   "show Dsp_MAR \"\"", "show Dsp_MAR \"*** Sendo Acessado ***\""}));
}

TEST(ZepImport, NoToALockedHistoryRecordStopsTheLoadAndListsNothing) {
  StockDrive d;
  erp().write();
  // Locks the third movement of the fixture. No row is expected afterwards, so a load that kept
  // the rows it had already taken would fail here.
  Holder other(data::zep::HISTMOV(), data::zep::zepFilePath("HISTMOV"), erp().histmov[2].chave());
  Lines got = play(std::string(kOpen) + kDate +
                   "answer no\nanswer ok\nclick Bt_Carrega\nlist Lv_Produtos\n"
                   "state Frm_Produtos\nstate Bt_Carrega\nstate Bt_Sair\n");
  EXPECT_EQ(only(got, {"row", "message", "state"}),
            (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                   "message 48 \"Carga de saldos interrompida !!!\"", "state Frm_Produtos visible disabled",
                   "state Bt_Carrega visible enabled", "state Bt_Sair visible enabled"}));
}

TEST(ZepImport, AMissingFileClosesTheFormAndNoBalanceOnTheDayIsSaidSo) {
  {
    StockDrive d;
    erp().write({"HISTMOV"});
    // The answer comes before the opening step because the missing file is reported while the form
    // opens, and the form closes right after it.
    EXPECT_EQ(play(std::string("answer ok\n") + kOpen),
              (Lines{"form \"08-Stocktake-Imp-ZEP\" opened", "message 16 \"Arquivo HISTMOV Inexistente !!!\"",
                     "answer 1", "form \"08-Stocktake-Imp-ZEP\" closed"}));
  }
  // The file exists this time, but its movements are dated 30 and 31 March and 1 April 2024, so
  // 01/05/2024 matches none. The load button stays enabled for another date.
  StockDrive d;
  erp().write();
  Lines got = play(std::string(kOpen) +
                   "set Ed_DATAINV 01052024\nfocus Ed_MESANOR\nanswer ok\nclick Bt_Carrega\n"
                   "state Bt_Carrega\n");
  EXPECT_EQ(only(got, {"message", "state"}),
            (Lines{"message 48 \"Registros inexistentes !!!\"", "state Bt_Carrega visible enabled"}));
}

TEST(ZepImport, BalancesAFullDiskLosesAreNotImportedAndStayListed) {
  // The shim goes in before the drive and its files are set up, while the failing itself is
  // switched on later.
  faults::installShim();
  StockDrive d;
  erp().write();
  testing::Script s;
  s.steps(std::string(kOpen) + kDate + "click Bt_Carrega\n");
  // Starts failing only once the balances are listed, so that the import's writes are hit and not
  // the load or the fixture.
  s.call([] { faults::failWritesAfter(0); });
  s.steps("answer ok\nclick CmCommand8\nstate Frm_Produtos\n");
  s.call([] {
    faults::stopFailing();
    EXPECT_TRUE(inventoriesOnFile().empty());
  });
  // Imports again without a new load, which can work only if the rows that failed stayed in the
  // list and the frame stayed enabled.
  s.steps("answer ok\nclick CmCommand8\n");
  EXPECT_EQ(
      only(play(s), {"state", "message", "error"}),
      (Lines{"message 48 \"Saldos importados: 0. Não importados: 4 (4 com erro 24 na gravação de INVENTN.VLM) !!!\"",
             "state Frm_Produtos visible enabled", "message 64 \"Saldos importados com sucesso !!!\""}));
  // Four rows were counted as failed, yet three records are written, since 000123 is listed twice.
  EXPECT_EQ(inventoriesOnFile().size(), 3u);
}

}  // namespace
}  // namespace vlm::stocktake::test
