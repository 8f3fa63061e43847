// The module program frame through a test module (tests/testmodule.cpp) opened by CallProgram:
// the opening's file checks and messages, the lock question, the lock wait, the server message,
// the toolbar table and Enter as Tab.
#include "common/frame/frame.h"

#include <gtest/gtest.h>

#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/items/items.h"
#include "common/testing/script.h"
#include "common/text/text.h"

namespace vlm::frame {
namespace {

using testing::Script;
using testing::TempDrive;

// Creates the file of `def` and writes `records` into it. A failed ASSERT leaves only this
// function, so the calling test still runs on and may report follow-up failures; the first one
// reported is the one to read.
void createFile(const FileDef& def, const std::vector<std::string>& records = {}) {
  IndexedFile f(def);
  ASSERT_EQ(f.OpenOutput().str(), "00") << def.assignName;
  for (const std::string& r : records) ASSERT_EQ(f.WriteRecord(r).str(), "00");
  ASSERT_EQ(f.CloseFile().str(), "00");
}

// The key text padded to the record length of PRODUTN, so it can be written as a whole record.
std::string productP1() { return pad("P1", files::PRODUTN().recordLength); }

// The data folder with the three files the test module opens.
void standardFiles() {
  // PARAMTN gets one record, the defaults. Its key is the one the lock tests read to hold record 1
  // or to prove it free.
  createFile(files::PARAMTN(), {data::ParamRecord::defaults().raw});
  createFile(files::PRODUTN(), {productP1()});
  createFile(files::UNIDATN());
}

// Runs the queued steps and returns the trace they produced. Nothing queued on the script has
// happened before this call, so shared values and captured variables are checked after it.
std::string play(Script& s) { return s.play().text(); }

// The three characters the test module leaves in the shared item FRAME-TEST. The opening tests
// expect "000" once the form has closed, whether it closed by itself or by a step.
std::string leftOpen() { return sharedItem("FRAME-TEST", 3); }

TEST(FrameText, OpenFailureNamesTheFileInSevenCharacters) {
  struct Case {
    const char* name;
    const char* status;
    const char* text;
  };
  // Status 35 gives the missing-file text without a code, 98 and 30 the damaged-file text with the
  // code at its end, and 00 no text. ARQSOR has six letters and is padded to seven, hence the two
  // spaces after it.
  const Case cases[] = {
      {"PRODUTN", "35", "Arquivo PRODUTN Inexistente !!!"},
      {"ARQSOR", "35", "Arquivo ARQSOR  Inexistente !!!"},
      {"UNIDATN", "98", "Arquivo UNIDATN Danificado !!! Erro.: 98"},
      {"MOVIMTN", "30", "Arquivo MOVIMTN Danificado !!! Erro.: 30"},
      {"PARAMTN", "00", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(openFailureText(c.name, Status(c.status)), c.text) << c.name << " " << c.status;
}

TEST(FrameOpening, FileChecksStopTheOpeningWithOneMessage) {
  // kNoRecord has PARAMTN present but empty, unlike kNoParams, where the file itself is absent.
  // kBadUnidatn has UNIDATN present under another definition.
  enum Setup { kNoParams, kNoRecord, kNoProdutn, kNoUnidatn, kBadUnidatn, kAll };
  struct Case {
    Setup setup;
    const char* expected;
  };
  const Case cases[] = {
      {kNoParams,
       "form \"Frame-Test\" opened\nmessage 16 \"Arquivo PARAMTN Inexistente !!!\"\nanswer 1\n"
       "form \"Frame-Test\" closed\n"},
      {kNoProdutn,
       "form \"Frame-Test\" opened\nmessage 16 \"Arquivo PRODUTN Inexistente !!!\"\nanswer 1\n"
       "form \"Frame-Test\" closed\n"},
      // The first data file was open: FormClosed closes it.
      {kNoUnidatn,
       "form \"Frame-Test\" opened\nmessage 16 \"Arquivo UNIDATN Inexistente !!!\"\nanswer 1\n"
       "form \"Frame-Test\" closed\n"},
      {kBadUnidatn,
       "form \"Frame-Test\" opened\nmessage 16 \"Arquivo UNIDATN Danificado !!! Erro.: 39\"\nanswer 1\n"
       "form \"Frame-Test\" closed\n"},
      // A missing record 1 is no failure.
      {kNoRecord,
       "form \"Frame-Test\" opened\nshow Ed_Resultado \"aberto       sem registro\"\nform \"Frame-Test\" closed\n"},
      {kAll, "form \"Frame-Test\" opened\nshow Ed_Resultado \"aberto XXXXX\"\nform \"Frame-Test\" closed\n"},
  };
  for (const Case& c : cases) {
    // A drive for each case: kNoProdutn expects PRODUTN to be missing although the case before it
    // created that file.
    TempDrive drive(true);
    if (c.setup != kNoParams)
      createFile(files::PARAMTN(),
                 c.setup == kNoRecord ? std::vector<std::string>{} : std::vector{data::ParamRecord::defaults().raw});
    if (c.setup != kNoProdutn) createFile(files::PRODUTN(), {productP1()});
    // Same name, different definition from files::UNIDATN(), so the module's open fails with 39
    // and the message names the file as damaged instead of missing.
    if (c.setup == kBadUnidatn) createFile({"UNIDATN", 30, {0, 3}, {}});
    else if (c.setup != kNoUnidatn) createFile(files::UNIDATN());
    // A value the module does not leave behind, so "000" at the end proves that this run wrote it
    // and that it is not left from the case before.
    sharedItem("FRAME-TEST", 3) = "???";
    // An empty parameters file still lets the form open, so kNoRecord takes the same steps as
    // kAll.
    const bool opens = c.setup == kAll || c.setup == kNoRecord;
    Script s;
    // When the opening fails, the answer is queued before the open because the message comes up
    // during it. No close step follows, as the form closes itself.
    s.steps(opens ? "open Frame-Test Frame-Test.DLL\nshow Ed_Resultado\nclose"
                  : "answer ok\nopen Frame-Test Frame-Test.DLL");
    EXPECT_EQ(play(s), c.expected) << "case " << c.setup;
    EXPECT_EQ(leftOpen(), "000") << "case " << c.setup;
  }
}

TEST(FrameOpening, LockedParametersRecordClosesTheForm) {
  TempDrive drive(true);
  standardFiles();
  // Another open of the file holds record 1, as another workstation would.
  IndexedFile other(files::PARAMTN());
  Script s;
  // The lock is taken when the script is played, just before the form opens. The lambda holds
  // `other` by reference, so that object has to outlive play().
  s.call([&] {
    ASSERT_EQ(other.OpenUpdate().str(), "00");
    std::string area = data::ParamRecord::key().raw;
    // With the file open for update, this read takes record 1 and keeps it until CloseFile, so the
    // first opening finds it locked.
    ASSERT_EQ(other.ReadByKey(area).str(), "00");
  });
  s.steps("answer ok\nopen Frame-Test Frame-Test.DLL");
  // Closing frees the record. The same open then succeeds, which shows that the failed opening
  // left nothing behind that blocks the next one.
  s.call([&] { other.CloseFile(); });
  s.steps("open Frame-Test Frame-Test.DLL\nshow Ed_Resultado\nclose");
  EXPECT_EQ(play(s),
            "form \"Frame-Test\" opened\n"
            "message 16 \"Arquivo de Parâmetros sendo acessado !!!\"\nanswer 1\n"
            "form \"Frame-Test\" closed\n"
            "form \"Frame-Test\" opened\nshow Ed_Resultado \"aberto XXXXX\"\nform \"Frame-Test\" closed\n");
  EXPECT_EQ(leftOpen(), "000");
}

// The form keeps its parameters file open for update while a second open reads the same record.
// The program is Frame-Test-Param, but the trace names its form Frame-Test.
TEST(FrameOpening, ParametersForUpdateStayOpenUnlocked) {
  TempDrive drive(true);
  createFile(files::PARAMTN(), {data::ParamRecord::defaults().raw});
  IndexedFile other(files::PARAMTN());
  std::string during;
  Script s;
  s.steps("open Frame-Test-Param Frame-Test.DLL\nshow Ed_Resultado");
  // Placed between the open and the close of the form, the only time when a lock kept by the form
  // could be seen.
  s.call([&] {
    EXPECT_TRUE(other.OpenUpdate().ok());
    std::string area = data::ParamRecord::key().raw;
    // The status is kept and compared after the play. A lock still held by the form would give 99
    // here.
    during = other.ReadByKey(area).str();
    other.CloseFile();
  });
  s.steps("close");
  EXPECT_EQ(play(s), "form \"Frame-Test\" opened\nshow Ed_Resultado \"aberto XXXXX\"\nform \"Frame-Test\" closed\n");
  EXPECT_EQ(during, "00");  // record 1 was unlocked after the read
  EXPECT_EQ(leftOpen(), "000");
}

TEST(FrameLocks, LockQuestionRepeatsWhileYesAndGivesUpOnNo) {
  const std::string question = "message 36 \"Registro sendo acessado. Tenta novamente ?\"\n";
  struct Case {
    const char* releaseAt;  // the read before which the holder lets go ("0": never)
    const char* answers;
    std::string expected;
  };
  // The result shows the last status and the number of reads. With "3", reads 1 and 2 find the
  // lock, each is answered yes, and read 3 gives "00 3". With "0" the lock stands, so yes and then
  // no end at "99 2". With "1" the first read succeeds and no question appears.
  const Case cases[] = {
      {"3", "answer yes\nanswer yes\n", question + "answer 6\n" + question + "answer 6\nshow Ed_Resultado \"00 3\"\n"},
      {"0", "answer yes\nanswer no\n", question + "answer 6\n" + question + "answer 7\nshow Ed_Resultado \"99 2\"\n"},
      {"1", "", "show Ed_Resultado \"00 1\"\n"},
  };
  for (const Case& c : cases) {
    TempDrive drive(true);
    standardFiles();
    Script s;
    s.steps("open Frame-Test Frame-Test.DLL\nclick Bt_Trava\nshow Ed_Resultado");
    // Ed_Libera and the answers must be in place before Bt_Ler is clicked, since the click runs
    // the whole cycle of reads and questions.
    s.steps(std::string("set Ed_Libera ") + c.releaseAt + "\n" + c.answers + "click Bt_Ler\nshow Ed_Resultado\nclose");
    EXPECT_EQ(play(s), "form \"Frame-Test\" opened\nshow Ed_Resultado \"travado 00\"\n" + c.expected +
                           "form \"Frame-Test\" closed\n")
        << c.releaseAt;
  }
}

// Unlike the lock question above, the wait repeats the read by itself with the panel up, and asks
// only after a number of tries.
TEST(FrameLocks, LockWaitShowsThePanelAndOffersTheQuestion) {
  struct Case {
    const char* releaseAt;
    const char* answers;
    std::string expected;
  };
  // With "3" the third read succeeds inside the wait, so no answer is queued. With "0" eleven
  // reads fail before the question, and the no ends with "99 11". A change in the length of the
  // wait changes that count.
  const Case cases[] = {
      // Released while waiting: no question, the panel hidden again.
      {"3", "", "show Ed_Resultado \"00 3 painel\"\n"},
      // A lock that stands: after a while the question; No gives up.
      {"0", "answer no\n",
       "message 36 \"Registro sendo acessado. Tenta novamente ?\"\nanswer 7\nshow Ed_Resultado \"99 11 painel\"\n"},
  };
  for (const Case& c : cases) {
    TempDrive drive(true);
    standardFiles();
    Script s;
    s.steps("open Frame-Test Frame-Test.DLL\nclick Bt_Trava");
    // Asking for the state of Frm_Bloq after the wait proves that the panel is hidden again on
    // both ways out, success and giving up.
    s.steps(std::string("set Ed_Libera ") + c.releaseAt + "\n" + c.answers +
            "click Bt_Espera\nshow Ed_Resultado\nstate Frm_Bloq\nclose");
    EXPECT_EQ(play(s), "form \"Frame-Test\" opened\n" + c.expected + "state Frm_Bloq hidden enabled\n" +
                           "form \"Frame-Test\" closed\n")
        << c.releaseAt;
  }
}

TEST(FrameLocks, ServerMessageRetriesOrClosesTheForm) {
  const std::string server = "message 21 \"Servidor indisponível. Verifique sua rede !!!\"\n";
  struct Case {
    const char* failures;
    const char* answers;
    std::string expected;
  };
  // With two failures, each answered by retry, the third try succeeds: "00 3". With five, the
  // cancel after the second failure closes the form before any result is shown.
  const Case cases[] = {
      {"2", "answer retry\nanswer retry\n", server + "answer 4\n" + server + "answer 4\nshow Ed_Resultado \"00 3\"\n"},
      {"5", "answer retry\nanswer cancel\n", server + "answer 4\n" + server + "answer 2\n"},
  };
  for (const Case& c : cases) {
    TempDrive drive(true);
    standardFiles();
    Script s;
    s.steps("open Frame-Test Frame-Test.DLL");
    s.steps(std::string("set Ed_Libera ") + c.failures + "\n" + c.answers + "click Bt_Servidor");
    // After the cancel there is no form left to show or close, so these steps are added only when
    // the expected trace holds a result.
    if (c.expected.find("show") != std::string::npos) s.steps("show Ed_Resultado\nclose");
    EXPECT_EQ(play(s), "form \"Frame-Test\" opened\n" + c.expected + "form \"Frame-Test\" closed\n") << c.failures;
  }
}

TEST(FrameToolbar, StateTableSetsButtonsAndFrames) {
  TempDrive drive(true);
  standardFiles();
  Script s;
  // The first state opens the key frame and leaves the data frame disabled; the second state swaps
  // them, so both directions of each switch are checked.
  s.steps("open Frame-Test Frame-Test.DLL\nclick Bt_Estado1\nbuttons\nstate Frm_Chave\nstate Frm_Dados");
  // Button 5 is Sair, which ends the form, so no close step is needed. It also proves that the
  // button left out of the shorter table still works.
  s.steps("click Bt_Estado2\nbuttons\nstate Frm_Chave\nstate Frm_Dados\ntoolbar 5");
  EXPECT_EQ(play(s),
            "form \"Frame-Test\" opened\n"
            "button 1 \"Incluir\" enabled\nbutton 2 \"Alterar\" disabled\nbutton 4 \"Salvar\" disabled\n"
            "button 5 \"Sair\" enabled\n"
            "state Frm_Chave visible enabled\nstate Frm_Dados visible disabled\n"
            // A table shorter than the toolbar leaves the last button alone.
            "button 1 \"Incluir\" disabled\nbutton 2 \"Alterar\" enabled\nbutton 4 \"Salvar\" enabled\n"
            "button 5 \"Sair\" enabled\n"
            "state Frm_Chave visible disabled\nstate Frm_Dados visible enabled\n"
            "form \"Frame-Test\" closed\n");
}

TEST(FrameKeys, EnterActsAsTabExceptOnTrackedButtons) {
  struct Case {
    const char* program;
    const char* control;
    const char* focusAfter;  // the control with the focus after Enter
    const char* result;      // Ed_Resultado after Enter
  };
  // Bt_Cancela appears under both programs to show the contrast: with Enter as Tab the focus moves
  // on and nothing is pressed, without it the button is pressed and keeps the focus.
  const Case cases[] = {
      {"Frame-Test", "Ed_A", "Ed_B", ""},
      {"Frame-Test", "Bt_Ok", "Bt_Ok", "ok"},         // a tracked button is pressed
      {"Frame-Test", "Bt_Cancela", "Ed_Libera", ""},  // any other button is left: Enter moves on
      {"Frame-Test-SemTab", "Ed_A", "Ed_A", ""},      // no Enter as Tab at all
      {"Frame-Test-SemTab", "Bt_Cancela", "Bt_Cancela", "cancela"},
  };
  for (const Case& c : cases) {
    TempDrive drive(true);
    standardFiles();
    std::string focus;
    Script s;
    // The opening writes its own result into Ed_Resultado. It is cleared first, so an empty result
    // after Enter means that no button was pressed.
    s.steps(std::string("open ") + c.program + " Frame-Test.DLL\nclear Ed_Resultado\nkey " + c.control + " Enter");
    // The focus has to be read while the form is still open, so it is copied out here and compared
    // after the play.
    s.step([&](forms::Form& f) { focus = f.GetFocus(); });
    s.steps("show Ed_Resultado\nclose");
    EXPECT_EQ(play(s), std::string("form \"Frame-Test\" opened\nshow Ed_Resultado \"") + c.result +
                           "\"\nform \"Frame-Test\" closed\n")
        << c.program << " " << c.control;
    EXPECT_EQ(focus, c.focusAfter) << c.program << " " << c.control;
  }
}

TEST(FrameKeys, FocusStateFollowsTrackedButton) {
  TempDrive drive(true);
  standardFiles();
  std::string focus;
  Script s;
  // Enter on the tracked button presses it; once it has lost the focus Enter moves on again.
  s.steps("open Frame-Test Frame-Test.DLL\nkey Bt_Ok Enter\nshow Ed_Resultado\nkey Ed_A Enter");
  s.step([&](forms::Form& f) { focus = f.GetFocus(); });
  s.steps("close");
  EXPECT_EQ(play(s), "form \"Frame-Test\" opened\nshow Ed_Resultado \"ok\"\nform \"Frame-Test\" closed\n");
  // Ed_B follows Ed_A, so Enter acted as Tab: the earlier press of Bt_Ok did not leave the form
  // treating Enter as a press.
  EXPECT_EQ(focus, "Ed_B");
}

}  // namespace
}  // namespace vlm::frame
