// The SPED field rules, the line syntax, the owner key rule and the output file that replaces
// its target only when the run commits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/text/text.h"
#include "modules/generator/spedout.h"
#include "modules/generator/stocklines.h"
#include "modules/generator/workfiles.h"

namespace vlm::generator::spedout {
namespace {

TEST(SpedNumber, KeepsEveryDecimalAndDropsLeadingZeros) {
  struct Case {
    int64_t value;
    int decimals;
    const char* text;
  } cases[] = {
      {0, 2, "0,00"},
      {0, 3, "0,000"},
      {0, 6, "0,000000"},
      {5, 2, "0,05"},
      {500, 3, "0,500"},
      {550, 2, "5,50"},
      {1000, 2, "10,00"},
      {100000, 3, "100,000"},
      {1000001, 3, "1000,001"},
      {123456, 2, "1234,56"},
      {12345678900, 6, "12345,678900"},
      {12345678912, 2, "123456789,12"},
      {1, 6, "0,000001"},
      {99999999999999, 2, "999999999999,99"},  // wider than 9 integer digits: whole
      {42, 0, "42"},
      {-5, 2, "0,00"},
  };
  // A line writes its number fields with the same text.
  for (const Case& c : cases) {
    EXPECT_EQ(number(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(Line("K200").number(c.value, c.decimals).text(), std::string("|K200|") + c.text) << c.value;
  }
  unsigned __int128 wide = static_cast<unsigned __int128>(99999999999999999ULL) * 1000;
  EXPECT_EQ(number(wide, 2), "999999999999999990,00");
  EXPECT_EQ(Line("H010").number(wide, 2).bytes(), "|H010|999999999999999990,00|\r\n");
}

TEST(SpedText, CodeNameAndTrimmedRules) {
  struct Case {
    const char* stored;
    const char* code;
    const char* name;
    const char* trimmed;
  } cases[] = {
      {"ACME  INDUSTRIA    ", "ACME", "ACME", "ACME  INDUSTRIA"},
      {"ACME INDUSTRIA     ", "ACME", "ACME INDUSTRIA", "ACME INDUSTRIA"},
      {"  ACME             ", "", "", "  ACME"},
      {" ACME              ", "", " ACME", " ACME"},
      {"P0051234567890123 ", "P0051234567890123", "P0051234567890123 ", "P0051234567890123"},
      {"P00512345678901234", "P00512345678901234", "P00512345678901234", "P00512345678901234"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codeField(c.stored), c.code) << c.stored;
    EXPECT_EQ(nameField(c.stored), c.name) << c.stored;
    EXPECT_EQ(trimmedCode(c.stored), c.trimmed) << c.stored;
  }
}

TEST(SpedText, CountsDatesAndLayoutVersions) {
  EXPECT_EQ(count(0), "000000");
  EXPECT_EQ(count(12), "000012");
  EXPECT_EQ(count(999999), "999999");
  EXPECT_EQ(count(1234567), "1234567");  // never cut
  EXPECT_EQ(dmy("20250701"), "01072025");
  struct Version {
    int year;
    const char* codVer;
  } versions[] = {{2021, "015"}, {2022, "016"}, {2023, "017"}, {2024, "018"}, {2025, "019"}, {2026, "020"}};
  for (const Version& v : versions) EXPECT_EQ(layoutVersion(v.year), v.codVer) << v.year;
}

TEST(SpedLine, SeparatorsAndLineEndsInsideTextsBecomeBlanks) {
  EXPECT_EQ(Line("B001").field("1").bytes(), "|B001|1|\r\n");
  EXPECT_EQ(Line("0190").field("K|G").field("QUILO\r\nGRAMA").bytes(), "|0190|K G|QUILO  GRAMA|\r\n");
  // A byte that once marked the end of a line is text like any other.
  EXPECT_EQ(Line("0200")
                .field("A\xA8"
                       "B")
                .empty(2)
                .field("UN")
                .bytes(),
            "|0200|A\xA8"
            "B|||UN|\r\n");
}

TEST(OwnerKey, DigitsOfTheTypedOwnerMakeTheParticipantKey) {
  struct Case {
    const char* owner;
    const char* key;
    const char* code;
  } cases[] = {
      {"12.345.678/0001-95",
       "J12345678000195"
       "00000000000",
       "12345678000195"},
      {"12345678000195",
       "J12345678000195"
       "00000000000",
       "12345678000195"},
      {"123.456.789-09",
       "F00000000000000"
       "12345678909",
       "12345678909"},
      {"1234567890123",
       "J12345678901230"
       "00000000000",
       "12345678901230"},  // 13 digits: a 0 in the 14th
      {"123456789012",
       "J123456789012 0"
       "00000000000",
       "123456789012"},  // 12: a blank in the 13th
      {"1234567890123456",
       "J12345678901234"
       "00000000000",
       "12345678901234"},  // the first 14
      {"SEM DOCUMENTO",
       "F00000000000000"
       "          0",
       ""},
      {"123",
       "F00000000000000"
       "123       0",
       "123"},
  };
  for (const Case& c : cases) {
    std::string key = generator::ownerKey(c.owner);
    EXPECT_EQ(key, c.key) << c.owner;
    EXPECT_EQ(generator::ownerCode(key), c.code) << c.owner;
  }
}

TEST(StockLines, MergedH010TakesTheQuotientCutAfterTheSixthDecimal) {
  struct Row {
    int64_t qtd, vlUnit;
    unsigned __int128 vlItem;
  };
  struct Case {
    std::vector<Row> rows;
    const char* line;
  } cases[] = {
      // One row keeps its unit value, even where the cut value would give another quotient.
      {{{2500, 3333333, 833}}, "|H010|P|UN|2,500|3,333333|8,33|2|1||||"},
      // Each row's value was cut before the sum, so equal unit values may give a lower quotient.
      {{{1000, 1005000, 100}, {1000, 1005000, 100}}, "|H010|P|UN|2,000|1,000000|2,00|2|1||||"},
      {{{1000, 700000, 70}, {2000, 650000, 130}}, "|H010|P|UN|3,000|0,666666|2,00|2|1||||"},  // not 0,666667
      {{{0, 5000000, 0}, {0, 7000000, 0}}, "|H010|P|UN|0,000|0,000000|0,00|2|1||||"},
      // The widest rows the record holds: sums past 64 bits stay exact.
      {{{9999999999, 9999999999999, 9999999998999000}, {9999999999, 9999999999999, 9999999998999000}},
       "|H010|P|UN|19999999,998|9999999,999998|199999999979980,00|2|1||||"},
  };
  for (const Case& c : cases) {
    generator::H010Lines h;
    for (const Row& r : c.rows) h.add("P", "UN", "2", "1", r.qtd, r.vlUnit, r.vlItem);
    std::vector<Line> lines = h.lines();
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0].bytes(), std::string(c.line) + "\r\n");
  }
}

// Rows in the order of the inventory key give, line by line as each is complete, the lines that
// the whole month's rows merged at once give; codes whose blanks, "|", CR or LF write alike merge
// across the products that sort between them.
TEST(StockLines, LinesGivenWhenCompleteAreTheLinesOfTheWholeMonth) {
  struct Row {
    std::string tipo, stored, owner;
    int64_t qtd;
  };
  std::vector<Row> rows;
  const char chars[] = {'A', 'B', ' ', '|', '\r', '\n'};
  std::mt19937 rng(5);
  for (int i = 0; i < 3000; ++i) {
    std::string stored(20, ' ');
    for (int c = 0; c < 3; ++c) stored[size_t(c)] = chars[rng() % 6];
    std::string tipo(1, char('0' + rng() % 3));
    rows.push_back({tipo, stored, tipo == "0" ? "" : std::to_string(rng() % 3), int64_t(rng() % 5000)});
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::tie(a.tipo, a.stored, a.owner) < std::tie(b.tipo, b.stored, b.owner);
  });
  std::vector<std::string> givenK, givenH;
  generator::K200Lines wholeK, streamK("31072025", [&](const Line&l) { givenK.emplace_back(l.bytes()); });
  generator::H010Lines wholeH, streamH([&](const Line&l) { givenH.emplace_back(l.bytes()); });
  for (const Row& r : rows) {
    std::string codItem(rtrim(r.stored));
    wholeK.add(codItem, r.tipo, r.owner, r.qtd);
    streamK.add(codItem, r.tipo, r.owner, r.qtd);
    wholeH.add(codItem, "UN", r.tipo, r.owner, r.qtd, 1000000 + r.qtd, unsigned(r.qtd / 10));
    streamH.add(codItem, "UN", r.tipo, r.owner, r.qtd, 1000000 + r.qtd, unsigned(r.qtd / 10));
  }
  EXPECT_LT(givenK.size(), wholeK.size());  // most went before the end
  streamK.finish();
  streamH.finish();
  std::vector<std::string> k, h;
  for (const Line& l : wholeK.lines("31072025")) k.emplace_back(l.bytes());
  for (const Line& l : wholeH.lines()) h.emplace_back(l.bytes());
  EXPECT_EQ(givenK, k);
  EXPECT_EQ(givenH, h);
  EXPECT_LT(k.size(), rows.size());  // some keys merged
}

TEST(StockLines, OnlyTheLinesOfTheProductBeingReadAreHeld) {
  std::vector<std::string> given;
  generator::K200Lines k("31072025", [&](const Line& l) { given.emplace_back(l.bytes()); });
  size_t most = 0;
  for (int p = 0; p < 1000; ++p)
    for (const char* owner : {"10095028000103", "10200000000100", "12345678909"}) {
      k.add("P" + std::to_string(100000 + p), "1", owner, 1000);
      most = std::max(most, k.size());
    }
  EXPECT_EQ(most, 3u);
  k.finish();
  ASSERT_EQ(given.size(), 3000u);
  EXPECT_EQ(given[0], "|K200|31072025|P100000|1,000|1|10095028000103|\r\n");
}

class SpedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/spedfile-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    m_target = m_dir + "/TARNEL-2025-07.TXT";
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeOld() { std::ofstream(m_target, std::ios::binary) << "OLD"; }
  size_t files() const { return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_dir), {})); }

  std::string m_dir, m_target;
};

TEST_F(SpedFileTest, CommitReplacesTheTargetAndCountsByRegisterAndBlock) {
  writeOld();
  SpedFile f;
  ASSERT_TRUE(f.open(m_target).ok());
  f.write(Line("0000").field("x"));
  f.write(Line("0190").field("UN"));
  f.write(Line("0190").field("KG"));
  f.write(Line("K001").field("0"));
  EXPECT_EQ(read(m_target), "OLD");  // nothing replaced while the run goes on
  EXPECT_EQ(f.count("0190"), 2);
  EXPECT_EQ(f.count("0200"), 0);
  EXPECT_EQ(f.block('0'), 3);
  EXPECT_EQ(f.block('K'), 1);
  EXPECT_EQ(f.lines(), 4);
  ASSERT_TRUE(f.commit().ok());
  EXPECT_EQ(read(m_target), "|0000|x|\r\n|0190|UN|\r\n|0190|KG|\r\n|K001|0|\r\n");
  EXPECT_EQ(files(), 1u);  // no temporary left
}

TEST_F(SpedFileTest, DiscardAndFailuresLeaveThePreviousFile) {
  writeOld();
  {
    SpedFile f;
    ASSERT_TRUE(f.open(m_target).ok());
    f.write(Line("0000").field("x"));
    f.discard();
  }
  EXPECT_EQ(read(m_target), "OLD");
  EXPECT_EQ(files(), 1u);

  // Dropped before its commit, however the run ended: the temporary goes with it.
  {
    SpedFile f;
    ASSERT_TRUE(f.open(m_target).ok());
    f.write(Line("0000").field("x"));
  }
  EXPECT_EQ(read(m_target), "OLD");
  EXPECT_EQ(files(), 1u);

  // The temporary name taken by a folder: the open fails and the folder stays.
  std::filesystem::create_directory(m_target + ".part");
  SpedFile blocked;
  EXPECT_FALSE(blocked.open(m_target).ok());
  blocked.discard();
  EXPECT_TRUE(std::filesystem::is_directory(m_target + ".part"));
  std::filesystem::remove(m_target + ".part");

  // The target is a folder: the rename fails, the run reports it and removes its temporary.
  std::filesystem::remove(m_target);
  std::filesystem::create_directory(m_target);
  std::filesystem::create_directory(m_target + "/keep");
  SpedFile f;
  ASSERT_TRUE(f.open(m_target).ok());
  f.write(Line("0000").field("x"));
  EXPECT_FALSE(f.commit().ok());
  EXPECT_TRUE(std::filesystem::is_directory(m_target + "/keep"));
  EXPECT_EQ(files(), 1u);
}

}  // namespace
}  // namespace vlm::generator::spedout
