// The .xlsx reader: the package's parts come out of the zip in chunks, so no part is ever held
// whole and no part may grow past its cap, whatever its zip entry claims. The small parts go
// through QXmlStreamReader, the sheet and the shared strings through a scanner of our own
// (docs/SHEETS.md says why).
#include <zip.h>

#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <charconv>
#include <exception>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "common/sheet/numfmt.h"
#include "common/sheet/partstream.h"
#include "common/sheet/scanner.h"
#include "common/sheet/sheetdata.h"
#include "common/sheet/xmlstream.h"
#include "common/sheet/ziparchive.h"

namespace vlm::sheet {
namespace {

// Texts may carry characters XML cannot hold as _xHHHH_.
QString unescaped(const QString& s) {
  if (!s.contains(QLatin1String("_x"))) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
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

struct Relationship {
  std::string type, target;
};

std::string directoryOf(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

// A relationship target as a part name: relative to the source part's folder unless absolute.
std::string resolve(const std::string& baseDir, const std::string& target) {
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1)
                     : baseDir.empty()                   ? target
                                                         : baseDir + "/" + target;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The relationships of a part, by id; a part without them has none.
bool readRelationships(const ZipArchive& zip, const std::string& part, std::map<std::string, Relationship>& out,
                       std::string& error) {
  std::string dir = directoryOf(part);
  std::string file = part.substr(dir.empty() ? 0 : dir.size() + 1);
  PartStream p(zip, (dir.empty() ? "" : dir + "/") + "_rels/" + file + ".rels", kMaxSmallPartBytes);
  if (!p.exists()) return true;
  XmlStream xs(p);
  return readPart(xs, error, [&](QXmlStreamReader::TokenType t) {
    auto& x = xs.xml();
    if (t == QXmlStreamReader::StartElement && x.name() == u"Relationship" && attr(x, "TargetMode") != "External")
      out[attr(x, "Id")] = {attr(x, "Type"), resolve(dir, attr(x, "Target"))};
    return true;
  });
}

std::string targetOfType(const std::map<std::string, Relationship>& rels, std::string_view type) {
  for (const auto& [id, r] : rels)
    if (endsWith(r.type, type)) return r.target;
  return {};
}

bool readWorkbook(const ZipArchive& zip, const std::string& part, int sheet, std::string& sheetId, bool& date1904,
                  std::string& error) {
  PartStream p(zip, part, kMaxSmallPartBytes);
  XmlStream xs(p);
  int seen = 0;
  bool ok = readPart(xs, error, [&](QXmlStreamReader::TokenType t) {
    if (t != QXmlStreamReader::StartElement) return true;
    auto& x = xs.xml();
    if (x.name() == u"workbookPr") {
      std::string v = attr(x, "date1904");
      date1904 = v == "1" || v == "true";
    } else if (x.name() == u"sheet" && ++seen == sheet) {
      sheetId = relationshipId(x);
    }
    return true;
  });
  if (!ok) return false;
  if (sheetId.empty()) {
    error = "the workbook has no sheet " + std::to_string(sheet);
    return false;
  }
  return true;
}

// Number formats of the cell styles, as format ids of `out`.
bool readStyles(const ZipArchive& zip, const std::string& part, SheetData& out, std::vector<uint32_t>& styleFormat,
                std::string& error) {
  PartStream p(zip, part, kMaxSmallPartBytes);
  XmlStream xs(p);
  std::map<int, std::string> custom;
  std::vector<int> xfIds;
  bool inCellXfs = false;
  bool ok = readPart(xs, error, [&](QXmlStreamReader::TokenType t) {
    auto& x = xs.xml();
    if (t == QXmlStreamReader::StartElement) {
      if (x.name() == u"numFmt") {
        custom[x.attributes().value(QLatin1String("numFmtId")).toInt()] = attr(x, "formatCode");
      } else if (x.name() == u"cellXfs") {
        inCellXfs = true;
      } else if (inCellXfs && x.name() == u"xf") {
        if (xfIds.size() >= kMaxCells) return p.fail("too many cell styles");
        xfIds.push_back(x.attributes().value(QLatin1String("numFmtId")).toInt());
      }
    } else if (t == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
      inCellXfs = false;
    }
    return true;
  });
  if (!ok) return false;
  for (int id : xfIds) {
    auto it = custom.find(id);
    styleFormat.push_back(out.addFormat(it != custom.end() ? it->second : builtinFormat(id)));
  }
  return true;
}

// Blanks as the streaming reader's trimmed() knew them: ASCII white space and the Unicode spaces.
size_t spaceAt(std::string_view s) {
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

std::string_view trimmed(std::string_view s) {
  while (size_t n = spaceAt(s)) s.remove_prefix(n);
  for (bool more = true; more && !s.empty();) {
    more = false;
    for (size_t n = 1; n <= 3 && n <= s.size(); ++n)
      if (spaceAt(s.substr(s.size() - n)) == n) {
        s.remove_suffix(n);
        more = true;
        break;
      }
  }
  return s;
}

// Texts may carry characters XML cannot hold as _xHHHH_; `scratch` holds the text when it did.
std::string_view unescaped(std::string_view s, std::string& scratch) {
  if (s.find("_x") == std::string_view::npos) return s;
  scratch = toUtf8(unescaped(QString::fromUtf8(s.data(), qsizetype(s.size()))));
  return scratch;
}

// "B12" as row 12, column 2.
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

// A short ASCII value, blanks around it dropped; false when it is too long or not ASCII.
bool asciiOf(std::string_view& s) {
  s = trimmed(s);
  if (s.empty() || s.size() >= 64) return false;
  for (char c : s)
    if (uint8_t(c) > 0x7F) return false;
  return true;
}

// A finite number: from_chars also takes "nan", "inf" and "infinity", which no cell holds.
bool parseDouble(std::string_view s, double& v) {
  if (!asciiOf(s)) return false;
  if (s[0] == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

bool parseIndex(std::string_view s, uint32_t& v) {
  if (!asciiOf(s)) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

// A whole signed integer, blanks around it allowed.
bool parseInt(std::string_view s, int& v) {
  if (!asciiOf(s)) return false;
  if (s[0] == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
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
    if (z < t.size() && t[z] == ':') ++z;
    if (z < t.size() && !twoDigits(t, z, zm)) return false;
    if (z < t.size()) z += 2;
    if (zh > 23 || zm > 59) return false;
    zone = (t[i] == '-' ? -1 : 1) * (zh * 60 + zm) * 60;
    i = z;
  }
  if (i != t.size() || hh > 24 || mm > 59 || ss > 60 || (hh == 24 && (mm || ss || sub))) return false;
  fraction = (hh * 3600 + mm * 60 + ss + sub - zone) / 86400.0;
  return true;
}

// An ISO 8601 value of a cell of type "d" (a date, a date and time, or a time alone) as the serial
// a spreadsheet program gives it.
bool parseIsoDate(std::string_view s, bool date1904, double& v) {
  std::string_view t = trimmed(s);
  if (!t.empty() && t[0] == 'T') t.remove_prefix(1);
  double fraction = 0;
  if (t.size() >= 3 && t[2] == ':') {
    if (!parseIsoTime(t, fraction)) return false;
    v = fraction;
    return true;
  }
  int y, m, d, c;
  if (t.size() < 10 || t[4] != '-' || t[7] != '-' || !twoDigits(t, 0, c) || !twoDigits(t, 2, y) ||
      !twoDigits(t, 5, m) || !twoDigits(t, 8, d))
    return false;
  y += c * 100;
  if (t.size() > 10) {
    if (t[10] != 'T' && t[10] != ' ') return false;
    if (!parseIsoTime(t.substr(11), fraction)) return false;
  }
  v = serialOf(y, m, d, fraction, date1904);
  return v == v;
}

// How many shared texts have been read, told by the reader of the shared strings to the reader of
// the sheet, which runs meanwhile: a cell naming a text not read yet waits until it is read or
// the table has ended, so a cell is refused exactly as when the table was read first.
class SharedCount {
 public:
  explicit SharedCount(size_t known = 0, bool ended = true) : m_count(known), m_ended(ended) {}
  void grew(size_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count.store(count, std::memory_order_release);
    if (m_waiting) m_grew.notify_all();
  }
  void end() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    m_grew.notify_all();
  }
  bool has(size_t index) {
    // The count only grows: a text counted already needs no lock.
    if (index < m_count.load(std::memory_order_acquire)) return true;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (index >= m_count.load(std::memory_order_relaxed) && !m_ended) {
      m_waiting = true;
      m_grew.wait(lock);
    }
    return index < m_count.load(std::memory_order_relaxed);
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_grew;
  std::atomic<size_t> m_count;
  bool m_ended, m_waiting = false;
};

// A cell's text, or a shared text, of more than kMaxTextBytes (its runs and pieces joined).
std::string textTooLong(const PartStream& p) {
  return "part " + p.name() + " holds a cell text longer than " + std::to_string(kMaxTextBytes >> 20) + " MiB";
}

class SheetParser {
 public:
  SheetParser(PartStream& p, SheetData& out, const std::vector<uint32_t>& styleFormat, SharedCount& shared)
      : m_part(p), m_out(out), m_styleFormat(styleFormat), m_shared(shared) {}
  bool start(std::string_view name, const std::vector<Attribute>& attrs);
  bool text(std::string_view s);
  bool end(std::string_view name);
  bool done() const { return m_done; }

 private:
  bool commit();
  bool fail(std::string why) { return m_part.fail(std::move(why)); }

  PartStream& m_part;
  SheetData& m_out;
  const std::vector<uint32_t>& m_styleFormat;
  SharedCount& m_shared;
  int m_row = 0, m_column = 0;
  int m_cellRow = 0, m_cellColumn = 0;
  uint32_t m_format = 0;
  enum class Type { Number, Shared, Formula, Inline, Boolean, Error, Date, Unknown } m_type = Type::Number;
  std::string m_typeName, m_value, m_inline, m_scratch;
  bool m_inCell = false, m_inV = false, m_inIs = false, m_inT = false, m_hasV = false, m_hasIs = false;
  bool m_done = false;
  int m_phonetic = 0;
};

bool SheetParser::start(std::string_view n, const std::vector<Attribute>& attrs) {
  if (is(n, "row")) {
    std::string_view r;
    for (const Attribute& a : attrs)
      if (is(a.name, "r")) {
        r = a.value;
        break;
      }
    if (r.empty()) {
      ++m_row;
    } else if (!parseInt(r, m_row)) {
      return fail("row number \"" + std::string(r) + "\"");
    }
    if (m_row < 1 || m_row > kMaxRow) return fail("row number out of range");
    m_column = 0;
  } else if (is(n, "c")) {
    std::string_view ref, type, style;
    for (const Attribute& a : attrs) {
      if (is(a.name, "r")) ref = a.value;
      else if (is(a.name, "t")) type = a.value;
      else if (is(a.name, "s")) style = a.value;
    }
    if (ref.empty()) {
      m_cellRow = m_row < 1 ? 1 : m_row;
      m_cellColumn = m_column + 1;
      if (m_cellColumn > kMaxColumn) return fail("column out of range");
    } else if (!parseReference(ref, m_cellRow, m_cellColumn)) {
      return fail("cell reference \"" + std::string(ref) + "\"");
    }
    m_column = m_cellColumn;
    m_type = type.empty() || type == "n" ? Type::Number
             : type == "s"               ? Type::Shared
             : type == "str"             ? Type::Formula
             : type == "inlineStr"       ? Type::Inline
             : type == "b"               ? Type::Boolean
             : type == "e"               ? Type::Error
             : type == "d"               ? Type::Date
                                         : Type::Unknown;
    if (m_type == Type::Unknown) m_typeName = type;
    uint32_t s = 0;
    m_format = !style.empty() && parseIndex(style, s) && s < m_styleFormat.size() ? m_styleFormat[s] : 0;
    m_value.clear();
    m_inline.clear();
    m_inCell = true;
    m_hasV = m_hasIs = false;
  } else if (m_inCell && is(n, "v")) {
    m_inV = true;
  } else if (m_inCell && is(n, "is")) {
    m_inIs = true;
  } else if (m_inIs && is(n, "rPh")) {
    ++m_phonetic;
  } else if (m_inIs && is(n, "t") && m_phonetic == 0) {
    m_inT = true;
  }
  return true;
}

bool SheetParser::text(std::string_view s) {
  std::string* to = m_inV ? &m_value : m_inT ? &m_inline : nullptr;
  if (!to) return true;
  if (to->size() + s.size() > kMaxTextBytes) return fail(textTooLong(m_part));
  to->append(s);
  return true;
}

bool SheetParser::end(std::string_view n) {
  if (is(n, "v") && m_inV) {
    m_inV = false;
    m_hasV = true;
  } else if (is(n, "t")) {
    m_inT = false;
  } else if (is(n, "rPh") && m_phonetic > 0) {
    --m_phonetic;
  } else if (is(n, "is") && m_inIs) {
    m_inIs = false;
    m_hasIs = true;
  } else if (is(n, "c") && m_inCell) {
    m_inCell = false;
    return commit();
  } else if (is(n, "sheetData")) {
    m_done = true;
  }
  return true;
}

bool SheetParser::commit() {
  const int row = m_cellRow, column = m_cellColumn;
  bool ok = true;
  // No value is an empty (perhaps styled) cell, and so is an empty one, whatever the cell's type: a
  // formula saved without its result (<v></v>), as Calc shows it. Blanks alone are no value but
  // in a text.
  const std::string& value = m_type == Type::Inline && m_hasIs ? m_inline : m_value;
  const bool isText = m_type == Type::Inline || m_type == Type::Formula;
  if (m_type != Type::Unknown && ((!m_hasV && !m_hasIs) || value.empty() || (!isText && trimmed(value).empty()))) {
    return true;
  } else if (m_type == Type::Inline) {
    ok = m_out.addText(row, column, m_hasIs ? unescaped(m_inline, m_scratch) : std::string_view(m_value));
  } else if (!m_hasV) {
    return true;
  } else {
    switch (m_type) {
      case Type::Number: {
        double v;
        if (!parseDouble(m_value, v)) return fail("number \"" + m_value + "\"");
        ok = m_out.addNumber(row, column, v, m_format);
        break;
      }
      case Type::Shared: {
        uint32_t index = 0;
        if (!parseIndex(m_value, index) || !m_shared.has(index)) return fail("shared text " + m_value + " missing");
        ok = m_out.addShared(row, column, index);
        break;
      }
      case Type::Formula: ok = m_out.addText(row, column, unescaped(m_value, m_scratch)); break;
      case Type::Boolean: {
        std::string_view v = trimmed(m_value);
        if (v != "0" && v != "1" && v != "true" && v != "false") return fail("boolean \"" + std::string(v) + "\"");
        ok = m_out.addBoolean(row, column, v == "1" || v == "true");
        break;
      }
      case Type::Error: ok = m_out.addError(row, column, trimmed(m_value)); break;
      case Type::Date: {
        double v;
        if (!parseIsoDate(m_value, m_out.date1904, v)) return fail("date \"" + m_value + "\"");
        ok = m_out.addNumber(row, column, v, m_format);
        break;
      }
      default: return fail("cell type \"" + m_typeName + "\"");
    }
  }
  if (!ok) return fail("sheet larger than " + std::to_string(kMaxCells) + " cells");
  return true;
}

// A part in another encoding than UTF-8, through the streaming reader, into the same sink.
template <typename Sink>
bool runStreaming(XmlStream& p, Sink& sink) {
  std::vector<std::string> bytes;
  std::vector<Attribute> attrs;
  for (auto t = p.next(); t != QXmlStreamReader::EndDocument && !sink.done(); t = p.next()) {
    auto& x = p.xml();
    if (t == QXmlStreamReader::Invalid) return false;
    if (t == QXmlStreamReader::StartElement) {
      const QXmlStreamAttributes list = x.attributes();
      bytes.clear();
      bytes.reserve(size_t(list.size()) * 2);
      attrs.clear();
      for (const auto& a : list) {
        bytes.push_back(toUtf8(a.name()));
        bytes.push_back(toUtf8(a.value()));
      }
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) attrs.push_back({bytes[i], bytes[i + 1]});
      if (!sink.start(toUtf8(x.name()), attrs)) return false;
    } else if (t == QXmlStreamReader::Characters) {
      if (!sink.text(toUtf8(x.text()))) return false;
    } else if (t == QXmlStreamReader::EndElement) {
      if (!sink.end(toUtf8(x.name()))) return false;
    }
  }
  return true;
}

// The shared texts, one per <si>: its runs joined, phonetic guides left out.
class SharedStrings {
 public:
  SharedStrings(PartStream& p, SheetData& out, SharedCount& count) : m_part(p), m_out(out), m_count(count) {}
  bool start(std::string_view n, const std::vector<Attribute>&) {
    if (is(n, "si")) m_text.clear();
    else if (is(n, "rPh")) ++m_phonetic;
    else if (is(n, "t") && m_phonetic == 0) m_inT = true;
    return true;
  }
  bool text(std::string_view s) {
    if (!m_inT) return true;
    if (m_text.size() + s.size() > kMaxTextBytes) return m_part.fail(textTooLong(m_part));
    m_text += s;
    return true;
  }
  bool end(std::string_view n) {
    if (is(n, "t")) {
      m_inT = false;
    } else if (is(n, "rPh")) {
      --m_phonetic;
    } else if (is(n, "si")) {
      if (m_out.shared.size() >= kMaxCells)
        return m_part.fail("more than " + std::to_string(kMaxCells) + " shared texts");
      m_out.shared.add(unescaped(m_text, m_scratch));
      if (m_out.shared.size() % 1024 == 0) m_count.grew(m_out.shared.size());
    }
    return true;
  }
  bool done() const { return false; }

 private:
  PartStream& m_part;
  SheetData& m_out;
  SharedCount& m_count;
  std::string m_text, m_scratch;
  bool m_inT = false;
  int m_phonetic = 0;
};

// A big part (a sheet, the shared texts) through the scanner, or through the streaming reader
// when it is not in UTF-8.
template <typename Sink>
bool readBigPart(PartStream& p, Sink& sink, std::string& error) {
  Scanner scanner(p);
  bool ok = p.open();
  if (ok) p.readAhead();
  ok = ok && scanner.begin();
  if (ok && scanner.utf8()) {
    ok = scanner.run(sink);
  } else if (ok) {
    XmlStream xs(p);
    xs.prime(scanner.buffered());
    ok = runStreaming(xs, sink);
  }
  ok = ok && p.drain();
  if (!ok) error = p.error();
  return ok;
}

bool readSharedStrings(const ZipArchive& zip, const std::string& part, SheetData& out, SharedCount& count,
                       std::string& error) {
  PartStream p(zip, part, kMaxPartBytes);
  SharedStrings sink(p, out, count);
  bool ok = readBigPart(p, sink, error);
  count.grew(out.shared.size());
  return ok;
}

bool readSheet(const ZipArchive& zip, const std::string& part, SheetData& out, const std::vector<uint32_t>& styleFormat,
               SharedCount& shared, std::string& error) {
  PartStream p(zip, part, kMaxPartBytes);
  SheetParser parser(p, out, styleFormat, shared);
  return readBigPart(p, parser, error);
}

// The shared strings and the sheet read side by side, each from its own handle on the package
// (libzip reads one archive from one thread): the two big parts cost the longer of the two
// instead of both. The outcome is the one of reading them one after the other: a failure of the
// shared strings is the workbook's reason, whatever the sheet held.
bool readSharedAndSheet(const std::string& path, const ZipArchive& zip, const std::string& shared, const std::string& sheet,
                        SheetData& out, const std::vector<uint32_t>& styleFormat, std::string& error) {
  auto oneAfterTheOther = [&] {
    SharedCount count;
    return readSharedStrings(zip, shared, out, count, error) && readSheet(zip, sheet, out, styleFormat, count, error);
  };
  // The second handle opens the file this one has open (a name could meanwhile name another).
  ZipArchive own;
  std::string unused;
  if (path.rfind("/proc/self/fd/", 0) != 0 || !own.open(path, unused)) return oneAfterTheOther();
  SharedCount count(0, false);
  bool sharedOk = false, sheetOk = false;
  std::string sharedError;
  std::exception_ptr sharedThrew, sheetThrew;
  std::thread reader;
  try {
    reader = std::thread([&] {
      try {
        sharedOk = readSharedStrings(own, shared, out, count, sharedError);
      } catch (...) {
        sharedThrew = std::current_exception();
      }
      count.end();
    });
  } catch (const std::system_error&) {  // no thread to be had
    return oneAfterTheOther();
  }
  try {
    sheetOk = readSheet(zip, sheet, out, styleFormat, count, error);
  } catch (...) {
    sheetThrew = std::current_exception();
  }
  reader.join();
  if (sharedThrew) std::rethrow_exception(sharedThrew);
  if (!sharedOk) {
    error = sharedError;
    return false;
  }
  if (sheetThrew) std::rethrow_exception(sheetThrew);
  return sheetOk;
}

}  // namespace

bool readXlsx(const std::string& path, int sheet, SheetData& out, std::string& error) {
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "cannot read the file";
    return false;
  }
  if (size > kMaxFileBytes) {
    error = "file larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return false;
  }
  ZipArchive zip;
  if (!zip.open(path, error)) return false;
  std::map<std::string, Relationship> rels;
  if (!readRelationships(zip, "", rels, error)) return false;
  std::string workbook = targetOfType(rels, "/officeDocument");
  if (workbook.empty()) workbook = "xl/workbook.xml";
  if (zip.locate(workbook) < 0) {
    error = "not a workbook";
    return false;
  }
  std::string sheetId;
  if (!readWorkbook(zip, workbook, sheet, sheetId, out.date1904, error)) return false;
  std::map<std::string, Relationship> wbRels;
  if (!readRelationships(zip, workbook, wbRels, error)) return false;
  auto it = wbRels.find(sheetId);
  if (it == wbRels.end()) {
    error = "sheet " + std::to_string(sheet) + " has no part";
    return false;
  }
  std::vector<uint32_t> styleFormat;
  std::string styles = targetOfType(wbRels, "/styles");
  if (!styles.empty() && !readStyles(zip, styles, out, styleFormat, error)) return false;
  std::string shared = targetOfType(wbRels, "/sharedStrings");
  if (shared.empty()) {
    SharedCount none;
    if (!readSheet(zip, it->second.target, out, styleFormat, none, error)) return false;
  } else if (!readSharedAndSheet(path, zip, shared, it->second.target, out, styleFormat, error)) {
    return false;
  }
  return finishSheet(out, error);
}

}  // namespace vlm::sheet
