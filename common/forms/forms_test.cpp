// The form runtime through the test forms of tests/testforms.cpp, played by the script driver.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <filesystem>
#include <fstream>

#include "common/forms/dialogs.h"
#include "common/forms/forms.h"
#include "common/items/items.h"
#include "common/records/paths.h"
#include "common/records/records.h"
#include "common/sheet/sheet.h"
#include "common/testing/script.h"
#include "common/text/text.h"

namespace vlm::forms {
namespace {

using testing::Script;
using testing::TempDrive;
using testing::Transcript;

// A Scaled counts in steps of 1/kScale, so 25 * k is the number 25. The bare values below are
// already scaled: 185000 stands for 18,5 and 70000 for 7.
constexpr Scaled k = kScale;
const char* kOpen = "open Forms-Test Forms-Test.DLL\n";

// The shared item is a fixed block of 4000 characters padded with blanks. The padding is trimmed
// so that the log can be compared with a plain literal.
std::string eventLog() { return std::string(rtrim(sharedItem("T-EVENTOS", 4000))); }
// Refills the block with blanks at its full length. Tests call it right before the steps they
// check, since the log is compared as a whole and earlier events would break the match.
void clearLog() { sharedItem("T-EVENTOS", 4000).assign(4000, ' '); }

::testing::AssertionResult contains(const Transcript& t, const std::string& line) {
  // A line must match whole, quotes included; part of a line is not enough. On failure the whole
  // transcript is printed, which also shows the error that stopped a script early.
  for (const std::string& l : t.lines)
    if (l == line) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no line [" << line << "] in\n" << t.text();
}

// Tests queue work on a Script: steps() takes script text, step() a function that gets the open
// Form, and call() a plain function. Nothing runs until play(), which carries them out in order
// and returns the Transcript. Checks made inside a step therefore run in the middle of the script,
// while the form is open.
class FormsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every FormsTest has its own drive object.
  // The object lives until the test ends, after its scripts have played.
  TempDrive drive{true};
};

TEST_F(FormsTest, MaskedBoxesTakeWhatIsTypedAsTheirMasksShow) {
  struct Case {
    const char* control;
    const char* typed;
    const char* shown;
    // What GetNumber gives, in scaled units. Digits beyond the fourth decimal are cut and not
    // rounded: 1,123456 would be 11234,56 units and reads as 11234. In a date the separators drop
    // out, so 25/12/2024 is the whole number 25122024. A box holding plain text reads as 0.
    Scaled number;
  } cases[] = {
      {"Ed_DATA", "25122024", "25/12/2024", 25122024 * k},
      {"Ed_DATA", "07/01/2025", "07/01/2025", 7012025 * k},
      {"Ed_MESANO", "032024", "03/2024", 32024 * k},
      {"Ed_NCM", "84011000", "8401.10.00", 84011000 * k},
      {"Ed_ICMS", "18,5", "18,50", 185000},
      {"Ed_ICMS", "7", "7,00", 70000},
      {"Ed_ICMS", "123", "12,00", 120000},  // a third integer digit does not fit "Z9,99"
      {"Ed_QTDE", "1234,5", "1.234,500000", 12345000},
      {"Ed_QTDE", "0,000001", "0,000001", 0},  // GetNumber reads four decimals
      {"Ed_QTDE", "1,123456", "1,123456", 11234},
      {"Ed_CNPJ", "12345678000195", "12.345.678/0001-95", 12345678000195 * k},
      {"Ed_TEXTO", "ABCDEFGHIJKL", "ABCDEFGHIJ", 0},
  };
  Script s;
  s.steps(kOpen);
  for (const Case& c : cases) {
    // The Tab moves the focus out of the box after typing, so the text is compared as it stands
    // once the user has left the field.
    s.steps(std::string("set ") + c.control + " " + c.typed + "\nkey " + c.control + " Tab");
    // The case is captured by value because the step runs in play(), after this loop has ended. A
    // reference to c would dangle by then.
    s.step([c](Form& f) {
      EXPECT_EQ(f.GetText(c.control), c.shown) << c.control << " " << c.typed;
      EXPECT_EQ(f.GetNumber(c.control), c.number) << c.control << " " << c.typed;
    });
  }
  // No Tab follows here: GetDate must give the eight digits without separators even though no key
  // has left the box.
  s.steps("set Ed_DATA 01022024");
  s.step([](Form& f) { EXPECT_EQ(f.GetDate("Ed_DATA"), "01022024"); });
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
}

TEST_F(FormsTest, NumbersSetIntoBoxesShowThroughTheMaskAndZeroEmptiesThem) {
  Script s;
  s.steps(kOpen);
  s.step([](Form& f) {
    // The number has seven digits, as a leading zero is lost in a number. The mask puts it back:
    // 5032024 shows as 05/03/2024.
    f.SetNumber("Ed_DATA", 5032024 * k);
    EXPECT_EQ(f.GetText("Ed_DATA"), "05/03/2024");
    // Zero empties the box, yet GetDate still answers eight characters, all zeros. A program has
    // to test for "00000000" and not for an empty string.
    f.SetNumber("Ed_DATA", 0);
    EXPECT_EQ(f.GetText("Ed_DATA"), "");
    EXPECT_EQ(f.GetDate("Ed_DATA"), "00000000");
    // -12345 units are -1,2345; the mask fills the text up to six decimals and the number comes
    // back unchanged.
    f.SetNumber("Ed_QTDE", -12345);
    EXPECT_EQ(f.GetText("Ed_QTDE"), "-1,234500");
    EXPECT_EQ(f.GetNumber("Ed_QTDE"), -12345);
    // Multiplying before dividing keeps the cents: 98765432 * 10000 / 100 is 9876543200 units,
    // which is 987654,32. Dividing first would drop the 32.
    f.SetNumber("Ds_TOTAL", 98765432 * k / 100);
    EXPECT_EQ(f.GetText("Ds_TOTAL"), "987.654,32");
    f.SetText("Ed_TEXTO", pad("ABC", 256));
    EXPECT_EQ(f.GetText("Ed_TEXTO"), "ABC");  // trailing blanks do not count
    f.SetText("Ed_TEXTO", std::string(256, ' '));
    EXPECT_EQ(f.GetText("Ed_TEXTO"), "");
    f.SetText("Ed_ICMS", "7,5");
    EXPECT_EQ(f.GetText("Ed_ICMS"), "7,50");
    // The text keeps all six decimals while the number keeps four: 2,000075 is 20000,75 units and
    // reads as 20000. Passing such a value through GetNumber and SetNumber would lose the 75.
    f.SetText("Ed_QTDE", "2,000075");
    EXPECT_EQ(f.GetText("Ed_QTDE"), "2,000075");
    EXPECT_EQ(f.GetNumber("Ed_QTDE"), 20000);
    // A new mask takes effect at once (the document box of the participants).
    f.EditMask("Ed_CNPJ", "999.999.999-99");
    f.SetNumber("Ed_CNPJ", 12345678909 * k);
    EXPECT_EQ(f.GetText("Ed_CNPJ"), "123.456.789-09");
  });
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
}

TEST_F(FormsTest, EnterActsAsTabButPressesAFocusedButton) {
  Script s;
  s.steps(std::string(kOpen) + "key Ed_TEXTO Enter");
  s.step([](Form& f) { EXPECT_EQ(f.GetFocus(), "Ed_DATA"); });
  // Bt_KEY follows Ed_CNPJ in the tab order. Ds_RET still holds "tempo", the text left there after
  // opening, which a press would have replaced with "confirmou".
  s.steps("key Ed_CNPJ Enter");
  s.step([](Form& f) {
    EXPECT_EQ(f.GetFocus(), "Bt_KEY");
    EXPECT_EQ(f.GetText("Ds_RET"), "tempo");  // not pressed on the way in
  });
  // With the button itself focused, Enter presses it and does not move on, so the focus stays on
  // Bt_KEY.
  s.steps("key Bt_KEY Enter");
  s.step([](Form& f) {
    EXPECT_EQ(f.GetText("Ds_RET"), "confirmou");
    EXPECT_EQ(f.GetFocus(), "Bt_KEY");
  });
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
}

TEST_F(FormsTest, FocusLeavesTheBoxBeforeTheButtonIsClicked) {
  Script s;
  // The box gets the focus before the log is cleared, so only the events of the click are
  // compared. LostFocus comes first, so whatever a program does on leaving a box is done by the
  // time it handles Click.
  s.steps(std::string(kOpen) + "focus Ed_TEXTO");
  s.call(clearLog);
  s.steps("click Bt_KEY");
  s.call([] { EXPECT_EQ(eventLog(), "Ed_TEXTO:LostFocus;Bt_KEY:GotFocus;Bt_KEY:Click;"); });
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
}

TEST_F(FormsTest, AFocusedControlThatIsDisabledOrHiddenLosesTheFocus) {
  struct Case {
    // Frm_Dados takes Bt_KEY with it when it is disabled or hidden. Hiding Bt_KEY alone passes the
    // focus to Cb_TIPO, but hiding the frame passes it further on, to Bt_Filho.
    const char* control;  // made unusable while Bt_KEY holds the focus
    bool hide;
    const char* events;  // what follows
    const char* focus;
  } cases[] = {
      // Disabled: the focus goes to no control, as on Windows.
      {"Frm_Dados", false, "Bt_KEY:LostFocus;", ""},
      {"Bt_KEY", false, "Bt_KEY:LostFocus;", ""},
      // Hidden: it moves on to the next control.
      {"Frm_Dados", true, "Bt_KEY:LostFocus;Bt_Filho:GotFocus;", "Bt_Filho"},
      {"Bt_KEY", true, "Bt_KEY:LostFocus;Cb_TIPO:GotFocus;", "Cb_TIPO"},
  };
  for (const Case& c : cases) {
    Script s;
    s.steps(std::string(kOpen) + "focus Bt_KEY");
    s.call(clearLog);
    s.step([&](Form& f) {
      c.hide ? f.Visible(c.control, false) : f.Enabled(c.control, false);
      EXPECT_EQ(eventLog(), c.events) << c.control << " " << c.hide;
      EXPECT_EQ(f.GetFocus(), c.focus) << c.control << " " << c.hide;
      // The control is made usable again before the second half. The log is cleared after that, so
      // only the move to Ed_TEXTO is compared.
      c.hide ? f.Visible(c.control, true) : f.Enabled(c.control, true);
      clearLog();
      f.SetFocus("Ed_TEXTO");
      // A LostFocus is expected only if some control held the focus. After hiding Bt_KEY the log
      // reads "Cb_TIPO:LostFocus;Ed_TEXTO:GotFocus;". After disabling it there is just
      // "Ed_TEXTO:GotFocus;", which also shows that enabling a control again does not give it the
      // focus back.
      const std::string gained = std::string(c.focus).empty() ? "" : std::string(c.focus) + ":LostFocus;";
      EXPECT_EQ(eventLog(), gained + "Ed_TEXTO:GotFocus;") << c.control << " " << c.hide;
    });
    Transcript t = s.play();
    EXPECT_TRUE(t.ok) << t.text();
  }
}

// A called form that closes in its own FormOpened, and the caller that sets the focus after the call.
class ClosesAtOnce : public Program {
 public:
  // Closing from within FormOpened means that the form is gone before the user or a script step
  // can act on it, so the caller's CallProgram returns without any further step.
  void event(Event& e) override {
    if (e.name == "FormOpened") form().CloseForm();
  }
};
class CallsAndFocuses : public Program {
 public:
  void event(Event& e) override {
    if (e.is("Bt_OK", "Click")) {
      // CallProgram returns only when the called form has closed, so the SetFocus below acts on
      // the caller again. The order matters: the test checks that the closing of the called form
      // does not undo this focus afterwards.
      form().CallProgram("Forms-Fecha");
      form().SetFocus("Ed_NOME");
    }
  }
};

TEST_F(FormsTest, TheCallerHoldsTheFocusItSetsAfterACalledFormThatClosedAtOnce) {
  // Both programs are registered on the same layout. The factory makes the program object when the
  // form is opened.
  registerFormProgram("Forms-Fecha", ":/forms-test/Forms-Test-Filho.ui",
                      [] { return std::make_unique<ClosesAtOnce>(); });
  registerFormProgram("Forms-Chama", ":/forms-test/Forms-Test-Filho.ui",
                      [] { return std::make_unique<CallsAndFocuses>(); });
  Script s;
  s.steps("open Forms-Chama Forms-Test.DLL\nclick Bt_OK");
  s.step([](Form& f) { EXPECT_EQ(f.GetFocus(), "Ed_NOME"); });
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
}

TEST_F(FormsTest, KeysReachTheListAndTextChangesAreReported) {
  Script s;
  s.steps(kOpen);
  s.step([](Form& f) {
    // ListAddRow returns the number of the new row, counted from 1, and that number goes straight
    // into SetCellText.
    for (const char* code : {"A", "B"}) f.SetCellText("Lv_Itens", f.ListAddRow("Lv_Itens"), 1, code);
  });
  s.steps("pick Lv_Itens 1");
  s.call(clearLog);
  // Down is reported by KeyDown alone, with code 40, while Esc gives KeyDown and then KeyPress,
  // both with 27. A program that waits for KeyPress never hears of the arrow keys in the list.
  s.steps("key Lv_Itens Down\nkey Lv_Itens Esc");
  s.call([] { EXPECT_EQ(eventLog(), "Lv_Itens:KeyDown:40;Lv_Itens:KeyDown:27;Lv_Itens:KeyPress:27;"); });
  s.step([](Form& f) { EXPECT_EQ(f.ListSelected("Lv_Itens"), 2); });  // the list moved after its KeyDown
  // The typed text comes before the log is cleared, so the single Change compared below can only
  // come from the program's SetText.
  s.steps("set Ed_TEXTO AB");
  s.call(clearLog);
  s.step([](Form& f) { f.SetText("Ed_TEXTO", "XY"); });
  s.call([] { EXPECT_EQ(eventLog(), "Ed_TEXTO:Change;"); });  // raised by the program's own SetText too
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
}

TEST_F(FormsTest, ListHoldsAHundredThousandRowsAndSortsThem) {
  // Static, so that the steps can use n without capturing it, even where EXPECT_EQ binds it by
  // reference.
  static constexpr int n = 100000;
  Script s;
  s.steps(kOpen);
  s.step([](Form& f) {
    for (int i = 1; i <= n; ++i) {
      int r = f.ListAddRow("Lv_Itens", 1, 1);
      // A failed ASSERT leaves this lambda only; the script goes on with its next step.
      ASSERT_EQ(r, i);
      f.SetCellText("Lv_Itens", r, 1, "P" + zoned(i, 6));
      // The numbers fall as the rows rise, so sorting by column 2 must reverse the list. The extra
      // 1 is a single unit: row 50000 holds 50000 * k + 1 and shows as 50.000,000100.
      f.SetCellNumber("Lv_Itens", r, 2, Scaled(n - i) * k + 1);
      f.SetCellText("Lv_Itens", r, 3, "K" + std::to_string(i));
    }
    EXPECT_EQ(f.ListCount("Lv_Itens"), n);
    EXPECT_EQ(f.GetCellNumber("Lv_Itens", 50000, 2), 50000 * k + 1);  // keeps decimals the mask does not show
    EXPECT_EQ(f.GetCellText("Lv_Itens", 50000, 2), "50.000,000100");
    EXPECT_EQ(f.GetCellText("Lv_Itens", 50000, 3), "K50000");  // the hidden column keeps its text
  });
  // The last row has the smallest number, 0 * k + 1, so the first click on heading 2 brings
  // P100000 to the top and sends P000001 to the bottom.
  s.steps("pick Lv_Itens 100000\nheading Lv_Itens 2");
  s.step([](Form& f) {
    EXPECT_EQ(f.GetCellText("Lv_Itens", 1, 1), "P100000");
    EXPECT_EQ(f.GetCellText("Lv_Itens", n, 1), "P000001");
    EXPECT_EQ(f.ListSelected("Lv_Itens"), 1);  // the selected row moved with the sort
  });
  // A second click on the same heading turns the order round. SortOrder then gives 2 and the rows
  // are back in the order they were added.
  s.steps("heading Lv_Itens 2");
  s.step([](Form& f) {
    EXPECT_EQ(f.SortOrder("Lv_Itens"), 2);
    EXPECT_EQ(f.GetCellText("Lv_Itens", 1, 1), "P000001");
    f.ListClear("Lv_Itens");
    EXPECT_EQ(f.ListCount("Lv_Itens"), 0);
  });
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
}

TEST_F(FormsTest, HeadingClicksSortAndTheListingShowsHiddenColumns) {
  Script s;
  s.steps(kOpen);
  s.step([](Form& f) {
    // The quantities tell a sort by number from a sort by text: 3, 25, 100 is the order by value,
    // while as text 100 would come first. The rows are added in neither sorted order.
    const std::pair<const char*, Scaled> rows[] = {{"banana", 25 * k}, {"Abacaxi", 3 * k}, {"caju", 100 * k}};
    for (const auto& [code, qty] : rows) {
      int r = f.ListAddRow("Lv_Itens");
      f.SetCellText("Lv_Itens", r, 1, code);
      f.SetCellNumber("Lv_Itens", r, 2, qty);
      // The source is UTF-8, but the form holds Windows-1252 text, so the accented letter is
      // converted on the way in. The transcript is UTF-8 again, as the expected lines below show.
      f.SetCellText("Lv_Itens", r, 3, cp1252("ç") + code);
    }
  });
  s.steps("heading Lv_Itens 2\nlist Lv_Itens\nheading Lv_Itens 1\nlist Lv_Itens");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // The last line reports the form closed although no step closes it: a script that succeeds ends
  // with its form closed. Comparing the whole list also catches any extra line.
  const std::vector<std::string> expected = {
      "form \"Forms-Test\" opened",
      "row Lv_Itens 1 \"Abacaxi\" \"3,000000\" \"çAbacaxi\"",
      "row Lv_Itens 2 \"banana\" \"25,000000\" \"çbanana\"",
      "row Lv_Itens 3 \"caju\" \"100,000000\" \"çcaju\"",
      "row Lv_Itens 1 \"Abacaxi\" \"3,000000\" \"çAbacaxi\"",
      "row Lv_Itens 2 \"banana\" \"25,000000\" \"çbanana\"",
      "row Lv_Itens 3 \"caju\" \"100,000000\" \"çcaju\"",
      "form \"Forms-Test\" closed",
  };
  EXPECT_EQ(t.lines, expected);
}

TEST_F(FormsTest, ComboBoxItems) {
  Script s;
  s.steps(std::string(kOpen) + "combo Cb_TIPO 3\nshow Ds_RET");
  s.step([](Form& f) {
    EXPECT_EQ(f.ComboIndex("Cb_TIPO"), 3);
    EXPECT_EQ(f.GetText("Cb_TIPO"), cp1252("03-Três"));
    EXPECT_EQ(f.ComboItemText("Cb_TIPO", 2), "02-Dois");
    EXPECT_EQ(f.ComboCount("Cb_TIPO"), 3);
    // Items count from 1, and index 0 means that none is chosen, which leaves the text empty.
    f.ComboIndex("Cb_TIPO", 0);
    EXPECT_EQ(f.ComboIndex("Cb_TIPO"), 0);
    EXPECT_EQ(f.GetText("Cb_TIPO"), "");
    EXPECT_THROW(f.ComboItemText("Cb_TIPO", 4), FormError);
    f.ComboClear("Cb_TIPO");
    EXPECT_EQ(f.ComboCount("Cb_TIPO"), 0);
  });
  // The list was cleared above, so this last step must fail. That is why the test looks for single
  // lines and does not ask for t.ok.
  s.steps("combo Cb_TIPO 1");
  Transcript t = s.play();
  EXPECT_TRUE(contains(t, "show Ds_RET \"03-Três\""));
  EXPECT_TRUE(contains(t, "error 5 \"no item 1 in combo box Cb_TIPO (0 items)\""));
}

TEST_F(FormsTest, ToolbarButtonsCountSeparatorsAndDisabledOnesTakeNoClick) {
  // A separator takes up a number without being listed, hence 1, 3 and 4. Button 1 makes the
  // program disable button 3, and the click on that one then ends the script with error 5. No
  // "closed" line follows an error.
  Transcript t = testing::runScript(std::string(kOpen) + "buttons\ntoolbar 1\nbuttons\ntoolbar 3");
  const std::vector<std::string> expected = {
      "form \"Forms-Test\" opened",   "button 1 \"Incluir\" enabled",
      "button 3 \"Salvar\" enabled",  "button 4 \"Sair\" enabled",
      "button 1 \"Incluir\" enabled", "button 3 \"Salvar\" disabled",
      "button 4 \"Sair\" enabled",    "error 5 \"toolbar button 3 is disabled\"",
  };
  EXPECT_EQ(t.lines, expected);
  EXPECT_FALSE(t.ok);

  Transcript sep = testing::runScript(std::string(kOpen) + "toolbar 2");
  EXPECT_TRUE(contains(sep, "error 2 \"no toolbar button 2 on form Forms-Test\""));

  // Opening another form after the toolbar has closed the first shows that the script can go on
  // with no form open.
  Transcript sair = testing::runScript(std::string(kOpen) + "toolbar 4\nopen Forms-Test-Filho");
  EXPECT_TRUE(sair.ok) << sair.text();
  EXPECT_EQ(sair.lines[1], "form \"Forms-Test\" closed");  // CloseForm from the toolbar
}

TEST_F(FormsTest, CallProgramIsModalAndReturnsAfterFormClosed) {
  Script s;
  // Steps act on the active form. After the click on Bt_Filho, Ed_NOME and Bt_OK belong to the
  // called form, and Ds_RET belongs to the caller again once that form has closed.
  s.steps(std::string(kOpen) + "click Bt_Filho\nset Ed_NOME ANA\nclick Bt_OK\nshow Ds_RET");
  // The caller is active again: the focus its program gave after the call holds.
  s.step([](Form& f) { EXPECT_EQ(f.GetFocus(), "Ed_TEXTO"); });
  s.steps("close");
  Transcript t = s.play();
  const std::vector<std::string> expected = {
      "form \"Forms-Test\" opened", "form \"Forms-Test-Filho\" opened", "form \"Forms-Test-Filho\" closed",
      "show Ds_RET \"voltou ANA\"", "form \"Forms-Test\" closed",
  };
  EXPECT_EQ(t.lines, expected);
  EXPECT_TRUE(t.ok);
}

TEST_F(FormsTest, AMissingLibraryIsReportedAndTheCallerGoesOn) {
  // The answer has to be queued before the click, because the message box opens while the click is
  // still being carried out.
  Transcript t = testing::runScript(std::string(kOpen) + "answer ok\nclick Bt_Falta\nshow Ds_RET");
  EXPECT_TRUE(t.ok) << t.text();
  EXPECT_TRUE(contains(t, "message 16 \"Não foi possível carregar a biblioteca Nao-Existe.DLL !!!\""));
  EXPECT_TRUE(contains(t, "show Ds_RET \"continuou\""));
}

TEST_F(FormsTest, AnUnexpectedMessageBoxFailsTheScriptAtOnce) {
  Transcript t = testing::runScript(std::string(kOpen) + "click Bt_Pergunta\nshow Ds_RET");
  // The error stops the script: neither the result of show nor a "closed" line is recorded.
  const std::vector<std::string> expected = {
      "form \"Forms-Test\" opened",
      "message 36 \"Confirma a operação ?\"",
      "error 2 \"message box without an answer\"",
  };
  EXPECT_EQ(t.lines, expected);
  EXPECT_FALSE(t.ok);

  // An answer must be one of the buttons that the box offers: retry is 4 and is refused for style
  // 36, while no, which is 7, is accepted below and reaches the program.
  Transcript wrong = testing::runScript(std::string(kOpen) + "answer retry\nclick Bt_Pergunta");
  EXPECT_TRUE(contains(wrong, "error 3 \"answer 4 is not a button of message box style 36\""));

  Transcript yes = testing::runScript(std::string(kOpen) + "answer no\nclick Bt_Pergunta\nshow Ds_RET");
  EXPECT_TRUE(contains(yes, "answer 7"));
  EXPECT_TRUE(contains(yes, "show Ds_RET \"7\""));
}

TEST_F(FormsTest, CharactersOutsideWindows1252BecomeQuestionMarks) {
  Script s;
  s.steps(std::string(kOpen) + "focus Ed_TEXTO");
  s.step([](Form& f) {
    // The text goes into the Qt widget directly, since the Form calls take Windows-1252 and could
    // not carry these characters. The focus step before makes sure that focusWidget() is this box.
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    box->setText(QString::fromUtf8("Ā€ç✓"));
    // Of the four characters only the euro sign (0x80) and the cedilla (0xE7) exist in
    // Windows-1252, so the two outer ones become question marks, one each.
    EXPECT_EQ(f.GetText("Ed_TEXTO"), "?\x80\xE7?");
    f.ListAddRow("Lv_Itens");
    f.SetCellText("Lv_Itens", 1, 1, "\x80\xE7\xFF");
    EXPECT_EQ(f.GetCellText("Lv_Itens", 1, 1), "\x80\xE7\xFF");
    f.SetCellText("Lv_Itens", 1, 3, "Chave \x81  ");  // trailing blanks do not count; an undefined byte stays
    // The blanks after the list's name are deliberate: a control name padded on the right finds
    // the same control.
    EXPECT_EQ(f.GetCellText("Lv_Itens   ", 1, 3), "Chave \x81");
  });
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
}

TEST_F(FormsTest, ARowAddedWithItsCellsIsTheRowOfACallPerCell) {
  Script s;
  s.steps(kOpen);
  s.step([](Form& f) {
    const struct {
      std::vector<std::string> texts;  // "#n": the number n (x 10,000) in that column
    } cases[] = {
        {{"P001", "#12345678", "Chave"}},
        {{"\x80\xE7\xFF  ", "", "Chave \x81  "}},  // Windows-1252 outside ASCII, trailing blanks
        {{"", "#0", ""}},
        {{"   ", "1.234,5"}},  // fewer cells than columns; a text in a numeric column
        {{}},
    };
    for (const auto& c : cases) {
      // Each case adds two neighbouring rows: this one through a call per cell, and the next
      // through a single call with all its cells. The two are then compared column by column.
      const int one = f.ListAddRow("Lv_Itens");
      // This k is a cell index and hides the scale constant of the same name. Columns count from
      // 1, hence the + 1.
      for (size_t k = 0; k < c.texts.size(); ++k) {
        const std::string& t = c.texts[k];
        // The digits after # are units already: #12345678 is the number 1234,5678.
        if (!t.empty() && t[0] == '#') f.SetCellNumber("Lv_Itens", one, int(k) + 1, std::stoll(t.substr(1)));
        else f.SetCellText("Lv_Itens", one, int(k) + 1, t);
      }
      std::vector<Form::Cell> cells;
      for (const std::string& t : c.texts)
        cells.push_back(!t.empty() && t[0] == '#' ? Form::Cell::number(std::stoll(t.substr(1))) : Form::Cell(t));
      int at = 0;
      // An initializer list has its length fixed when it is compiled, so each number of cells
      // needs a call of its own. A new case with one cell would fall into the default and read
      // past the end of the vector.
      switch (cells.size()) {
        // The type is spelled out because a bare {} names none and could also be taken for an
        // argument of another kind.
        case 0: at = f.ListAddRow("Lv_Itens", std::initializer_list<Form::Cell>{}); break;
        case 2: at = f.ListAddRow("Lv_Itens", {cells[0], cells[1]}); break;
        default: at = f.ListAddRow("Lv_Itens", {cells[0], cells[1], cells[2]}); break;
      }
      ASSERT_EQ(at, one + 1);
      ASSERT_EQ(f.ListCount("Lv_Itens"), at);
      // All three columns are compared, even for shorter cases: a cell left out must read the same
      // as one that was never set.
      for (int col = 1; col <= 3; ++col) {
        EXPECT_EQ(f.GetCellText("Lv_Itens", at, col), f.GetCellText("Lv_Itens", one, col)) << one << " " << col;
        EXPECT_EQ(f.GetCellNumber("Lv_Itens", at, col), f.GetCellNumber("Lv_Itens", one, col)) << one << " " << col;
      }
    }
    // More cells than columns: refused before a row is added.
    const int rows = f.ListCount("Lv_Itens");
    EXPECT_THROW(f.ListAddRow("Lv_Itens", {"a", "b", "c", "d"}), FormError);
    EXPECT_EQ(f.ListCount("Lv_Itens"), rows);
  });
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
}

TEST_F(FormsTest, AnUnknownControlIsAProgrammingError) {
  // The error raised inside the event handler ends the script, so only the opening and the error
  // are recorded. The message names the call and the event; the one for a script step, below, has
  // neither.
  Transcript inProgram = testing::runScript(std::string(kOpen) + "click Bt_Erro\nshow Ds_RET");
  ASSERT_EQ(inProgram.lines.size(), 2u) << inProgram.text();
  EXPECT_EQ(inProgram.lines[1],
            "error 2 \"GetText: no control Ed_NAOEXISTE on form Forms-Test (event Bt_Erro Click)\"");

  Transcript inScript = testing::runScript(std::string(kOpen) + "set Ed_X abc");
  EXPECT_TRUE(contains(inScript, "error 2 \"no control Ed_X on form Forms-Test\""));

  Script s;
  s.steps(kOpen);
  s.step([](Form& f) {
    EXPECT_THROW(f.SetText("Ed_X", "a"), FormError);
    EXPECT_THROW(f.ListAddRow("Ed_TEXTO"), FormError);         // not a list
    // No row has been added in this script, so even row 1 does not exist.
    EXPECT_THROW(f.GetCellText("Lv_Itens", 1, 1), FormError);  // no such row
    EXPECT_THROW(f.ButtonEnabled(2), FormError);               // a separator
  });
  EXPECT_TRUE(s.play().ok);
}

// A program that names Bt_OK and Ed_NOME, and on Bt_OK's click asks for the control it was given.
class AsksForOne : public Program {
 public:
  explicit AsksForOne(std::string control) : m_control(std::move(control)) {}
  void event(Event& e) override {
    if (e.is("Bt_OK", "Click")) form().SetText(m_control, "abc");
  }

 private:
  std::string m_control;
};

// Under a Driver a control of the form that the program's names leave out is refused like an
// unknown one; a program that gave no names is not held to any.
TEST_F(FormsTest, AProgramAsksOnlyForTheControlsItNames) {
  struct Case {
    const char* control;
    // The names given at registration. The second case asks with a trailing blank and still
    // matches. The last one names a control that the form does not have, and the message is then
    // the one for an unknown control.
    ControlNames names;
    const char* error;  // "" none
  } cases[] = {
      {"Ed_NOME", {"Bt_OK", "Ed_NOME"}, ""},
      {"Ed_NOME ", {"Bt_OK", "Ed_NOME"}, ""},
      {"Ed_NOME", {"Bt_OK"}, "SetText: control Ed_NOME is not among the controls program Forms-Nomeia names"},
      {"Ed_NOME", {}, ""},
      {"Ed_NADA", {"Bt_OK", "Ed_NADA"}, "SetText: no control Ed_NADA on form Forms-Test-Filho"},
  };
  for (const Case& c : cases) {
    // The name is registered again for each case, and the latest registration is the one that
    // counts. The factory refers to c, so it may only run while this iteration lasts, which holds
    // because the script is played right here.
    registerFormProgram(
        "Forms-Nomeia", ":/forms-test/Forms-Test-Filho.ui", [&] { return std::make_unique<AsksForOne>(c.control); },
        c.names);
    Transcript t = testing::runScript("open Forms-Nomeia Forms-Test.DLL\nclick Bt_OK\nclose");
    // The script must succeed exactly when the expected error is empty, that is, when its first
    // character is the terminating zero.
    EXPECT_EQ(t.ok, !*c.error) << c.control << "\n" << t.text();
    if (*c.error) {
      EXPECT_NE(t.text().find(c.error), std::string::npos) << c.control << "\n" << t.text();
    }
  }
}

TEST_F(FormsTest, TimerTicksOnceAfterOpeningAndTheDateControlShowsToday) {
  Script s;
  // The date is set before the form opens, so that the date control takes it up. The timer writes
  // "tempo" into Ds_RET without any step that waits for it.
  s.steps(std::string("today 05/03/2024\n") + kOpen + "show Ds_RET\nshow Ed_DTSIS");
  s.step([](Form& f) {
    // The timer is off after its tick, so "tempo" does not return later to overwrite what other
    // events put in Ds_RET.
    EXPECT_FALSE(f.TimerEnabled("Cm_Tempo"));
    EXPECT_EQ(f.GetDate("Ed_DTSIS"), "05032024");
  });
  Transcript t = s.play();
  EXPECT_TRUE(contains(t, "show Ds_RET \"tempo\""));
  EXPECT_TRUE(contains(t, "show Ed_DTSIS \"05/03/2024\""));
}

TEST_F(FormsTest, MenusAndPopupMenus) {
  Script s;
  s.steps(kOpen);
  s.step([](Form& f) {
    for (const char* code : {"A", "B", "C"}) f.SetCellText("Lv_Itens", f.ListAddRow("Lv_Itens"), 1, code);
  });
  s.call(clearLog);
  // The popup menu acts on the selected row, so a row is picked first. Removing row 2 moves C up
  // from row 3 to row 2, which the listing must show.
  s.steps("menu P02\nshow Ds_RET\npick Lv_Itens 2\nmenu M_Remover\nlist Lv_Itens");
  // Only the first 31 characters are compared, the length of this literal, because the later pick
  // and popup steps are logged too.
  s.call([] { EXPECT_EQ(eventLog().substr(0, 31), "MENU:MenuBarClick;P02:MenuClick"); });
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_TRUE(contains(t, "show Ds_RET \"menu P02\""));
  EXPECT_TRUE(contains(t, "row Lv_Itens 2 \"C\" \"\" \"\""));
  EXPECT_FALSE(contains(t, "row Lv_Itens 3 \"C\" \"\" \"\""));

  // Without a selected row the program opens no popup menu: the step cannot be carried out.
  Transcript none = testing::runScript(std::string(kOpen) + "menu M_Remover");
  EXPECT_TRUE(contains(none, "error 2 \"a right click on Lv_Itens did not open the menu MenuLista\"")) << none.text();
}

TEST_F(FormsTest, OpenFileDialogAndTheSpreadsheetControl) {
  const std::string fixtures = VLM_SHEET_FIXTURES;
  std::filesystem::copy_file(fixtures + "/products.xlsx", drive.path() + "/prod.xlsx");
  std::filesystem::copy_file(fixtures + "/not-a-workbook.xlsx", drive.path() + "/texto.xlsx");
  std::filesystem::copy_file(fixtures + "/products.xlsx", drive.path() + "/preços.xlsx");
  const std::string path = drive.path() + "/prod.xlsx";
  // The same workbook is read directly as the reference, so the control is compared with Workbook
  // itself and not with values copied into the test.
  auto book = Workbook::open(path);
  ASSERT_NE(book, nullptr);

  Script s;
  // The file choice is queued before the click that opens the dialog, just as answers are queued
  // for message boxes.
  s.steps(std::string(kOpen) + "file prod.xlsx\nclick Bt_Arquivo\nclick Bt_Planilha");
  s.step([&](Form& f) {
    EXPECT_EQ(f.GetText("Ds_RET"), "aberta");
    for (int row = 1; row <= 3; ++row)
      for (int col = 1; col <= 7; ++col) {
        EXPECT_EQ(f.SheetCell("CmExcel", row, col), book->cellText(row, col)) << row << "," << col;
        EXPECT_EQ(f.SheetCellValue("CmExcel", row, col), book->cellValue(row, col)) << row << "," << col;
      }
    f.SheetClose("CmExcel");
    EXPECT_THROW(f.SheetCell("CmExcel", 1, 1), FormError);
    // A file that cannot be opened gives a negative result and no exception, unlike reading a cell
    // of a closed sheet, which throws.
    EXPECT_LT(f.SheetOpen("CmExcel", drive.path() + "/nada.xlsx", 1), 0);
  });
  // A dash stands for a cancelled dialog.
  s.steps("file texto.xlsx\nclick Bt_Arquivo\nclick Bt_Planilha\nshow Ds_RET\nfile -\nclick Bt_Arquivo\nshow Ds_RET");
  s.steps("file preços.xlsx\nclick Bt_Arquivo\nclick Bt_Planilha\nshow Ds_RET");  // a name with an accent
  // No file is queued for this click, so it ends the script with error 17. It has to stay the last
  // step.
  s.steps("click Bt_Arquivo");
  Transcript t = s.play();
  // This line can only come from the accented name: the first workbook's result is checked inside
  // a step and never shown.
  EXPECT_TRUE(contains(t, "show Ds_RET \"aberta\"")) << t.text();
  EXPECT_TRUE(contains(t, "show Ds_RET \"falhou\"")) << t.text();
  EXPECT_TRUE(contains(t, "show Ds_RET \"cancelado\""));
  EXPECT_TRUE(contains(t, "error 17 \"open-file dialog without a file\""));
}

// Another connection to the database: whether it can start writing at once, and how many
// records it sees ("busy" while this process keeps a run of writes).
std::string seenByAnother(const std::string& path) {
  sqlite3* db = nullptr;
  std::string seen = "no database";
  // Opened without the create flag, so a missing file gives "no database" and is not brought into
  // being by the check.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    // BEGIN IMMEDIATE asks for the write lock at once, where a plain BEGIN would wait for the
    // first write. No busy timeout is set, so it fails immediately while another connection holds
    // the lock.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      seen = "busy";
    } else {
      sqlite3_stmt* q = nullptr;
      sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &q, nullptr);
      // If the table does not exist, the prepare fails and q stays null, which gives "no table".
      // Finalizing a null statement does nothing.
      seen = q && sqlite3_step(q) == SQLITE_ROW ? std::to_string(sqlite3_column_int(q, 0)) + " records" : "no table";
      sqlite3_finalize(q);
      // Ends the transaction without a change and gives the write lock back, so the program under
      // test can go on writing.
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  // Runs after a failed open as well, since SQLite may hand out a handle that needs closing even
  // then.
  sqlite3_close(db);
  return seen;
}

// Writes a record and then waits on the user: a message box, the open-file dialog or a called form.
class WritesThenWaits : public Program {
 public:
  // The program keeps only the pointer, so the string it reports into must outlive it.
  WritesThenWaits(std::string wait, std::string* seen) : m_wait(std::move(wait)), m_seen(seen) {}
  void event(Event& e) override {
    if (e.is("Bt_OK", "Click")) {
      ASSERT_EQ(m_file.OpenOutput(), st::kOk);
      ASSERT_EQ(m_file.WriteRecord("0001ABCDEF"), st::kOk);
      std::string name;
      if (m_wait == "message") form().MessageBox("Gravado", 64);
      if (m_wait == "file") form().OpenFileDialog(name, "Abrir", "Todos|*.*|", 1);
      if (m_wait == "call") form().CallProgram("Forms-Test-Filho");
      // Looked up after the wait but before CloseFile, so closing the file cannot be what
      // committed the record. For a called form this point comes too late, as that form is gone by
      // then; the test looks from inside it instead.
      if (m_wait != "call") *m_seen = seenByAnother(m_file.path());
      m_file.CloseFile();
    }
  }

 private:
  std::string m_wait;
  std::string* m_seen;
  IndexedFile m_file{FileDef{"TESTE", 10, {0, 4}, {}}};
};

TEST_F(FormsTest, WritesAreCommittedBeforeAnyWaitOnTheUser) {
  struct Case {
    const char* wait;
    const char* steps;  // what the user does while the program waits
  } cases[] = {
      {"message", "answer ok\nclick Bt_OK"},
      {"file", "file -\nclick Bt_OK"},
      {"call", "click Bt_OK"},
  };
  for (const Case& c : cases) {
    // If the check never runs, this text remains and the comparison below fails.
    std::string seen = "not checked";
    registerFormProgram("Forms-Grava", ":/forms-test/Forms-Test-Filho.ui",
                        [&] { return std::make_unique<WritesThenWaits>(c.wait, &seen); });
    Script s;
    s.steps(std::string("open Forms-Grava Forms-Test.DLL\n") + c.steps);
    // Queued between the click and the close, so it runs while the called form is open and the
    // caller is still waiting inside CallProgram.
    if (std::string(c.wait) == "call")
      s.call([&] { seen = seenByAnother(dataFilePath("TESTE")); });  // inside the called form
    s.steps("close");
    Transcript t = s.play();
    EXPECT_TRUE(t.ok) << c.wait << "\n" << t.text();
    // The count must be 1 in each case, although all of them open and write the same file.
    EXPECT_EQ(seen, "1 records") << c.wait;
  }
}

// A dialog of another layer (the print preview) blocks the forms as it shows.
TEST_F(FormsTest, AModalDialogOfAnotherLayerFindsTheWritesCommitted) {
  std::string seen = "not checked";
  Script s;
  s.steps(kOpen);
  s.step([&](Form&) {
    IndexedFile file(FileDef{"TESTE", 10, {0, 4}, {}});
    ASSERT_EQ(file.OpenOutput(), st::kOk);
    ASSERT_EQ(file.WriteRecord("0001ABCDEF"), st::kOk);
    QDialog dialog(QApplication::activeWindow());
    // The queued call is only posted here and runs once dialog.exec() handles events, with the
    // dialog already blocking. Calling the function directly would look too early. Its reject() is
    // what ends exec(), so without it the test would hang.
    QMetaObject::invokeMethod(
        &dialog,
        [&] {
          seen = seenByAnother(file.path());
          dialog.reject();
        },
        Qt::QueuedConnection);
    dialog.exec();
  });
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
  EXPECT_EQ(seen, "1 records");
}

TEST(RunCommandTest, WebAddressesAndTheSupportToolOnly) {
  struct Case {
    const char* command;
    CommandPlan::Kind kind;
    const char* target;
  } cases[] = {
      {"cmd /c start \"Velmor\" \"https://www.velmor.com.br\"", CommandPlan::OpenUrl, "https://www.velmor.com.br"},
      {"cmd /c start \"x\" \"http://www.exemplo.com.br/pagina?x=1\"", CommandPlan::OpenUrl,
       "http://www.exemplo.com.br/pagina?x=1"},
      {"C:\\Arquivos de Programas\\Internet Explorer\\IEXPLORE.EXE www.velmor.com.br", CommandPlan::OpenUrl,
       "https://www.velmor.com.br"},
      {"cmd /c Remota.exe", CommandPlan::SupportTool, ""},
      {"C:\\Arquivos de Programas\\Internet Explorer\\IEXPLORE.EXE www.x.com & del *.*", CommandPlan::Refused, ""},
      {"cmd /c start \"\" \"https://x.com\"&calc", CommandPlan::OpenUrl, "https://x.com"},  // the rest is never run
      {"cmd /c del *.*", CommandPlan::Refused, ""},
      {"cmd /c start file:///etc/passwd", CommandPlan::Refused, ""},
  };
  for (const Case& c : cases) {
    CommandPlan p = planCommand(c.command);
    EXPECT_EQ(p.kind, c.kind) << c.command;
    EXPECT_EQ(p.target, c.target) << c.command;
  }
}

}  // namespace
}  // namespace vlm::forms
