/*
 * Checks the path mapping against real folders, since localPath looks names up on disk and its
 * answer depends on what exists there. The fixture points VELMOR_DRIVE at a new temporary folder,
 * each test creates the entries it needs, and results are compared with paths under that root. The
 * environment and the current directory belong to the whole process, so these tests cannot run in
 * parallel threads.
 */
#include "common/records/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/text/text.h"

namespace vlm {
namespace {

namespace fs = std::filesystem;

// A fresh drive root for each test.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vlm-paths-XXXXXX";
    // mkdtemp overwrites the X characters in place, so the template must be a writable array.
    root = mkdtemp(tmpl);
    setenv("VELMOR_DRIVE", root.c_str(), 1);
  }
  // Deletes by root, not by VELMOR_DRIVE, which a test may have pointed elsewhere.
  void TearDown() override { fs::remove_all(root); }
  void makeDirs(const std::string& rel) { fs::create_directories(root + "/" + rel); }
  // The folder must exist already: ofstream creates no folders and fails silently.
  void touch(const std::string& rel) { std::ofstream(root + "/" + rel) << "x"; }
  std::string root;
};

TEST_F(PathsTest, SystemPathsMapUnderTheDriveMatchingCase) {
  makeDirs("VelmorInformatica/Temp");
  touch("VelmorInformatica/Temp/Arq.Txt");
  struct Case {
    const char* system;
    const char* local;  // under the drive root
  } cases[] = {
      {"C:\\VelmorInformatica\\TEMP\\x", "/VelmorInformatica/Temp/x"},
      {"\\VelmorInformatica\\Temp\\x", "/VelmorInformatica/Temp/x"},
      {"c:\\velmorinformatica\\temp\\X.TXT", "/VelmorInformatica/Temp/X.TXT"},
      {"C:/VelmorInformatica/Temp/x", "/VelmorInformatica/Temp/x"},
      {"D:\\VELMORINFORMATICA\\temp", "/VelmorInformatica/Temp"},
      {"C:\\VelmorInformatica\\TEMP\\ARQ.TXT", "/VelmorInformatica/Temp/Arq.Txt"},
      {"C:\\VelmorInformatica\\Temp\\", "/VelmorInformatica/Temp/"},
      {"C:\\VelmorInformatica\\\\Temp\\x", "/VelmorInformatica/Temp/x"},
      {"C:\\VelmorInformatica\\Temp\\x.txt    ", "/VelmorInformatica/Temp/x.txt"},
      {"C:\\Nada\\Sub\\x", "/Nada/Sub/x"},
      {"C:\\VelmorInformatica\\..\\x", "/VelmorInformatica/../x"},
      {"C:\\", "/"},
      {"C:", ""},
  };
  // "C:\" keeps its trailing separator and gives root plus "/", while "C:" leaves nothing after
  // the drive and gives the root alone.
  for (const auto& c : cases) EXPECT_EQ(localPath(c.system), root + c.local) << c.system;
}

TEST_F(PathsTest, LocalAndRelativePaths) {
  EXPECT_EQ(localPath("/tmp/Some/Path"), "/tmp/Some/Path");
  EXPECT_EQ(localPath("/tmp/x   "), "/tmp/x");
  EXPECT_EQ(localPath(""), "");
  EXPECT_EQ(localPath("    "), "");

  makeDirs("sub");
  std::string cwd = fs::current_path();
  ASSERT_EQ(chdir(root.c_str()), 0);
  // EXPECT, not ASSERT, so a mismatch still reaches the chdir back, before TearDown removes this
  // folder.
  EXPECT_EQ(localPath("SUB\\x"), "sub/x");
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST_F(PathsTest, ExactNameWinsOverOtherCases) {
  makeDirs("TEMP");
  makeDirs("Temp");
  EXPECT_EQ(localPath("C:\\Temp\\x"), root + "/Temp/x");
  EXPECT_EQ(localPath("C:\\TEMP\\x"), root + "/TEMP/x");
  // Neither name matches exactly, so byte order decides: 'E' (0x45) sorts before 'e' (0x65). This
  // needs a case-sensitive file system.
  EXPECT_EQ(localPath("C:\\temp\\x"), root + "/TEMP/x");  // first in byte order, every time
}

TEST_F(PathsTest, AccentedNamesAreWindows1252Inside) {
  makeDirs("Relatórios");
  EXPECT_EQ(localPath(cp1252("C:\\RELATÓRIOS\\a")), root + "/Relatórios/a");
  EXPECT_EQ(localPath(cp1252("C:\\Cópia\\ção")), root + "/Cópia/ção");
}

TEST_F(PathsTest, DataAndWorkFiles) {
  EXPECT_EQ(dataFilePath("PRODUTN"), root + "/VelmorInformatica/Tarnel/Arquivos/PRODUTN.VLM");
  EXPECT_EQ(dataFilePath("PRODUTN "), root + "/VelmorInformatica/Tarnel/Arquivos/PRODUTN.VLM");
  EXPECT_EQ(workFilePath("ARQSOR"), root + "/VelmorInformatica/Temp/ARQSOR");

  makeDirs("velmorinformatica/tarnel/arquivos");
  touch("velmorinformatica/tarnel/arquivos/unidatn.vlm");
  // The folders take their lower-case spelling from disk, but PRODUTN.VLM has no entry and stays
  // as written.
  EXPECT_EQ(dataFilePath("PRODUTN"), root + "/velmorinformatica/tarnel/arquivos/PRODUTN.VLM");
  EXPECT_EQ(dataFilePath("UNIDATN"), root + "/velmorinformatica/tarnel/arquivos/unidatn.vlm");
}

TEST_F(PathsTest, DriveRootFromTheEnvironment) {
  EXPECT_EQ(driveRoot(), root);
  setenv("VELMOR_DRIVE", (root + "//").c_str(), 1);
  EXPECT_EQ(driveRoot(), root);
  EXPECT_EQ(localPath("C:\\x"), root + "/x");
  unsetenv("VELMOR_DRIVE");
  const char* home = std::getenv("HOME");
  std::string savedHome = home ? home : "";
  setenv("HOME", (root + "/").c_str(), 1);
  EXPECT_EQ(driveRoot(), root);
  // An unset HOME comes back as empty, which driveRoot treats alike.
  setenv("HOME", savedHome.c_str(), 1);
  setenv("VELMOR_DRIVE", "/", 1);
  EXPECT_EQ(localPath("C:\\nada\\x"), "/nada/x");
}

}  // namespace
}  // namespace vlm
