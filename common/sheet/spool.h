// Bytes written once, front to back, and read back anywhere: the cells and shared texts of a
// sheet as the readers leave them. Small spools stay in memory; a big one moves to an unlinked
// temporary file, so that a sheet of any size costs a bounded amount of memory. Inside the sheet
// layer only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlm::sheet {

class Spool {
 public:
  Spool() = default;
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  void append(std::string_view bytes);
  // After the last append: false when the bytes could not all be written (a full disk).
  bool finish();
  uint64_t size() const { return m_size; }
  // Copies `n` bytes at `at` into `out`; false when they are not all there (or the file fails).
  bool read(uint64_t at, size_t n, char* out) const;
  // The same as a view: inside one block it points into the spool, otherwise into `scratch`.
  bool view(uint64_t at, size_t n, std::string& scratch, std::string_view& out) const;

  static constexpr size_t kInMemory = 1 << 20;  // bytes kept in memory before the spool moves to a file

 private:
  bool flush() const;
  const char* block(uint64_t index) const;

  static constexpr size_t kBlock = 1 << 15;
  static constexpr size_t kBlocks = 8;

  mutable std::string m_memory;    // the whole spool while small; then the bytes not yet written out
  mutable uint64_t m_written = 0;  // bytes in the file
  uint64_t m_size = 0;
  int m_fd = -1;
  bool m_noFile = false;          // no temporary file could be made: the spool stays in memory
  mutable bool m_broken = false;  // a write failed
  struct Cached {
    uint64_t index = UINT64_MAX;
    uint64_t used = 0;
    std::string bytes;
  };
  mutable std::vector<Cached> m_cache;
  mutable uint64_t m_clock = 0;
  mutable size_t m_last = 0;  // the block read last
};

}  // namespace vlm::sheet
