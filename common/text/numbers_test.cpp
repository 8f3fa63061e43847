/*
 * Pins the number helpers down with tables of literal inputs and expected results, each row a rule
 * of the header in figures. The tests go from stored zoned fields through mask editing and its
 * reverse to typed text, and share no state, so they can run in any order. Table loops use EXPECT
 * rather than ASSERT, so a failing row does not hide the rows after it. Opposite functions are
 * also run back to back, which catches a change made to one side only.
 */
#include "common/text/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace vlm {
namespace {

TEST(Zoned, UnsignedFields) {
  EXPECT_EQ(zonedValue("00123"), 123);
  EXPECT_EQ(zonedValue("  12"), 12);  // a blank counts as 0
  EXPECT_EQ(zonedValue("        "), 0);
  EXPECT_EQ(zonedValue(""), 0);
  EXPECT_EQ(zonedValue("1A"), 11);                                    // low four bits of "A" are 1
  EXPECT_EQ(zonedValue("99999999999999999999"), 999999999999999999);  // only 18 digits count

  EXPECT_EQ(zoned(123, 5), "00123");
  EXPECT_EQ(zoned(123456, 4), "3456");
  EXPECT_EQ(zoned(0, 3), "000");
  EXPECT_EQ(zoned(-5, 3), "005");
  // The magnitude of INT64_MIN is one more than an int64 can hold, so negating the value before
  // taking its digits would overflow. All 19 digits must still come out.
  EXPECT_EQ(zoned(INT64_MIN, 19), "9223372036854775808");

  EXPECT_TRUE(allDigits("0123456789"));
  EXPECT_FALSE(allDigits(""));
  EXPECT_FALSE(allDigits("12 4"));
  // "C" is 0x43, whose low four bits are 3, so zonedValue would count it as a digit. allDigits
  // looks at the whole byte and refuses it.
  EXPECT_FALSE(allDigits("12C"));
}

// "S" is 0x53: the high half 5 means negative and the low half is the digit 3, so "012S" is -123.
// The row for -10 ends in "P" (0x50), showing that the sign is kept even when the last digit is 0.
TEST(Zoned, SignInTheLastByte) {
  struct Case {
    int64_t value;
    const char* field;
  } cases[] = {
      {123, "012C"}, {-123, "012S"}, {0, "000@"}, {9, "000I"}, {-9, "000Y"}, {-10, "001P"}, {98765, "09876E"},
  };
  for (const auto& c : cases) {
    // The width is taken from the expected field, so a row needs no width of its own.
    EXPECT_EQ(zonedSigned(c.value, std::string_view(c.field).size()), c.field) << c.value;
    EXPECT_EQ(zonedSignedValue(c.field), c.value) << c.field;
  }
  EXPECT_EQ(zonedSignedValue("0123"), 123);  // plain last digit: positive
  EXPECT_EQ(zonedSignedValue("   "), 0);
  EXPECT_EQ(zonedSignedValue(""), 0);
  // With width 0 there is no last byte to carry the sign, so the result is empty even for a
  // negative value.
  EXPECT_EQ(zonedSigned(-5, 0), "");
}

TEST(Zoned, StoredFieldsAndFormNumbers) {
  EXPECT_EQ(fieldToScaled("0150", 2), 15000);                 // 1,50
  EXPECT_EQ(fieldToScaled("1234567890123", 6), 12345678901);  // 1234567,890123: the last two decimals cut
  EXPECT_EQ(fieldToScaled("00000012345", 4), 12345);
  // The largest whole number a form number carries: 14 digits times 10,000 makes 18 digits, which
  // still fits an int64.
  EXPECT_EQ(fieldToScaled("12345678901234", 0), 123456789012340000);
  EXPECT_EQ(scaledToField(15000, 4, 2), "0150");
  // Going from four decimals to six multiplies by 100. The two decimals cut on the way in come
  // back as zeros, so a field with more than four decimals does not survive the round trip.
  EXPECT_EQ(scaledToField(12345678901, 13, 6), "1234567890100");
  EXPECT_EQ(scaledToField(12345, 11, 3), "00000001234");  // fourth decimal cut
  EXPECT_EQ(scaledToField(-15000, 4, 2), "0150");         // unsigned field
  EXPECT_EQ(scaledToField(123456789012340000, 14, 0), "12345678901234");
}

TEST(EditNumber, MasksOfTheForms) {
  struct Case {
    const char* mask;
    int64_t value;
    // These are the decimals of the value, not of the mask: 1500000 with 6 and 15000 with 4 are
    // both 1,5 and show the same under one mask.
    int decimals;
    const char* shown;
  } cases[] = {
      {"Z.ZZZ.ZZ9,999999", 0, 6, "        0,000000"},
      {"Z.ZZZ.ZZ9,999999", 1500000, 6, "        1,500000"},
      {"Z.ZZZ.ZZ9,999999", 12345678, 6, "       12,345678"},
      {"Z.ZZZ.ZZ9,999999", 1000000000, 6, "    1.000,000000"},
      {"Z.ZZZ.ZZ9,999999", 1234567000000, 6, "1.234.567,000000"},
      {"Z.ZZZ.ZZ9,999999", 9999999999999, 6, "9.999.999,999999"},
      {"Z.ZZZ.ZZ9,999999", 15000, 4, "        1,500000"},
      {"Z.ZZZ.ZZ9,9999", 0, 4, "        0,0000"},
      {"Z.ZZZ.ZZ9,9999", 99999999999, 4, "9.999.999,9999"},
      {"Z.ZZZ.ZZ9,999", 12345000, 4, "    1.234,500"},  // the fourth decimal is cut
      {"Z.ZZZ.ZZ9,999", 9999, 4, "        0,999"},
      {"Z.ZZZ.ZZZ.ZZ9,99", 12345678, 2, "      123.456,78"},
      {"Z9,99", 0, 2, " 0,00"},
      {"Z9,99", 250, 2, " 2,50"},
      {"Z9,99", 1234, 2, "12,34"},
      {"Z9,99", 12349, 4, " 1,23"},
      {"99,99", 550, 2, "05,50"},
      {"Z9", 5, 0, " 5"},
      {"Z9", 0, 0, " 0"},
      {"ZZZZZZ9", 0, 0, "      0"},
      {"ZZZZZZ9", 3550308, 0, "3550308"},
      {"9999.99.99", 12345678, 0, "1234.56.78"},
      {"9999.99.99", 0, 0, "0000.00.00"},
      {"99.999.999/9999.99", 12345678000195, 0, "12.345.678/0001.95"},
      {"999.999.999.99", 12345678909, 0, "123.456.789.09"},
      {"99/99/9999", 1072025, 0, "01/07/2025"},
      {"99/9999", 72025, 0, "07/2025"},
      {"99.99", 1234, 0, "12.34"},  // time of day HHMM
      {"99.99", 5, 0, "00.05"},
      {"9(4)", 12, 0, "0012"},  // page number
      {"9(06)", 42, 0, "000042"},
      {"9(9),99", 123456, 2, "000001234,56"},
      {"9(9),9(6)", 0, 6, "000000000,000000"},
      {"9(7)V9(4)", 15000, 4, "00000015000"},
      {"ZZZ", 0, 0, "   "},  // all suppressed: blank
      {"ZZ,ZZ", 0, 2, "     "},
      {"ZZ,ZZ", 5, 2, "  ,05"},
      {"z9,99", 250, 2, " 2,50"},
      {"R$ZZ9", 5, 0, "R$  5"},  // characters before the digits are not suppressed
  };
  for (const auto& c : cases) EXPECT_EQ(editNumber(c.value, c.decimals, c.mask), c.shown) << c.mask << " " << c.value;
}

// Without a sign position, -2,50 is first edited as " 2,50" and the "-" takes the blank. With
// "-Z9,99" the sign stays in its own place and the blank remains: "- 2,50". Stars carry no sign.
TEST(EditNumber, NegativeAndOverflow) {
  struct Case {
    const char* mask;
    int64_t value;
    int decimals;
    const char* shown;
  } cases[] = {
      {"Z9,99", -250, 2, "-2,50"},
      {"Z.ZZZ.ZZ9,9999", -15000, 4, "       -1,5000"},
      {"Z.ZZZ.ZZ9,9999", -12345678, 4, "   -1.234,5678"},
      {"9999", -12, 0, "-0012"},  // no blank to take: one character longer
      {"-Z9,99", -250, 2, "- 2,50"},
      {"-Z9,99", 250, 2, "  2,50"},
      {"Z9,99-", -250, 2, " 2,50-"},
      {"+Z9", 5, 0, "+ 5"},
      {"+Z9", -5, 0, "- 5"},
      {"Z9,99", -1, 4, " 0,00"},     // shows as zero: no sign
      {"Z9,99", 10000, 2, "**,**"},  // 100,00 does not fit
      {"Z9,99", -10000, 2, "**,**"},
      {"9(4)", 12345, 0, "****"},
      {"Z.ZZZ.ZZ9,999999", 10000000000000, 6, "*.***.***,******"},
      {"Z9", INT64_MIN, 0, "**"},
  };
  for (const auto& c : cases) EXPECT_EQ(editNumber(c.value, c.decimals, c.mask), c.shown) << c.mask << " " << c.value;
  EXPECT_TRUE(fitsMask(9999, 0, "9(4)"));
  EXPECT_FALSE(fitsMask(10000, 0, "9(4)"));
  // -99999 with four decimals is -9,9999: one integer digit, so it fits. Neither the sign nor the
  // decimals the mask cuts count against it.
  EXPECT_TRUE(fitsMask(-99999, 4, "Z9,99"));
  EXPECT_FALSE(fitsMask(1000000, 4, "Z9,99"));
}

TEST(EditNumber, MaskShapes) {
  EXPECT_THROW(editNumber(1, 0, "X(16)"), std::invalid_argument);
  EXPECT_THROW(editNumber(1, 0, ""), std::invalid_argument);
  EXPECT_THROW(editNumber(1, -1, "99"), std::invalid_argument);
  EXPECT_EQ(expandMask("9(9),9(6)"), "999999999,999999");
  EXPECT_EQ(expandMask("X(03)"), "XXX");
  // A count of zero removes the character before it, leaving just the last "9".
  EXPECT_EQ(expandMask("9(0)9"), "9");
  EXPECT_EQ(expandMask("(9)"), "(9)");  // nothing to repeat
  EXPECT_EQ(expandMask("9(4"), "9(4");
  struct Case {
    const char* mask;
    bool numeric;
    int integers, decimals;
  } cases[] = {
      {"Z.ZZZ.ZZ9,999999", true, 7, 6}, {"9(9),9(6)", true, 9, 6}, {"99/99/9999", true, 8, 0}, {"Z9,99", true, 2, 2},
      {"9(7)V9(4)", true, 7, 4},        {"X(16)", false, 0, 0},    {"x(200)", false, 0, 0},    {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isNumericMask(c.mask), c.numeric) << c.mask;
    // Digit counts are compared for numeric masks only; the zeros in the text rows are fillers.
    if (c.numeric) {
      EXPECT_EQ(maskDigits(c.mask).integers, c.integers) << c.mask;
      EXPECT_EQ(maskDigits(c.mask).decimals, c.decimals) << c.mask;
    }
  }
}

TEST(DeEdit, EditedTextsBackToDigits) {
  struct Case {
    const char* text;
    int integers, decimals;
    int64_t value;
  } cases[] = {
      {"        1,500000", 7, 6, 1500000},
      {"1.234.567,000000", 7, 6, 1234567000000},
      {"9.999.999,999999", 7, 6, 9999999999999},
      {"", 7, 6, 0},
      {"                ", 7, 6, 0},
      {"12.345.678,5", 7, 6, 2345678500000},  // high integer digit lost
      {"1,2345678", 7, 6, 1234567},           // seventh decimal cut
      {"1.500", 7, 6, 1500000000},            // the point groups thousands
      {"  2,5", 2, 2, 250},
      {"01/07/2025", 8, 0, 1072025},
      {"07/2025", 6, 0, 72025},
      {"1234.56.78", 8, 0, 12345678},
      {"-1,50", 2, 2, 150},  // unsigned
      {" 1 2 3 ", 3, 0, 123},
  };
  // In "12.345.678,5" with 7 and 6 digits, the integer part loses its leading 1 and becomes
  // 2345678, and the decimals are filled up to 500000, giving 2345678500000.
  for (const auto& c : cases) EXPECT_EQ(deEdit(c.text, c.integers, c.decimals), c.value) << c.text;
  // 15 + 4 is 19 digits, one over the limit of 18.
  EXPECT_THROW(deEdit("1", 15, 4), std::invalid_argument);
}

TEST(DeEdit, UndoesEditNumber) {
  const char* masks[] = {"Z.ZZZ.ZZ9,999999", "Z.ZZZ.ZZ9,9999", "Z9,99", "9999.99.99", "99.999.999/9999.99"};
  const int64_t values[] = {0, 1, 7, 10, 999, 1000, 123456, 1000001, 99999999, 1234567890123};
  for (const char* mask : masks) {
    MaskDigits d = maskDigits(mask);
    for (int64_t v : values) {
      // A value that does not fit is shown as stars, which deEdit skips, so it would come back as
      // 0 instead of v.
      if (!fitsMask(v, d.decimals, mask)) continue;
      // The value is given exactly as many decimals as the mask shows, so nothing is cut and the
      // result must be equal.
      EXPECT_EQ(deEdit(editNumber(v, d.decimals, mask), d.integers, d.decimals), v) << mask << " " << v;
    }
  }
}

TEST(ParseNumber, TypedAndCellTexts) {
  struct Case {
    const char* text;
    // "1.234" is a thousands group and gives 12340000, while "12.5" has no group of three, so its
    // point is decimal: 125000. With a comma present that second reading is closed, so "1.23,4" is
    // refused.
    std::optional<Scaled> value;
  } cases[] = {
      {"1.234,56", 12345600},
      {"-12", -120000},
      {"18,00", 180000},
      {" 7 ", 70000},
      {"+3", 30000},
      {",5", 5000},
      {"0", 0},
      {"12,34567", 123456},  // fifth decimal cut
      {"1.234", 12340000},
      {"1.234.567,5", 12345675000},
      {"12.5", 125000},  // not grouped: a decimal point
      {"0.25", 2500},
      {"99999999999999", 999999999999990000},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"1e5", std::nullopt},
      {"-", std::nullopt},
      {"--1", std::nullopt},
      {"1,2,3", std::nullopt},
      {"1.23,4", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1 234", std::nullopt},
      {"12-", std::nullopt},
      {".", std::nullopt},
      {"123456789012345", std::nullopt},  // 15 integer digits
  };
  for (const auto& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseNumber, FormatScaledRoundTrips) {
  struct Case {
    Scaled value;
    const char* text;
  } cases[] = {
      {125000, "12,5"}, {-30000, "-3"}, {0, "0"}, {1, "0,0001"}, {-5000, "-0,5"}, {12345678901234, "1234567890,1234"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatScaled(c.value), c.text);
    EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
  }
  // Kept out of the table because it cannot be read back: it has 15 integer digits and parseNumber
  // takes at most 14.
  EXPECT_EQ(formatScaled(INT64_MIN), "-922337203685477,5808");
}

}  // namespace
}  // namespace vlm
