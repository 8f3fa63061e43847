#include "common/records/records.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "common/records/layout.h"
#include "common/records/locks.h"
#include "common/records/paths.h"

namespace vlm {
namespace {

// A run of writes commits after this many operations or this long after it began, so other
// workstations see the data soon and a crash loses at most the last run.
constexpr int kBatchOps = 20000;
constexpr std::chrono::milliseconds kBatchTime{1000};
// A scan keeps its read snapshot (which holds other writers back) at most this long.
constexpr std::chrono::milliseconds kScanTime{100};
constexpr std::chrono::milliseconds kNoLocksFor{2};
constexpr std::chrono::milliseconds kBusyTimeout{10000};
// A run of writes looks this often whether a read with lock waits for its turn; it then commits,
// and the next run starts once the reader has begun (or after kGiveWayAtMost).
constexpr std::chrono::milliseconds kWaitCheck{5};
constexpr std::chrono::milliseconds kGiveWayAtMost{500};
// A read with lock keeps its write transaction (which holds other writers back) for the reads
// that follow, at most kScanTime; then it lets the others in for kYield before it goes on.
constexpr std::chrono::milliseconds kYield{2};
// A read transaction, a scan's statement or the reads with lock of an event end once the
// program has not used them for kIdle, whether or not it comes back to the file.
constexpr std::chrono::milliseconds kIdle{2};
// A run of writes left unused commits after kRunIdle: a long job keeps the file busy anyway, and
// the keeper's looks at it take the mutex from the job.
constexpr std::chrono::milliseconds kRunIdle{20};
// SQLite's page cache of one open (allocated as pages are read). A data file opened to be changed
// keeps the changed pages of a run of writes in memory up to its commit, up to kSpillKiB: spilling
// them to the file before costs a disk flush. The pages only read are kept up to the cache size, so
// memory follows the run of writes, not the size of the file.
constexpr int kWriteCacheKiB = 32 * 1024;
constexpr int kSpillKiB = 256 * 1024;
constexpr int kReadCacheKiB = 2 * 1024;

// The page size of a new file: a run of writes in random key order changes nearly every page of
// a file in key order, and journals it before; larger pages cut the writes (and the b-tree's
// depth) for the same bytes. An existing file keeps its own.
constexpr int kNewPageSize = 8192;

using Clock = std::chrono::steady_clock;

Status fromSqlite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return st::kOk;
    case SQLITE_CONSTRAINT:
      return st::kDuplicateKey;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
      return st::kDamaged;
    case SQLITE_FULL:
      return st::kDiskFull;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
      return st::kNoPermission;
    default:
      return st::kUnreachable;
  }
}

using layout::column;

Status fromErrno(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP: return st::kNoPermission;
    case ENOSPC:
    case EDQUOT: return st::kDiskFull;
    default: return st::kUnreachable;
  }
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool fileExists(const std::string& path, struct stat* out = nullptr) {
  struct stat st{};
  bool ok = ::stat(path.c_str(), &st) == 0;
  if (out) *out = st;
  return ok;
}

struct Stmt {
  sqlite3_stmt* s = nullptr;
  void finalize() {
    if (s) sqlite3_finalize(s);
    s = nullptr;
  }
};

}  // namespace

// Every operation of the process on its record files runs under one mutex, which a thread (the
// keeper) also takes to end the reads that a program has stopped using (see kIdle): a program
// that reads and then waits (a message box is preceded by a flush, but a long computation or a
// program outside the form runtime is not) never holds other workstations back.
namespace {

struct Keeper {
  std::mutex mutex;
  std::condition_variable wake;
  bool running = false;  // the thread of this process has started
  bool holds = false;    // an open may hold a read: the thread looks after it
  Clock::time_point wakeAt = Clock::time_point::max();  // its next look
};
Keeper* g_keeper = new Keeper;

void keepReads(Keeper* k);

// SQLite's count of its memory takes a global mutex at every allocation; nothing here reads it.
const bool kNoMemoryCount = [] {
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  return true;
}();

}  // namespace

// The opens of one file in this process: before one of them works, the others end their
// scans and commit their writes, so they never wait on each other and each sees the other's data.
struct PathShare {
  std::vector<IndexedFile::Impl*> opens;
  IndexedFile::Impl* active = nullptr;
};

struct IndexedFile::Impl {
  enum class Mode { Closed, Input, Update, Output };
  enum Dir { kFwdIncl, kFwdExcl, kBackIncl, kBackExcl };

  FileDef def;
  std::string systemPath, local;
  sqlite3* db = nullptr;
  Mode mode = Mode::Closed;
  Status status = st::kOk;
  bool atEnd = false;
  LockFile locks;
  // Rows in key order (layout.h); false for a file of the first layout, read and written as it is.
  bool keyOrder = true;

  struct Cursor {
    bool valid = false;
    int key = 0;
    std::string value;
    sqlite3_int64 rowid = 0;  // order of writing among equal values of a duplicates-allowed key
    bool inclusive = false;
  } cur;

  // Statements, prepared at open.
  Stmt selByPk, insert, updateData, updateAll, del, rowOf, maxRowid, setRowid, storedLayout, getOrder, putOrder;
  std::vector<Stmt> dupCheck;          // per alternate key (only those with duplicates)
  std::vector<std::array<Stmt, 4>> nav;  // per key of reference, per direction

  // A scan in progress: the statement stays stepped on its last row, the cursor exactly behind it.
  sqlite3_stmt* live = nullptr;
  bool liveForward = true;
  Clock::time_point liveSince;

  // Reads without lock share one read transaction (BEGIN) for at most kScanTime (the keeper ends
  // it, or the next read when no keeper looks after it).
  bool inRead = false;
  Clock::time_point readSince;

  // Reads without lock test the whole lock file at most every kNoLocksFor while no one holds a
  // lock; a lock taken in this process (epoch) or a new start ends the answer at once. The keeper
  // ends it at its time ({} once ended), so a read that it looks after reads no clock.
  Clock::time_point noLocksUntil;
  uint64_t noLocksEpoch = 0;
  // A run of writes tests it once per write transaction (see othersMayHoldLocks).
  bool runNoLocks = false;
  uint64_t runNoLocksEpoch = 0;

  // The write transaction (BEGIN IMMEDIATE): a run of writes, or the reads with lock of an event
  // until a change joins them.
  bool inWrite = false;
  // In key order with an order of writing: the next value, read at the start of the write
  // transaction and stored back before its commit when it was used.
  sqlite3_int64 nextOrder = 0;
  bool orderUsed = false;
  int writeOps = 0;
  int runChanges = 0;  // changes of the open run answered "00"/"02"
  Clock::time_point writeSince, waitCheckAt, busySince;

  // A failed commit, until Commit or CloseFile reports it.
  bool failed = false;
  Status failure = st::kOk;
  int lostInFailure = 0;
  int lostReported = 0;

  // Room kept between reads by key: the key read and the record found.
  std::string keyBuf, found;

  std::shared_ptr<PathShare> share;
  // The operation in progress reads the clock once, if one of its checks needs it (see now()).
  Clock::time_point opNow;
  bool opTimed = false;
  // Operations so far; the keeper counts kIdle from the look at which it last saw the count change.
  uint64_t uses = 0, seenUses = 0;
  Clock::time_point seenAt;

  static std::map<std::string, std::weak_ptr<PathShare>>& shares() {
    static auto* table = new std::map<std::string, std::weak_ptr<PathShare>>;
    return *table;
  }
  static std::vector<Impl*>& openFiles() {
    static auto* list = new std::vector<Impl*>;
    return *list;
  }

  bool lockable() const { return !def.work && mode == Mode::Update; }
  size_t keyCount() const { return 1 + def.alternates.size(); }
  const KeyDef& keyDef(int key) const { return key == 0 ? def.primary : def.alternates[size_t(key) - 1]; }
  bool ordered(int key) const { return key != 0 && keyDef(key).duplicates; }
  // A key's bytes in the record area (which outlives every statement step it is bound to).
  std::string_view keyOf(const std::string& area, int key) const {
    const KeyDef& k = keyDef(key);
    return std::string_view(area).substr(k.offset, k.length);
  }
  void checkArea(const std::string& area) const {
    if (area.size() != def.recordLength)
      throw std::logic_error("record area of " + std::to_string(area.size()) + " bytes for " + def.assignName +
                             " (" + std::to_string(def.recordLength) + ")");
  }

  Status set(Status s) { return status = s; }
  Clock::time_point now() {
    if (!opTimed) {
      opNow = Clock::now();
      opTimed = true;
    }
    return opNow;
  }
  // The keeper looks after this open's hold, and so ends its read transaction and its answer
  // of no locks in time.
  bool kept() const { return g_keeper->running && g_keeper->holds && holding(); }
  int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  // --- connection ----------------------------------------------------------------------

  Status openDb(bool create, Mode m) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(local.c_str(), &db, flags, nullptr);
    if (rc == SQLITE_CANTOPEN && !create) {
      closeDb();
      rc = sqlite3_open_v2(local.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    if (rc != SQLITE_OK) {
      closeDb();
      return fromSqlite(rc);
    }
    sqlite3_busy_handler(db, &Impl::busyWait, this);
    sqlite3_extended_result_codes(db, 0);
    std::string pragmas = def.work ? "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;"
                                   : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";
    int cacheKiB = m == Mode::Input || def.work ? kReadCacheKiB : kWriteCacheKiB;
    pragmas += "PRAGMA cache_size=-" + std::to_string(cacheKiB) + ";";
    if (cacheKiB == kWriteCacheKiB) pragmas += "PRAGMA cache_spill=-" + std::to_string(kSpillKiB) + ";";
    if (create) pragmas += "PRAGMA page_size=" + std::to_string(kNewPageSize) + ";";
    rc = exec(pragmas.c_str());
    if (rc != SQLITE_OK) {
      closeDb();
      return fromSqlite(rc);
    }
    return st::kOk;
  }

  void finalizeAll() {
    endScan();
    for (Stmt* s : {&selByPk, &insert, &updateData, &updateAll, &del, &rowOf, &maxRowid, &setRowid, &storedLayout,
                    &getOrder, &putOrder})
      s->finalize();
    for (Stmt& s : dupCheck) s.finalize();
    for (auto& a : nav)
      for (Stmt& s : a) s.finalize();
    dupCheck.clear();
    nav.clear();
  }

  void closeDb() {
    finalizeAll();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    inRead = inWrite = false;
  }

  // The tables of the file's layout, in place of whatever the file held.
  Status createSchema(bool replace) {
    std::string sql = "BEGIN IMMEDIATE;";
    if (replace) sql += "DROP TABLE IF EXISTS records; DROP TABLE IF EXISTS meta;";
    sql += layout::schemaSql(def) + "COMMIT;";
    int rc = exec(sql.c_str());
    if (rc != SQLITE_OK) {
      exec("ROLLBACK");
      return fromSqlite(rc);
    }
    keyOrder = layout::clustered(def);
    return st::kOk;
  }

  // "00" for either layout of this declaration (keyOrder tells which), "39" for another.
  Status checkLayout() {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name='layout'", -1, &s, nullptr);
    if (rc != SQLITE_OK) return (rc & 0xff) == SQLITE_ERROR ? st::kDamaged : fromSqlite(rc);
    rc = sqlite3_step(s);
    Status result = st::kDamaged;
    if (rc == SQLITE_ROW) {
      const char* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      std::string stored = v ? v : "";
      keyOrder = stored == layout::keyOrderText(def);
      result = keyOrder || stored == layout::firstText(def) ? st::kOk : st::kWrongLayout;
    } else if (rc != SQLITE_DONE) {
      result = fromSqlite(rc);
    }
    sqlite3_finalize(s);
    return result;
  }

  bool prepare(Stmt& st, const std::string& sql) {
    return sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st.s, nullptr) == SQLITE_OK;
  }

  // The reads are the same text in both layouts, so an open of the first layout reads on when
  // another program converts the file; only the writes differ (see write and rewrite).
  Status prepareAll() {
    std::string cols = "pk", params = "?1", setCols, akCols;
    for (size_t i = 1; i < keyCount(); ++i) {
      cols += ", " + column(int(i));
      params += ", ?" + std::to_string(i + 1);
      setCols += ", " + column(int(i)) + " = ?" + std::to_string(i + 1);
      akCols += ", " + column(int(i));
    }
    std::string dataParam = "?" + std::to_string(keyCount() + 1);
    std::string orderParam = "?" + std::to_string(keyCount() + 2);
    bool withOrder = keepsOrder();
    // In key order the alternate keys follow the data by themselves; the first layout stores them.
    if (keyOrder) cols = "pk", params = "?1", setCols = "";
    // A write of an existing key changes nothing ("22"): ignored rather than failed, which costs more.
    std::string insertSql = "INSERT OR IGNORE INTO records(" + cols + ", data" + (withOrder ? ", rowid" : "") +
                            ") VALUES(" + params + ", " + dataParam + (withOrder ? ", " + orderParam : "") + ")";
    bool ok = prepare(selByPk, "SELECT data FROM records WHERE pk = ?1") && prepare(insert, insertSql) &&
              prepare(updateData, "UPDATE records SET data = " + dataParam + " WHERE pk = ?1 AND data IS NOT " +
                                      dataParam) &&
              prepare(updateAll, "UPDATE records SET data = " + dataParam + setCols +
                                     (withOrder ? ", rowid = " + orderParam : "") + " WHERE pk = ?1") &&
              prepare(del, "DELETE FROM records WHERE pk = ?1") &&
              prepare(rowOf, "SELECT data" + akCols + (layout::hasWriteOrder(def) ? ", rowid" : "") +
                                 " FROM records WHERE pk = ?1") &&
              prepare(storedLayout, "SELECT value FROM meta WHERE name='layout'");
    if (ok && layout::hasWriteOrder(def))
      ok = prepare(maxRowid, "SELECT coalesce(max(rowid), 0) + 1 FROM records") &&
           (keyOrder ? prepare(getOrder, "SELECT value FROM meta WHERE name='order'") &&
                           prepare(putOrder, "INSERT OR REPLACE INTO meta VALUES('order', ?1)")
                     : prepare(setRowid, "UPDATE records SET rowid = ?2 WHERE pk = ?1"));
    dupCheck.resize(keyCount());
    for (size_t i = 1; ok && i < keyCount(); ++i) {
      if (!def.alternates[i - 1].duplicates) continue;
      ok = prepare(dupCheck[i], "SELECT 1 FROM records WHERE " + column(int(i)) + " = ?1 AND pk <> ?2 LIMIT 1");
    }
    nav.resize(keyCount());
    for (size_t i = 0; ok && i < keyCount(); ++i) {
      std::string c = column(int(i));
      const char* ops[4] = {">=", ">", "<=", "<"};
      for (int d = 0; ok && d < 4; ++d) {
        bool fwd = d < 2;
        std::string sql;
        if (i == 0)
          sql = "SELECT pk, data FROM records WHERE pk " + std::string(ops[d]) + " ?1 ORDER BY pk" +
                (fwd ? "" : " DESC");
        else if (ordered(int(i)))
          sql = "SELECT pk, data, rowid, " + c + " FROM records WHERE (" + c + ", rowid) " + ops[d] +
                " (?1, ?2) ORDER BY " + c + (fwd ? ", rowid" : " DESC, rowid DESC");
        else
          sql = "SELECT pk, data, 0, " + c + " FROM records WHERE " + c + " " + ops[d] + " ?1 ORDER BY " + c +
                (fwd ? "" : " DESC");
        ok = prepare(nav[i][size_t(d)], sql);
      }
    }
    return ok ? st::kOk : st::kDamaged;
  }

  // A file of the first layout opened for update is put in key order, in one transaction; when
  // that fails (a full disk, another program's long run) it is used as it is. This process's
  // other opens of the file must not hold it meanwhile.
  void convertToKeyOrder() {
    if (keyOrder || def.work || !layout::clustered(def)) return;
    auto found = shares().find(local);
    if (auto other = found == shares().end() ? nullptr : found->second.lock()) {
      for (Impl* o : other->opens) o->quiesce();
      other->active = nullptr;
    }
    if (layout::convert(db, def) == SQLITE_OK) keyOrder = true;
  }

  // An open of the first layout writes as that layout does until another program converts the
  // file; it looks again at each write transaction, where no one else can convert it.
  void followConversion() {
    if (keyOrder) return;
    sqlite3_stmt* s = storedLayout.s;
    bool converted = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) &&
                     layout::keyOrderText(def) == reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_reset(s);
    if (!converted) return;
    finalizeAll();
    keyOrder = true;
    prepareAll();
  }

  // --- transactions ------------------------------------------------------------------

  void endScan() {
    if (live) sqlite3_reset(live);
    live = nullptr;
  }

  void endRead() {
    if (!inRead) return;
    endScan();
    if (!sqlite3_get_autocommit(db)) exec("COMMIT");
    inRead = false;
  }

  // Reads without lock: in the open write transaction (a work file's run), or in the shared read
  // transaction, begun again once it has lasted kScanTime so that writers get their turn.
  void beginRead() {
    if (inWrite) return;
    if (inRead && !sqlite3_get_autocommit(db) && (kept() || now() - readSince < kScanTime)) return;
    endRead();
    if (exec("BEGIN") == SQLITE_OK) {
      inRead = true;
      readSince = now();
    }
  }

  // Waits for another connection's lock on the database in short steps, so a reader that a
  // writer gives way to takes its turn at once; gives up after kBusyTimeout. While it waits, the
  // process's holds on other files end (release), so that no two programs wait on each other.
  static int busyWait(void* self, int count) {
    Impl* f = static_cast<Impl*>(self);
    auto now = Clock::now();
    if (count == 0) {
      f->busySince = now;
      for (Impl* other : openFiles())
        if (other != f && other->local != f->local) other->release();
    }
    if (now - f->busySince >= kBusyTimeout) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
  }

  // What holds the file for others: the read transaction, a scan's statement, the write
  // transaction (reads with lock, or a run of writes that others may wait for: not a private
  // work file's, which nobody else opens).
  bool holding() const { return inRead || live || (inWrite && (writeOps == 0 || !def.work)); }

  // Ends those holds; a run of writes commits (a failure stays kept, see Commit).
  void release() {
    endScan();
    endRead();
    if (inWrite && (writeOps == 0 || !def.work)) commit();
  }

  // For the keeper: ends such holds once it has seen them unused for kIdle (a run of writes for
  // kRunIdle), a read transaction that has lasted kScanTime and an answer of no locks at its time;
  // when to look again. So a program that stops using a file without returning to an event (it
  // computes, or waits) holds the others back for 2 to 4 ms, or 20 to 40 ms behind its run.
  Clock::time_point keep(Clock::time_point now) {
    const auto idle = inWrite && writeOps > 0 ? kRunIdle : kIdle;
    if (holding() && uses == seenUses && now >= seenAt + idle) release();
    if (uses != seenUses) {
      seenUses = uses;
      seenAt = now;
    }
    if (inRead && now - readSince >= kScanTime) endRead();
    if (!holding()) {
      noLocksUntil = {};  // the next read tests the lock file again, as it would after the time
      return Clock::time_point::max();
    }
    Clock::time_point next = seenAt + (inWrite && writeOps > 0 ? kRunIdle : kIdle);
    if (inRead) next = std::min(next, readSince + kScanTime);
    if (noLocksUntil != Clock::time_point{}) {
      if (now >= noLocksUntil)
        noLocksUntil = {};
      else
        next = std::min(next, noLocksUntil);
    }
    return next;
  }

  // Every public operation runs as one Use.
  struct Use {
    Impl& f;
    std::lock_guard<std::mutex> lock{g_keeper->mutex};
    explicit Use(Impl& file) : f(file) { f.opTimed = false; }
    ~Use() {
      ++f.uses;
      if (!f.holding() || g_keeper->holds) return;
      g_keeper->holds = true;
      if (g_keeper->running) {
        g_keeper->wake.notify_one();
      } else {
        // Without a thread (none left to the process) holds end at the next flush, as before.
        try {
          std::thread(keepReads, g_keeper).detach();
          g_keeper->running = true;
        } catch (const std::system_error&) {
          g_keeper->holds = false;
        }
      }
    }
  };

  // An operation that neither reads nor changes the file: it needs the mutex but is no use of
  // a read (the keeper's idle count goes on) and reads no clock.
  struct Touch {
    Impl& f;
    std::lock_guard<std::mutex> lock{g_keeper->mutex};
    explicit Touch(Impl& file) : f(file) {}
  };

  void endRun() {
    locks.takeNoted(true);
    inWrite = false;
    writeOps = 0;
    runChanges = 0;
    locks.runEnded();
  }

  // The open run is lost (its commit failed, or SQLite rolled it back): kept for Commit or CloseFile.
  void runLost(Status s) {
    if (!failed) failure = s;
    failed = true;
    lostInFailure += runChanges;
    endRun();
  }

  // A failure that the change which met it answers, with no earlier answer lost, is told in full:
  // nothing is left for Commit or CloseFile to report.
  void answeredAlone() {
    if (lostInFailure == 0) takeFailure();
  }

  // Commits the open run; a failure is kept (runLost) and returned.
  Status commit() {
    if (!inWrite) return st::kOk;
    endScan();
    // The locks noted in the transaction are taken while no one else can take them yet.
    locks.takeNoted(true);
    int rc = storeOrder();
    if (rc == SQLITE_OK) rc = exec("COMMIT");
    if (rc != SQLITE_OK) {
      // The run is lost as a whole rather than half kept.
      if (!sqlite3_get_autocommit(db)) exec("ROLLBACK");
      Status s = fromSqlite(rc);
      runLost(s == st::kOk ? st::kUnreachable : s);
      return failure;
    }
    endRun();
    return st::kOk;
  }

  // The kept failure, once: what Commit and CloseFile answer.
  Status takeFailure() {
    lostReported = failed ? lostInFailure : 0;
    Status s = failed ? failure : st::kOk;
    failed = false;
    failure = st::kOk;
    lostInFailure = 0;
    return s;
  }

  // Ends this open's scan, reads and run of writes (another open of the file is about to work).
  void quiesce() {
    endScan();
    commit();
    endRead();
  }

  // A transaction that SQLite ended by itself (an I/O error rolls it back) is no longer open.
  void noteRollback() {
    if (!sqlite3_get_autocommit(db)) return;
    locks.takeNoted(true);
    if (inWrite) runChanges > 0 ? runLost(st::kUnreachable) : endRun();
    inRead = false;
    live = nullptr;
  }

  // A read with lock waits for the write transaction: give it its turn before the next run.
  void giveWay() {
    if (!locks.isOpen() || !locks.otherWaits()) return;
    auto until = Clock::now() + kGiveWayAtMost;
    while (locks.otherWaits() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void claim() {
    if (share->active != this) {
      for (Impl* other : share->opens)
        if (other != this) other->quiesce();
      share->active = this;
    }
    if (inWrite || inRead) noteRollback();
  }

  Status beginImmediate(bool announce) {
    endScan();
    endRead();
    giveWay();
    if (announce) locks.announceWait();
    int rc = exec("BEGIN IMMEDIATE");
    if (announce) locks.endWait();
    if (rc != SQLITE_OK) return fromSqlite(rc);
    inWrite = true;
    writeOps = 0;
    runChanges = 0;
    runNoLocks = false;
    writeSince = waitCheckAt = Clock::now();
    followConversion();
    readOrder();
    return st::kOk;
  }

  bool keepsOrder() const { return keyOrder && layout::hasWriteOrder(def); }

  void readOrder() {
    orderUsed = false;
    if (!keepsOrder()) return;
    sqlite3_stmt* s = getOrder.s;
    nextOrder = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    if (nextOrder > 0) return;
    // Not kept (a file changed by hand): after every record there is.
    if (sqlite3_step(maxRowid.s) == SQLITE_ROW) nextOrder = sqlite3_column_int64(maxRowid.s, 0);
    sqlite3_reset(maxRowid.s);
  }

  sqlite3_int64 takeOrder() {
    orderUsed = true;
    return nextOrder++;
  }

  // Before the commit: the next order of writing goes with the changes that used it.
  int storeOrder() {
    if (!orderUsed) return SQLITE_OK;
    sqlite3_bind_int64(putOrder.s, 1, nextOrder);
    int rc = sqlite3_step(putOrder.s);
    sqlite3_reset(putOrder.s);
    orderUsed = false;
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  Status beginWrite() {
    endScan();
    return inWrite ? st::kOk : beginImmediate(false);
  }

  // Whether the open run of writes commits now: it has reached its bounds, or a read with lock of
  // another process waits for it (looked at every kWaitCheck).
  bool runDue() {
    auto now = this->now();
    if (writeOps >= kBatchOps || now - writeSince >= kBatchTime) return true;
    if (now - waitCheckAt < kWaitCheck) return false;
    waitCheckAt = now;
    return locks.otherWaits();
  }

  // Reads with lock run in a write transaction: it waits for the runs of writes of other
  // processes to commit, so a record read under its lock is the latest one. A transaction of
  // reads with lock serves those that follow in the event, until another process's read with
  // lock waits for it or it has lasted kScanTime. A read with lock inside a run of writes joins
  // the run (nobody else writes while it lasts, so what it reads is the latest too); the run still
  // commits at its bounds and when a reader waits. A commit failure of the open run stays kept for
  // its next change (see Commit).
  Status lockedBegin() {
    if (inWrite && writeOps > 0) {
      if (!runDue()) return st::kOk;
      commit();
    } else if (inWrite) {
      auto now = this->now();
      bool expired = now - writeSince >= kScanTime;
      bool waits = false;
      if (!expired && now - waitCheckAt >= kWaitCheck) {
        waitCheckAt = now;
        waits = locks.otherWaits();
      }
      if (!expired && !waits) return st::kOk;
      commit();
      if (expired) std::this_thread::sleep_for(kYield);
    }
    return beginImmediate(true);
  }

  // After each change: counts it, and commits the run when it is long or a read with lock waits.
  Status afterWrite(Status s) {
    if (s.ok()) {
      ++runChanges;
    } else if (sqlite3_get_autocommit(db)) {  // SQLite gave the whole run up (disk full, I/O error)
      runLost(s);
      answeredAlone();
      return s;
    }
    ++writeOps;
    if (runDue()) {
      Status c = commit();
      if (!(c == st::kOk)) {
        if (s.ok()) --lostInFailure;  // this change answers the failure itself
        answeredAlone();
        return c;
      }
    }
    return s;
  }

  // --- open and close ------------------------------------------------------------------

  Status open(Mode m) {
    if (mode != Mode::Closed) return set(st::kAlreadyOpen);
    atEnd = false;
    cur = Cursor{};
    local = systemPath.empty() ? dataFilePath(def.assignName) : localPath(systemPath);
    struct stat stbuf{};
    bool exists = fileExists(local, &stbuf);
    Status s = st::kOk;
    failed = false;
    failure = st::kOk;
    lostInFailure = lostReported = 0;
    if (m == Mode::Output) {
      if (exists && S_ISDIR(stbuf.st_mode)) return set(st::kUnreachable);
      if (!def.work && ::faccessat(AT_FDCWD, folderOf(local).c_str(), W_OK, AT_EACCESS) != 0)
        return set(fromErrno(errno));
      s = exists ? openDb(false, m) : st::kMissing;
      if (s == st::kOk) s = createSchema(true);
      if (!(s == st::kOk)) {
        // Not a file of ours (or none): build the new file aside and put it in place whole.
        closeDb();
        std::string tmp = local + ".new" + std::to_string(::getpid());
        ::unlink(tmp.c_str());
        std::swap(local, tmp);
        s = openDb(true, m);
        if (s == st::kOk) s = createSchema(false);
        closeDb();
        std::swap(local, tmp);
        if (s == st::kOk && ::rename(tmp.c_str(), local.c_str()) != 0) s = st::kUnreachable;
        if (!(s == st::kOk)) {
          ::unlink(tmp.c_str());
          return set(s == st::kMissing ? st::kUnreachable : s);
        }
        s = openDb(false, m);
      }
    } else {
      if (!exists) return set(st::kMissing);
      if (S_ISDIR(stbuf.st_mode)) return set(st::kUnreachable);
      if (stbuf.st_size == 0) return set(st::kDamaged);  // never one of ours: creation is whole
      s = openDb(false, m);
      if (s == st::kOk) s = checkLayout();
    }
    if (s == st::kOk && m != Mode::Input) s = writable();
    if (s == st::kOk && !def.work) {
      int err = locks.open(local + ".lck");
      // Without its lock file a file open for update could change records others hold.
      if (err && m == Mode::Update) s = fromErrno(err);
      if (err && m != Mode::Update) locks.openToWatch(local + ".lck");
    }
    if (s == st::kOk && m == Mode::Update) convertToKeyOrder();
    if (s == st::kOk) s = prepareAll();
    if (!(s == st::kOk)) {
      locks.close();
      closeDb();
      return set(s);
    }
    mode = m;
    auto& w = shares()[local];
    share = w.lock();
    if (!share) {
      share = std::make_shared<PathShare>();
      w = share;
    }
    share->opens.push_back(this);
    openFiles().push_back(this);
    return set(st::kOk);
  }

  // A file opened to be changed must take changes: "37" for a read-only file or folder.
  Status writable() {
    if (sqlite3_db_readonly(db, "main") == 1) return st::kNoPermission;
    if (!def.work && ::faccessat(AT_FDCWD, folderOf(local).c_str(), W_OK, AT_EACCESS) != 0) return fromErrno(errno);
    return st::kOk;
  }

  Status close() {
    if (mode == Mode::Closed) return set(st::kNotOpen);
    endScan();
    commit();
    endRead();
    Status s = takeFailure();
    locks.close();
    closeDb();
    mode = Mode::Closed;
    cur = Cursor{};
    std::erase(share->opens, this);
    if (share->active == this) share->active = nullptr;
    share.reset();
    std::erase(openFiles(), this);
    return set(s);
  }

  // --- reading ------------------------------------------------------------------------

  // A scan's statement keeps its own copy of the key it starts from (the cursor changes while it
  // steps); every other statement is stepped at once, while the bytes bound to it live.
  static void bindBlob(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_blob(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
  }
  static void bindView(sqlite3_stmt* s, int i, std::string_view v) {
    sqlite3_bind_blob(s, i, v.data(), int(v.size()), SQLITE_STATIC);
  }
  static std::string_view blobView(sqlite3_stmt* s, int i) {
    const void* p = sqlite3_column_blob(s, i);
    return std::string_view(static_cast<const char*>(p ? p : ""), size_t(sqlite3_column_bytes(s, i)));
  }
  static std::string columnBlob(sqlite3_stmt* s, int i) { return std::string(blobView(s, i)); }

  // Reads the record of `pk` into `area`; "23" when there is none.
  Status fetch(const std::string& pk, std::string& area) {
    sqlite3_stmt* s = selByPk.s;
    bindView(s, 1, pk);
    int rc = sqlite3_step(s);
    Status result = st::kNotFound;
    if (rc == SQLITE_ROW) {
      std::string_view data = blobView(s, 0);
      if (data.size() != def.recordLength) {
        result = st::kDamaged;
      } else {
        if (area.size() == data.size())
          std::memcpy(area.data(), data.data(), data.size());
        else
          area.assign(data);
        result = st::kOk;
      }
    } else if (rc != SQLITE_DONE) {
      result = fromSqlite(rc);
    }
    sqlite3_reset(s);
    return result;
  }

  // A read with lock of `pk`: a lock this open already holds stays, also one whose change is
  // still pending (the record is read for update again: the lock outlives that change's commit).
  void keepLock(uint64_t slot, bool& had, bool& pending) {
    had = locks.holds(slot);
    pending = locks.keepPastRun(slot);
  }
  // Inside the write transaction: the lock is free of others, and noted (see LockFile). A lock
  // whose record is changed in the same run ends with it, so it never reaches the lock file.
  Status lockForRead(uint64_t slot, bool had) {
    if (had) return st::kOk;
    if (othersMayHoldLocks() && locks.lockedByOther(slot)) return st::kLocked;
    return locks.note(slot) ? st::kOk : st::kUnreachable;
  }
  // The read under that lock failed: the lock goes back to what it was.
  void readFailed(uint64_t slot, bool had, bool pending) {
    if (pending)
      locks.endWithRun(slot);
    else if (!had)
      locks.unlock(slot);
  }

  // Whether another open may hold a record lock, for a read without lock: the whole lock file is
  // tested at most every kNoLocksFor while no one holds one, each record's byte once someone
  // does. A read cannot change a record, so a lock taken a moment ago may be missed here.
  bool mayBeLocked() {
    if (noLocksUntil != Clock::time_point{} && noLocksEpoch == locks.epoch() && (kept() || now() < noLocksUntil))
      return false;
    if (locks.anyLockedByOther()) {
      noLocksUntil = {};
      return true;
    }
    noLocksUntil = now() + kNoLocksFor;
    noLocksEpoch = locks.epoch();
    if (kept() && g_keeper->wakeAt > noLocksUntil) g_keeper->wake.notify_one();
    return false;
  }

  Status readByKey(std::string& area) {
    checkArea(area);
    if (mode != Mode::Input && mode != Mode::Update) return set(st::kWrongModeRead);
    claim();
    endScan();
    std::string& pk = keyBuf;
    pk.assign(area, def.primary.offset, def.primary.length);
    Status s;
    if (lockable()) {
      const uint64_t slot = LockFile::slotOf(pk);
      bool had = false, pending = false;
      keepLock(slot, had, pending);
      // A record another open holds answers at once, without waiting for the transaction.
      s = !had && !inWrite && locks.lockedByOther(slot) ? st::kLocked : lockedBegin();
      if (s == st::kOk) s = lockForRead(slot, had);
      if (s == st::kOk) s = fetch(pk, area);
      if (!(s == st::kOk)) readFailed(slot, had, pending);
    } else {
      beginRead();
      s = fetch(pk, found);
      if (s == st::kOk && mayBeLocked() && locks.lockedByOther(LockFile::slotOf(pk))) s = st::kLocked;
      if (s == st::kOk) area.swap(found);  // both keep their room for the next read
    }
    if (s == st::kOk) {
      cur.valid = true;
      cur.key = 0;
      cur.value.assign(pk);
      cur.rowid = 0;
      cur.inclusive = false;
    }
    return set(s);
  }

  Status start(const std::string& area, Rel rel, int key, size_t length) {
    checkArea(area);
    if (mode != Mode::Input && mode != Mode::Update) return set(st::kWrongModeRead);
    if (key < 0 || size_t(key) >= keyCount()) throw std::logic_error("no key " + std::to_string(key));
    claim();
    endScan();
    atEnd = false;
    noLocksUntil = {};
    if (lockable()) {
      Status b = lockedBegin();
      if (!(b == st::kOk)) return set(b);
    } else {
      beginRead();
    }
    const KeyDef& k = keyDef(key);
    if (length == 0 || length > k.length) length = k.length;
    std::string ref = area.substr(k.offset, length);
    bool high = rel == Rel::Greater || rel == Rel::NotGreater;
    ref.append(k.length - length, high ? '\xff' : '\0');
    Dir d = rel == Rel::NotLess ? kFwdIncl : rel == Rel::Greater ? kFwdExcl : rel == Rel::Less ? kBackExcl : kBackIncl;
    sqlite3_stmt* s = nav[size_t(key)][d].s;
    bindBlob(s, 1, ref);
    if (ordered(key)) sqlite3_bind_int64(s, 2, high ? LLONG_MAX : LLONG_MIN);
    int rc = sqlite3_step(s);
    Status result;
    if (rc == SQLITE_ROW) {
      cur = Cursor{true, key, key == 0 ? columnBlob(s, 0) : columnBlob(s, 3), key == 0 ? 0 : sqlite3_column_int64(s, 2),
                   true};
      result = st::kOk;
    } else {
      cur = Cursor{};
      result = rc == SQLITE_DONE ? st::kNotFound : fromSqlite(rc);
    }
    sqlite3_reset(s);
    return set(result);
  }

  // Steps to the next row in `forward` order from the cursor; the statement stays live on a row
  // while the transaction that it reads in lasts.
  int stepFromCursor(bool forward, sqlite3_stmt** out) {
    bool reuse = live && liveForward == forward && (inRead || inWrite || now() - liveSince < kScanTime);
    if (!reuse) {
      endScan();
      Dir d = forward ? (cur.inclusive ? kFwdIncl : kFwdExcl) : (cur.inclusive ? kBackIncl : kBackExcl);
      live = nav[size_t(cur.key)][d].s;
      liveForward = forward;
      liveSince = now();
      bindBlob(live, 1, cur.value);
      if (ordered(cur.key)) sqlite3_bind_int64(live, 2, cur.rowid);
    }
    *out = live;
    int rc = sqlite3_step(live);
    if (rc != SQLITE_ROW) endScan();
    return rc;
  }

  Status readSeq(std::string& area, bool forward) {
    checkArea(area);
    if (mode != Mode::Input && mode != Mode::Update) return set(st::kWrongModeRead);
    if (!cur.valid) {
      atEnd = true;
      return set(st::kNoPosition);
    }
    claim();
    if (lockable()) {
      // The row comes from the scan itself: nobody else writes while this open's write
      // transaction lasts, so it is the latest one.
      Status b = lockedBegin();
      if (!(b == st::kOk)) return set(b);
    } else {
      beginRead();
    }
    sqlite3_stmt* s = nullptr;
    int rc = stepFromCursor(forward, &s);
    if (rc == SQLITE_DONE) {
      atEnd = true;
      return set(st::kAtEnd);
    }
    if (rc != SQLITE_ROW) return set(fromSqlite(rc));
    atEnd = false;
    std::string_view pk = blobView(s, 0);
    std::string_view data = blobView(s, 1);
    if (data.size() != def.recordLength) {
      endScan();
      return set(st::kDamaged);
    }
    if (lockable()) {
      const uint64_t slot = LockFile::slotOf(pk);
      bool had = false, pending = false;
      keepLock(slot, had, pending);
      Status l = lockForRead(slot, had);
      if (!(l == st::kOk)) {
        readFailed(slot, had, pending);
        endScan();  // the position stays before this record
        return set(l);
      }
    } else if (mayBeLocked() && locks.lockedByOther(LockFile::slotOf(pk))) {
      endScan();  // the position stays before this record
      return set(st::kLocked);
    }
    std::memcpy(area.data(), data.data(), data.size());  // both are a record long
    cur.value.assign(cur.key == 0 ? pk : blobView(s, 3));
    cur.rowid = cur.key == 0 ? 0 : sqlite3_column_int64(s, 2);
    cur.inclusive = false;
    return set(st::kOk);
  }

  // --- writing ------------------------------------------------------------------------

  // The key and the record; the first layout stores the alternate keys too (in key order they
  // follow the record by themselves).
  void bindKeys(sqlite3_stmt* s, const std::string& area) {
    bindView(s, 1, keyOf(area, 0));
    if (!keyOrder)
      for (size_t i = 1; i < keyCount(); ++i) bindView(s, int(i + 1), keyOf(area, int(i)));
    bindView(s, int(keyCount() + 1), area);
  }

  // "02" when a duplicates-allowed alternate key of `area` is also another record's.
  Status duplicateAlternate(const std::string& area, std::string_view pk) {
    for (size_t i = 1; i < keyCount(); ++i) {
      sqlite3_stmt* s = dupCheck[i].s;
      if (!s) continue;
      bindView(s, 1, keyOf(area, int(i)));
      bindView(s, 2, pk);
      int rc = sqlite3_step(s);
      sqlite3_reset(s);
      if (rc == SQLITE_ROW) return st::kDuplicateAlternate;
    }
    return st::kOk;
  }

  // Whether another open may hold a record lock, for the changes of the open write transaction.
  // "Nobody" holds for the rest of the transaction: a lock taken after the test is followed by
  // its read with lock, which waits for this transaction to end (lockedBegin) and so reads what
  // it changed; the record never changes under a lock once its holder has read it.
  bool othersMayHoldLocks() {
    if (runNoLocks && runNoLocksEpoch == locks.epoch()) return false;
    if (locks.anyLockedByOther()) {
      runNoLocks = false;
      return true;
    }
    runNoLocks = true;
    runNoLocksEpoch = locks.epoch();
    return false;
  }

  // A change is refused while another open holds the record's lock. A lock this open holds
  // (the record was read for update) ends with the change, once its run of writes commits.
  // Records changed without a lock need none: a read with lock elsewhere first waits for
  // this run to commit (see lockedBegin), so it never sees the record as it was.
  bool lockForChange(std::string_view pk) {
    if (!lockable()) return true;
    const uint64_t slot = LockFile::slotOf(pk);
    if (locks.holds(slot)) {
      locks.endWithRun(slot);
      return true;
    }
    return !(othersMayHoldLocks() && locks.lockedByOther(slot));
  }

  Status write(const std::string& area) {
    checkArea(area);
    if (mode != Mode::Update && mode != Mode::Output) return set(st::kWrongModeWrite);
    if (failed) return set(failure);
    claim();
    const std::string_view pk = keyOf(area, 0);
    Status b = beginWrite();
    if (!(b == st::kOk)) return set(b);
    if (!lockForChange(pk)) return set(st::kLocked);
    sqlite3_stmt* s = insert.s;
    bindKeys(s, area);
    if (keepsOrder()) sqlite3_bind_int64(s, int(keyCount() + 2), nextOrder);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return set(afterWrite(fromSqlite(rc)));
    if (sqlite3_changes(db) == 0) return set(afterWrite(st::kDuplicateKey));
    if (keepsOrder()) takeOrder();
    return set(afterWrite(duplicateAlternate(area, pk)));
  }

  // A rewrite of the bytes on file changes nothing and writes nothing. A record whose
  // duplicates-allowed alternate key changes goes after the records that already hold the new value.
  Status rewrite(const std::string& area) {
    checkArea(area);
    if (mode != Mode::Update) return set(st::kWrongModeRewrite);
    if (failed) return set(failure);
    claim();
    const std::string_view pk = keyOf(area, 0);
    Status b = beginWrite();
    if (!(b == st::kOk)) return set(b);
    if (!lockForChange(pk)) return set(st::kLocked);
    if (def.alternates.empty()) return set(afterWrite(rewriteData(pk, area)));
    sqlite3_stmt* s = rowOf.s;
    bindView(s, 1, pk);
    int rc = sqlite3_step(s);
    bool same = false, keysChange = false, moves = false;
    sqlite3_int64 order = 0;
    if (rc == SQLITE_ROW) {
      same = blobView(s, 0) == area;
      for (size_t i = 1; i < keyCount(); ++i) {
        if (blobView(s, int(i)) == keyOf(area, int(i))) continue;
        keysChange = true;
        moves |= def.alternates[i - 1].duplicates;
      }
      if (layout::hasWriteOrder(def)) order = sqlite3_column_int64(s, int(keyCount()));
    }
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) return set(afterWrite(st::kNotFound));
    if (rc != SQLITE_ROW) return set(afterWrite(fromSqlite(rc)));
    if (same) return set(afterWrite(duplicateAlternate(area, pk)));
    if (keepsOrder() && moves) order = takeOrder();
    s = keysChange ? updateAll.s : updateData.s;  // (data differs: the update writes)
    if (keysChange) {
      bindKeys(s, area);
      if (keepsOrder()) sqlite3_bind_int64(s, int(keyCount() + 2), order);
    } else {
      bindView(s, 1, pk);
      bindView(s, int(keyCount() + 1), area);
    }
    rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return set(afterWrite(fromSqlite(rc)));
    if (!keyOrder && moves) {
      sqlite3_int64 next = 0;
      if (sqlite3_step(maxRowid.s) == SQLITE_ROW) next = sqlite3_column_int64(maxRowid.s, 0);
      sqlite3_reset(maxRowid.s);
      bindView(setRowid.s, 1, pk);
      sqlite3_bind_int64(setRowid.s, 2, next);
      rc = sqlite3_step(setRowid.s);
      sqlite3_reset(setRowid.s);
      if (rc != SQLITE_DONE) return set(afterWrite(fromSqlite(rc)));
    }
    return set(afterWrite(duplicateAlternate(area, pk)));
  }

  // A file without alternate keys: one statement, which leaves a record of the same bytes alone.
  Status rewriteData(std::string_view pk, const std::string& area) {
    sqlite3_stmt* s = updateData.s;
    bindView(s, 1, pk);
    bindView(s, int(keyCount() + 1), area);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return fromSqlite(rc);
    if (sqlite3_changes(db) > 0) return st::kOk;
    s = selByPk.s;
    bindView(s, 1, pk);
    rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_ROW ? st::kOk : rc == SQLITE_DONE ? st::kNotFound : fromSqlite(rc);
  }

  Status remove(const std::string& area) {
    checkArea(area);
    if (mode != Mode::Update) return set(st::kWrongModeRewrite);
    if (failed) return set(failure);
    claim();
    const std::string_view pk = keyOf(area, 0);
    Status b = beginWrite();
    if (!(b == st::kOk)) return set(b);
    if (!lockForChange(pk)) return set(st::kLocked);
    sqlite3_stmt* s = del.s;
    bindView(s, 1, pk);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return set(afterWrite(fromSqlite(rc)));
    return set(afterWrite(sqlite3_changes(db) == 0 ? st::kNotFound : st::kOk));
  }

  Status commitNow() {
    if (mode == Mode::Closed) return set(st::kNotOpen);
    endScan();
    commit();
    return set(takeFailure());
  }

  Status unlockAll() {
    if (mode == Mode::Closed) return set(st::kNotOpen);
    // Locks of changes not yet committed stay until their run commits.
    locks.unlockLoose();
    return set(st::kOk);
  }
};

IndexedFile::IndexedFile(FileDef def) : m_impl(std::make_unique<Impl>()) { m_impl->def = std::move(def); }

IndexedFile::IndexedFile(FileDef def, std::string systemPath) : IndexedFile(std::move(def)) {
  m_impl->systemPath = std::move(systemPath);
}

IndexedFile::~IndexedFile() {
  Impl::Use use(*m_impl);
  if (m_impl->mode != Impl::Mode::Closed) m_impl->close();
}

using Use = IndexedFile::Impl::Use;

Status IndexedFile::OpenInput() { return Use(*m_impl).f.open(Impl::Mode::Input); }
Status IndexedFile::OpenUpdate() { return Use(*m_impl).f.open(Impl::Mode::Update); }
Status IndexedFile::OpenOutput() { return Use(*m_impl).f.open(Impl::Mode::Output); }
Status IndexedFile::CloseFile() { return Use(*m_impl).f.close(); }
Status IndexedFile::ReadByKey(std::string& area) { return Use(*m_impl).f.readByKey(area); }
Status IndexedFile::StartAt(const std::string& area, Rel rel, int key, size_t length) {
  return Use(*m_impl).f.start(area, rel, key, length);
}
Status IndexedFile::ReadNext(std::string& area) { return Use(*m_impl).f.readSeq(area, true); }
Status IndexedFile::ReadPrevious(std::string& area) { return Use(*m_impl).f.readSeq(area, false); }
bool IndexedFile::atEnd() const { return Impl::Touch(*m_impl).f.atEnd; }
Status IndexedFile::WriteRecord(const std::string& area) { return Use(*m_impl).f.write(area); }
Status IndexedFile::RewriteRecord(const std::string& area) { return Use(*m_impl).f.rewrite(area); }
Status IndexedFile::DeleteRecord(const std::string& area) { return Use(*m_impl).f.remove(area); }
Status IndexedFile::UnlockRecord() {
  // An open that takes no locks has none to end; the keeper never looks at its status.
  if (!m_impl->lockable() && m_impl->mode != Impl::Mode::Closed) return m_impl->set(st::kOk);
  return Impl::Touch(*m_impl).f.unlockAll();
}
Status IndexedFile::Commit() { return Use(*m_impl).f.commitNow(); }
int IndexedFile::lostChanges() const { return Impl::Touch(*m_impl).f.lostReported; }
int IndexedFile::pendingChanges() const {
  Impl::Touch touch(*m_impl);
  return m_impl->inWrite ? m_impl->runChanges : 0;
}
Status IndexedFile::status() const { return Impl::Touch(*m_impl).f.status; }
bool IndexedFile::isOpen() const { return Impl::Touch(*m_impl).f.mode != Impl::Mode::Closed; }
const FileDef& IndexedFile::def() const { return m_impl->def; }
const std::string& IndexedFile::path() const { return m_impl->local; }

void flushRecordFiles() {
  std::lock_guard<std::mutex> lock(g_keeper->mutex);
  for (IndexedFile::Impl* f : IndexedFile::Impl::openFiles()) f->quiesce();
}

namespace {

// The keeper's thread: sleeps while no open holds a read, and otherwise until the next one is due.
void keepReads(Keeper* k) {
  std::unique_lock<std::mutex> lock(k->mutex);
  for (;;) {
    if (!k->holds) {
      k->wakeAt = Clock::time_point::max();
      k->wake.wait(lock);
      continue;
    }
    auto next = Clock::time_point::max();
    auto now = Clock::now();
    for (IndexedFile::Impl* f : IndexedFile::Impl::openFiles()) next = std::min(next, f->keep(now));
    if (next == Clock::time_point::max()) {
      k->holds = false;
    } else {
      k->wakeAt = next;
      k->wake.wait_until(lock, next);
    }
  }
}

}  // namespace

namespace {
// A fork copies the mutex but not the keeper's thread, and the parent's opens with their
// connections and transactions: those stay the parent's. The child starts its own keeper and
// neither flushes nor shares the opens it inherited.
const bool kForkSafe = [] {
  pthread_atfork([] { g_keeper->mutex.lock(); }, [] { g_keeper->mutex.unlock(); },
                 [] {
                   g_keeper = new Keeper;
                   IndexedFile::Impl::openFiles().clear();
                   IndexedFile::Impl::shares().clear();
                 });
  return true;
}();

// A program that ends without closing its files keeps its last run of writes.
const bool kFlushAtExit = [] {
  std::atexit(flushRecordFiles);
  return true;
}();
}  // namespace

}  // namespace vlm
