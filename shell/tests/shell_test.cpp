// 00-Tarnel through the test driver: the start-up on a data folder (parameters file, caption,
// working date, the create questions), a locked parameters record held by another process, the
// menu with its modules, links and backup notice, and Enter as Tab.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/forms/app.h"
#include "common/items/items.h"
#include "common/records/records.h"
#include "common/testing/script.h"

namespace vlm::shell {
namespace {

namespace fs = std::filesystem;
using testing::Script;
using testing::TempDrive;

const char* const kDataFiles[] = {"PRODUTN", "ESTRUTN", "INVENTN", "MOVIMTN", "PARTITN", "UNIDATN"};

std::string dataPath(const TempDrive& d, const std::string& file) {
  return d.path() + "/VelmorInformatica/Tarnel/Arquivos/" + file + ".VLM";
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Record 1 of PARAMTN as it is on disk ("" when it cannot be read).
std::string paramRecord() {
  IndexedFile f(files::PARAMTN());
  if (!f.OpenInput().ok()) return "";
  std::string area = data::ParamRecord::key().raw;
  Status st = f.ReadByKey(area);
  f.CloseFile();
  return st == "00" ? area : "";
}

// The default record with that working date, field by field.
std::string defaultRecord(const std::string& datasis) {
  return "1" + std::string(40, 'X') + std::string(14, '0') + std::string(17, ' ') + "  " + std::string(7, '0') + "0" +
         "A" + "000500" + datasis + std::string(100, '0') + std::string(100, ' ');
}

std::string question(const char* file) {
  return std::string("message 36 \"Arquivo ") + file + ".VLM inexistente. Deseja criar o arquivo ?\"\n";
}

const std::string kOpened = "form \"Main.MainForm\" opened\n";
const std::string kClosed = "form \"Main.MainForm\" closed\n";
const std::string kCaption = "caption \" Empresa: " + std::string(40, 'X') + "\"\n";

// A start that answers Yes to every create question, and its transcript.
const char* const kStartCreatingAll = "answer yes\nanswer yes\nanswer yes\nanswer yes\nanswer yes\nanswer yes\nstart\n";
std::string startedCreatingAll() {
  std::string t = kOpened + kCaption;
  for (const char* f : kDataFiles) t += question(f) + "answer 6\n";
  return t;
}

TEST(ShellStart, FirstStartCreatesParametersAndAsksForEachFile) {
  TempDrive drive(true);
  Script s;
  s.steps("today 15/03/2024\nanswer yes\nanswer no\nanswer yes\nanswer no\nanswer yes\nanswer no\nstart");
  s.steps("menu Sair\nstate Frm_Sair\nclick Bt_Atualiza2");
  std::string expected = kOpened + kCaption;
  const char* answers[] = {"6", "7", "6", "7", "6", "7"};
  for (int i = 0; i < 6; ++i) expected += question(kDataFiles[i]) + "answer " + answers[i] + "\n";
  expected += "state Frm_Sair visible enabled\n" + kClosed;
  EXPECT_EQ(s.play().text(), expected);

  const std::string prm = paramRecord();
  EXPECT_EQ(prm.size(), 297u);
  EXPECT_EQ(prm, defaultRecord("15032024"));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(fs::exists(dataPath(drive, kDataFiles[i])), i % 2 == 0) << kDataFiles[i];
  EXPECT_TRUE(fs::is_directory(drive.path() + "/VelmorInformatica/Temp"));
  EXPECT_EQ(LLink().get(llink::DATA1), "15032024");
}

TEST(ShellStart, WorkingDateIsWrittenOnlyWhenItChanged) {
  struct Case {
    const char* second;  // the day of the second start; the first is 15/03/2024
    const char* datasis;
  };
  const Case cases[] = {{"15/03/2024", "15032024"}, {"10/03/2024", "10032024"}, {"01/04/2024", "01042024"}};
  for (const Case& c : cases) {
    TempDrive drive(true);
    std::string before;
    Script s;
    s.steps(std::string("today 15/03/2024\n") + kStartCreatingAll + "close");
    s.call([&] { before = bytesOf(dataPath(drive, "PARAMTN")); });
    s.steps(std::string("today ") + c.second + "\nstart\nclose");
    // The second start finds every file: no question.
    EXPECT_EQ(s.play().text(), startedCreatingAll() + kClosed + kOpened + kCaption + kClosed) << c.second;
    EXPECT_EQ(paramRecord(), defaultRecord(c.datasis)) << c.second;
    const bool same = std::string(c.second) == "15/03/2024";
    EXPECT_EQ(bytesOf(dataPath(drive, "PARAMTN")) == before, same)
        << c.second << ": the file is written only for a new date";
  }
}

TEST(ShellStart, MissingDataFolderEndsTheProgram) {
  TempDrive drive(false);
  Script s;
  s.steps("answer ok\nstart");
  EXPECT_EQ(s.play().text(),
            kOpened + "message 64 \"Erro 35 na abertura do arquivo PARAMTN.VLM !!!\"\nanswer 1\n" + kClosed);
  EXPECT_FALSE(fs::exists(drive.path() + "/VelmorInformatica/Tarnel"));  // the shell never makes the data folder
  EXPECT_TRUE(fs::is_directory(drive.path() + "/VelmorInformatica/Temp"));
}

TEST(ShellStart, LockedParametersRecordInAnotherProcess) {
  TempDrive drive(true);
  {
    IndexedFile f(files::PARAMTN());
    ASSERT_EQ(f.OpenOutput().str(), "00");
    ASSERT_EQ(f.WriteRecord(defaultRecord("01012024")).str(), "00");
    f.CloseFile();
  }
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // Another workstation: record 1 read for update, and held.
    IndexedFile f(files::PARAMTN());
    std::string area = data::ParamRecord::key().raw;
    const char ok = f.OpenUpdate() == "00" && f.ReadByKey(area) == "00" ? '1' : '0';
    flushRecordFiles();  // its event ends: the lock stands on the lock file for every reader
    (void)!::write(ready[1], &ok, 1);
    for (;;) ::pause();
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  const std::string before = bytesOf(dataPath(drive, "PARAMTN"));

  Script locked;
  locked.steps("today 02/01/2024\nanswer ok\nstart");
  EXPECT_EQ(locked.play().text(),
            kOpened + "message 64 \"Arquivo de Parâmetros sendo acessado !!!\"\nanswer 1\n" + kClosed);
  EXPECT_EQ(bytesOf(dataPath(drive, "PARAMTN")), before);

  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  Script again;
  again.steps(std::string(kStartCreatingAll) + "close");
  EXPECT_EQ(again.play().text(), startedCreatingAll() + kClosed);
  EXPECT_EQ(paramRecord(), defaultRecord("02012024"));
}

TEST(ShellMenu, NoticeLinksAndSupportTool) {
  TempDrive drive(true);
  Script s;
  s.steps(kStartCreatingAll);
  s.steps("menu Sair\nstate Frm_Sair\nmenu Menu5\nstate Frm_Sair\nmenu Sair\nstate Frm_Sair");
  s.steps("click Bt_Link\nclick Bt_Link1\nclick Bt_Atualiza2");
  EXPECT_EQ(s.play().text(),
            startedCreatingAll() +
                "state Frm_Sair visible enabled\n"
                // Choosing in the menu bar hides the notice first.
                "command 0 \"cmd /c Remota.exe\"\n"
                "state Frm_Sair hidden enabled\n"
                "state Frm_Sair visible enabled\n"
                "command 3 \"C:\\\\Arquivos de Programas\\\\Internet Explorer\\\\IEXPLORE.EXE www.example.com\"\n"
                "command 1 \"cmd /c start \\\"Velmor Informática\\\" \\\"https://www.example.com/\\\"\"\n" +
                kClosed);
}

TEST(ShellMenu, EachEntryCallsItsModule) {
  TempDrive drive(true);
  // A plug-in folder with the shell only, where 01..08 are other names of it: the runtime then
  // reports each program missing from its library, and 09 as a library that is not there.
  const std::string plugins = drive.path() + "/plugins";
  fs::create_directories(plugins);
  const std::string shellLib = forms::pluginDir() + "/00-Tarnel.so";
  fs::create_symlink(shellLib, plugins + "/00-Tarnel.so");
  const char* const modules[] = {"01-Settings", "02-Items",       "03-Units",     "04-Recipes",  "05-Entities",
                                 "06-Postings", "07-Consumption", "08-Stocktake", "09-Generator"};
  for (int i = 0; i < 8; ++i) fs::create_symlink(shellLib, plugins + "/" + modules[i] + ".so");
  const std::string previous = forms::pluginDir();
  ::setenv("VLM_PLUGIN_DIR", plugins.c_str(), 1);

  Script s;
  s.steps(kStartCreatingAll);
  std::string expected = startedCreatingAll();
  for (int i = 0; i < 9; ++i) {
    s.steps("answer ok\nmenu P0" + std::to_string(i + 1));
    const std::string lib = std::string(modules[i]) + ".DLL";
    expected +=
        i < 8 ? "message 16 \"Programa " + std::string(modules[i]) + " não encontrado na biblioteca " + lib + " !!!\"\n"
              : "message 16 \"Não foi possível carregar a biblioteca " + lib + " !!!\"\n";
    expected += "answer 1\n";
  }
  s.steps("menu Sair\nclick Bt_Atualiza2");
  EXPECT_EQ(s.play().text(), expected + kClosed);
  ::setenv("VLM_PLUGIN_DIR", previous.c_str(), 1);
}

TEST(ShellKeys, EnterActsAsTabAfterTheStartUpAlsoOnTheNoticeButton) {
  TempDrive drive(true);
  Script s;
  s.steps(kStartCreatingAll);
  // Pressed, the button would close the form and the state step would find none.
  s.steps("menu Sair\nkey Bt_Atualiza2 Enter\nstate Frm_Sair\nclick Bt_Atualiza2");
  EXPECT_EQ(s.play().text(), startedCreatingAll() + "state Frm_Sair visible enabled\n" + kClosed);
}

}  // namespace
}  // namespace vlm::shell
