#include "common/records/records.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <thread>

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

std::string layoutText(const FileDef& def) {
  std::string s = "len=" + std::to_string(def.recordLength) + ";pk=" + std::to_string(def.primary.offset) + "+" +
                  std::to_string(def.primary.length);
  for (size_t i = 0; i < def.alternates.size(); ++i) {
    const KeyDef& k = def.alternates[i];
    s += ";ak" + std::to_string(i + 1) + "=" + std::to_string(k.offset) + "+" + std::to_string(k.length) +
         (k.duplicates ? "d" : "u");
  }
  return s;
}

std::string column(int key) { return key == 0 ? "pk" : "ak" + std::to_string(key); }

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

  struct Cursor {
    bool valid = false;
    int key = 0;
    std::string value;
    sqlite3_int64 rowid = 0;
    bool inclusive = false;
  } cur;

  // Statements, prepared at open.
  Stmt selByPk, insert, update, del, rowOf, maxRowid, setRowid;
  std::vector<Stmt> dupCheck;          // per alternate key (only those with duplicates)
  std::vector<std::array<Stmt, 4>> nav;  // per key of reference, per direction

  // A scan in progress: the statement stays stepped, holding a read snapshot, while the cursor
  // is exactly behind its last row.
  sqlite3_stmt* live = nullptr;
  bool liveForward = true;
  Clock::time_point liveSince;

  // A scan tests the whole lock file at most every kNoLocksFor while no one holds a lock; a lock
  // taken in this process (epoch) or a new start ends the answer at once.
  Clock::time_point noLocksUntil;
  uint64_t noLocksEpoch = 0;
  // A run of writes tests it once per write transaction (see othersMayHoldLocks).
  bool runNoLocks = false;
  uint64_t runNoLocksEpoch = 0;

  bool inWrite = false;
  int writeOps = 0;
  int runChanges = 0;  // changes of the open run answered "00"/"02"
  Clock::time_point writeSince, waitCheckAt, busySince;
  std::vector<std::string> pendingUnlock;  // keys whose locks end when the run of writes commits

  // A failed commit, until Commit or CloseFile reports it.
  bool failed = false;
  Status failure = st::kOk;
  int lostInFailure = 0;
  int lostReported = 0;

  std::shared_ptr<PathShare> share;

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
  std::string keyOf(const std::string& area, int key) const {
    const KeyDef& k = keyDef(key);
    return area.substr(k.offset, k.length);
  }
  void checkArea(const std::string& area) const {
    if (area.size() != def.recordLength)
      throw std::logic_error("record area of " + std::to_string(area.size()) + " bytes for " + def.assignName +
                             " (" + std::to_string(def.recordLength) + ")");
  }

  Status set(Status s) { return status = s; }

  // --- connection ----------------------------------------------------------------------

  Status openDb(bool create) {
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
    const char* pragmas = def.work ? "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;"
                                   : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";
    rc = sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      closeDb();
      return fromSqlite(rc);
    }
    return st::kOk;
  }

  void closeDb() {
    endScan();
    for (Stmt* s : {&selByPk, &insert, &update, &del, &rowOf, &maxRowid, &setRowid}) s->finalize();
    for (Stmt& s : dupCheck) s.finalize();
    for (auto& a : nav)
      for (Stmt& s : a) s.finalize();
    dupCheck.clear();
    nav.clear();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string schemaSql() const {
    std::string sql = "CREATE TABLE records(pk BLOB PRIMARY KEY NOT NULL";
    for (size_t i = 1; i < keyCount(); ++i) sql += ", " + column(int(i)) + " BLOB NOT NULL";
    sql += ", data BLOB NOT NULL);";
    for (size_t i = 1; i < keyCount(); ++i) {
      const KeyDef& k = def.alternates[i - 1];
      sql += std::string("CREATE ") + (k.duplicates ? "" : "UNIQUE ") + "INDEX records_" + column(int(i)) +
             " ON records(" + column(int(i)) + ");";
    }
    sql += "CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT);";
    return sql;
  }

  Status createSchema(bool replace) {
    std::string sql = "BEGIN IMMEDIATE;";
    if (replace) sql += "DROP TABLE IF EXISTS records; DROP TABLE IF EXISTS meta;";
    sql += schemaSql();
    sql += "INSERT INTO meta VALUES('layout', '" + layoutText(def) + "');COMMIT;";
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return fromSqlite(rc);
    }
    return st::kOk;
  }

  Status checkLayout() {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name='layout'", -1, &s, nullptr);
    if (rc != SQLITE_OK) return (rc & 0xff) == SQLITE_ERROR ? st::kDamaged : fromSqlite(rc);
    rc = sqlite3_step(s);
    Status result = st::kDamaged;
    if (rc == SQLITE_ROW) {
      const char* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      result = (v && layoutText(def) == v) ? st::kOk : st::kWrongLayout;
    } else if (rc != SQLITE_DONE) {
      result = fromSqlite(rc);
    }
    sqlite3_finalize(s);
    return result;
  }

  bool prepare(Stmt& st, const std::string& sql) {
    return sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st.s, nullptr) == SQLITE_OK;
  }

  Status prepareAll() {
    std::string cols = "pk", params = "?1";
    for (size_t i = 1; i < keyCount(); ++i) {
      cols += ", " + column(int(i));
      params += ", ?" + std::to_string(i + 1);
    }
    std::string dataParam = "?" + std::to_string(keyCount() + 1);
    std::string setCols;
    for (size_t i = 1; i < keyCount(); ++i) setCols += ", " + column(int(i)) + " = ?" + std::to_string(i + 1);
    bool ok = prepare(selByPk, "SELECT data FROM records WHERE pk = ?1") &&
              prepare(insert, "INSERT INTO records(" + cols + ", data) VALUES(" + params + ", " + dataParam + ")") &&
              prepare(update, "UPDATE records SET data = " + dataParam + setCols + " WHERE pk = ?1") &&
              prepare(del, "DELETE FROM records WHERE pk = ?1") &&
              prepare(rowOf, "SELECT rowid" + std::string(keyCount() > 1 ? ", " : "") +
                                 cols.substr(std::min(cols.size(), size_t(4))) + " FROM records WHERE pk = ?1") &&
              prepare(maxRowid, "SELECT coalesce(max(rowid), 0) + 1 FROM records") &&
              prepare(setRowid, "UPDATE records SET rowid = ?2 WHERE pk = ?1");
    dupCheck.resize(keyCount());
    for (size_t i = 1; ok && i < keyCount(); ++i)
      if (def.alternates[i - 1].duplicates)
        ok = prepare(dupCheck[i],
                     "SELECT 1 FROM records WHERE " + column(int(i)) + " = ?1 AND pk <> ?2 LIMIT 1");
    nav.resize(keyCount());
    for (size_t i = 0; ok && i < keyCount(); ++i) {
      std::string c = column(int(i));
      const char* ops[4] = {">=", ">", "<=", "<"};
      for (int d = 0; ok && d < 4; ++d) {
        bool fwd = d < 2;
        std::string sql;
        if (i == 0)
          sql = "SELECT pk, data, rowid FROM records WHERE pk " + std::string(ops[d]) + " ?1 ORDER BY pk" +
                (fwd ? "" : " DESC");
        else
          sql = "SELECT pk, data, rowid, " + c + " FROM records WHERE (" + c + ", rowid) " + ops[d] +
                " (?1, ?2) ORDER BY " + c + (fwd ? ", rowid" : " DESC, rowid DESC");
        ok = prepare(nav[i][size_t(d)], sql);
      }
    }
    return ok ? st::kOk : st::kDamaged;
  }

  // --- transactions ------------------------------------------------------------------

  void endScan() {
    if (live) sqlite3_reset(live);
    live = nullptr;
  }

  // Waits for another connection's lock on the database in short steps, so a reader that a
  // writer gives way to takes its turn at once; gives up after kBusyTimeout.
  static int busyWait(void* self, int count) {
    Impl* f = static_cast<Impl*>(self);
    auto now = Clock::now();
    if (count == 0) f->busySince = now;
    if (now - f->busySince >= kBusyTimeout) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
  }

  void endRun() {
    inWrite = false;
    writeOps = 0;
    runChanges = 0;
    for (const std::string& k : pendingUnlock) locks.unlock(k);
    pendingUnlock.clear();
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
    int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      // The run is lost as a whole rather than half kept.
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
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

  // Ends this open's scan and run of writes (another open of the file is about to work).
  void quiesce() {
    endScan();
    commit();
  }

  // A read with lock waits for the write transaction: give it its turn before the next run.
  void giveWay() {
    if (!locks.isOpen() || !locks.otherWaits()) return;
    auto until = Clock::now() + kGiveWayAtMost;
    while (locks.otherWaits() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void claim() {
    if (share->active == this) return;
    for (Impl* other : share->opens)
      if (other != this) other->quiesce();
    share->active = this;
  }

  Status beginWrite() {
    endScan();
    if (inWrite) return st::kOk;
    giveWay();
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fromSqlite(rc);
    inWrite = true;
    writeOps = 0;
    runChanges = 0;
    runNoLocks = false;
    writeSince = waitCheckAt = Clock::now();
    return st::kOk;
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
    auto now = Clock::now();
    bool readerWaits = false;
    if (now - waitCheckAt >= kWaitCheck) {
      waitCheckAt = now;
      readerWaits = locks.otherWaits();
    }
    if (writeOps >= kBatchOps || now - writeSince >= kBatchTime || readerWaits) {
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
      s = exists ? openDb(false) : st::kMissing;
      if (s == st::kOk) s = createSchema(true);
      if (!(s == st::kOk)) {
        // Not a file of ours (or none): build the new file aside and put it in place whole.
        closeDb();
        std::string tmp = local + ".new" + std::to_string(::getpid());
        ::unlink(tmp.c_str());
        std::swap(local, tmp);
        s = openDb(true);
        if (s == st::kOk) s = createSchema(false);
        closeDb();
        std::swap(local, tmp);
        if (s == st::kOk && ::rename(tmp.c_str(), local.c_str()) != 0) s = st::kUnreachable;
        if (!(s == st::kOk)) {
          ::unlink(tmp.c_str());
          return set(s == st::kMissing ? st::kUnreachable : s);
        }
        s = openDb(false);
      }
    } else {
      if (!exists) return set(st::kMissing);
      if (S_ISDIR(stbuf.st_mode)) return set(st::kUnreachable);
      if (stbuf.st_size == 0) return set(st::kDamaged);  // never one of ours: creation is whole
      s = openDb(false);
      if (s == st::kOk) s = checkLayout();
    }
    if (s == st::kOk) s = prepareAll();
    if (!(s == st::kOk)) {
      closeDb();
      return set(s);
    }
    if (m != Mode::Input) s = writable();
    if (s == st::kOk && !def.work) {
      int err = locks.open(local + ".lck");
      // Without its lock file a file open for update could change records others hold.
      if (err && m == Mode::Update) s = fromErrno(err);
      if (err && m != Mode::Update) locks.openToWatch(local + ".lck");
    }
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

  static void bindBlob(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_blob(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
  }
  static std::string columnBlob(sqlite3_stmt* s, int i) {
    const void* p = sqlite3_column_blob(s, i);
    return std::string(static_cast<const char*>(p ? p : ""), size_t(sqlite3_column_bytes(s, i)));
  }

  // Reads the record of `pk` into `area`; "23" when there is none.
  Status fetch(const std::string& pk, std::string& area) {
    sqlite3_stmt* s = selByPk.s;
    bindBlob(s, 1, pk);
    int rc = sqlite3_step(s);
    Status result = st::kNotFound;
    if (rc == SQLITE_ROW) {
      std::string data = columnBlob(s, 0);
      if (data.size() != def.recordLength)
        result = st::kDamaged;
      else {
        area = std::move(data);
        result = st::kOk;
      }
    } else if (rc != SQLITE_DONE) {
      result = fromSqlite(rc);
    }
    sqlite3_reset(s);
    return result;
  }

  // Runs `read` in a write transaction of its own: it waits for the runs of writes of other
  // processes to commit, so a record read under its lock is the latest one.
  // A commit failure of this open's own run stays kept for its next change (see Commit).
  template <class F>
  Status lockedRead(F read) {
    commit();
    locks.announceWait();
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    locks.endWait();
    if (rc != SQLITE_OK) return fromSqlite(rc);
    Status s = read();
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK && !sqlite3_get_autocommit(db))
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return s;
  }

  // Takes the lock of `pk` for a read with lock. A lock this open holds for a change still
  // pending is kept past that change's commit: the record is read for update again.
  Status lockForRead(const std::string& pk, bool& had, bool& pending) {
    had = locks.holds(pk);
    switch (locks.tryLock(pk)) {
      case LockFile::Take::Busy: return st::kLocked;
      case LockFile::Take::Failed: return st::kUnreachable;
      case LockFile::Take::Taken: break;
    }
    pending = std::erase(pendingUnlock, pk) > 0;
    return st::kOk;
  }
  // The read under that lock failed: the lock goes back to what it was.
  void readFailed(const std::string& pk, bool had, bool pending) {
    if (pending)
      pendingUnlock.push_back(pk);
    else if (!had)
      locks.unlock(pk);
  }

  Status readByKey(std::string& area) {
    checkArea(area);
    if (mode != Mode::Input && mode != Mode::Update) return set(st::kWrongModeRead);
    claim();
    endScan();
    std::string pk = keyOf(area, 0);
    std::string found;
    Status s;
    if (lockable()) {
      bool had = false, pending = false;
      Status l = lockForRead(pk, had, pending);
      if (!(l == st::kOk)) return set(l);
      s = lockedRead([&] { return fetch(pk, found); });
      if (!(s == st::kOk)) readFailed(pk, had, pending);
    } else {
      s = fetch(pk, found);
      if (s == st::kOk && locks.lockedByOther(pk)) s = st::kLocked;
    }
    if (s == st::kOk) {
      area = std::move(found);
      cur = Cursor{true, 0, pk, 0, false};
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
    const KeyDef& k = keyDef(key);
    if (length == 0 || length > k.length) length = k.length;
    std::string ref = area.substr(k.offset, length);
    bool high = rel == Rel::Greater || rel == Rel::NotGreater;
    ref.append(k.length - length, high ? '\xff' : '\0');
    Dir d = rel == Rel::NotLess ? kFwdIncl : rel == Rel::Greater ? kFwdExcl : rel == Rel::Less ? kBackExcl : kBackIncl;
    sqlite3_stmt* s = nav[size_t(key)][d].s;
    bindBlob(s, 1, ref);
    if (key != 0) sqlite3_bind_int64(s, 2, high ? LLONG_MAX : LLONG_MIN);
    int rc = sqlite3_step(s);
    Status result;
    if (rc == SQLITE_ROW) {
      cur = Cursor{true, key, key == 0 ? columnBlob(s, 0) : columnBlob(s, 3), sqlite3_column_int64(s, 2), true};
      result = st::kOk;
    } else {
      cur = Cursor{};
      result = rc == SQLITE_DONE ? st::kNotFound : fromSqlite(rc);
    }
    sqlite3_reset(s);
    return set(result);
  }

  // Steps to the next row in `forward` order from the cursor; the statement stays live on a row.
  int stepFromCursor(bool forward, sqlite3_stmt** out) {
    bool reuse = live && liveForward == forward && Clock::now() - liveSince < kScanTime;
    if (!reuse) {
      endScan();
      Dir d = forward ? (cur.inclusive ? kFwdIncl : kFwdExcl) : (cur.inclusive ? kBackIncl : kBackExcl);
      live = nav[size_t(cur.key)][d].s;
      liveForward = forward;
      liveSince = Clock::now();
      bindBlob(live, 1, cur.value);
      if (cur.key != 0) sqlite3_bind_int64(live, 2, cur.rowid);
    }
    *out = live;
    int rc = sqlite3_step(live);
    if (rc != SQLITE_ROW) endScan();
    return rc;
  }

  static std::string_view blobView(sqlite3_stmt* s, int i) {
    const void* p = sqlite3_column_blob(s, i);
    return std::string_view(static_cast<const char*>(p ? p : ""), size_t(sqlite3_column_bytes(s, i)));
  }

  bool mayBeLocked() {
    auto now = Clock::now();
    if (now < noLocksUntil && noLocksEpoch == LockFile::epoch()) return false;
    if (locks.anyLockedByOther()) {
      noLocksUntil = {};
      return true;
    }
    noLocksUntil = now + kNoLocksFor;
    noLocksEpoch = LockFile::epoch();
    return false;
  }

  Status readSeq(std::string& area, bool forward) {
    checkArea(area);
    if (mode != Mode::Input && mode != Mode::Update) return set(st::kWrongModeRead);
    if (!cur.valid) {
      atEnd = true;
      return set(st::kNoPosition);
    }
    claim();
    for (;;) {
      sqlite3_stmt* s = nullptr;
      int rc = stepFromCursor(forward, &s);
      if (rc == SQLITE_DONE) {
        atEnd = true;
        return set(st::kAtEnd);
      }
      if (rc != SQLITE_ROW) return set(fromSqlite(rc));
      atEnd = false;
      std::string_view pk = blobView(s, 0);
      if (lockable()) {
        std::string key(pk);
        Cursor next{true, cur.key, cur.key == 0 ? key : std::string(blobView(s, 3)), sqlite3_column_int64(s, 2), false};
        endScan();  // the record is read again under its lock, so it is the latest one
        bool had = false, pending = false;
        Status l = lockForRead(key, had, pending);
        if (!(l == st::kOk)) return set(l);
        std::string found;
        Status f = lockedRead([&] { return fetch(key, found); });
        if (f == st::kNotFound) {  // deleted meanwhile: go on past it
          readFailed(key, had, pending);
          cur = std::move(next);
          continue;
        }
        if (!(f == st::kOk)) {
          readFailed(key, had, pending);
          return set(f);
        }
        area = std::move(found);
        cur = std::move(next);
        return set(st::kOk);
      }
      if (mayBeLocked() && locks.lockedByOther(pk)) {
        endScan();  // the position stays before this record
        return set(st::kLocked);
      }
      std::string_view data = blobView(s, 1);
      if (data.size() != def.recordLength) return set(st::kDamaged);
      area.assign(data);
      cur.value.assign(cur.key == 0 ? pk : blobView(s, 3));
      cur.rowid = sqlite3_column_int64(s, 2);
      cur.inclusive = false;
      return set(st::kOk);
    }
  }

  // --- writing ------------------------------------------------------------------------

  void bindKeys(sqlite3_stmt* s, const std::string& area) {
    for (size_t i = 0; i < keyCount(); ++i) bindBlob(s, int(i + 1), keyOf(area, int(i)));
    bindBlob(s, int(keyCount() + 1), area);
  }

  // "02" when a duplicates-allowed alternate key of `area` is also another record's.
  Status duplicateAlternate(const std::string& area, const std::string& pk) {
    for (size_t i = 1; i < keyCount(); ++i) {
      sqlite3_stmt* s = dupCheck[i].s;
      if (!s) continue;
      bindBlob(s, 1, keyOf(area, int(i)));
      bindBlob(s, 2, pk);
      int rc = sqlite3_step(s);
      sqlite3_reset(s);
      if (rc == SQLITE_ROW) return st::kDuplicateAlternate;
    }
    return st::kOk;
  }

  // Whether another open may hold a record lock, for the changes of the open write transaction.
  // "Nobody" holds for the rest of the transaction: a lock taken after the test is followed by
  // its read with lock, which waits for this transaction to end (lockedRead) and so reads what
  // it changed; the record never changes under a lock once its holder has read it.
  bool othersMayHoldLocks() {
    if (runNoLocks && runNoLocksEpoch == LockFile::epoch()) return false;
    if (locks.anyLockedByOther()) {
      runNoLocks = false;
      return true;
    }
    runNoLocks = true;
    runNoLocksEpoch = LockFile::epoch();
    return false;
  }

  // A change is refused while another open holds the record's lock. A lock this open holds
  // (the record was read for update) ends with the change, once its run of writes commits.
  // Records changed without a lock need none: a read with lock elsewhere first waits for
  // this run to commit (see lockedRead), so it never sees the record as it was.
  bool lockForChange(const std::string& pk) {
    if (!lockable()) return true;
    if (locks.holds(pk)) {
      pendingUnlock.push_back(pk);
      return true;
    }
    return !(othersMayHoldLocks() && locks.lockedByOther(pk));
  }

  Status write(const std::string& area) {
    checkArea(area);
    if (mode != Mode::Update && mode != Mode::Output) return set(st::kWrongModeWrite);
    if (failed) return set(failure);
    claim();
    std::string pk = keyOf(area, 0);
    Status b = beginWrite();
    if (!(b == st::kOk)) return set(b);
    if (!lockForChange(pk)) return set(st::kLocked);
    sqlite3_stmt* s = insert.s;
    bindKeys(s, area);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return set(afterWrite(fromSqlite(rc)));
    return set(afterWrite(duplicateAlternate(area, pk)));
  }

  Status rewrite(const std::string& area) {
    checkArea(area);
    if (mode != Mode::Update) return set(st::kWrongModeRewrite);
    if (failed) return set(failure);
    claim();
    std::string pk = keyOf(area, 0);
    Status b = beginWrite();
    if (!(b == st::kOk)) return set(b);
    if (!lockForChange(pk)) return set(st::kLocked);
    bool hasDuplicates = false;
    for (const KeyDef& k : def.alternates) hasDuplicates |= k.duplicates;
    bool moveToEnd = false;
    if (hasDuplicates) {
      // A record whose duplicate alternate key changes goes after the records that already hold the new value.
      sqlite3_stmt* s = rowOf.s;
      bindBlob(s, 1, pk);
      int rc = sqlite3_step(s);
      if (rc == SQLITE_ROW)
        for (size_t i = 1; i < keyCount(); ++i)
          if (def.alternates[i - 1].duplicates && columnBlob(s, int(i)) != keyOf(area, int(i))) moveToEnd = true;
      sqlite3_reset(s);
      if (rc == SQLITE_DONE) return set(afterWrite(st::kNotFound));
      if (rc != SQLITE_ROW) return set(afterWrite(fromSqlite(rc)));
    }
    sqlite3_stmt* s = update.s;
    bindKeys(s, area);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return set(afterWrite(fromSqlite(rc)));
    if (sqlite3_changes(db) == 0) return set(afterWrite(st::kNotFound));
    if (moveToEnd) {
      sqlite3_int64 next = 0;
      if (sqlite3_step(maxRowid.s) == SQLITE_ROW) next = sqlite3_column_int64(maxRowid.s, 0);
      sqlite3_reset(maxRowid.s);
      bindBlob(setRowid.s, 1, pk);
      sqlite3_bind_int64(setRowid.s, 2, next);
      rc = sqlite3_step(setRowid.s);
      sqlite3_reset(setRowid.s);
      if (rc != SQLITE_DONE) return set(afterWrite(fromSqlite(rc)));
    }
    return set(afterWrite(duplicateAlternate(area, pk)));
  }

  Status remove(const std::string& area) {
    checkArea(area);
    if (mode != Mode::Update) return set(st::kWrongModeRewrite);
    if (failed) return set(failure);
    claim();
    std::string pk = keyOf(area, 0);
    Status b = beginWrite();
    if (!(b == st::kOk)) return set(b);
    if (!lockForChange(pk)) return set(st::kLocked);
    sqlite3_stmt* s = del.s;
    bindBlob(s, 1, pk);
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
    locks.unlockAllBut(pendingUnlock);
    return set(st::kOk);
  }
};

IndexedFile::IndexedFile(FileDef def) : m_impl(std::make_unique<Impl>()) { m_impl->def = std::move(def); }

IndexedFile::IndexedFile(FileDef def, std::string systemPath) : IndexedFile(std::move(def)) {
  m_impl->systemPath = std::move(systemPath);
}

IndexedFile::~IndexedFile() {
  if (m_impl->mode != Impl::Mode::Closed) m_impl->close();
}

Status IndexedFile::OpenInput() { return m_impl->open(Impl::Mode::Input); }
Status IndexedFile::OpenUpdate() { return m_impl->open(Impl::Mode::Update); }
Status IndexedFile::OpenOutput() { return m_impl->open(Impl::Mode::Output); }
Status IndexedFile::CloseFile() { return m_impl->close(); }
Status IndexedFile::ReadByKey(std::string& area) { return m_impl->readByKey(area); }
Status IndexedFile::StartAt(const std::string& area, Rel rel, int key, size_t length) {
  return m_impl->start(area, rel, key, length);
}
Status IndexedFile::ReadNext(std::string& area) { return m_impl->readSeq(area, true); }
Status IndexedFile::ReadPrevious(std::string& area) { return m_impl->readSeq(area, false); }
bool IndexedFile::atEnd() const { return m_impl->atEnd; }
Status IndexedFile::WriteRecord(const std::string& area) { return m_impl->write(area); }
Status IndexedFile::RewriteRecord(const std::string& area) { return m_impl->rewrite(area); }
Status IndexedFile::DeleteRecord(const std::string& area) { return m_impl->remove(area); }
Status IndexedFile::UnlockRecord() { return m_impl->unlockAll(); }
Status IndexedFile::Commit() { return m_impl->commitNow(); }
int IndexedFile::lostChanges() const { return m_impl->lostReported; }
int IndexedFile::pendingChanges() const { return m_impl->inWrite ? m_impl->runChanges : 0; }
Status IndexedFile::status() const { return m_impl->status; }
bool IndexedFile::isOpen() const { return m_impl->mode != Impl::Mode::Closed; }
const FileDef& IndexedFile::def() const { return m_impl->def; }
const std::string& IndexedFile::path() const { return m_impl->local; }

void flushRecordFiles() {
  for (IndexedFile::Impl* f : IndexedFile::Impl::openFiles()) f->quiesce();
}

namespace {
// A program that ends without closing its files keeps its last run of writes.
const bool kFlushAtExit = [] {
  std::atexit(flushRecordFiles);
  return true;
}();
}  // namespace

}  // namespace vlm
