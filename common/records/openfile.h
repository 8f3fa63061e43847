// One open of an indexed file (IndexedFile::Impl): its state, what keeps that state right, and
// which file of the record layer does what with it. For the record layer's own files.
//
//   connection.cpp    opening and closing: the SQLite connection and its pragmas, the tables of
//                     the layout, the conversion of a file of the first layout, the statements
//   transactions.cpp  what the open holds of its database: the shared read transaction, the
//                     write transaction of reads with lock, runs of writes with their bounds, the
//                     hand-over to a waiting reader, failed commits kept for Commit
//   reads.cpp         reads by key, starts and scans, and the lock tests of reads
//   writes.cpp        writes, rewrites and deletes, and the lock tests of changes
//   keeper.cpp        the process-wide mutex and the keeper's thread (keeper.h), flushes
//   records.cpp       the public operations of IndexedFile, each under the mutex
//
// The transaction (`txn`) and what moves it:
//
//              beginRead                endRead
//       None -----------> Reading -------------> None    reads without lock share a BEGIN
//              lockedBegin                               BEGIN IMMEDIATE for reads with lock
//       None -----------> Locking
//              beginWrite                                BEGIN IMMEDIATE for a change: a run of
//       None -----------> Writing                        writes, as its program writes it
//              a change (afterWrite), a read with lock (lockedBegin)
//    Locking, Writing --> Holding                        a run of writes that reads with lock
//                                                        joined: it holds records for its program
//              commit (endRun), the run lost (runLost), SQLite ended it after an I/O error
//   Locking, Writing, Holding --> None                   (noteRollback, at the next operation)
//
// What the keeper ends once its program leaves it unused (holding()): Reading, Locking, Holding and
// a scan's statement. A plain run (Writing) ends at its bounds and at its program's flushes only.
//
// Invariants, checked by checkInvariants() after every operation and every look of the keeper
// (assert: the sanitizer build that CI runs stops on a broken one):
//   1. The open is closed exactly when it has no connection; a closed open holds no transaction,
//      no scan and no lock.
//   2. Changes are counted only in a run (writeOps > 0 only while Writing or Holding), and no more
//      of them answered "00"/"02" than changes (runChanges <= writeOps).
//   3. Reading only in a mode that reads (Input, Update); a write transaction (Locking, Writing,
//      Holding) only in a mode that changes (Update, Output).
//   4. Noted locks (taken on the lock file at the commit) and locks that end with the run exist
//      only while the write transaction lasts.
//   5. Of the opens of one path in this process, only the active one holds a transaction or a
//      scan: claim() quiesces the others before an open works.
//   6. A kept failure is a failure (never "00") and has lost no fewer than no changes.
//
// The mutex of keeper.h guards every member but `def` and `systemPath` (set before the open is
// used) and `mode`, which only the thread that owns the open writes, so that this thread may read
// it without the mutex (UnlockRecord of an open without locks does).
#pragma once

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/records/keeper.h"
#include "common/records/locks.h"
#include "common/records/records.h"

namespace vlm {

namespace records {

// A run of writes commits after this many operations or this long after it began, so other
// workstations see the data soon and a crash loses at most the last run.
inline constexpr int kBatchOps = 20000;
inline constexpr std::chrono::milliseconds kBatchTime{1000};
// A scan keeps its read snapshot (which holds other writers back) at most this long.
inline constexpr std::chrono::milliseconds kScanTime{100};
// Reads without lock test the whole lock file at most this often while nobody holds a lock.
inline constexpr std::chrono::milliseconds kNoLocksFor{2};
inline constexpr std::chrono::milliseconds kBusyTimeout{10000};
// A run of writes looks this often whether a read with lock waits for its turn; it then commits,
// and the next run starts once the reader has begun (or after kGiveWayAtMost).
inline constexpr std::chrono::milliseconds kWaitCheck{5};
inline constexpr std::chrono::milliseconds kGiveWayAtMost{500};
// A transaction of reads with lock serves the reads that follow at most kScanTime; then it lets
// the others in for kYield before it goes on.
inline constexpr std::chrono::milliseconds kYield{2};
// A read transaction, a scan's statement or the reads with lock of an event end once the program
// has not used them for kIdle, whether or not it comes back to the file; a run of writes after
// kRunIdle, since a long job keeps the file busy anyway and the keeper's looks take the mutex.
inline constexpr std::chrono::milliseconds kIdle{2};
inline constexpr std::chrono::milliseconds kRunIdle{20};

Status fromSqlite(int rc);
Status fromErrno(int err);

struct Stmt {
  sqlite3_stmt* s = nullptr;
  void finalize() {
    if (s) sqlite3_finalize(s);
    s = nullptr;
  }
};

}  // namespace records

// The opens of one file in this process: before one of them works, the others end their scans
// and commit their writes, so they never wait on each other and each sees the other's data.
struct PathShare {
  std::vector<IndexedFile::Impl*> opens;
  IndexedFile::Impl* active = nullptr;
};

struct IndexedFile::Impl {
  using Clock = records::Clock;
  using Stmt = records::Stmt;

  enum class Mode { Closed, Input, Update, Output };
  enum class Txn { None, Reading, Locking, Writing, Holding };
  // Rows in key order (layout.h), or a file of the first layout, read and written as it is.
  enum class Layout { KeyOrder, First };
  enum Dir { kFwdIncl, kFwdExcl, kBackIncl, kBackExcl };

  FileDef def;
  std::string systemPath, local;
  sqlite3* db = nullptr;
  Mode mode = Mode::Closed;
  Layout layout = Layout::KeyOrder;
  Status status = st::kOk;
  bool atEnd = false;
  LockFile locks;

  struct Cursor {
    bool valid = false;
    int key = 0;
    std::string value;
    sqlite3_int64 rowid = 0;  // order of writing among equal values of a duplicates-allowed key
    bool inclusive = false;
  } cur;

  // Statements, prepared at open.
  Stmt selByPk, insert, updateData, updateAll, del, rowOf, maxRowid, setRowid, storedLayout, getOrder, putOrder;
  std::vector<Stmt> dupCheck;            // per alternate key (only those with duplicates)
  std::vector<std::array<Stmt, 4>> nav;  // per key of reference, per direction

  // A scan in progress: the statement stays stepped on its last row, the cursor exactly behind it.
  sqlite3_stmt* scan = nullptr;
  bool scanForward = true;
  Clock::time_point scanSince;

  Txn txn = Txn::None;
  Clock::time_point readSince;                           // Reading: when it began
  Clock::time_point writeSince, waitCheckAt, busySince;  // the write transaction
  int writeOps = 0;                                      // changes of the run, answered or failed
  int runChanges = 0;                                    // changes of the run answered "00"/"02"
  // In key order with an order of writing: the next value, read at the start of the write
  // transaction and stored back before its commit when it was used.
  sqlite3_int64 nextOrder = 0;
  bool orderUsed = false;

  // Reads without lock test the whole lock file at most every kNoLocksFor while no one holds a
  // lock; a lock taken in this process (epoch) or a new start ends the answer at once. The keeper
  // ends it at its time ({} once ended), so a read that it looks after reads no clock.
  Clock::time_point noLocksUntil;
  uint64_t noLocksEpoch = 0;
  // The changes of a write transaction test it once (othersMayHoldLocks): the lock epoch at
  // which it found that nobody holds a lock.
  std::optional<uint64_t> noLocksInRun;

  // A failed commit, until Commit or CloseFile reports it.
  struct Failure {
    Status status;
    int lost = 0;  // changes answered "00"/"02" that it lost
  };
  std::optional<Failure> failure;
  int lostReported = 0;

  // Room kept between reads by key: the key read and the record found.
  std::string keyBuf, found;

  std::shared_ptr<PathShare> share;

  // The operation in progress reads the clock once, if one of its checks needs it.
  struct OpClock {
    Clock::time_point at;
    bool read = false;
    Clock::time_point now() {
      if (!read) {
        at = Clock::now();
        read = true;
      }
      return at;
    }
  } clock;
  Clock::time_point now() { return clock.now(); }
  // Operations so far; the keeper counts kIdle from the look at which it last saw the count change.
  uint64_t uses = 0, seenUses = 0;
  Clock::time_point seenAt;

  static std::map<std::string, std::weak_ptr<PathShare>>& shares();
  static std::vector<Impl*>& openFiles();

  bool keyOrder() const { return layout == Layout::KeyOrder; }
  bool lockable() const { return !def.work && mode == Mode::Update; }
  size_t keyCount() const { return 1 + def.alternates.size(); }
  const KeyDef& keyDef(int key) const { return key == 0 ? def.primary : def.alternates[size_t(key) - 1]; }
  bool ordered(int key) const { return key != 0 && keyDef(key).duplicates; }
  // A key's bytes in the record area (which outlives every statement step it is bound to).
  std::string_view keyOf(const std::string& area, int key) const {
    const KeyDef& k = keyDef(key);
    return std::string_view(area).substr(k.offset, k.length);
  }
  void checkArea(const std::string& area) const;
  Status set(Status s) { return status = s; }
  int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  bool keepsOrder() const;

  // connection.cpp
  Status open(Mode m);
  Status close();
  Status openDb(bool create, Mode m);
  void closeDb();
  void finalizeAll();
  Status createSchema(bool replace);
  Status checkLayout();
  Status writable();
  bool prepare(Stmt& st, const std::string& sql);
  Status prepareAll();
  void convertToKeyOrder();
  void followConversion();

  // transactions.cpp
  void enter(Txn next);
  bool inWriteTransaction() const;
  void endScan();
  void beginRead();
  void endRead();
  // BEGIN IMMEDIATE, as Locking (a read with lock, which announces its wait) or Writing.
  Status beginImmediate(Txn as);
  Status beginWrite();
  Status lockedBegin();
  bool runDue();
  Status afterWrite(Status s);
  Status commit();
  void endRun();
  void runLost(Status s);
  void answeredAlone();
  Status takeFailure();
  Status commitNow();
  void quiesce();
  void noteRollback();
  void giveWay();
  void claim();
  void readOrder();
  sqlite3_int64 takeOrder();
  int storeOrder();
  static int busyWait(void* self, int count);
  // What holds the file for others, and its end (a run of writes commits).
  bool holding() const;
  void release();
  // For the keeper: ends the holds it has seen unused for their time; when to look again.
  Clock::time_point keep(Clock::time_point now);
  // The keeper looks after this open's hold, and so ends its read transaction and its answer of
  // no locks in time.
  bool kept() const;
  void checkInvariants() const;

  // reads.cpp
  Status fetch(const std::string& pk, std::string& area);
  void keepLock(uint64_t slot, bool& had, bool& pending);
  Status lockForRead(uint64_t slot, bool had);
  void readFailed(uint64_t slot, bool had, bool pending);
  bool mayBeLocked();
  Status readByKey(std::string& area);
  Status start(const std::string& area, Rel rel, int key, size_t length);
  int stepFromCursor(bool forward, sqlite3_stmt** out);
  Status readSeq(std::string& area, bool forward);

  // writes.cpp
  void bindKeys(sqlite3_stmt* s, const std::string& area);
  Status duplicateAlternate(const std::string& area, std::string_view pk);
  bool othersMayHoldLocks();
  bool lockForChange(std::string_view pk);
  Status startChange(const std::string& area, Mode allowed, std::string_view& pk);
  Status write(const std::string& area);
  Status rewrite(const std::string& area);
  Status rewriteData(std::string_view pk, const std::string& area);
  Status remove(const std::string& area);
  Status unlockAll();

  // Every public operation runs as one Use: under the mutex, with a clock of its own, counted for
  // the keeper, which it asks to look after a hold it leaves.
  struct Use {
    Impl& f;
    std::lock_guard<std::mutex> lock{records::keeper().mutex};
    explicit Use(Impl& file) : f(file) { f.clock.read = false; }
    ~Use();
  };
  // An operation that neither reads nor changes the file: it needs the mutex but is no use of a
  // read (the keeper's idle count goes on) and reads no clock.
  struct Touch {
    Impl& f;
    std::lock_guard<std::mutex> lock{records::keeper().mutex};
    explicit Touch(Impl& file) : f(file) {}
  };
};

// Binding a record's bytes to a statement: a scan's statement keeps its own copy of the key it
// starts from (the cursor changes while it steps); every other statement is stepped at once,
// while the bytes bound to it live.
inline void bindCopy(sqlite3_stmt* s, int i, const std::string& v) {
  sqlite3_bind_blob(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
}
inline void bindView(sqlite3_stmt* s, int i, std::string_view v) {
  sqlite3_bind_blob(s, i, v.data(), int(v.size()), SQLITE_STATIC);
}
inline std::string_view blobView(sqlite3_stmt* s, int i) {
  const void* p = sqlite3_column_blob(s, i);
  return std::string_view(static_cast<const char*>(p ? p : ""), size_t(sqlite3_column_bytes(s, i)));
}

}  // namespace vlm
