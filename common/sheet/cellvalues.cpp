/*
 * Turns UTF-8 text into trimmed views, unescaped text, cell positions, numbers and date serials.
 * The number parsers share asciiOf, which trims and bounds the input, and then require
 * std::from_chars to consume all that is left. Dates are cut up by twoDigits and parseIsoTime, and
 * serialOf joins the day with its fraction. No state is kept between calls, and a parser's output
 * parameter counts only when it returned true.
 */
#include "common/sheet/cellvalues.h"

#include <QString>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "common/sheet/numfmt.h"
#include "common/sheet/sheetdata.h"

namespace vlm::sheet {
namespace {

// Blanks as the streaming reader's trimmed() knew them: ASCII white space and the Unicode spaces.
size_t spaceAt(std::string_view s) {
  // The result is the byte length of the blank that starts `s`, 0 for none, so the loops in
  // trimmed() end on empty text.
  if (s.empty()) return 0;
  auto u = [&](size_t i) { return uint8_t(s[i]); };
  uint8_t c = u(0);
  if (c == ' ' || (c >= 9 && c <= 13)) return 1;
  if (c == 0xC2 && s.size() >= 2 && (u(1) == 0x85 || u(1) == 0xA0)) return 2;
  if (s.size() >= 3 && c >= 0xE1 && c <= 0xE3) {
    uint8_t b = u(1), d = u(2);
    if ((c == 0xE1 && b == 0x9A && d == 0x80) || (c == 0xE3 && b == 0x80 && d == 0x80) ||
        (c == 0xE2 && b == 0x80 && ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF)) ||
        (c == 0xE2 && b == 0x81 && d == 0x9F))
      return 3;
  }
  return 0;
}

// Texts may carry characters XML cannot hold as _xHHHH_.
QString unescaped(const QString& s) {
  if (!s.contains(QLatin1String("_x"))) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    // The escape takes seven characters: `i += 6` and the loop's own step pass over it. Output is
    // not scanned again, so "_x005F_x000D_" gives the literal text "_x000D_".
    if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
      bool ok = false;
      ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
      if (ok) {
        out += QChar(code);
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// A short ASCII value, blanks around it dropped; false when it is too long or not ASCII.
bool asciiOf(std::string_view& s) {
  s = trimmed(s);
  if (s.empty() || s.size() >= 64) return false;
  for (char c : s)
    if (uint8_t(c) > 0x7F) return false;
  return true;
}

// Two digits at `at` of `s` as a number.
bool twoDigits(std::string_view s, size_t at, int& v) {
  if (at + 2 > s.size() || !std::isdigit(uint8_t(s[at])) || !std::isdigit(uint8_t(s[at + 1]))) return false;
  v = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return true;
}

// hh:mm[:ss[.fff]] then an optional zone (Z, +hh:mm, -hhmm, +hh) as a fraction of a day, the zone
// taken away (a time is read as the same moment in UTC, as spreadsheet programs do).
bool parseIsoTime(std::string_view t, double& fraction) {
  int hh, mm, ss = 0;
  if (!twoDigits(t, 0, hh) || t.size() < 5 || t[2] != ':' || !twoDigits(t, 3, mm)) return false;
  size_t i = 5;
  double sub = 0;
  if (i < t.size() && t[i] == ':') {
    if (!twoDigits(t, i + 1, ss)) return false;
    i += 3;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
      size_t d = ++i;
      double scale = 0.1;
      // At most nine decimals are taken; a tenth leaves `i` short of the end, and the check at the
      // bottom refuses the time.
      for (; i < t.size() && std::isdigit(uint8_t(t[i])) && i - d < 9; ++i, scale /= 10) sub += (t[i] - '0') * scale;
      if (i == d) return false;
    }
  }
  int zone = 0;
  if (i < t.size() && t[i] == 'Z') {
    ++i;
  } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    int zh, zm = 0;
    if (!twoDigits(t, i + 1, zh)) return false;
    size_t z = i + 3;
    // The colon is optional and so are the minutes: "+02:00", "+0200" and "+02" all give 7200
    // seconds.
    if (z < t.size() && t[z] == ':') ++z;
    if (z < t.size() && !twoDigits(t, z, zm)) return false;
    if (z < t.size()) z += 2;
    if (zh > 23 || zm > 59) return false;
    zone = (t[i] == '-' ? -1 : 1) * (zh * 60 + zm) * 60;
    i = z;
  }
  // Hour 24 passes only as 24:00:00, which gives 1.0 without a zone, and second 60 is let through.
  if (i != t.size() || hh > 24 || mm > 59 || ss > 60 || (hh == 24 && (mm || ss || sub))) return false;
  // "14:00+02:00" gives (50400 - 7200) / 86400 = 0.5. The zone can take the result below 0 or
  // above 1.
  fraction = (hh * 3600 + mm * 60 + ss + sub - zone) / 86400.0;
  return true;
}

}  // namespace

std::string_view trimmed(std::string_view s) {
  while (size_t n = spaceAt(s)) s.remove_prefix(n);
  for (bool more = true; more && !s.empty();) {
    more = false;
    // UTF-8 is read forwards, so each suffix of one to three bytes is tried until one is exactly
    // one blank.
    for (size_t n = 1; n <= 3 && n <= s.size(); ++n)
      if (spaceAt(s.substr(s.size() - n)) == n) {
        s.remove_suffix(n);
        more = true;
        break;
      }
  }
  return s;
}

// The view returned points into `s` or into `scratch`, so both must outlive it and `scratch` must
// stay unchanged meanwhile.
std::string_view unescaped(std::string_view s, std::string& scratch) {
  if (s.find("_x") == std::string_view::npos) return s;
  scratch = unescaped(QString::fromUtf8(s.data(), qsizetype(s.size()))).toUtf8().toStdString();
  return scratch;
}

// "AB12" gives column 1 * 26 + 2 = 28 and row 12. The limits inside the loops stop the sums before
// they can overflow; blanks, lower case and "$" are refused.
bool parseReference(std::string_view ref, int& row, int& column) {
  size_t i = 0;
  long col = 0, r = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && col <= kMaxColumn) col = col * 26 + (ref[i++] - 'A' + 1);
  size_t digits = i;
  while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= kMaxRow) r = r * 10 + (ref[i++] - '0');
  if (i != ref.size() || digits == 0 || digits == ref.size() || col > kMaxColumn || r < 1 || r > kMaxRow) return false;
  row = int(r);
  column = int(col);
  return true;
}

bool parseDouble(std::string_view s, double& v) {
  if (!asciiOf(s)) return false;
  // std::from_chars takes no leading plus. It does accept "inf" and "nan", hence the isfinite
  // test.
  if (s[0] == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

// Either sign is refused, as is a number beyond 32 bits.
bool parseIndex(std::string_view s, uint32_t& v) {
  if (!asciiOf(s)) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

bool parseInt(std::string_view s, int& v) {
  if (!asciiOf(s)) return false;
  if (s[0] == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

bool parseIsoDate(std::string_view s, bool date1904, double& v) {
  std::string_view t = trimmed(s);
  if (!t.empty() && t[0] == 'T') t.remove_prefix(1);
  double fraction = 0;
  // A time without a date gives just the fraction of a day: "T12:00" becomes 0.5.
  if (t.size() >= 3 && t[2] == ':') {
    if (!parseIsoTime(t, fraction)) return false;
    v = fraction;
    return true;
  }
  int y, m, d, c;
  if (t.size() < 10 || t[4] != '-' || t[7] != '-' || !twoDigits(t, 0, c) || !twoDigits(t, 2, y) ||
      !twoDigits(t, 5, m) || !twoDigits(t, 8, d))
    return false;
  // The year was read as two pairs: 2024 is 20 * 100 + 24.
  y += c * 100;
  if (t.size() > 10) {
    if (t[10] != 'T' && t[10] != ' ') return false;
    if (!parseIsoTime(t.substr(11), fraction)) return false;
  }
  v = serialOf(y, m, d, fraction, date1904);
  // Only NaN differs from itself, so a NaN serial is reported as a failure.
  return v == v;
}

}  // namespace vlm::sheet
