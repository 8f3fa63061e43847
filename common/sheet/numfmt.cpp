/*
 * Turns cell values into the text a spreadsheet shows under a number format code, with Brazilian
 * conventions: decimal comma, dots between thousands, Portuguese month and weekday names.
 * formatNumber() splits the code into sections, picks one by the value's sign, has parseSection()
 * cut it into tokens, and lets renderDate() or renderNumber() write them out in order. What a
 * renderer cannot show by its tokens, such as a fraction or a serial outside the calendar, falls
 * back to formatGeneral(). Numbers are rounded as decimal digits (decimalOf(), then rounded())
 * rather than as doubles, and toScaled() uses the same pair so that stored and shown values agree.
 * The remaining functions give the codes of built-in format ids and the serials of dates.
 */
#include "common/sheet/numfmt.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/text/dates.h"

namespace vlm::sheet {
namespace {

// A non-negative decimal number: `digits` with the decimal point after `point` of them (point may
// be zero, negative or beyond the digits). No leading or trailing zero digits; zero has none.
struct Decimal {
  // The value is 0.digits times ten to the power of point: 1234.5 is "12345" with point 4, 1200 is
  // "12" with point 4, 0.05 is "5" with point -1.
  std::string digits;
  int point = 0;
};

// Zero gets point 0 whatever it was before, so it has a single form and callers can test for it by
// empty digits.
void stripZeros(Decimal& d) {
  size_t end = d.digits.find_last_not_of('0');
  d.digits.resize(end == std::string::npos ? 0 : end + 1);
  if (d.digits.empty()) d.point = 0;
}

// The 15 significant digits a spreadsheet keeps of a value, so 0.1 + 0.2 shows as 0,3.
Decimal decimalOf(double a) {
  Decimal d;
  // Written as a negation so that NaN gives zero too. Callers pass the magnitude and handle the
  // sign themselves.
  if (!(a > 0)) return d;
  // to_chars writes no closing null, but strchr and atoi below need one: a byte is held back for
  // it.
  char buf[48];
  // to_chars gives the digits printf's "%.14e" gives, at a fraction of its cost (a sheet of
  // numbers asks this for every cell it shows or reads).
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14);
  if (ec != std::errc()) return d;
  *end = '\0';
  const char* e = std::strchr(buf, 'e');
  if (!e || buf[1] != '.') return d;
  d.digits.assign(1, buf[0]);
  d.digits.append(buf + 2, size_t(e - (buf + 2)));
  // 1234.5 is printed as 1.23450000000000e+03, with one digit before the point, so point is the
  // exponent plus one, here 4.
  d.point = std::atoi(e + 1) + 1;
  stripZeros(d);
  return d;
}

// Rounded half away from zero to `decimals` fraction digits.
Decimal rounded(Decimal d, int decimals) {
  // keep is how many digits stay. 2.675 to two places has digits "2675" and point 1, so keep is 3,
  // the digit at 3 is '5', and the result is 2.68, although the double itself lies just below
  // 2.675.
  long keep = long(d.point) + decimals;
  if (keep >= long(d.digits.size())) return d;
  // The first digit lies more than one place past the last one kept, so it cannot round up: 0.001
  // to one place is zero. With keep at 0 it still can: 0.06 gives 0.1.
  if (keep < 0) return {};
  bool up = d.digits[size_t(keep)] >= '5';
  d.digits.resize(size_t(keep));
  if (up) {
    long i = keep - 1;
    while (i >= 0 && d.digits[size_t(i)] == '9') d.digits[size_t(i--)] = '0';
    // The carry ran through all the digits: 9.99 to one place leaves "00", becomes "100" with
    // point 2, and stripZeros() makes that "1", which is 10.
    if (i < 0) {
      d.digits.insert(0, 1, '1');
      ++d.point;
    } else {
      ++d.digits[size_t(i)];
    }
  }
  stripZeros(d);
  return d;
}

// Empty for a value below one, so that the caller decides whether a zero is shown. Zeros stripped
// from the digits come back: "12" with point 4 gives "1200".
std::string intDigits(const Decimal& d) {
  if (d.point <= 0) return {};
  std::string s = d.digits.substr(0, size_t(d.point));
  if (size_t(d.point) > d.digits.size()) s.append(size_t(d.point) - d.digits.size(), '0');
  return s;
}

// Places outside the digits are zeros on both sides: 0.05 ("5", point -1) to three places gives
// "050".
std::string fracDigits(const Decimal& d, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    long idx = long(d.point) + i;
    s += idx >= 0 && idx < long(d.digits.size()) ? d.digits[size_t(idx)] : '0';
  }
  return s;
}

std::string twoDigits(long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02ld", v);
  return buf;
}

std::string padded(long v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, v);
  return buf;
}

bool startsWithNoCase(std::string_view s, size_t at, std::string_view word) {
  // at must not be past the end of s, or the unsigned difference wraps and the loop reads outside
  // the text.
  if (s.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[at + i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

// Length of the UTF-8 character that starts at `at` (1 for a stray byte).
size_t charLength(std::string_view s, size_t at) {
  size_t n = 1;
  while (at + n < s.size() && (static_cast<unsigned char>(s[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}

enum class Kind {
  Literal,
  Digit,
  Point,
  Comma,
  Percent,
  Exponent,
  General,
  Text,
  Slash,
  Year,
  // parseSection() reads every run of "m" as this first; its last pass turns some into Minute by
  // the fields around them.
  Month,
  Day,
  Hour,
  Minute,
  Second,
  SubSecond,
  AmPm,
  ElapsedHours,
  ElapsedMinutes,
  ElapsedSeconds
};

struct Token {
  Token(Kind k, std::string t = {}, int n = 0, char c = 0) : kind(k), text(std::move(t)), count(n), ch(c) {}
  Kind kind;
  std::string text;  // Literal text; "AM/PM" or "A/P" as written; Exponent "+" or "-"
  int count;         // letters in a date field, zeros of fractional seconds
  char ch;           // digit placeholder: '0', '#' or '?'
};

// date picks the renderer, and also what parseSection() makes of a character: '0' is a digit place
// in a number but plain text in a date.
struct Section {
  std::vector<Token> tokens;
  bool date = false;
};

// "de" is quoted because its bare d would be read as a day field.
constexpr std::string_view kLongDate = "dddd, d \"de\" mmmm \"de\" yyyy";
constexpr std::string_view kLongTime = "hh:mm:ss";

// Sections split at ";" outside quotes, escapes and brackets.
std::vector<std::string_view> splitSections(std::string_view code) {
  // The sections are views into code, which must outlive them. There is at least one, even for an
  // empty code, so callers may take element 0. "0;;" gives "0" and two empty sections.
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '"') {
      size_t close = code.find('"', i + 1);
      // An unclosed quote or bracket runs to the end of the code, so a ";" after it splits
      // nothing.
      i = close == std::string_view::npos ? code.size() : close;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      size_t close = code.find(']', i + 1);
      i = close == std::string_view::npos ? code.size() : close;
    } else if (c == ';') {
      out.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(code.substr(start < code.size() ? start : code.size()));
  return out;
}

// One letter repeated, as in [h] or [mm]. [Red] fails at its first letter, and a mix such as [hm]
// at its second.
bool isElapsed(std::string_view inner) {
  if (inner.empty()) return false;
  char c = char(std::tolower(static_cast<unsigned char>(inner[0])));
  if (c != 'h' && c != 'm' && c != 's') return false;
  for (char x : inner)
    if (std::tolower(static_cast<unsigned char>(x)) != c) return false;
  return true;
}

// True when the section shows a date or time: a field letter outside quotes, escapes and
// brackets other than an elapsed-time bracket, which counts as well.
bool looksLikeDate(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      size_t close = s.find('"', i + 1);
      i = close == std::string_view::npos ? s.size() : close;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      size_t close = s.find(']', i + 1);
      if (close == std::string_view::npos) return false;
      if (isElapsed(s.substr(i + 1, close - i - 1))) return true;
      i = close;
    } else if (startsWithNoCase(s, i, "general")) {
      i += 6;
    } else {
      char l = char(std::tolower(static_cast<unsigned char>(c)));
      // 'e' is left out: it would make a date of "0.00E+00". parseSection() takes it for a year
      // once another letter has made the section a date.
      if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's') return true;
      if (startsWithNoCase(s, i, "am/pm") || startsWithNoCase(s, i, "a/p")) return true;
    }
  }
  return false;
}

void addLiteral(std::vector<Token>& tokens, std::string_view text) {
  if (text.empty()) return;
  // Neighbouring literals are joined into one token, so text written as separate escapes or
  // characters stays together.
  if (!tokens.empty() && tokens.back().kind == Kind::Literal) tokens.back().text += text;
  else tokens.push_back({Kind::Literal, std::string(text)});
}

// Tokens of one section. Colours, conditions and locale tags in brackets are dropped; a currency
// tag such as [$R$-416] leaves its symbol.
Section parseSection(std::string_view s) {
  Section sec;
  // These two tags stand for the system's long date and long time. They replace the whole section,
  // whatever field codes follow them.
  if (s.find("[$-F800]") != std::string_view::npos) s = kLongDate;
  else if (s.find("[$-F400]") != std::string_view::npos) s = kLongTime;
  sec.date = looksLikeDate(s);
  auto& t = sec.tokens;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    char l = char(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"') {
      size_t close = s.find('"', i + 1);
      if (close == std::string_view::npos) close = s.size();
      addLiteral(t, s.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '\\') {
      if (i + 1 < s.size()) addLiteral(t, s.substr(i + 1, charLength(s, i + 1)));
      i += 1 + (i + 1 < s.size() ? charLength(s, i + 1) : 0);
    } else if (c == '_') {
      // "_" reserves the width of the character after it, shown here as one blank, and "*" repeats
      // the character after it to fill the cell, which plain text leaves out. So "_-* #,##0_-"
      // shows 1234 as " 1.234 ".
      addLiteral(t, " ");
      i += 1 + (i + 1 < s.size() ? charLength(s, i + 1) : 0);
    } else if (c == '*') {
      i += 1 + (i + 1 < s.size() ? charLength(s, i + 1) : 0);
    } else if (c == '[') {
      size_t close = s.find(']', i + 1);
      if (close == std::string_view::npos) close = s.size();
      std::string_view inner = s.substr(i + 1, close - i - 1);
      if (!inner.empty() && inner[0] == '$') {
        // The symbol lies between "$" and "-": "$R$-416" gives "R$". A bare locale tag such as
        // "$-416" gives an empty text, which addLiteral() ignores.
        std::string_view symbol =
            inner.substr(1, inner.find('-') == std::string_view::npos ? std::string_view::npos : inner.find('-') - 1);
        addLiteral(t, symbol);
      } else if (isElapsed(inner)) {
        char e = char(std::tolower(static_cast<unsigned char>(inner[0])));
        t.push_back({e == 'h'   ? Kind::ElapsedHours
                     : e == 'm' ? Kind::ElapsedMinutes
                                : Kind::ElapsedSeconds,
                     {},
                     int(inner.size())});
      }
      i = close + 1;
    } else if (startsWithNoCase(s, i, "general")) {
      t.push_back({Kind::General});
      i += 7;
    } else if (sec.date && (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's' || l == 'e')) {
      size_t n = 1;
      while (i + n < s.size() && std::tolower(static_cast<unsigned char>(s[i + n])) == l) ++n;
      Kind k = l == 'y' || l == 'e' ? Kind::Year
               : l == 'm'           ? Kind::Month
               : l == 'd'           ? Kind::Day
               : l == 'h'           ? Kind::Hour
                                    : Kind::Second;
      // The length of the run chooses the form in renderDate(): "d" is 5, "dd" is 05, "ddd" the
      // short weekday. 'e' counts as a four-digit year at any length.
      t.push_back({k, {}, l == 'e' ? 4 : int(n)});
      i += n;
    } else if (sec.date && startsWithNoCase(s, i, "am/pm")) {
      t.push_back({Kind::AmPm, std::string(s.substr(i, 5))});
      i += 5;
    } else if (sec.date && startsWithNoCase(s, i, "a/p")) {
      t.push_back({Kind::AmPm, std::string(s.substr(i, 3))});
      i += 3;
    } else if (sec.date && c == '.' && i + 1 < s.size() && s[i + 1] == '0') {
      // In a date a dot starts fractional seconds only before a zero; the dots of "dd.mm.yyyy"
      // stay literals. At most three places are shown, though all the zeros are consumed.
      size_t n = 0;
      while (i + 1 + n < s.size() && s[i + 1 + n] == '0') ++n;
      t.push_back({Kind::SubSecond, {}, int(n > 3 ? 3 : n)});
      i += 1 + n;
    } else if (!sec.date && (c == '0' || c == '#' || c == '?')) {
      t.push_back({Kind::Digit, {}, 0, c});
      ++i;
    } else if (!sec.date && c == '.') {
      bool seen = false;
      for (const Token& x : t) seen = seen || x.kind == Kind::Point;
      if (seen) addLiteral(t, ".");
      else t.push_back({Kind::Point});
      ++i;
    } else if (!sec.date && c == ',') {
      t.push_back({Kind::Comma});
      ++i;
    } else if (!sec.date && c == '%') {
      t.push_back({Kind::Percent});
      ++i;
    } else if (!sec.date && l == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      t.push_back({Kind::Exponent, std::string(1, s[i + 1])});
      i += 2;
    } else if (c == '@') {
      t.push_back({Kind::Text});
      ++i;
    } else if (!sec.date && c == '/') {
      t.push_back({Kind::Slash});
      ++i;
    } else {
      // Blanks, signs, brackets and, in dates, ':' and '/' end up here. The whole UTF-8 character
      // is taken, so an accented letter is not split.
      size_t n = charLength(s, i);
      addLiteral(t, s.substr(i, n));
      i += n;
    }
  }
  if (sec.date) {
    // "m" is minutes right after hours or right before seconds.
    auto isField = [](Kind k) {
      return k == Kind::Year || k == Kind::Month || k == Kind::Day || k == Kind::Hour || k == Kind::Minute ||
             k == Kind::Second || k == Kind::ElapsedHours || k == Kind::ElapsedMinutes || k == Kind::ElapsedSeconds;
    };
    for (size_t i = 0; i < t.size(); ++i) {
      // In "dd/mm/yyyy hh:mm" the first mm stands between day and year and stays a month; the
      // second has the hour before it and becomes minutes. Literals and AM/PM are skipped in
      // looking for neighbours, and "mmm" or longer is a month name anywhere.
      if (t[i].kind != Kind::Month || t[i].count > 2) continue;
      Kind before = Kind::Literal, after = Kind::Literal;
      for (size_t j = i; j-- > 0;)
        if (isField(t[j].kind)) {
          before = t[j].kind;
          break;
        }
      for (size_t j = i + 1; j < t.size(); ++j)
        if (isField(t[j].kind)) {
          after = t[j].kind;
          break;
        }
      if (before == Kind::Hour || before == Kind::ElapsedHours || after == Kind::Second ||
          after == Kind::ElapsedSeconds)
        t[i].kind = Kind::Minute;
    }
  }
  return sec;
}

constexpr const char* kMonths[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                   "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
constexpr const char* kMonthsShort[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                        "jul", "ago", "set", "out", "nov", "dez"};
constexpr const char* kWeekdays[] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                     "quinta-feira", "sexta-feira",   "sábado"};
constexpr const char* kWeekdaysShort[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};

// With this base serial 61 is 1 March 1900 and 44197 is 1 January 2021. The 1904 base lies 1,462
// days later, so its serials are that much smaller.
const int64_t kBase1900 = dayNumber({1899, 12, 30});
const int64_t kBase1904 = dayNumber({1904, 1, 1});
constexpr double kLastSerial = 2958466;  // 1 January 10000

std::string renderDate(const Section& sec, double serial, bool date1904) {
  // Negated so that NaN would fail as well. A negative serial has no date and is shown as a plain
  // number.
  if (!(serial >= 0 && serial < kLastSerial)) return formatGeneral(serial);
  int sub = 0;
  bool twelve = false;
  for (const Token& x : sec.tokens) {
    if (x.kind == Kind::SubSecond && x.count > sub) sub = x.count;
    if (x.kind == Kind::AmPm) twelve = true;
  }
  int64_t subUnits = 1;
  for (int i = 0; i < sub; ++i) subUnits *= 10;
  const int64_t perDay = 86400 * subUnits;
  // Rounded once, to the finest unit the section shows, before it is split into fields, so a carry
  // reaches all of them: 0.999999999 under "hh:mm:ss" becomes 86400 seconds, the next day at
  // 00:00:00, and never 23:59:60.
  int64_t total = std::llround(serial * double(perDay));
  int64_t days = total / perDay, rem = total % perDay;
  int64_t secs = rem / subUnits, frac = rem % subUnits;
  int64_t hour = secs / 3600, minute = secs / 60 % 60, second = secs % 60;
  int64_t dn = (date1904 ? kBase1904 : kBase1900) + days;
  Date date = dateOfDayNumber(dn);
  if (date.year == 0) return formatGeneral(serial);
  int weekday = int(dn % 7);  // day 1, 1 January 1601, was a Monday; 0 is Sunday

  std::string out;
  for (const Token& x : sec.tokens) {
    switch (x.kind) {
      case Kind::Year: out += x.count <= 2 ? twoDigits(date.year % 100) : padded(date.year, 4); break;
      // Five letters or more show the initial alone; one byte is enough, since the month names
      // begin with ASCII letters.
      case Kind::Month:
        out += x.count == 1   ? std::to_string(date.month)
               : x.count == 2 ? twoDigits(date.month)
               : x.count == 3 ? std::string(kMonthsShort[date.month - 1])
               : x.count == 4 ? std::string(kMonths[date.month - 1])
                              : std::string(1, kMonths[date.month - 1][0]);
        break;
      case Kind::Day:
        out += x.count == 1   ? std::to_string(date.day)
               : x.count == 2 ? twoDigits(date.day)
               : x.count == 3 ? std::string(kWeekdaysShort[weekday])
                              : std::string(kWeekdays[weekday]);
        break;
      case Kind::Hour: {
        // On a twelve-hour clock both midnight and noon show 12.
        int64_t h = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
        out += x.count == 1 ? std::to_string(h) : twoDigits(h);
        break;
      }
      case Kind::Minute: out += x.count == 1 ? std::to_string(minute) : twoDigits(minute); break;
      case Kind::Second: out += x.count == 1 ? std::to_string(second) : twoDigits(second); break;
      case Kind::SubSecond: {
        // frac counts the finest unit of the section. If another field asks for three places, a
        // one-place field divides 250 by 100 and shows 2: cut, not rounded.
        int64_t cut = 1;
        for (int i = x.count; i < sub; ++i) cut *= 10;
        out += ',';
        out += padded(long(frac / cut), x.count);
        break;
      }
      // Elapsed fields take in the whole days: 1.5 under "[h]" shows 36. The letters in the
      // bracket give the least width.
      case Kind::ElapsedHours: out += padded(long(days * 24 + hour), x.count); break;
      case Kind::ElapsedMinutes: out += padded(long((days * 24 + hour) * 60 + minute), x.count); break;
      case Kind::ElapsedSeconds: out += padded(long(((days * 24 + hour) * 60 + minute) * 60 + second), x.count); break;
      case Kind::AmPm: {
        bool pm = hour >= 12;
        // The marker follows the format's spelling: "a/p" gives a or p, "AM/PM" gives AM or PM.
        bool lower = std::islower(static_cast<unsigned char>(x.text[0]));
        std::string word = x.text.size() == 3 ? (pm ? "P" : "A") : (pm ? "PM" : "AM");
        if (lower)
          for (char& ch : word) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        out += word;
        break;
      }
      case Kind::Literal: out += x.text; break;
      default: break;
    }
  }
  return out;
}

std::string renderNumber(const Section& sec, double a, bool minus) {
  const auto& t = sec.tokens;
  bool hasDigits = false, fraction = false, exponent = false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == Kind::Digit) hasDigits = true;
    if (t[i].kind == Kind::Exponent) exponent = true;
    if (t[i].kind == Kind::Slash && i > 0 && t[i - 1].kind == Kind::Digit) fraction = true;
  }
  std::string sign = minus ? "-" : "";
  // Fractions are shown as General; a section without digit places shows its literals alone.
  if (fraction) return sign + formatGeneral(a);
  bool general = false;
  for (const Token& x : t) general = general || x.kind == Kind::General || x.kind == Kind::Text;
  // General or "@" stands for the whole number with the literals around it: 12.5 under General
  // "kg" gives "12,5 kg".
  if (general && !hasDigits) {
    std::string out;
    for (const Token& x : t) {
      if (x.kind == Kind::General || x.kind == Kind::Text) out += formatGeneral(a);
      else if (x.kind == Kind::Literal) out += x.text;
      else if (x.kind == Kind::Percent) out += "%";
    }
    return (a != 0 ? sign : "") + out;
  }

  // Regions: integer places before the point (or the exponent), fraction places after it,
  // exponent places after the exponent.
  std::vector<size_t> intPlaces, fracPlaces, expPlaces;
  int percent = 0, scale = 0;
  bool grouping = false;
  int region = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    switch (t[i].kind) {
      case Kind::Digit: (region == 0 ? intPlaces : region == 1 ? fracPlaces : expPlaces).push_back(i); break;
      case Kind::Point:
        if (region == 0) region = 1;
        break;
      case Kind::Exponent: region = 2; break;
      case Kind::Percent: ++percent; break;
      case Kind::Comma: {
        bool before = false, after = false;
        for (size_t j = 0; j < i; ++j) before = before || t[j].kind == Kind::Digit;
        for (size_t j = i + 1; j < t.size() && t[j].kind != Kind::Point && t[j].kind != Kind::Exponent; ++j)
          after = after || t[j].kind == Kind::Digit;
        // A comma between integer places groups the thousands, and one after the last place
        // divides by 1000: "0.0,," shows 2500000 as 2,5.
        if (before && after && region == 0) grouping = true;
        else if (before && !after) ++scale;
        break;
      }
      default: break;
    }
  }
  double x = a;
  for (int i = 0; i < percent; ++i) x *= 100;
  for (int i = 0; i < scale; ++i) x /= 1000;
  const int nFrac = int(fracPlaces.size());
  Decimal m = rounded(decimalOf(x), nFrac);
  long exp10 = 0;
  Decimal d = decimalOf(x);
  if (exponent && !d.digits.empty()) {
    int width = intPlaces.empty() ? 1 : int(intPlaces.size());
    // With several integer places led by '#', as in "##0.0E+0", the exponent keeps to multiples of
    // their number. Led by '0', the places are all filled instead.
    bool engineering = width > 1 && t[intPlaces.front()].ch == '#';
    // The second pass is for a rounding that adds a digit: 9.999 under "0.00E+00" first becomes
    // 10,00 with exponent 0, wider than its one place, and is then taken again as 1,00E+01.
    for (int pass = 0; pass < 2; ++pass) {
      long e = d.point - 1;
      // 12345 under "##0.0E+0" has e = 4, cut down to 3, and shows 12,3E+3. Integer division cuts
      // towards zero, so a negative e is rounded up in size first: 0.5 has e = -1, which gives -3
      // and 500,0E-3.
      exp10 = engineering ? (e >= 0 ? e / width * width : -((-e + width - 1) / width) * width) : e - (width - 1);
      Decimal shifted = d;
      shifted.point -= int(exp10);
      m = rounded(shifted, nFrac);
      if (engineering || m.point <= width) break;
      d = m;  // rounding carried into another integer digit: 9,99E+00 became 10,0
      d.point += int(exp10);
    }
  }
  // A value that rounds to nothing loses its minus: -0.001 under "0.00" shows 0,00.
  if (m.digits.empty()) sign.clear();

  std::string ints = intDigits(m);
  std::vector<std::string> assigned(intPlaces.size());
  auto fill = [](char ch) { return ch == '0' ? std::string("0") : ch == '?' ? std::string(" ") : std::string(); };
  size_t pos = ints.size();
  // Digits are dealt from the right, and the first place takes all that remain: 12345 under "0-00"
  // gives 123-45. Places left over show a zero for '0', a blank for '?' and nothing for '#'.
  for (size_t j = intPlaces.size(); j-- > 0;) {
    char ch = t[intPlaces[j]].ch;
    if (j == 0) assigned[j] = pos > 0 ? ints.substr(0, pos) : fill(ch);
    else if (pos > 0) assigned[j] = std::string(1, ints[--pos]);
    else assigned[j] = fill(ch);
  }
  size_t totalDigits = 0;
  for (const auto& s : assigned)
    for (char ch : s) totalDigits += ch >= '0' && ch <= '9';

  std::string fr = fracDigits(m, nFrac);
  std::vector<std::string> fracOut(fracPlaces.size());
  bool trailing = true;
  // Also from the right: zeros at '#' vanish and at '?' become blanks, until a digit that must
  // show is met. After that, zeros are kept: 1.5 under "0.0##" gives 1,5 and 1.005 gives 1,005.
  for (size_t k = fracPlaces.size(); k-- > 0;) {
    char ch = t[fracPlaces[k]].ch;
    if (trailing && fr[k] == '0' && ch != '0') fracOut[k] = std::string(ch == '?' ? 1 : 0, ' ');
    else {
      fracOut[k] = std::string(1, fr[k]);
      trailing = false;
    }
  }
  std::string expText;
  if (exponent) {
    long e = exp10 < 0 ? -exp10 : exp10;
    expText = padded(e, int(expPlaces.empty() ? 1 : expPlaces.size()));
  }

  std::string out;
  size_t emitted = 0;
  int region2 = 0;
  size_t intIndex = 0, fracIndex = 0;
  bool expWritten = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& x = t[i];
    switch (x.kind) {
      case Kind::Digit:
        if (region2 == 0) {
          for (char ch : assigned[intIndex]) {
            out += ch;
            if (ch < '0' || ch > '9') continue;
            ++emitted;
            // The dot follows a digit when the number of digits still to come is a multiple of
            // three: 1234567 has 6 left after the 1 and 3 after the 4. Filled-in zeros count as
            // digits, blanks do not.
            if (grouping && emitted < totalDigits && (totalDigits - emitted) % 3 == 0) out += '.';
          }
          ++intIndex;
        } else if (region2 == 1) {
          out += fracOut[fracIndex++];
        } else if (!expWritten) {
          // The first exponent place writes the whole exponent, already padded to the number of
          // places; the others write nothing.
          out += expText;
          expWritten = true;
        }
        break;
      case Kind::Point:
        if (region2 == 0) region2 = 1;
        // Written even when no fraction digit follows: 5 under "0.##" shows "5,".
        out += ',';
        break;
      case Kind::Exponent:
        region2 = 2;
        out += 'E';
        // "E+" shows either sign, "E-" a minus alone.
        if (exp10 < 0) out += '-';
        else if (x.text == "+") out += '+';
        break;
      case Kind::Percent: out += '%'; break;
      case Kind::General:
      case Kind::Text: out += formatGeneral(a); break;
      case Kind::Literal: out += x.text; break;
      default: break;
    }
  }
  return sign + out;
}

}  // namespace

// The codes keep the file's notation, a dot for decimals and a comma for thousands; renderNumber()
// writes them the Brazilian way. Ids without a case of their own show as General.
std::string builtinFormat(int id) {
  switch (id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 5: return "\"R$ \"#,##0;\\-\"R$ \"#,##0";
    case 6: return "\"R$ \"#,##0;[Red]\\-\"R$ \"#,##0";
    case 7: return "\"R$ \"#,##0.00;\\-\"R$ \"#,##0.00";
    case 8: return "\"R$ \"#,##0.00;[Red]\\-\"R$ \"#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ?\?/?\?";
    case 14: return "dd/mm/yyyy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "hh:mm";
    case 21: return "hh:mm:ss";
    case 22: return "dd/mm/yyyy hh:mm";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    case 41: return "_-* #,##0_-;\\-* #,##0_-;_-* \"-\"_-;_-@_-";
    case 42: return "_-\"R$ \"* #,##0_-;\\-\"R$ \"* #,##0_-;_-\"R$ \"* \"-\"_-;_-@_-";
    case 43: return "_-* #,##0.00_-;\\-* #,##0.00_-;_-* \"-\"?\?_-;_-@_-";
    case 44: return "_-\"R$ \"* #,##0.00_-;\\-\"R$ \"* #,##0.00_-;_-\"R$ \"* \"-\"?\?_-;_-@_-";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mm:ss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return "General";
  }
}

std::string formatGeneral(double value) {
  if (std::isnan(value) || std::isinf(value)) return "#NUM!";
  if (value == 0) return "0";
  Decimal d = decimalOf(std::fabs(value));
  std::string out = value < 0 ? "-" : "";
  // From 1E15 up and below 1E-10 the exponent form is used: 1.5E20 gives "1,5E+20". The value is
  // not zero here, so there is a first digit to take.
  if (d.point > 15 || d.point < -9) {
    int e = d.point - 1;
    out += d.digits[0];
    // The 1 is a position, not a count: all the digits after the first are appended.
    if (d.digits.size() > 1) out.append(",").append(d.digits, 1);
    out += e < 0 ? "E-" : "E+";
    out += twoDigits(e < 0 ? -e : e);
    return out;
  }
  std::string ints = intDigits(d);
  out += ints.empty() ? "0" : ints;
  std::string frac;
  // 0.05 has point -1, so one zero goes before its digits. With point 0, as for 0.5, the digits
  // are the fraction as they are.
  if (d.point < 0) frac = std::string(size_t(-d.point), '0') + d.digits;
  else if (size_t(d.point) < d.digits.size()) frac = d.digits.substr(size_t(d.point));
  if (!frac.empty()) out.append(",").append(frac);
  return out;
}

std::string formatNumber(double value, std::string_view code, bool date1904) {
  if (std::isnan(value) || std::isinf(value)) return "#NUM!";
  if (code == "General") return formatGeneral(value);  // most cells: no need to parse the code
  std::vector<std::string_view> sections = splitSections(code);
  // A fourth section is for texts and never chosen for a number.
  size_t n = sections.size() > 3 ? 3 : sections.size();
  size_t index = 0;
  bool autoMinus = true;
  // A section meant for negatives writes its own sign, so it gets the magnitude and no minus is
  // added: -5 under "0;(0)" shows (5). With two sections zero uses the first, with three the last.
  if (n == 2 && value < 0) {
    index = 1;
    autoMinus = false;
  } else if (n == 3 && value <= 0) {
    index = value < 0 ? 1 : 2;
    autoMinus = false;
  }
  std::string_view chosen = sections[index];
  // A wholly empty code means General, but an empty section beside others hides the value: -5
  // under "0;;" shows nothing.
  if (chosen.empty() && index == 0 && n == 1) return formatGeneral(value);
  Section sec = parseSection(chosen);
  if (sec.date) return renderDate(sec, autoMinus ? value : std::fabs(value), date1904);
  return renderNumber(sec, std::fabs(value), autoMinus && value < 0);
}

// Judged by the first section alone. A time without a date gives false, "mm:ss" too, because
// parseSection() has already made its "mm" minutes.
bool showsDate(std::string_view code) {
  Section sec = parseSection(splitSections(code)[0]);
  if (!sec.date) return false;
  for (const Token& t : sec.tokens)
    if (t.kind == Kind::Year || t.kind == Kind::Month || t.kind == Kind::Day) return true;
  return false;
}

// The value in ten-thousandths, rounded half away from zero: 12.5 gives 125000. NaN gives 0, and
// what is too large gives the limit with its sign.
Scaled toScaled(double value) {
  constexpr Scaled kMax = 999'999'999'999'999'999;
  if (std::isnan(value)) return 0;
  if (std::isinf(value)) return value > 0 ? kMax : -kMax;
  // Most values are read at once: below 1E10 the 15 digits kept lie within 0.061 ten-thousandths
  // of value x 10,000 as computed, so a product within 0.4 of a whole number rounds to it.
  double a = std::fabs(value);
  if (a < 1e10) {
    double x = a * 10000.0, whole = std::round(x);
    // Products near a half go on to the decimal digits, where the tie is seen exactly: 1.00005
    // gives 10000.5 or a hair beside it, and must become 10001.
    if (std::fabs(x - whole) <= 0.4) return value < 0 ? -Scaled(whole) : Scaled(whole);
  }
  Decimal d = rounded(decimalOf(a), 4);
  // 14 integer digits and 4 decimals make 18 digits, the most kMax holds, so the sum below cannot
  // overflow.
  if (d.point > 14) return value > 0 ? kMax : -kMax;
  Scaled s = 0;
  for (char c : intDigits(d) + fracDigits(d, 4)) s = s * 10 + (c - '0');
  return value < 0 ? -s : s;
}

double serialOf(int year, int month, int day, double dayFraction, bool date1904) {
  int64_t dn = dayNumber({year, month, day});
  // A day number of 0 is taken as no valid date; the NaN returned for it is shown as "#NUM!" by
  // the formatting functions.
  if (dn == 0) return std::nan("");
  // Noon of 1 January 2021 is 44197.5, or 42735.5 in the 1904 system. A date before the base gives
  // a negative serial.
  return double(dn - (date1904 ? kBase1904 : kBase1900)) + dayFraction;
}

}  // namespace vlm::sheet
