// Indexed record files: fixed-length records, a unique primary key and optional
// alternate keys (unique or with duplicates), record locks between processes and
// the two-character status after every operation. Stored in SQLite (one database
// per file, table `records`), locks in a lock file beside it.
//
// Operations read and write the caller's record area (a std::string of the record's
// length); keys are taken from the area at the declared offsets.
//
// Record locks: a record read on a file open for update stays locked for that open until it
// rewrites or deletes the record, unlocks or closes. Another open's read with lock, rewrite or
// delete of the record answers "99", whatever the timing: it waits for the holder's transaction
// first. A read without lock answers "99" too, except while the holder's transaction that took
// the lock lasts (it ends with the holder's event, when its run of writes commits, after 100 ms
// of reads with lock only, or 2 to 4 ms after the holder last used the file): it may then read
// the record as last committed, as it would have just before the lock was taken. It cannot
// change the record, so no change is lost by it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/records/status.h"

namespace vlm {

struct KeyDef {
  size_t offset = 0;
  size_t length = 0;
  bool duplicates = false;
};

struct FileDef {
  std::string assignName;  // PRODUTN: also the file name in the data folder
  size_t recordLength = 0;
  KeyDef primary;
  std::vector<KeyDef> alternates;
  // A private work file: no record locks, no disk flushes (nothing to keep after a crash).
  bool work = false;
};

// Relations of StartAt.
enum class Rel { NotLess, Greater, Less, NotGreater };

class IndexedFile {
 public:
  // A data file of the data folder, by its assign name.
  explicit IndexedFile(FileDef def);
  // A file at another system path (work files, the ERP's files).
  IndexedFile(FileDef def, std::string systemPath);
  ~IndexedFile();
  IndexedFile(const IndexedFile&) = delete;
  IndexedFile& operator=(const IndexedFile&) = delete;

  [[nodiscard]] Status OpenInput();
  [[nodiscard]] Status OpenUpdate();
  // Creates the file empty, or empties an existing one whatever layout it had.
  [[nodiscard]] Status OpenOutput();
  Status CloseFile();

  // Reads the record whose primary key is in `area`. On "00" `area` holds it; otherwise
  // `area` is left as it was. On a file open for update the record stays locked.
  [[nodiscard]] Status ReadByKey(std::string& area);
  // Positions on the first record (NotLess, Greater) or the last record (Less, NotGreater)
  // whose key meets the relation with the key in `area`. `key` 0 is the primary key,
  // 1.. the alternate keys in declaration order; `length` compares only that many
  // leading bytes (0: the whole key). "23" when no record meets it.
  [[nodiscard]] Status StartAt(const std::string& area, Rel rel, int key = 0, size_t length = 0);
  // The positioned record, then the following (previous) ones in the order of the key of
  // reference. Past the end: atEnd() and status "10". A record locked by another open (see
  // above): "99", no record, and the position stays for a repeated read.
  [[nodiscard]] Status ReadNext(std::string& area);
  [[nodiscard]] Status ReadPrevious(std::string& area);
  bool atEnd() const;

  // Adds the record; on an existing primary key "22" and nothing changes.
  [[nodiscard]] Status WriteRecord(const std::string& area);
  // Replaces the record of the area's primary key ("23" when there is none).
  [[nodiscard]] Status RewriteRecord(const std::string& area);
  [[nodiscard]] Status DeleteRecord(const std::string& area);
  // Releases every lock this open holds on the file.
  Status UnlockRecord();

  // Changes (writes, rewrites, deletes) answered "00"/"02" are pending until their run of writes
  // commits: after 20,000 changes or 1 s, when a read with lock of another process waits for it,
  // at flushRecordFiles (after every event and before every wait on the user), at Commit and at
  // CloseFile. Reads with lock join the open run: a long job that reads each record with lock
  // before it changes it still writes in runs. A commit that fails (disk
  // full, I/O error) loses the whole run; the failure stays with this open, and until Commit or
  // CloseFile reports it, every change answers its status and changes nothing.
  //
  // Commits the pending run now. "00": every change answered "00"/"02" so far is on file.
  // Otherwise the failure, and lostChanges() tells how many of those answers were lost: always
  // the last ones this open gave before the failure. A program shows a success text only after
  // a Commit that answers "00".
  [[nodiscard]] Status Commit();
  // How many changes answered "00"/"02" the failure that the last Commit or CloseFile reported
  // lost (0 after one that answered "00").
  int lostChanges() const;
  // Changes answered "00"/"02" that are not yet on file.
  int pendingChanges() const;

  Status status() const;
  bool isOpen() const;
  const FileDef& def() const;
  // The local path of the database file.
  const std::string& path() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

// Commits every pending run of writes and ends every read transaction of the process.
// The form runtime calls it after each event; CloseFile and process exit do it too. A failed
// commit stays with its open (see Commit).
void flushRecordFiles();

}  // namespace vlm
