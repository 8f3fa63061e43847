/*
 * Converts numbers between integers, fixed-width digit texts and texts edited by a mask. A value
 * travels as an int64 with its count of decimals beside it, or as a Scaled with four decimals.
 * Changes of decimals go through rescale in 128 bits, which cuts and does not round, and digitsOf
 * writes the digits. The mask functions first reduce a mask to its digit counts with shapeOf;
 * editNumber keeps the latest shape per thread and then walks the mask character by character.
 */
#include "common/text/numbers.h"

#include <stdexcept>

#include "common/text/text.h"

namespace vlm {
namespace {

using u128 = unsigned __int128;

constexpr size_t kMaxZonedDigits = 18;  // what an int64 holds without doubt

// Negated as unsigned, because the lowest int64 has no positive counterpart and -v would overflow.
uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

u128 pow10(int n) {
  u128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// The low `width` decimal digits of `v`, zero-filled.
std::string digitsOf(u128 v, size_t width) {
  std::string out(width, '0');
  size_t i = width;
  // If the width runs out here while v is still large, i is 0, so the narrowing below loses
  // nothing that would be written.
  for (; i > 0 && v > UINT64_MAX; v /= 10) out[--i] = char('0' + int(v % 10));
  // The rest in 64 bits: a 128-bit division is a call, and every field of every record comes here.
  for (uint64_t w = uint64_t(v); i > 0 && w != 0; w /= 10) out[--i] = char('0' + int(w % 10));
  return out;
}

// A value of `from` decimals at `to` decimals; extra decimals are cut.
u128 rescale(u128 v, int from, int to) { return to >= from ? v * pow10(to - from) : v / pow10(from - to); }

bool isDigitPos(char c) { return c == '9' || c == 'Z'; }

// mask() chooses the text at each call; a stored view of `expanded` could dangle once the struct
// is copied. `given` is only a view, so the mask passed in must outlive the shape.
struct MaskShape {
  std::string_view given;
  std::string expanded;  // only when expanding may change the mask
  bool isExpanded = false;
  int integers = 0, decimals = 0;
  bool hasSign = false, hasNine = false;
  std::string_view mask() const { return isExpanded ? expanded : given; }
};

// Most masks are written out in full: they are read where they lie, not copied.
MaskShape shapeOf(std::string_view m) {
  MaskShape s;
  s.given = m;
  for (char c : m)
    if (c == '(' || c == 'z') {
      s.expanded = expandMask(m);
      s.isExpanded = true;
      break;
    }
  bool afterPoint = false;
  // "ZZ9,99" gives three integers and two decimals; points and other characters are not counted.
  for (char c : s.mask()) {
    if (c == ',' || c == 'V') {
      afterPoint = true;
    } else if (isDigitPos(c)) {
      (afterPoint ? s.decimals : s.integers)++;
      s.hasNine |= c == '9';
    } else if (c == '-' || c == '+') {
      s.hasSign = true;
    }
  }
  return s;
}

// A list column or a report's field edits row after row with one mask: the last shape is kept.
const MaskShape& lastShapeOf(std::string_view m) {
  thread_local std::string mask;
  thread_local MaskShape shape;
  thread_local bool known = false;
  if (!known || m != mask) {
    mask.assign(m);
    // Built from the thread's own copy and not from `m`, since the shape keeps a view of its mask
    // and the caller's text may be gone by the next call.
    shape = shapeOf(mask);
    known = true;
  }
  return shape;
}

}  // namespace

int64_t zonedValue(std::string_view digits) {
  // Only the last 18 digits count. Even with every low half at 15, 18 of them stay below the int64
  // limit.
  if (digits.size() > kMaxZonedDigits) digits = digits.substr(digits.size() - kMaxZonedDigits);
  int64_t v = 0;
  for (char c : digits) v = v * 10 + (static_cast<unsigned char>(c) & 0x0F);
  return v;
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The sign is dropped and high digits that do not fit are lost: -1234 at width 3 gives "234".
std::string zoned(int64_t value, size_t width) { return digitsOf(magnitude(value), width); }

std::string zonedSigned(int64_t value, size_t width) {
  std::string out = digitsOf(magnitude(value), width);
  // The sign goes into the high half of the last byte: -25 at width 4 is "0025" with the final 5
  // (0x35) turned into 0x55, "002U". zonedValue reads low halves only, so zonedSignedValue still
  // gets 25 and then negates it.
  if (!out.empty()) out.back() = char((value < 0 ? 0x50 : 0x40) | (out.back() & 0x0F));
  return out;
}

int64_t zonedSignedValue(std::string_view digits) {
  if (digits.empty()) return 0;
  int64_t v = zonedValue(digits);
  return (static_cast<unsigned char>(digits.back()) & 0xF0) == 0x50 ? -v : v;
}

Scaled fieldToScaled(std::string_view digits, int decimals) {
  // "12345" with two decimals becomes 1234500, which is 123,45 in four decimals. Wide fields can
  // pass the int64 limit here, hence the check before narrowing.
  u128 v = rescale(u128(zonedValue(digits)), decimals, 4);
  if (v > u128(INT64_MAX)) throw std::out_of_range("field too wide for a form number");
  return Scaled(v);
}

std::string scaledToField(Scaled value, size_t width, int decimals) {
  // 1234567 (123,4567) at width 6 with two decimals is cut to 12345 and gives "012345"; the sign
  // is not kept.
  return digitsOf(rescale(magnitude(value), 4, decimals), width);
}

std::string expandMask(std::string_view mask) {
  std::string out;
  for (size_t i = 0; i < mask.size(); ++i) {
    char c = mask[i];
    if (c == 'z') c = 'Z';
    // A parenthesis with nothing before it, without a close or with a count that is not one to
    // four digits is copied as a plain character.
    if (c == '(' && !out.empty()) {
      size_t close = mask.find(')', i);
      std::string_view count = close == std::string_view::npos ? std::string_view() : mask.substr(i + 1, close - i - 1);
      if (allDigits(count) && count.size() <= 4) {
        char repeated = out.back();  // "9(4)" is "9999"
        out.pop_back();
        // The count includes the character just removed, so "9(0)" leaves none.
        out.append(size_t(zonedValue(count)), repeated);
        i = close;
        continue;
      }
    }
    out += c;
  }
  return out;
}

bool isNumericMask(std::string_view mask) {
  std::string m = expandMask(mask);
  bool digit = false;
  for (char c : m) {
    if (c == 'X' || c == 'x' || c == 'A') return false;
    digit |= isDigitPos(c);
  }
  return digit;
}

MaskDigits maskDigits(std::string_view mask) {
  MaskShape s = shapeOf(mask);
  return {s.integers, s.decimals};
}

bool fitsMask(int64_t value, int decimals, std::string_view mask) {
  MaskShape s = shapeOf(mask);
  // Only the integer part is tested: 12345 with two decimals is 123, which fits "ZZ9". The sign
  // and cut decimals play no part.
  u128 whole = magnitude(value) / pow10(decimals);
  return whole < pow10(s.integers);
}

std::string editNumber(int64_t value, int decimals, std::string_view mask) {
  if (decimals < 0) throw std::invalid_argument("negative decimals");
  const MaskShape& s = lastShapeOf(mask);
  if (s.integers + s.decimals == 0) throw std::invalid_argument("mask without digit positions: " + std::string(mask));
  if (s.integers + s.decimals > 36) throw std::invalid_argument("mask too long: " + std::string(mask));

  u128 shown = rescale(magnitude(value), decimals, s.decimals);
  if (shown >= pow10(s.integers + s.decimals)) {
    // Cutting the high digits would show another number: mark the field instead.
    std::string out(s.mask());
    for (char& c : out)
      if (isDigitPos(c) || c == '-' || c == '+') c = '*';
    return out;
  }
  // Tested after the cut, so -0,004 under two decimals shows as zero without a minus.
  bool negative = value < 0 && shown != 0;
  // A mask with no 9 asks for nothing that must be shown, so zero comes out blank.
  if (shown == 0 && !s.hasNine) return std::string(s.mask().size(), ' ');

  std::string digits = digitsOf(shown, size_t(s.integers + s.decimals));
  std::string out;
  out.reserve(s.mask().size() + 1);
  size_t k = 0;
  // Suppression ends at the first nonzero digit, at a 9 or at the decimal point. For 12345 with
  // two decimals under "Z.ZZ9,99" the digits are 012345: the first Z and the point after it turn
  // blank and the result is "  123,45".
  bool suppressing = true, seenZ = false, afterPoint = false;
  for (char c : s.mask()) {
    if (isDigitPos(c)) {
      char d = digits[k++];
      if (c == 'Z' && suppressing && !afterPoint && d == '0') {
        seenZ = true;
        out += ' ';
      } else {
        suppressing = false;
        out += d;
      }
    } else if (c == ',') {
      afterPoint = true;
      suppressing = false;
      out += ',';
    } else if (c == 'V') {
      // V marks where the decimals start without printing anything.
      afterPoint = true;
      suppressing = false;
    } else if (c == '-') {
      out += negative ? '-' : ' ';
    } else if (c == '+') {
      out += negative ? '-' : '+';
    } else {
      out += suppressing && seenZ ? ' ' : c;  // insertion characters among suppressed zeros are blank too
    }
  }
  if (negative && !s.hasSign) {
    // No sign position: the minus takes the blank before the first shown character.
    size_t first = out.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) out[first - 1] = '-';
    else out.insert(out.begin(), '-');
  }
  return out;
}

int64_t deEdit(std::string_view edited, int intDigits, int decimals) {
  // Eighteen digits in all keep the result within an int64.
  if (intDigits < 0 || decimals < 0 || intDigits + decimals > int(kMaxZonedDigits))
    throw std::invalid_argument("deEdit: digits out of range");
  u128 whole = 0, frac = 0;
  int fracCount = 0;
  bool afterComma = false;
  const u128 wholeLimit = pow10(intDigits);
  // Signs, points and blanks are skipped, so the result is never negative: "1.234,5" with five
  // integer digits and two decimals gives 123450.
  for (char c : edited) {
    if (c == ',') {
      afterComma = true;
    } else if (c >= '0' && c <= '9') {
      if (!afterComma) {
        whole = (whole * 10 + u128(c - '0')) % wholeLimit;  // digits beyond intDigits fall off the left
      } else if (fracCount < decimals) {
        frac = frac * 10 + u128(c - '0');
        ++fracCount;
      }
    }
  }
  // Fills up missing decimals, so a lone 5 counts as 50 when two are wanted.
  frac *= pow10(decimals - fracCount);
  return int64_t(whole * pow10(decimals) + frac);
}

std::optional<Scaled> parseNumber(std::string_view text) {
  std::string_view t = trim(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;

  size_t comma = t.find(',');
  std::string_view intPart = t.substr(0, comma);
  std::string_view fracPart = comma == std::string_view::npos ? std::string_view() : t.substr(comma + 1);
  if (fracPart.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  if (intPart.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;

  std::string whole;
  if (intPart.find('.') != std::string_view::npos) {
    // Points group thousands when every group after the first has three digits ("1.234.567");
    // otherwise a single point without a comma is a decimal point ("12.5" from another locale).
    bool grouped = true;
    size_t start = 0;
    for (size_t i = 0;; ++i) {
      size_t dot = intPart.find('.', start);
      size_t len = (dot == std::string_view::npos ? intPart.size() : dot) - start;
      // "1.234" therefore reads as 1234, while "1.23" and "1234.567" fail the grouping and are
      // taken as decimals.
      if (i == 0 ? (len < 1 || len > 3) : len != 3) grouped = false;
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
    if (grouped) {
      for (char c : intPart)
        if (c != '.') whole += c;
    } else {
      size_t dot = intPart.find('.');
      // With a comma present or a second point, a badly grouped point has no single reading, so
      // "12.5,3" is refused.
      if (comma != std::string_view::npos || intPart.find('.', dot + 1) != std::string_view::npos) return std::nullopt;
      whole = std::string(intPart.substr(0, dot));
      fracPart = intPart.substr(dot + 1);
    }
  } else {
    whole = std::string(intPart);
  }
  // Catches texts with no digit at all, such as "," or "."; ",5" passes.
  if (whole.empty() && fracPart.empty()) return std::nullopt;

  size_t lead = whole.find_first_not_of('0');
  // Leading zeros go first so that they do not count towards the limit of 14, which with four
  // decimals makes the 18 digits zonedValue also keeps to.
  whole = lead == std::string::npos ? std::string() : whole.substr(lead);
  if (whole.size() > 14) return std::nullopt;
  std::string frac = pad(fracPart.substr(0, 4), 4, '0');  // decimals beyond the fourth are cut
  Scaled v = (whole.empty() ? 0 : zonedValue(whole)) * kScale + zonedValue(frac);
  return negative ? -v : v;
}

std::string formatScaled(Scaled value) {
  uint64_t m = magnitude(value);
  std::string out = value < 0 ? "-" : "";
  out += std::to_string(m / uint64_t(kScale));
  std::string frac = digitsOf(m % uint64_t(kScale), 4);
  // When all four are zeros the search returns npos, and npos + 1 wraps to 0, so everything is
  // erased and no comma is written. -12500 gives "-1,25".
  frac.erase(frac.find_last_not_of('0') + 1);
  if (!frac.empty()) out += "," + frac;
  return out;
}

}  // namespace vlm
