#include "common/forms/masks.h"

#include <cctype>

#include "common/text/text.h"

namespace vlm::forms {
namespace {

int64_t pow10(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal digits a number text shows, read as parseNumber reads the text: after the comma,
// or after a single point that does not group thousands ("12.5").
std::string_view fractionDigits(std::string_view text) {
  text = trim(text);
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  size_t comma = text.find(',');
  if (comma != std::string_view::npos) return text.substr(comma + 1);
  size_t dot = text.find('.');
  if (dot == std::string_view::npos || text.find('.', dot + 1) != std::string_view::npos) return {};
  const bool groupsThousands = dot >= 1 && dot <= 3 && text.size() - dot - 1 == 3;
  return groupsThousands ? std::string_view() : text.substr(dot + 1);
}

}  // namespace

Mask::Mask(std::string_view picture) : m_picture(rtrim(picture)) {
  m_expanded = expandMask(m_picture);
  if (m_expanded.empty()) return;
  bool hasText = false, hasZ = false, hasComma = false, hasNine = false;
  for (char c : m_expanded) {
    hasText |= c == 'X' || c == 'x' || c == 'A';
    hasZ |= c == 'Z';
    hasComma |= c == ',';
    hasNine |= c == '9';
  }
  if (hasText) {
    m_kind = Kind::Text;
    m_length = int(m_expanded.size());
    return;
  }
  if (!hasZ && !hasNine) return;  // nothing we can edit with: taken as no mask
  MaskDigits d = maskDigits(m_expanded);
  m_integers = d.integers;
  m_decimals = d.decimals;
  m_length = int(m_expanded.size());
  m_kind = hasZ || hasComma ? Kind::Numeric : Kind::Digits;
}

std::string Mask::show(Scaled value, bool blankZero) const {
  if (blankZero && value == 0 && numeric()) return "";
  switch (m_kind) {
    case Kind::Digits: {
      // Only the last digits of the whole number that the mask holds are shown.
      int64_t whole = (value < 0 ? -value : value) / kScale % pow10(m_integers);
      // Every character but the "9"s is a separator here ("-" of a CPF is no sign).
      std::string digits = zoned(whole, size_t(m_integers)), out;
      size_t k = 0;
      for (char c : m_expanded) out += c == '9' ? digits[k++] : c;
      return out;
    }
    case Kind::Numeric: return std::string(trim(editNumber(value, 4, m_expanded)));
    default: return formatScaled(value);
  }
}

Scaled Mask::value(std::string_view text) const {
  switch (m_kind) {
    case Kind::Digits: {
      // The digits shown, in order, without separators and blanks ("499   " in "9(06)" is 499).
      int64_t v = 0;
      for (char c : text)
        if (isDigit(c)) v = (v * 10 + (c - '0')) % pow10(m_integers);
      return v * kScale;
    }
    case Kind::Numeric: {
      auto v = parseNumber(text);
      if (!v) return 0;
      Scaled unit = pow10(4 - (m_decimals < 4 ? m_decimals : 4));
      Scaled kept = *v / unit * unit;  // decimals the mask does not show are cut
      Scaled limit = pow10(m_integers) * kScale;
      return kept % limit;
    }
    default: {
      auto v = parseNumber(text);
      return v ? *v : 0;
    }
  }
}

std::string Mask::fit(std::string_view text) const {
  text = rtrim(text);
  switch (m_kind) {
    case Kind::Text: return std::string(text.substr(0, size_t(m_length)));
    case Kind::Digits: {
      std::string digits;
      for (char c : text)
        if (isDigit(c)) digits += c;
      if (digits.empty()) return "";
      std::string out;
      size_t k = 0;
      for (char c : m_expanded) {
        if (c == '9') out += k < digits.size() ? digits[k++] : ' ';
        else out += c;
      }
      return out;
    }
    case Kind::Numeric: {
      if (isBlank(text)) return "";
      auto v = parseNumber(text);
      if (!v) return "";
      // The text's own decimals, as many as the mask shows: a form number keeps only four.
      if (m_integers + m_decimals > 18) return show(value(text), true);
      const bool negative = trim(text).front() == '-';  // "-0,000001" too, which reads as 0
      const int64_t whole = (*v < 0 ? -*v : *v) / kScale % pow10(m_integers);
      std::string frac(fractionDigits(text).substr(0, size_t(m_decimals)));
      frac.resize(size_t(m_decimals), '0');
      int64_t shown = whole * pow10(m_decimals) + (frac.empty() ? 0 : zonedValue(frac));
      if (shown == 0) return "";
      return std::string(trim(editNumber(negative ? -shown : shown, m_decimals, m_expanded)));
    }
    default: return std::string(text);
  }
}

bool Mask::acceptsTyping(std::string_view text) const {
  if (m_kind != Kind::Numeric) return true;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '-') ++i;
  int whole = 0, frac = 0;
  bool comma = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (isDigit(c)) {
      (comma ? frac : whole)++;
    } else if (c == ',' && !comma && m_decimals > 0) {
      comma = true;
    } else if (c == '.' && !comma) {
      // thousands point
    } else if (c == ' ') {
      // blanks of an edited text
    } else {
      return false;
    }
  }
  return whole <= m_integers && frac <= m_decimals;
}

std::string Mask::inputMask() const {
  std::string out;
  for (char c : m_expanded) {
    if (c == '9') {
      out += '9';
    } else {
      if (std::string_view("AaNnXx90Dd#HhBb><![]{}\\;").find(c) != std::string_view::npos) out += '\\';
      out += c;
    }
  }
  return out + "; ";
}

bool Mask::emptyText(std::string_view shown) const {
  for (char c : shown)
    if (isDigit(c)) return false;
  return true;
}

}  // namespace vlm::forms
