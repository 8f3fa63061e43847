#include "common/text/text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace vlm {
namespace {

// Unicode of the bytes 0x80-0x9F; the five bytes Windows-1252 leaves undefined keep their C1 code.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t unicodeOf(unsigned char b) { return b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80] : b; }

// The Windows-1252 byte of a code point, or -1 when it has none.
int byteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c) return int(0x80 + i);
  return -1;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Decodes one well-formed UTF-8 sequence at `i`; returns its length, 0 when the bytes there are not one.
size_t decodeUtf8(std::string_view s, size_t i, char32_t& c) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = b(i);
  size_t len;
  char32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, min = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, min = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, min = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

bool fits(std::string_view area, size_t offset, size_t width) {
  return offset <= area.size() && width <= area.size() - offset;
}

}  // namespace

std::string cp1252(std::string_view utf8text) {
  std::string out;
  out.reserve(utf8text.size());
  for (size_t i = 0; i < utf8text.size();) {
    auto lead = static_cast<unsigned char>(utf8text[i]);
    if (lead < 0x80) {
      out += char(lead);
      ++i;
      continue;
    }
    char32_t c = 0;
    size_t len = decodeUtf8(utf8text, i, c);
    if (len == 0) {  // not UTF-8: the byte is already a Windows-1252 character
      out += char(lead);
      ++i;
      continue;
    }
    int b = byteOf(c);
    out += b < 0 ? '?' : char(b);
    i += len;
  }
  return out;
}

std::string utf8(std::string_view cp1252text) {
  std::string out;
  out.reserve(cp1252text.size() + cp1252text.size() / 4);
  for (char ch : cp1252text) appendUtf8(out, unicodeOf(static_cast<unsigned char>(ch)));
  return out;
}

std::string pad(std::string_view s, size_t width, char fill) {
  std::string out(s.substr(0, width));
  out.resize(width, fill);
  return out;
}

std::string padLeft(std::string_view s, size_t width, char fill) {
  if (s.size() >= width) return std::string(s.substr(s.size() - width));  // keeps the low-order end
  return std::string(width - s.size(), fill) + std::string(s);
}

std::string_view rtrim(std::string_view s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

std::string_view ltrim(std::string_view s) {
  size_t begin = s.find_first_not_of(' ');
  return begin == std::string_view::npos ? std::string_view() : s.substr(begin);
}

std::string_view trim(std::string_view s) { return ltrim(rtrim(s)); }

bool isBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string_view firstWord(std::string_view s) { return s.substr(0, s.find(' ')); }

char upperChar(char c) {
  auto b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return char(b - 0x20);
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return char(b - 0x20);
  switch (b) {
    case 0x9A: return char(0x8A);  // š
    case 0x9C: return char(0x8C);  // œ
    case 0x9E: return char(0x8E);  // ž
    case 0xFF: return char(0x9F);  // ÿ
    default: return c;             // ß and µ have no single-byte capital
  }
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperChar(c);
  return out;
}

void putField(std::string& area, size_t offset, size_t width, std::string_view value) {
  if (!fits(area, offset, width)) throw std::out_of_range("field outside its record area");
  // In place, without a padded copy between: records are filled field by field, row after row.
  const size_t n = std::min(value.size(), width);
  std::memmove(area.data() + offset, value.data(), n);  // the value may lie in the area itself
  std::memset(area.data() + offset + n, ' ', width - n);
}

std::string_view getField(std::string_view area, size_t offset, size_t width) {
  if (!fits(area, offset, width)) throw std::out_of_range("field outside its record area");
  return area.substr(offset, width);
}

}  // namespace vlm
