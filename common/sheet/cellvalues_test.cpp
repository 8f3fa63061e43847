// The values of an .xlsx cell as the file writes them: what each parse takes, and what it refuses
// so that the cell is refused.
#include "common/sheet/cellvalues.h"

#include <gtest/gtest.h>

#include <optional>

namespace vlm::sheet {
namespace {

// Times are fractions of a day added to the date's serial, and a zone is subtracted: 03:00 at
// +03:00 is midnight, while 00:00 at -01:30 is 1.5 / 24 of a day later.
TEST(CellValues, ReadsIsoDatesAsTheSerialsOfASpreadsheet) {
  const double day = 44197;  // 2021-01-01
  const struct {
    const char* text;
    // Empty for a text that must be refused; parseIsoDate's result is compared with has_value().
    std::optional<double> serial;
  } cases[] = {
      {"2021-01-01", day},
      {" 2021-01-01 ", day},
      {"2021-01-01T10:00:00", day + 10 / 24.0},
      {"2021-01-01 10:00", day + 10 / 24.0},
      {"2021-01-01T10:00:30.5", day + (36000 + 30.5) / 86400},
      {"2021-01-01T10:00:30,25", day + (36000 + 30.25) / 86400},
      {"2021-01-01T03:00:00+03:00", day},
      {"2021-01-01T03:00:00+0300", day},
      {"2021-01-01T03:00+03", day},
      {"2021-01-01T00:00:00-01:30", day + 1.5 / 24},
      {"2021-01-01T00:00:00Z", day},
      {"10:10:10", (36000 + 600 + 10) / 86400.0},
      {"T06:00", 0.25},
      {"24:00", 1.0},
      {"2021-1-01", std::nullopt},
      {"2021-01-01X10:00", std::nullopt},
      {"2021-01-01T", std::nullopt},
      {"24:01", std::nullopt},
      {"25:00", std::nullopt},
      {"10:60", std::nullopt},
      {"10:00:00.", std::nullopt},
      {"10:00+24:00", std::nullopt},
      {"10:00 ", 10 / 24.0},
      {"10:00Z1", std::nullopt},
      {"", std::nullopt},
      {"data", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double v = -1;
    ASSERT_EQ(parseIsoDate(c.text, false, v), c.serial.has_value());
    if (c.serial) {
      // 1e-9 of a day is under 0.1 ms: wide enough for the rounding of the divisions by 24 and
      // 86400, and far too narrow to hide a wrong half second.
      EXPECT_NEAR(v, *c.serial, 1e-9);
    }
  }
  // The 1904 system counts its days from 1904-01-01: 1,462 fewer.
  double v1900 = 0, v1904 = 0;
  ASSERT_TRUE(parseIsoDate("2021-01-01T12:00", false, v1900));
  ASSERT_TRUE(parseIsoDate("2021-01-01T12:00", true, v1904));
  EXPECT_NEAR(v1900 - v1904, 1462, 1e-9);
}

// The three parses run on the same texts, so a row shows where they part: "+4" is a number and an
// integer but no index, and 4294967295 fills a uint32_t but overflows an int.
TEST(CellValues, ReadsNumbersIndexesAndIntegersAndRefusesWhatIsNone) {
  const struct {
    const char* text;
    std::optional<double> number;
    std::optional<uint32_t> index;
    std::optional<int> integer;
  } cases[] = {
      {"12", 12, 12u, 12},
      {" 12\t", 12, 12u, 12},
      {"+4", 4, std::nullopt, 4},
      {"-3", -3, std::nullopt, -3},
      {"1.5", 1.5, std::nullopt, std::nullopt},
      {"-2.5E-3", -0.0025, std::nullopt, std::nullopt},
      {"4294967295", 4294967295.0, 4294967295u, std::nullopt},
      {"4294967296", 4294967296.0, std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt, std::nullopt},
      {"-infinity", std::nullopt, std::nullopt, std::nullopt},
      {"1e999", std::nullopt, std::nullopt, std::nullopt},
      {"1,5", std::nullopt, std::nullopt, std::nullopt},
      {"1.5x", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"   ", std::nullopt, std::nullopt, std::nullopt},
      {"\xEF\xBC\x91", std::nullopt, std::nullopt, std::nullopt},  // a full-width digit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double d = 0;
    uint32_t u = 0;
    int i = 0;
    ASSERT_EQ(parseDouble(c.text, d), c.number.has_value());
    if (c.number) {
      // Compared exactly: the parse must give the same double as the compiler gives for the
      // literal.
      EXPECT_EQ(d, *c.number);
    }
    ASSERT_EQ(parseIndex(c.text, u), c.index.has_value());
    if (c.index) {
      EXPECT_EQ(u, *c.index);
    }
    ASSERT_EQ(parseInt(c.text, i), c.integer.has_value());
    if (c.integer) {
      EXPECT_EQ(i, *c.integer);
    }
  }
  // A value is short: 63 characters at most.
  double d = 0;
  // 62 zeros and "1" make 63 characters and pass, one zero more is refused. In the last check the
  // text is 65 characters long, but the blanks around it do not count towards the limit.
  EXPECT_TRUE(parseDouble(std::string(62, '0') + "1", d));
  EXPECT_EQ(d, 1);
  EXPECT_FALSE(parseDouble(std::string(63, '0') + "1", d));
  EXPECT_TRUE(parseDouble(" " + std::string(62, '0') + "1 ", d));
}

// The last cell is XFD1048576: X, F, D are 24, 6, 4, and 24 x 676 + 6 x 26 + 4 = 16384. One column
// or one row further is refused, as are the long runs of letters or digits that would overflow an
// int.
TEST(CellValues, ReadsCellReferencesInsideTheSheetAlone) {
  const struct {
    const char* ref;
    int row, column;  // 0: refused
  } cases[] = {
      {"A1", 1, 1},
      {"B12", 12, 2},
      {"Z9", 9, 26},
      {"AA1", 1, 27},
      {"XFD1048576", 1048576, 16384},
      {"XFE1", 0, 0},
      {"A1048577", 0, 0},
      {"A0", 0, 0},
      {"a1", 0, 0},
      {"1", 0, 0},
      {"A", 0, 0},
      {"A1 ", 0, 0},
      {"$A$1", 0, 0},
      {"AAAAAAAAAAAAAAAAAAAAAAAAA1", 0, 0},
      {"A99999999999999999999", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ref);
    int row = -1, column = -1;
    // For a refused reference the result alone is checked, so the test promises nothing about what
    // row and column then hold.
    ASSERT_EQ(parseReference(c.ref, row, column), c.row != 0);
    if (c.row) {
      EXPECT_EQ(row, c.row);
      EXPECT_EQ(column, c.column);
    }
  }
}

TEST(CellValues, TrimsTheBlanksOfXmlAndUnicodeAndUnescapesTexts) {
  const std::pair<const char*, const char*> blanks[] = {
      {" \t a b \r\n", "a b"},
      {"\xC2\xA0x\xE3\x80\x80", "x"},                  // no-break space, ideographic space
      {"\xE2\x80\xA8x\xE2\x81\x9F\xE2\x80\x8A", "x"},  // line separator, medium and hair spaces
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},              // a zero-width space is no blank
      {"\xC3\xA7", "\xC3\xA7"},
      {"   ", ""},
  };
  // A string_view compared with a const char* compares characters, not pointers.
  for (const auto& [text, kept] : blanks) EXPECT_EQ(trimmed(text), kept) << text;
  // An escape needs exactly four hex digits, in either case: 00e7 becomes the two UTF-8 bytes of
  // U+00E7, while three digits or non-hex letters leave the text as it stands.
  const std::pair<const char*, const char*> escaped[] = {
      {"a_x000D_b", "a\rb"},  {"_x0041__x0042_", "AB"}, {"_x00e7_", "\xC3\xA7"},
      {"_xZZZZ_", "_xZZZZ_"}, {"_x004_", "_x004_"},     {"sem escape", "sem escape"},
  };
  for (const auto& [text, shown] : escaped) {
    // Declared outside the call because the view returned may point into it, so it must live until
    // the comparison is done.
    std::string scratch;
    EXPECT_EQ(unescaped(text, scratch), shown) << text;
  }
}

}  // namespace
}  // namespace vlm::sheet
