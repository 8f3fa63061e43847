// Record locks between processes: one byte per primary key (a 62-bit hash of the key)
// in a lock file beside the data file, taken with open-file-description locks, so a
// lock belongs to one open of the file and the kernel drops it when the process dies.
// A byte past the keys' range tells the writers that a read with lock waits for its turn.
//
// A lock taken while no other open can take one (inside the data file's write transaction,
// which every read with lock of another open waits for) is only noted, and taken on the file
// when that transaction ends; so a scan that reads each record with lock and unlocks it at once
// does no lock-file work per record.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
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

  // Opens (creating it when missing) the lock file for taking locks; 0 or the errno of the failure.
  int open(const std::string& localPath);
  // Opens an existing lock file only to see others' locks (a file open for input); a missing
  // or unreadable one means nobody can hold a lock there.
  void openToWatch(const std::string& localPath);
  void close();
  bool isOpen() const { return m_fd >= 0; }

  // The byte of a key's lock: the calls below take it, so that an operation hashes its key once.
  static uint64_t slotOf(std::string_view key);
  // Notes the lock of `slot` for this open, free of others (the caller has tested that, and no
  // other open can take it before takeNoted). False when the lock file takes no locks.
  bool note(uint64_t slot);
  // Takes the noted locks on the file. When `runCommits`, those that end with the run are dropped
  // instead: their changes commit now, and they end with them.
  void takeNoted(bool runCommits = false);
  // True when another open (this process's or another's) holds the lock of `slot`.
  bool lockedByOther(uint64_t slot) const;
  // True when another open holds any record lock of the file (one test for a whole scan step).
  bool anyLockedByOther() const;
  // Counts the locks taken on this file in this process, so a cached "no locks" answer can
  // tell it is old.
  uint64_t epoch() const { return m_epoch ? m_epoch->load(std::memory_order_relaxed) : 0; }
  bool holds(uint64_t slot) const { return m_held.count(slot) != 0 || m_noted.count(slot) != 0; }
  void unlock(uint64_t slot);
  void unlockAll();

  // A lock this open holds (taken or noted) whose record's change is pending ends when the run of
  // writes commits, not before: UnlockRecord leaves it. endWithRun marks it; keepPastRun unmarks it
  // (the record is read for update again) and tells whether it was marked; runEnded releases the
  // marked ones; unlockLoose releases every lock but those.
  void endWithRun(uint64_t slot);
  bool keepPastRun(uint64_t slot);
  void runEnded();
  void unlockLoose();
  // Whether some lock waits for the write transaction's end: noted, or ending with the run.
  bool waitsForCommit() const { return !m_noted.empty() || !m_withRun.empty(); }

  // A read with lock announces its wait for the file's write transaction, and ends the
  // announcement once it has it; a writer that sees a wait gives way between its runs.
  void announceWait();
  void endWait();
  bool otherWaits() const;

 private:
  void openEpoch(const std::string& localPath);

  int m_fd = -1;
  bool m_writable = false;
  bool m_waiting = false;
  void release(uint64_t slot);

  // Every lock of this open is in m_held or m_noted, and in m_loose or m_withRun: UnlockRecord
  // costs the loose locks, not the many that a long run of writes holds until its commit.
  std::unordered_set<uint64_t> m_held;     // taken on the file
  std::unordered_set<uint64_t> m_noted;    // not yet taken on the file
  std::unordered_set<uint64_t> m_loose;    // released by UnlockRecord
  std::unordered_set<uint64_t> m_withRun;  // released when the run of writes commits
  std::shared_ptr<std::atomic<uint64_t>> m_epoch;
};

}  // namespace vlm
