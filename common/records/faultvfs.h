// Test support: writes to record files that fail as on a full disk (or with an I/O error) once a
// number of bytes has been written, without root or a small file system. A SQLite file-system shim
// in front of the default one, as SQLite's own tests inject faults; databases opened after the
// first arming go through it (in forked children too). Library `vlmfaults`, for tests only.
//
//   vlm::faults::failWritesAfter(60 * 1024);   // then open the files, import, check the statuses
//   ...
//   vlm::faults::stopFailing();
#pragma once

#include <cstdint>

namespace vlm::faults {

enum class Fault { DiskFull, IoError, Kill, AtCommit };

// From now on, once `bytes` more bytes have been written to database or journal files, writes
// fail until stopFailing(): DiskFull (SQLite's SQLITE_FULL) refuses every write that needs new
// space, as a full disk does, and counts only such bytes; IoError (SQLITE_IOERR_WRITE) every write;
// Kill ends the process (SIGKILL) at the write that would pass the budget, as a power cut there
// would, so a test can stop a child at a known point of its writing. AtCommit counts and refuses
// (SQLITE_FULL) only the writes to the data files themselves, never to their journals: a change is
// answered as before, and the commit of its run, the first to write the data file, fails, as on a
// disk that fills between the two.
// Installs the shim as SQLite's default file system at its first call: arm (or call
// installShim) before the files are opened.
void failWritesAfter(int64_t bytes, Fault fault = Fault::DiskFull);
void stopFailing();
void installShim();
// The disk flushes (syncs) of the files opened through the shim so far, armed or not: a commit
// of a data file costs a few, so a test or a bench can tell how often a job commits.
int64_t syncs();

// Arms for the life of a scope.
class FailWritesAfter {
 public:
  explicit FailWritesAfter(int64_t bytes, Fault fault = Fault::DiskFull) { failWritesAfter(bytes, fault); }
  ~FailWritesAfter() { stopFailing(); }
  FailWritesAfter(const FailWritesAfter&) = delete;
  FailWritesAfter& operator=(const FailWritesAfter&) = delete;
};

}  // namespace vlm::faults
