// Record locks between processes: one byte per primary key (a 62-bit hash of the key)
// in a lock file beside the data file, taken with open-file-description locks, so a
// lock belongs to one open of the file and the kernel drops it when the process dies.
// A byte past the keys' range tells the writers that a read with lock waits for its turn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vlm {

class LockFile {
 public:
  enum class Take { Taken, Busy, Failed };

  LockFile() = default;
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Opens (creating it when missing) the lock file for taking locks; 0 or the errno of the failure.
  int open(const std::string& localPath);
  // Opens an existing lock file only to see others' locks (a file open for input); a missing
  // or unreadable one means nobody can hold a lock there.
  void openToWatch(const std::string& localPath);
  void close();
  bool isOpen() const { return m_fd >= 0; }

  static uint64_t slotOf(std::string_view key);
  // Takes the lock of `key` for this open: Busy when another open holds it, Failed when the
  // lock file refuses locks (not open for writing, no lock left in the system).
  Take tryLock(std::string_view key);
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

  // A read with lock announces its wait for the file's write transaction, and ends the
  // announcement once it has it; a writer that sees a wait gives way between its runs.
  void announceWait();
  void endWait();
  bool otherWaits() const;

 private:
  int m_fd = -1;
  bool m_writable = false;
  bool m_waiting = false;
  std::unordered_set<uint64_t> m_held;
};

}  // namespace vlm
