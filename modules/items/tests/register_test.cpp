// The product register as a user drives it: opening and the start key, include, alter, delete with
// the product's inventories and structure, browse, search, the import panel; records byte for byte.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include "common/data/datafiles.h"
#include "common/data/inventoryrecord.h"
#include "common/data/paramrecord.h"
#include "common/data/structurerecord.h"
#include "common/forms/forms.h"
#include "common/records/paths.h"
#include "modules/items/tests/itemstest.h"

namespace vlm::items::test {
namespace {

using Lines = std::vector<std::string>;
const char* kOpen = "open 02-Items 02-Items.DLL\n";

// What another workstation meets when it reads the product with lock.
std::string otherReads(const std::string& code) {
  // Opens a handle of its own, so a lock held by the form counts as someone else's. The answer is
  // "00" when the product is free and "99" when it is held.
  IndexedFile f(files::PRODUTN());
  EXPECT_TRUE(f.OpenUpdate().ok());
  std::string area = data::ProductRecord::key(code).raw;
  Status st = f.ReadByKey(area);
  // Lets go of the lock this read has just taken; otherwise the form would meet it in its next
  // step.
  f.CloseFile();
  return st.str();
}

// The start code counts only when the marker at position 56 is exactly SPED, so "SPEDX" falls back
// to the lowest code. P0015 is not on file and leads to the next higher one, P002; Z has nothing
// at or above it and leaves the form empty.
TEST(ProductRegister, OpensOnTheLowestCodeOrOnTheStartKey) {
  struct Case {
    const char* link;  // steps that fill L-LINK before the opening
    const char* shown;
  } cases[] = {
      {"", "P001"},
      {"item L-LINK 56 SPED\nitem L-LINK 161 P002\n", "P002"},
      {"item L-LINK 56 SPED\nitem L-LINK 161 P0015\n", "P002"},
      {"item L-LINK 56 SPED\nitem L-LINK 161 Z\n", ""},
      {"item L-LINK 56 SPEDX\nitem L-LINK 161 P002\n", "P001"},
  };
  for (const Case& c : cases) {
    ItemsDrive d;
    // Written with the higher code first, so opening on P001 comes from the key order and not from
    // the order of writing.
    writeProducts({product("P002", "Porca", "PC", "04", 73181600, 1800), product("P001", "Arruela")});
    Lines got = only(play(std::string(c.link) + kOpen + "show Ed_CODIPRO\n"), {"show"});
    EXPECT_EQ(got, Lines{"show Ed_CODIPRO \"" + std::string(c.shown) + "\""}) << c.link;
  }
}

TEST(ProductRegister, OpensEmptyOrShowsTheFirstProduct) {
  ItemsDrive d;
  Lines shows = {"show Ed_CODIPRO", "show Ed_DESCRIC", "show Cb_TIPOPRO", "show Ed_CODINCM", "show Ed_ALIQICM"};
  // The same steps are played twice, first with no products and then with one, so the two results
  // differ only by the data on file.
  std::string steps = std::string(kOpen) +
                      "show Ed_CODIPRO\nshow Ed_DESCRIC\nshow Cb_TIPOPRO\nshow Ed_CODINCM\n"
                      "show Ed_ALIQICM\nshow Ed_CODCEST\nstate Frm_KEY\nstate Frm_Dados\nbuttons\n";
  // Expected in both runs: an empty register does not switch off Alterar, Excluir or the browse
  // buttons.
  Lines opened = {"button 1 \"Incluir\" enabled",    "button 2 \"Alterar\" enabled",  "button 3 \"Excluir\" enabled",
                  "button 4 \"Anterior\" enabled",   "button 5 \"Próximo\" enabled",  "button 6 \"Pesquisa\" enabled",
                  "button 7 \"Imprimir\" enabled",   "button 8 \"Importar\" enabled", "button 9 \"Salvar\" disabled",
                  "button 10 \"Cancelar\" disabled", "button 11 \"Sair\" enabled"};
  Lines empty = {"show Ed_CODIPRO \"\"",          "show Ed_DESCRIC \"\"",           "show Cb_TIPOPRO \"\"",
                 "show Ed_CODINCM \"\"",          "show Ed_ALIQICM \"\"",           "show Ed_CODCEST \"\"",
                 "state Frm_KEY visible enabled", "state Frm_Dados visible enabled"};
  empty.insert(empty.end(), opened.begin(), opened.end());
  EXPECT_EQ(only(play(steps), {"show", "state", "button"}), empty);

  writeProducts({product("P001", "Parafuso M6", "UN", "01", 73181500, 1800, "0100100")});
  // The boxes show edited values: 73181500 as "7318.15.00", 1800 as "18,00", and the type with its
  // name from the table.
  Lines first = {
      "show Ed_CODIPRO \"P001\"",       "show Ed_DESCRIC \"Parafuso M6\"", "show Cb_TIPOPRO \"01-Matéria-Prima\"",
      "show Ed_CODINCM \"7318.15.00\"", "show Ed_ALIQICM \"18,00\"",       "show Ed_CODCEST \"0100100\"",
      "state Frm_KEY visible enabled",  "state Frm_Dados visible enabled"};
  first.insert(first.end(), opened.begin(), opened.end());
  EXPECT_EQ(only(play(steps), {"show", "state", "button"}), first);
}

TEST(ProductRegister, IncludeWritesTheCodeAtOnceAndSaveCompletesIt) {
  ItemsDrive d;
  writeProducts({product("P001", "Arruela")});
  testing::Script s;
  // Bt_KEY confirms the code. From then on the record exists on file, which is why a cancelled
  // include has something to remove.
  s.steps(std::string(kOpen) + "toolbar 1\nbuttons\nset Ed_CODIPRO P100\nclick Bt_KEY\n");
  // Read while the form is still in the include: P100 is there with the values of a fresh record
  // and nothing typed yet.
  s.call([] { EXPECT_EQ(productsOnFile(), raw({product("P001", "Arruela"), data::ProductRecord::fresh("P100")})); });
  // The rate "12,5" must end up as 1250 hundredths, and position 2 of the type list as type 01.
  s.steps(
      "buttons\nset Ed_DESCRIC Porca sextavada\nset Ed_UNIDADE PC\nset Ed_CODINCM 73181600\n"
      "set Ed_ALIQICM 12,5\ncombo Cb_TIPOPRO 2\nset Ed_CODCEST 0100200\ntoolbar 9\nstate Frm_KEY\n"
      "state Frm_Dados\nshow Ed_CODIPRO\n");
  // The blank after the number matters: without it "button 1" would also match buttons 10 and 11.
  Lines got = only(s.play().lines, {"button 1 ", "button 9 ", "button 10 ", "state", "show", "message", "error"});
  // Salvar comes on once the code is confirmed, not when Incluir is pressed. After saving, the new
  // product stays shown with both frames off.
  EXPECT_EQ(got,
            (Lines{"button 1 \"Incluir\" disabled", "button 9 \"Salvar\" disabled", "button 10 \"Cancelar\" enabled",
                   "button 1 \"Incluir\" disabled", "button 9 \"Salvar\" enabled", "button 10 \"Cancelar\" enabled",
                   "state Frm_KEY visible disabled", "state Frm_Dados visible disabled", "show Ed_CODIPRO \"P100\""}));
  EXPECT_EQ(productsOnFile(), raw({product("P001", "Arruela"),
                                   product("P100", "Porca sextavada", "PC", "01", 73181600, 1250, "0100200")}));
}

TEST(ProductRegister, CancelledIncludeLeavesNoTrace) {
  ItemsDrive d;
  writeProducts({product("P001", "Arruela")});
  // The code is confirmed before the cancel, so P100 is on file when button 10 is pressed and has
  // to be deleted again. The form goes back to P001 with its own description.
  Lines got =
      only(play(std::string(kOpen) + "toolbar 1\nset Ed_CODIPRO P100\nclick Bt_KEY\nset Ed_DESCRIC Porca\ntoolbar 10\n"
                                     "show Ed_CODIPRO\nshow Ed_DESCRIC\n"),
           {"show", "message"});
  EXPECT_EQ(got, (Lines{"show Ed_CODIPRO \"P001\"", "show Ed_DESCRIC \"Arruela\""}));
  EXPECT_EQ(productsOnFile(), raw({product("P001", "Arruela")}));
}

TEST(ProductRegister, RefusedCodesAndDescriptionWriteNothing) {
  // The first two cases are refused at the code, before anything is written. In the third P100 is
  // already on file when the empty description stops the save, and the final Cancelar has to take
  // it away.
  struct Case {
    const char* steps;
    const char* message;
  } cases[] = {
      {"toolbar 1\nanswer ok\nclick Bt_KEY\n", "message 16 \"Código inválido !!!\""},
      {"toolbar 1\nset Ed_CODIPRO P001\nanswer ok\nclick Bt_KEY\n", "message 16 \"Registro já existente !!!\""},
      {"toolbar 1\nset Ed_CODIPRO P100\nclick Bt_KEY\nanswer ok\ntoolbar 9\n", "message 48 \"Descrição inválida !!!\""},
  };
  for (const Case& c : cases) {
    ItemsDrive d;
    writeProducts({product("P001", "Arruela")});
    Lines got = only(play(std::string(kOpen) + c.steps + "toolbar 10\nshow Ed_CODIPRO\n"), {"message", "show"});
    EXPECT_EQ(got, (Lines{c.message, "show Ed_CODIPRO \"P001\""})) << c.steps;
    // The existing product is untouched and unlocked; the new code went with Cancelar.
    EXPECT_EQ(productsOnFile(), raw({product("P001", "Arruela")})) << c.steps;
    EXPECT_EQ(otherReads("P001"), "00");
  }
}

TEST(ProductRegister, AlterSavesTheLockedProductAndKeepsWhatTheFormDoesNotShow) {
  ItemsDrive d;
  // An imported record carries content that a fresh one does not and that the form has no box for,
  // so it shows whether the save rewrites more than it should.
  data::ProductRecord imported = data::ProductRecord::imported("P001");
  imported.setDescric("Arruela");
  imported.setTipoprod("55");  // outside the type table
  writeProducts({imported, product("P002", "Porca")});
  testing::Script s;
  s.steps(std::string(kOpen) + "show Cb_TIPOPRO\ntoolbar 2\nstate Frm_KEY\nstate Frm_Dados\n");
  // Between Alterar and Salvar the product is held against other users; the same read after the
  // save must find it free.
  s.call([] { EXPECT_EQ(otherReads("P001"), "99"); });
  s.steps("set Ed_DESCRIC Arruela lisa\nset Ed_UNIDADE PC\ntoolbar 9\n");
  s.call([] { EXPECT_EQ(otherReads("P001"), "00"); });
  Lines got = only(s.play().lines, {"show", "state", "message"});
  // With type 55 the type box is empty. Saving must not take that as a cleared type, and the
  // record compared below still has 55.
  EXPECT_EQ(got, (Lines{"show Cb_TIPOPRO \"\"", "state Frm_KEY visible disabled", "state Frm_Dados visible enabled"}));
  // Starts from the imported record and changes the two edited fields, so any other byte touched
  // by the save fails the comparison.
  data::ProductRecord altered = imported;
  altered.setDescric("Arruela lisa");
  altered.setUnidade("PC");
  EXPECT_EQ(productsOnFile(), raw({altered, product("P002", "Porca")}));
}

TEST(ProductRegister, AlterOfALockedProductAsksAndNoLeavesTheForm) {
  ItemsDrive d;
  writeProducts({product("P001", "Arruela")});
  IndexedFile other(files::PRODUTN());
  testing::Script s;
  s.steps(kOpen);
  // The lock is taken after the form has opened, so it is the alter that meets it and not the
  // opening.
  s.call([&] {
    EXPECT_TRUE(other.OpenUpdate().ok());
    std::string area = data::ProductRecord::key("P001").raw;
    EXPECT_EQ(other.ReadByKey(area).str(), "00");
  });
  // The record is still held after "yes", so the question returns; "no" then leaves the form as it
  // was, with Alterar on and Salvar off.
  s.steps("answer yes\nanswer no\ntoolbar 2\nbuttons\n");
  Lines got = only(s.play().lines, {"message", "button 2 ", "button 9 "});
  EXPECT_EQ(got, (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                        "message 36 \"Registro sendo acessado. Tenta novamente ?\"", "button 2 \"Alterar\" enabled",
                        "button 9 \"Salvar\" disabled"}));
}

// Returns the raw record, ready both to be written and to be compared after a delete. The
// arguments tell the records apart; the quantity is the same in all of them.
std::string inventory(int ano, int mes, const char* tipo, const char* code, const char* owner) {
  data::InventoryRecord r = data::InventoryRecord::fresh(ano, mes, tipo, code, owner);
  r.setQuantid(1500);
  return r.raw;
}

// A structure with one component, in the first position. The product it belongs to is `code`;
// `component` is merely listed in it.
std::string structure(const char* code, const char* component) {
  data::StructureRecord r = data::StructureRecord::fresh(code);
  r.setCodiprs(1, component);
  r.setQuantid(1, 2000000);
  return r.raw;
}

TEST(ProductRegister, DeleteTakesTheProductsInventoriesAndStructureOnly) {
  ItemsDrive d;
  writeProducts({product("P001", "Arruela"), product("P002", "Porca")});
  // The three inventories of P001 differ in month, type and owner, and the one of P002 lies
  // between them by date. The delete therefore cannot stop at the first record that belongs to
  // another product.
  std::vector<std::string> inventories = {inventory(2023, 12, "0", "P001", ""),
                                          inventory(2024, 1, "1", "P001", "12345678000195"),
                                          inventory(2024, 1, "0", "P002", ""), inventory(2024, 2, "2", "P001", "X")};
  writeRecords(files::INVENTN(), inventories);
  // The structure of P002 uses P001 as a component. It must stay, since the delete goes by the
  // product a structure belongs to and not by what it contains.
  writeRecords(files::ESTRUTN(), {structure("P001", "P009"), structure("P002", "P001")});

  // The plays in this test share one drive, so each finds the files as the one before left them.
  // Declining comes first, while there is still everything to lose.
  Lines no = only(play(std::string(kOpen) + "answer no\ntoolbar 3\nshow Ed_CODIPRO\n"), {"message", "show"});
  EXPECT_EQ(no, (Lines{"message 292 \"Exclui Registro ?\"", "show Ed_CODIPRO \"P001\""}));
  EXPECT_EQ(productsOnFile().size(), 2u);

  Lines yes = only(play(std::string(kOpen) + "answer yes\ntoolbar 3\nshow Ed_CODIPRO\n"), {"message", "show"});
  // After the delete the form moves on to the product that is left.
  EXPECT_EQ(yes, (Lines{"message 292 \"Exclui Registro ?\"", "show Ed_CODIPRO \"P002\""}));
  EXPECT_EQ(productsOnFile(), raw({product("P002", "Porca")}));
  // Index 2 is the inventory of P002, the one that must survive.
  EXPECT_EQ(recordsOnFile(files::INVENTN()), std::vector<std::string>{inventories[2]});
  EXPECT_EQ(recordsOnFile(files::ESTRUTN()), std::vector<std::string>{structure("P002", "P001")});

  // The only product left: the form is empty afterwards.
  Lines last = only(play(std::string(kOpen) + "answer yes\ntoolbar 3\nshow Ed_CODIPRO\n"), {"show"});
  EXPECT_EQ(last, Lines{"show Ed_CODIPRO \"\""});
  EXPECT_TRUE(productsOnFile().empty());
  EXPECT_TRUE(recordsOnFile(files::INVENTN()).empty());
}

TEST(ProductRegister, DeleteWithAnotherCodeTypedTakesTheProductShownWithItsOwnRecords) {
  ItemsDrive d;
  writeProducts({product("P001", "Arruela"), product("P002", "Porca")});
  std::vector<std::string> inventories = {inventory(2024, 1, "0", "P001", ""), inventory(2024, 1, "0", "P002", "")};
  writeRecords(files::INVENTN(), inventories);
  writeRecords(files::ESTRUTN(), {structure("P001", "P009"), structure("P002", "P009")});
  // P001 is shown; P002 is typed over it.
  Lines got = only(play(std::string(kOpen) + "set Ed_CODIPRO P002\nanswer yes\ntoolbar 3\nshow Ed_CODIPRO\n"),
                   {"message", "show"});
  // The product deleted is P001, the one shown, although P002 stands in the code box. Mixing the
  // two would remove one product and the inventories or structure of the other, so all three files
  // are checked.
  EXPECT_EQ(got, (Lines{"message 292 \"Exclui Registro ?\"", "show Ed_CODIPRO \"P002\""}));
  EXPECT_EQ(productsOnFile(), raw({product("P002", "Porca")}));
  EXPECT_EQ(recordsOnFile(files::INVENTN()), std::vector<std::string>{inventories[1]});
  EXPECT_EQ(recordsOnFile(files::ESTRUTN()), std::vector<std::string>{structure("P002", "P009")});
}

TEST(ProductRegister, DeleteWaitingForALockedInventoryCanGiveUpWithNothingDeleted) {
  ItemsDrive d;
  writeProducts({product("P001", "Arruela")});
  // Two inventories, with the second one held: the delete gets past a free record before it meets
  // the lock, and giving up must leave that first one on file too.
  std::vector<std::string> inventories = {inventory(2024, 1, "0", "P001", ""), inventory(2024, 2, "0", "P001", "")};
  writeRecords(files::INVENTN(), inventories);
  writeRecords(files::ESTRUTN(), {structure("P001", "P009")});
  IndexedFile other(files::INVENTN());
  EXPECT_TRUE(other.OpenUpdate().ok());
  std::string held = inventories[1];
  ASSERT_EQ(other.ReadByKey(held).str(), "00");

  // "yes" confirms the delete and "no" declines to wait for the held inventory.
  Lines got = only(play(std::string(kOpen) + "answer yes\nanswer no\ntoolbar 3\nshow Ed_CODIPRO\nstate Frm_Bloq\n"),
                   {"message", "show", "state"});
  // The product is still shown and Frm_Bloq is hidden again once the user gives up.
  EXPECT_EQ(got,
            (Lines{"message 292 \"Exclui Registro ?\"", "message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                   "show Ed_CODIPRO \"P001\"", "state Frm_Bloq hidden enabled"}));
  // Releases the held inventory before the files are read back.
  other.CloseFile();
  EXPECT_EQ(productsOnFile(), raw({product("P001", "Arruela")}));
  EXPECT_EQ(recordsOnFile(files::INVENTN()), inventories);
  EXPECT_EQ(recordsOnFile(files::ESTRUTN()).size(), 1u);
}

TEST(ProductRegister, BrowsesAlongTheCodeAndTakesTheSearchChoice) {
  ItemsDrive d;
  writeProducts({product("P001", "Arruela"), product("P002", "Porca"), product("P003", "Parafuso")});
  // Going back from the first product and forward from the last stays where it is. In the search
  // the third row is chosen by a double click; the second search is left through Bt_Sair, which
  // must keep P003 and leave the shared key blank.
  Lines got =
      only(play(std::string(kOpen) +
                "toolbar 4\nshow Ed_CODIPRO\ntoolbar 5\ntoolbar 5\nshow Ed_CODIPRO\ntoolbar 5\nshow Ed_CODIPRO\n"
                "toolbar 4\nshow Ed_CODIPRO\n"
                "toolbar 6\nclick Bt_Ok\ndblclick Lv_Consulta 3\nshow Ed_CODIPRO\n"
                "toolbar 6\nclick Bt_Sair\nshow Ed_CODIPRO\nitemshow W-PTN-KEY\n"),
           {"show", "message", "item"});
  EXPECT_EQ(got, (Lines{"show Ed_CODIPRO \"P001\"", "show Ed_CODIPRO \"P003\"", "show Ed_CODIPRO \"P003\"",
                        "show Ed_CODIPRO \"P002\"", "show Ed_CODIPRO \"P003\"", "show Ed_CODIPRO \"P003\"",
                        "item W-PTN-KEY \"                    \""}));
}

TEST(ProductRegister, ImportPanelAndListingOpenFromTheToolbar) {
  ItemsDrive d;
  writeProducts({product("P001", "Arruela")});
  // The import panel is opened twice: once left through Bt_RET, which hides it and gives the
  // toolbar back, and once used to open the Excel import.
  Lines got = only(play(std::string(kOpen) +
                        "toolbar 8\nstate Frm_Importa\nbuttons\nclick Bt_RET\nstate Frm_Importa\nbuttons\n"
                        "toolbar 8\nclick Bt_EXCEL\nclose\nstate Frm_Importa\nstate Frm_KEY\ntoolbar 7\nclose\n"),
                   {"state", "button 1 ", "button 9 ", "button 11 ", "form"});
  // While the panel is open even Sair is off. When the Excel form closes, the panel is already
  // hidden, but the code frame stays disabled, unlike right after the opening.
  EXPECT_EQ(got,
            (Lines{"form \"02-Items\" opened", "state Frm_Importa visible enabled", "button 1 \"Incluir\" disabled",
                   "button 9 \"Salvar\" disabled", "button 11 \"Sair\" disabled", "state Frm_Importa hidden enabled",
                   "button 1 \"Incluir\" enabled", "button 9 \"Salvar\" disabled", "button 11 \"Sair\" enabled",
                   "form \"02-Items-Imp-Excel\" opened", "form \"02-Items-Imp-Excel\" closed",
                   "state Frm_Importa hidden enabled", "state Frm_KEY visible disabled", "form \"02-Items-Lis\" opened",
                   "form \"99-Lib_Formprt\" opened", "form \"99-Lib_Formprt\" closed", "form \"02-Items-Lis\" closed",
                   "form \"02-Items\" closed"}));
}

TEST(ProductRegister, DeleteOfAProductHeldElsewhereFailsWithNothingDeleted) {
  ItemsDrive d;
  writeProducts({product("P001", "Arruela")});
  std::vector<std::string> inventories = {inventory(2024, 1, "0", "P001", "")};
  writeRecords(files::INVENTN(), inventories);
  IndexedFile other(files::PRODUTN());
  testing::Script s;
  s.steps(kOpen);
  // Another user takes the product after the form has shown it, so the form learns of the lock
  // during the delete.
  s.call([&] {
    EXPECT_TRUE(other.OpenUpdate().ok());
    std::string area = data::ProductRecord::key("P001").raw;
    EXPECT_EQ(other.ReadByKey(area).str(), "00");
  });
  s.steps("answer yes\nanswer ok\ntoolbar 3\nshow Ed_CODIPRO\n");
  Lines got = only(s.play().lines, {"message", "show"});
  // There is no offer to try again here, unlike with a held inventory: the delete fails with
  // status 99 and the product stays on the form.
  EXPECT_EQ(got, (Lines{"message 292 \"Exclui Registro ?\"", "message 16 \"Erro 99 exclusão PRODUTN.VLM\"",
                        "show Ed_CODIPRO \"P001\""}));
  other.CloseFile();
  EXPECT_EQ(productsOnFile(), raw({product("P001", "Arruela")}));
  // The inventory must still be there, as a product that could not be deleted keeps its records.
  EXPECT_EQ(recordsOnFile(files::INVENTN()), inventories);
}

// Every program of the library opens its files through the frame: a missing, damaged or locked
// file ends the opening with its message.
TEST(ProductRegister, ProgramsCloseOnAFileThatCannotBeOpened) {
  struct Case {
    const char* program;
    // Damages one file of a complete drive. It runs after the drive is built and before the
    // program opens; the lambdas capture nothing, so they fit a plain function pointer.
    void (*spoil)();
    const char* message;
  } cases[] = {
      {"02-Items", [] { std::filesystem::remove(dataFilePath("PARAMTN")); }, "Arquivo PARAMTN Inexistente !!!"},
      {"02-Items", [] { std::filesystem::remove(dataFilePath("ESTRUTN")); }, "Arquivo ESTRUTN Inexistente !!!"},
      {"02-Items-Lis",
       [] {
         // Rewrites PRODUTN with records of 100 bytes. The file exists but does not match the
         // layout the program expects, which is status 39 and a message other than the one for a
         // file that is gone.
         writeRecords(FileDef{"PRODUTN", 100, {0, 20}, {}}, {});
       },
       "Arquivo PRODUTN Danificado !!! Erro.: 39"},
      {"02-Items-Imp-Excel", [] { std::filesystem::remove(dataFilePath("PRODUTN")); },
       "Arquivo PRODUTN Inexistente !!!"},
      {"02-Items-Imp-ZEP", [] { std::filesystem::remove(dataFilePath("PRODUTN")); }, "Arquivo PRODUTN Inexistente !!!"},
  };
  for (const Case& c : cases) {
    ItemsDrive d;
    c.spoil();
    std::string p = c.program;
    // The answer is queued first because the message comes while the form is still opening.
    Lines got = only(play("answer ok\nopen " + p + " 02-Items.DLL\n"), {"message", "form", "error"});
    EXPECT_EQ(got, (Lines{"form \"" + p + "\" opened", std::string("message 16 \"") + c.message + "\"",
                          "form \"" + p + "\" closed"}));
  }
}

TEST(ProductRegister, AProductThatCannotBeReadIsNamedNotShownEmpty) {
  ItemsDrive d;
  writeProducts({product("P001", "Arruela")});
  {  // the record cut short, as a damaged file leaves it
    // Goes to the database beneath the record file directly, to leave a record shorter than its
    // layout. The key is untouched, so the product is still found and it is the reading that
    // fails.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dataFilePath("PRODUTN").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE records SET data = substr(data, 1, 100)", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the form opens the same file.
    sqlite3_close(db);
  }
  Lines got = only(play(std::string("answer ok\n") + kOpen + "show Ed_CODIPRO\n"), {"message", "show"});
  // The status in the message is 98 and the boxes stay empty. Without the message this would look
  // like a register with no products.
  EXPECT_EQ(got, (Lines{"message 16 \"Erro 98 leitura PRODUTN.VLM\"", "show Ed_CODIPRO \"\""}));
}

TEST(ProductRegister, ALockedParametersRecordEndsTheOpening) {
  ItemsDrive d;
  // This handle stays open through the whole play, so the parameters are held from before the
  // opening until the test ends.
  IndexedFile params(files::PARAMTN());
  EXPECT_TRUE(params.OpenUpdate().ok());
  std::string area = data::ParamRecord::key().raw;
  ASSERT_EQ(params.ReadByKey(area).str(), "00");
  Lines got = only(play(std::string("answer ok\n") + kOpen), {"message"});
  // No question to try again: one message, and the opening is over.
  EXPECT_EQ(got, Lines{"message 16 \"Arquivo de Parâmetros sendo acessado !!!\""});
}

// Right after opening both frames are on: a code confirmed there starts an include without the
// Incluir button, and Enter presses the confirm button only while it has the focus.
TEST(ProductRegister, EnterConfirmsOnlyOnTheButtonAndTheOpenedFormTakesANewCode) {
  ItemsDrive d;
  writeProducts({product("P001", "Arruela")});
  testing::Script s;
  // Enter in the code box must not confirm the code; the call after it finds still one product on
  // file.
  s.steps(std::string(kOpen) + "set Ed_CODIPRO P100\nkey Ed_CODIPRO Enter\n");
  s.call([] { EXPECT_EQ(productsOnFile().size(), 1u); });
  // Enter on the button itself does confirm, and P100 is written.
  s.steps("key Bt_KEY Enter\nbuttons\n");
  s.call([] {
    // Opening filled the boxes from P001 and no Incluir cleared them, so the new record takes its
    // description, unit and type instead of starting out fresh.
    data::ProductRecord p100 = product("P100", "Arruela", "UN", "04");  // the data boxes as they stood
    EXPECT_EQ(productsOnFile(), raw({product("P001", "Arruela"), p100}));
  });
  Lines got = only(s.play().lines, {"button 1 ", "button 9 ", "button 10 ", "message", "error"});
  // Salvar is on, but Incluir stays enabled and Cancelar disabled, because the include did not
  // start from the toolbar.
  EXPECT_EQ(got,
            (Lines{"button 1 \"Incluir\" enabled", "button 9 \"Salvar\" enabled", "button 10 \"Cancelar\" disabled"}));
}

}  // namespace
}  // namespace vlm::items::test
