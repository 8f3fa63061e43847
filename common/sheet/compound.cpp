/*
 * Reads the container in two stages: open() checks the header and loads the sector table (FAT) and
 * the directory, then read() finds a stream by name and gathers its sectors. open() must have
 * succeeded before read() is called, since the later steps index the root entry without asking.
 * Streams below the cutoff come out of the mini stream, whose tables loadMini() loads at the first
 * need and keeps; larger ones come straight from the file's sectors. Both kinds are followed by
 * chain(), which checks the sector numbers before they are used as offsets.
 */
#include "common/sheet/compound.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace vlm::sheet {
namespace {

// The one value that ends a chain properly. Other special marks, such as that of a free sector,
// are larger than any sector number and fail the range check in chain().
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
// A stream of 4095 bytes lies in the mini stream, one of 4096 in ordinary sectors.
constexpr uint32_t kMiniCutoff = 4096;
constexpr size_t kMiniSector = 64;
constexpr size_t kMaxEntries = 65'536;  // a workbook's directory holds a handful
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Little-endian, so the bytes FE FF read as 0xFFFE. The uint8_t casts keep a char with its top bit
// set from spreading its sign; the caller makes sure that both bytes exist.
uint16_t u16(std::string_view s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }
uint32_t u32(std::string_view s, size_t at) { return uint32_t(u16(s, at)) | uint32_t(u16(s, at + 2)) << 16; }

std::string lowered(std::string_view s) {
  std::string out;
  for (char c : s) out += char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// pread may give fewer bytes than asked, so it is repeated until n are read. The end of the file
// counts as a failure, and the descriptor's own position is left alone.
bool CompoundFile::readAt(uint64_t offset, size_t n, char* to) const {
  while (n > 0) {
    ssize_t got = ::pread(m_fd, to, n, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    n -= size_t(got);
    offset += uint64_t(got);
  }
  return true;
}

// Sectors `first` to `first + count - 1` appended to `out`; what lies past the file's end as zeros.
bool CompoundFile::sectors(uint32_t first, uint32_t count, std::string& out) const {
  // The header takes the room of one sector, so with 512-byte sectors sector 0 starts at 512 and
  // sector 3 at 2048. The 64-bit casts come first, or the products could wrap.
  const uint64_t offset = (uint64_t(first) + 1) * m_sectorSize, bytes = uint64_t(count) * m_sectorSize;
  // The comparison guards the unsigned subtraction, which would wrap for an offset past the end.
  const uint64_t have = offset < m_size ? std::min(bytes, m_size - offset) : 0;
  const size_t at = out.size();
  out.resize(at + size_t(bytes));
  if (!readAt(offset, size_t(have), out.data() + at)) return false;
  std::memset(out.data() + at + have, 0, size_t(bytes - have));
  return true;
}

// Follows table from start and lists the sectors in order; a start that is already the end mark
// gives an empty list and true. Sector numbers must be below count, so a list longer than count
// has to repeat one: that finds loops without marking visited sectors. With count 2, 0 -> 1 -> 0
// fails at the third step.
bool CompoundFile::chain(uint32_t start, const std::vector<uint32_t>& table, size_t count, std::vector<uint32_t>& out,
                         std::string& error) const {
  out.clear();
  for (uint32_t s = start; s != kEndOfChain; s = table[s]) {
    // Tested before the loop's step reads table[s]; the table may be shorter than count.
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

// m_fat and m_entries are appended to and not cleared, so an object serves for one open().
bool CompoundFile::open(int fd, uint64_t size, std::string& error) {
  m_fd = fd;
  m_size = size;
  std::string head(512, '\0');
  if (size < 512 || !readAt(0, 512, head.data()) || std::memcmp(head.data(), kSignature, 8) != 0) {
    error = "not a compound file";
    return false;
  }
  m_version = u16(head, 26);
  unsigned shift = u16(head, 30);
  // The rest of the code relies on these fields: 6 stands for mini sectors of 64 bytes, and the
  // cutoff must equal kMiniCutoff.
  if (!((m_version == 3 && shift == 9) || (m_version == 4 && shift == 12)) || u16(head, 28) != 0xFFFE ||
      u16(head, 32) != 6 || u32(head, 56) != kMiniCutoff) {
    error = "compound file: unknown header";
    return false;
  }
  m_sectorSize = size_t(1) << shift;
  if (size <= m_sectorSize) {
    error = "compound file: truncated";
    return false;
  }
  // Rounded up, so a last sector cut short counts: 1300 bytes with 512-byte sectors give (1300 -
  // 512 + 511) / 512 = 2.
  m_sectors = size_t((size - m_sectorSize + m_sectorSize - 1) / m_sectorSize);

  // FAT sectors: 109 listed in the header, the rest in the DIFAT chain. Only those that describe
  // sectors of the file are read: the table of a file claiming more says nothing more.
  const uint32_t fatCount = u32(head, 44);
  if (fatCount > m_sectors) {
    error = "compound file: more FAT sectors than the file holds";
    return false;
  }
  const size_t perSector = m_sectorSize / 4;
  // A FAT entry takes 4 bytes, so a 512-byte sector describes 128 sectors and a file of 1000 needs
  // 8 of them.
  const size_t needed = std::min<size_t>(fatCount, (m_sectors + perSector - 1) / perSector);
  std::vector<uint32_t> fatSectors;
  for (uint32_t i = 0; i < needed && i < 109; ++i) fatSectors.push_back(u32(head, 76 + 4 * i));
  uint32_t difat = u32(head, 68);
  std::string sector;
  for (size_t steps = 0; fatSectors.size() < needed; ++steps) {
    if (difat >= m_sectors || steps >= m_sectors) {
      error = "compound file: broken DIFAT chain";
      return false;
    }
    sector.clear();
    if (!sectors(difat, 1, sector)) {
      error = "compound file: unreadable";
      return false;
    }
    // The last word of a DIFAT sector is the number of the next one, hence i + 1: 127 of 128 words
    // name FAT sectors.
    for (size_t i = 0; i + 1 < perSector && fatSectors.size() < needed; ++i) fatSectors.push_back(u32(sector, 4 * i));
    difat = u32(sector, 4 * (perSector - 1));
  }
  m_fat.reserve(fatSectors.size() * perSector);
  for (uint32_t s : fatSectors) {
    sector.clear();
    if (s >= m_sectors || !sectors(s, 1, sector)) {
      error = "compound file: FAT sector outside the file";
      return false;
    }
    for (size_t i = 0; i < perSector; ++i) m_fat.push_back(u32(sector, 4 * i));
  }

  std::vector<uint32_t> dirChain;
  if (!chain(u32(head, 48), m_fat, m_sectors, dirChain, error)) return false;
  for (uint32_t s : dirChain) {
    sector.clear();
    if (!sectors(s, 1, sector)) break;
    for (size_t at = 0; at + 128 <= sector.size(); at += 128) {
      Entry e;
      e.type = uint8_t(sector[at + 66]);
      // A first entry of type 0 is kept on purpose: the root check below then refuses the file,
      // where skipping it would move a later entry into the root's place.
      if (e.type == 0 && !m_entries.empty()) continue;  // an unused entry
      if (m_entries.size() >= kMaxEntries) {
        error = "compound file: a directory of more than " + std::to_string(kMaxEntries) + " entries";
        return false;
      }
      unsigned nameBytes = u16(sector, at + 64);
      // nameBytes counts the closing null, two bytes that are left out: 10 gives four characters.
      // The limit of 62 keeps a wrong length inside the name field.
      for (unsigned i = 0; i + 2 < nameBytes && i < 62; i += 2) {
        uint16_t ch = u16(sector, at + i);
        e.name += ch < 128 ? char(std::tolower(ch)) : '?';
      }
      e.start = u32(sector, at + 116);
      e.size = m_version == 3 ? u32(sector, at + 120)
                              : uint64_t(u32(sector, at + 120)) | uint64_t(u32(sector, at + 124)) << 32;
      m_entries.push_back(std::move(e));
    }
  }
  // loadMini() and readEntry() use m_entries[0] as the root without a check of their own.
  if (m_entries.empty() || m_entries[0].type != 5) {
    error = "compound file: no root entry";
    return false;
  }
  m_firstMiniFat = u32(head, 60);
  return true;
}

// The mini stream's sectors and its table: only as much of the table as the mini stream needs.
bool CompoundFile::loadMini(std::string& error) {
  if (m_miniLoaded) return true;
  const Entry& root = m_entries[0];
  if (!chain(root.start, m_fat, m_sectors, m_miniChain, error)) return false;
  // Keeps the index into m_miniChain in readEntry() within range.
  if (root.size > uint64_t(m_miniChain.size()) * m_sectorSize) {
    error = "compound file: mini stream shorter than declared";
    return false;
  }
  const size_t miniSectors = size_t(root.size / kMiniSector);
  std::vector<uint32_t> tableSectors;
  if (!chain(m_firstMiniFat, m_fat, m_sectors, tableSectors, error)) return false;
  std::string sector;
  for (uint32_t s : tableSectors) {
    if (m_miniFat.size() >= miniSectors) break;
    sector.clear();
    if (!sectors(s, 1, sector)) break;
    for (size_t i = 0; i + 4 <= sector.size(); i += 4) m_miniFat.push_back(u32(sector, i));
  }
  // Set at the very end, so a load that failed is tried again by the next small stream.
  m_miniLoaded = true;
  return true;
}

bool CompoundFile::readEntry(const Entry& e, std::string& out, std::string& error) {
  out.clear();
  // Refused before room is reserved, so a false size cannot ask for more memory than the file
  // could fill.
  if (e.size > m_size) {
    error = "compound file: stream larger than the file";
    return false;
  }
  std::vector<uint32_t> chained;
  if (e.size < kMiniCutoff) {
    if (!loadMini(error)) return false;
    const size_t miniSectors = size_t(m_entries[0].size / kMiniSector);
    if (!chain(e.start, m_miniFat, miniSectors, chained, error)) return false;
    std::string sector;
    for (uint32_t s : chained) {
      // Mini sector 70 starts at 4480; with 512-byte sectors that is entry 8 of m_miniChain, 384
      // bytes in. 64 divides both sector sizes, so a mini sector never straddles two sectors.
      const uint64_t at = uint64_t(s) * kMiniSector;  // in the mini stream, inside one of its sectors
      const uint32_t big = m_miniChain[size_t(at / m_sectorSize)];
      sector.clear();
      if (!sectors(big, 1, sector)) break;
      out.append(sector, size_t(at % m_sectorSize), kMiniSector);
    }
  } else {
    if (!chain(e.start, m_fat, m_sectors, chained, error)) return false;
    // Whole sectors up to the stream's end, read into room made once: a 256 MiB stream must not
    // grow by doubling.
    const size_t wanted = size_t(std::min<uint64_t>(chained.size(), (e.size + m_sectorSize - 1) / m_sectorSize));
    out.reserve(wanted * m_sectorSize);
    for (size_t i = 0; i < wanted;) {
      // The chain 5, 6, 7, 20 is read as a run of three and a run of one; a run stops at 256
      // sectors.
      size_t run = 1;  // sectors that follow one another are read at once
      while (i + run < wanted && chained[i + run] == chained[i] + run && run < 256) ++run;
      if (!sectors(chained[i], uint32_t(run), out)) break;
      i += run;
    }
  }
  if (out.size() < e.size) {
    error = "compound file: stream shorter than declared";
    return false;
  }
  // Cuts off the unused tail of the last sector.
  out.resize(size_t(e.size));
  return true;
}

// Storages of that name do not count. Two streams of one name give true here, though read()
// refuses them.
bool CompoundFile::has(std::string_view name) const {
  const std::string want = lowered(name);
  for (const Entry& e : m_entries)
    if (e.type == 2 && e.name == want) return true;
  return false;
}

bool CompoundFile::read(std::string_view name, std::string& stream, std::string& error) {
  const Entry* found = nullptr;
  const std::string want = lowered(name);
  for (const Entry& e : m_entries) {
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
  return readEntry(*found, stream, error);
}

}  // namespace vlm::sheet
