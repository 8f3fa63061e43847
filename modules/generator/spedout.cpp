#include "modules/generator/spedout.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include "common/records/paths.h"
#include "common/text/numbers.h"
#include "common/text/text.h"

namespace vlm::generator::spedout {

std::string codeField(std::string_view stored) { return std::string(stored.substr(0, stored.find(' '))); }

std::string nameField(std::string_view stored) { return std::string(stored.substr(0, stored.find("  "))); }

std::string trimmedCode(std::string_view stored) { return std::string(rtrim(stored)); }

namespace {

// A byte as a field carries it: "|", CR and LF become blanks.
char fieldByte(char c) { return c == '|' || c == '\r' || c == '\n' ? ' ' : c; }

// The decimal digits of `value`, in `buf`.
std::string_view digitsOf(unsigned __int128 value, char (&buf)[40]) {
  char* end = buf + sizeof buf;  // the 39 digits of the widest value
  char* p = end;
  // The digits past 64 bits by 128-bit division, the rest (all of most values) in 64 bits.
  while (value > UINT64_MAX) {
    *--p = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  }
  char low[20];  // the digits of a 64-bit value
  size_t lowDigits = static_cast<size_t>(std::to_chars(low, low + sizeof low, static_cast<uint64_t>(value)).ptr - low);
  p -= lowDigits;
  std::memcpy(p, low, lowDigits);
  return std::string_view(p, static_cast<size_t>(end - p));
}

// The length of number()'s text of these digits.
size_t numberLength(std::string_view digits, int decimals) {
  if (decimals <= 0) return digits.size();
  const size_t d = static_cast<size_t>(decimals);
  return digits.size() <= d ? d + 2 : digits.size() + 1;
}

// number()'s text of these digits, numberLength() bytes at `out`.
void putNumber(std::string_view digits, int decimals, char* out) {
  if (decimals > 0) {
    const size_t d = static_cast<size_t>(decimals);
    if (digits.size() <= d) {
      *out++ = '0';
      *out++ = ',';
      std::memset(out, '0', d - digits.size());
      out += d - digits.size();
    } else {
      size_t whole = digits.size() - d;
      std::memcpy(out, digits.data(), whole);
      out += whole;
      *out++ = ',';
      digits.remove_prefix(whole);
    }
  }
  std::memcpy(out, digits.data(), digits.size());
}

}  // namespace

std::string clean(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fieldByte(c);
  return out;
}

std::string number(unsigned __int128 value, int decimals) {
  char buf[40];
  std::string_view digits = digitsOf(value, buf);
  std::string out(numberLength(digits, decimals), '0');
  putNumber(digits, decimals, out.data());
  return out;
}

std::string count(int64_t n) {
  std::string s = std::to_string(n < 0 ? 0 : n);
  return s.size() < 6 ? std::string(6 - s.size(), '0') + s : s;
}

std::string dmy(std::string_view yyyymmdd) {
  std::string d = pad(yyyymmdd, 8);
  return d.substr(6, 2) + d.substr(4, 2) + d.substr(0, 4);
}

std::string layoutVersion(int year) {
  // One layout a year: 015 was the layout of 2021.
  return zoned(std::clamp(year - 2006, 2, 999), 3);
}

Line::Line(std::string_view reg) { restart(reg); }

Line& Line::restart(std::string_view reg) {
  m_reg.assign(reg);
  m_size = 0;
  char* out = grow(1 + reg.size());
  *out = '|';
  std::memcpy(out + 1, reg.data(), reg.size());
  close();
  return *this;
}

Line& Line::field(std::string_view text) {
  // A text inside the line's own room would move as the room grows.
  std::less<const char*> before;
  if (!text.empty() && !before(text.data(), m_room.data()) && before(text.data(), m_room.data() + m_room.size()))
    return field(std::string(text));
  char* out = grow(1 + text.size());
  *out++ = '|';
  for (char c : text) *out++ = fieldByte(c);
  close();
  return *this;
}

Line& Line::number(unsigned __int128 value, int decimals) {
  char buf[40];
  std::string_view digits = digitsOf(value, buf);
  size_t length = numberLength(digits, decimals);
  char* out = grow(1 + length);
  *out = '|';
  putNumber(digits, decimals, out + 1);
  close();
  return *this;
}

Line& Line::empty(int n) {
  size_t count = static_cast<size_t>(std::max(n, 0));
  std::memset(grow(count), '|', count);
  close();
  return *this;
}

void LineSink::write(const Line& line) {
  // The count of the register before is kept at hand: lines come in runs of one register.
  put(line.bytes());
  if (!m_last || line.reg() != m_lastReg) {
    m_lastReg = line.reg();
    m_last = &m_counts[m_lastReg];
  }
  ++*m_last;
  ++m_blocks[static_cast<unsigned char>(line.reg().empty() ? ' ' : line.reg()[0])];
  ++m_lines;
}

int64_t LineSink::count(std::string_view reg) const {
  auto it = m_counts.find(reg);
  return it == m_counts.end() ? 0 : it->second;
}

int64_t LineSink::block(char b) const { return m_blocks[static_cast<unsigned char>(b)]; }

void LineSink::resetCounts() {
  m_counts.clear();
  m_last = nullptr;
  m_blocks.fill(0);
  m_lines = 0;
}

Status SpedFile::open(std::string_view systemPath) {
  m_path = std::string(rtrim(systemPath));
  resetCounts();
  m_error = st::kOk;
  m_tempPath.clear();
  Status s = m_file.OpenByteFile(m_path + ".part");
  if (s.ok()) m_tempPath = m_file.localPath();
  else m_error = s;
  return s;
}

void SpedFile::put(std::string_view bytes) {
  Status s = m_file.WriteBytes(bytes);
  if (!s.ok() && m_error.ok()) m_error = s;
}

Status SpedFile::commit() {
  Status s = m_file.CloseByteFile();
  if (m_error.ok() && !s.ok()) m_error = s;
  if (m_error.ok()) {
    std::error_code ec;
    std::filesystem::rename(m_tempPath, localPath(m_path), ec);
    if (ec) m_error = ec == std::errc::permission_denied ? st::kNoPermission : st::kUnreachable;
  }
  if (!m_error.ok() && !m_tempPath.empty()) std::remove(m_tempPath.c_str());
  m_tempPath.clear();
  return m_error;
}

void SpedFile::discard() {
  if (m_file.isOpen()) static_cast<void>(m_file.CloseByteFile());  // the temporary goes whatever the close said
  if (!m_tempPath.empty()) std::remove(m_tempPath.c_str());
  m_tempPath.clear();
}

}  // namespace vlm::generator::spedout
