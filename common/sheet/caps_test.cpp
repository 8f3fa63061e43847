// The caps that keep a hostile workbook from exhausting the machine: each with a file just under it,
// which opens, and one just over it, which is refused with the reason. The bench bench/hostile.cpp
// measures the memory and time of the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/sheet/sheet.h"
#include "common/sheet/sheetdata.h"
#include "common/sheet/tests/builders.h"

namespace vlm {
namespace {

namespace fs = std::filesystem;
using namespace sheet::test;

class CapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vlm-caps-XXXXXX";
    root = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(root); }
  std::string path(const std::string& name) { return root + "/" + name; }
  std::string write(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }
  // Opens the workbook: its cell A1 as shown, or "refused: <reason>".
  std::string a1(const std::string& file) {
    std::string error;
    auto wb = Workbook::open(file, 1, &error);
    return wb ? wb->cellText(1, 1) : "refused: " + error;
  }

  std::string root;
};

bool refusedFor(const std::string& answer, const char* reason) {
  return answer.rfind("refused: ", 0) == 0 && answer.find(reason) != std::string::npos;
}

std::string utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += {c, '\0'};
  return out;
}

// A part in UTF-8 goes to our scanner, one in another encoding to the streaming reader: both nest
// 256 levels at most, and so do the small parts.
TEST_F(CapsTest, ElementsNest256LevelsAtMostInEveryEncodingAndPart) {
  const std::string cell = "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>x</v></c></row>";
  auto nested = [](int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += "<n>";
    for (int i = 0; i < levels; ++i) s += "</n>";
    return s;
  };
  const struct {
    const char* what;
    std::string (*encode)(const std::string&);
  } encodings[] = {
      {"UTF-8", [](const std::string& s) { return s; }},
      {"ISO-8859-1", [](const std::string& s) { return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + s; }},
      {"UTF-16", [](const std::string& s) { return utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + s); }},
  };
  int n = 0;
  for (const auto& e : encodings) {
    SCOPED_TRACE(e.what);
    // worksheet and sheetData are two of the levels.
    for (int levels : {254, 255}) {
      std::string sheet = e.encode(kSheetHead + cell + nested(levels) + kSheetTail);
      std::string got = a1(writeZip(path("deep" + std::to_string(++n) + ".xlsx"), workbookParts(sheet)));
      if (levels == 254) EXPECT_EQ(got, "x");
      else EXPECT_TRUE(refusedFor(got, "nested deeper than 256")) << got;
    }
  }
  for (int levels : {255, 256}) {
    auto parts = workbookParts(kSheetHead + cell + kSheetTail);
    std::string& workbook = parts[1].second;
    workbook.insert(workbook.rfind("</workbook>"), nested(levels));
    std::string got = a1(writeZip(path("deepbook" + std::to_string(levels) + ".xlsx"), parts));
    if (levels == 255) EXPECT_EQ(got, "x");
    else EXPECT_TRUE(refusedFor(got, "nested deeper than 256")) << got;
  }
}

std::string runs(size_t bytes) {  // runs of 1 MiB, the last one shorter
  std::string s;
  for (size_t left = bytes; left > 0;) {
    size_t n = std::min<size_t>(left, 1 << 20);
    s += "<r><t>" + std::string(n, 'a') + "</t></r>";
    left -= n;
  }
  return s;
}

std::string pieces(size_t bytes) {  // texts of a value around elements
  std::string s;
  for (size_t left = bytes; left > 0;) {
    size_t n = std::min<size_t>(left, 1 << 20);
    s += std::string(n, 'a') + "<x/>";
    left -= n;
  }
  return s;
}

// One cell's text, or one shared text, is joined from its pieces (runs, texts around elements)
// up to 4 MiB, whatever the size of each piece.
TEST_F(CapsTest, ACellTextHoldsUpTo4MiBHoweverItIsMadeUp) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* what;
    Parts (*parts)(size_t bytes);
  } cases[] = {
      {"rich inline text",
       [](size_t b) {
         return workbookParts(kSheetHead + "<row><c r=\"A1\" t=\"inlineStr\"><is>" + runs(b) + "</is></c></row>" +
                              kSheetTail);
       }},
      {"a formula's text in pieces",
       [](size_t b) {
         return workbookParts(kSheetHead + "<row><c r=\"A1\" t=\"str\"><v>" + pieces(b) + "</v></c></row>" +
                              kSheetTail);
       }},
      {"a shared text of runs",
       [](size_t b) {
         return workbookParts(
             kSheetHead + "<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>" + kSheetTail,
             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si>" + runs(b) + "</si></sst>");
       }},
  };
  const size_t cap = sheet::kMaxTextBytes;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(a1(writeZip(path("text" + std::to_string(++n) + ".xlsx"), c.parts(cap))), std::string(cap, 'a'));
    std::string got = a1(writeZip(path("text" + std::to_string(++n) + ".xlsx"), c.parts(cap + 1)));
    EXPECT_TRUE(refusedFor(got, "cell text longer than 4 MiB")) << got;
  }
}

// libzip sets room aside for every entry the zip's directory declares before it reads one: more
// than a zip holds without zip64 is refused before it opens.
TEST_F(CapsTest, AZipOfMoreThan65535EntriesIsRefused) {
  const auto parts = workbookParts(kSheetHead + "<row><c r=\"A1\" t=\"str\"><v>x</v></c></row>" + kSheetTail);
  const int fillers = int(sheet::kMaxZipEntries - parts.size());
  EXPECT_EQ(a1(writeZip(path("full.xlsx"), parts, fillers)), "x");
  std::string got = a1(writeZip(path("over.xlsx"), parts, fillers + 1));
  EXPECT_TRUE(refusedFor(got, "more than 65535 entries")) << got;
}

// The records of an .xls name a sheet by 16 bits: a list of more sheets is no workbook's.
TEST_F(CapsTest, AnXlsOfMoreThan65535SheetsIsRefused) {
  const std::string cell = biffNumber(0, 0, 0x4045000000000000);  // 42
  EXPECT_EQ(a1(write("full.xls", compoundFile(biffWorkbook(65'535, cell)))), "42");
  std::string got = a1(write("over.xls", compoundFile(biffWorkbook(65'536, cell))));
  EXPECT_TRUE(refusedFor(got, "more than 65535 sheets")) << got;
}

}  // namespace
}  // namespace vlm
