/*
 * Runs tables of pictures through Mask: the kind each gives, numbers shown as box text and read
 * back, texts set or typed into a box. Every row builds its own Mask, so rows cannot affect one
 * another, and a failure prints its picture. Numbers are scaled integers with four decimals, so
 * whatever a mask cuts shows as a difference between the value given and the one read back.
 */
#include "common/forms/masks.h"

#include <gtest/gtest.h>

#include "common/text/text.h"

namespace vlm::forms {
namespace {

// Rows with `* k` state whole numbers; bare values count ten-thousandths, so 185000 is 18,5.
constexpr Scaled k = kScale;

TEST(MaskTest, KindsOfThePictures) {
  struct Case {
    const char* picture;
    // A "Z" or a comma makes a picture Numeric, while "9"s with other separators stay Digits, even
    // with points as in "99.999.999/9999.99". The empty picture leaves the constructor early, with
    // kind None and length 0.
    Mask::Kind kind;
    int length;
  } cases[] = {
      {"X(20)", Mask::Kind::Text, 20},        {"x(200)", Mask::Kind::Text, 200},
      {"99/99/9999", Mask::Kind::Digits, 10}, {"99/9999", Mask::Kind::Digits, 7},
      {"9(06)", Mask::Kind::Digits, 6},       {"99.999.999/9999.99", Mask::Kind::Digits, 18},
      {"Z9,99", Mask::Kind::Numeric, 5},      {"Z.ZZZ.ZZ9,999999", Mask::Kind::Numeric, 16},
      {"ZZZZZZ9", Mask::Kind::Numeric, 7},    {"", Mask::Kind::None, 0},
  };
  for (const Case& c : cases) {
    Mask m(c.picture);
    EXPECT_EQ(m.kind(), c.kind) << c.picture;
    EXPECT_EQ(m.length(), c.length) << c.picture;
  }
}

// A number shown by a box's mask, and read back from what the box shows.
TEST(MaskTest, ShowsAndReadsNumbers) {
  struct Case {
    const char* picture;
    Scaled value;
    const char* shown;
    // Differs from `value` where the mask loses digits: 12345 is 1,2345, "Z9,99" shows "1,23", and
    // that reads as 12300.
    Scaled readBack;
  } cases[] = {
      {"99/99/9999", 1012024 * k, "01/01/2024", 1012024 * k},
      {"99/99/9999", 9931122024 * k, "31/12/2024", 31122024 * k},  // only the last 8 digits fit
      {"99/9999", 32024 * k, "03/2024", 32024 * k},
      {"9999.99.99", 84011000 * k, "8401.10.00", 84011000 * k},
      {"99.999.999/9999.99", 12345678000195 * k, "12.345.678/0001.95", 12345678000195 * k},
      {"999.999.999-99", 12345678909 * k, "123.456.789-09", 12345678909 * k},
      {"9(06)", 42 * k, "000042", 42 * k},
      {"Z9,99", 185000, "18,50", 185000},
      {"Z9,99", 12345, "1,23", 12300},  // decimals the mask does not show are cut
      {"Z.ZZZ.ZZ9,999999", 1234567 * k + 8000, "1.234.567,800000", 1234567 * k + 8000},
      {"Z.ZZZ.ZZ9,999", 5, "0,000", 0},
      {"Z.ZZZ.ZZ9,999999", -25 * k, "-25,000000", -25 * k},
      {"ZZZZZZ9", 3550308 * k, "3550308", 3550308 * k},
  };
  for (const Case& c : cases) {
    Mask m(c.picture);
    std::string shown = m.show(c.value, false);
    EXPECT_EQ(shown, c.shown) << c.picture << " " << c.value;
    // Reads the text just produced, not the expected literal, so this checks the real round trip.
    EXPECT_EQ(m.value(shown), c.readBack) << c.picture << " " << shown;
  }
}

TEST(MaskTest, ZeroShowsAnEmptyBoxAndAnEmptyBoxReadsZero) {
  for (const char* picture : {"99/99/9999", "Z9,99", "Z.ZZZ.ZZ9,999999", "9999.99.99"}) {
    Mask m(picture);
    EXPECT_EQ(m.show(0, true), "") << picture;
    EXPECT_EQ(m.value(""), 0) << picture;
  }
  // An empty date box shows its separators only.
  EXPECT_TRUE(Mask("99/99/9999").emptyText("  /  /    "));
  // One digit anywhere is enough for the box to count as filled.
  EXPECT_FALSE(Mask("99/99/9999").emptyText("1 /  /    "));
}

TEST(MaskTest, KeepsOfASetTextWhatTheMaskAllows) {
  struct Case {
    const char* picture;
    const char* text;
    // Excess whole digits drop from the left and excess decimals from the right: seven integer
    // places turn 12345678 into 2.345.678, and "0,0000001" keeps six zeros, which counts as zero
    // and gives "".
    const char* kept;
  } cases[] = {
      {"X(03)", "ABCDE", "ABC"},
      {"X(10)", "AB   ", "AB"},
      {"99/99/9999", "01012024", "01/01/2024"},
      {"99/99/9999", "01/01/2024", "01/01/2024"},
      {"99/99/9999", "12", "12/  /    "},
      {"99/99/9999", "   ", ""},
      {"Z9,99", "7,5", "7,50"},
      {"Z9,99", "abc", ""},
      {"Z.ZZZ.ZZ9,999", "1234,5", "1.234,500"},
      // Decimals beyond the fourth come from the text itself, not from the four-decimal value.
      {"Z.ZZZ.ZZ9,999999", "1,123456", "1,123456"},
      {"Z.ZZZ.ZZ9,999999", "0,000001", "0,000001"},
      {"Z.ZZZ.ZZ9,999999", "-0,000001", "-0,000001"},
      {"Z.ZZZ.ZZ9,999999", "1.234,5678919", "1.234,567891"},
      {"Z.ZZZ.ZZ9,999999", "   1.234,567891", "1.234,567891"},
      {"Z.ZZZ.ZZ9,999999", "12.000005", "12,000005"},  // a point that groups nothing is the decimal point
      {"Z.ZZZ.ZZ9,999999", "1.234", "1.234,000000"},
      {"Z.ZZZ.ZZ9,999999", "0,0000001", ""},
      {"Z.ZZZ.ZZ9,999999", "12345678,000009", "2.345.678,000009"},
      {"Z9,99999", "1,2", "1,20000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Mask(c.picture).fit(c.text), c.kept) << c.picture << " " << c.text;
}

TEST(MaskTest, PartlyFilledDigitBoxesReadTheDigitsShown) {
  EXPECT_EQ(Mask("9(06)").value("499   "), 499 * k);
  // Blanks hold no place: the digits close up to 1203 rather than 12030000.
  EXPECT_EQ(Mask("99/99/9999").value("12/03/    "), 1203 * k);
  EXPECT_EQ(Mask("99/9999").value("0 /2024"), 2024 * k);
}

TEST(MaskTest, TypingIntoNumericBoxes) {
  struct Case {
    const char* picture;
    const char* typed;
    // Points are skipped and digits counted on each side of the comma, so "1.234.567,1" has seven
    // and one. A mask without decimals refuses the comma itself.
    bool accepted;
  } cases[] = {
      {"Z9,99", "12", true},        {"Z9,99", "123", false},   {"Z9,99", "12,5", true},
      {"Z9,99", "12,567", false},   {"Z9,99", "1a", false},    {"Z9,99", "-3", true},
      {"ZZZZZZ9", "1234567", true}, {"ZZZZZZ9", "1,5", false}, {"Z.ZZZ.ZZ9,999999", "1.234.567,1", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Mask(c.picture).acceptsTyping(c.typed), c.accepted) << c.picture << " " << c.typed;
}

TEST(MaskTest, InputMaskOfDigitMasks) {
  EXPECT_EQ(Mask("99/99/9999").inputMask(), "99/99/9999; ");
  // The separators "/", "." and "-" mean nothing special to Qt here, so they pass without a
  // backslash.
  EXPECT_EQ(Mask("99.999.999/9999-99").inputMask(), "99.999.999/9999-99; ");
}

}  // namespace
}  // namespace vlm::forms
