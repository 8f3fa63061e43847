#include "common/sheet/compound.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vlm::sheet {
namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kMiniCutoff = 4096;
constexpr size_t kMiniSector = 64;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

uint16_t u16(std::string_view s, size_t at) {
  return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}
uint32_t u32(std::string_view s, size_t at) { return uint32_t(u16(s, at)) | uint32_t(u16(s, at + 2)) << 16; }

struct Entry {
  std::string name;  // ASCII letters lowered; other characters as "?"
  int type = 0;      // 1 storage, 2 stream, 5 root
  uint32_t start = 0;
  uint64_t size = 0;
};

class Container {
 public:
  bool load(std::string_view file, std::string& error);
  bool read(const Entry& e, std::string& out, std::string& error);
  const std::vector<Entry>& entries() const { return m_entries; }

 private:
  bool chain(uint32_t start, const std::vector<uint32_t>& table, size_t count, std::vector<uint32_t>& out,
             std::string& error) const;
  void appendSector(uint32_t s, std::string& out) const;
  bool loadMini(std::string& error);

  std::string_view m_file;
  size_t m_sectorSize = 512, m_sectors = 0;
  int m_version = 3;
  std::vector<uint32_t> m_fat, m_miniFat;
  std::string m_mini;
  bool m_miniLoaded = false;
  uint32_t m_firstMiniFat = kEndOfChain;
  std::vector<Entry> m_entries;
};

bool Container::chain(uint32_t start, const std::vector<uint32_t>& table, size_t count, std::vector<uint32_t>& out,
                      std::string& error) const {
  out.clear();
  for (uint32_t s = start; s != kEndOfChain; s = table[s]) {
    if (s >= table.size() || s >= count) {
      error = "compound file: broken sector chain";
      return false;
    }
    if (out.size() >= count) {
      error = "compound file: sector chain loops";
      return false;
    }
    out.push_back(s);
  }
  return true;
}

void Container::appendSector(uint32_t s, std::string& out) const {
  size_t offset = (size_t(s) + 1) * m_sectorSize;
  size_t have = offset < m_file.size() ? std::min(m_sectorSize, m_file.size() - offset) : 0;
  out.append(m_file.substr(offset < m_file.size() ? offset : m_file.size(), have));
  out.append(m_sectorSize - have, '\0');
}

bool Container::load(std::string_view file, std::string& error) {
  m_file = file;
  if (file.size() < 512 || std::memcmp(file.data(), kSignature, 8) != 0) {
    error = "not a compound file";
    return false;
  }
  m_version = u16(file, 26);
  unsigned shift = u16(file, 30);
  if (!((m_version == 3 && shift == 9) || (m_version == 4 && shift == 12)) || u16(file, 28) != 0xFFFE ||
      u16(file, 32) != 6 || u32(file, 56) != kMiniCutoff) {
    error = "compound file: unknown header";
    return false;
  }
  m_sectorSize = size_t(1) << shift;
  if (file.size() <= m_sectorSize) {
    error = "compound file: truncated";
    return false;
  }
  m_sectors = (file.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize;

  // FAT sectors: 109 listed in the header, the rest in the DIFAT chain.
  uint32_t fatCount = u32(file, 44);
  if (fatCount > m_sectors) {
    error = "compound file: more FAT sectors than the file holds";
    return false;
  }
  std::vector<uint32_t> fatSectors;
  for (uint32_t i = 0; i < fatCount && i < 109; ++i) fatSectors.push_back(u32(file, 76 + 4 * i));
  uint32_t difat = u32(file, 68);
  size_t perDifat = m_sectorSize / 4 - 1;
  for (size_t steps = 0; fatSectors.size() < fatCount; ++steps) {
    if (difat >= m_sectors || steps >= m_sectors) {
      error = "compound file: broken DIFAT chain";
      return false;
    }
    std::string sector;
    appendSector(difat, sector);
    for (size_t i = 0; i < perDifat && fatSectors.size() < fatCount; ++i) fatSectors.push_back(u32(sector, 4 * i));
    difat = u32(sector, 4 * perDifat);
  }
  m_fat.reserve(fatSectors.size() * (m_sectorSize / 4));
  for (uint32_t s : fatSectors) {
    if (s >= m_sectors) {
      error = "compound file: FAT sector outside the file";
      return false;
    }
    std::string sector;
    appendSector(s, sector);
    for (size_t i = 0; i < m_sectorSize / 4; ++i) m_fat.push_back(u32(sector, 4 * i));
  }

  std::vector<uint32_t> dirChain;
  if (!chain(u32(file, 48), m_fat, m_sectors, dirChain, error)) return false;
  std::string dir;
  for (uint32_t s : dirChain) appendSector(s, dir);
  for (size_t at = 0; at + 128 <= dir.size(); at += 128) {
    Entry e;
    unsigned nameBytes = u16(dir, at + 64);
    for (unsigned i = 0; i + 2 < nameBytes && i < 62; i += 2) {
      uint16_t ch = u16(dir, at + i);
      e.name += ch < 128 ? char(std::tolower(ch)) : '?';
    }
    e.type = uint8_t(dir[at + 66]);
    e.start = u32(dir, at + 116);
    e.size = m_version == 3 ? u32(dir, at + 120) : uint64_t(u32(dir, at + 120)) | uint64_t(u32(dir, at + 124)) << 32;
    m_entries.push_back(std::move(e));
  }
  if (m_entries.empty() || m_entries[0].type != 5) {
    error = "compound file: no root entry";
    return false;
  }
  m_firstMiniFat = u32(file, 60);
  return true;
}

bool Container::loadMini(std::string& error) {
  if (m_miniLoaded) return true;
  std::vector<uint32_t> sectors;
  if (!chain(m_firstMiniFat, m_fat, m_sectors, sectors, error)) return false;
  std::string table;
  for (uint32_t s : sectors) appendSector(s, table);
  for (size_t i = 0; i + 4 <= table.size(); i += 4) m_miniFat.push_back(u32(table, i));
  const Entry& root = m_entries[0];
  if (!chain(root.start, m_fat, m_sectors, sectors, error)) return false;
  if (root.size > uint64_t(sectors.size()) * m_sectorSize) {
    error = "compound file: mini stream shorter than declared";
    return false;
  }
  for (uint32_t s : sectors) appendSector(s, m_mini);
  m_mini.resize(size_t(root.size));
  m_miniLoaded = true;
  return true;
}

bool Container::read(const Entry& e, std::string& out, std::string& error) {
  out.clear();
  if (e.size > m_file.size()) {
    error = "compound file: stream larger than the file";
    return false;
  }
  std::vector<uint32_t> sectors;
  if (e.size < kMiniCutoff) {
    if (!loadMini(error) || !chain(e.start, m_miniFat, m_mini.size() / kMiniSector, sectors, error)) return false;
    for (uint32_t s : sectors) out.append(m_mini, size_t(s) * kMiniSector, kMiniSector);
  } else {
    if (!chain(e.start, m_fat, m_sectors, sectors, error)) return false;
    for (uint32_t s : sectors) appendSector(s, out);
  }
  if (out.size() < e.size) {
    error = "compound file: stream shorter than declared";
    return false;
  }
  out.resize(size_t(e.size));
  return true;
}

std::string lowered(std::string_view s) {
  std::string out;
  for (char c : s) out += char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool readCompoundStream(std::string_view file, std::string_view name, std::string& stream, std::string& error) {
  Container c;
  if (!c.load(file, error)) return false;
  const Entry* found = nullptr;
  std::string want = lowered(name);
  for (const Entry& e : c.entries()) {
    if (e.type != 2 || e.name != want) continue;
    // Another reader of the same file might take the other one: refuse rather than guess.
    if (found) {
      error = "compound file: two streams named " + std::string(name);
      return false;
    }
    found = &e;
  }
  if (!found) {
    error = "compound file: no stream named " + std::string(name);
    return false;
  }
  return c.read(*found, stream, error);
}

bool hasCompoundStream(std::string_view file, std::string_view name) {
  Container c;
  std::string error;
  if (!c.load(file, error)) return false;
  std::string want = lowered(name);
  for (const Entry& e : c.entries())
    if (e.type == 2 && e.name == want) return true;
  return false;
}

}  // namespace vlm::sheet
