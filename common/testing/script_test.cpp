// The script driver's own language: step parsing, transcript lines, records and shared items,
// failures and the closing of forms left open. The forms are the runtime's test forms.
#include <gtest/gtest.h>

#include "common/items/items.h"
#include "common/items/runtime.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "common/testing/transcript.h"
#include "common/text/text.h"

namespace vlm::testing {
namespace {

const char* kOpen = "open Forms-Test Forms-Test.DLL\n";

TEST(TranscriptTest, QuotesTextsAsUtf8WithEscapes) {
  struct Case {
    // A std::string rather than a literal pointer, since the last case holds a zero byte that
    // would end a C string early; its length of 5 is given for the same reason.
    std::string text;
    const char* quoted;
  } cases[] = {
      {"QUILOGRAMA  ", "\"QUILOGRAMA  \""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {cp1252("Descrição €"), "\"Descrição €\""},
      {std::string("\x81\x8D\x8F\x90\x9D", 5), "\"\\x81\\x8D\\x8F\\x90\\x9D\""},
      {std::string("a\nb\0c", 5), "\"a\\x0Ab\\x00c\""},
  };
  for (const Case& c : cases) EXPECT_EQ(quote(c.text), c.quoted);
}

class ScriptTest : public ::testing::Test {
 protected:
  // The flag also creates the data folder, so a test can write record files before it plays a
  // script. Each test gets its own drive, and nothing is left for the next one.
  TempDrive drive{true};
};

TEST_F(ScriptTest, SetTypesTheRestOfTheLineWithItsEscapes) {
  Script s;
  s.steps(std::string(kOpen) + "set Ed_TEXTO \\sA\\\\B\\s\nshow Ed_TEXTO\nset Ed_TEXTO Ação X\nshow Ed_TEXTO");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(t.lines[1], "show Ed_TEXTO \" A\\\\B \"");
  EXPECT_EQ(t.lines[2], "show Ed_TEXTO \"Ação X\"");
}

TEST_F(ScriptTest, SharedItemsAreWrittenAndShownWhole) {
  Transcript t = runScript("item W-UTN-KEY 1 KG\nitemshow W-UTN-KEY\nitem L-LINK 330 XYZ");
  // The number is an offset counted from 0: KG written at 1 leaves a blank in byte 0. In the last
  // step 330 + 3 bytes end at 333, one past the 332 the item holds, so the step is refused.
  EXPECT_EQ(t.lines[0], "item W-UTN-KEY \" KG\"");
  EXPECT_EQ(t.lines[1], "error 3 \"item L-LINK holds 332 bytes\"");
  EXPECT_EQ(sharedItem("W-UTN-KEY", 3), " KG");
}

TEST_F(ScriptTest, RightClickReleasesTheRightButtonAtTheControlsMiddle) {
  Script s;
  s.steps(std::string(kOpen) + "focus Ed_TEXTO\nrightclick Lv_Itens\nshow Ds_RET");
  s.step([](forms::Form& f) {
    // The script put the focus on Ed_TEXTO first, so finding it on the list shows that the right
    // click moved it.
    EXPECT_EQ(f.GetFocus(), "Lv_Itens");
    // Row A comes first, so pick 1 selects it and M_Remover takes it out; B is then listed as row
    // 1.
    for (const char* code : {"A", "B"}) f.SetCellText("Lv_Itens", f.ListAddRow("Lv_Itens"), 1, code);
  });
  // With a row selected the program opens its popup menu; the step does not choose from it.
  s.steps("pick Lv_Itens 1\nrightclick Lv_Itens\nlist Lv_Itens\nmenu M_Remover\nlist Lv_Itens\nrightclick Lv_Nada");
  // A C++ step takes a line number too: four lines of text, the step as 5, then six more lines put
  // the failing rightclick at 11.
  Transcript t = s.play();
  const std::vector<std::string> expected = {
      "form \"Forms-Test\" opened",     "show Ds_RET \"solto 2 em 158,180\"",
      "row Lv_Itens 1 \"A\" \"\" \"\"", "row Lv_Itens 2 \"B\" \"\" \"\"",
      "row Lv_Itens 1 \"B\" \"\" \"\"", "error 11 \"no control Lv_Nada on form Forms-Test\"",
  };
  EXPECT_EQ(t.lines, expected);
}

TEST_F(ScriptTest, DumpPrintsEveryRecordInKeyOrder) {
  // Records of 28 bytes whose key is the first three. They are written as UN, KG, CX and must come
  // back as CX, KG, UN.
  IndexedFile units(FileDef{"UNIDATN", 28, {0, 3}, {}});
  ASSERT_TRUE(units.OpenOutput() == "00");
  for (const char* r : {"UN UNIDADE", "KG QUILOGRAMA", "CX CAIXA"}) ASSERT_TRUE(units.WriteRecord(pad(r, 28)) == "00");
  // Closed before the script runs, because dump opens the file by itself.
  units.CloseFile();
  Transcript t = runScript("dump UNIDATN\ndump PRODUTN");
  const std::vector<std::string> expected = {
      "record UNIDATN \"" + pad("CX CAIXA", 28) + "\"",
      "record UNIDATN \"" + pad("KG QUILOGRAMA", 28) + "\"",
      "record UNIDATN \"" + pad("UN UNIDADE", 28) + "\"",
      "error 2 \"data file PRODUTN does not open: status 35\"",
  };
  EXPECT_EQ(t.lines, expected);
}

TEST_F(ScriptTest, StepsThatCannotBeCarriedOutFailWithTheirLine) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"# a comment\n\nfrobnicate", "error 3 \"unknown step frobnicate\""},
      {"today 31/02/2024", "error 1 \"bad date 31/02/2024\""},
      {"call NAOEXISTE", "error 1 \"no program NAOEXISTE\""},
      {"open Forms-Test Nao-Existe.DLL", "error 1 \"cannot open Forms-Test: Nao-Existe.so not found in "},
      {"show Ed_TEXTO", "error 1 \"no form is open\""},
      {"answer talvez", "error 1 \"unknown answer talvez\""},
      {"open Forms-Test Forms-Test.DLL\npick Lv_Itens 1", "error 2 \"no row 1 on list Lv_Itens (0 rows)\""},
      {"open Forms-Test Forms-Test.DLL\nkey Ed_TEXTO F13", "error 2 \"unknown key F13\""},
      {"open Forms-Test Forms-Test.DLL\nclick Ds_RET", "error 2 \"control Ds_RET on form Forms-Test is not a button\""},
  };
  for (const Case& c : cases) {
    Transcript t = runScript(c.script);
    EXPECT_FALSE(t.ok) << c.script;
    ASSERT_FALSE(t.lines.empty()) << c.script;
    // Only the start is compared, as the message for a missing library goes on with a folder that
    // depends on the machine. The error must also be the last line: a form left open by a failed
    // script adds no closing line.
    EXPECT_EQ(t.lines.back().rfind(c.error, 0), 0u) << c.script << "\n" << t.text();
  }
}

TEST_F(ScriptTest, DisabledAndHiddenControlsTakeNoInput) {
  Script s;
  s.steps(kOpen);
  s.step([](forms::Form& f) {
    f.Enabled("Frm_Dados", false);  // the frame disables what is inside it
    f.Visible("Bt_Filho", false);
  });
  s.steps("state Ed_TEXTO\nstate Bt_Filho\nstate Bt_Falta\nset Ed_TEXTO A");
  Transcript t = s.play();
  const std::vector<std::string> expected = {
      "form \"Forms-Test\" opened",
      "state Ed_TEXTO visible disabled",
      "state Bt_Filho hidden enabled",
      "state Bt_Falta visible enabled",
      "error 6 \"control Ed_TEXTO on form Forms-Test is disabled\"",
  };
  EXPECT_EQ(t.lines, expected);
}

TEST_F(ScriptTest, FormsLeftOpenAreClosedTopmostFirst) {
  // The click opens a second form on top of the first and the script ends with both open, which
  // leaves the closing to the driver.
  Transcript t = runScript(std::string(kOpen) + "click Bt_Filho\nshow Ed_NOME");
  const std::vector<std::string> expected = {
      "form \"Forms-Test\" opened",       "form \"Forms-Test-Filho\" opened", "show Ed_NOME \"\"",
      "form \"Forms-Test-Filho\" closed", "form \"Forms-Test\" closed",
  };
  EXPECT_EQ(t.lines, expected);
  EXPECT_TRUE(t.ok);
}

TEST_F(ScriptTest, CxxStepsSeeRecordsMidScriptAndTheirFailuresStopTheScript) {
  Script s;
  s.steps(kOpen);
  s.call([] { throw std::runtime_error("registro errado"); });
  s.steps("show Ds_RET");
  Transcript t = s.play();
  EXPECT_EQ(t.lines.back(), "error 2 \"registro errado\"");
  // The opening and the error only: the show step after the failure was not played.
  EXPECT_EQ(t.lines.size(), 2u);
}

TEST_F(ScriptTest, CommandsArePrintedNotRunAndThePointerFollowsTheMouse) {
  Transcript t = runScript(std::string(kOpen) + "menu P01\npointer\nhover Bt_KEY\npointer\nhover Ds_RET\npointer");
  const std::vector<std::string> expected = {
      "form \"Forms-Test\" opened",
      "command 3 \"cmd /c start \\\"Teste\\\" \\\"https://www.exemplo.com.br\\\"\"",
      "pointer 0",
      "pointer 99 \"Mao\"",
      "pointer 0",
      "form \"Forms-Test\" closed",
  };
  EXPECT_EQ(t.lines, expected);
}

TEST_F(ScriptTest, TodaySetsTheSystemDate) {
  Transcript t = runScript("today 29/02/2028");
  EXPECT_TRUE(t.ok);
  // Read after runScript has returned, so the date set by a script outlasts it and would reach
  // later tests in the same process.
  EXPECT_EQ(today(), "29022028");
  setToday("");
}

TEST_F(ScriptTest, AFileOutsideTheDriveRootIsTakenAsGiven) {
  Transcript t =
      runScript(std::string(kOpen) +
                "file /tmp/x.xlsx\nclick Bt_Arquivo\nshow Ds_RET\nfile y.xls\nclick Bt_Arquivo\nshow Ds_RET");
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(t.lines[1], "show Ds_RET \"/tmp/x.xlsx\"");
  // A relative name is completed with the drive root, while the absolute one above came back
  // unchanged.
  EXPECT_EQ(t.lines[2], "show Ds_RET \"" + drive.path() + "/y.xls\"");
}

}  // namespace
}  // namespace vlm::testing
