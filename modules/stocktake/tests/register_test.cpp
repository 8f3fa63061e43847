// The inventory register as a user drives it: the modes and their toolbar, the key checks, the
// load of an inventory, the item editor, the delete of a row, Salvar and Cancelar, and the
// records on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "common/data/datafiles.h"
#include "common/records/faultvfs.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/stocktake/tests/stocktaketest.h"

namespace vlm::stocktake::test {
namespace {

// Steps are separated by newlines and each string of steps ends in one, so pieces can be joined
// with + in any test. A piece without its final newline would run into the next step.
const char* kOpen = "open 08-Stocktake 08-Stocktake.DLL\n";

// Key entry, then the key typed and confirmed.
std::string key(const char* mesano, int type) {
  // The type is the position in the combo, counted from 1, while the file stores it counted from
  // 0: key("032024", 1) opens the records written with type "0", and key("032024", 3) those with
  // type "2". Answers to questions asked by the load must come before this piece, because the
  // click on Bt_KEY is its last step.
  return std::string("toolbar 1\nset Ed_MESANOI ") + mesano + "\ncombo Cb_TIPOINV " + std::to_string(type) +
         "\nclick Bt_KEY\n";
}

// The enabled state of the seven toolbar buttons as "1111001", one string per `buttons` step.
Lines toolbars(const Lines& lines) {
  // Reads the transcript's button lines in groups of seven and turns each group into one string. A
  // group of fewer than seven lines at the end is dropped, so a toolbar with a button missing
  // shows up as a missing or shifted state.
  Lines out;
  std::string s;
  for (const std::string& l : only(lines, {"button "})) {
    s += l.find("\" enabled") != std::string::npos ? '1' : '0';
    // The exchange hands the full string to the list and leaves s empty for the next group.
    if (s.size() == 7) out.push_back(std::exchange(s, ""));
  }
  return out;
}

// Gives "" when the script had no `buttons` step, which no seven-digit expectation matches, so a
// forgotten step fails the test instead of passing it.
std::string lastToolbar(const Lines& lines) {
  Lines all = toolbars(lines);
  return all.empty() ? "" : all.back();
}

// The tests count on these three codes and their order: rows 1 to 3 of a created inventory are
// P001, P002 and P003. P009 and P777 must stay out of this list, since they stand for products
// that do not exist.
std::vector<data::ProductRecord> sample() {
  return {product("P001", "Parafuso M6"), product("P002", "Porca sextavada"), product("P003", "Arruela lisa")};
}

// Asked again after each yes while the record stays locked; a no gives up on that record.
const std::string kLockQuestion = "message 36 \"Registro sendo acessado. Tenta novamente ?\"";

// The nine states follow the `buttons` steps in order: idle, key entry, inventory open, item
// editor for a new row, editor left, item editor for an existing row, idle after Cancelar, import
// panel, idle again. The toolbar is wholly disabled while the editor or the import panel is up, so
// the mode under it cannot be changed.
TEST(StocktakeRegister, EachModeSetsTheToolbarAndThePanels) {
  StockDrive d;
  writeProducts(sample());
  // With a record of month 03/2024 and type "0" on file the load finds the inventory and asks
  // nothing, so the script needs no answer before the key is confirmed.
  writeInventories({inventory(2024, 3, "0", "P001", "", 1000, 0)});
  Lines got =
      play(std::string(kOpen) + "buttons\nstate Frm_KEY\nstate Frm_Dados\n" + "toolbar 1\nbuttons\nstate Frm_KEY\n" +
           "set Ed_MESANOI 032024\ncombo Cb_TIPOINV 1\nclick Bt_KEY\nbuttons\nstate Frm_KEY\nstate Frm_Dados\n" +
           "menu Menu_Incluir\nbuttons\nstate Frm_Item\nclick Bt_Excitem\nbuttons\nstate Frm_Item\n" +
           "dblclick Lv_Produtos 1\nbuttons\nstate Frm_Produto\nclick Bt_Excitem\n" +
           "answer yes\ntoolbar 6\nbuttons\ntoolbar 3\nbuttons\nstate Frm_Importa\nclick Bt_RET\nbuttons\n"
           "state Frm_Importa\n");
  EXPECT_EQ(toolbars(got),
            (Lines{"1111001", "0000010", "0000110", "0000000", "0000110", "0000000", "1111001", "0000000", "1111001"}));
  // Frm_Produto is disabled when a row is altered by double click: the product belongs to the row
  // and cannot be exchanged there.
  EXPECT_EQ(only(got, {"state"}), (Lines{"state Frm_KEY visible disabled", "state Frm_Dados visible disabled",
                                         "state Frm_KEY visible enabled", "state Frm_KEY visible disabled",
                                         "state Frm_Dados visible enabled", "state Frm_Item visible enabled",
                                         "state Frm_Item hidden enabled", "state Frm_Produto visible disabled",
                                         "state Frm_Importa visible enabled", "state Frm_Importa hidden enabled"}));
}

TEST(StocktakeRegister, RefusesAMonthOrAMissingTypeAndStaysInKeyEntry) {
  struct Case {
    const char* mesano;
    int type;  // 0: none chosen
    const char* message;
  } cases[] = {
      {"132024", 1, "message 16 \"Mês/Ano inválido !!!\""},
      {"002024", 2, "message 16 \"Mês/Ano inválido !!!\""},
      {"", 1, "message 16 \"Mês/Ano inválido !!!\""},
      {"132024", 0, "message 16 \"Mês/Ano inválido !!!\""},  // the month is checked first
      {"032024", 0, "message 16 \"Selecione um tipo de inventário !!!\""},
  };
  for (const Case& c : cases) {
    StockDrive d;
    std::string steps = std::string(kOpen) + "toolbar 1\n";
    // An empty month or a type of 0 leaves its step out, so the control keeps the state it has on
    // entering the mode.
    if (*c.mesano) steps += std::string("set Ed_MESANOI ") + c.mesano + "\n";
    if (c.type) steps += "combo Cb_TIPOINV " + std::to_string(c.type) + "\n";
    // The answer is queued before the click because the message comes up while the click is still
    // being carried out.
    Lines got = play(steps + "answer ok\nclick Bt_KEY\nbuttons\nstate Frm_KEY\n");
    // Comparing the whole list also shows that one refusal gives one message: month 132024 with no
    // type is wrong twice, yet just the month is reported.
    EXPECT_EQ(only(got, {"message", "state"}), (Lines{c.message, "state Frm_KEY visible enabled"})) << c.mesano;
    EXPECT_EQ(lastToolbar(got), "0000010") << c.mesano;
  }
}

// Stored numbers are whole: 12500 thousandths show as "12,500" and 1234567 millionths as
// "1,234567", with a comma for decimals and dots for thousands. The value is padded on the left to
// 16 characters, which 9999999999999 fills exactly as "9.999.999,999999". Rows read from the file
// carry "*" in the last column.
TEST(StocktakeRegister, LoadsTheRowsOfOneMonthAndType) {
  std::vector<data::InventoryRecord> stock = {
      inventory(2024, 2, "0", "P001", "", 7000, 0),
      inventory(2024, 3, "0", "P001", "", 12500, 1234567),
      inventory(2024, 3, "0", "P009", "", 0, 0),  // its product is gone
      inventory(2024, 3, "1", "P002", "12345678000190", 1000, 1000000000),
      inventory(2024, 3, "1", "P002", "98765432000110", 2000, 9999999999999),
      inventory(2024, 4, "0", "P003", "", 1, 1),
  };
  struct Case {
    const char* mesano;
    int type;
    Lines rows;
  } cases[] = {
      {"032024",
       1,
       {row("Lv_Produtos", 1, {"P001", "Parafuso M6", "12,500", "        1,234567", "", "*"}),
        row("Lv_Produtos", 2, {"P009", "", "0,000", "        0,000000", "", "*"})}},
      {"032024",
       2,
       {row("Lv_Produtos", 1, {"P002", "Porca sextavada", "1,000", "    1.000,000000", "12345678000190", "*"}),
        row("Lv_Produtos", 2, {"P002", "Porca sextavada", "2,000", "9.999.999,999999", "98765432000110", "*"})}},
      {"042024", 1, {row("Lv_Produtos", 1, {"P003", "Arruela lisa", "0,001", "        0,000001", "", "*"})}},
      {"042024", 3, {}},  // another type of the month only: not found, and no question for type 2
  };
  // Each case gets its own drive, so no case can see files or locks of the one before.
  for (const Case& c : cases) {
    StockDrive d;
    writeProducts(sample());
    writeInventories(stock);
    Lines got = play(std::string(kOpen) + key(c.mesano, c.type) + "list Lv_Produtos\nbuttons\n");
    // Messages are filtered in along with the rows, so a question where none belongs fails the
    // case, also for the type 2 inventory that is not found and opens with an empty list.
    EXPECT_EQ(only(got, {"row", "message"}), c.rows) << c.mesano << " " << c.type;
    EXPECT_EQ(lastToolbar(got), "0000110");
  }
}

// Confirming a row is what marks it with "*", and Salvar stores the marked rows. Row 2 is changed
// and row 3 is confirmed as it stands, so both go to the file, row 3 with zeros; row 1 was never
// confirmed and is not stored.
TEST(StocktakeRegister, CreatesATypeZeroInventoryFromEveryProductAndSavesOnlyTheConfirmedRows) {
  StockDrive d;
  writeProducts(sample());
  // The question must still come up with this record present, since the search is for month and
  // type together. It must also come through the save untouched.
  writeInventories({inventory(2024, 3, "1", "P001", "X", 1000, 0)});  // another type of the month
  Lines got = play(std::string(kOpen) + "answer yes\n" + key("032024", 1) + "list Lv_Produtos\n" +
                   "dblclick Lv_Produtos 2\nset Ed_QUANTID 5,25\nset Ed_VALOUNI 2,5\nclick Bt_Confirma1\n"
                   "dblclick Lv_Produtos 3\nclick Bt_Confirma1\nlist Lv_Produtos\ntoolbar 5\nbuttons\n"
                   "list Lv_Produtos\n");
  // The list is asked for three times but gives rows just twice: after Salvar it is empty. The
  // typed "5,25" is shown as "5,250" and "2,5" as "2,500000".
  EXPECT_EQ(only(got, {"row", "message"}),
            (Lines{"message 292 \"Inventário não localizado. Deseja criar registros ?\"",
                   row("Lv_Produtos", 1, {"P001", "Parafuso M6", "0,000", "        0,000000", "", ""}),
                   row("Lv_Produtos", 2, {"P002", "Porca sextavada", "0,000", "        0,000000", "", ""}),
                   row("Lv_Produtos", 3, {"P003", "Arruela lisa", "0,000", "        0,000000", "", ""}),
                   row("Lv_Produtos", 1, {"P001", "Parafuso M6", "0,000", "        0,000000", "", ""}),
                   row("Lv_Produtos", 2, {"P002", "Porca sextavada", "5,250", "        2,500000", "", "*"}),
                   row("Lv_Produtos", 3, {"P003", "Arruela lisa", "0,000", "        0,000000", "", "*"})}));
  EXPECT_EQ(lastToolbar(got), "1111001");
  // Records come back in key order, year, month, type and product, not in the order of writing, so
  // the older type "1" record stands last.
  EXPECT_EQ(inventoriesOnFile(),
            raw(std::vector<data::InventoryRecord>{inventory(2024, 3, "0", "P002", "", 5250, 2500000),
                                                   inventory(2024, 3, "0", "P003", "", 0, 0),
                                                   inventory(2024, 3, "1", "P001", "X", 1000, 0)}));
}

// A no still leads into the open inventory, toolbar 0000110, with no rows in it. Salvar then has
// nothing to store and goes back to idle without writing a record.
TEST(StocktakeRegister, NoToTheCreateQuestionOpensAnEmptyListThatSavesNothing) {
  StockDrive d;
  writeProducts(sample());
  Lines got = play(std::string(kOpen) + "answer no\n" + key("032024", 1) +
                   "list Lv_Produtos\nbuttons\ntoolbar 5\n"
                   "buttons\n");
  EXPECT_EQ(only(got, {"row"}), Lines{});
  EXPECT_EQ(toolbars(got), (Lines{"0000110", "1111001"}));
  EXPECT_TRUE(inventoriesOnFile().empty());
}

// Type 3 of the combo asks no question when nothing is on file, so the script starts from an empty
// list. Moving the focus away from Ed_CODIPRO looks the code up: P777 is not found, so the
// description says so and the code is cleared, while P002 brings its description.
TEST(StocktakeRegister, TheIncludeEditorChecksOwnerThenCodeAndShowsTheDescription) {
  StockDrive d;
  writeProducts(sample());
  Lines got = play(std::string(kOpen) + key("032024", 3) + "menu Menu_Incluir\nstate Frm_PROP\n" +
                   "answer ok\nclick Bt_Confirma1\n" +  // no owner for a third party's stock
                   "set Ed_CODPART 12345678000190\nanswer ok\nclick Bt_Confirma1\n" +  // no code
                   "set Ed_CODIPRO P777\nfocus Ed_QUANTID\nshow Ds_DESCRIC\nshow Ed_CODIPRO\n" +
                   "set Ed_CODIPRO P002\nfocus Ed_QUANTID\nshow Ds_DESCRIC\n" +
                   "set Ed_QUANTID 1.234,5\nclick Bt_Confirma1\nlist Lv_Produtos\nbuttons\ntoolbar 5\n");
  EXPECT_EQ(only(got, {"message", "state", "show", "row"}),
            (Lines{"state Frm_PROP visible enabled", "message 64 \"Proprietário não preenchido !!!\"",
                   "message 64 \"Código de produto não preenchido !!!\"", "show Ds_DESCRIC \"*** Inexistente ***\"",
                   "show Ed_CODIPRO \"\"", "show Ds_DESCRIC \"Porca sextavada\"",
                   row("Lv_Produtos", 1,
                       {"P002", "Porca sextavada", "1.234,500", "        0,000000", "12345678000190", "*"})}));
  // The last `buttons` step comes before Salvar, so this is the state after the item is confirmed:
  // the editor is closed and the inventory still open.
  EXPECT_EQ(lastToolbar(got), "0000110");
  // The typed "1.234,5" is read with its thousands dot and stored as 1234500 thousandths. The
  // value was never typed and is stored as zero.
  EXPECT_EQ(inventoriesOnFile(),
            raw(std::vector<data::InventoryRecord>{inventory(2024, 3, "2", "P002", "12345678000190", 1234500, 0)}));
}

// Both inventories are opened in one run of the form, with Cancelar between them, so the owner
// panel has to change from disabled to enabled with the type of the second key. The first confirm
// passes without an owner; the second is refused and leaves the editor open.
TEST(StocktakeRegister, TypeZeroTakesNoOwnerAndTypesOneAndTwoNeedOneAlsoWhenAltering) {
  StockDrive d;
  writeProducts(sample());
  writeInventories({inventory(2024, 3, "1", "P001", "", 1000, 0)});  // an owner left blank by an import
  Lines got = play(std::string(kOpen) + "answer no\n" + key("032024", 1) +
                   "menu Menu_Incluir\nstate Frm_PROP\nset Ed_CODIPRO P001\nclick Bt_Confirma1\n"
                   "answer yes\ntoolbar 6\n" +
                   key("032024", 2) +
                   "dblclick Lv_Produtos 1\nstate Frm_PROP\nanswer ok\nclick Bt_Confirma1\nstate Frm_Item\n");
  EXPECT_EQ(
      only(got, {"message", "state"}),
      (Lines{"message 292 \"Inventário não localizado. Deseja criar registros ?\"", "state Frm_PROP visible disabled",
             "message 292 \"Deseja realmente cancelar os lançamentos ?\"", "state Frm_PROP visible enabled",
             "message 64 \"Proprietário não preenchido !!!\"", "state Frm_Item visible enabled"}));
}

// Enter is followed from field to field, and the focus is checked between the steps. On the list
// it opens the selected row for altering, as a double click does, and the cursor starts at the
// quantity because the code is fixed.
TEST(StocktakeRegister, EnterMovesThroughTheKeyAndTheAlterEditor) {
  StockDrive d;
  writeProducts(sample());
  writeInventories({inventory(2024, 3, "0", "P001", "", 1000, 0), inventory(2024, 3, "0", "P002", "", 2000, 0)});
  testing::Script s;
  // Steps are recorded here and run later, in play(), so the control name is captured by value: a
  // reference to the parameter would be dead by then.
  auto focus = [&](const char* control) { s.step([control](forms::Form& f) { EXPECT_EQ(f.GetFocus(), control); }); };
  s.steps(std::string(kOpen) + "toolbar 1\nset Ed_MESANOI 032024\nkey Ed_MESANOI Enter\n");
  focus("Cb_TIPOINV");
  s.steps("combo Cb_TIPOINV 1\nkey Cb_TIPOINV Enter\n");
  focus("Bt_KEY");
  s.steps("key Bt_KEY Enter\npick Lv_Produtos 2\nkey Lv_Produtos Enter\n");
  focus("Ed_QUANTID");
  s.steps("set Ed_QUANTID 7\nkey Ed_QUANTID Enter\n");
  focus("Ed_VALOUNI");
  s.steps("set Ed_VALOUNI 0,5\nkey Ed_VALOUNI Enter\n");
  focus("Bt_Confirma1");  // the owner is passed over for type 0
  s.steps("key Bt_Confirma1 Enter\nlist Lv_Produtos\n");
  testing::Transcript t = s.play();
  // A script that stopped early would make the row comparison below meaningless, so the test ends
  // here and prints the transcript.
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(only(t.lines, {"row"}),
            (Lines{row("Lv_Produtos", 1, {"P001", "Parafuso M6", "1,000", "        0,000000", "", "*"}),
                   row("Lv_Produtos", 2, {"P002", "Porca sextavada", "7,000", "        0,500000", "", "*"})}));
}

// The code has 20 characters but Ed_CODIPRO shows the first 18. If the confirm took the code from
// the field, the row would end up under a shortened key; the list and the file must both keep all
// 20.
TEST(StocktakeRegister, AlteringKeepsTheRowsCodeAndAnUnchangedRowIsSavedAsItWas) {
  StockDrive d;
  const std::string longCode = "P0031234567890123456";
  writeProducts({product("P001", "Parafuso M6"), product(longCode, "Arruela de código longo")});
  std::vector<data::InventoryRecord> stock = {inventory(2024, 3, "1", "P001", "12345678000190", 1234567, 9876543210987),
                                              inventory(2024, 3, "1", longCode, "12345678000190", 3000, 123456)};
  // Set on the records before they are written, so the comparison of whole records at the end
  // covers this field too.
  for (data::InventoryRecord& r : stock) r.setReservaN(std::string(100, '0'));
  writeInventories(stock);
  Lines got = play(std::string(kOpen) + key("032024", 2) + "dblclick Lv_Produtos 1\nclick Bt_Confirma1\n" +
                   "dblclick Lv_Produtos 2\nshow Ed_CODIPRO\nset Ed_QUANTID 4\nclick Bt_Confirma1\n"
                   "list Lv_Produtos\ntoolbar 5\n");
  EXPECT_EQ(
      only(got, {"row", "show", "message"}),
      (Lines{"show Ed_CODIPRO \"P00312345678901234\"",
             row("Lv_Produtos", 1, {"P001", "Parafuso M6", "1.234,567", "9.876.543,210987", "12345678000190", "*"}),
             row("Lv_Produtos", 2,
                 {longCode, "Arruela de código longo", "4,000", "        0,123456", "12345678000190", "*"})}));
  // The quantity of the second record is the one difference expected: 4 is stored as 4000. The
  // first was confirmed unchanged, so its 1234567 and 9876543210987 must survive being shown as
  // text and read back.
  stock[1].setQuantid(4000);
  EXPECT_EQ(inventoriesOnFile(), raw(stock));
}

// The number in the question is the position in the list, padded to six digits. A yes removes the
// record from the file without waiting for Salvar. P002 is then included again and lands at the
// end as row 3, but exists in the list alone, so its delete ends in error 23 and the row stays.
TEST(StocktakeRegister, DeletesTheSelectedRowsRecordAtOnce) {
  StockDrive d;
  writeProducts(sample());
  writeInventories({inventory(2024, 3, "0", "P001", "", 1000, 0), inventory(2024, 3, "0", "P002", "", 2000, 0),
                    inventory(2024, 3, "0", "P003", "", 3000, 0)});
  Lines got = play(std::string(kOpen) + key("032024", 1) +
                   "pick Lv_Produtos 3\nanswer no\nmenu Menu_Excluir\n" +   // No: nothing changes
                   "pick Lv_Produtos 2\nanswer yes\nmenu Menu_Excluir\n" +  // Yes: gone from file and list
                   "menu Menu_Incluir\nset Ed_CODIPRO P002\nclick Bt_Confirma1\n" +
                   "pick Lv_Produtos 3\nanswer yes\nanswer ok\nmenu Menu_Excluir\n" +  // never saved
                   "list Lv_Produtos\nanswer yes\ntoolbar 6\n");
  EXPECT_EQ(only(got, {"message", "row"}),
            (Lines{"message 292 \"Deseja excluir o item 000003 ?\"", "message 292 \"Deseja excluir o item 000002 ?\"",
                   "message 292 \"Deseja excluir o item 000003 ?\"", "message 16 \"Erro 23 exclusão INVENTN.VLM\"",
                   row("Lv_Produtos", 1, {"P001", "Parafuso M6", "1,000", "        0,000000", "", "*"}),
                   row("Lv_Produtos", 2, {"P003", "Arruela lisa", "3,000", "        0,000000", "", "*"}),
                   row("Lv_Produtos", 3, {"P002", "Porca sextavada", "0,000", "        0,000000", "", "*"}),
                   "message 292 \"Deseja realmente cancelar os lançamentos ?\""}));
  // Cancelar brings nothing back.
  EXPECT_EQ(inventoriesOnFile(), raw(std::vector<data::InventoryRecord>{inventory(2024, 3, "0", "P001", "", 1000, 0),
                                                                        inventory(2024, 3, "0", "P003", "", 3000, 0)}));
}

// The first yes confirms the delete, the second tries the lock again and the no gives up, which
// makes two of the three lock questions. The third comes from Salvar at row 2 and is also answered
// no; the last answer closes the summary.
TEST(StocktakeRegister, LockedRecordsAskAndNothingIsLostWhenTheUserGivesUp) {
  StockDrive d;
  writeProducts(sample());
  writeInventories({inventory(2024, 3, "0", "P001", "", 1000, 0), inventory(2024, 3, "0", "P002", "", 2000, 0)});
  // Declared outside the step that fills it, so the lock lasts from that step to the end of the
  // test and covers both the delete and the save.
  std::unique_ptr<Holder> other;
  testing::Script s;
  s.steps(std::string(kOpen) + key("032024", 1));
  // Another workstation takes the second record once the inventory is on the screen.
  s.call(
      [&] { other = std::make_unique<Holder>(files::INVENTN(), inventory(2024, 3, "0", "P002", "", 0, 0).chave()); });
  // Altering row 2 brings no lock question, although its record is held: the editor changes the
  // list, and the file is reached by Excluir and Salvar.
  s.steps(
      "pick Lv_Produtos 2\nanswer yes\nanswer yes\nanswer no\nmenu Menu_Excluir\n"
      "dblclick Lv_Produtos 1\nset Ed_QUANTID 9\nclick Bt_Confirma1\n"
      "dblclick Lv_Produtos 2\nclick Bt_Confirma1\n"
      "answer no\nanswer ok\ntoolbar 5\nbuttons\nlist Lv_Produtos\n");
  testing::Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // One locked record does not hold back the others: row 1 is stored with 9,000 and counted as
  // saved, row 2 is counted as not saved. Both rows remain in the list.
  EXPECT_EQ(only(t.lines, {"message", "row"}),
            (Lines{"message 292 \"Deseja excluir o item 000002 ?\"", kLockQuestion, kLockQuestion, kLockQuestion,
                   "message 48 \"Itens gravados: 1. Não gravados: 1 (1 sendo acessado(s) por outro usuário) !!!\"",
                   row("Lv_Produtos", 1, {"P001", "Parafuso M6", "9,000", "        0,000000", "", "*"}),
                   row("Lv_Produtos", 2, {"P002", "Porca sextavada", "2,000", "        0,000000", "", "*"})}));
  EXPECT_EQ(toolbars(t.lines), Lines{"0000110"});  // still open, so Salvar can try again
  EXPECT_EQ(inventoriesOnFile(), raw(std::vector<data::InventoryRecord>{inventory(2024, 3, "0", "P001", "", 9000, 0),
                                                                        inventory(2024, 3, "0", "P002", "", 2000, 0)}));
}

// A disk that fills before the saved rows are on file, at the rows' writes or at their commit: the
// save says so and stays open, so that Salvar stores them once there is room.
TEST(StocktakeRegister, RowsAFullDiskLosesAreNotSavedAndTheInventoryStaysOpen) {
  faults::installShim();
  // Both faults must look the same to the user. In the commit case the row's write itself can
  // succeed, so the save may count a row as stored only after the commit.
  for (faults::Fault fault : {faults::Fault::DiskFull, faults::Fault::AtCommit}) {
    SCOPED_TRACE(fault == faults::Fault::DiskFull ? "at the writes" : "at the commit");
    StockDrive d;
    writeProducts(sample());
    writeInventories({inventory(2024, 3, "0", "P001", "", 1000, 0)});
    testing::Script s;
    s.steps(std::string(kOpen) + key("032024", 1) + "dblclick Lv_Produtos 1\nset Ed_QUANTID 9\nclick Bt_Confirma1\n");
    // The fault begins once the row is confirmed and Salvar is the next thing to write, so the
    // setup and the load run on a working disk.
    s.call([fault] { faults::failWritesAfter(0, fault); });
    s.steps("answer ok\ntoolbar 5\nbuttons\n");
    // The faults end first, because putting the file back from its journal needs writes as well.
    // The file must then hold the old 1000. An ASSERT in this lambda leaves the lambda, not the
    // test.
    s.call([] {
      faults::stopFailing();
      // A commit that failed leaves its journal behind: the next open puts the file back as it was.
      IndexedFile next(files::INVENTN());
      ASSERT_EQ(next.OpenInput().str(), "00");
      EXPECT_EQ(inventoriesOnFile(),
                raw(std::vector<data::InventoryRecord>{inventory(2024, 3, "0", "P001", "", 1000, 0)}));
    });
    // The second Salvar stores the same row without any new typing. It gives no message, so the
    // transcript holds just the one from the failed attempt.
    s.steps("toolbar 5\n");
    testing::Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    EXPECT_EQ(
        only(t.lines, {"message"}),
        Lines{"message 48 \"Itens gravados: 0. Não gravados: 1 (1 com erro 24 na gravação de INVENTN.VLM) !!!\""});
    EXPECT_EQ(toolbars(t.lines), Lines{"0000110"});
    data::InventoryRecord saved = inventory(2024, 3, "0", "P001", "", 9000, 0);
    saved.setReservaN(std::string(100, '0'));
    EXPECT_EQ(inventoriesOnFile(), raw(std::vector<data::InventoryRecord>{saved}));
  }
}

TEST(StocktakeRegister, NoAtTheFirstLockedRecordOfTheLoadStaysInKeyEntry) {
  StockDrive d;
  writeProducts(sample());
  writeInventories({inventory(2024, 3, "0", "P001", "", 1000, 0)});
  // The quantity and value do not matter here, since chave() gives the key alone. The lock is
  // taken before the form opens, so the load meets it at its first record.
  Holder other(files::INVENTN(), inventory(2024, 3, "0", "P001", "", 0, 0).chave());
  Lines got = play(std::string(kOpen) + "answer no\n" + key("032024", 1) + "list Lv_Produtos\nbuttons\n");
  // One question and no rows: the no ends the load instead of passing on to other records, and the
  // toolbar is still that of key entry.
  EXPECT_EQ(only(got, {"message", "row"}), Lines{kLockQuestion});
  EXPECT_EQ(toolbars(got), Lines{"0000010"});
}

// Column 3 is the quantity, so ascending gives P002, P003, P001 (1,000, 2,000, 3,000), the second
// click reverses it and the third turns it back. Column 2 then starts ascending by description,
// Arruela, Parafuso, Porca, although the last click on column 3 was ascending too: the direction
// is not carried over to another column.
TEST(StocktakeRegister, ColumnHeadingsSortAscendingThenDescending) {
  StockDrive d;
  writeProducts(sample());
  writeInventories({inventory(2024, 3, "0", "P001", "", 3000, 0), inventory(2024, 3, "0", "P002", "", 1000, 0),
                    inventory(2024, 3, "0", "P003", "", 2000, 0)});
  Lines got = play(std::string(kOpen) + key("032024", 1) +
                   "heading Lv_Produtos 3\nlist Lv_Produtos\nheading Lv_Produtos 3\nlist Lv_Produtos\n"
                   "heading Lv_Produtos 3\nlist Lv_Produtos\nheading Lv_Produtos 2\nlist Lv_Produtos\n");
  Lines codes;
  // The first quoted text of a row line is the product code, and the sample codes are four
  // characters long.
  for (const std::string& l : only(got, {"row"})) codes.push_back(l.substr(l.find('"') + 1, 4));
  EXPECT_EQ(codes,
            (Lines{"P002", "P003", "P001", "P001", "P003", "P002", "P002", "P003", "P001", "P003", "P001", "P002"}));
}

// The steps act on the form in front: after Bt_PesqPro, Ed_CODIPRO is the field of the search
// form, and once that closes it is the register's again. A chosen row fills in code and
// description; leaving by Bt_Sair keeps the code that was there.
TEST(StocktakeRegister, TheProductSearchHandsBackTheChosenCode) {
  StockDrive d;
  writeProducts(sample());
  Lines got = play(std::string(kOpen) + "answer no\n" + key("032024", 1) + "menu Menu_Incluir\nclick Bt_PesqPro\n" +
                   "set Ed_CODIPRO P002\nclick Bt_Ok\ndblclick Lv_Consulta 1\n" +
                   "show Ed_CODIPRO\nshow Ds_DESCRIC\nclick Bt_PesqPro\nclick Bt_Sair\nshow Ed_CODIPRO\n");
  EXPECT_EQ(only(got, {"show", "form"}),
            (Lines{"form \"08-Stocktake\" opened", "form \"99-Pes_Produtos\" opened", "form \"99-Pes_Produtos\" closed",
                   "show Ed_CODIPRO \"P002\"", "show Ds_DESCRIC \"Porca sextavada\"", "form \"99-Pes_Produtos\" opened",
                   "form \"99-Pes_Produtos\" closed", "show Ed_CODIPRO \"P002\"", "form \"08-Stocktake\" closed"}));
}

// The `close` step ends the opened form, not the register, so the steps after it read the
// register's own toolbar. The three imports are reached through Frm_Importa, which must be hidden
// again on return.
TEST(StocktakeRegister, OpensTheListingTheExportAndTheImportsAndComesBackIdle) {
  struct Case {
    const char* steps;
    const char* opened;
  } cases[] = {
      {"toolbar 2\nclose\n", "08-Stocktake-Lis"},
      {"toolbar 4\nclose\n", "08-Stocktake-Exp-Excel"},
      {"toolbar 3\nclick Bt_EXCEL\nclose\n", "08-Stocktake-Imp-Excel"},
      {"toolbar 3\nclick Bt_TXT\nclose\n", "08-Stocktake-Imp-Tarnel"},
      {"toolbar 3\nanswer ok\nclick Bt_ZEP\n", "08-Stocktake-Imp-ZEP"},  // closes at once: no ERP files
  };
  for (const Case& c : cases) {
    StockDrive d;
    writeInventories({inventory(2024, 3, "0", "P001", "", 1000, 0)});
    Lines got = play(std::string(kOpen) + c.steps + "buttons\nstate Frm_Importa\n");
    // The closing quote is part of the filter, so a longer form name that starts the same would
    // not match.
    std::string opened = std::string("form \"") + c.opened + "\"";
    EXPECT_EQ(only(got, {opened.c_str()}), (Lines{opened + " opened", opened + " closed"})) << c.opened;
    EXPECT_EQ(lastToolbar(got), "1111001") << c.opened;
    EXPECT_EQ(only(got, {"state"}), Lines{"state Frm_Importa hidden enabled"}) << c.opened;
  }
}

TEST(StocktakeRegister, AFileThatCannotBeOpenedClosesTheForm) {
  struct Case {
    const char* file;  // removed, or damaged with "*"
    const char* message;
  } cases[] = {
      {"PARAMTN", "message 16 \"Arquivo PARAMTN Inexistente !!!\""},
      {"PRODUTN", "message 16 \"Arquivo PRODUTN Inexistente !!!\""},
      {"INVENTN", "message 16 \"Arquivo INVENTN Inexistente !!!\""},
      {"*INVENTN", "message 16 \"Arquivo INVENTN Danificado !!! Erro.: 98\""},
  };
  // The file is removed in each case, and for a name with "*" a text file is put in its place,
  // which gives the damaged message instead of the missing one. The answer stands before kOpen
  // because the message comes up while the form is opening.
  for (const Case& c : cases) {
    StockDrive d;
    std::string name = c.file[0] == '*' ? c.file + 1 : c.file;
    std::string path = dataFilePath(name);
    std::filesystem::remove(path);
    if (c.file[0] == '*') std::ofstream(path) << "not a data file at all, just some text";
    Lines got = play(std::string("answer ok\n") + kOpen);
    // The whole transcript is compared, so nothing else may happen between the message and the
    // close.
    EXPECT_EQ(got, (Lines{"form \"08-Stocktake\" opened", c.message, "answer 1", "form \"08-Stocktake\" closed"}))
        << c.file;
  }
  // All files are in order on this drive and just the parameter record "1" is locked. Here the
  // user gets a plain message, not the question whether to try again.
  StockDrive d;
  Holder other(files::PARAMTN(), "1");
  EXPECT_EQ(only(play(std::string("answer ok\n") + kOpen), {"message"}),
            Lines{"message 16 \"Arquivo de Parâmetros sendo acessado !!!\""});
}

}  // namespace
}  // namespace vlm::stocktake::test
