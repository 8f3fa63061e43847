/*
 * Checks the shared items and their layouts, the table of programs called by name, the clock, and
 * folder creation on a temporary drive. Items and registered programs live in process-wide tables,
 * so what one test leaves there is still present in the next.
 */
#include "common/items/items.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "common/items/runtime.h"
#include "common/text/dates.h"
#include "common/text/numbers.h"

namespace vlm {
namespace {

namespace fs = std::filesystem;

TEST(SharedItems, OneCopyPerName) {
  std::string& a = sharedItem("T-ITEM-A", 10);
  EXPECT_EQ(a, std::string(10, ' '));
  a = "0123456789";
  EXPECT_EQ(&sharedItem("T-ITEM-A", 10), &a);
  EXPECT_EQ(sharedItem("T-ITEM-A", 10), "0123456789");
  EXPECT_NE(&sharedItem("T-ITEM-B", 10), &a);
  // A second size is refused, not applied: resizing would change the ten bytes under everyone who
  // already holds the reference.
  EXPECT_THROW(sharedItem("T-ITEM-A", 11), std::logic_error);

  for (int i = 0; i < 200; ++i) sharedItem("T-MANY-" + std::to_string(i), 4);  // others bound later
  EXPECT_EQ(&sharedItem("T-ITEM-A", 10), &a);                                  // do not move it
}

TEST(SharedItems, LayoutsAreContiguous) {
  using llink::Field;
  // TEXTO1 and TEXTO2 are left out because they overlay TEXTO and would break the running offset;
  // they are checked separately below.
  const std::vector<Field> link = {llink::FUNCAO,  llink::DATA1, llink::DATA2, llink::DIASEM, llink::TABELA,
                                   llink::CODTAB,  llink::DIAS,  llink::CNPJ,  llink::CPF,    llink::TEXTO,
                                   llink::DATAEXT, llink::MES,   llink::VALOR, llink::RETORNO};
  // Holds the end of the previous field, so a gap or an overlap fails at the field after it:
  // FUNCAO ends at 0 + 2, where DATA1 must start.
  size_t at = 0;
  for (const Field& f : link) {
    EXPECT_EQ(f.offset, at);
    at = f.offset + f.width;
  }
  EXPECT_EQ(at, 312u);  // 20 unused bytes follow
  EXPECT_EQ(llink::TEXTO1.offset, llink::TEXTO.offset);
  EXPECT_EQ(llink::TEXTO2.offset, llink::TEXTO1.offset + llink::TEXTO1.width);
  EXPECT_EQ(llink::TEXTO1.width + llink::TEXTO2.width, llink::TEXTO.width);

  const std::vector<Field> form = {lform::RELATORIO,    lform::PDF,      lform::PRTFORM,
                                   lform::FORMKIND,     lform::FORMSIZE, lform::PRTDIALG,
                                   lform::SETPRTDIALOG, lform::PREVIEW,  lform::FONTFACE};
  at = 0;
  for (const Field& f : form) {
    EXPECT_EQ(f.offset, at);
    at = f.offset + f.width;
  }
  // Unlike L-LINK this layout has no spare bytes: FONTFACE ends at 76 + 20 = 96.
  EXPECT_EQ(at, lform::kSize);
}

TEST(SharedItems, LinkFieldsShareTheOneArea) {
  LLink a, b;
  // The '#' fill tells bytes nobody wrote from the blanks that set() pads with.
  a.bytes().assign(llink::kSize, '#');
  a.set(llink::TEXTO1, "SPED");
  a.set(llink::TEXTO2, "PRODUTO-1");
  EXPECT_EQ(b.get(llink::TEXTO1), "SPED" + std::string(101, ' '));
  // TEXTO2 starts at 161 and TEXTO at 56, so it is found 105 bytes into TEXTO.
  EXPECT_EQ(b.get(llink::TEXTO).substr(105, 9), "PRODUTO-1");
  a.set(llink::FUNCAO, "0123");  // cut to its two bytes
  EXPECT_EQ(b.get(llink::FUNCAO), "01");
  EXPECT_EQ(b.get(llink::DATA1), "########");  // the neighbour is untouched
  b.blank(llink::RETORNO);
  EXPECT_EQ(sharedItem("L-LINK", llink::kSize)[llink::RETORNO.offset], ' ');
  // Bytes 312 to 331 belong to no field and must keep the fill.
  EXPECT_EQ(sharedItem("L-LINK", llink::kSize).substr(312), std::string(20, '#'));
  EXPECT_EQ(&a.bytes(), &sharedItem("L-LINK", llink::kSize));
}

TEST(SharedItems, SearchResultItems) {
  struct Case {
    // Held by reference, since the test compares addresses; a copied string would have an address
    // of its own.
    std::string& item;
    const char* name;
    size_t size;
  } cases[] = {
      {wPtnKey(), "W-PTN-KEY", 20}, {wEtnKey(), "W-ETN-KEY", 20}, {wMtnKey(), "W-MTN-KEY", 65},
      {wUtnKey(), "W-UTN-KEY", 3},  {wPtcKey(), "W-PTC-KEY", 26}, {lFormularios(), "L-FORMULARIOS", 96},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.item.size(), c.size) << c.name;
    EXPECT_EQ(&c.item, &sharedItem(c.name, c.size)) << c.name;
  }
}

TEST(Programs, CalledByNameWithoutRegardToCase) {
  int calls = 0, resets = 0;
  registerProgram(
      "VLMLIB", [&] { ++calls; }, [&] { ++resets; });
  EXPECT_TRUE(callByName("vlmlib"));
  // Trailing blanks are dropped before the lookup, so a name padded to a fixed width still
  // matches.
  EXPECT_TRUE(callByName("VlmLib   "));
  EXPECT_EQ(calls, 2);
  CancelByName("VLMLIB ");
  EXPECT_EQ(resets, 1);
  EXPECT_FALSE(callByName("NADA"));
  CancelByName("NADA");  // ignored
  registerProgram(
      "SEMRESET", [] {}, nullptr);
  // Passes by not throwing: calling an empty std::function would raise std::bad_function_call.
  CancelByName("SEMRESET");
}

// Registering the name again destroys the entry held in the table. The running program can still
// use its captures afterwards only because callByName() runs a copy; the replacement takes effect
// from the next call.
TEST(Programs, ProgramMayReplaceItselfWhileRunning) {
  int stage = 0;
  std::function<void()> second = [&] { stage = 2; };
  registerProgram(
      "T-SELF",
      [&stage, second] {
        registerProgram("T-SELF", second, nullptr);  // replaces the registered entry
        stage = 1;                                   // still uses what the running entry captured
      },
      nullptr);
  EXPECT_TRUE(callByName("T-SELF"));
  EXPECT_EQ(stage, 1);
  EXPECT_TRUE(callByName("T-SELF"));
  EXPECT_EQ(stage, 2);
}

TEST(Clock, TodayAndTimeOfDay) {
  setToday("01072025");
  EXPECT_EQ(today(), "01072025");
  // Returns to the clock, so the checks below see the real date.
  setToday("");
  std::string t = today();
  ASSERT_EQ(t.size(), 8u);
  EXPECT_TRUE(isValidDate(fromDDMMYYYY(t))) << t;

  std::string now = CurrentTime();
  ASSERT_EQ(now.size(), 8u);
  ASSERT_TRUE(allDigits(now)) << now;
  EXPECT_LT(zonedValue(now.substr(0, 2)), 24);
  EXPECT_LT(zonedValue(now.substr(2, 2)), 60);
  // The bound is 61 because tm_sec can be 60 in a leap second.
  EXPECT_LT(zonedValue(now.substr(4, 2)), 61);
}

// Gives each test an empty folder of its own as the drive: VELMOR_DRIVE points at it, so
// "C:\\VelmorInformatica" ends up directly under root. The folder is removed with its contents
// after the test.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/vlm-items-XXXXXX";
    root = mkdtemp(tmpl);
    setenv("VELMOR_DRIVE", root.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root); }
  std::string root;
};

TEST_F(FolderTest, CreateFolder) {
  EXPECT_TRUE(CreateFolder("C:\\VelmorInformatica"));
  EXPECT_TRUE(CreateFolder("C:\\VelmorInformatica"));  // existing: no error
  EXPECT_TRUE(CreateFolder("C:\\VelmorInformatica\\Temp\\"));
  EXPECT_TRUE(fs::is_directory(root + "/VelmorInformatica/Temp"));
  EXPECT_TRUE(CreateFolder("C:\\VELMORINFORMATICA\\TEMP"));  // the same folder
  // One entry under root proves that the upper-case path found the existing folder and did not
  // make a second one beside it, as a case-sensitive file system would allow.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
  EXPECT_FALSE(CreateFolder("C:\\Nada\\Sub"));  // one level at a time
  std::ofstream(root + "/arquivo") << "x";
  // mkdir reports EEXIST for a plain file as well, so this must fail on the directory check.
  EXPECT_FALSE(CreateFolder("C:\\arquivo"));
}

}  // namespace
}  // namespace vlm
