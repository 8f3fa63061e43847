// The component list of the structure register: the item panel's three modes and the menu's
// delete, the rows kept in step with the record's slots, the limit of 99 and the panel's checks.
#include <gtest/gtest.h>

#include "common/forms/forms.h"
#include "common/text/text.h"
#include "modules/recipes/tests/recipestest.h"

namespace vlm::recipes::test {
namespace {

// Drives the register through scripted steps: a test writes the product and structure files, opens
// the form, presses Alterar (toolbar 2) and works on the list and the item panel. The transcript
// tells what the screen showed, and after a save (toolbar 9) components() tells what the file
// holds. Comparing both catches a row and its slot drifting apart.
const char* kAlter = "open 04-Recipes 04-Recipes.DLL\ntoolbar 2\n";

// Row i gets a quantity of i units, kept in millionths, and a loss of i hundredths, while the
// codes go round from C1 to C5. Row 97 is thus C2 with 97000000 and 97, as (97 - 1) % 5 + 1 is 2.
// The quantities tell rows with the same code apart. N1 is a product but never a component here,
// so an N1 row can only come from the test's steps.
void sample(int components) {
  writeProducts({product("P100", "Mesa"), product("C1", "Um"), product("C2", "Dois"), product("C3", "Tres"),
                 product("C4", "Quatro"), product("C5", "Cinco"), product("N1", "Novo", "KG")});
  std::vector<Component> list;
  for (int i = 1; i <= components; ++i) list.push_back({"C" + std::to_string((i - 1) % 5 + 1), i * 1000000, i});
  writeStructures({structure("P100", list)});
}

// The Código column of every row, and the Item column as it should read 1 to n.
Lines codes(const Lines& transcript) {
  Lines out;
  int n = 0;
  for (const std::string& l : only(transcript, {"row Lv_Consulta"})) {
    ++n;
    // For the third row the prefix is row Lv_Consulta 3 "3" ", so both the row's position and its
    // Item column must equal the count. What follows, up to the next quote, is the code.
    std::string head = "row Lv_Consulta " + std::to_string(n) + " \"" + std::to_string(n) + "\" \"";
    EXPECT_EQ(l.rfind(head, 0), 0u) << l;
    out.push_back(l.substr(head.size(), l.find('"', head.size()) - head.size()));
  }
  return out;
}

TEST(RecipesComponents, InsertAlterAndDeleteKeepRowsAndSlotsInStep) {
  // A stored entry reads code, quantity in millionths and loss in hundredths, so 0,5 and 1,25
  // typed for N1 become 500000 and 125. In the third case only the code of row 2 is altered, and
  // its quantity and loss must stay.
  struct Case {
    const char* steps;
    Lines rows;
    Lines stored;
  } cases[] = {
      {"pick Lv_Consulta 3\nmenu Menu_Inserir\nshow Cm_FLAG\nshow Ds_EST-INDICE\nset Ed_EST-CODIPRS N1\n"
       "set Ed_EST-QUANTID 0,5\nset Ed_EST-PERCPER 1,25\nclick Bt_Confirma\n",
       {"C1", "C2", "N1", "C3", "C4", "C5"},
       {"C1|1000000|1", "C2|2000000|2", "N1|500000|125", "C3|3000000|3", "C4|4000000|4", "C5|5000000|5"}},
      {"pick Lv_Consulta 1\nmenu Menu_Excluir\n",
       {"C2", "C3", "C4", "C5"},
       {"C2|2000000|2", "C3|3000000|3", "C4|4000000|4", "C5|5000000|5"}},
      {"pick Lv_Consulta 5\nmenu Menu_Excluir\npick Lv_Consulta 2\nmenu Menu_Alterar\nset Ed_EST-CODIPRS N1\n"
       "click Bt_Confirma\n",
       {"C1", "N1", "C3", "C4"},
       {"C1|1000000|1", "N1|2000000|2", "C3|3000000|3", "C4|4000000|4"}},
      // The same component may come twice; the panel's fields start blank after a cancel.
      {"pick Lv_Consulta 1\nmenu Menu_Adicionar\nshow Ds_EST-INDICE\nset Ed_EST-CODIPRS C1\nclick Bt_Excitem\n"
       "pick Lv_Consulta 1\nmenu Menu_Adicionar\nshow Ed_EST-CODIPRS\nset Ed_EST-CODIPRS C1\n"
       "set Ed_EST-QUANTID 7\nclick Bt_Confirma\n",
       {"C1", "C2", "C3", "C4", "C5", "C1"},
       {"C1|1000000|1", "C2|2000000|2", "C3|3000000|3", "C4|4000000|4", "C5|5000000|5", "C1|7000000|0"}},
  };
  for (const Case& c : cases) {
    // The files are written anew for each case, because the save at the end of a case changes
    // P100.
    RecipesDrive d;
    sample(5);
    Lines got = play(std::string(kAlter) + c.steps + "list Lv_Consulta\ntoolbar 9\n");
    EXPECT_EQ(only(got, {"message", "error"}), Lines{}) << c.steps;
    EXPECT_EQ(codes(got), c.rows) << c.steps;
    EXPECT_EQ(components("P100"), c.stored) << c.steps;
  }
  // The first case runs again without the save, to look at what the panel and the new row show:
  // the mode, the index of the row picked, and the description and unit taken from product N1.
  RecipesDrive d;
  sample(5);
  Lines got = only(play(std::string(kAlter) + cases[0].steps + "list Lv_Consulta\n"), {"show", "row Lv_Consulta 3"});
  EXPECT_EQ(got, (Lines{"show Cm_FLAG \"INSERIR\"", "show Ds_EST-INDICE \"3\"",
                        row("Lv_Consulta", 3, {"3", "N1", "Novo", "KG", "        0,500000", "1,25"})}));
}

// A full list refuses the right click, the add and the insert, which gives the three limit
// messages, but row 4 can still be altered. Deleting row 99 leaves 98 rows and so room for one
// insert. N1 goes in at row 98 and pushes the old row 98 down to 99.
TEST(RecipesComponents, NinetyNineRowsAreTheLimit) {
  RecipesDrive d;
  sample(99);
  const std::string limit = "message 48 \"Limite de 99 itens preenchidos na estrutura !!!\"";
  Lines got = play(std::string(kAlter) +
                   "answer ok\nrightclick Lv_Consulta\nstate Frm_Linha\npick Lv_Consulta 4\nanswer ok\n"
                   "menu Menu_Adicionar\nanswer ok\nmenu Menu_Inserir\nstate Frm_Linha\nmenu Menu_Alterar\n"
                   "set Ed_EST-QUANTID 9\nclick Bt_Confirma\npick Lv_Consulta 99\nmenu Menu_Excluir\n"
                   "pick Lv_Consulta 98\nmenu Menu_Inserir\nset Ed_EST-CODIPRS N1\nset Ed_EST-QUANTID 1\n"
                   "click Bt_Confirma\nlist Lv_Consulta\ntoolbar 9\n");
  EXPECT_EQ(only(got, {"message", "state", "error"}),
            (Lines{limit, "state Frm_Linha hidden enabled", limit, limit, "state Frm_Linha hidden enabled"}));
  Lines stored = components("P100");
  // Stops the test here if the count is wrong, since the indexes below would run past the end.
  // They count from 0: stored[97] is row 98.
  ASSERT_EQ(stored.size(), 99u);
  EXPECT_EQ(stored[3], "C4|9000000|4");
  EXPECT_EQ(stored[96], "C2|97000000|97");
  EXPECT_EQ(stored[97], "N1|1000000|0");
  EXPECT_EQ(stored[98], "C3|98000000|98");
}

// A refusal must leave the panel open in its mode, with the focus on the field to correct. A
// quantity of 0,00009 would be 90 in the record's millionths, yet it is expected to be refused
// just as a blank one is.
TEST(RecipesComponents, ThePanelRefusesWhatCannotBeAComponent) {
  struct Case {
    const char* fields;
    const char* message;
    const char* focus;
  } cases[] = {
      {"set Ed_EST-QUANTID 1\n", "Código inválido !!!", "Ed_EST-CODIPRS"},
      {"set Ed_EST-CODIPRS C1\n", "Quantidade inválida !!!", "Ed_EST-QUANTID"},
      {"set Ed_EST-CODIPRS C1\nset Ed_EST-QUANTID 0,00009\n", "Quantidade inválida !!!", "Ed_EST-QUANTID"},
      {"set Ed_EST-CODIPRS P100\nset Ed_EST-QUANTID 1\n", "Produto não pode fazer parte da própria estrutura !!!",
       "Ed_EST-CODIPRS"},
  };
  for (const Case& c : cases) {
    RecipesDrive d;
    sample(1);
    testing::Script s;
    steps(s, std::string(kAlter) + "pick Lv_Consulta 1\nmenu Menu_Adicionar\n" + c.fields +
                 "answer ok\nclick Bt_Confirma\nstate Frm_Linha\nshow Cm_FLAG\nbuttons\n");
    // The focus is read from the form inside the script, while the panel is still open after the
    // refusal.
    s.step([&](forms::Form& f) { EXPECT_EQ(f.GetFocus(), c.focus) << c.fields; });
    // Salvar and Cancelar must stay disabled as long as the panel is open, so a structure cannot
    // be saved with a row half entered.
    Lines got = only(play(s), {"message", "state", "show", "button 9", "button 10", "error"});
    EXPECT_EQ(got,
              (Lines{std::string("message 48 \"") + c.message + "\"", "state Frm_Linha visible enabled",
                     "show Cm_FLAG \"ADICIONAR\"", "button 9 \"Salvar\" disabled", "button 10 \"Cancelar\" disabled"}))
        << c.fields;
  }
}

// With two rows in the list the panel offers index 3, the place after the last one. The data frame
// is disabled behind it, so the list cannot be changed while the panel is open.
TEST(RecipesComponents, TheRightClickWorksOnlyOnAListBeingEdited) {
  RecipesDrive d;
  sample(2);
  // Browsing (after an alter was cancelled): nothing; editing with no row selected: the panel at once,
  // where Enter leads from field to field.
  testing::Script s;
  // Toolbar 10 cancels the first alter, so the first right click meets a list that is only
  // browsed; the second toolbar 2 opens it for editing again.
  steps(s,
        "open 04-Recipes 04-Recipes.DLL\ntoolbar 2\ntoolbar 10\nrightclick Lv_Consulta\nstate Frm_Linha\n"
        "toolbar 2\nrightclick Lv_Consulta\nstate Frm_Linha\nshow Cm_FLAG\nshow Ds_EST-INDICE\n"
        "state Frm_Dados2\nkey Ed_EST-CODIPRS Enter\n");
  s.step([](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "Ed_EST-QUANTID"); });
  Lines got = play(s);
  EXPECT_EQ(only(got, {"state", "show", "error"}),
            (Lines{"state Frm_Linha hidden enabled", "state Frm_Linha visible enabled", "show Cm_FLAG \"ADICIONAR\"",
                   "show Ds_EST-INDICE \"3\"", "state Frm_Dados2 visible disabled"}));
}

// Takes the smallest quantity, 1 millionth, and the largest that 13 digits hold through the
// screen's text and back to the file. X9 has no product: its row shows the status text in place of
// a description, and the structure can still be saved.
TEST(RecipesComponents, AStructureLoadedAndSavedKeepsItsDigits) {
  RecipesDrive d;
  writeProducts({product("P100", "Mesa"), product("C1", "Um")});
  writeStructures({structure("P100", {{"C1", 1, 9999}, {"X9", 9999999999999, 0}})});
  Lines got = play(std::string(kAlter) + "list Lv_Consulta\ntoolbar 9\n");
  EXPECT_EQ(only(got, {"row", "message", "error"}),
            (Lines{row("Lv_Consulta", 1, {"1", "C1", "Um", "UN", "        0,000001", "99,99"}),
                   row("Lv_Consulta", 2, {"2", "X9", "Produto inexistente !!!", "", "9.999.999,999999", "0,00"})}));
  EXPECT_EQ(components("P100"), (Lines{"C1|1|9999", "X9|9999999999999|0"}));
}

// The panel has to show all six decimals, because the confirm takes the quantity back from its
// text: 1123456 shown as 1,12 would come back as 1120000. The loss of 1250, shown as 12,50, must
// survive the change of code too.
TEST(RecipesComponents, AlteringARowKeepsTheQuantityItWasNotAskedToChange) {
  RecipesDrive d;
  writeProducts({product("P100", "Mesa"), product("C1", "Um"), product("C2", "Dois")});
  writeStructures({structure("P100", {{"C1", 1123456, 1250}})});
  Lines got = play(std::string(kAlter) +
                   "pick Lv_Consulta 1\nmenu Menu_Alterar\nshow Ed_EST-QUANTID\nset Ed_EST-CODIPRS C2\n"
                   "click Bt_Confirma\nlist Lv_Consulta\ntoolbar 9\n");
  EXPECT_EQ(only(got, {"show", "row", "message", "error"}),
            (Lines{"show Ed_EST-QUANTID \"1,123456\"",
                   row("Lv_Consulta", 1, {"1", "C2", "Dois", "UN", "        1,123456", "12,50"})}));
  EXPECT_EQ(components("P100"), Lines{"C2|1123456|1250"});
}

}  // namespace
}  // namespace vlm::recipes::test
