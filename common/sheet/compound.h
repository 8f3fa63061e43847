// The compound file container of .xls workbooks: finds one stream by name and reads it whole,
// checking the structure on the way (sectors inside the file, chains that end, sizes that fit).
// The file is read through its descriptor, a run of sectors at a time, never held whole: what is
// kept is the stream, the sector table and the directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlm::sheet {

class CompoundFile {
 public:
  // Reads the header, the sector table and the directory of the open file `fd` of `size` bytes
  // (the descriptor stays the caller's). Fails with a reason when the container is unsound.
  bool open(int fd, uint64_t size, std::string& error);
  // True when the directory holds a stream of that name (compared without regard to case).
  bool has(std::string_view name) const;
  // The stream `name`. Fails with a reason when the directory holds no such stream or more than
  // one, or when its sectors do not hold together.
  bool read(std::string_view name, std::string& stream, std::string& error);

 private:
  struct Entry {
    std::string name;  // ASCII letters lowered; other characters as "?"
    int type = 0;      // 1 storage, 2 stream, 5 root
    uint32_t start = 0;
    uint64_t size = 0;
  };
  bool readAt(uint64_t offset, size_t n, char* to) const;
  bool sectors(uint32_t first, uint32_t count, std::string& out) const;  // zeros past the file's end
  bool chain(uint32_t start, const std::vector<uint32_t>& table, size_t count, std::vector<uint32_t>& out,
             std::string& error) const;
  bool loadMini(std::string& error);
  bool readEntry(const Entry& e, std::string& out, std::string& error);

  int m_fd = -1;
  uint64_t m_size = 0;
  size_t m_sectorSize = 512, m_sectors = 0;
  int m_version = 3;
  std::vector<uint32_t> m_fat, m_miniFat, m_miniChain;  // m_miniChain: the sectors of the mini stream
  bool m_miniLoaded = false;
  uint32_t m_firstMiniFat = 0;
  std::vector<Entry> m_entries;  // the root first, then the storages and streams (empty entries left out)
};

}  // namespace vlm::sheet
