// The screening of a part's bytes as they come out of the zip, before any XML reader sees them:
// comments and processing instructions are left out and CDATA sections handed on as escaped
// text, so that neither reader ever meets (or holds) one; a DOCTYPE (and so any entity
// declaration) is refused, and so is a run of more than kMaxToken bytes without a "<": the
// streaming reader holds a token whole, so one endless token would cost memory and time beyond all
// measure. A part in UTF-16 is screened only: a comment, CDATA section or declaration in it is
// refused. Used by the part stream (partstream.h), one screen a part.
//
// What it keeps between two chunks: where the bytes are (text, or inside a comment, CDATA section
// or instruction), the bytes held back because the next chunk tells what they are (a "<" that may
// start "<!--"), and the bytes since the last "<".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vlm::sheet {

class PartScreen {
 public:
  static constexpr size_t kMaxToken = 4u << 20;
  explicit PartScreen(std::string partName) : m_name(std::move(partName)) {}
  // Appends `chunk`, screened, to `to`; `eof`: it is the last (perhaps empty) chunk of the part.
  // False at a refusal, with the reason in error().
  bool feed(std::string_view chunk, bool eof, std::string& to);
  const std::string& error() const { return m_error; }

 private:
  enum class In { Text, Comment, CData, Instruction };
  bool filter(std::string_view chunk, std::string& to);
  static size_t special(std::string_view data, size_t from);
  bool text(std::string_view s, std::string& to);
  bool cdata(std::string_view s, std::string& to);
  bool screenUtf16(std::string_view chunk, std::string& to);
  bool fail(std::string why);

  const std::string m_name;  // for the reasons
  std::string m_held;
  In m_in = In::Text;
  size_t m_sinceLt = 0, m_tags = 0;
  bool m_afterLt = false, m_first = true, m_utf16 = false, m_sawTag = false;
  bool m_eof = false;
  std::string m_error;
};

}  // namespace vlm::sheet
