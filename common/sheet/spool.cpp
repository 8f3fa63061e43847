/*
 * Holds an append-only run of bytes, in memory up to 1 MiB and past that in a temporary file.
 * After the move, m_memory only collects the tail that flush() writes to the end of the file, and
 * reads go through block(), a cache of eight 32 KiB blocks that gives up the least recently used.
 * Reads are const yet change the cache and may flush, so threads sharing a spool need a lock.
 */
#include "common/sheet/spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace vlm::sheet {
namespace {

// An unlinked file in the temporary folder: the system removes it when it is closed, also when the
// program dies. -1 when none can be made (the spool then stays in memory).
int temporaryFile() {
  std::error_code ec;
  std::string path = (std::filesystem::temp_directory_path(ec) / "vlm-sheet-XXXXXX").string();
  if (ec) path = "/tmp/vlm-sheet-XXXXXX";
  int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) unlink(path.c_str());
  return fd;
}

}  // namespace

Spool::~Spool() {
  if (m_fd >= 0) close(m_fd);
}

void Spool::append(std::string_view bytes) {
  if (!m_cache.empty()) {  // a block read before may have grown
    m_cache.clear();
    m_last = 0;
  }
  m_memory.append(bytes);
  m_size += bytes.size();
  if (m_fd < 0 && !m_noFile && m_memory.size() > kInMemory) {
    m_fd = temporaryFile();
    if (m_fd < 0) m_noFile = true;  // no temporary folder: the spool stays in memory
  }
  // Right after the move this writes out everything held so far, so offsets in the file equal
  // offsets in the spool.
  if (m_fd >= 0 && m_memory.size() >= kInMemory) flush();
}

bool Spool::finish() { return flush() && !m_broken; }

bool Spool::flush() const {
  if (m_broken) return false;
  if (m_fd < 0 || m_memory.empty()) return true;
  const char* p = m_memory.data();
  size_t left = m_memory.size();
  while (left > 0) {
    // pwrite may take fewer bytes than asked, so m_written advances by what each call wrote.
    ssize_t n = pwrite(m_fd, p, left, off_t(m_written));
    if (n <= 0) {
      m_broken = true;
      return false;
    }
    p += n;
    left -= size_t(n);
    m_written += uint64_t(n);
  }
  m_memory.clear();
  // One very large append would otherwise leave its buffer allocated for the life of the spool.
  if (m_memory.capacity() > 2 * kInMemory) std::string().swap(m_memory);
  return true;
}

const char* Spool::block(uint64_t index) const {
  if (m_cache.empty()) m_cache.resize(kBlocks);
  // No new stamp is needed here: the block read last already has the highest one.
  if (m_cache[m_last].index == index) return m_cache[m_last].bytes.data();  // reads go on in one block
  Cached* oldest = &m_cache[0];
  for (Cached& c : m_cache) {
    if (c.index == index) {
      c.used = ++m_clock;
      m_last = size_t(&c - m_cache.data());
      return c.bytes.data();
    }
    if (c.used < oldest->used) oldest = &c;
  }
  // The block may reach into the tail still in memory, which has to be in the file before pread.
  if (!flush()) return nullptr;
  oldest->bytes.resize(kBlock);
  uint64_t at = index * kBlock;
  // The last block is usually short: with 40000 bytes written, block 1 holds 7232.
  size_t want = size_t(std::min<uint64_t>(kBlock, m_written - at));
  size_t got = 0;
  while (got < want) {
    ssize_t n = pread(m_fd, oldest->bytes.data() + got, want - got, off_t(at + got));
    if (n <= 0) return nullptr;
    got += size_t(n);
  }
  oldest->index = index;
  oldest->used = ++m_clock;
  m_last = size_t(oldest - m_cache.data());
  return oldest->bytes.data();
}

bool Spool::read(uint64_t at, size_t n, char* out) const {
  // Subtracting, once at is known to be within the size, avoids the wrap that at + n could suffer.
  if (at > m_size || n > m_size - at) return false;
  if (m_fd < 0) {
    std::memcpy(out, m_memory.data() + at, n);
    return true;
  }
  while (n > 0) {
    const char* b = block(at / kBlock);
    if (!b) return false;
    size_t off = size_t(at % kBlock);
    size_t take = std::min(n, kBlock - off);
    std::memcpy(out, b + off, take);
    out += take;
    at += take;
    n -= take;
  }
  return true;
}

bool Spool::view(uint64_t at, size_t n, std::string& scratch, std::string_view& out) const {
  if (at > m_size || n > m_size - at) return false;
  if (m_fd < 0) {
    out = std::string_view(m_memory).substr(size_t(at), n);
    return true;
  }
  // 16 bytes at 32760 end in block 1, so they are joined in scratch. The n > 0 test keeps at + n -
  // 1 from wrapping at 0.
  if (n > 0 && at / kBlock == (at + n - 1) / kBlock) {
    const char* b = block(at / kBlock);
    if (!b) return false;
    out = std::string_view(b + at % kBlock, n);
    return true;
  }
  scratch.resize(n);
  if (!read(at, n, scratch.data())) return false;
  out = scratch;
  return true;
}

}  // namespace vlm::sheet
