#include "common/records/locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>

namespace vlm {
namespace {

// Record slots lie below kSlotEnd; the wait byte lies past them.
constexpr uint64_t kSlotMask = 0x3fffffffffffffffull;
constexpr off_t kSlotEnd = off_t(kSlotMask) + 1;
constexpr off_t kWaitByte = kSlotEnd + 1;

bool setLock(int fd, off_t start, short type, int cmd) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = 1;
  fl.l_pid = 0;
  return ::fcntl(fd, cmd, &fl) == 0;
}

// True when another open holds a lock that conflicts with a write lock on [start, start + len).
bool conflict(int fd, off_t start, off_t len) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;
  return fl.l_type != F_UNLCK;
}

}  // namespace

// One count per lock file of the process, shared by its opens.
void LockFile::openEpoch(const std::string& localPath) {
  static auto* counts = new std::map<std::string, std::weak_ptr<std::atomic<uint64_t>>>;
  auto& w = (*counts)[localPath];
  m_epoch = w.lock();
  if (!m_epoch) {
    m_epoch = std::make_shared<std::atomic<uint64_t>>(0);
    w = m_epoch;
  }
}

bool LockFile::anyLockedByOther() const { return m_fd >= 0 && conflict(m_fd, 0, kSlotEnd); }

LockFile::~LockFile() { close(); }

int LockFile::open(const std::string& localPath) {
  close();
  // Never through a link: the lock file is ours, beside the data file.
  m_fd = ::open(localPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (m_fd < 0) return errno;
  m_writable = true;
  openEpoch(localPath);
  return 0;
}

void LockFile::openToWatch(const std::string& localPath) {
  close();
  m_fd = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (m_fd >= 0) openEpoch(localPath);
}

void LockFile::close() {
  if (m_fd >= 0) ::close(m_fd);  // closing the description drops every lock it holds
  m_fd = -1;
  m_writable = false;
  m_waiting = false;
  m_held.clear();
  m_noted.clear();
  m_loose.clear();
  m_withRun.clear();
  m_epoch.reset();
}

uint64_t LockFile::slotOf(std::string_view key) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  return h & kSlotMask;  // a positive offset with room for the bytes after it
}

bool LockFile::note(uint64_t slot) {
  if (m_fd < 0) return true;
  if (!m_writable) return false;
  if (m_held.count(slot) || m_noted.count(slot)) return true;
  m_noted.insert(slot);
  m_loose.insert(slot);
  return true;
}

void LockFile::takeNoted(bool runCommits) {
  if (m_noted.empty()) return;
  for (uint64_t slot : m_noted) {
    if (runCommits && m_withRun.erase(slot)) continue;
    // Nobody could take it meanwhile; should another open hold it all the same, this open
    // does not, and its changes of the record are refused.
    if (setLock(m_fd, off_t(slot), F_WRLCK, F_OFD_SETLK)) {
      m_held.insert(slot);
    } else {
      m_loose.erase(slot);
      m_withRun.erase(slot);
    }
  }
  m_epoch->fetch_add(1, std::memory_order_relaxed);
  m_noted.clear();
}

bool LockFile::lockedByOther(uint64_t slot) const {
  if (m_fd < 0) return false;
  if (m_held.count(slot) || m_noted.count(slot)) return false;
  return conflict(m_fd, off_t(slot), 1);
}

void LockFile::release(uint64_t slot) {
  m_noted.erase(slot);
  if (m_fd >= 0 && m_held.erase(slot)) setLock(m_fd, off_t(slot), F_UNLCK, F_OFD_SETLK);
}

void LockFile::unlock(uint64_t slot) {
  release(slot);
  m_loose.erase(slot);
  m_withRun.erase(slot);
}

void LockFile::unlockAll() {
  if (m_held.empty() && m_noted.empty()) return;
  for (uint64_t slot : m_held) setLock(m_fd, off_t(slot), F_UNLCK, F_OFD_SETLK);
  m_held.clear();
  m_noted.clear();
  m_loose.clear();
  m_withRun.clear();
}

void LockFile::endWithRun(uint64_t slot) {
  if (m_loose.erase(slot)) m_withRun.insert(slot);
}

bool LockFile::keepPastRun(uint64_t slot) {
  if (!m_withRun.erase(slot)) return false;
  m_loose.insert(slot);
  return true;
}

void LockFile::runEnded() {
  for (uint64_t slot : m_withRun) release(slot);
  m_withRun.clear();
}

void LockFile::unlockLoose() {
  for (uint64_t slot : m_loose) release(slot);
  m_loose.clear();
}

void LockFile::announceWait() {
  if (m_fd < 0 || !m_writable || m_waiting) return;
  m_waiting = setLock(m_fd, kWaitByte, F_RDLCK, F_OFD_SETLK);  // shared: many readers may wait
}

void LockFile::endWait() {
  if (m_waiting) setLock(m_fd, kWaitByte, F_UNLCK, F_OFD_SETLK);
  m_waiting = false;
}

bool LockFile::otherWaits() const {
  if (m_fd < 0 || !m_writable) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kWaitByte;
  fl.l_len = 1;
  return ::fcntl(m_fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

}  // namespace vlm
