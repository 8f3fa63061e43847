// The .xls reader (Excel 97-2003, BIFF8, and Excel 5.0/95, BIFF5): the workbook stream's records,
// read here. libfreexl gives neither the cells' number formats nor the cached results of formulas,
// and reads out of bounds on damaged files, so it is not used.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "common/sheet/compound.h"
#include "common/sheet/numfmt.h"
#include "common/sheet/sheet.h"
#include "common/sheet/sheetdata.h"
#include "common/sheet/utf8.h"
#include "common/text/text.h"

namespace vlm::sheet {
namespace {

constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kFormat = 0x041E, kXf = 0x00E0, kDateMode = 0x0022,
                   kBoundSheet = 0x0085, kSst = 0x00FC, kFilePass = 0x002F, kNumber = 0x0203, kRk = 0x027E,
                   kMulRk = 0x00BD, kLabelSst = 0x00FD, kLabel = 0x0204, kRString = 0x00D6, kBoolErr = 0x0205,
                   kFormula = 0x0006, kString = 0x0207, kContinue = 0x003C, kCodePage = 0x0042;
constexpr size_t kXlsColumns = 256;
// The records name a sheet, a cell style and a number format by 16 bits: no workbook has more.
constexpr size_t kMaxSheets = 65'535;
constexpr size_t kMaxStyles = 65'536;

uint16_t u16(std::string_view s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }
uint32_t u32(std::string_view s, size_t at) { return uint32_t(u16(s, at)) | uint32_t(u16(s, at + 2)) << 16; }
double f64(std::string_view s, size_t at) {
  uint64_t bits = uint64_t(u32(s, at)) | uint64_t(u32(s, at + 4)) << 32;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The file's code of an error value.
std::string errorCode(uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return "#N/A";
  }
}

double rkValue(uint32_t rk) {
  double v;
  if (rk & 2) {
    v = double(int32_t(rk) >> 2);
  } else {
    uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return rk & 1 ? v / 100 : v;
}

// Characters of a BIFF8 string, one byte each (Latin-1) or UTF-16LE, as UTF-8. Returns the
// characters taken, which may be fewer than `count` when the bytes run out.
size_t takeChars(std::string_view bytes, size_t count, bool wide, std::string& out, uint16_t& highSurrogate) {
  size_t taken = 0;
  size_t width = wide ? 2 : 1;
  for (size_t at = 0; taken < count && at + width <= bytes.size(); at += width, ++taken) {
    uint32_t ch = wide ? u16(bytes, at) : uint8_t(bytes[at]);
    if (ch >= 0xD800 && ch < 0xDC00) {
      highSurrogate = uint16_t(ch);
      continue;
    }
    if (ch >= 0xDC00 && ch < 0xE000) {
      if (highSurrogate) appendUtf8(out, 0x10000 + ((uint32_t(highSurrogate) - 0xD800) << 10) + (ch - 0xDC00));
      highSurrogate = 0;
      continue;
    }
    highSurrogate = 0;
    appendUtf8(out, ch);
  }
  return taken;
}

// A string with a character count of `countBytes` bytes, its flags and optional rich-text and
// extension headers, at `at` of one record. Returns false when the record is too short.
bool readString(std::string_view body, size_t at, size_t countBytes, std::string& out) {
  if (at + countBytes + 1 > body.size()) return false;
  size_t count = countBytes == 1 ? uint8_t(body[at]) : u16(body, at);
  uint8_t flags = uint8_t(body[at + countBytes]);
  at += countBytes + 1;
  if (flags & 0x08) at += 2;
  if (flags & 0x04) at += 4;
  if (at > body.size()) return false;
  uint16_t high = 0;
  out.clear();
  return takeChars(body.substr(at), count, flags & 1, out, high) == count;
}

struct Record {
  uint16_t type = 0;
  std::string_view body;
};

class Records {
 public:
  Records(std::string_view stream, size_t at) : m_s(stream), m_at(at) {}
  // False at the end of the stream or at a record that runs past it.
  bool next(Record& r) {
    if (m_at + 4 > m_s.size()) return false;
    size_t len = u16(m_s, m_at + 2);
    if (m_at + 4 + len > m_s.size()) return false;
    r.type = u16(m_s, m_at);
    r.body = m_s.substr(m_at + 4, len);
    m_at += 4 + len;
    return true;
  }

 private:
  std::string_view m_s;
  size_t m_at;
};

struct SheetEntry {
  uint32_t offset = 0;
  int kind = 0;  // 0 worksheet, 2 chart, 6 macro sheet
  std::string name;
};

// Byte strings of Excel 5/95 are in the workbook's code page (its CODEPAGE record).
class CodePage {
 public:
  void set(uint16_t id) {
    const char* name = nameOf(id);
    m_decoder = name ? std::make_unique<QStringDecoder>(name) : nullptr;
    if (m_decoder && !m_decoder->isValid()) m_decoder.reset();
  }
  // The bytes as UTF-8; Windows-1252 for a code page that is not known.
  std::string utf8(std::string_view bytes) const {
    if (!m_decoder) return vlm::utf8(bytes);
    QString s = m_decoder->decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    m_decoder->resetState();
    return s.toStdString();
  }

 private:
  static const char* nameOf(uint16_t id) {
    switch (id) {
      case 437: return "IBM437";
      case 737: return "IBM737";
      case 775: return "IBM775";
      case 850: return "IBM850";
      case 852: return "IBM852";
      case 855: return "IBM855";
      case 857: return "IBM857";
      case 860: return "IBM860";
      case 861: return "IBM861";
      case 862: return "IBM862";
      case 863: return "IBM863";
      case 864: return "IBM864";
      case 865: return "IBM865";
      case 866: return "IBM866";
      case 869: return "IBM869";
      case 874: return "windows-874";
      case 932: return "Shift_JIS";
      case 936: return "GBK";
      case 949: return "windows-949";
      case 950: return "Big5";
      case 1250: return "windows-1250";
      case 1251: return "windows-1251";
      case 1253: return "windows-1253";
      case 1254: return "windows-1254";
      case 1255: return "windows-1255";
      case 1256: return "windows-1256";
      case 1257: return "windows-1257";
      case 1258: return "windows-1258";
      case 10000:
      case 32768: return "macintosh";
      default: return nullptr;  // 1252, 32769 (Windows-1252 as well) and the unknown
    }
  }
  mutable std::unique_ptr<QStringDecoder> m_decoder;
};

// A byte string of Excel 5/95 with a length of `countBytes` bytes at `at` of one record.
bool readBytes(std::string_view body, size_t at, size_t countBytes, const CodePage& codePage, std::string& out) {
  if (at + countBytes > body.size()) return false;
  size_t count = countBytes == 1 ? uint8_t(body[at]) : u16(body, at);
  at += countBytes;
  if (at + count > body.size()) return false;
  out = codePage.utf8(body.substr(at, count));
  return true;
}

struct Globals {
  bool biff5 = false;  // Excel 5.0/95: byte strings in the code page, no shared texts
  CodePage codePage;
  std::map<uint16_t, std::string> formats;
  std::vector<uint16_t> xfFormat;
  std::vector<SheetEntry> sheets;
  uint32_t sharedCount = 0;  // shared texts read, the first strings of the sheet's data
  bool date1904 = false;
};

// A record's body and the CONTINUE bodies after it, read as one run, except that characters of a
// string that cross into the next record restart there with a new flags byte.
class Continued {
 public:
  explicit Continued(std::vector<std::string_view> parts) : m_parts(std::move(parts)) {}
  bool byte(uint8_t& v) {
    if (!settle()) return false;
    v = uint8_t(m_parts[m_part][m_pos++]);
    return true;
  }
  bool word(uint16_t& v) {
    uint8_t a, b;
    if (!byte(a) || !byte(b)) return false;
    v = uint16_t(a | b << 8);
    return true;
  }
  bool dword(uint32_t& v) {
    uint16_t a, b;
    if (!word(a) || !word(b)) return false;
    v = uint32_t(a) | uint32_t(b) << 16;
    return true;
  }
  bool skip(uint64_t n) {
    while (n > 0) {
      if (!settle()) return false;
      size_t take = size_t(std::min<uint64_t>(n, m_parts[m_part].size() - m_pos));
      m_pos += take;
      n -= take;
    }
    return true;
  }
  bool chars(size_t count, bool wide, std::string& out) {
    uint16_t high = 0;
    while (count > 0) {
      if (m_part >= m_parts.size()) return false;
      if (m_pos >= m_parts[m_part].size()) {
        if (++m_part >= m_parts.size() || m_parts[m_part].empty()) return false;
        wide = m_parts[m_part][0] & 1;
        m_pos = 1;
        continue;
      }
      size_t taken = takeChars(m_parts[m_part].substr(m_pos), count, wide, out, high);
      if (taken == 0) return false;  // half a character before the record ends
      m_pos += taken * (wide ? 2 : 1);
      count -= taken;
    }
    return true;
  }

 private:
  bool settle() {
    while (m_part < m_parts.size() && m_pos >= m_parts[m_part].size()) {
      ++m_part;
      m_pos = 0;
    }
    return m_part < m_parts.size();
  }
  std::vector<std::string_view> m_parts;
  size_t m_part = 0, m_pos = 0;
};

// The shared texts: the first strings of `out`, so a text cell's index is its string id.
bool readShared(std::vector<std::string_view> parts, Globals& g, SheetData& out, std::string& error) {
  Continued in(std::move(parts));
  uint32_t total, unique;
  if (!in.dword(total) || !in.dword(unique)) return true;
  if (unique > kMaxCells) {
    error = "more than " + std::to_string(kMaxCells) + " shared texts";
    return false;
  }
  std::string text;
  for (uint32_t i = 0; i < unique; ++i) {
    uint16_t count, runs = 0;
    uint8_t flags;
    uint32_t extra = 0;
    if (!in.word(count) || !in.byte(flags)) break;
    if ((flags & 0x08) && !in.word(runs)) break;
    if ((flags & 0x04) && !in.dword(extra)) break;
    text.clear();
    if (!in.chars(count, flags & 1, text) || !in.skip(4ull * runs + extra)) break;
    out.shared.add(text);
    g.sharedCount = i + 1;
  }
  return true;
}

bool readGlobals(std::string_view stream, Globals& g, SheetData& out, std::string& error) {
  Records records(stream, 0);
  Record r;
  if (!records.next(r) || r.type != kBof || r.body.size() < 4) {
    error = "not an Excel workbook";
    return false;
  }
  uint16_t version = u16(r.body, 0);
  if ((version != 0x0600 && version != 0x0500) || u16(r.body, 2) != 0x0005) {
    error = "Excel workbook older than Excel 5.0";
    return false;
  }
  g.biff5 = version == 0x0500;
  while (records.next(r)) {
    const auto& b = r.body;
    switch (r.type) {
      case kEof: return true;
      case kFilePass: error = kPasswordProtected; return false;
      case kCodePage:
        if (b.size() >= 2) g.codePage.set(u16(b, 0));
        break;
      case kFormat: {
        std::string code;
        // A code of more than 1024 bytes shows as General (SheetData::addFormat): not kept whole.
        if (b.size() >= 2 && (g.biff5 ? readBytes(b, 2, 1, g.codePage, code) : readString(b, 2, 2, code)))
          g.formats[u16(b, 0)] = code.size() > 1024 ? "General" : code;
        break;
      }
      case kXf:  // one past what a cell can name would never be looked at
        if (b.size() >= 4 && g.xfFormat.size() < kMaxStyles) g.xfFormat.push_back(u16(b, 2));
        break;
      case kDateMode:
        if (b.size() >= 2) g.date1904 = u16(b, 0) != 0;
        break;
      case kBoundSheet: {
        SheetEntry e;
        if (b.size() < 6) break;
        if (g.sheets.size() >= kMaxSheets) {
          error = "damaged workbook: more than " + std::to_string(kMaxSheets) + " sheets";
          return false;
        }
        e.offset = u32(b, 0);
        e.kind = uint8_t(b[5]);
        if (g.biff5) readBytes(b, 6, 1, g.codePage, e.name);
        else readString(b, 6, 1, e.name);
        g.sheets.push_back(std::move(e));
        break;
      }
      case kSst: {
        if (g.biff5 || out.shared.size() > 0) break;  // one table of shared texts per workbook
        std::vector<std::string_view> parts{b};
        for (Records ahead = records; ahead.next(r) && r.type == kContinue; records = ahead) parts.push_back(r.body);
        if (!readShared(parts, g, out, error)) return false;
        break;
      }
      default: break;
    }
  }
  error = "workbook globals without an end";
  return false;
}

class SheetReader {
 public:
  SheetReader(const Globals& g, SheetData& out) : m_g(g), m_out(out) {}

  bool read(std::string_view stream, uint32_t offset, std::string& error);

 private:
  uint32_t format(uint16_t xf);
  bool number(size_t row, size_t column, uint16_t xf, double v);
  bool position(std::string_view b, size_t& row, size_t& column) const;

  const Globals& m_g;
  SheetData& m_out;
  std::map<uint16_t, uint32_t> m_formatOfIfmt;
  bool m_full = false, m_notANumber = false;
};

uint32_t SheetReader::format(uint16_t xf) {
  uint16_t ifmt = xf < m_g.xfFormat.size() ? m_g.xfFormat[xf] : 0;
  auto it = m_formatOfIfmt.find(ifmt);
  if (it != m_formatOfIfmt.end()) return it->second;
  auto custom = m_g.formats.find(ifmt);
  uint32_t id = m_out.addFormat(custom != m_g.formats.end() ? custom->second : builtinFormat(ifmt));
  m_formatOfIfmt.emplace(ifmt, id);
  return id;
}

bool SheetReader::position(std::string_view b, size_t& row, size_t& column) const {
  if (b.size() < 6) return false;
  row = u16(b, 0) + 1u;
  column = u16(b, 2) + 1u;
  return column <= kXlsColumns;
}

// A number that is none (NaN, an infinity) is no value of a number cell: the workbook is refused.
bool SheetReader::number(size_t row, size_t column, uint16_t xf, double v) {
  if (!std::isfinite(v)) m_notANumber = true;
  else if (!m_out.addNumber(int(row), int(column), v, format(xf))) m_full = true;
  return !m_full && !m_notANumber;
}

bool SheetReader::read(std::string_view stream, uint32_t offset, std::string& error) {
  Records records(stream, offset);
  Record r;
  if (!records.next(r) || r.type != kBof || r.body.size() < 4 || u16(r.body, 2) != 0x0010) {
    error = "sheet not found where the workbook places it";
    return false;
  }
  // A formula whose text result follows in a STRING record (and its CONTINUE records).
  bool pendingString = false, continuing = false;
  size_t pendingRow = 0, pendingColumn = 0, remaining = 0;
  std::string text;
  uint16_t high = 0;
  int nested = 0;
  auto commitString = [&] {
    continuing = false;
    if (!m_out.addText(int(pendingRow), int(pendingColumn), text)) m_full = true;
  };
  while (!m_full && !m_notANumber && records.next(r)) {
    const auto& b = r.body;
    if (continuing && r.type != kContinue) commitString();
    size_t row = 0, column = 0;
    switch (r.type) {
      case kBof: ++nested; break;  // a chart inside the sheet
      case kEof:
        if (nested == 0) return true;
        --nested;
        break;
      case kNumber:
        if (nested == 0 && b.size() >= 14 && position(b, row, column)) number(row, column, u16(b, 4), f64(b, 6));
        break;
      case kRk:
        if (nested == 0 && b.size() >= 10 && position(b, row, column))
          number(row, column, u16(b, 4), rkValue(u32(b, 6)));
        break;
      case kMulRk:
        if (nested == 0 && b.size() >= 6 && position(b, row, column)) {
          for (size_t at = 4; at + 6 + 2 <= b.size() && column <= kXlsColumns && !m_full && !m_notANumber;
               at += 6, ++column)
            number(row, column, u16(b, at), rkValue(u32(b, at + 2)));
        }
        break;
      case kLabelSst:
        if (nested == 0 && b.size() >= 10 && position(b, row, column)) {
          uint32_t index = u32(b, 6);
          if (index >= m_g.sharedCount) {
            error = "damaged workbook: shared text " + std::to_string(index) + " missing";
            return false;
          }
          m_full = !m_out.addShared(int(row), int(column), index);
        }
        break;
      case kLabel:
      case kRString:
        if (nested == 0 && position(b, row, column) &&
            (m_g.biff5 ? readBytes(b, 6, 2, m_g.codePage, text) : readString(b, 6, 2, text)))
          m_full = !m_out.addText(int(row), int(column), text);
        break;
      case kBoolErr:
        if (nested == 0 && b.size() >= 8 && position(b, row, column)) {
          bool ok = b[7] == 0 ? m_out.addBoolean(int(row), int(column), b[6] != 0)
                              : m_out.addError(int(row), int(column), errorCode(uint8_t(b[6])));
          m_full = !ok;
        }
        break;
      case kFormula:
        if (nested == 0 && b.size() >= 20 && position(b, row, column)) {
          pendingString = false;
          if (u16(b, 12) != 0xFFFF) {
            number(row, column, u16(b, 4), f64(b, 6));
          } else if (b[6] == 0) {
            pendingString = true;
            pendingRow = row;
            pendingColumn = column;
          } else if (b[6] == 1) {
            m_full = !m_out.addBoolean(int(row), int(column), b[8] != 0);
          } else if (b[6] == 2) {
            m_full = !m_out.addError(int(row), int(column), errorCode(uint8_t(b[8])));
          } else if (b[6] == 3) {
            m_full = !m_out.addText(int(row), int(column), "");
          }
        }
        break;
      case kString:
        if (nested == 0 && pendingString && m_g.biff5) {
          pendingString = false;
          if (!readBytes(b, 0, 2, m_g.codePage, text)) text.clear();
          commitString();
        } else if (nested == 0 && pendingString && b.size() >= 3) {
          pendingString = false;
          size_t count = u16(b, 0);
          text.clear();
          high = 0;
          size_t taken = takeChars(b.substr(3), count, b[2] & 1, text, high);
          remaining = count - taken;
          continuing = true;
          if (remaining == 0) commitString();
        }
        break;
      case kContinue:
        if (continuing && !b.empty()) {
          remaining -= takeChars(b.substr(1), remaining, b[0] & 1, text, high);
          if (remaining == 0) commitString();
        }
        break;
      default: break;
    }
  }
  if (m_full) {
    error = "sheet larger than " + std::to_string(kMaxCells) + " cells";
    return false;
  }
  if (m_notANumber) {
    error = "damaged workbook: a number cell holds no number";
    return false;
  }
  error = "sheet without an end";
  return false;
}

}  // namespace

bool readXls(const std::string& path, int sheet, SheetData& out, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    error = "cannot read the file";
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (st.st_size < 0 || uint64_t(st.st_size) > kMaxFileBytes) {
    error = "file larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return false;
  }
  CompoundFile file;
  if (!file.open(fd, uint64_t(st.st_size), error)) return false;
  // An .xlsx saved with a password is a compound file holding the encrypted package.
  if (file.has("EncryptedPackage") || file.has("EncryptionInfo")) {
    error = kPasswordProtected;
    return false;
  }
  // Excel 97 and later name the stream Workbook, Excel 5/95 Book (a file saved for both holds
  // both); the version is then told by the stream's first record, not by its name.
  std::string stream;
  const char* name = file.has("Workbook") || !file.has("Book") ? "Workbook" : "Book";
  if (!file.read(name, stream, error)) return false;
  Globals g;
  if (!readGlobals(stream, g, out, error)) return false;
  if (sheet < 1 || size_t(sheet) > g.sheets.size()) {
    error = "the workbook has no sheet " + std::to_string(sheet);
    return false;
  }
  out.date1904 = g.date1904;
  const SheetEntry& entry = g.sheets[size_t(sheet) - 1];
  // A chart or macro sheet holds no cells.
  if (entry.kind != 0) return finishSheet(out, error);
  SheetReader reader(g, out);
  if (!reader.read(stream, entry.offset, error)) return false;
  return finishSheet(out, error);
}

}  // namespace vlm::sheet
