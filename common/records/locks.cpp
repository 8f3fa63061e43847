#include "common/records/locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace vlm {
namespace {

bool setLock(int fd, uint64_t slot, short type, int cmd) {
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(slot);
  fl.l_len = 1;
  fl.l_pid = 0;
  return ::fcntl(fd, cmd, &fl) == 0;
}

std::atomic<uint64_t> g_epoch{0};

}  // namespace

uint64_t LockFile::epoch() { return g_epoch.load(std::memory_order_relaxed); }

bool LockFile::anyLockedByOther() const {
  if (m_fd < 0) return false;
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // the whole file
  if (::fcntl(m_fd, F_OFD_GETLK, &fl) != 0) return true;
  return fl.l_type != F_UNLCK;
}

LockFile::~LockFile() { close(); }

bool LockFile::open(const std::string& localPath) {
  close();
  m_fd = ::open(localPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (m_fd < 0) m_fd = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC);
  return m_fd >= 0;
}

void LockFile::close() {
  if (m_fd >= 0) ::close(m_fd);  // closing the description drops every lock it holds
  m_fd = -1;
  m_held.clear();
}

uint64_t LockFile::slotOf(std::string_view key) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  return h & 0x3fffffffffffffffull;  // a positive offset with room for the byte after it
}

bool LockFile::tryLock(std::string_view key) {
  if (m_fd < 0) return true;
  uint64_t slot = slotOf(key);
  if (m_held.count(slot)) return true;
  if (!setLock(m_fd, slot, F_WRLCK, F_OFD_SETLK)) return false;
  m_held.insert(slot);
  g_epoch.fetch_add(1, std::memory_order_relaxed);
  return true;
}

bool LockFile::lockedByOther(std::string_view key) const {
  if (m_fd < 0) return false;
  uint64_t slot = slotOf(key);
  if (m_held.count(slot)) return false;
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(slot);
  fl.l_len = 1;
  if (::fcntl(m_fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

void LockFile::unlock(std::string_view key) {
  uint64_t slot = slotOf(key);
  if (m_fd >= 0 && m_held.erase(slot)) setLock(m_fd, slot, F_UNLCK, F_OFD_SETLK);
}

void LockFile::unlockAll() {
  for (uint64_t slot : m_held) setLock(m_fd, slot, F_UNLCK, F_OFD_SETLK);
  m_held.clear();
}

void LockFile::unlockAllBut(const std::vector<std::string>& keep) {
  std::unordered_set<uint64_t> kept;
  for (const std::string& k : keep) kept.insert(slotOf(k));
  for (auto it = m_held.begin(); it != m_held.end();) {
    if (kept.count(*it)) {
      ++it;
    } else {
      setLock(m_fd, *it, F_UNLCK, F_OFD_SETLK);
      it = m_held.erase(it);
    }
  }
}

}  // namespace vlm
