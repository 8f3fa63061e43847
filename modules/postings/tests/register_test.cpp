// The postings register as a user drives it: the opening position and browsing, the toolbar and
// frames of each state, the type rules, the save checks in order, the records saved, replaced and
// deleted, the searches, the locks of another workstation and the openings that fail.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>

#include "common/data/datafiles.h"
#include "common/data/productrecord.h"
#include "common/forms/forms.h"
#include "common/items/items.h"
#include "common/records/faultvfs.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/postings/tests/postingstest.h"

namespace vlm::postings::test {
namespace {

// Starts the scripts below. Where opening the form raises a message, the answer step has to stand
// before this one.
const std::string kOpen = "open 06-Postings 06-Postings.DLL\n";
// Asks for the nine boxes in the same order in which screen() lists them. Results are compared
// line by line, so a box added or moved here must be added or moved there too.
const std::string kScreen =
    "show Ed_MTN-DATAMOV\nshow Cb_MTN-TIPOMOV\nshow Ed_MTN-CODIPRO\nshow Ds_MTN-DESCPRO\nshow Ed_MTN-CODIDES\n"
    "show Ds_MTN-DESCDES\nshow Ed_MTN-NUMEROP\nshow Ed_MTN-QUANTID\nshow Ed_MTN-DATAFIN\n";

// Builds the transcript lines that kScreen produces. The values are the text as displayed, already
// formatted: a quantity is "25,0000" and a date "10/06/2022", not the digits held in the record.
Lines screen(const char* date, const char* type, const char* code, const char* desc, const char* dest,
             const char* destDesc, const char* op, const char* qty, const char* end) {
  Lines out;
  const char* boxes[] = {"Ed_MTN-DATAMOV", "Cb_MTN-TIPOMOV", "Ed_MTN-CODIPRO", "Ds_MTN-DESCPRO", "Ed_MTN-CODIDES",
                         "Ds_MTN-DESCDES", "Ed_MTN-NUMEROP", "Ed_MTN-QUANTID", "Ed_MTN-DATAFIN"};
  const char* values[] = {date, type, code, desc, dest, destDesc, op, qty, end};
  for (int i = 0; i < 9; ++i) out.push_back("show " + std::string(boxes[i]) + " \"" + values[i] + "\"");
  return out;
}
// Joins blocks in the order given, so the expected transcript reads in the same sequence as the
// script steps.
Lines concat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A cleared screen still has type 01 in the combo; the other eight boxes are blank.
const Lines kEmpty = screen("", "01-Movimentação Interna", "", "", "", "", "", "", "");

// In key order: 10/06/2022, 25/12/2023, then two of 31/01/2024 (types 01 and 03).
const data::PostingRecord kD = posting(20220610, "05", "OP2", "P003", "", 250000);
// The quantity 12345678 is in ten-thousandths and shows as 1.234,5678. The end date 05/01/2024 is
// written 5012024 without its leading zero, because a C++ integer literal that starts with 0 is
// read as octal and would silently be another number.
const data::PostingRecord kA = posting(20231225, "02", "OP1", "P001", "", 12345678, 5012024);
const data::PostingRecord kB = posting(20240131, "01", "", "P002", "P003", 15000);
// P999 is not in PRODUTN, so this posting covers a stored code whose product has no record. Its
// quantity of 1 is the smallest step and shows as 0,0001.
const data::PostingRecord kC = posting(20240131, "03", "OP7", "P999", "", 1);
const Lines kShowD = screen("10/06/2022", "05-Industrialização em 3º (Insumos Consumidos)", "P003", "Arruela lisa", "",
                            "", "OP2", "25,0000", "");
const Lines kShowA = screen("25/12/2023", "02-Itens Produzidos (OP´s)", "P001", "Parafuso M6", "", "", "OP1",
                            "1.234,5678", "05/01/2024");
const Lines kShowB = screen("31/01/2024", "01-Movimentação Interna", "P002", "Porca sextavada", "P003", "Arruela lisa",
                            "", "1,5000", "");
const Lines kShowC =
    screen("31/01/2024", "03-Insumos Consumidos", "P999", "*** Inexistente ***", "", "", "OP7", "0,0001", "");

// Character i of the string stands for toolbar button i + 1, the number that the toolbar steps
// use. "1111111001" is browsing, with Salvar and Cancelar disabled; "0000000110" is including,
// with just those two enabled.
Lines buttonStates(const char* on) {
  const char* names[] = {"Incluir",  "Excluir",  "Anterior", "Próximo",  "Pesquisa",
                         "Imprimir", "Importar", "Salvar",   "Cancelar", "Sair"};
  Lines out;
  for (int i = 0; i < 10; ++i)
    out.push_back("button " + std::to_string(i + 1) + " \"" + names[i] + "\"" +
                  (on[i] == '1' ? " enabled" : " disabled"));
  return out;
}

class RegisterTest : public ::testing::Test {
 protected:
  // The key is reached through a function and not through the fixture, so a value left by an
  // earlier test in the same process could carry over. Blanking it at the full key width gives
  // each test the same start.
  void SetUp() override { wMtnKey() = std::string(data::PostingRecord::kKeyWidth, ' '); }
  PostingsDrive drive;
};

// kD is written last but has the earliest date, so the sequence shown must come from the key and
// not from the order of writing. From kC the script goes back through kB and kA to kD, then
// forward to kA. The filter keeps messages, so the expected list also proves that neither end of
// the file raises one.
TEST_F(RegisterTest, OpensOnTheLatestPostingAndBrowsesAlongTheKey) {
  writePostings({kA, kB, kC, kD});
  const Lines got = only(play(kOpen + kScreen + "toolbar 4\n" + kScreen +  // Próximo on the highest key: nothing
                              "toolbar 3\n" + kScreen + "toolbar 3\n" + kScreen + "toolbar 3\n" + kScreen +
                              "toolbar 3\n" + kScreen +  // Anterior on the lowest: nothing
                              "toolbar 4\n" + kScreen + "itemshow W-MTN-KEY\n"),
                         {"show", "message", "item"});
  EXPECT_EQ(
      got, concat({kShowC, kShowC, kShowB, kShowA, kShowD, kShowD, kShowA, {"item W-MTN-KEY \"" + kA.chave() + "\""}}));
}

// Going back from the latest posting meets types 03, 01 and 02 in turn, which gives three
// different frame patterns. The product frame stays visible and just its caption changes.
TEST_F(RegisterTest, TheFramesFollowTheTypeOfThePostingShown) {
  writePostings({kA, kB, kC});
  const std::string frames = "show Frm_CODIPRO\nstate Frm_CODIDES\nstate Frm_NUMEROP\nstate Frm_DATAFIN\n";
  const Lines got = only(play(kOpen + frames + "toolbar 3\n" + frames + "toolbar 3\n" + frames), {"show", "state"});
  // The digits of on stand for destination, OP and end date, in that order: "100" is type 01,
  // "011" type 02 and "010" type 03.
  auto block = [](const char* caption, const char* on) {
    const char* names[] = {"Frm_CODIDES", "Frm_NUMEROP", "Frm_DATAFIN"};
    Lines out = {"show Frm_CODIPRO \"" + std::string(caption) + "\""};
    for (int i = 0; i < 3; ++i)
      out.push_back("state " + std::string(names[i]) + " visible " + (on[i] == '1' ? "enabled" : "disabled"));
    return out;
  };
  EXPECT_EQ(got, concat({block(" Componente/Insumo", "010"), block(" Produto (Origem)", "100"),
                         block(" Item Produzido", "011")}));
}

// Anterior, Próximo and Excluir find no posting to act on and must stay silent; a delete question
// would appear as an extra message line. Cancelar after Incluir has no earlier posting to return
// to, so the screen is cleared again.
TEST_F(RegisterTest, AnEmptyFileOpensClearedAndNothingMoves) {
  const Lines got =
      only(play(kOpen + kScreen + "toolbar 3\ntoolbar 4\ntoolbar 2\n" + kScreen + "toolbar 1\ntoolbar 9\n" + kScreen),
           {"show", "message"});
  EXPECT_EQ(got, concat({kEmpty, kEmpty, kEmpty}));
}

// The toolbar is the same after opening and after Cancelar, but the data frame is not: it is
// enabled when the form has just opened and disabled once browsing resumes. While the import panel
// is open the ten buttons are disabled, so the way back to the register is through the panel's own
// buttons.
TEST_F(RegisterTest, ToolbarAndDataFrameFollowTheState) {
  writePostings({kA});
  const std::string states = "buttons\nstate Frm_Dados\n";
  const Lines got = only(play(kOpen + states +                                  // opened
                              "toolbar 1\n" + states +                          // include
                              "toolbar 9\n" + states +                          // browse
                              "toolbar 7\n" + states + "state Frm_Importa\n" +  // import panel
                              "click Bt_ZEP\n" + states + "state Frm_Importa\n" + "toolbar 7\nclick Bt_RET\n" + states),
                         {"button", "state"});
  const std::string enabled = "state Frm_Dados visible enabled", disabled = "state Frm_Dados visible disabled";
  EXPECT_EQ(got, concat({buttonStates("1111111001"),
                         {enabled},
                         buttonStates("0000000110"),
                         {enabled},
                         buttonStates("1111111001"),
                         {disabled},
                         buttonStates("0000000000"),
                         {disabled},
                         {"state Frm_Importa visible enabled"},
                         buttonStates("1111111001"),
                         {disabled},
                         {"state Frm_Importa hidden enabled"},
                         buttonStates("1111111001"),
                         {disabled}}));
}

// The form starts an inclusion under type 01, so fromOne can type a destination at once, while
// fromTwo first moves to type 02 to open the OP and end date. Choosing type 03 after fromTwo keeps
// OP5 but blanks 02/03/2024; type 04 keeps both; type 01 blanks both. The product code survives
// each change.
TEST_F(RegisterTest, TheTypeClearsAndClosesWhatItDoesNotUse) {
  const std::string fromOne = "set Ed_MTN-CODIDES P003\n";
  const std::string fromTwo = "combo Cb_MTN-TIPOMOV 2\nset Ed_MTN-NUMEROP OP5\nset Ed_MTN-DATAFIN 02/03/2024\n";
  struct Case {
    // A reference, so the strings it is bound to must outlive the table; fromOne and fromTwo are
    // declared before it for that reason.
    const std::string& typed;  // under type 01 or 02
    int item;                  // then chosen
    const char* caption;
    const char* dest;
    const char* op;
    const char* end;
    const char* frames;  // Frm_CODIDES, Frm_NUMEROP, Frm_DATAFIN: 1 enabled
  } cases[] = {
      {fromOne, 2, " Item Produzido", "", "", "", "011"},
      {fromOne, 3, " Componente/Insumo", "", "", "", "010"},
      {fromOne, 5, " Insumo", "", "", "", "010"},
      {fromTwo, 1, " Produto (Origem)", "", "", "", "100"},
      {fromTwo, 3, " Componente/Insumo", "", "OP5", "", "010"},
      {fromTwo, 4, " Item Produzido", "", "OP5", "02/03/2024", "011"},
      {fromTwo, 5, " Insumo", "", "OP5", "", "010"},
  };
  auto st = [](const char* frame, char on) {
    return std::string("state ") + frame + " visible " + (on == '1' ? "enabled" : "disabled");
  };
  for (const Case& c : cases) {
    // A fresh drive per case, so that no case depends on what the one before it left.
    PostingsDrive d;
    const Lines got = only(play(kOpen + "toolbar 1\nset Ed_MTN-CODIPRO P001\n" + c.typed + "combo Cb_MTN-TIPOMOV " +
                                std::to_string(c.item) +
                                "\nshow Frm_CODIPRO\nshow Ed_MTN-CODIPRO\nshow Ed_MTN-CODIDES\nshow Ed_MTN-NUMEROP\n"
                                "show Ed_MTN-DATAFIN\nstate Frm_CODIDES\nstate Frm_NUMEROP\nstate Frm_DATAFIN\n"),
                           {"show", "state"});
    EXPECT_EQ(got, (Lines{"show Frm_CODIPRO \"" + std::string(c.caption) + "\"", "show Ed_MTN-CODIPRO \"P001\"",
                          "show Ed_MTN-CODIDES \"" + std::string(c.dest) + "\"",
                          "show Ed_MTN-NUMEROP \"" + std::string(c.op) + "\"",
                          "show Ed_MTN-DATAFIN \"" + std::string(c.end) + "\"", st("Frm_CODIDES", c.frames[0]),
                          st("Frm_NUMEROP", c.frames[1]), st("Frm_DATAFIN", c.frames[2])}))
        << c.typed << " then item " << c.item;
  }
}

// Going from type 02 to 01 and back reopens the OP frame, but the old values are gone: clearing
// empties the boxes and does not just hide their content.
TEST_F(RegisterTest, TypeChangedBackLeavesWhatWasClearedBlank) {
  const Lines got = only(play(kOpen + "toolbar 1\ncombo Cb_MTN-TIPOMOV 2\nset Ed_MTN-NUMEROP OP5\n"
                                      "set Ed_MTN-DATAFIN 02/03/2024\ncombo Cb_MTN-TIPOMOV 1\ncombo Cb_MTN-TIPOMOV 2\n"
                                      "show Ed_MTN-NUMEROP\nshow Ed_MTN-DATAFIN\nstate Frm_NUMEROP\n"),
                         {"show", "state"});
  EXPECT_EQ(got, (Lines{"show Ed_MTN-NUMEROP \"\"", "show Ed_MTN-DATAFIN \"\"", "state Frm_NUMEROP visible enabled"}));
}

// The checks run in this order: date, product, then destination for type 01, or OP and, for types
// 02 and 04, end date, and last the quantity. Some rows break two rules to prove it: 29/02/2023
// together with code XX reports the date, and P777 without a quantity reports the destination
// code.
TEST_F(RegisterTest, SaveChecksStopAtTheFirstFailureWithTheFocusInItsField) {
  struct Case {
    const char* steps;  // after Incluir
    const char* message;
    const char* focus;
  } cases[] = {
      {"set Ed_MTN-CODIPRO P001\nset Ed_MTN-QUANTID 1\n", "Data inválida !!!", "Ed_MTN-DATAMOV"},
      {"set Ed_MTN-DATAMOV 31/04/2024\nset Ed_MTN-CODIPRO P001\nset Ed_MTN-QUANTID 1\n", "Data inválida !!!",
       "Ed_MTN-DATAMOV"},
      {"set Ed_MTN-DATAMOV 29/02/2023\nset Ed_MTN-CODIPRO P001\nset Ed_MTN-QUANTID 1\n", "Data inválida !!!",
       "Ed_MTN-DATAMOV"},
      {"set Ed_MTN-DATAMOV 29/02/2023\nset Ed_MTN-CODIPRO XX\n", "Data inválida !!!", "Ed_MTN-DATAMOV"},
      {"set Ed_MTN-DATAMOV 01/03/2024\nset Ed_MTN-QUANTID 1\n", "Código inválido !!!", "Ed_MTN-CODIPRO"},
      {"set Ed_MTN-DATAMOV 01/03/2024\nset Ed_MTN-CODIPRO P009\nset Ed_MTN-CODIDES P001\n", "Código inválido !!!",
       "Ed_MTN-CODIPRO"},
      {"set Ed_MTN-DATAMOV 01/03/2024\nset Ed_MTN-CODIPRO p001\nset Ed_MTN-CODIDES P001\n", "Código inválido !!!",
       "Ed_MTN-CODIPRO"},  // codes are kept as typed: "p001" is not on file
      {"set Ed_MTN-DATAMOV 01/03/2024\nset Ed_MTN-CODIPRO P001\nset Ed_MTN-QUANTID 1\n", "Código inválido !!!",
       "Ed_MTN-CODIDES"},  // type 01 without a destination
      {"set Ed_MTN-DATAMOV 01/03/2024\nset Ed_MTN-CODIPRO P001\nset Ed_MTN-CODIDES P777\n", "Código inválido !!!",
       "Ed_MTN-CODIDES"},
      {"combo Cb_MTN-TIPOMOV 2\nset Ed_MTN-DATAMOV 01/03/2024\nset Ed_MTN-CODIPRO P001\nset Ed_MTN-QUANTID 1\n",
       "Número de OP inválida !!!", "Ed_MTN-NUMEROP"},
      {"combo Cb_MTN-TIPOMOV 4\nset Ed_MTN-DATAMOV 01/03/2024\nset Ed_MTN-CODIPRO P001\nset Ed_MTN-NUMEROP 7\n"
       "set Ed_MTN-QUANTID 1\n",
       "Data da Finalização da OP inválida !!!", "Ed_MTN-DATAFIN"},
      {"combo Cb_MTN-TIPOMOV 2\nset Ed_MTN-DATAMOV 01/03/2024\nset Ed_MTN-CODIPRO P001\nset Ed_MTN-NUMEROP 7\n"
       "set Ed_MTN-DATAFIN 31/02/2024\nset Ed_MTN-QUANTID 1\n",
       "Data da Finalização da OP inválida !!!", "Ed_MTN-DATAFIN"},
      {"combo Cb_MTN-TIPOMOV 3\nset Ed_MTN-DATAMOV 01/03/2024\nset Ed_MTN-CODIPRO P001\nset Ed_MTN-NUMEROP 7\n",
       "Quantidade inválida !!!", "Ed_MTN-QUANTID"},
      {"combo Cb_MTN-TIPOMOV 3\nset Ed_MTN-DATAMOV 01/03/2024\nset Ed_MTN-CODIPRO P001\nset Ed_MTN-NUMEROP 7\n"
       "set Ed_MTN-QUANTID -5\n",
       "Quantidade inválida !!!", "Ed_MTN-QUANTID"},  // never stored without its sign
  };
  for (const Case& c : cases) {
    PostingsDrive d;
    // A Script object is used in place of a plain string because the focus has to be read by a
    // callback while the form is still open.
    testing::Script s;
    s.steps(kOpen + "toolbar 1\n" + c.steps + "answer ok\ntoolbar 8\nbuttons\n");
    std::string focus;
    // The callback runs during s.play(), not here, so focus is empty until the play has finished,
    // and the variable must live until then.
    s.step([&focus](forms::Form& f) { focus = f.GetFocus(); });
    const testing::Transcript t = s.play();
    ASSERT_TRUE(t.ok) << c.steps << t.text();
    EXPECT_EQ(only(t.lines, {"message"}), Lines{"message 48 \"" + std::string(c.message) + "\""}) << c.steps;
    EXPECT_EQ(focus, c.focus) << c.steps;
    // The form stays in the including state after a refusal, so the user can correct the field and
    // press Salvar again.
    EXPECT_EQ(only(t.lines, {"button"}), buttonStates("0000000110")) << c.steps;
    EXPECT_TRUE(postingsOnFile().empty()) << c.steps;
  }
}

// A product held elsewhere gets a different description from one that does not exist, yet the save
// refuses it with the same message as an unknown code. Blanks typed as the destination count as no
// code, so its description becomes empty and not "*** Inexistente ***".
TEST_F(RegisterTest, ALockedProductIsShownAsSuchAndRefusedAtSave) {
  IndexedFile other(files::PRODUTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  std::string area = data::ProductRecord::key("P002").raw;
  // Reading through a file opened for update holds the record until it is unlocked or the file is
  // closed, so other has to stay open while the script plays.
  ASSERT_EQ(other.ReadByKey(area).str(), "00");
  const Lines got = only(play(kOpen + "toolbar 1\nset Ed_MTN-DATAMOV 01/03/2024\nset Ed_MTN-CODIPRO P002\n"
                                      "set Ed_MTN-CODIDES P009\nkey Ed_MTN-CODIDES Tab\nshow Ds_MTN-DESCPRO\n"
                                      "show Ds_MTN-DESCDES\nset Ed_MTN-CODIDES \\s\\s\nkey Ed_MTN-CODIDES Tab\n"
                                      "show Ds_MTN-DESCDES\nanswer ok\ntoolbar 8\n"),
                         {"show", "message"});
  EXPECT_EQ(got, (Lines{"show Ds_MTN-DESCPRO \"*** Sendo Acessado ***\"", "show Ds_MTN-DESCDES \"*** Inexistente ***\"",
                        "show Ds_MTN-DESCDES \"\"", "message 48 \"Código inválido !!!\""}));
}

// Saving does not leave the including state, so three postings follow one another after a single
// Incluir. The third sets no type: the cleared screen is back on type 01, which is why it needs a
// destination.
TEST_F(RegisterTest, SavingWritesThePostingAndClearsTheScreenForTheNext) {
  testing::Script s;
  s.steps(kOpen +
          "toolbar 1\n"
          "set Ed_MTN-DATAMOV 25/12/2023\ncombo Cb_MTN-TIPOMOV 2\nset Ed_MTN-CODIPRO P001\nset Ed_MTN-NUMEROP OP1\n"
          "set Ed_MTN-DATAFIN 05/01/2024\nset Ed_MTN-QUANTID 1234,5678\ntoolbar 8\n" +
          kScreen + "buttons\nstate Frm_Dados\n");
  std::string focus;
  s.step([&focus](forms::Form& f) { focus = f.GetFocus(); });
  // Type 03 with an OP and no end date; type 01 with its destination; the smallest quantity.
  s.steps(
      "set Ed_MTN-DATAMOV 25/12/2023\ncombo Cb_MTN-TIPOMOV 3\nset Ed_MTN-CODIPRO P002\nset Ed_MTN-NUMEROP OP1\n"
      "set Ed_MTN-QUANTID 0,0001\ntoolbar 8\n"
      "set Ed_MTN-DATAMOV 31/01/2024\nset Ed_MTN-CODIPRO P002\nset Ed_MTN-CODIDES P003\nset Ed_MTN-QUANTID 1,5\n"
      "toolbar 8\n");
  const testing::Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // No message line is expected, so a save that succeeds is silent.
  EXPECT_EQ(only(t.lines, {"show", "message", "button", "state"}),
            concat({kEmpty, buttonStates("0000000110"), {"state Frm_Dados visible enabled"}}));
  EXPECT_EQ(focus, "Ed_MTN-DATAMOV");
  // The order is that of the key and not of saving: the date comes first, then the type, so type
  // 03 follows type 02 on 25/12/2023.
  EXPECT_EQ(postingsOnFile(),
            raw({posting(20231225, "02", "OP1", "P001", "", 12345678, 5012024),
                 posting(20231225, "03", "OP1", "P002", "", 1), posting(20240131, "01", "", "P002", "P003", 15000)}));
  // As the other writers read it: date year first, end date day first, reserves of the register.
  const std::string first = postingsOnFile().front();
  // The key fills the first 65 bytes and opens with the date. The quantity takes 11 digits from
  // offset 65, the end date 8 digits from offset 76, and the rest starts at 84: 92 zeros and 100
  // spaces, which makes a record of 276 bytes.
  EXPECT_EQ(first.substr(0, 8), "20231225");
  EXPECT_EQ(first.substr(65, 11), "00012345678");
  EXPECT_EQ(first.substr(76, 8), "05012024");
  EXPECT_EQ(first.substr(84), std::string(92, '0') + std::string(100, ' '));
}

// The OP is part of the key, while the quantity and end date lie after it. Saving OP1 again
// therefore overwrites kA without a question, and OP9 becomes a second record.
TEST_F(RegisterTest, TheSameKeyReplacesAndAnotherOpAddsThenCancelShowsTheLastSaved) {
  writePostings({kA});
  // Repeated before each save because the previous one cleared the date, the type and the product
  // code.
  const std::string type02 = "set Ed_MTN-DATAMOV 25/12/2023\ncombo Cb_MTN-TIPOMOV 2\nset Ed_MTN-CODIPRO P001\n";
  const Lines got =
      only(play(kOpen + "toolbar 1\n" + type02 +
                "set Ed_MTN-NUMEROP OP1\nset Ed_MTN-DATAFIN 07/01/2024\nset Ed_MTN-QUANTID 2\ntoolbar 8\n" + type02 +
                "set Ed_MTN-NUMEROP OP9\nset Ed_MTN-DATAFIN 07/01/2024\nset Ed_MTN-QUANTID 3\n"
                "toolbar 8\ntoolbar 9\nbuttons\nshow Ed_MTN-NUMEROP\nshow Ed_MTN-QUANTID\n"),
           {"show", "message", "button"});
  EXPECT_EQ(got,
            concat({buttonStates("1111111001"), {"show Ed_MTN-NUMEROP \"OP9\"", "show Ed_MTN-QUANTID \"3,0000\""}}));
  EXPECT_EQ(postingsOnFile(), raw({posting(20231225, "02", "OP1", "P001", "", 20000, 7012024),
                                   posting(20231225, "02", "OP9", "P001", "", 30000, 7012024)}));
}

// The script first steps back to kB, so Cancelar returning to kB differs from reloading the latest
// posting, kC. The date typed during the inclusion must not reach the screen or the file.
TEST_F(RegisterTest, CancelWithoutSavingShowsThePostingShownBefore) {
  writePostings({kA, kB, kC});
  const Lines got = only(play(kOpen + "toolbar 3\ntoolbar 1\nset Ed_MTN-DATAMOV 01/01/2020\ntoolbar 9\n" + kScreen),
                         {"show", "message"});
  EXPECT_EQ(got, kShowB);
  EXPECT_EQ(postingsOnFile(), raw({kA, kB, kC}));
}

// A save the file refuses (the posting held elsewhere, a full disk at the write or at its commit)
// is said with its status; nothing changes on file, and the screen is cleared for the next posting.
TEST_F(RegisterTest, ASaveTheFileRefusesIsReportedAndNothingChanges) {
  struct Case {
    const char* what;
    bool held;
    // Has no effect in the row where held is true, since faults are armed just for the other rows.
    faults::Fault fault;
    const char* status;
  } cases[] = {
      {"held by another workstation", true, faults::Fault::DiskFull, "99"},
      {"the disk full at the write", false, faults::Fault::DiskFull, "24"},
      {"the disk full at the commit", false, faults::Fault::AtCommit, "24"},
  };
  faults::installShim();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writePostings({kA});
    IndexedFile other(files::MOVIMTN());
    if (c.held) {
      // Holding kA has two effects: the form asks about it when it opens, and the later save,
      // which has the same key, meets the lock.
      ASSERT_EQ(other.OpenUpdate().str(), "00");
      std::string area = kA.raw;
      ASSERT_EQ(other.ReadByKey(area).str(), "00");
    }
    testing::Script s;
    // The posting on file is the one the form opens on: No leaves the screen cleared.
    s.steps((c.held ? "answer no\n" : "") + kOpen +
            "toolbar 1\nset Ed_MTN-DATAMOV 25/12/2023\ncombo Cb_MTN-TIPOMOV 2\nset Ed_MTN-CODIPRO P001\n"
            "set Ed_MTN-NUMEROP OP1\nset Ed_MTN-DATAFIN 07/01/2024\nset Ed_MTN-QUANTID 2\n");
    // Armed from inside the script, after the form has opened and the fields are filled, so that
    // the failure falls on the save and not on the opening. The 0 lets no write through first.
    if (!c.held) s.call([&] { faults::failWritesAfter(0, c.fault); });
    s.steps("answer ok\ntoolbar 8\nshow Ed_MTN-DATAMOV\nbuttons\n");
    // Writes must work again before the form closes and the file is reopened below, or those steps
    // would meet the same fault.
    s.call([] { faults::stopFailing(); });
    const Lines got = only(play(s), {"show", "message", "button", "error"});
    Lines expected;
    // The retry question belongs to the opening read. The refused save asks nothing and goes
    // straight to the error with its status.
    if (c.held) expected.push_back("message 36 \"Registro sendo acessado. Tenta novamente ?\"");
    expected.push_back("message 16 \"Erro " + std::string(c.status) + " gravação MOVIMTN.VLM\"");
    expected.push_back("show Ed_MTN-DATAMOV \"\"");
    EXPECT_EQ(got, concat({expected, buttonStates("0000000110")}));
    other.CloseFile();
    // A commit that failed leaves its journal behind: the next open puts the file back as it was.
    IndexedFile next(files::MOVIMTN());
    ASSERT_EQ(next.OpenInput().str(), "00");
    EXPECT_EQ(postingsOnFile(), raw({kA}));
  }
}

// After No, kA stays on screen and on file. After Yes, the form goes to the latest posting, kC,
// and not to kB, the neighbour of the deleted one.
TEST_F(RegisterTest, DeleteAsksWithNoAsDefaultThenShowsTheLatestPosting) {
  writePostings({kA, kB, kC, kD});
  const Lines got = only(play(kOpen +
                              "toolbar 3\ntoolbar 3\n"  // on kA
                              "answer no\ntoolbar 2\n" +
                              kScreen +  // No: nothing deleted
                              "answer yes\ntoolbar 2\n" + kScreen + "buttons\n"),
                         {"show", "message", "button"});
  EXPECT_EQ(got, concat({{"message 292 \"Exclui Registro ?\""},
                         kShowA,
                         {"message 292 \"Exclui Registro ?\""},
                         kShowC,
                         buttonStates("1111111001")}));
  EXPECT_EQ(postingsOnFile(), raw({kD, kB, kC}));
}

// The second Excluir has no posting to act on, so the question is expected once, not twice.
TEST_F(RegisterTest, DeletingTheOnlyPostingLeavesTheScreenCleared) {
  writePostings({kA});
  const Lines got = only(play(kOpen + "answer yes\ntoolbar 2\n" + kScreen + "toolbar 2\n"), {"show", "message"});
  EXPECT_EQ(got, concat({{"message 292 \"Exclui Registro ?\""}, kEmpty}));
  EXPECT_TRUE(postingsOnFile().empty());
}

TEST_F(RegisterTest, APostingThatCannotBeReadIsNamedAndTheScreenStays) {
  writePostings({kA, kB, kC});
  {  // kB's record cut short, as a damaged file leaves it
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dataFilePath("MOVIMTN").c_str(), &db), SQLITE_OK);
    // The cast matters because in SQLite a text value never equals a blob: without it the update
    // would match no row and sqlite3_exec would still return SQLITE_OK. Cutting the data to 100
    // bytes leaves the 65-byte key intact, so the record is found but is shorter than its 276
    // bytes.
    const std::string cut =
        "UPDATE records SET data = substr(data, 1, 100) WHERE pk = CAST('" + kB.chave() + "' AS BLOB)";
    ASSERT_EQ(sqlite3_exec(db, cut.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // Opening on kC is unaffected; the damaged record is met when Anterior reaches kB. The error
  // leaves kC displayed.
  const Lines got = only(play(kOpen + "answer ok\ntoolbar 3\n" + kScreen), {"show", "message"});
  EXPECT_EQ(got, concat({{"message 16 \"Erro 98 leitura MOVIMTN.VLM\""}, kShowC}));
}

// The search lists the postings in key order, kD, kA, kB, kC, and pick counts from 1, so row 2 is
// kA and row 3 is kB. Leaving without a choice keeps kA on screen but sets the key to eight zeros
// and 57 spaces, 65 characters that sort before the postings on file, so Próximo then lands on kD.
TEST_F(RegisterTest, ThePostingSearchHandsBackThePostingToShow) {
  writePostings({kA, kB, kC, kD});
  const std::string search = "toolbar 5\nclick Bt_Ok\n";
  const Lines got = only(play(kOpen +
                              // A row clicked, then Sair: that posting comes back.
                              search + "pick Lv_Consulta 2\nclick Bt_Sair\n" + kScreen +
                              // Left without a choice: the screen stays, and Próximo starts from the file's start.
                              search + "click Bt_Sair\n" + kScreen + "itemshow W-MTN-KEY\ntoolbar 4\n" + kScreen +
                              // A double click on a row.
                              search + "pick Lv_Consulta 3\ndblclick Lv_Consulta 3\n" + kScreen),
                         {"show", "message", "item"});
  EXPECT_EQ(got, concat({kShowA, kShowA, {"item W-MTN-KEY \"00000000" + std::string(57, ' ') + "\""}, kShowD, kShowB}));
}

TEST_F(RegisterTest, APostingDeletedElsewhereAfterTheSearchIsNotShownNorDeleted) {
  writePostings({kA, kB, kC, kD});
  testing::Script s;
  s.steps(kOpen + "toolbar 5\nclick Bt_Ok\npick Lv_Consulta 2\n");  // kA
  // Runs while the search window is still open with kA picked, so the record disappears between
  // the choice and the read that should show it.
  s.call([] {
    IndexedFile other(files::MOVIMTN());
    EXPECT_TRUE(other.OpenUpdate().ok());
    EXPECT_TRUE(other.DeleteRecord(kA.raw).ok());
    other.CloseFile();
  });
  s.steps("answer ok\nclick Bt_Sair\n" + kScreen + "itemshow W-MTN-KEY\nanswer yes\ntoolbar 2\n");
  const testing::Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // The key has to return to kC along with the screen. If it stayed on kA, the Excluir that
  // follows would aim at a posting the user is not looking at.
  EXPECT_EQ(only(t.lines, {"show", "message", "item"}), concat({{"message 16 \"Registro inexistente !!!\""},
                                                                kShowC,
                                                                {"item W-MTN-KEY \"" + kC.chave() + "\""},
                                                                {"message 292 \"Exclui Registro ?\""}}));
  // The delete removed the posting on screen, the latest one.
  EXPECT_EQ(postingsOnFile(), raw({kD, kB}));
}

// Yes tries the read again; as the lock is still held the question returns, and No then gives up.
// That makes two identical messages before kC is shown unchanged.
TEST_F(RegisterTest, APostingLockedElsewhereAsksAndNoKeepsTheScreen) {
  writePostings({kA, kB, kC});
  IndexedFile other(files::MOVIMTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  std::string area = kB.raw;
  ASSERT_EQ(other.ReadByKey(area).str(), "00");
  const Lines got = only(play(kOpen + "answer yes\nanswer no\ntoolbar 3\n" + kScreen), {"show", "message"});
  EXPECT_EQ(got, concat({Lines(2, "message 36 \"Registro sendo acessado. Tenta novamente ?\""), kShowC}));
  // Yes once the lock is gone reads it.
  other.UnlockRecord();
  const Lines again = only(play(kOpen + "toolbar 3\n" + kScreen), {"show", "message"});
  EXPECT_EQ(again, kShowB);
}

// Leaving the second search without picking a row must keep P002 and its description. Bt_PesqPro1
// runs the same search but fills the destination, so the two buttons must not write to each
// other's field.
TEST_F(RegisterTest, TheProductSearchFillsTheCodeItHandsBack) {
  const Lines got = only(play(kOpen + "toolbar 1\n"
                                      "click Bt_PesqPro\nclick Bt_Ok\npick Lv_Consulta 2\nclick Bt_Sair\n"
                                      "show Ed_MTN-CODIPRO\nshow Ds_MTN-DESCPRO\n"
                                      "click Bt_PesqPro\nclick Bt_Sair\nshow Ed_MTN-CODIPRO\nshow Ds_MTN-DESCPRO\n"
                                      "click Bt_PesqPro1\nclick Bt_Ok\npick Lv_Consulta 3\nclick Bt_Sair\n"
                                      "show Ed_MTN-CODIDES\nshow Ds_MTN-DESCDES\n"),
                         {"show", "message"});
  EXPECT_EQ(got, (Lines{"show Ed_MTN-CODIPRO \"P002\"", "show Ds_MTN-DESCPRO \"Porca sextavada\"",
                        "show Ed_MTN-CODIPRO \"P002\"", "show Ds_MTN-DESCPRO \"Porca sextavada\"",
                        "show Ed_MTN-CODIDES \"P003\"", "show Ds_MTN-DESCDES \"Arruela lisa\""}));
}

// Enter moves the focus from the date to the type and from the type to the product code. On
// Bt_PesqPro it presses the button instead, which is seen from the name of the form that is then
// in front.
TEST_F(RegisterTest, EnterMovesOnExceptOnASearchButton) {
  testing::Script s;
  std::vector<std::string> focus;
  // Appends to focus at the moment its step is played, so the list records the focus after each
  // Enter and not just the last one.
  auto note = [&focus](forms::Form& f) { focus.push_back(f.GetFocus()); };
  s.steps(kOpen + "toolbar 1\nkey Ed_MTN-DATAMOV Enter\n");
  s.step(note);
  s.steps("key Cb_MTN-TIPOMOV Enter\n");
  s.step(note);
  s.steps("key Bt_PesqPro Enter\n");
  s.step([](forms::Form& f) { EXPECT_EQ(f.name(), "99-Pes_Produtos"); });
  s.steps("click Bt_Sair\n");
  const testing::Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(focus, (std::vector<std::string>{"Cb_MTN-TIPOMOV", "Ed_MTN-CODIPRO"}));
}

// One close step ends both the print form and the report that opened it, the inner one first.
// After the import form closes, its panel is hidden and the browsing toolbar is back. The last
// line, the register's own closing, comes at the end of the script without a step for it.
TEST_F(RegisterTest, TheReportAndTheImportOpenAndTheRegisterGoesOn) {
  writePostings({kA});
  const Lines got = only(play(kOpen + "toolbar 6\nclose\n" + kScreen +
                              "toolbar 7\nclick Bt_EXCEL\nclose\n"
                              "state Frm_Importa\nbuttons\n"),
                         {"form", "show", "state", "button"});
  EXPECT_EQ(got,
            concat({{"form \"06-Postings\" opened", "form \"06-Postings-Lis\" opened", "form \"99-Lib_Formprt\" opened",
                     "form \"99-Lib_Formprt\" closed", "form \"06-Postings-Lis\" closed"},
                    kShowA,
                    {"form \"06-Postings-Imp-Excel\" opened", "form \"06-Postings-Imp-Excel\" closed",
                     "state Frm_Importa hidden enabled"},
                    buttonStates("1111111001"),
                    {"form \"06-Postings\" closed"}}));
}

TEST_F(RegisterTest, OpeningFailuresCloseTheForm) {
  struct Case {
    const char* name;
    // A function, so that dataFilePath is worked out when the case runs, after its own drive has
    // been built, and not when the table is filled.
    std::function<void()> arrange;
    const char* message;
  } cases[] = {
      {"no MOVIMTN", [] { std::filesystem::remove(dataFilePath("MOVIMTN")); }, "Arquivo MOVIMTN Inexistente !!!"},
      {"no PRODUTN", [] { std::filesystem::remove(dataFilePath("PRODUTN")); }, "Arquivo PRODUTN Inexistente !!!"},
  };
  for (const Case& c : cases) {
    // With a shared drive, the second case would start with MOVIMTN already removed by the first.
    PostingsDrive d;
    c.arrange();
    const Lines got = only(play("answer ok\n" + kOpen), {"form", "message"});
    EXPECT_EQ(got, (Lines{"form \"06-Postings\" opened", "message 16 \"" + std::string(c.message) + "\"",
                          "form \"06-Postings\" closed"}))
        << c.name;
  }
  // The parameters record held by another workstation.
  PostingsDrive d;
  IndexedFile params(files::PARAMTN());
  ASSERT_EQ(params.OpenUpdate().str(), "00");
  // ReadByKey takes the key from the front of the area, here "1" for the parameters record; the
  // area is a named string because the call needs a buffer.
  std::string area = pad("1", 297);
  ASSERT_EQ(params.ReadByKey(area).str(), "00");
  EXPECT_EQ(only(play("answer ok\n" + kOpen), {"message"}),
            (Lines{"message 16 \"Arquivo de Parâmetros sendo acessado !!!\""}));
}

}  // namespace
}  // namespace vlm::postings::test
