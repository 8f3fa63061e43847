/*
 * Writes a text as a quoted transcript string, byte by byte; this works because a Windows-1252
 * character is always one byte, so each can be escaped or converted alone.
 */
#include "common/testing/transcript.h"

#include <cstdio>

#include "common/text/text.h"

namespace vlm::testing {

std::string quote(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    } else {
      out += utf8(std::string_view(&ch, 1));
    }
  }
  return out + "\"";
}

}  // namespace vlm::testing
