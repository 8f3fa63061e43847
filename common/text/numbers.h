// Numbers as the records and forms carry them: zoned decimal fields, the scaled
// numbers the form operations exchange (14 integer and 4 fraction digits), and
// numeric editing with masks such as "Z.ZZZ.ZZ9,999999" and its reverse (DeEdit).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vlm {

// A form number: value times 10,000 (four implied decimals), as the form calls pass it.
using Scaled = int64_t;
constexpr Scaled kScale = 10000;

// Unsigned zoned field: each byte counts by its low four bits, so blanks read as 0.
// Only the last 18 bytes count (an int64 holds no more).
int64_t zonedValue(std::string_view digits);
// True when the text is not empty and every byte is a digit "0".."9".
bool allDigits(std::string_view s);
// `value` right-aligned in `width` digits, zero-filled; the high digits are cut when it does not fit.
// The sign is dropped: these fields are unsigned.
std::string zoned(int64_t value, size_t width);
// Signed zoned: the last byte carries the sign, 0x40-0x49 for +0..+9, 0x50-0x59 for -0..-9;
// an unsigned last digit (0x30-0x39) counts as positive.
std::string zonedSigned(int64_t value, size_t width);
int64_t zonedSignedValue(std::string_view digits);

// A stored field of `decimals` implied decimals as a form number, and back (extra decimals cut,
// the sign dropped, high digits cut as in zoned()).
Scaled fieldToScaled(std::string_view digits, int decimals);
std::string scaledToField(Scaled value, size_t width, int decimals);

// Numeric editing. Mask characters: "9" digit, "Z" digit or blank when leading zero,
// "." thousands point (blank while zeros are suppressed), "," decimal comma, "V" implied
// decimal point (not shown), "-" sign position (blank unless negative), "+" sign position
// ("+" or "-"), any other character copied ("/" of dates and CNPJ; blank among suppressed
// zeros). "9(4)" repeats a character. `value` has `decimals` implied decimals; decimals the
// mask does not show are cut. Zero with a mask of only "Z" digits is all blanks; a "9"
// anywhere keeps the zero shown (" 0,00" for "Z9,99"). A negative value on a mask without a
// sign position gets its "-" in the blank before the first shown character (or in front,
// one character longer, when there is none). A value with more integer digits than the mask
// holds shows "*" in every digit position rather than a cut number. Throws on a mask
// without digit positions.
std::string editNumber(int64_t value, int decimals, std::string_view mask);

// "9(4),99" as "9999,99" ("z" read as "Z").
std::string expandMask(std::string_view mask);
// True when the mask has digit positions and no text positions ("X", "A"), so editNumber applies.
bool isNumericMask(std::string_view mask);
struct MaskDigits {
  int integers = 0, decimals = 0;
};
// The integer and decimal digit positions of a mask ("Z.ZZZ.ZZ9,999999" -> 7 and 6).
MaskDigits maskDigits(std::string_view mask);
// False when editNumber would overflow the mask's integer positions.
bool fitsMask(int64_t value, int decimals, std::string_view mask);

// DeEdit: the digits an edited text shows, as an unsigned number with `decimals` decimals:
// blanks and thousands points skipped, the comma is the decimal point, extra decimals cut,
// integer digits beyond `intDigits` lost from the left. An all-blank text gives zero.
// Other characters ("/", "-", "*") are skipped. intDigits + decimals is at most 18.
int64_t deEdit(std::string_view edited, int intDigits, int decimals);

// Parses a typed or cell text such as "1.234,5", "-12", "18,00" into a form number.
// Blanks around it are ignored; points group thousands, or, when the groups are not of three
// digits and there is no comma, a single point is the decimal point ("12.5"); decimals beyond
// the fourth are cut. Returns nothing when the text is not a number or has more than 14
// integer digits.
std::optional<Scaled> parseNumber(std::string_view text);
// A form number as plain text with a decimal comma and no grouping ("12,5", "-3", "0").
std::string formatScaled(Scaled value);

}  // namespace vlm
