/*
 * Screens a part chunk by chunk with a small state machine, appending what passes to the caller's
 * string. feed picks the route at the first chunk: screenUtf16 for UTF-16, filter for the rest.
 * filter alternates between plain text, where special finds the next markup to examine, and a
 * section that is dropped or, for CDATA, escaped by cdata; what it lets through goes by way of
 * text, which keeps the token count. Chunks must come in order, the last with eof set, because
 * state and held bytes carry over.
 */
#include "common/sheet/partscreen.h"

#include <algorithm>
#include <cstring>

namespace vlm::sheet {

bool PartScreen::fail(std::string why) {
  if (m_error.empty()) m_error = std::move(why);
  return false;
}

bool PartScreen::feed(std::string_view chunk, bool eof, std::string& to) {
  m_eof = eof;
  // The encoding is settled once, so the first chunk must hold the opening bytes: a byte order
  // mark, or a zero among the first four, means UTF-16.
  if (m_first) {
    m_first = false;
    m_utf16 = chunk.substr(0, 2) == "\xFF\xFE" || chunk.substr(0, 2) == "\xFE\xFF" ||
              chunk.substr(0, 4).find('\0') != std::string_view::npos;
  }
  return m_utf16 ? screenUtf16(chunk, to) : filter(chunk, to);
}

bool PartScreen::filter(std::string_view chunk, std::string& to) {
  std::string_view data = chunk;
  std::string joined;
  if (!m_held.empty()) {
    joined = m_held + std::string(chunk);
    m_held.clear();
    // The view points into joined, not m_held, so hold can overwrite m_held while data is still in
    // use.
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
      // Nine bytes is the length of "<![CDATA[", the longest opener. starts compares over the
      // shorter length: "<!" could still become a comment and waits, while "<!D" matches nothing
      // and goes on to the refusal.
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
      // Without a terminator in sight, its length less one stays back, as it may be split between
      // chunks: two bytes for "-->", one for "?>".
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
size_t PartScreen::special(std::string_view data, size_t from) {
  size_t bang = data.find('!', from), question = data.find('?', from);
  for (;;) {
    size_t at = std::min(bang, question);
    if (at == std::string_view::npos) return at;
    // In "a!<?x" the "!" at 1 follows an "a", so its cursor moves on; the "?" at 3 follows a "<",
    // giving 2.
    if (at > from && data[at - 1] == '<') return at - 1;
    (at == bang ? bang : question) = data.find(data[at], at + 1);
  }
}

// Text and tags between two of those, counted towards the longest token (bytes since a "<").
bool PartScreen::text(std::string_view s, std::string& to) {
  const void* lt = memrchr(s.data(), '<', s.size());
  if (lt) {
    m_sawTag = true;
    // The bytes after the last "<" carry over to the next call: "<a>xy" leaves 4.
    m_sinceLt = size_t(s.data() + s.size() - static_cast<const char*>(lt)) - 1;
  } else {
    m_sinceLt += s.size();
  }
  if (m_sinceLt > kMaxToken)
    return fail("part " + m_name + " holds a text or tag longer than " + std::to_string(kMaxToken >> 20) + " MiB");
  to.append(s);
  return true;
}

bool PartScreen::cdata(std::string_view s, std::string& to) {
  size_t from = 0;
  for (size_t k = 0; k < s.size(); ++k) {
    const char* entity = s[k] == '<' ? "&lt;" : s[k] == '>' ? "&gt;" : s[k] == '&' ? "&amp;" : nullptr;
    if (!entity) continue;
    // The entities contain no "<", so CDATA content lengthens the current run instead of ending
    // it.
    if (!text(s.substr(from, k - from), to) || !text(entity, to)) return false;
    from = k + 1;
  }
  return text(s.substr(from), to);
}

bool PartScreen::screenUtf16(std::string_view chunk, std::string& to) {
  const char* p = chunk.data();
  const char* end = p + chunk.size();
  while (p < end) {
    if (m_afterLt) {
      while (p < end && *p == '\0') ++p;  // the high bytes of a part in UTF-16
      if (p == end) break;
      // The first "<" may open the XML declaration, so "?" is refused from the second on; m_tags
      // was already raised when this "<" was found.
      if (*p == '!' || (*p == '?' && m_tags > 1))
        return fail("part " + m_name + " in UTF-16 holds a comment, CDATA section or declaration");
      m_afterLt = false;
    }
    const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
    const char* stop = lt ? lt : end;
    // Zero bytes are left out, so an ASCII character counts as one byte here, not two.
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

}  // namespace vlm::sheet
