// Record locks between processes: one byte per primary key (a 63-bit hash of the key)
// in a lock file beside the data file, taken with open-file-description locks, so a
// lock belongs to one open of the file and the kernel drops it when the process dies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vlm {

class LockFile {
 public:
  LockFile() = default;
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  bool open(const std::string& localPath);
  void close();
  bool isOpen() const { return m_fd >= 0; }

  static uint64_t slotOf(std::string_view key);
  // Takes the lock of `key` for this open; false when another open holds it.
  bool tryLock(std::string_view key);
  // True when another open (this process's or another's) holds the lock of `key`.
  bool lockedByOther(std::string_view key) const;
  // True when another open holds any record lock of the file (one test for a whole scan step).
  bool anyLockedByOther() const;
  // Counts the locks taken in this process, so a cached "no locks" answer can tell it is old.
  static uint64_t epoch();
  bool holds(std::string_view key) const { return m_held.count(slotOf(key)) != 0; }
  void unlock(std::string_view key);
  void unlockAll();
  // Releases every lock but those of `keep`.
  void unlockAllBut(const std::vector<std::string>& keep);

 private:
  int m_fd = -1;
  std::unordered_set<uint64_t> m_held;
};

}  // namespace vlm
