// The units register as a user drives it: every mode, the toolbar in each, the messages, the
// records on disk and the record locks between workstations.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/data/unitrecord.h"
#include "common/forms/app.h"
#include "common/forms/forms.h"
#include "common/items/items.h"
#include "common/records/faultvfs.h"
#include "common/testing/script.h"
#include "common/text/text.h"

// Handed to posix_spawn so that the lock holder runs in this process's environment.
extern char** environ;

namespace vlm::units {
namespace {

using testing::Script;
using testing::TempDrive;
using testing::Transcript;

const char* kOpen = "open 03-Units 03-Units.DLL\n";

struct Unit {
  const char* code;
  const char* descric;
};

// Builds the record's bytes with UnitRecord's own setters, so a comparison with the file covers
// the padding too and not just the visible text.
std::string unitBytes(std::string_view code, std::string_view descric) {
  data::UnitRecord r;
  r.setCodiunid(code);
  r.setDescric(descric);
  return r.raw;
}

// A failed ASSERT in a helper returns from the helper alone: the test that called it is marked as
// failed but goes on.
void writeParams() {
  IndexedFile f(files::PARAMTN());
  ASSERT_EQ(f.OpenOutput().str(), "00");
  ASSERT_EQ(f.WriteRecord(data::ParamRecord::defaults().raw).str(), "00");
  f.CloseFile();
}

// PARAMTN comes along because the register opens it before UNIDATN. UNIDATN is made anew at each
// call, so a table of cases can call this in a loop. An empty list leaves a file without records,
// which the register opens, unlike a missing one.
void writeUnits(const std::vector<Unit>& units) {
  writeParams();
  IndexedFile f(files::UNIDATN());
  ASSERT_EQ(f.OpenOutput().str(), "00");
  for (const Unit& u : units) ASSERT_EQ(f.WriteRecord(unitBytes(u.code, u.descric)).str(), "00");
  f.CloseFile();
}

// Gives an empty list both for a file that cannot be opened and for one without records.
std::vector<std::string> unitsOnFile() {
  std::vector<std::string> out;
  IndexedFile f(files::UNIDATN());
  if (!(f.OpenInput() == "00")) return out;
  // A key of spaces sorts before the codes used here, so the start lands on the first record.
  std::string area(28, ' ');
  if (f.StartAt(area, Rel::NotLess) == "00")
    while (f.ReadNext(area).ok()) out.push_back(area);
  f.CloseFile();
  return out;
}

// The lists are compared element by element, so the units must be given in key order, which is
// byte order: "kg" comes after "UN".
std::vector<std::string> unitsOf(const std::vector<Unit>& units) {
  std::vector<std::string> out;
  for (const Unit& u : units) out.push_back(unitBytes(u.code, u.descric));
  return out;
}

// What another open of UNIDATN (another workstation) meets when it reads `code`.
std::string otherReads(std::string_view code) {
  IndexedFile f(files::UNIDATN());
  EXPECT_TRUE(f.OpenInput().ok());
  std::string area = pad(code, 28);
  // Three statuses matter to the tests: "00" the unit is free, "99" it is held, "23" it is not on
  // file.
  Status s = f.ReadByKey(area);
  f.CloseFile();
  return s.str();
}

// Lines from the first that starts with `from` on, the forms' own open and close lines left out.
std::vector<std::string> linesFrom(const Transcript& t, const std::string& from) {
  // Once a line has matched, `out` is no longer empty and the later lines pass without matching
  // `from`.
  std::vector<std::string> out;
  for (const std::string& l : t.lines)
    if ((!out.empty() || l.rfind(from, 0) == 0) && l.rfind("form \"", 0) != 0) out.push_back(l);
  return out;
}

// Values and messages stay in one list, so a comparison also checks at which point between the
// steps a message came.
std::vector<std::string> shown(const Transcript& t) {
  std::vector<std::string> out;
  for (const std::string& l : t.lines)
    if (l.rfind("show ", 0) == 0 || l.rfind("message ", 0) == 0) out.push_back(l);
  return out;
}

// Gives nine lines for each `buttons` step, so a comparison with kIdleButtons needs a script that
// runs that step once.
std::vector<std::string> buttonLines(const Transcript& t) {
  std::vector<std::string> out;
  for (const std::string& l : t.lines)
    if (l.rfind("button ", 0) == 0) out.push_back(l);
  return out;
}

const std::vector<std::string> kIdleButtons = {
    "button 1 \"Incluir\" enabled",  "button 2 \"Alterar\" enabled",   "button 3 \"Excluir\" enabled",
    "button 4 \"Anterior\" enabled", "button 5 \"Próximo\" enabled",   "button 6 \"Pesquisa\" enabled",
    "button 7 \"Salvar\" disabled",  "button 8 \"Cancelar\" disabled", "button 9 \"Sair\" enabled"};

// In key order with KG in the middle, so a test can browse from it both ways; CX is what the form
// opens on.
const std::vector<Unit> kThree = {{"CX", "CAIXA"}, {"KG", "QUILOGRAMA"}, {"UN", "UNIDADE"}};

class UnitsTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture, and with it a new drive, for each test. L-LINK and the shared
  // items live outside it, so a test that sets a start key clears it again.
  TempDrive drive{true};
};

// The codes seen are CX, CX, KG, UN, UN, KG. The last step back to KG shows that pressing Próximo
// at the end did not lose the position.
TEST_F(UnitsTest, OpensOnTheLowestCodeAndBrowsesToBothEnds) {
  writeUnits(kThree);
  Script s;
  s.steps(std::string(kOpen) +
          "show Ed_CODIUNI\nshow Ed_DESCRIC\n"
          "toolbar 4\nshow Ed_CODIUNI\n"  // Anterior on the first: nothing changes
          "toolbar 5\nshow Ed_CODIUNI\ntoolbar 5\nshow Ed_CODIUNI\n"
          "toolbar 5\nshow Ed_CODIUNI\nshow Ed_DESCRIC\n"  // Próximo on the last: nothing changes
          "toolbar 4\nshow Ed_CODIUNI\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(shown(t),
            (std::vector<std::string>{"show Ed_CODIUNI \"CX\"", "show Ed_DESCRIC \"CAIXA\"", "show Ed_CODIUNI \"CX\"",
                                      "show Ed_CODIUNI \"KG\"", "show Ed_CODIUNI \"UN\"", "show Ed_CODIUNI \"UN\"",
                                      "show Ed_DESCRIC \"UNIDADE\"", "show Ed_CODIUNI \"KG\""}));
}

TEST_F(UnitsTest, ToolbarAndFramesFollowTheMode) {
  writeUnits(kThree);
  const std::string states = "buttons\nstate Frm_KEY\nstate Frm_Dados\n";
  Script s;
  s.steps(std::string(kOpen) + states +                   // opened
          "toolbar 1\n" + states +                        // include, key
          "set Ed_CODIUNI PC\nclick Bt_KEY\n" + states +  // include, data
          "set Ed_DESCRIC PECA\ntoolbar 7\n" + states +   // idle after the save
          "toolbar 2\n" + states);                        // alter
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // `on` has one character per button in toolbar order: "111111001" enables the first six and Sair
  // and disables Salvar and Cancelar.
  auto block = [](const char* on, const char* key, const char* data) {
    const char* names[] = {"Incluir",  "Alterar", "Excluir",  "Anterior", "Próximo",
                           "Pesquisa", "Salvar",  "Cancelar", "Sair"};
    std::vector<std::string> out;
    for (int i = 0; i < 9; ++i)
      out.push_back("button " + std::to_string(i + 1) + " \"" + names[i] + "\"" +
                    (on[i] == '1' ? " enabled" : " disabled"));
    out.push_back(std::string("state Frm_KEY visible ") + key);
    out.push_back(std::string("state Frm_Dados visible ") + data);
    return out;
  };
  std::vector<std::string> expected;
  // One block for each time the states are printed. While a key is typed for Incluir just Cancelar
  // works; once it is confirmed Salvar joins it and the key frame closes. Both frames are open
  // after opening but closed after a save.
  for (auto b : {block("111111001", "enabled", "enabled"), block("000000010", "enabled", "enabled"),
                 block("000000110", "disabled", "enabled"), block("111111001", "disabled", "disabled"),
                 block("000000110", "disabled", "enabled")})
    expected.insert(expected.end(), b.begin(), b.end());
  std::vector<std::string> got;
  for (const std::string& l : t.lines)
    if (l.rfind("button ", 0) == 0 || l.rfind("state ", 0) == 0) got.push_back(l);
  EXPECT_EQ(got, expected);
}

TEST_F(UnitsTest, StartKeyHandOffOpensOnThatUnitOrTheNextOne) {
  writeUnits(kThree);
  struct Case {
    std::string texto1, texto2, shown;
  } cases[] = {
      {"SPED", "KG", "KG"},       {"SPED", "KA", "KG"},  // not on file: the next higher code
      {"SPED", "ZZ", ""},                                // none follows: empty
      {"SPEDX", "UN", "CX"},                             // not the marker
      {"SPED", "KG QUILO", "KG"},                        // only the first three characters count
  };
  for (const Case& c : cases) {
    // LLink objects share one area: what is set through this one the form reads, and a new LLink
    // reads it back below.
    LLink link;
    link.set(llink::TEXTO1, c.texto1);
    link.set(llink::TEXTO2, c.texto2);
    Script s;
    s.steps(std::string(kOpen) + "show Ed_CODIUNI\nclose\n" + kOpen + "show Ed_CODIUNI\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    const std::string line = "show Ed_CODIUNI \"" + c.shown + "\"";
    // The marker stays in L-LINK: a second opening shows the same unit again.
    EXPECT_EQ(shown(t), (std::vector<std::string>{line, line})) << c.texto1 << "/" << c.texto2;
    // The item comes back at its full width of 105, so the expected text is padded to match.
    EXPECT_EQ(LLink().get(llink::TEXTO1), pad(c.texto1, 105));
  }
  // L-LINK outlasts the test: a marker left here would make the next one in this process open on
  // the unit named and not on the lowest code.
  LLink().set(llink::TEXTO1, "");
}

TEST_F(UnitsTest, IncludeWritesTheKeyAtConfirmAndTheDescriptionAtSave) {
  writeUnits(kThree);
  Script s;
  // An answer stands before the step whose message it is for, since that step raises the message
  // while it runs.
  s.steps(std::string(kOpen) +
          "toolbar 1\nanswer ok\nclick Bt_KEY\n"          // blank code
          "set Ed_CODIUNI KG\nanswer ok\nclick Bt_KEY\n"  // on file
          "set Ed_CODIUNI kg\nclick Bt_KEY\n");           // "kg" is a unit of its own
  // The key-only record is on file and stays with the form: another workstation finds it locked.
  s.call([] { EXPECT_EQ(otherReads("kg"), "99"); });
  // A refused Salvar does not end the mode: the description can be typed and saved without
  // confirming the key again.
  s.steps(
      "answer ok\ntoolbar 7\n"  // blank description
      "set Ed_DESCRIC QUILO MINUSCULO\ntoolbar 7\nshow Ed_CODIUNI\nshow Ed_DESCRIC\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(shown(t),
            (std::vector<std::string>{"message 16 \"Unidade inválida !!!\"", "message 16 \"Registro já existente !!!\"",
                                      "message 48 \"Descrição inválida !!!\"", "show Ed_CODIUNI \"kg\"",
                                      "show Ed_DESCRIC \"QUILO MINUSCULO\""}));
  // KG keeps its own description: codes that differ in case are two records.
  EXPECT_EQ(unitsOnFile(),
            unitsOf({{"CX", "CAIXA"}, {"KG", "QUILOGRAMA"}, {"UN", "UNIDADE"}, {"kg", "QUILO MINUSCULO"}}));
  // The save has let go of the lock taken at Confirmar.
  EXPECT_EQ(otherReads("kg"), "00");
}

TEST_F(UnitsTest, CancelUndoesTheIncludeAndShowsTheUnitShownBefore) {
  struct Case {
    const char* name;
    const char* startKey;  // the unit shown when Incluir is pressed ("ZZ": none)
    const char* steps;     // after Incluir
    const char* shownAfter;
  } cases[] = {
      {"before Confirmar", "KG", "set Ed_CODIUNI PC\n", "KG"},
      {"after Confirmar", "KG", "set Ed_CODIUNI PC\nclick Bt_KEY\nset Ed_DESCRIC PECA\n", "KG"},
      {"nothing shown before", "ZZ", "set Ed_CODIUNI PC\nclick Bt_KEY\n", "CX"},
  };
  for (const Case& c : cases) {
    writeUnits(kThree);
    // The start key decides which unit is shown before Incluir. "ZZ" is past the last code, so
    // nothing is shown and the cancel has no unit to go back to; it then shows the first one, CX.
    LLink().set(llink::TEXTO1, "SPED");
    LLink().set(llink::TEXTO2, c.startKey);
    Script s;
    s.steps(std::string(kOpen) + "toolbar 1\n" + c.steps + "toolbar 8\nshow Ed_CODIUNI\nbuttons\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << c.name << "\n" << t.text();
    EXPECT_EQ(shown(t), (std::vector<std::string>{"show Ed_CODIUNI \"" + std::string(c.shownAfter) + "\""})) << c.name;
    EXPECT_EQ(buttonLines(t), kIdleButtons) << c.name;
    // In the two cases that press Confirmar the record PC was already written, so an unchanged
    // file means Cancelar deleted it again.
    EXPECT_EQ(unitsOnFile(), unitsOf(kThree)) << c.name;
    // "23" and not "99": neither the record nor a lock on it is left.
    EXPECT_EQ(otherReads("PC"), "23") << c.name;
  }
  LLink().set(llink::TEXTO1, "");
}

TEST_F(UnitsTest, AlterRewritesTheUnitReadUnderItsLockWithItsKeyFrameClosed) {
  writeUnits(kThree);
  Script s;
  // Próximo moves from CX to KG, and Alterar then reads KG for update, which closes the key field.
  s.steps(std::string(kOpen) + "toolbar 5\ntoolbar 2\nstate Ed_CODIUNI\nset Ed_DESCRIC QUILO\n");
  // Runs between the steps, while the form is still in the mode and holds the lock.
  s.call([] { EXPECT_EQ(otherReads("KG"), "99"); });
  s.steps("toolbar 7\n");
  s.call([] {
    EXPECT_EQ(otherReads("KG"), "00");
    EXPECT_EQ(unitsOnFile(), unitsOf({{"CX", "CAIXA"}, {"KG", "QUILO"}, {"UN", "UNIDADE"}}));
  });
  // Cancelar drops what was typed and shows the stored unit again, unlocked.
  s.steps("toolbar 2\nset Ed_DESCRIC OUTRA\ntoolbar 8\nshow Ed_CODIUNI\nshow Ed_DESCRIC\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(linesFrom(t, "state"), (std::vector<std::string>{"state Ed_CODIUNI visible disabled",
                                                             "show Ed_CODIUNI \"KG\"", "show Ed_DESCRIC \"QUILO\""}));
  // OUTRA did not reach the file; QUILO is from the save before.
  EXPECT_EQ(unitsOnFile(), unitsOf({{"CX", "CAIXA"}, {"KG", "QUILO"}, {"UN", "UNIDADE"}}));
  EXPECT_EQ(otherReads("KG"), "00");
}

TEST_F(UnitsTest, AlterOfACodeTypedOverTheUnitShownTakesThatCodeOrSaysItIsNotOnFile) {
  writeUnits(kThree);
  Script s;
  // Right after opening the key frame is open: a code typed there is the one altered.
  s.steps(std::string(kOpen) +
          "set Ed_CODIUNI UN\ntoolbar 2\nshow Ed_DESCRIC\nset Ed_DESCRIC UNIDADE NOVA\n"
          "toolbar 7\n");
  // Closing and opening again brings back the open key frame, which the save above had closed. PC
  // is not on file, so Alterar ends in a message and no mode starts.
  s.steps(std::string("close\n") + kOpen + "set Ed_CODIUNI PC\nanswer ok\ntoolbar 2\nbuttons\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // UNIDADE shows that Alterar read UN, the code typed, although CX was on the screen.
  EXPECT_EQ(shown(t),
            (std::vector<std::string>{"show Ed_DESCRIC \"UNIDADE\"", "message 16 \"Registro inexistente !!!\""}));
  // The `buttons` step is the script's last, so the lines from button 7 on are just these three.
  EXPECT_EQ(linesFrom(t, "button 7"),
            (std::vector<std::string>{"button 7 \"Salvar\" disabled", "button 8 \"Cancelar\" disabled",
                                      "button 9 \"Sair\" enabled"}));
  EXPECT_EQ(unitsOnFile(), unitsOf({{"CX", "CAIXA"}, {"KG", "QUILOGRAMA"}, {"UN", "UNIDADE NOVA"}}));
}

// After a delete the register goes to the first unit left, not to a neighbour: with UN gone it
// shows CX, and with CX gone it shows KG. When no unit is left both fields are blank.
TEST_F(UnitsTest, DeleteRemovesTheUnitShownAndShowsTheFirstOne) {
  struct Case {
    const char* name;
    std::vector<Unit> before;
    const char* steps;
    std::vector<Unit> after;
    std::vector<std::string> seen;
  } cases[] = {
      {"answered No",
       kThree,
       "toolbar 5\nanswer no\ntoolbar 3\nshow Ed_CODIUNI\n",
       kThree,
       {"message 292 \"Exclui Registro ?\"", "show Ed_CODIUNI \"KG\""}},
      {"a middle unit",
       kThree,
       "toolbar 5\ntoolbar 5\nanswer yes\ntoolbar 3\nshow Ed_CODIUNI\n",
       {{"CX", "CAIXA"}, {"KG", "QUILOGRAMA"}},
       {"message 292 \"Exclui Registro ?\"", "show Ed_CODIUNI \"CX\""}},
      {"the only unit",
       {{"KG", "QUILOGRAMA"}},
       "answer yes\ntoolbar 3\nshow Ed_CODIUNI\nshow Ed_DESCRIC\n",
       {},
       {"message 292 \"Exclui Registro ?\"", "show Ed_CODIUNI \"\"", "show Ed_DESCRIC \"\""}},
      // The unit read and shown is the one deleted, never a code typed over it.
      {"a code typed over the shown one",
       kThree,
       "set Ed_CODIUNI UN\nanswer yes\ntoolbar 3\nshow Ed_CODIUNI\n",
       {{"KG", "QUILOGRAMA"}, {"UN", "UNIDADE"}},
       {"message 292 \"Exclui Registro ?\"", "show Ed_CODIUNI \"KG\""}},
      {"a code not on file",
       {},
       "set Ed_CODIUNI KG\nanswer yes\nanswer ok\ntoolbar 3\n",
       {},
       {"message 292 \"Exclui Registro ?\"", "message 16 \"Erro 23 exclusão UNIDATN.VLM\""}},
  };
  // In the last case the file is empty, so no unit was read at opening. The question is still
  // asked, and the delete of KG then meets status 23, which the message names.
  for (const Case& c : cases) {
    writeUnits(c.before);
    Script s;
    s.steps(std::string(kOpen) + c.steps);
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << c.name << "\n" << t.text();
    EXPECT_EQ(shown(t), c.seen) << c.name;
    EXPECT_EQ(unitsOnFile(), unitsOf(c.after)) << c.name;
  }
}

// A disk that fills before a save or a delete is on file, whether the change itself or its
// commit meets it: the register says so, and neither the save nor the delete is taken for done. The
// form keeps the values typed, the unit is left unlocked, and the unit deleted is shown again,
// still on file.
TEST_F(UnitsTest, ASaveOrDeleteThatAFullDiskLosesIsSaid) {
  faults::installShim();
  struct Case {
    const char* what;
    // DiskFull refuses the change itself, AtCommit lets the change through and refuses its commit;
    // the register has to report both in the same way.
    faults::Fault fault;
    const char* steps;  // up to Salvar
    const char* code;
    const char* typed;
    std::vector<Unit> after;
  } cases[] = {
      {"alter, the change refused", faults::Fault::DiskFull, "toolbar 5\ntoolbar 2\nset Ed_DESCRIC QUILO\n", "KG",
       "QUILO", kThree},
      {"alter, the commit refused", faults::Fault::AtCommit, "toolbar 5\ntoolbar 2\nset Ed_DESCRIC QUILO\n", "KG",
       "QUILO", kThree},
      // The key-only record of Confirmar stays, with its blank description.
      {"include, the commit refused",
       faults::Fault::AtCommit,
       "toolbar 1\nset Ed_CODIUNI PC\nclick Bt_KEY\nset Ed_DESCRIC PECA\n",
       "PC",
       "PECA",
       {{"CX", "CAIXA"}, {"KG", "QUILOGRAMA"}, {"PC", ""}, {"UN", "UNIDADE"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeUnits(kThree);
    Script s;
    s.steps(std::string(kOpen) + c.steps);
    // The fault starts after the case's own steps, so the read under lock, or the key record that
    // Confirmar writes, has gone through. With 0 the first write from here on fails, which is
    // Salvar's.
    s.call([&] { faults::failWritesAfter(0, c.fault); });
    // The fault still stands at Excluir, so that is refused as well. The answers go in order to
    // Salvar's error, to the delete's question and to the delete's error.
    s.steps(
        "answer ok\ntoolbar 7\nshow Ed_CODIUNI\nshow Ed_DESCRIC\nbuttons\n"
        "answer yes\nanswer ok\ntoolbar 3\nshow Ed_CODIUNI\n");
    s.call([&] {
      // Switched off while the form is still open, so the checks below and the next case's
      // writeUnits run without it.
      faults::stopFailing();
      EXPECT_EQ(otherReads(c.code), "00") << "left locked";
    });
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    const std::string code = "show Ed_CODIUNI \"" + std::string(c.code) + "\"";
    EXPECT_EQ(shown(t), (std::vector<std::string>{"message 16 \"Erro 24 gravação UNIDATN.VLM\"", code,
                                                  "show Ed_DESCRIC \"" + std::string(c.typed) + "\"",
                                                  "message 292 \"Exclui Registro ?\"",
                                                  "message 16 \"Erro 24 exclusão UNIDATN.VLM\"", code}));
    // The buttons are printed between the failed save and the delete, so this is the state the
    // save left.
    EXPECT_EQ(buttonLines(t), kIdleButtons) << "the mode ends all the same";
    EXPECT_EQ(unitsOnFile(), unitsOf(c.after));
  }
}

TEST_F(UnitsTest, SearchShowsTheUnitChosenAndLeavesTheModeAlone) {
  writeUnits(kThree);
  // The stand-in search of this test's plug-in folder: 03-Units and a 99-Lookups of our own.
  const std::string before = forms::pluginDir(), plugins = drive.path() + "/plugins";
  std::filesystem::create_directories(plugins);
  std::filesystem::create_symlink(before + "/03-Units.so", plugins + "/03-Units.so");
  std::filesystem::create_symlink(std::string(UNITS_STANDIN_DIR) + "/99-Lookups.so", plugins + "/99-Lookups.so");
  setenv("VLM_PLUGIN_DIR", plugins.c_str(), 1);
  // A destructor puts the folder back even when an ASSERT leaves the test early, so later tests
  // find the build's plug-ins.
  struct Restore {
    std::string dir;
    ~Restore() { setenv("VLM_PLUGIN_DIR", dir.c_str(), 1); }
  } restore{before};
  std::string& choice = sharedItem("T-ESCOLHA", 3);
  Script s;
  s.steps(kOpen);
  // Steps are queued and run at play(), so the choice has to change in a call between them; set
  // directly, the last value would hold for all three searches.
  s.call([&] { choice = "UN "; });
  s.steps("toolbar 6\nshow Ed_CODIUNI\nshow Ed_DESCRIC\n");
  s.call([&] {
    EXPECT_EQ(sharedItem("T-VISTO", 3), "   ");  // blanked before the search opened
    EXPECT_EQ(otherReads("UN"), "00");           // shown, not held
    choice = "   ";
  });
  s.steps("toolbar 6\nshow Ed_CODIUNI\n");  // left without a choice
  s.call([&] {
    // PC is not on file, so the read after the search fails and the form keeps UN, the unit it was
    // showing.
    choice = "PC ";  // gone from the file by the time the register reads it
  });
  s.steps("answer ok\ntoolbar 6\nshow Ed_CODIUNI\nbuttons\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(shown(t),
            (std::vector<std::string>{"show Ed_CODIUNI \"UN\"", "show Ed_DESCRIC \"UNIDADE\"", "show Ed_CODIUNI \"UN\"",
                                      "message 16 \"Registro inexistente !!!\"", "show Ed_CODIUNI \"UN\""}));
  EXPECT_EQ(buttonLines(t), kIdleButtons);
}

// Another workstation: a process that holds the lock of one unit until it is killed.
class LockHolder {
 public:
  // False when the holder could not take the lock (it ended at once).
  bool start(const char* code) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The holder's standard output becomes the pipe, which is how its "locked" line gets here.
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    char* argv[] = {const_cast<char*>(UNITS_LOCK_HOLDER), const_cast<char*>(code), nullptr};
    int rc = posix_spawn(&m_pid, UNITS_LOCK_HOLDER, &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    // With this end left open, a holder that ended without a word would not show as end of file,
    // and the read below would wait for ever.
    close(fds[1]);
    char buf[16] = {};
    // Blocks until the holder speaks or ends: the line "locked" means the lock stands, 0 bytes
    // that it ended first.
    ssize_t n = rc == 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
    close(fds[0]);
    if (n > 0 && std::string(buf, size_t(n)) == "locked\n") return true;
    // The holder ended without the lock and is reaped here; when posix_spawn failed there is no
    // process to wait for.
    if (rc == 0) waitpid(m_pid, nullptr, 0);
    m_pid = 0;
    return false;
  }
  // Returns after the process is gone, so the caller can count on its lock being gone too. The id
  // goes back to 0, which lets the destructor follow an explicit call without a second kill.
  void kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }
  ~LockHolder() { kill(); }

 private:
  pid_t m_pid = 0;
};

TEST_F(UnitsTest, AUnitLockedByAnotherWorkstationAsksUntilItIsFree) {
  writeUnits(kThree);
  LockHolder other;
  ASSERT_TRUE(other.start("KG"));
  Script s;
  s.steps(std::string(kOpen) +
          "answer yes\nanswer no\ntoolbar 5\nshow Ed_CODIUNI\n"  // Próximo onto KG: asks again while Yes
          "set Ed_CODIUNI KG\nanswer no\ntoolbar 2\nbuttons\n"   // Alterar: No leaves the form as it was
          "answer ok\nclick Bt_KEY\n"                            // Confirmar of a held code
          "answer no\ntoolbar 3\n");                             // Excluir answered No touches nothing
  s.call([&] { other.kill(); });                                 // the workstation dies: its lock goes with it
  // KG is still in the key field from the refused Alterar, so this one takes the same unit, now
  // free.
  s.steps("toolbar 2\nshow Ed_DESCRIC\n");
  s.call([&] {
    LockHolder third;
    // The lock holder reads KG, gets a status other than "00" and ends, so start() sees the pipe
    // close and returns false. The form's lock is thus seen from another process.
    EXPECT_FALSE(third.start("KG"));  // now this form holds it
  });
  s.steps("toolbar 8\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  const std::string q = "message 36 \"Registro sendo acessado. Tenta novamente ?\"";
  // Próximo asks twice, as Yes tries again and No gives up, and CX stays shown; Alterar asks once.
  // Confirmar does not ask: a held code is on file, which is all it needs to know to refuse it.
  EXPECT_EQ(shown(t),
            (std::vector<std::string>{q, q, "show Ed_CODIUNI \"CX\"", q, "message 16 \"Registro já existente !!!\"",
                                      "message 292 \"Exclui Registro ?\"", "show Ed_DESCRIC \"QUILOGRAMA\""}));
  // The buttons were printed after Alterar was answered No, so no mode had begun.
  EXPECT_EQ(buttonLines(t), kIdleButtons);
  EXPECT_EQ(unitsOnFile(), unitsOf(kThree));
}

TEST_F(UnitsTest, DeleteOfAUnitHeldElsewhereNamesTheStatus) {
  writeUnits(kThree);
  LockHolder other;
  Script s;
  // KG is shown, then another workstation takes it.
  s.steps(std::string(kOpen) + "toolbar 5\n");
  // The lock is taken after Próximo has shown KG; taken before, the browse itself would have asked
  // to try again. The ASSERT leaves just this lambda, and the script goes on.
  s.call([&] { ASSERT_TRUE(other.start("KG")); });
  s.steps("answer yes\nanswer ok\ntoolbar 3\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // Unlike a browse or Alterar, a delete does not offer to try again: it reports status 99 and
  // ends.
  EXPECT_EQ(shown(t), (std::vector<std::string>{"message 292 \"Exclui Registro ?\"",
                                                "message 16 \"Erro 99 exclusão UNIDATN.VLM\""}));
  // Released first, so the file is read back with no record held.
  other.kill();
  EXPECT_EQ(unitsOnFile(), unitsOf(kThree));
}

// Enter in the code field moves on to the confirm button, and Enter there does what a click does:
// the key frame closes while the data frame stays open.
TEST_F(UnitsTest, EnterMovesOnAndPressesTheConfirmButton) {
  writeUnits(kThree);
  Script s;
  s.steps(std::string(kOpen) +
          "toolbar 1\nset Ed_CODIUNI PC\nkey Ed_CODIUNI Enter\nkey Bt_KEY Enter\n"
          "state Frm_Dados\nstate Frm_KEY\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(linesFrom(t, "state"),
            (std::vector<std::string>{"state Frm_Dados visible enabled", "state Frm_KEY visible disabled"}));
}

// No Incluir is pressed: Confirmar works on the open key frame and writes the description already
// typed along with the code. Sair then leaves the record on file; taking it back is what Cancelar
// does.
TEST_F(UnitsTest, ACodeConfirmedRightAfterOpeningStaysWhenTheFormCloses) {
  writeUnits(kThree);
  Script s;
  s.steps(std::string(kOpen) + "set Ed_CODIUNI PC\nset Ed_DESCRIC PECA\nclick Bt_KEY\nbuttons\ntoolbar 9\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(unitsOnFile(), unitsOf({{"CX", "CAIXA"}, {"KG", "QUILOGRAMA"}, {"PC", "PECA"}, {"UN", "UNIDADE"}}));
}

TEST_F(UnitsTest, MissingOrDamagedFilesCloseTheFormAndWriteNothing) {
  const std::string data = drive.path() + "/VelmorInformatica/Tarnel/Arquivos/";
  struct Case {
    const char* name;
    bool params, units, damagedUnits;
    const char* text;
  } cases[] = {
      {"PARAMTN missing", false, false, false, "message 16 \"Arquivo PARAMTN Inexistente !!!\""},
      {"UNIDATN missing", true, false, false, "message 16 \"Arquivo UNIDATN Inexistente !!!\""},
      {"UNIDATN damaged", true, true, true, "message 16 \"Arquivo UNIDATN Danificado !!! Erro.: 98\""},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty folder, so no file of the case before it can be found.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    if (c.params) writeParams();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // form opens the file.
    if (c.damagedUnits) std::ofstream(data + "UNIDATN.VLM") << "not a data file, just some text";
    Script s;
    // The answer comes before the open step, because the message comes up while the form is
    // opening.
    s.steps(std::string("answer ok\n") + kOpen);
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << c.name << "\n" << t.text();
    EXPECT_EQ(shown(t), (std::vector<std::string>{c.text})) << c.name;
    // The script has no close step: the form closed itself once the message was answered.
    EXPECT_EQ(t.lines.back(), "form \"03-Units\" closed") << c.name;
    // Opening must not create what is missing: UNIDATN is there afterwards just in the damaged
    // case, where the test put it, and PARAMTN just where writeParams made it.
    EXPECT_EQ(std::filesystem::exists(data + "UNIDATN.VLM"), c.damagedUnits) << c.name;
    EXPECT_EQ(std::filesystem::exists(data + "PARAMTN.VLM"), c.params) << c.name;
  }
}

}  // namespace
}  // namespace vlm::units
