/*
 * Finds the tags in a buffered UTF-8 part and checks and decodes what they hold, for the loop in
 * run(). begin() fills the buffer and settles the encoding; then tagEnd() looks for the end of a
 * tag, more() drops the bytes handed on and reads further when it is not there yet, and parseTag()
 * splits a complete tag, calling decode() for values that are not plain. Attribute views point
 * into m_buf or m_attrBytes, so they hold only until the next more() or parseTag().
 */
#include "common/sheet/scanner.h"

#include <cctype>
#include <charconv>
#include <system_error>

#include "common/sheet/utf8.h"

namespace vlm::sheet {
namespace {

bool nameChar(char c) { return !kBytes.endsName[uint8_t(c)]; }

bool xmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

bool Scanner::begin() {
  // One read may append few bytes or none after screening, so it repeats until there is enough to
  // look for a byte order mark and a declaration.
  while (m_buf.size() < 256 && !m_part.eof())
    if (!m_part.read(m_buf)) return false;
  std::string_view head(m_buf);
  // A UTF-8 mark is skipped by moving m_pos. A zero byte among the first four, or a UTF-16 mark,
  // means another encoding, and m_pos stays at 0.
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
      // A declaration that names no encoding leaves m_utf8 true, while one whose value is not
      // properly quoted gives an empty enc and turns it false.
      m_utf8 = enc == "utf-8" || enc == "utf8";
    }
  }
  return true;
}

// Moves the unread bytes to the front, which invalidates positions and views into m_buf; m_scanned
// survives because it counts from m_pos. True does not promise that bytes were added.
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
      // A ">" inside quotes does not end the tag, but a "<" there is refused, even before the
      // closing quote has arrived.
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
  // With m_pos 10 and 30 bytes buffered this is 19. After more() the old bytes number 20 and m_pos
  // is 0, so the next call resumes at 0 + 1 + 19 = 20, the first new byte.
  m_scanned = n - m_pos - 1;
  return std::string_view::npos;
}

// `raw` with its entities resolved and line ends made "\n" (in an attribute, blanks made spaces),
// appended to `out`; false when it is not sound.
bool Scanner::decode(std::string_view raw, std::string& out, bool attribute) {
  for (size_t i = 0; i < raw.size();) {
    uint8_t c = uint8_t(raw[i]);
    if (c == '&') {
      size_t semi = raw.find(';', i);
      // A text reaches this function only once its end is known, so an entity is not cut by a
      // chunk border. The limit also keeps a stray "&" from pairing with a far-off ";".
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
        // The digits must be used up entirely: "#x41" gives "A", while "#12z", a number too big
        // for 32 bits and "#0" are refused.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !xmlChar(code))
          return fail("character reference \"" + std::string(e) + "\"");
      } else {
        return fail("entity \"" + std::string(e) + "\" undeclared");
      }
      appendUtf8(out, code);
      i = semi + 1;
    } else if (c == '\r') {
      out += attribute ? ' ' : '\n';
      // A "\r\n" pair counts as one line end, so both bytes are passed over for the one character
      // written.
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
      // The mask strips the length bits of the lead byte. For C3 A9, n is 2 and the mask 1F,
      // leaving 3; the next byte adds 29, which makes E9.
      uint32_t code = c & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) {
        uint8_t b = uint8_t(raw[i + k]);
        if ((b & 0xC0) != 0x80) return fail("a text that is not UTF-8");
        code = (code << 6) | (b & 0x3F);
      }
      static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
      // The least value for each length refuses overlong forms: C0 80 decodes to 0, below 80.
      // xmlChar() refuses encoded surrogates.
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
  // Setting bit 0x20 folds ASCII capitals to small letters for the test; bytes from 0x80 up are
  // let through unchecked.
  if (name.empty() || (uint8_t(name[0]) < 0x80 && !((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z') &&
                       name[0] != '_' && name[0] != ':'))
    return fail("a tag without a sound name");
  m_attrs.clear();
  m_decoded.clear();
  m_attrBytes.clear();
  auto blank = [&](size_t k) {
    return k < tag.size() && (tag[k] == ' ' || tag[k] == '\t' || tag[k] == '\n' || tag[k] == '\r');
  };
  while (i < tag.size()) {
    if (!blank(i)) return fail("attributes not apart in <" + std::string(name) + ">");
    while (blank(i)) ++i;
    if (i == tag.size()) break;
    size_t n0 = i;
    while (i < tag.size() && nameChar(tag[i])) ++i;
    std::string_view an = tag.substr(n0, i - n0);
    while (blank(i)) ++i;
    if (an.empty() || i >= tag.size() || tag[i] != '=')
      return fail("an attribute without its value in <" + std::string(name) + ">");
    ++i;
    while (blank(i)) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
      return fail("an attribute not quoted in <" + std::string(name) + ">");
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
      // Only the offset is kept for now, since m_attrBytes may move as later values are appended
      // and would leave a view dangling.
      m_decoded.emplace_back(m_attrs.size(), at);
      m_attrs.push_back({localName(an), {}});
    }
  }
  for (size_t k = 0; k < m_decoded.size(); ++k) {
    auto [which, at] = m_decoded[k];
    // A value ends where the next decoded one begins. With offsets 0 and 5 and 9 bytes in all, the
    // first takes bytes 0 to 4 and the second 5 to 8.
    size_t end = k + 1 < m_decoded.size() ? m_decoded[k + 1].second : m_attrBytes.size();
    m_attrs[which].value = std::string_view(m_attrBytes).substr(at, end - at);
  }
  return true;
}

}  // namespace vlm::sheet
