// The structure register driven as a user would: opening and browsing, the include with its
// key-only record, the save checks, alter under a lock, delete, the searches, the import panel.
#include <gtest/gtest.h>

#include <memory>

#include "common/data/datafiles.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/recipes/tests/recipestest.h"

namespace vlm::recipes::test {
namespace {

const char* kOpen = "open 04-Recipes 04-Recipes.DLL\n";

// The structures are given out of key order (P100, P500, P300), so browsing in key order cannot be
// mistaken for the order of writing. P200 and P400 are products without a structure, free for the
// include tests, and the component P999 has no product.
void sample() {
  writeProducts({product("P100", "Mesa de jantar"), product("P200", "Tampo de madeira", "PC"),
                 product("P300", "Perna de mesa", "PC"), product("P400", "Parafuso", "UN"),
                 product("P500", "Cadeira")});
  writeStructures({structure("P100", {{"P200", 1000000, 0}, {"P300", 4000000, 250}, {"P999", 12500, 0}}),
                   structure("P500", {{"P400", 8000000, 500}}), structure("P300", {{"P400", 2000000, 0}})});
}

// The toolbar numbers in the steps are the button numbers listed below: 4 goes back and 5 goes
// forward. Going back from P100 stays on P100, and going forward from P500 stays on P500, both
// without a message. The last step back gives P300, so the extra press at the end did not move the
// position.
TEST(RecipesRegister, OpensOnTheFirstStructureAndBrowsesInKeyOrder) {
  RecipesDrive d;
  sample();
  Lines got = only(
      play(std::string(kOpen) + "buttons\nstate Frm_KEY\nshow Ed_EST-CODIPRO\nshow Ds_PRO-DESCRIC\nlist Lv_Consulta\n"
                                "toolbar 4\nshow Ed_EST-CODIPRO\ntoolbar 5\nshow Ed_EST-CODIPRO\nlist Lv_Consulta\n"
                                "toolbar 5\nshow Ed_EST-CODIPRO\ntoolbar 5\nshow Ed_EST-CODIPRO\ntoolbar 4\n"
                                "show Ed_EST-CODIPRO\n"),
      {"show", "row", "button", "state", "message", "error"});
  EXPECT_EQ(got, (Lines{"button 1 \"Incluir\" enabled",
                        "button 2 \"Alterar\" enabled",
                        "button 3 \"Excluir\" enabled",
                        "button 4 \"Anterior\" enabled",
                        "button 5 \"Próximo\" enabled",
                        "button 6 \"Pesquisa\" enabled",
                        "button 7 \"Imprimir\" enabled",
                        "button 8 \"Importar\" enabled",
                        "button 9 \"Salvar\" disabled",
                        "button 10 \"Cancelar\" disabled",
                        "button 11 \"Sair\" enabled",
                        "state Frm_KEY visible enabled",
                        "show Ed_EST-CODIPRO \"P100\"",
                        "show Ds_PRO-DESCRIC \"Mesa de jantar\"",
                        row("Lv_Consulta", 1, {"1", "P200", "Tampo de madeira", "PC", "        1,000000", "0,00"}),
                        row("Lv_Consulta", 2, {"2", "P300", "Perna de mesa", "PC", "        4,000000", "2,50"}),
                        row("Lv_Consulta", 3, {"3", "P999", "Produto inexistente !!!", "", "        0,012500", "0,00"}),
                        "show Ed_EST-CODIPRO \"P100\"",
                        "show Ed_EST-CODIPRO \"P300\"",
                        row("Lv_Consulta", 1, {"1", "P400", "Parafuso", "UN", "        2,000000", "0,00"}),
                        "show Ed_EST-CODIPRO \"P500\"",
                        "show Ed_EST-CODIPRO \"P500\"",
                        "show Ed_EST-CODIPRO \"P300\""}));
}

// Browsing, alter and delete on an empty file do nothing and raise no message, so the script needs
// no answers. Salvar still being disabled shows that the alter did not start an edit.
TEST(RecipesRegister, AnEmptyFileOpensOnNothing) {
  RecipesDrive d;
  writeProducts({product("P100", "Mesa")});
  Lines got = only(play(std::string(kOpen) + "toolbar 5\ntoolbar 4\ntoolbar 2\ntoolbar 3\nshow Ed_EST-CODIPRO\n"
                                             "list Lv_Consulta\nbuttons\n"),
                   {"show", "row", "button 2", "button 9", "message", "error"});
  EXPECT_EQ(got, (Lines{"show Ed_EST-CODIPRO \"\"", "button 2 \"Alterar\" enabled", "button 9 \"Salvar\" disabled"}));
}

// The include has two stages. Confirming the key writes a record that holds just the key and swaps
// the enabled frame from Frm_KEY to Frm_Dados2; Salvar later fills in the components. Salvar is
// disabled until the key is taken, while Cancelar is available from the start.
TEST(RecipesRegister, ConfirmingANewKeyWritesItAtOnceAndSaveCompletesIt) {
  RecipesDrive d;
  sample();
  Lines got = only(play(std::string(kOpen) +
                        "toolbar 1\nbuttons\nstate Frm_KEY\nstate Frm_Dados2\n"
                        "set Ed_EST-CODIPRO P200\nkey Ed_EST-CODIPRO Enter\nshow Ds_PRO-DESCRIC\nkey Bt_KEY Enter\n"
                        "state Frm_KEY\nstate Frm_Dados2\nbuttons\n"),
                   {"show", "button", "state", "message", "error"});
  EXPECT_EQ(got, (Lines{"button 1 \"Incluir\" disabled",     "button 2 \"Alterar\" disabled",
                        "button 3 \"Excluir\" disabled",     "button 4 \"Anterior\" disabled",
                        "button 5 \"Próximo\" disabled",     "button 6 \"Pesquisa\" disabled",
                        "button 7 \"Imprimir\" disabled",    "button 8 \"Importar\" disabled",
                        "button 9 \"Salvar\" disabled",      "button 10 \"Cancelar\" enabled",
                        "button 11 \"Sair\" disabled",       "state Frm_KEY visible enabled",
                        "state Frm_Dados2 visible disabled", "show Ds_PRO-DESCRIC \"Tampo de madeira\"",
                        "state Frm_KEY visible disabled",    "state Frm_Dados2 visible enabled",
                        "button 1 \"Incluir\" disabled",     "button 2 \"Alterar\" disabled",
                        "button 3 \"Excluir\" disabled",     "button 4 \"Anterior\" disabled",
                        "button 5 \"Próximo\" disabled",     "button 6 \"Pesquisa\" disabled",
                        "button 7 \"Imprimir\" disabled",    "button 8 \"Importar\" disabled",
                        "button 9 \"Salvar\" enabled",       "button 10 \"Cancelar\" enabled",
                        "button 11 \"Sair\" disabled"}));
  // Closed before saving: the key-only record stays on file.
  EXPECT_EQ(structuresOnFile().size(), 4u);
  // In key order the new P200 stands second, after P100. Comparing raw bytes with a fresh record
  // shows that nothing but the key was filled in.
  EXPECT_EQ(structuresOnFile()[1].raw, data::StructureRecord::fresh("P200").raw);

  // The second session adds a line to a new P400 and closes without Salvar. The product's
  // description and unit appear on leaving the code box, and the typed 1,5 and 5 are listed as
  // 1,500000 and 5,00.
  got = only(play(std::string(kOpen) +
                  "toolbar 1\nset Ed_EST-CODIPRO P400\nclick Bt_KEY\nrightclick Lv_Consulta\nstate Frm_Linha\n"
                  "show Cm_FLAG\nshow Ds_EST-INDICE\nset Ed_EST-CODIPRS P300\nkey Ed_EST-CODIPRS Tab\n"
                  "show Ds_PRO-DESCITE\nshow Ds_PRO-UNIDITE\nset Ed_EST-QUANTID 1,5\nset Ed_EST-PERCPER 5\n"
                  "click Bt_Confirma\nstate Frm_Linha\nlist Lv_Consulta\n"),
             {"show", "row", "state", "message", "error"});
  EXPECT_EQ(got, (Lines{"state Frm_Linha visible enabled", "show Cm_FLAG \"ADICIONAR\"", "show Ds_EST-INDICE \"1\"",
                        "show Ds_PRO-DESCITE \"Perna de mesa\"", "show Ds_PRO-UNIDITE \"PC\"",
                        "state Frm_Linha hidden enabled",
                        row("Lv_Consulta", 1, {"1", "P300", "Perna de mesa", "PC", "        1,500000", "5,00"})}));
  // Closing still leaves what LERKEY wrote; Salvar writes the components.
  EXPECT_EQ(components("P400"), Lines{});
  // The three sample structures plus the key-only P200 and P400 make five. The count matters
  // because components() also returns an empty list for a structure that is not on file.
  EXPECT_EQ(structuresOnFile().size(), 5u);
}

// The filter "button 1 " ends in a blank so that buttons 10 and 11 do not match it.
TEST(RecipesRegister, AKeyConfirmedWithoutIncluirIsWrittenButTakesNoComponents) {
  RecipesDrive d;
  sample();
  // The form opens with its key frame on: a code confirmed there is written at once, with the
  // toolbar left as it was and no include under way. The components of the structure shown
  // (P100's) do not go into the new one.
  Lines got = only(play(std::string(kOpen) +
                        "set Ed_EST-CODIPRO P200\nclick Bt_KEY\nbuttons\nlist Lv_Consulta\nrightclick Lv_Consulta\n"
                        "state Frm_Linha\nanswer ok\ntoolbar 9\ntoolbar 5\nshow Ed_EST-CODIPRO\n"),
                   {"button 1 ", "button 9", "button 10", "row", "state", "show", "message", "error"});
  // No row line appears, so P100's components have left the list, and the right click does not
  // open Frm_Linha. Salvar is enabled but refuses the empty structure. Próximo then gives P300,
  // the key after P200, so browsing continues from the new record.
  EXPECT_EQ(got, (Lines{"button 1 \"Incluir\" enabled", "button 9 \"Salvar\" enabled",
                        "button 10 \"Cancelar\" disabled", "state Frm_Linha hidden enabled",
                        "message 48 \"Estrutura sem itens!!!\"", "show Ed_EST-CODIPRO \"P300\""}));
  // Four records show that P200 was written, which the empty component list in the next check
  // could not tell by itself.
  EXPECT_EQ(structuresOnFile().size(), 4u);
  EXPECT_EQ(components("P200"), Lines{});
}

// The first case steps back from P600 to P500; the second picks P100, row 1 of the search. Both
// expect the components the sample stored, so a save under the wrong key would show up either in
// P600 or in the structure shown.
TEST(RecipesRegister, AStructureShownAfterAConfirmedKeyIsTheOneSaved) {
  // A new key confirmed right after opening, then another structure shown: Salvar writes the
  // structure shown under its own key, and the new one keeps no components.
  struct Case {
    const char* show;
    const char* shown;
    Lines components;
  } cases[] = {
      {"toolbar 4\n", "P500", {"P400|8000000|500"}},
      // The search meets the new structure, which this form holds, last: No ends its list there.
      {"toolbar 6\nanswer no\nclick Bt_OK\npick Lv_Consulta 1\nkey Lv_Consulta Enter\n",
       "P100",
       {"P200|1000000|0", "P300|4000000|250", "P999|12500|0"}},
  };
  for (const Case& c : cases) {
    RecipesDrive d;
    sample();
    // P600 must be a product on file, or its key would be refused. The whole list is written again
    // because writeProducts replaces the file.
    std::vector<data::ProductRecord> products = {product("P100", "Mesa de jantar"), product("P200", "Tampo", "PC"),
                                                 product("P300", "Perna", "PC"),    product("P400", "Parafuso"),
                                                 product("P500", "Cadeira"),        product("P600", "Banco")};
    writeProducts(products);
    // Messages are left out of the filter since the search case raises the lock question and the
    // other does not.
    Lines got = only(play(std::string(kOpen) + "set Ed_EST-CODIPRO P600\nclick Bt_KEY\n" + c.show +
                          "show Ed_EST-CODIPRO\ntoolbar 9\n"),
                     {"show", "error"});
    EXPECT_EQ(got, Lines{std::string("show Ed_EST-CODIPRO \"") + c.shown + "\""}) << c.show;
    EXPECT_EQ(components("P600"), Lines{}) << c.show;
    EXPECT_EQ(components(c.shown), c.components) << c.show;
  }
}

// Salvar on an empty list is refused but leaves the include open, so the same session goes on to
// add lines and save. A component without a product is reported and still accepted: the script
// fills in its quantity and loss and confirms it.
TEST(RecipesRegister, SaveWritesTheListAndBrowsingGoesOn) {
  RecipesDrive d;
  sample();
  Lines got =
      only(play(std::string(kOpen) + "toolbar 1\nset Ed_EST-CODIPRO P200\nclick Bt_KEY\nanswer ok\ntoolbar 9\n"
                                     "rightclick Lv_Consulta\nset Ed_EST-CODIPRS P400\nset Ed_EST-QUANTID 0,000100\n"
                                     "click Bt_Confirma\nrightclick Lv_Consulta\nset Ed_EST-CODIPRS P999\nanswer ok\n"
                                     "set Ed_EST-QUANTID 1.234.567,5\nset Ed_EST-PERCPER 99,99\nclick Bt_Confirma\n"
                                     "toolbar 9\nbuttons\nshow Ed_EST-CODIPRO\nlist Lv_Consulta\n"),
           {"show Ed_", "row", "button 1 ", "button 9", "message", "error"});
  // The unknown component has an empty description in the list here, not the "Produto inexistente
  // !!!" shown for a structure read from file.
  EXPECT_EQ(got, (Lines{"message 48 \"Estrutura sem itens!!!\"", "message 64 \"Produto inexistente !!!\"",
                        "button 1 \"Incluir\" enabled", "button 9 \"Salvar\" disabled", "show Ed_EST-CODIPRO \"P200\"",
                        row("Lv_Consulta", 1, {"1", "P400", "Parafuso", "UN", "        0,000100", "0,00"}),
                        row("Lv_Consulta", 2, {"2", "P999", "", "", "1.234.567,500000", "99,99"})}));
  // Read back in stored units: 0,000100 is 100 millionths, 1.234.567,5 is 1234567500000, and a
  // loss of 99,99 is 9999 hundredths.
  EXPECT_EQ(components("P200"), (Lines{"P400|100|0", "P999|1234567500000|9999"}));
}

// The two refusals leave the key box in different states: a code that already has a structure
// stays in it, while a code without a product is cleared. In both cases the key frame stays
// enabled for another try.
TEST(RecipesRegister, KeyConfirmationsThatAreRefused) {
  struct Case {
    const char* code;
    Lines expected;
  } cases[] = {
      {"P100",
       {"message 64 \"Registro já existente !!!\"", "show Ed_EST-CODIPRO \"P100\"", "state Frm_KEY visible enabled"}},
      {"X1", {"message 64 \"Produto inexistente !!!\"", "show Ed_EST-CODIPRO \"\"", "state Frm_KEY visible enabled"}},
  };
  for (const Case& c : cases) {
    RecipesDrive d;
    sample();
    std::vector<data::StructureRecord> before = structuresOnFile();
    Lines got = only(play(std::string(kOpen) + "toolbar 1\nset Ed_EST-CODIPRO " + c.code +
                          "\nanswer ok\nclick Bt_KEY\nshow Ed_EST-CODIPRO\nstate Frm_KEY\n"),
                     {"show", "state", "message", "error"});
    EXPECT_EQ(got, c.expected) << c.code;
    // A refused key must not leave a key-only record behind, so the count has to be the one taken
    // before the script.
    ASSERT_EQ(structuresOnFile().size(), before.size()) << c.code;
  }
}

// Checking for an existing key reads that record, and a lock left on it would block other
// workstations. The second handle reads P100 for update while the form is still open, which
// succeeds only if the lock is gone.
TEST(RecipesRegister, TheStructureMetByAConfirmationIsNotLeftLocked) {
  RecipesDrive d;
  sample();
  testing::Script s;
  s.steps(std::string(kOpen) + "toolbar 1\nset Ed_EST-CODIPRO P100\nanswer ok\nclick Bt_KEY\n");
  s.call([] {
    IndexedFile other(files::ESTRUTN());
    ASSERT_EQ(other.OpenUpdate().str(), "00");
    std::string area = data::StructureRecord::key("P100").raw;
    EXPECT_EQ(other.ReadByKey(area).str(), "00");
  });
  // The result is checked here because this test compares no transcript lines.
  EXPECT_TRUE(s.play().ok);
}

// The script moves to P300 before the include, so that returning to the structure shown before can
// be told apart from returning to the first one, P100.
TEST(RecipesRegister, CancelUndoesTheIncludeAndShowsTheStructureBeforeIt) {
  RecipesDrive d;
  sample();
  Lines got = only(
      play(std::string(kOpen) + "toolbar 5\ntoolbar 1\nset Ed_EST-CODIPRO P200\nclick Bt_KEY\ntoolbar 10\nbuttons\n"
                                "show Ed_EST-CODIPRO\nstate Frm_KEY\nstate Frm_Dados2\n"),
      {"show", "state", "button 1 ", "button 10", "message", "error"});
  EXPECT_EQ(got,
            (Lines{"button 1 \"Incluir\" enabled", "button 10 \"Cancelar\" disabled", "show Ed_EST-CODIPRO \"P300\"",
                   "state Frm_KEY visible disabled", "state Frm_Dados2 visible enabled"}));
  // Back at the three sample structures: Cancelar deleted the record that confirming the key had
  // written.
  EXPECT_EQ(structuresOnFile().size(), 3u);
  // Cancelled before its key was taken: nothing to delete, and the data frame stays off.
  got = only(play(std::string(kOpen) + "toolbar 1\ntoolbar 10\nshow Ed_EST-CODIPRO\nstate Frm_Dados2\n"),
             {"show", "state", "message", "error"});
  EXPECT_EQ(got, (Lines{"show Ed_EST-CODIPRO \"P100\"", "state Frm_Dados2 visible disabled"}));
}

// Bt_CarEst loads another structure's components as a template before the key is given. Row 2 of
// the search is P300, which contains P500, and the new structure is then given the key P500, so it
// contains itself. The key box stays empty after the template is loaded, so the code still has to
// be typed.
TEST(RecipesRegister, SaveChecksRefuseAndKeepTheEditState) {
  RecipesDrive d;
  sample();
  // This replaces the sample's structures. The components named by code alone take the defaults of
  // Component: quantity 1,000000 and no loss.
  writeStructures({structure("P100", {{"P200"}}), structure("P300", {{"P400"}, {"P500"}})});
  // A template holding the new structure's own product is written at the key, refused at save.
  Lines got = only(
      play(std::string(kOpen) + "toolbar 1\nclick Bt_CarEst\nclick Bt_OK\npick Lv_Consulta 2\ndblclick Lv_Consulta 2\n"
                                "show Ed_EST-CODIPRO\nlist Lv_Consulta\nset Ed_EST-CODIPRO P500\nclick Bt_KEY\n"
                                "answer ok\ntoolbar 9\nbuttons\n"),
      {"show Ed_", "row", "button 9", "message", "error"});
  EXPECT_EQ(got, (Lines{"show Ed_EST-CODIPRO \"\"",
                        row("Lv_Consulta", 1, {"1", "P400", "Parafuso", "UN", "        1,000000", "0,00"}),
                        row("Lv_Consulta", 2, {"2", "P500", "Cadeira", "UN", "        1,000000", "0,00"}),
                        "message 48 \"O Produto P500                 não pode fazer parte da própria estrutura !!!\"",
                        "button 9 \"Salvar\" enabled"}));
  // With a template loaded, confirming the key writes the components together with the key. The
  // refused save does not take them away, so they are on file although Salvar raised its message.
  EXPECT_EQ(components("P500"), (Lines{"P400|1000000|0", "P500|1000000|0"}));
}

TEST(RecipesRegister, AlterHoldsTheLockAndCancelShowsTheStoredStructure) {
  RecipesDrive d;
  sample();
  testing::Script s;
  s.steps(std::string(kOpen) + "toolbar 2\nstate Frm_KEY\nstate Frm_Dados2\npick Lv_Consulta 1\nmenu Menu_Excluir\n");
  // The call runs between two script steps, with the form open and in its alter. The second handle
  // stands in for another workstation, and status 99 is what it gets for a record held elsewhere,
  // on reading as well as on deleting.
  s.call([] {
    IndexedFile other(files::ESTRUTN());
    ASSERT_EQ(other.OpenUpdate().str(), "00");
    std::string area = data::StructureRecord::key("P100").raw;
    EXPECT_EQ(other.ReadByKey(area).str(), "99");
    EXPECT_EQ(other.DeleteRecord(area).str(), "99");
  });
  s.steps("list Lv_Consulta\ntoolbar 10\nlist Lv_Consulta\n");
  // After Cancelar the same read succeeds, so the lock went with the edit and not with the closing
  // of the form.
  s.call([] {
    IndexedFile other(files::ESTRUTN());
    ASSERT_EQ(other.OpenUpdate().str(), "00");
    std::string area = data::StructureRecord::key("P100").raw;
    EXPECT_EQ(other.ReadByKey(area).str(), "00");
  });
  Lines got = only(s.play().lines, {"state", "row", "message", "error"});
  EXPECT_EQ(got,
            (Lines{"state Frm_KEY visible disabled", "state Frm_Dados2 visible enabled",
                   row("Lv_Consulta", 1, {"1", "P300", "Perna de mesa", "PC", "        4,000000", "2,50"}),
                   row("Lv_Consulta", 2, {"2", "P999", "Produto inexistente !!!", "", "        0,012500", "0,00"}),
                   row("Lv_Consulta", 1, {"1", "P200", "Tampo de madeira", "PC", "        1,000000", "0,00"}),
                   row("Lv_Consulta", 2, {"2", "P300", "Perna de mesa", "PC", "        4,000000", "2,50"}),
                   row("Lv_Consulta", 3, {"3", "P999", "Produto inexistente !!!", "", "        0,012500", "0,00"})}));
}

// The form opens showing P100, and P500 is typed over it before Alterar. The line opened for
// change must carry P500's stored values, 8,000000 and 5,00.
TEST(RecipesRegister, AlterSavesTheStructureReadWhateverTheKeyBoxHeld) {
  RecipesDrive d;
  sample();
  // Opened with its key frame on: a code typed over the shown one is what the alter reads.
  Lines got =
      only(play(std::string(kOpen) + "set Ed_EST-CODIPRO P500\ntoolbar 2\nshow Ed_EST-CODIPRO\npick Lv_Consulta 1\n"
                                     "menu Menu_Alterar\nshow Cm_FLAG\nshow Ed_EST-CODIPRS\nshow Ed_EST-QUANTID\n"
                                     "show Ed_EST-PERCPER\nset Ed_EST-QUANTID 3\nclick Bt_Confirma\ntoolbar 9\n"),
           {"show", "message", "error"});
  EXPECT_EQ(got, (Lines{"show Ed_EST-CODIPRO \"P500\"", "show Cm_FLAG \"ALTERAR\"", "show Ed_EST-CODIPRS \"P400\"",
                        "show Ed_EST-QUANTID \"8,000000\"", "show Ed_EST-PERCPER \"5,00\""}));
  // The quantity alone was retyped: 3 becomes 3000000 and the loss of 500 is kept.
  EXPECT_EQ(components("P500"), Lines{"P400|3000000|500"});
  // P100, which was on screen when the code was typed, must keep its three components.
  EXPECT_EQ(components("P100").size(), 3u);
}

TEST(RecipesRegister, AnAlterThatCannotReadItsStructureStaysInBrowse) {
  RecipesDrive d;
  sample();
  // The handle is shared because the lock is taken inside a script call but has to last through
  // the later steps and be closed by the test itself.
  auto other = std::make_shared<IndexedFile>(files::ESTRUTN());
  testing::Script s;
  // Altered and cancelled once, the form browses with its data frame on and its key frame off.
  s.steps(std::string(kOpen) + "toolbar 2\ntoolbar 10\n");
  // The lock is taken after the form has shown P100, so it is the alter that meets it and not the
  // opening.
  s.call([other] {
    ASSERT_EQ(other->OpenUpdate().str(), "00");
    std::string area = data::StructureRecord::key("P100").raw;
    ASSERT_EQ(other->ReadByKey(area).str(), "00");
  });
  // Given up, the register is not left half in an alter: the list takes no right click.
  steps(s, "answer yes\nanswer no\ntoolbar 2\nbuttons\nrightclick Lv_Consulta\nstate Frm_Linha\n");
  // Two answers give two questions: Yes tries again, No gives up. Afterwards Alterar is enabled,
  // Salvar is disabled and the line frame stays hidden, as in browsing.
  Lines got = only(play(s), {"button 2", "button 9", "state", "message", "error"});
  EXPECT_EQ(got, (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                        "message 36 \"Registro sendo acessado. Tenta novamente ?\"", "button 2 \"Alterar\" enabled",
                        "button 9 \"Salvar\" disabled", "state Frm_Linha hidden enabled"}));
  // The lock has to be released before the second script rewrites the structures file.
  other->CloseFile();
  // Deleted by another workstation since it was shown.
  testing::Script t;
  t.steps(std::string(kOpen));
  // The file is rewritten with P300 alone while the form still shows P100. Alterar then reports
  // the missing record and leaves P100 in the key box.
  t.call([] { writeStructures({structure("P300", {{"P400"}})}); });
  t.steps("answer ok\ntoolbar 2\nbuttons\nshow Ed_EST-CODIPRO\n");
  got = only(t.play().lines, {"button 2", "show", "message", "error"});
  EXPECT_EQ(got, (Lines{"message 64 \"Registro inexistente !!!\"", "button 2 \"Alterar\" enabled",
                        "show Ed_EST-CODIPRO \"P100\""}));
}

// The script moves to P500, the last key. Answering No keeps it; after Yes the form shows P100,
// the lowest key, and not P300, which was next to the deleted one.
TEST(RecipesRegister, DeleteAsksThenShowsTheLowestKey) {
  RecipesDrive d;
  sample();
  Lines got = only(play(std::string(kOpen) +
                        "toolbar 5\ntoolbar 5\nanswer no\ntoolbar 3\nshow Ed_EST-CODIPRO\nanswer yes\ntoolbar 3\n"
                        "show Ed_EST-CODIPRO\n"),
                   {"show", "message", "error"});
  EXPECT_EQ(got, (Lines{"message 292 \"Exclui Registro ?\"", "show Ed_EST-CODIPRO \"P500\"",
                        "message 292 \"Exclui Registro ?\"", "show Ed_EST-CODIPRO \"P100\""}));
  ASSERT_EQ(structuresOnFile().size(), 2u);
  // Two records remain, and P300 in second place shows that P500 was the one removed.
  EXPECT_EQ(structuresOnFile()[1].codiprod(), pad("P300", 20));

  // A structure held by another workstation is not deleted, also when another code is typed over
  // it (the structure shown is the one deleted); the last structure leaves the form empty.
  auto other = std::make_shared<IndexedFile>(files::ESTRUTN());
  testing::Script s;
  s.steps(std::string(kOpen));
  s.call([other] {
    ASSERT_EQ(other->OpenUpdate().str(), "00");
    std::string area = data::StructureRecord::key("P100").raw;
    ASSERT_EQ(other->ReadByKey(area).str(), "00");
  });
  // Two answers go with each attempt: Yes to the question and OK to the error. In the second
  // attempt P300 is typed over the shown P100. P300 is not locked, so getting error 99 again
  // proves that the delete still aims at P100.
  s.steps("answer yes\nanswer ok\ntoolbar 3\nset Ed_EST-CODIPRO P300\nanswer yes\nanswer ok\ntoolbar 3\n");
  got = only(s.play().lines, {"message", "error"});
  EXPECT_EQ(got, (Lines{"message 292 \"Exclui Registro ?\"", "message 16 \"Erro 99 exclusão ESTRUTN.VLM\"",
                        "message 292 \"Exclui Registro ?\"", "message 16 \"Erro 99 exclusão ESTRUTN.VLM\""}));
  // The other handle is closed so that its lock does not affect the writing and deleting that
  // follow.
  other->CloseFile();
  EXPECT_EQ(structuresOnFile().size(), 2u);
  // With a single structure on file, deleting it leaves no lowest key to show: the key box is
  // empty and the list has no rows.
  writeStructures({structure("P100", {{"P200"}})});
  got = only(play(std::string(kOpen) + "answer yes\ntoolbar 3\nshow Ed_EST-CODIPRO\nlist Lv_Consulta\n"),
             {"show", "row", "error"});
  EXPECT_EQ(got, Lines{"show Ed_EST-CODIPRO \"\""});
  EXPECT_TRUE(structuresOnFile().empty());
}

// The search lists structures in key order, so row 3 is P500. Leaving a second search with
// Bt_LSair changes nothing, and Próximo stays on P500 because it is the last key, which shows that
// browsing continues from the structure chosen in the search.
TEST(RecipesRegister, TheToolbarSearchShowsTheChosenStructure) {
  RecipesDrive d;
  sample();
  Lines got = only(play(std::string(kOpen) +
                        "toolbar 6\nclick Bt_OK\npick Lv_Consulta 3\nkey Lv_Consulta Enter\nshow Ed_EST-CODIPRO\n"
                        "toolbar 6\nclick Bt_LSair\nshow Ed_EST-CODIPRO\ntoolbar 5\nshow Ed_EST-CODIPRO\n"),
                   {"show Ed_", "form", "message", "error"});
  EXPECT_EQ(got, (Lines{"form \"04-Recipes\" opened", "form \"99-Pes_Estruturas\" opened",
                        "form \"99-Pes_Estruturas\" closed", "show Ed_EST-CODIPRO \"P500\"",
                        "form \"99-Pes_Estruturas\" opened", "form \"99-Pes_Estruturas\" closed",
                        "show Ed_EST-CODIPRO \"P500\"", "show Ed_EST-CODIPRO \"P500\"", "form \"04-Recipes\" closed"}));
}

// Row 4 of the product search is P400, which has no structure yet, so its key can be confirmed.
// That has to happen before the right click, since the line frame opens only with an edit under
// way. The second search then fills the component's code, description and unit from row 2, P200.
TEST(RecipesRegister, TheProductSearchesFillTheKeyAndTheComponent) {
  RecipesDrive d;
  sample();
  Lines got = only(
      play(std::string(kOpen) + "toolbar 1\nclick Bt_PesqPro\nclick Bt_Ok\npick Lv_Consulta 4\ndblclick Lv_Consulta 4\n"
                                "show Ed_EST-CODIPRO\nshow Ds_PRO-DESCRIC\nclick Bt_KEY\nrightclick Lv_Consulta\n"
                                "click Bt_PesqBus\nclick Bt_Ok\npick Lv_Consulta 2\ndblclick Lv_Consulta 2\n"
                                "show Ed_EST-CODIPRS\nshow Ds_PRO-DESCITE\nshow Ds_PRO-UNIDITE\n"),
      {"show", "message", "error"});
  EXPECT_EQ(got,
            (Lines{"show Ed_EST-CODIPRO \"P400\"", "show Ds_PRO-DESCRIC \"Parafuso\"", "show Ed_EST-CODIPRS \"P200\"",
                   "show Ds_PRO-DESCITE \"Tampo de madeira\"", "show Ds_PRO-UNIDITE \"PC\""}));
}

// Sair is off too while the panel is open, so Bt_RET or one of the two imports is the way out.
// Afterwards the key frame is disabled, although it was enabled when the form opened.
TEST(RecipesRegister, TheImportPanelTurnsTheToolbarOffUntilItIsLeft) {
  RecipesDrive d;
  sample();
  Lines got = only(play(std::string(kOpen) + "toolbar 8\nstate Frm_Importa\nbuttons\nclick Bt_RET\n"
                                             "state Frm_Importa\nbuttons\nstate Frm_KEY\n"),
                   {"state", "button 1 ", "button 8", "button 9", "button 11", "error"});
  EXPECT_EQ(got,
            (Lines{"state Frm_Importa visible enabled", "button 1 \"Incluir\" disabled",
                   "button 8 \"Importar\" disabled", "button 9 \"Salvar\" disabled", "button 11 \"Sair\" disabled",
                   "state Frm_Importa hidden enabled", "button 1 \"Incluir\" enabled", "button 8 \"Importar\" enabled",
                   "button 9 \"Salvar\" disabled", "button 11 \"Sair\" enabled", "state Frm_KEY visible disabled"}));
  // Choosing an import also leaves the panel: Importar is enabled again without Bt_RET. The ZEP
  // import closes by itself after reporting the file it cannot find, so the script needs an answer
  // but no close step, unlike the Excel form and the listing.
  got = only(play(std::string(kOpen) + "toolbar 8\nanswer ok\nclick Bt_ZEP\nbuttons\ntoolbar 8\nclick Bt_EXCEL\n"
                                       "close\nstate Frm_Importa\ntoolbar 7\nclose\n"),
             {"form", "message", "button 8", "state", "error"});
  // The form lines show the nesting: 99-Lib_Formprt opens and closes inside the listing, and the
  // listing closes before the register does.
  EXPECT_EQ(got,
            (Lines{"form \"04-Recipes\" opened", "form \"04-Recipes-Imp-ZEP\" opened",
                   "message 16 \"Arquivo PRODUTO Inexistente !!!\"", "form \"04-Recipes-Imp-ZEP\" closed",
                   "button 8 \"Importar\" enabled", "form \"04-Recipes-Imp-Excel\" opened",
                   "form \"04-Recipes-Imp-Excel\" closed", "state Frm_Importa hidden enabled",
                   "form \"04-Recipes-Lis\" opened", "form \"99-Lib_Formprt\" opened", "form \"99-Lib_Formprt\" closed",
                   "form \"04-Recipes-Lis\" closed", "form \"04-Recipes\" closed"}));
}

}  // namespace
}  // namespace vlm::recipes::test
