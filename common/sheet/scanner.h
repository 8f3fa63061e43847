// The scanner of the two big parts of an .xlsx, the sheet and the shared strings: QXmlStreamReader
// spends about two seconds per million cells building tokens, almost all of which the sheet never
// looks at (docs/SHEETS.md). It takes a part in UTF-8 (what the writers put there; another
// encoding goes to the streaming reader, xmlstream.h) and refuses what is not sound XML as far as
// a sheet goes: tags that do not nest, unquoted attributes, entities other than XML's own, texts
// that are not UTF-8 or hold control characters, elements nested deeper than kMaxDepth, a
// document cut short. Texts and attributes come with their entities resolved. Used through
// readBigPart (xmlstream.h) by the readers of the sheet (sheetpart.cpp) and of the shared strings
// (sharedstrings.cpp).
//
// What it keeps: the bytes read from the part and not yet handed on (m_buf from m_pos), and how far
// the token at m_pos has been looked at (m_scanned, m_quote), so that a token that comes in over
// many chunks is scanned once. Whatever the chunks, the sink is handed the same elements,
// attributes and texts, and a refusal is the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/sheet/chunksource.h"
#include "common/sheet/sheetdata.h"

namespace vlm::sheet {

struct Attribute {
  std::string_view name;   // local name
  std::string_view value;  // entities resolved
};

// Element and attribute names are short: compared inline, not through string_view::compare.
inline bool is(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

inline std::string_view localName(std::string_view qualified) {
  size_t colon = qualified.rfind(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Byte classes of the scanner: bytes that end a name, bytes that need decode().
struct ByteClasses {
  bool endsName[256] = {};
  bool special[256] = {};         // in a text
  bool specialInValue[256] = {};  // in an attribute value: blanks become spaces, "<" is refused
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
inline constexpr ByteClasses kBytes;

// True when `raw` holds nothing for decode() to do.
inline bool plain(std::string_view raw, const bool (&special)[256] = kBytes.special) {
  for (char ch : raw)
    if (special[uint8_t(ch)]) return false;
  return true;
}

// A Sink takes the part's content, each call false to stop at a failure (kept by the source):
//   bool start(std::string_view localName, const std::vector<Attribute>& attributes);
//   bool text(std::string_view utf8);
//   bool end(std::string_view localName);
//   bool done() const;  // true once the sink needs no more of the part
class Scanner {
 public:
  explicit Scanner(ChunkSource& source) : m_part(source) {}
  // Reads the first chunk; false at a failure. utf8() then tells whether this scanner takes it.
  bool begin();
  bool utf8() const { return m_utf8; }
  const std::string& buffered() const { return m_buf; }
  // Runs the part through the sink to its end or until the sink is done.
  template <typename Sink>
  bool run(Sink& sink);

 private:
  bool fail(const std::string& why) { return m_part.fail("part " + m_part.name() + ": " + why); }
  bool more();
  size_t tagEnd(bool& bad);
  bool decode(std::string_view raw, std::string& out, bool attribute);
  bool parseTag(std::string_view tag, std::string_view& name);

  ChunkSource& m_part;
  std::string m_buf;
  size_t m_pos = 0;
  size_t m_scanned = 0;  // bytes of the token at m_pos already looked at
  char m_quote = 0;      // the quote open in the tag at m_pos
  bool m_utf8 = true;
  std::string m_text, m_attrBytes;
  std::vector<Attribute> m_attrs;
  std::vector<std::pair<size_t, size_t>> m_decoded;  // attributes whose value lies in m_attrBytes
};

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

}  // namespace vlm::sheet
