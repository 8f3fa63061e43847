// The parameters form as a user drives it: what it shows of record 1, the checks of a save in
// their order, the record bytes written, the CNPJ question, and record 1 shared with other
// workstations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/forms/forms.h"
#include "common/records/faultvfs.h"
#include "common/testing/script.h"
#include "common/text/text.h"

namespace vlm::settings {
namespace {

using testing::Script;
using testing::TempDrive;
using testing::Transcript;

// Ends in a line break because the tests append further steps straight after it.
const char* kOpen = "open 01-Settings 01-Settings.DLL\n";

// A filled record 1 as another workstation saved it.
data::ParamRecord sample() {
  // Each field is set to a recognisable value, so a box or byte range filled from the wrong field
  // shows up. The CNPJ has valid check digits, so saving it raises no question.
  data::ParamRecord r = data::ParamRecord::defaults();
  r.setRazasoc("VELMOR IND LTDA");
  r.setNumcnpj(11222333000181);
  r.setInscric("110.042.490.114");
  r.setNestado("SP");
  r.setCodibge(3550308);
  r.setIndativ("1");
  r.setPerfil("C");
  r.setRegpesq(1500);
  r.setDatasis("15032024");
  return r;
}

// Null leaves a file with no record 1, which a read by key reports as status 23. A failed ASSERT
// here ends this helper but not the test that called it.
void writeParams(const data::ParamRecord* r) {
  IndexedFile f(files::PARAMTN());
  ASSERT_EQ(f.OpenOutput().str(), "00");
  if (r) {
    ASSERT_EQ(f.WriteRecord(r->raw).str(), "00");
  }
  f.CloseFile();
}

// A failure comes back as text in parentheses, which cannot equal a record, so a comparison fails
// and shows the reason. The file is closed before the result is returned.
std::string recordOnFile() {
  IndexedFile f(files::PARAMTN());
  if (!(f.OpenInput() == "00")) return "(no file)";
  std::string area = data::ParamRecord::key().raw;
  Status s = f.ReadByKey(area);
  f.CloseFile();
  return s == "00" ? area : "(status " + s.str() + ")";
}

// Keeps the transcript's order. A line is added once per prefix it starts with, so the prefixes
// passed together must not overlap.
std::vector<std::string> linesLike(const Transcript& t, std::initializer_list<const char*> starts) {
  std::vector<std::string> out;
  for (const std::string& l : t.lines)
    for (const char* s : starts)
      if (l.rfind(s, 0) == 0) out.push_back(l);
  return out;
}

// One character of `on` per toolbar position, '1' for enabled: "10001" is Viewing, "01100" is
// Editing. The transcript counts buttons from 1, hence i + 1.
std::vector<std::string> buttonLines(const char* on) {
  const char* names[] = {"Alterar", "Salvar", "Cancelar", "", "Sair"};
  std::vector<std::string> out;
  // Position 4 has no button, so index 3 is skipped and the fourth character of `on` is never
  // read.
  for (int i : {0, 1, 2, 4})
    out.push_back("button " + std::to_string(i + 1) + " \"" + names[i] + "\"" +
                  (on[i] == '1' ? " enabled" : " disabled"));
  return out;
}

// Every box filled with a valid value, for a save that passes the checks.
const char* kValidInput =
    "set Ed_RAZASOC METALURGICA EXEMPLO SA\nset Ed_NUMCNPJ 11222333000181\nset Ed_INSCRIC 123456\n"
    "set Ed_NESTADO sp\nset Ed_CODIBGE 42\nset Ed_REGPESQ 999999\nclick Rbt_0\nclick Rbt_B\n";

// gtest builds the fixture anew for each test, so no test starts on a drive object another one
// used.
class SettingsTest : public ::testing::Test {
 protected:
  TempDrive drive{true};
};

TEST_F(SettingsTest, OpensOnRecordOneWithAlterarAndSairOnly) {
  data::ParamRecord r = sample();
  writeParams(&r);
  Script s;
  s.steps(std::string(kOpen) + "buttons\n");
  s.step([](forms::Form& f) {
    EXPECT_EQ(f.GetText("Ed_RAZASOC"), "VELMOR IND LTDA");
    // The form's numbers carry kScale, while the record holds plain integers; every number read
    // from a box is compared in scaled form.
    EXPECT_EQ(f.GetNumber("Ed_NUMCNPJ"), 11222333000181 * kScale);
    EXPECT_EQ(f.GetText("Ed_INSCRIC"), "110.042.490.114");
    EXPECT_EQ(f.GetText("Ed_NESTADO"), "SP");
    EXPECT_EQ(f.GetNumber("Ed_CODIBGE"), 3550308 * kScale);
    EXPECT_EQ(f.GetNumber("Ed_REGPESQ"), 1500 * kScale);
    // A chosen option button reads -1 and the others 0.
    EXPECT_EQ(f.Value("Rbt_1"), -1);
    EXPECT_EQ(f.Value("Rbt_0"), 0);
    EXPECT_EQ(f.Value("Rbt_C"), -1);
    EXPECT_EQ(f.Value("Rbt_A"), 0);
  });
  // Cancelar refills the boxes from the record and closes them.
  s.steps(
      "toolbar 1\nbuttons\nset Ed_RAZASOC OUTRA\nclick Rbt_0\ntoolbar 3\nbuttons\nstate Ed_RAZASOC\n"
      "state Frm_Dados\n");
  s.step([](forms::Form& f) {
    EXPECT_EQ(f.GetText("Ed_RAZASOC"), "VELMOR IND LTDA");
    EXPECT_EQ(f.Value("Rbt_1"), -1);
  });
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // Three button listings are expected: after the open, after Alterar and after Cancelar. The
  // state lines can simply follow them because the script asks for them last.
  std::vector<std::string> expected = buttonLines("10001");
  for (const char* state : {"01100", "10001"})
    for (const std::string& l : buttonLines(state)) expected.push_back(l);
  expected.push_back("state Ed_RAZASOC visible disabled");
  expected.push_back("state Frm_Dados visible disabled");
  EXPECT_EQ(linesLike(t, {"button ", "state "}), expected);
  EXPECT_EQ(recordOnFile(), r.raw);  // nothing saved
}

TEST_F(SettingsTest, SaveChecksEachBoxInTurnAndFocusesIt) {
  data::ParamRecord r = data::ParamRecord::defaults();
  writeParams(&r);
  // Rows follow the order of the checks in Salvar. Ed_REGPESQ takes two rows to pin its limit: the
  // cleared box fails, 499 fails again, and 500 passes in the save after the loop.
  struct Check {
    const char* fill;  // typed after the message, so that the next check is reached
    const char* message;
    const char* focus;
  } checks[] = {
      {"set Ed_RAZASOC EMPRESA", "Nome inválido da Empresa !!!", "Ed_RAZASOC"},
      {"set Ed_NUMCNPJ 11222333000181", "CNPJ inválido !!!", "Ed_NUMCNPJ"},
      {"set Ed_INSCRIC ISENTO", "Inscrição inválida !!!", "Ed_INSCRIC"},
      {"set Ed_NESTADO M", "UF inválida !!!", "Ed_NESTADO"},
      {"set Ed_CODIBGE 1", "Código IBGE inválido !!!", "Ed_CODIBGE"},
      {"set Ed_REGPESQ 499", "Quantidade de Registros nas Pesquisas inválida !!!", "Ed_REGPESQ"},
      {"set Ed_REGPESQ 500", "Quantidade de Registros nas Pesquisas inválida !!!", "Ed_REGPESQ"},
  };
  Script s;
  s.steps(std::string(kOpen) +
          "toolbar 1\nclear Ed_RAZASOC\nclear Ed_NUMCNPJ\nclear Ed_INSCRIC\n"
          "clear Ed_NESTADO\nclear Ed_CODIBGE\nclear Ed_REGPESQ\n");
  for (const Check& c : checks) {
    // The focus is first moved elsewhere, so finding it on the failing box proves the save put it
    // there. The answer is queued before the click because the message comes up while the click is
    // being handled.
    s.steps("focus Rbt_A\nanswer ok\ntoolbar 2\n");
    // Copied into the lambda by value: the steps run in play(), after this loop and its reference
    // `c` are gone.
    std::string focus = c.focus;
    s.step([focus](forms::Form& f) { EXPECT_EQ(f.GetFocus(), focus); });
    s.steps(c.fill);
  }
  s.steps("toolbar 2\nbuttons\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  std::vector<std::string> expected;
  for (const Check& c : checks) expected.push_back("message 16 \"" + std::string(c.message) + "\"");
  // The last save raises no message, so these button lines directly follow the seven messages.
  for (const std::string& l : buttonLines("10001")) expected.push_back(l);  // 500 rows pass
  EXPECT_EQ(linesLike(t, {"message ", "button "}), expected);
  // A one-letter state passes and is stored as typed.
  EXPECT_EQ(recordOnFile().substr(72, 17), "M 00000010A000500");
}

TEST_F(SettingsTest, SaveWritesTheLayoutAndKeepsWhatOthersStoredMeanwhile) {
  data::ParamRecord r = sample();
  writeParams(&r);
  Script s;
  s.steps(std::string(kOpen) + "toolbar 1\n" + kValidInput);
  // Another workstation's start-up stores its date while this form is open.
  s.call([] {
    // Runs during play(), after the boxes are filled and before Salvar. The form read record 1
    // before this date was stored, so writing back its own copy would lose it. Closing the file
    // frees the record for the save.
    IndexedFile f(files::PARAMTN());
    ASSERT_EQ(f.OpenUpdate().str(), "00");
    data::ParamRecord other = data::ParamRecord::key();
    ASSERT_EQ(f.ReadByKey(other.raw).str(), "00");
    other.setDatasis("01042024");
    ASSERT_EQ(f.RewriteRecord(other.raw).str(), "00");
    f.CloseFile();
  });
  s.steps("toolbar 2\nbuttons\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(linesLike(t, {"message ", "button "}), buttonLines("10001"));
  // Key 1, name 40, CNPJ 14, inscription 17, state 2, IBGE 7, activity 1, profile 1, rows 6, date
  // 8 and two fillers of 100 make 297 bytes. The CNPJ thus starts at offset 41 and the state at
  // 72, where other tests cut the record. Texts are padded on the right and numbers filled with
  // zeros on the left; "sp" stays in lower case, and the date is the other workstation's.
  const std::string expected = std::string("1") + pad("METALURGICA EXEMPLO SA", 40) + "11222333000181" +
                               pad("123456", 17) + "sp" + "0000042" + "0" + "B" + "999999" + "01042024" +
                               std::string(100, '0') + std::string(100, ' ');
  ASSERT_EQ(expected.size(), 297u);
  EXPECT_EQ(recordOnFile(), expected);
}

TEST_F(SettingsTest, AWrongCnpjCheckDigitIsSavedOnlyWhenAccepted) {
  struct Case {
    const char* answer;
    bool saved;
  } cases[] = {{"no", false}, {"yes", true}};
  for (const Case& c : cases) {
    data::ParamRecord r = sample();
    writeParams(&r);
    Script s;
    // The second set of Ed_NUMCNPJ replaces the valid number from kValidInput. Its last digit, 2
    // instead of 1, breaks the check while the box is still filled, so the save gets as far as the
    // question.
    s.steps(std::string(kOpen) + "toolbar 1\n" + kValidInput + "set Ed_NUMCNPJ 11222333000182\nanswer " + c.answer +
            "\ntoolbar 2\nbuttons\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    std::vector<std::string> expected = {"message 292 \"CNPJ Inválido. Aceita ?\""};
    // Refusing returns from Salvar before the record is read or written, so the form stays in
    // Editing with Salvar still enabled.
    for (const std::string& l : buttonLines(c.saved ? "10001" : "01100")) expected.push_back(l);
    EXPECT_EQ(linesLike(t, {"message ", "button "}), expected) << c.answer;
    EXPECT_EQ(recordOnFile().substr(41, 14), c.saved ? "11222333000182" : "11222333000181") << c.answer;
  }
}

TEST_F(SettingsTest, RecordOneLockedAtSaveAsksAndSavesOnceItIsFree) {
  data::ParamRecord r = sample();
  writeParams(&r);
  // Declared outside the steps because its lock must last from one call to the next.
  IndexedFile other(files::PARAMTN());
  Script s;
  s.steps(std::string(kOpen) + "toolbar 1\nset Ed_RAZASOC NOVO NOME\n");
  // The lock is taken after the form has opened, since opening also reads record 1 and would be
  // refused.
  s.call([&] {
    ASSERT_EQ(other.OpenUpdate().str(), "00");
    std::string area = data::ParamRecord::key().raw;
    ASSERT_EQ(other.ReadByKey(area).str(), "00");  // held by another workstation
  });
  // "yes" tries the read again and meets the same lock, "no" gives up: two questions from one
  // click. Salvar then returns without leaving Editing, so the second click can save the same
  // typed name.
  s.steps("answer yes\nanswer no\ntoolbar 2\nbuttons\n");
  s.call([&] { other.CloseFile(); });
  s.steps("toolbar 2\nbuttons\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  const std::string q = "message 36 \"Registro sendo acessado. Tenta novamente ?\"";
  std::vector<std::string> expected = {q, q};
  for (const char* state : {"01100", "10001"})
    for (const std::string& l : buttonLines(state)) expected.push_back(l);
  EXPECT_EQ(linesLike(t, {"message ", "button "}), expected);
  // Boxes left alone are written back with the values they were filled from, so the name is the
  // one difference.
  data::ParamRecord saved = r;
  saved.setRazasoc("NOVO NOME");
  EXPECT_EQ(recordOnFile(), saved.raw);
}

// A save the file refuses (record 1 gone, a full disk at the rewrite or at its commit) is said with
// its status, and record 1 stays as it was; the form is back in Viewing with the typed values,
// which Cancel shows again.
TEST_F(SettingsTest, ASaveTheFileRefusesIsSaidAndCancelShowsWhatWasTyped) {
  faults::installShim();
  const data::ParamRecord r = sample();
  // A null `stored` makes the read inside Salvar fail with 23, so no rewrite is tried. The two
  // faults let that read succeed and strike later, one at the rewrite and one at the commit.
  struct Case {
    const char* what;
    const data::ParamRecord* stored;
    std::optional<faults::Fault> fault;
    const char* status;
  } cases[] = {
      {"record 1 missing", nullptr, {}, "23"},
      {"the disk full at the rewrite", &r, faults::Fault::DiskFull, "24"},
      {"the disk full at the commit", &r, faults::Fault::AtCommit, "24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeParams(c.stored);
    Script s;
    s.steps(std::string(kOpen) + "toolbar 1\n" + kValidInput);
    // Armed just before the save, so that opening the form and filling the boxes are not affected.
    // Capturing by reference is fine here because play() runs within the same turn of the loop.
    if (c.fault) s.call([&] { faults::failWritesAfter(0, *c.fault); });
    s.steps("answer ok\ntoolbar 2\nbuttons\n");
    // Disarmed before anything else touches the file, so recordOnFile() and the next case's
    // writeParams() work normally.
    s.call([] { faults::stopFailing(); });
    s.steps("toolbar 1\nset Ed_RAZASOC OUTRA COISA\ntoolbar 3\n");
    // TELAREG copies the boxes into the form's record before the rewrite is tried, and a failure
    // does not undo that. Cancelar therefore brings back the name of the failed save, neither the
    // stored one nor OUTRA COISA.
    s.step([](forms::Form& f) { EXPECT_EQ(f.GetText("Ed_RAZASOC"), "METALURGICA EXEMPLO SA"); });
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    std::vector<std::string> expected = {"message 16 \"Erro " + std::string(c.status) + " gravação PARAMTN.VLM\""};
    for (const std::string& l : buttonLines("10001")) expected.push_back(l);
    EXPECT_EQ(linesLike(t, {"message ", "button "}), expected);
    EXPECT_EQ(recordOnFile(), c.stored ? c.stored->raw : "(status 23)");
  }
}

// The cases run in this order on one path: the first removes the file, the second creates it with
// garbage, and the third writes it anew before locking it.
TEST_F(SettingsTest, AParametersFileThatCannotBeUsedClosesTheForm) {
  const std::string path = drive.path() + "/VelmorInformatica/Tarnel/Arquivos/PARAMTN.VLM";
  IndexedFile holder(files::PARAMTN());
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* text;
  } cases[] = {
      {"missing", [&] { std::filesystem::remove(path); }, "Arquivo PARAMTN Inexistente !!!"},
      {"damaged", [&] { std::ofstream(path) << "garbage, not a data file"; },
       "Arquivo PARAMTN Danificado !!! Erro.: 98"},
      {"record 1 locked",
       [&] {
         // The file has to be written before `holder` opens it; the lock then stays until the
         // close after the loop, through the form's attempt to open.
         data::ParamRecord r = sample();
         writeParams(&r);
         EXPECT_TRUE(holder.OpenUpdate().ok());
         std::string area = data::ParamRecord::key().raw;
         EXPECT_TRUE(holder.ReadByKey(area).ok());
       },
       "Arquivo de Parâmetros sendo acessado !!!"},
  };
  for (const Case& c : cases) {
    c.prepare();
    Script s;
    // The answer goes ahead of the open step because the message appears during the open itself.
    s.steps(std::string("answer ok\n") + kOpen);
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << c.name << "\n" << t.text();
    EXPECT_EQ(linesLike(t, {"message "}), (std::vector<std::string>{"message 16 \"" + std::string(c.text) + "\""}))
        << c.name;
    EXPECT_EQ(t.lines.back(), "form \"01-Settings\" closed") << c.name;
  }
  // Closed first so that the record can be read back; it must still be the sample, untouched by
  // the form that was turned away.
  holder.CloseFile();
  EXPECT_EQ(recordOnFile(), sample().raw);
}

TEST_F(SettingsTest, EnterMovesOnEverywhereAlsoFromAnOptionButton) {
  data::ParamRecord r = sample();
  writeParams(&r);
  Script s;
  s.steps(std::string(kOpen) + "key Ed_RAZASOC Enter\n");
  s.step([](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "Ed_NUMCNPJ"); });
  s.steps("key Rbt_1 Enter\n");
  // Asks just that the focus leaves the button, not which control receives it.
  s.step([](forms::Form& f) { EXPECT_NE(f.GetFocus(), "Rbt_1"); });
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
}

}  // namespace
}  // namespace vlm::settings
