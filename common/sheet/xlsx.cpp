// The .xlsx reader: the package's parts come out of the zip in chunks and go through a streaming
// XML reader, so no part is ever held whole and no part may grow past its cap, whatever its zip
// entry claims.
#include <zip.h>

#include <QString>
#include <QXmlStreamReader>
#include <charconv>
#include <filesystem>
#include <map>

#include "common/sheet/numfmt.h"
#include "common/sheet/sheetdata.h"

namespace vlm::sheet {
namespace {

class Zip {
 public:
  ~Zip() {
    if (m_zip) zip_discard(m_zip);
  }
  bool open(const std::string& path, std::string& error) {
    int code = 0;
    m_zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!m_zip)
      error = code == ZIP_ER_NOZIP ? "damaged or truncated workbook (no zip directory)"
                                   : "damaged workbook (zip error " + std::to_string(code) + ")";
    return m_zip != nullptr;
  }
  zip_t* get() const { return m_zip; }

 private:
  zip_t* m_zip = nullptr;
};

// One XML part of the package, read token by token.
class Part {
 public:
  Part(zip_t* zip, const std::string& name, uint64_t cap) : m_zip(zip), m_name(name), m_cap(cap) {}
  ~Part() {
    if (m_file) zip_fclose(m_file);
  }
  bool exists() const { return zip_name_locate(m_zip, m_name.c_str(), ZIP_FL_NOCASE) >= 0; }
  bool open() {
    zip_int64_t index = zip_name_locate(m_zip, m_name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return fail("part " + m_name + " missing");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > m_cap)
      return fail("part " + m_name + " larger than " + std::to_string(m_cap >> 20) + " MiB");
    m_file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!m_file) return fail("part " + m_name + " unreadable");
    return true;
  }
  // The next token; Invalid at a failure (see error()).
  QXmlStreamReader::TokenType next() {
    for (;;) {
      QXmlStreamReader::TokenType t = m_xml.readNext();
      if (t != QXmlStreamReader::Invalid) return t;
      if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || m_eof) {
        fail("part " + m_name + ": " + m_xml.errorString().toStdString());
        return QXmlStreamReader::Invalid;
      }
      if (!refill()) return QXmlStreamReader::Invalid;
    }
  }
  QXmlStreamReader& xml() { return m_xml; }
  const std::string& error() const { return m_error; }
  bool failed() const { return !m_error.empty(); }
  bool fail(std::string why) {
    if (m_error.empty()) m_error = std::move(why);
    return false;
  }

 private:
  bool refill() {
    char buf[1 << 16];
    zip_int64_t n = zip_fread(m_file, buf, sizeof buf);
    if (n < 0) return fail("part " + m_name + " damaged");
    if (n == 0) {
      m_eof = true;
      return true;
    }
    m_read += uint64_t(n);
    if (m_read > m_cap) return fail("part " + m_name + " larger than " + std::to_string(m_cap >> 20) + " MiB");
    if (!screen(buf, size_t(n))) return false;
    m_xml.addData(QByteArray(buf, int(n)));
    return true;
  }

  // The parts of a workbook hold elements, attributes and text only. Comments, CDATA sections and
  // declarations (so DTDs and their entities) are refused, and so is a run of more than kMaxToken
  // bytes without a "<": the streaming reader holds a token whole (and rescans a long comment for
  // every chunk), so one endless token would cost memory and time beyond all measure.
  bool screen(const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      char c = data[i];
      if (c == '\0') continue;  // the high bytes of a part in UTF-16
      if (m_afterLt && (c == '!' || (c == '?' && m_tags > 1)))
        return fail("part " + m_name + " holds a comment, CDATA section or declaration");
      m_afterLt = c == '<';
      if (c == '<') {
        ++m_tags;
        m_sinceLt = 0;
      } else if (++m_sinceLt > kMaxToken) {
        return fail("part " + m_name + " holds a text or tag longer than " + std::to_string(kMaxToken >> 20) + " MiB");
      }
    }
    return true;
  }

  static constexpr size_t kMaxToken = 4u << 20;

  zip_t* m_zip;
  std::string m_name;
  uint64_t m_cap;
  zip_file_t* m_file = nullptr;
  QXmlStreamReader m_xml;
  uint64_t m_read = 0;
  size_t m_sinceLt = 0, m_tags = 0;
  bool m_afterLt = false;
  bool m_eof = false;
  std::string m_error;
};

std::string toUtf8(QStringView s) { return s.toUtf8().toStdString(); }

std::string attr(const QXmlStreamReader& x, const char* name) {
  return toUtf8(x.attributes().value(QLatin1String(name)));
}

// The relationship id attribute (r:id), whatever prefix the document gives its namespace.
std::string relationshipId(const QXmlStreamReader& x) {
  for (const auto& a : x.attributes())
    if (a.name() == u"id" && !a.namespaceUri().isEmpty()) return toUtf8(a.value());
  return {};
}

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
bool readRelationships(zip_t* zip, const std::string& part, std::map<std::string, Relationship>& out,
                       std::string& error) {
  std::string dir = directoryOf(part);
  std::string file = part.substr(dir.empty() ? 0 : dir.size() + 1);
  Part p(zip, (dir.empty() ? "" : dir + "/") + "_rels/" + file + ".rels", kMaxSmallPartBytes);
  if (!p.exists()) return true;
  if (!p.open()) {
    error = p.error();
    return false;
  }
  for (auto t = p.next(); t != QXmlStreamReader::EndDocument; t = p.next()) {
    if (t == QXmlStreamReader::Invalid) {
      error = p.error();
      return false;
    }
    if (t == QXmlStreamReader::StartElement && p.xml().name() == u"Relationship" &&
        attr(p.xml(), "TargetMode") != "External")
      out[attr(p.xml(), "Id")] = {attr(p.xml(), "Type"), resolve(dir, attr(p.xml(), "Target"))};
  }
  return true;
}

std::string targetOfType(const std::map<std::string, Relationship>& rels, std::string_view type) {
  for (const auto& [id, r] : rels)
    if (endsWith(r.type, type)) return r.target;
  return {};
}

// A run of tokens that ends at the end of the document.
template <typename OnToken>
bool readPart(Part& p, std::string& error, OnToken onToken) {
  if (!p.open()) {
    error = p.error();
    return false;
  }
  for (auto t = p.next(); t != QXmlStreamReader::EndDocument; t = p.next()) {
    if (t == QXmlStreamReader::Invalid || !onToken(t)) {
      error = p.failed() ? p.error() : error;
      return false;
    }
  }
  return true;
}

bool readWorkbook(zip_t* zip, const std::string& part, int sheet, std::string& sheetId, bool& date1904,
                  std::string& error) {
  Part p(zip, part, kMaxSmallPartBytes);
  int seen = 0;
  bool ok = readPart(p, error, [&](QXmlStreamReader::TokenType t) {
    if (t != QXmlStreamReader::StartElement) return true;
    auto& x = p.xml();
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
bool readStyles(zip_t* zip, const std::string& part, SheetData& out, std::vector<uint32_t>& styleFormat,
                std::string& error) {
  Part p(zip, part, kMaxSmallPartBytes);
  std::map<int, std::string> custom;
  std::vector<int> xfIds;
  bool inCellXfs = false;
  bool ok = readPart(p, error, [&](QXmlStreamReader::TokenType t) {
    auto& x = p.xml();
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

bool readSharedStrings(zip_t* zip, const std::string& part, SheetData& out, std::string& error) {
  Part p(zip, part, kMaxPartBytes);
  QString text;
  bool inT = false;
  int phonetic = 0;
  return readPart(p, error, [&](QXmlStreamReader::TokenType t) {
    auto& x = p.xml();
    if (t == QXmlStreamReader::StartElement) {
      if (x.name() == u"si") text.clear();
      else if (x.name() == u"rPh") ++phonetic;
      else if (x.name() == u"t" && phonetic == 0) inT = true;
    } else if (t == QXmlStreamReader::Characters) {
      if (inT) text += x.text();
    } else if (t == QXmlStreamReader::EndElement) {
      if (x.name() == u"t") {
        inT = false;
      } else if (x.name() == u"rPh") {
        --phonetic;
      } else if (x.name() == u"si") {
        if (out.strings.size() >= kMaxCells) return p.fail("more than " + std::to_string(kMaxCells) + " shared texts");
        out.strings.add(toUtf8(unescaped(text)));
      }
    }
    return true;
  });
}

// "B12" as row 12, column 2.
bool parseReference(QStringView ref, int& row, int& column) {
  qsizetype i = 0;
  long col = 0, r = 0;
  while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && col <= kMaxColumn) col = col * 26 + (ref[i++].unicode() - 'A' + 1);
  qsizetype digits = i;
  while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9' && r <= kMaxRow) r = r * 10 + (ref[i++].unicode() - '0');
  if (i != ref.size() || digits == 0 || digits == ref.size() || col > kMaxColumn || r < 1 || r > kMaxRow) return false;
  row = int(r);
  column = int(col);
  return true;
}

// Latin-1 bytes of a short value, blanks around it dropped; false when it is too long to be a number.
bool latinOf(QStringView s, char (&buf)[64], size_t& n) {
  s = s.trimmed();
  if (s.size() >= qsizetype(sizeof buf)) return false;
  n = 0;
  for (QChar c : s) {
    if (c.unicode() > 0x7F) return false;
    buf[n++] = char(c.unicode());
  }
  return n > 0;
}

bool parseDouble(QStringView s, double& v) {
  char buf[64];
  size_t n;
  if (!latinOf(s, buf, n)) return false;
  const char* begin = buf + (buf[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(begin, buf + n, v);
  return ec == std::errc() && end == buf + n;
}

bool parseIndex(QStringView s, uint32_t& v) {
  char buf[64];
  size_t n;
  if (!latinOf(s, buf, n)) return false;
  auto [end, ec] = std::from_chars(buf, buf + n, v);
  return ec == std::errc() && end == buf + n;
}

// An ISO 8601 date-time of a cell of type "d" as a date serial.
bool parseIsoDate(const QString& s, bool date1904, double& v) {
  QString t = s.trimmed();
  if (t.size() < 10 || t[4] != u'-' || t[7] != u'-') return false;
  bool okY, okM, okD;
  int y = t.left(4).toInt(&okY), m = t.mid(5, 2).toInt(&okM), d = t.mid(8, 2).toInt(&okD);
  if (!okY || !okM || !okD) return false;
  double frac = 0;
  if (t.size() >= 19 && t[10] == u'T') {
    frac = (t.mid(11, 2).toInt() * 3600 + t.mid(14, 2).toInt() * 60 + t.mid(17, 2).toDouble()) / 86400.0;
  }
  v = serialOf(y, m, d, frac, date1904);
  return v == v;
}

class SheetParser {
 public:
  SheetParser(SheetData& out, const std::vector<uint32_t>& styleFormat, size_t sharedCount)
      : m_out(out), m_styleFormat(styleFormat), m_shared(sharedCount) {}
  bool token(Part& p, QXmlStreamReader::TokenType t);
  bool done() const { return m_done; }

 private:
  bool commit(Part& p);

  SheetData& m_out;
  const std::vector<uint32_t>& m_styleFormat;
  size_t m_shared;
  int m_row = 0, m_column = 0;
  int m_cellRow = 0, m_cellColumn = 0;
  uint32_t m_format = 0;
  enum class Type { Number, Shared, Formula, Inline, Boolean, Error, Date, Unknown } m_type = Type::Number;
  QString m_typeName, m_value, m_inline;
  bool m_inCell = false, m_inV = false, m_inIs = false, m_inT = false, m_hasV = false, m_hasIs = false;
  bool m_done = false;
  int m_phonetic = 0;
};

bool SheetParser::token(Part& p, QXmlStreamReader::TokenType t) {
  auto& x = p.xml();
  if (t == QXmlStreamReader::StartElement) {
    QStringView n = x.name();
    if (n == u"row") {
      QStringView r = x.attributes().value(QLatin1String("r"));
      if (r.isEmpty()) {
        ++m_row;
      } else {
        bool ok = false;
        m_row = r.toInt(&ok);
        if (!ok) return p.fail("row number \"" + toUtf8(r) + "\"");
      }
      if (m_row < 1 || m_row > kMaxRow) return p.fail("row number out of range");
      m_column = 0;
    } else if (n == u"c") {
      QStringView ref, type, style;
      for (const auto& a : x.attributes()) {
        if (a.name() == u"r") ref = a.value();
        else if (a.name() == u"t") type = a.value();
        else if (a.name() == u"s") style = a.value();
      }
      if (ref.isEmpty()) {
        m_cellRow = m_row < 1 ? 1 : m_row;
        m_cellColumn = m_column + 1;
        if (m_cellColumn > kMaxColumn) return p.fail("column out of range");
      } else if (!parseReference(ref, m_cellRow, m_cellColumn)) {
        return p.fail("cell reference \"" + toUtf8(ref) + "\"");
      }
      m_column = m_cellColumn;
      m_type = type.isEmpty() || type == u"n" ? Type::Number
               : type == u"s"                 ? Type::Shared
               : type == u"str"               ? Type::Formula
               : type == u"inlineStr"         ? Type::Inline
               : type == u"b"                 ? Type::Boolean
               : type == u"e"                 ? Type::Error
               : type == u"d"                 ? Type::Date
                                              : Type::Unknown;
      if (m_type == Type::Unknown) m_typeName = type.toString();
      uint32_t s = 0;
      m_format = !style.isEmpty() && parseIndex(style, s) && s < m_styleFormat.size() ? m_styleFormat[s] : 0;
      m_value.resize(0);
      m_inline.resize(0);
      m_inCell = true;
      m_hasV = m_hasIs = false;
    } else if (m_inCell && n == u"v") {
      m_inV = true;
    } else if (m_inCell && n == u"is") {
      m_inIs = true;
    } else if (m_inIs && n == u"rPh") {
      ++m_phonetic;
    } else if (m_inIs && n == u"t" && m_phonetic == 0) {
      m_inT = true;
    }
  } else if (t == QXmlStreamReader::Characters) {
    if (m_inV) m_value += x.text();
    else if (m_inT) m_inline += x.text();
  } else if (t == QXmlStreamReader::EndElement) {
    QStringView n = x.name();
    if (n == u"v" && m_inV) {
      m_inV = false;
      m_hasV = true;
    } else if (n == u"t") {
      m_inT = false;
    } else if (n == u"rPh" && m_phonetic > 0) {
      --m_phonetic;
    } else if (n == u"is" && m_inIs) {
      m_inIs = false;
      m_hasIs = true;
    } else if (n == u"c" && m_inCell) {
      m_inCell = false;
      return commit(p);
    } else if (n == u"sheetData") {
      m_done = true;
    }
  }
  return true;
}

bool SheetParser::commit(Part& p) {
  const int row = m_cellRow, column = m_cellColumn;
  bool ok = true;
  if (m_type == Type::Inline) {
    if (m_hasIs) ok = m_out.addText(row, column, m_out.strings.add(toUtf8(unescaped(m_inline))));
    else if (m_hasV) ok = m_out.addText(row, column, m_out.strings.add(toUtf8(m_value)));
  } else if (!m_hasV) {
    return true;  // no value: an empty (perhaps styled) cell
  } else {
    switch (m_type) {
      case Type::Number: {
        double v;
        if (!parseDouble(m_value, v)) return p.fail("number \"" + toUtf8(m_value) + "\"");
        ok = m_out.addNumber(row, column, v, m_format);
        break;
      }
      case Type::Shared: {
        uint32_t index = 0;
        if (!parseIndex(m_value, index) || index >= m_shared) return p.fail("shared text " + toUtf8(m_value) + " missing");
        ok = m_out.addText(row, column, index);
        break;
      }
      case Type::Formula: ok = m_out.addText(row, column, m_out.strings.add(toUtf8(unescaped(m_value)))); break;
      case Type::Boolean: {
        QStringView v = QStringView(m_value).trimmed();
        if (v != u"0" && v != u"1" && v != u"true" && v != u"false") return p.fail("boolean \"" + toUtf8(v) + "\"");
        ok = m_out.addBoolean(row, column, v == u"1" || v == u"true");
        break;
      }
      case Type::Error: ok = m_out.addError(row, column, toUtf8(QStringView(m_value).trimmed())); break;
      case Type::Date: {
        double v;
        if (!parseIsoDate(m_value, m_out.date1904, v)) return p.fail("date \"" + toUtf8(m_value) + "\"");
        ok = m_out.addNumber(row, column, v, m_format == 0 ? m_out.addFormat("dd/mm/yyyy") : m_format);
        break;
      }
      default: return p.fail("cell type \"" + toUtf8(m_typeName) + "\"");
    }
  }
  if (!ok) return p.fail("sheet larger than " + std::to_string(kMaxCells) + " cells");
  return true;
}

bool readSheet(zip_t* zip, const std::string& part, SheetData& out, const std::vector<uint32_t>& styleFormat,
               size_t sharedCount, std::string& error) {
  Part p(zip, part, kMaxPartBytes);
  if (!p.open()) {
    error = p.error();
    return false;
  }
  SheetParser parser(out, styleFormat, sharedCount);
  for (auto t = p.next(); t != QXmlStreamReader::EndDocument && !parser.done(); t = p.next()) {
    if (t == QXmlStreamReader::Invalid || !parser.token(p, t)) {
      error = p.error();
      return false;
    }
  }
  return true;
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
  Zip zip;
  if (!zip.open(path, error)) return false;
  std::map<std::string, Relationship> rels;
  if (!readRelationships(zip.get(), "", rels, error)) return false;
  std::string workbook = targetOfType(rels, "/officeDocument");
  if (workbook.empty()) workbook = "xl/workbook.xml";
  if (zip_name_locate(zip.get(), workbook.c_str(), ZIP_FL_NOCASE) < 0) {
    error = "not a workbook";
    return false;
  }
  std::string sheetId;
  if (!readWorkbook(zip.get(), workbook, sheet, sheetId, out.date1904, error)) return false;
  std::map<std::string, Relationship> wbRels;
  if (!readRelationships(zip.get(), workbook, wbRels, error)) return false;
  auto it = wbRels.find(sheetId);
  if (it == wbRels.end()) {
    error = "sheet " + std::to_string(sheet) + " has no part";
    return false;
  }
  std::vector<uint32_t> styleFormat;
  std::string styles = targetOfType(wbRels, "/styles");
  if (!styles.empty() && !readStyles(zip.get(), styles, out, styleFormat, error)) return false;
  std::string shared = targetOfType(wbRels, "/sharedStrings");
  if (!shared.empty() && !readSharedStrings(zip.get(), shared, out, error)) return false;
  size_t sharedCount = out.strings.size();
  if (!readSheet(zip.get(), it->second.target, out, styleFormat, sharedCount, error)) return false;
  out.finish();
  return true;
}

}  // namespace vlm::sheet
