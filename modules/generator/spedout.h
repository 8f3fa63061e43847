// The SPED text file of the Block K generation: how stored fields become field texts (code,
// name, number, count rules), how a line is put together, where lines go (a sink that counts
// them per register and block), and the output file that only replaces the file of its path
// when the run completes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/records/seqfiles.h"
#include "common/records/status.h"

namespace vlm::generator::spedout {

// The stored text up to its first blank; nothing when it starts with one.
std::string codeField(std::string_view stored);
// The stored text up to its first pair of blanks; single blanks inside stay.
std::string nameField(std::string_view stored);
// The stored text without its trailing blanks (item and participant codes).
std::string trimmedCode(std::string_view stored);
// A field text as the file may carry it: "|", CR and LF become blanks.
std::string clean(std::string_view text);
// An unsigned value with `decimals` implied decimals: no leading zeros ("0" when the integer
// part is zero), a decimal comma and every decimal, no grouping. Wide values are written whole.
std::string number(unsigned __int128 value, int decimals);
inline std::string number(int64_t value, int decimals) {
  return number(static_cast<unsigned __int128>(value < 0 ? 0 : value), decimals);
}
// A line count: six digits with leading zeros, more digits when it needs them.
std::string count(int64_t n);
// YYYYMMDD as DDMMYYYY.
std::string dmy(std::string_view yyyymmdd);
// The layout version (COD_VER) of a period's year: 015 for 2021 ... 020 for 2026.
std::string layoutVersion(int year);

// One line: "|", the register type, each field after a "|" (cleaned), then "|" CR LF.
class Line {
 public:
  explicit Line(std::string_view reg);
  // Begins the line again, as a new line of `reg`.
  Line& restart(std::string_view reg);
  Line& field(std::string_view text);
  // A number field, as number() writes it.
  Line& number(unsigned __int128 value, int decimals);
  Line& number(int64_t value, int decimals) {
    return number(static_cast<unsigned __int128>(value < 0 ? 0 : value), decimals);
  }
  // Several empty fields.
  Line& empty(int n = 1);
  const std::string& reg() const { return m_reg; }
  // The line without its closing "|" CR LF, and with it.
  std::string_view text() const { return {m_room.data(), m_size}; }
  std::string_view bytes() const { return {m_room.data(), m_size + kEnd.size()}; }

 private:
  static constexpr std::string_view kEnd = "|\r\n";
  // Room for `n` more bytes of the line and its closing bytes; where they go.
  char* grow(size_t n) {
    size_t need = m_size + n + kEnd.size();
    if (need > m_room.size()) m_room.resize(std::max(need + 64, 2 * m_room.size()));
    char* at = m_room.data() + m_size;
    m_size += n;
    return at;
  }
  // Puts the closing bytes after the line (they are always there, so bytes() is a view).
  void close() { std::memcpy(m_room.data() + m_size, kEnd.data(), kEnd.size()); }

  std::string m_reg;
  std::string m_room;  // the line is its first m_size bytes; a line that is made again keeps the room
  size_t m_size = 0;
};

// Where the lines of a run go; counts them per register type and per block as they pass, for
// the closing lines and the 9900 list.
class LineSink {
 public:
  LineSink() = default;
  LineSink(const LineSink&) = delete;  // it points into its own counts
  LineSink& operator=(const LineSink&) = delete;
  virtual ~LineSink() = default;
  // Puts the line's bytes and counts it under its register type and its block.
  void write(const Line& line);
  int64_t count(std::string_view reg) const;
  // Lines of a block so far ('0', 'H', 'K', '9' ...).
  int64_t block(char b) const;
  int64_t lines() const { return m_lines; }

 protected:
  virtual void put(std::string_view bytes) = 0;
  void resetCounts();

 private:
  std::map<std::string, int64_t, std::less<>> m_counts;
  std::string m_lastReg;
  int64_t* m_last = nullptr;  // the count of m_lastReg
  std::array<int64_t, 256> m_blocks{};
  int64_t m_lines = 0;
};

// The lines kept in memory, each as its bytes (CR LF included).
class LineList : public LineSink {
 public:
  const std::vector<std::string>& written() const { return m_written; }

 protected:
  void put(std::string_view bytes) override { m_written.emplace_back(bytes); }

 private:
  std::vector<std::string> m_written;
};

// The output file TARNEL. It is written under the target path plus ".part" and renamed over
// the target only by commit(), so a stopped or failed run leaves the previous file as it was
// and no temporary beside it.
class SpedFile : public LineSink {
 public:
  SpedFile() = default;
  // Not committed: the temporary file goes, however the run ended (stopped, failed, thrown out).
  ~SpedFile() override { discard(); }

  // Creates the temporary file beside `systemPath` and zeroes the counts.
  Status open(std::string_view systemPath);

  // Closes and renames over the target; the first failure of the run's writes, the close or
  // the rename ("30" and the like); the temporary file is gone either way.
  Status commit();
  // Closes and removes the temporary file; the target is not touched.
  void discard();
  bool isOpen() const { return m_file.isOpen(); }
  const std::string& path() const { return m_path; }

 protected:
  void put(std::string_view bytes) override;

 private:
  ByteFile m_file;
  std::string m_path;      // the target, as a system path
  std::string m_tempPath;  // local
  Status m_error;
};

}  // namespace vlm::generator::spedout
