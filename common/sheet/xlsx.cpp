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
#include "common/sheet/sheetdata.h"

namespace vlm::sheet {
namespace {

// Workbook parts nest a few levels; a part nested without end would only cost memory and time.
constexpr size_t kMaxDepth = 256;

uint64_t le(const char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes; i-- > 0;) v = v << 8 | uint8_t(p[i]);
  return v;
}

// The most entries any end-of-directory record near the end of the zip declares (its zip64 record
// too): libzip sets room aside for each before it reads one, so a count that no workbook reaches
// is refused before it opens. -1 when the file cannot be read.
int64_t declaredEntries(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (!in || size < 0) return -1;
  const std::streamoff from = std::max<std::streamoff>(0, size - (22 + 0xFFFF));
  std::string tail(size_t(size - from), '\0');
  in.seekg(from);
  if (!in.read(tail.data(), std::streamsize(tail.size()))) return -1;
  int64_t most = 0;
  for (size_t at = tail.size() >= 22 ? tail.size() - 22 + 1 : 0; at-- > 0;) {
    if (tail.compare(at, 4, "PK\5\6") != 0) continue;
    most = std::max<int64_t>({most, int64_t(le(&tail[at + 8], 2)), int64_t(le(&tail[at + 10], 2))});
    if (at < 20 || tail.compare(at - 20, 4, "PK\6\7") != 0) continue;
    char record[56];
    in.clear();
    in.seekg(std::streamoff(std::min<uint64_t>(le(&tail[at - 20 + 8], 8), uint64_t(size))));
    if (!in.read(record, sizeof record) || std::string_view(record, 4) != "PK\6\6") continue;
    for (int field : {24, 32})
      most = std::max<int64_t>(most, int64_t(std::min<uint64_t>(le(record + field, 8), INT64_MAX)));
  }
  return most;
}

class Zip {
 public:
  ~Zip() {
    if (m_zip) zip_discard(m_zip);
  }
  bool open(const std::string& path, std::string& error) {
    if (declaredEntries(path) > int64_t(kMaxZipEntries)) {
      error = "damaged workbook: a zip directory of more than " + std::to_string(kMaxZipEntries) + " entries";
      return false;
    }
    int code = 0;
    m_zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!m_zip) {
      error = code == ZIP_ER_NOZIP ? "damaged or truncated workbook (no zip directory)"
                                   : "damaged workbook (zip error " + std::to_string(code) + ")";
      return false;
    }
    // Part names are matched without regard to case, and some Windows exporters write them with
    // backslashes: both name the same part.
    zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
      if (!name) continue;
      auto [it, added] = m_index.try_emplace(key(name), i);
      if (!added) it->second = -2;  // two entries of one name: another reader might take the other
    }
    return true;
  }
  zip_t* get() const { return m_zip; }
  // The entry of a part name; -1 when there is none, -2 when two entries bear it.
  zip_int64_t locate(const std::string& name) const {
    auto it = m_index.find(key(name));
    return it == m_index.end() ? -1 : it->second;
  }

 private:
  static std::string key(std::string_view name) {
    std::string k(name);
    for (char& c : k) c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    return k;
  }
  zip_t* m_zip = nullptr;
  std::unordered_map<std::string, zip_int64_t> m_index;
};

// A part inflated on a thread of its own, a few chunks ahead of its reader, which meets what the
// zip gave (bytes, the end, a failure) at the place it would have met it inflating itself.
class ReadAhead {
 public:
  static constexpr size_t kChunk = 1 << 16;
  explicit ReadAhead(zip_file_t* file) : m_file(file), m_thread([this] { run(); }) {}
  ~ReadAhead() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  // The next chunk in `to` (its first bytes); what zip_fread answered for it. `to` was the last one.
  zip_int64_t next(std::string& to) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ready > 0; });
    Chunk c = std::move(m_ring[m_first]);
    m_first = (m_first + 1) % kAhead;
    --m_ready;
    if (c.outOfMemory) throw std::bad_alloc();
    m_free.push_back(std::move(to));
    to = std::move(c.bytes);
    lock.unlock();
    m_changed.notify_all();
    return c.n;
  }

 private:
  struct Chunk {
    std::string bytes;
    zip_int64_t n = 0;
    bool outOfMemory = false;
  };
  static constexpr size_t kAhead = 4;

  void run() {
    for (;;) {
      Chunk c;
      try {
        {
          std::lock_guard<std::mutex> lock(m_mutex);
          if (!m_free.empty()) {
            c.bytes = std::move(m_free.back());
            m_free.pop_back();
          }
        }
        c.bytes.resize(kChunk);
        c.n = zip_fread(m_file, c.bytes.data(), kChunk);
      } catch (const std::bad_alloc&) {
        c.outOfMemory = true;
      }
      const bool last = c.n <= 0 || c.outOfMemory;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stop || m_ready < kAhead; });
        if (m_stop) return;
        m_ring[(m_first + m_ready) % kAhead] = std::move(c);  // a ring: handing a chunk on allocates nothing
        ++m_ready;
      }
      m_changed.notify_all();
      if (last) return;
    }
  }

  zip_file_t* m_file;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::array<Chunk, kAhead> m_ring;
  size_t m_first = 0, m_ready = 0;  // the chunks inflated and not yet taken, from m_first on
  std::vector<std::string> m_free;
  bool m_stop = false;
  std::thread m_thread;  // last: it starts once the rest is made
};

// One XML part of the package, read token by token.
class Part {
 public:
  Part(const Zip& zip, const std::string& name, uint64_t cap) : m_zip(zip), m_name(name), m_cap(cap) {}
  ~Part() {
    m_ahead.reset();  // its thread reads the entry
    if (m_file) zip_fclose(m_file);
  }
  // The part is inflated ahead of its reading, on a thread of its own (after open).
  void readAhead() {
    if (!m_file || m_ahead) return;
    try {
      m_ahead = std::make_unique<ReadAhead>(m_file);
    } catch (const std::system_error&) {
      // no thread to be had: the part is inflated as it is read
    }
  }
  bool exists() const { return m_zip.locate(m_name) >= 0; }
  bool open() {
    zip_int64_t index = m_zip.locate(m_name);
    if (index == -2) return fail("two parts named " + m_name);
    if (index < 0) return fail("part " + m_name + " missing");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip.get(), zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > m_cap)
      return fail("part " + m_name + " larger than " + std::to_string(m_cap >> 20) + " MiB");
    m_file = zip_fopen_index(m_zip.get(), zip_uint64_t(index), 0);
    if (!m_file) return fail("part " + m_name + " unreadable");
    return true;
  }
  // The next token; Invalid at a failure (see error()). Elements nest kMaxDepth levels at most,
  // as in the scanner: the streaming reader's cost grows with the depth far beyond its bytes.
  QXmlStreamReader::TokenType next() {
    for (;;) {
      QXmlStreamReader::TokenType t = m_xml.readNext();
      if (t == QXmlStreamReader::StartElement && ++m_depth > kMaxDepth) {
        fail("part " + m_name + ": elements nested deeper than " + std::to_string(kMaxDepth));
        return QXmlStreamReader::Invalid;
      }
      if (t == QXmlStreamReader::EndElement) --m_depth;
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
  // Appends the next chunk of the part, screened, to `to` (nothing once at its end, see eof()).
  bool read(std::string& to) {
    constexpr size_t kChunk = ReadAhead::kChunk;
    if (m_eof) return true;
    zip_int64_t n;
    if (m_ahead) {
      n = m_ahead->next(m_raw);
    } else {
      m_raw.resize(kChunk);
      n = zip_fread(m_file, m_raw.data(), kChunk);
    }
    if (n < 0) return damaged();
    if (n == 0) m_eof = true;
    m_read += uint64_t(n);
    if (m_read > m_cap) return fail("part " + m_name + " larger than " + std::to_string(m_cap >> 20) + " MiB");
    std::string_view chunk(m_raw.data(), size_t(n));
    if (m_first) {
      m_first = false;
      m_utf16 = chunk.substr(0, 2) == "\xFF\xFE" || chunk.substr(0, 2) == "\xFE\xFF" ||
                chunk.substr(0, 4).find('\0') != std::string_view::npos;
    }
    return m_utf16 ? screenUtf16(chunk, to) : filter(chunk, to);
  }
  // Reads what is left of the part without looking at it, so that its checksum is checked: libzip
  // compares it only when an entry has been read to its end.
  bool drain() {
    char sink[1 << 16];
    while (!m_eof) {
      zip_int64_t n = m_ahead ? m_ahead->next(m_raw) : zip_fread(m_file, sink, sizeof sink);
      if (n < 0) return damaged();
      if (n == 0) m_eof = true;
      m_read += uint64_t(n);
      if (m_read > m_cap) return fail("part " + m_name + " larger than " + std::to_string(m_cap >> 20) + " MiB");
    }
    return true;
  }
  bool eof() const { return m_eof; }
  // Bytes already read (by read()) for the streaming reader to start with.
  void prime(const std::string& bytes) { m_xml.addData(QByteArray(bytes.data(), qsizetype(bytes.size()))); }
  const std::string& name() const { return m_name; }

 private:
  bool damaged() {
    zip_error_t* e = zip_file_get_error(m_file);
    if (zip_error_code_zip(e) == ZIP_ER_CRC) return fail("damaged workbook: part " + m_name + " fails its checksum");
    return fail("part " + m_name + " damaged");
  }
  bool refill() {
    std::string chunk;
    if (!read(chunk)) return false;
    if (!chunk.empty()) m_xml.addData(QByteArray(chunk.data(), qsizetype(chunk.size())));
    return true;
  }

  // The parts of a workbook are read with their comments and processing instructions left out and
  // their CDATA sections as escaped text, so the readers never meet them. A DOCTYPE (and so any
  // entity declaration) is refused, and so is a run of more than kMaxToken bytes without a "<":
  // the streaming reader holds a token whole, so one endless token would cost memory and time
  // beyond all measure.
  bool filter(std::string_view chunk, std::string& to) {
    std::string_view data = chunk;
    std::string joined;
    if (!m_held.empty()) {
      joined = m_held + std::string(chunk);
      m_held.clear();
      data = joined;
    }
    size_t i = 0;
    const size_t n = data.size();
    auto hold = [&](size_t from) { m_held.assign(data.substr(from)); };
    while (i < n) {
      if (m_in == In::Text) {
        // Only a "<" before "!" or "?" needs a look; the rest passes as it is.
        size_t lt = special(data, i);
        size_t stop = lt == std::string_view::npos ? n : lt;
        if (lt == std::string_view::npos && !m_eof && stop > i && data[n - 1] == '<') --stop;  // "<!" may follow
        if (!text(data.substr(i, stop - i), to)) return false;
        if (lt == std::string_view::npos) {
          if (stop < n) hold(stop);
          break;
        }
        std::string_view at = data.substr(lt);
        auto starts = [&](std::string_view what) { return what.substr(0, at.size()) == at.substr(0, what.size()); };
        if (at.size() < 9 && !m_eof && (starts("<!--") || starts("<![CDATA[") || starts("<?xml"))) {
          hold(lt);  // perhaps the start of a comment or CDATA section: wait for the next chunk
          break;
        }
        if (at.substr(0, 4) == "<!--") {
          m_in = In::Comment;
          i = lt + 4;
        } else if (at.substr(0, 9) == "<![CDATA[") {
          m_in = In::CData;
          i = lt + 9;
        } else if (at.substr(0, 2) == "<!") {
          return fail("part " + m_name + " holds a DTD or an entity declaration");
        } else if (!m_sawTag && at.substr(0, 5) == "<?xml") {
          if (!text("<?", to)) return false;  // the XML declaration stays
          m_sinceLt = 0;
          m_sawTag = true;
          i = lt + 2;
        } else {
          m_in = In::Instruction;
          i = lt + 2;
        }
      } else {
        std::string_view end = m_in == In::Comment ? "-->" : m_in == In::CData ? "]]>" : "?>";
        size_t close = data.find(end, i);
        size_t upto = close != std::string_view::npos ? close : n >= end.size() - 1 + i ? n - (end.size() - 1) : i;
        if (m_in == In::CData && !cdata(data.substr(i, upto - i), to)) return false;
        if (close == std::string_view::npos) {
          if (!m_eof) hold(upto);
          break;
        }
        m_in = In::Text;
        i = close + end.size();
      }
    }
    if (m_eof && m_in != In::Text) return fail("part " + m_name + " ends inside a comment, instruction or CDATA section");
    return true;
  }
  // The first "<" of `data` from `from` on that starts "<!" or "<?"; npos when there is none.
  static size_t special(std::string_view data, size_t from) {
    size_t bang = data.find('!', from), question = data.find('?', from);
    for (;;) {
      size_t at = std::min(bang, question);
      if (at == std::string_view::npos) return at;
      if (at > from && data[at - 1] == '<') return at - 1;
      (at == bang ? bang : question) = data.find(data[at], at + 1);
    }
  }
  // Text and tags between two of those, counted towards the longest token (bytes since a "<").
  bool text(std::string_view s, std::string& to) {
    const void* lt = memrchr(s.data(), '<', s.size());
    if (lt) {
      m_sawTag = true;
      m_sinceLt = size_t(s.data() + s.size() - static_cast<const char*>(lt)) - 1;
    } else {
      m_sinceLt += s.size();
    }
    if (m_sinceLt > kMaxToken)
      return fail("part " + m_name + " holds a text or tag longer than " + std::to_string(kMaxToken >> 20) + " MiB");
    to.append(s);
    return true;
  }
  bool cdata(std::string_view s, std::string& to) {
    size_t from = 0;
    for (size_t k = 0; k < s.size(); ++k) {
      const char* entity = s[k] == '<' ? "&lt;" : s[k] == '>' ? "&gt;" : s[k] == '&' ? "&amp;" : nullptr;
      if (!entity) continue;
      if (!text(s.substr(from, k - from), to) || !text(entity, to)) return false;
      from = k + 1;
    }
    return text(s.substr(from), to);
  }
  // A part in UTF-16 is screened only: comments, CDATA sections and declarations in it are refused.
  bool screenUtf16(std::string_view chunk, std::string& to) {
    const char* p = chunk.data();
    const char* end = p + chunk.size();
    while (p < end) {
      if (m_afterLt) {
        while (p < end && *p == '\0') ++p;  // the high bytes of a part in UTF-16
        if (p == end) break;
        if (*p == '!' || (*p == '?' && m_tags > 1))
          return fail("part " + m_name + " in UTF-16 holds a comment, CDATA section or declaration");
        m_afterLt = false;
      }
      const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
      const char* stop = lt ? lt : end;
      m_sinceLt += size_t(stop - p) - size_t(std::count(p, stop, '\0'));
      if (m_sinceLt > kMaxToken)
        return fail("part " + m_name + " holds a text or tag longer than " + std::to_string(kMaxToken >> 20) + " MiB");
      if (!lt) break;
      ++m_tags;
      m_sinceLt = 0;
      m_afterLt = true;
      p = lt + 1;
    }
    to.append(chunk);
    return true;
  }

  static constexpr size_t kMaxToken = 4u << 20;
  enum class In { Text, Comment, CData, Instruction };
  size_t m_depth = 0;  // elements open, as the streaming reader gave them

  const Zip& m_zip;
  std::string m_name;
  uint64_t m_cap;
  zip_file_t* m_file = nullptr;
  std::unique_ptr<ReadAhead> m_ahead;
  QXmlStreamReader m_xml;
  std::string m_raw, m_held;
  In m_in = In::Text;
  uint64_t m_read = 0;
  size_t m_sinceLt = 0, m_tags = 0;
  bool m_afterLt = false, m_first = true, m_utf16 = false, m_sawTag = false;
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
  if (!p.drain()) {
    error = p.error();
    return false;
  }
  return true;
}

// The relationships of a part, by id; a part without them has none.
bool readRelationships(const Zip& zip, const std::string& part, std::map<std::string, Relationship>& out,
                       std::string& error) {
  std::string dir = directoryOf(part);
  std::string file = part.substr(dir.empty() ? 0 : dir.size() + 1);
  Part p(zip, (dir.empty() ? "" : dir + "/") + "_rels/" + file + ".rels", kMaxSmallPartBytes);
  if (!p.exists()) return true;
  return readPart(p, error, [&](QXmlStreamReader::TokenType t) {
    if (t == QXmlStreamReader::StartElement && p.xml().name() == u"Relationship" &&
        attr(p.xml(), "TargetMode") != "External")
      out[attr(p.xml(), "Id")] = {attr(p.xml(), "Type"), resolve(dir, attr(p.xml(), "Target"))};
    return true;
  });
}

std::string targetOfType(const std::map<std::string, Relationship>& rels, std::string_view type) {
  for (const auto& [id, r] : rels)
    if (endsWith(r.type, type)) return r.target;
  return {};
}

bool readWorkbook(const Zip& zip, const std::string& part, int sheet, std::string& sheetId, bool& date1904,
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
bool readStyles(const Zip& zip, const std::string& part, SheetData& out, std::vector<uint32_t>& styleFormat,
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

struct Attribute {
  std::string_view name;  // local name
  std::string_view value;  // entities resolved
};

// Element and attribute names are short: compared inline, not through string_view::compare.
inline bool is(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view localName(std::string_view qualified) {
  size_t colon = qualified.rfind(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Byte classes of the scanner: bytes that end a name, bytes that need decode().
struct ByteClasses {
  bool endsName[256] = {};
  bool special[256] = {};           // in a text
  bool specialInValue[256] = {};    // in an attribute value: blanks become spaces, "<" is refused
  bool tagStop[256] = {};
  constexpr ByteClasses() {
    for (char c : {' ', '\t', '\n', '\r', '=', '"', '\'', '/'}) endsName[uint8_t(c)] = true;
    for (int c = 0; c < 256; ++c) {
      special[c] = c == '&' || c == '\r' || c >= 0x80 || (c < 0x20 && c != '\n' && c != '\t');
      specialInValue[c] = special[c] || c == '<' || c == '\t' || c == '\n';
    }
    for (char c : {'>', '<', '"', '\''}) tagStop[uint8_t(c)] = true;
  }
};
constexpr ByteClasses kBytes;

// True when `raw` holds nothing for decode() to do.
bool plain(std::string_view raw, const bool (&special)[256] = kBytes.special) {
  for (char ch : raw)
    if (special[uint8_t(ch)]) return false;
  return true;
}

bool nameChar(char c) { return !kBytes.endsName[uint8_t(c)]; }

// The worksheet part read by a scanner of our own: the streaming reader spends about two seconds
// per million cells building tokens, almost all of which the sheet never looks at. It takes the
// part in UTF-8 (what the writers put there; another encoding goes to the streaming reader) and
// refuses what is not sound XML as far as a sheet goes: tags that do not nest, unquoted
// attributes, entities other than XML's own, texts that are not UTF-8 or hold control characters,
// a document cut short. Texts and attributes come with their entities resolved.
class Scanner {
 public:
  explicit Scanner(Part& p) : m_part(p) {}
  // Reads the first chunk; false at a failure. utf8() then tells whether this scanner takes it.
  bool begin();
  bool utf8() const { return m_utf8; }
  const std::string& buffered() const { return m_buf; }
  // Runs the part through the sink (start, text, end, done) to its end or until the sink is done.
  template <typename Sink>
  bool run(Sink& sink);

 private:
  bool fail(const std::string& why) { return m_part.fail("part " + m_part.name() + ": " + why); }
  bool more();
  size_t tagEnd(bool& bad);
  bool decode(std::string_view raw, std::string& out, bool attribute);
  bool parseTag(std::string_view tag, std::string_view& name);

  Part& m_part;
  std::string m_buf;
  size_t m_pos = 0;
  size_t m_scanned = 0;  // bytes of the token at m_pos already looked at
  char m_quote = 0;      // the quote open in the tag at m_pos
  bool m_utf8 = true;
  std::string m_text, m_attrBytes;
  std::vector<Attribute> m_attrs;
  std::vector<std::pair<size_t, size_t>> m_decoded;  // attributes whose value lies in m_attrBytes
};

bool Scanner::begin() {
  while (m_buf.size() < 256 && !m_part.eof())
    if (!m_part.read(m_buf)) return false;
  std::string_view head(m_buf);
  if (head.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;
  else if (head.substr(0, 4).find('\0') != std::string_view::npos || head.substr(0, 2) == "\xFF\xFE" ||
           head.substr(0, 2) == "\xFE\xFF")
    m_utf8 = false;
  head.remove_prefix(m_pos);
  if (m_utf8 && head.substr(0, 5) == "<?xml") {
    std::string_view decl = head.substr(0, head.find("?>"));
    size_t at = decl.find("encoding");
    if (at != std::string_view::npos) {
      size_t q = decl.find_first_of("\"'", at);
      size_t e = q == std::string_view::npos ? q : decl.find(decl[q], q + 1);
      std::string enc(e == std::string_view::npos ? std::string_view() : decl.substr(q + 1, e - q - 1));
      for (char& c : enc) c = char(std::tolower(uint8_t(c)));
      m_utf8 = enc == "utf-8" || enc == "utf8";
    }
  }
  return true;
}

bool Scanner::more() {
  m_buf.erase(0, m_pos);
  m_pos = 0;
  return m_part.read(m_buf);
}

// The position of the ">" that ends the tag at m_pos, npos when it is not in the buffer yet. What
// was scanned is kept, so a long tag coming in chunk by chunk is scanned once.
size_t Scanner::tagEnd(bool& bad) {
  const char* b = m_buf.data();
  const size_t n = m_buf.size();
  size_t i = m_pos + 1 + m_scanned;
  while (i < n) {
    if (m_quote) {
      const void* q = std::memchr(b + i, m_quote, n - i);
      size_t stop = q ? size_t(static_cast<const char*>(q) - b) : n;
      if (std::memchr(b + i, '<', stop - i)) {
        bad = true;
        return std::string_view::npos;
      }
      i = q ? stop + 1 : n;
      if (q) m_quote = 0;
      continue;
    }
    while (i < n && !kBytes.tagStop[uint8_t(b[i])]) ++i;
    if (i == n) break;
    if (b[i] == '>') {
      m_scanned = 0;
      return i;
    }
    if (b[i] == '<') {
      bad = true;
      return std::string_view::npos;
    }
    m_quote = b[i++];
  }
  m_scanned = n - m_pos - 1;
  return std::string_view::npos;
}

bool xmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// `raw` with its entities resolved and line ends made "\n" (in an attribute, blanks made spaces),
// appended to `out`; false when it is not sound.
bool Scanner::decode(std::string_view raw, std::string& out, bool attribute) {
  for (size_t i = 0; i < raw.size();) {
    uint8_t c = uint8_t(raw[i]);
    if (c == '&') {
      size_t semi = raw.find(';', i);
      if (semi == std::string_view::npos || semi - i > 12) return fail("an entity without its end");
      std::string_view e = raw.substr(i + 1, semi - i - 1);
      uint32_t code = 0;
      if (e == "lt") code = '<';
      else if (e == "gt") code = '>';
      else if (e == "amp") code = '&';
      else if (e == "quot") code = '"';
      else if (e == "apos") code = '\'';
      else if (e.size() > 1 && e[0] == '#') {
        bool hex = e[1] == 'x';
        std::string_view digits = e.substr(hex ? 2 : 1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !xmlChar(code))
          return fail("character reference \"" + std::string(e) + "\"");
      } else {
        return fail("entity \"" + std::string(e) + "\" undeclared");
      }
      appendUtf8(out, code);
      i = semi + 1;
    } else if (c == '\r') {
      out += attribute ? ' ' : '\n';
      i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
    } else if (c < 0x20) {
      if (c != '\t' && c != '\n') return fail("a control character");
      out += attribute ? ' ' : char(c);
      ++i;
    } else if (c < 0x80) {
      if (attribute && c == '<') return fail("\"<\" in an attribute");
      out += char(c);
      ++i;
    } else {
      size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
      if (n == 0 || c > 0xF4 || i + n > raw.size()) return fail("a text that is not UTF-8");
      uint32_t code = c & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) {
        uint8_t b = uint8_t(raw[i + k]);
        if ((b & 0xC0) != 0x80) return fail("a text that is not UTF-8");
        code = (code << 6) | (b & 0x3F);
      }
      static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
      if (code < kLeast[n] || !xmlChar(code)) return fail("a text that is not UTF-8");
      out.append(raw.substr(i, n));
      i += n;
    }
  }
  return true;
}

// The name and attributes of a start tag (between "<" and ">", any final "/" gone).
bool Scanner::parseTag(std::string_view tag, std::string_view& name) {
  size_t i = 0;
  while (i < tag.size() && nameChar(tag[i])) ++i;
  name = tag.substr(0, i);
  if (name.empty() || (uint8_t(name[0]) < 0x80 && !((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z') && name[0] != '_' && name[0] != ':'))
    return fail("a tag without a sound name");
  m_attrs.clear();
  m_decoded.clear();
  m_attrBytes.clear();
  auto blank = [&](size_t k) { return k < tag.size() && (tag[k] == ' ' || tag[k] == '\t' || tag[k] == '\n' || tag[k] == '\r'); };
  while (i < tag.size()) {
    if (!blank(i)) return fail("attributes not apart in <" + std::string(name) + ">");
    while (blank(i)) ++i;
    if (i == tag.size()) break;
    size_t n0 = i;
    while (i < tag.size() && nameChar(tag[i])) ++i;
    std::string_view an = tag.substr(n0, i - n0);
    while (blank(i)) ++i;
    if (an.empty() || i >= tag.size() || tag[i] != '=') return fail("an attribute without its value in <" + std::string(name) + ">");
    ++i;
    while (blank(i)) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return fail("an attribute not quoted in <" + std::string(name) + ">");
    size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) return fail("an attribute not quoted in <" + std::string(name) + ">");
    std::string_view raw = tag.substr(i + 1, close - i - 1);
    i = close + 1;
    if (an.substr(0, 5) == "xmlns" && (an.size() == 5 || an[5] == ':')) continue;  // declarations are no attributes
    if (plain(raw, kBytes.specialInValue)) {
      m_attrs.push_back({localName(an), raw});
    } else {
      size_t at = m_attrBytes.size();
      if (!decode(raw, m_attrBytes, true)) return false;
      m_decoded.emplace_back(m_attrs.size(), at);
      m_attrs.push_back({localName(an), {}});
    }
  }
  for (size_t k = 0; k < m_decoded.size(); ++k) {
    auto [which, at] = m_decoded[k];
    size_t end = k + 1 < m_decoded.size() ? m_decoded[k + 1].second : m_attrBytes.size();
    m_attrs[which].value = std::string_view(m_attrBytes).substr(at, end - at);
  }
  return true;
}

template <typename Sink>
bool Scanner::run(Sink& sink) {
  std::string open;  // the names of the elements open, as written, one after the other
  std::vector<size_t> openAt;
  bool rootSeen = false;
  while (!sink.done()) {
    if (m_pos == m_buf.size()) {
      if (m_part.eof()) {
        if (!rootSeen || !openAt.empty()) return fail("premature end of document");
        return true;
      }
      if (!more()) return false;
      continue;
    }
    if (m_buf[m_pos] != '<') {
      size_t lt = m_buf.find('<', m_pos + m_scanned);
      if (lt == std::string::npos) {
        if (!m_part.eof()) {
          m_scanned = m_buf.size() - m_pos;
          if (!more()) return false;
          continue;
        }
        lt = m_buf.size();
      }
      m_scanned = 0;
      std::string_view raw(m_buf.data() + m_pos, lt - m_pos);
      m_pos = lt;
      if (openAt.empty()) {
        for (char c : raw)
          if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return fail("text outside the document's element");
      } else if (plain(raw)) {
        if (!sink.text(raw)) return false;
      } else {
        m_text.clear();
        if (!decode(raw, m_text, false) || !sink.text(m_text)) return false;
      }
      continue;
    }
    bool bad = false;
    size_t end = tagEnd(bad);
    if (bad) return fail("a \"<\" inside a tag");
    if (end == std::string::npos) {
      if (m_part.eof()) return fail("premature end of document");
      if (!more()) return false;
      continue;
    }
    std::string_view tag(m_buf.data() + m_pos + 1, end - m_pos - 1);
    m_pos = end + 1;
    if (tag.empty()) return fail("an empty tag");
    if (tag[0] == '?') {
      if (tag.size() < 2 || tag.back() != '?') return fail("a declaration without its end");
      continue;
    }
    if (tag[0] == '!') return fail("holds a comment, CDATA section or declaration");
    if (tag[0] == '/') {
      std::string_view name = tag.substr(1);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\n' || name.back() == '\r'))
        name.remove_suffix(1);
      if (openAt.empty() || !is(std::string_view(open).substr(openAt.back()), name))
        return fail("</" + std::string(name) + "> closes no element open");
      open.resize(openAt.back());
      openAt.pop_back();
      if (!sink.end(localName(name))) return false;
      continue;
    }
    bool empty = tag.back() == '/';
    if (empty) tag.remove_suffix(1);
    std::string_view name;
    if (!parseTag(tag, name)) return false;
    if (openAt.empty() && rootSeen) return fail("content after the document's element");
    rootSeen = true;
    if (!sink.start(localName(name), m_attrs)) return false;
    if (empty) {
      if (!sink.end(localName(name))) return false;
    } else {
      if (openAt.size() >= kMaxDepth) return fail("elements nested deeper than " + std::to_string(kMaxDepth));
      openAt.push_back(open.size());
      open.append(name);
    }
  }
  return true;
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
std::string textTooLong(const Part& p) {
  return "part " + p.name() + " holds a cell text longer than " + std::to_string(kMaxTextBytes >> 20) + " MiB";
}

class SheetParser {
 public:
  SheetParser(Part& p, SheetData& out, const std::vector<uint32_t>& styleFormat, SharedCount& shared)
      : m_part(p), m_out(out), m_styleFormat(styleFormat), m_shared(shared) {}
  bool start(std::string_view name, const std::vector<Attribute>& attrs);
  bool text(std::string_view s);
  bool end(std::string_view name);
  bool done() const { return m_done; }

 private:
  bool commit();
  bool fail(std::string why) { return m_part.fail(std::move(why)); }

  Part& m_part;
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
bool runStreaming(Part& p, Sink& sink) {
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
  SharedStrings(Part& p, SheetData& out, SharedCount& count) : m_part(p), m_out(out), m_count(count) {}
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
  Part& m_part;
  SheetData& m_out;
  SharedCount& m_count;
  std::string m_text, m_scratch;
  bool m_inT = false;
  int m_phonetic = 0;
};

// A big part (a sheet, the shared texts) through the scanner, or through the streaming reader
// when it is not in UTF-8.
template <typename Sink>
bool readBigPart(Part& p, Sink& sink, std::string& error) {
  Scanner scanner(p);
  bool ok = p.open();
  if (ok) p.readAhead();
  ok = ok && scanner.begin();
  if (ok && scanner.utf8()) {
    ok = scanner.run(sink);
  } else if (ok) {
    p.prime(scanner.buffered());
    ok = runStreaming(p, sink);
  }
  ok = ok && p.drain();
  if (!ok) error = p.error();
  return ok;
}

bool readSharedStrings(const Zip& zip, const std::string& part, SheetData& out, SharedCount& count,
                       std::string& error) {
  Part p(zip, part, kMaxPartBytes);
  SharedStrings sink(p, out, count);
  bool ok = readBigPart(p, sink, error);
  count.grew(out.shared.size());
  return ok;
}

bool readSheet(const Zip& zip, const std::string& part, SheetData& out, const std::vector<uint32_t>& styleFormat,
               SharedCount& shared, std::string& error) {
  Part p(zip, part, kMaxPartBytes);
  SheetParser parser(p, out, styleFormat, shared);
  return readBigPart(p, parser, error);
}

// The shared strings and the sheet read side by side, each from its own handle on the package
// (libzip reads one archive from one thread): the two big parts cost the longer of the two
// instead of both. The outcome is the one of reading them one after the other: a failure of the
// shared strings is the workbook's reason, whatever the sheet held.
bool readSharedAndSheet(const std::string& path, const Zip& zip, const std::string& shared, const std::string& sheet,
                        SheetData& out, const std::vector<uint32_t>& styleFormat, std::string& error) {
  auto oneAfterTheOther = [&] {
    SharedCount count;
    return readSharedStrings(zip, shared, out, count, error) && readSheet(zip, sheet, out, styleFormat, count, error);
  };
  // The second handle opens the file this one has open (a name could meanwhile name another).
  Zip own;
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
  Zip zip;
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
