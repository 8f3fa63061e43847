// Opening and closing an indexed file: the SQLite connection and its pragmas, the tables of the
// layout (layout.h), the check of a file's layout and the conversion of a file of the first
// layout, and the statements every operation uses.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "common/records/layout.h"
#include "common/records/openfile.h"
#include "common/records/paths.h"

namespace vlm {
namespace records {

Status fromSqlite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return st::kOk;
    case SQLITE_CONSTRAINT: return st::kDuplicateKey;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH: return st::kDamaged;
    case SQLITE_FULL: return st::kDiskFull;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH: return st::kNoPermission;
    default: return st::kUnreachable;
  }
}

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

}  // namespace records

namespace {

using layout::column;
using records::fromErrno;
using records::fromSqlite;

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

// SQLite's count of its memory takes a global mutex at every allocation; nothing here reads it.
const bool kNoMemoryCount = [] {
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  return true;
}();

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool fileExists(const std::string& path, struct stat* out = nullptr) {
  struct stat st {};
  bool ok = ::stat(path.c_str(), &st) == 0;
  if (out) *out = st;
  return ok;
}

}  // namespace

std::map<std::string, std::weak_ptr<PathShare>>& IndexedFile::Impl::shares() {
  static auto* table = new std::map<std::string, std::weak_ptr<PathShare>>;
  return *table;
}

std::vector<IndexedFile::Impl*>& IndexedFile::Impl::openFiles() {
  static auto* list = new std::vector<Impl*>;
  return *list;
}

void IndexedFile::Impl::checkArea(const std::string& area) const {
  if (area.size() != def.recordLength)
    throw std::logic_error("record area of " + std::to_string(area.size()) + " bytes for " + def.assignName + " (" +
                           std::to_string(def.recordLength) + ")");
}

bool IndexedFile::Impl::keepsOrder() const { return keyOrder() && layout::hasWriteOrder(def); }

Status IndexedFile::Impl::openDb(bool create, Mode m) {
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

void IndexedFile::Impl::finalizeAll() {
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

// The connection goes, and with it whatever transaction it held.
void IndexedFile::Impl::closeDb() {
  finalizeAll();
  if (db) sqlite3_close_v2(db);
  db = nullptr;
  txn = Txn::None;
  writeOps = runChanges = 0;
}

// The tables of the file's layout, in place of whatever the file held.
Status IndexedFile::Impl::createSchema(bool replace) {
  std::string sql = "BEGIN IMMEDIATE;";
  if (replace) sql += "DROP TABLE IF EXISTS records; DROP TABLE IF EXISTS meta;";
  sql += layout::schemaSql(def) + "COMMIT;";
  int rc = exec(sql.c_str());
  if (rc != SQLITE_OK) {
    exec("ROLLBACK");
    return fromSqlite(rc);
  }
  layout = layout::clustered(def) ? Layout::KeyOrder : Layout::First;
  return st::kOk;
}

// "00" for either layout of this declaration (`layout` tells which), "39" for another.
Status IndexedFile::Impl::checkLayout() {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name='layout'", -1, &s, nullptr);
  if (rc != SQLITE_OK) return (rc & 0xff) == SQLITE_ERROR ? st::kDamaged : fromSqlite(rc);
  rc = sqlite3_step(s);
  Status result = st::kDamaged;
  if (rc == SQLITE_ROW) {
    const char* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string stored = v ? v : "";
    layout = stored == layout::keyOrderText(def) ? Layout::KeyOrder : Layout::First;
    result = keyOrder() || stored == layout::firstText(def) ? st::kOk : st::kWrongLayout;
  } else if (rc != SQLITE_DONE) {
    result = fromSqlite(rc);
  }
  sqlite3_finalize(s);
  return result;
}

bool IndexedFile::Impl::prepare(Stmt& st, const std::string& sql) {
  return sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st.s, nullptr) == SQLITE_OK;
}

// The reads are the same text in both layouts, so an open of the first layout reads on when
// another program converts the file; only the writes differ (see write and rewrite).
Status IndexedFile::Impl::prepareAll() {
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
  if (keyOrder()) cols = "pk", params = "?1", setCols = "";
  // A write of an existing key changes nothing ("22"): ignored rather than failed, which costs more.
  std::string insertSql = "INSERT OR IGNORE INTO records(" + cols + ", data" + (withOrder ? ", rowid" : "") +
                          ") VALUES(" + params + ", " + dataParam + (withOrder ? ", " + orderParam : "") + ")";
  bool ok =
      prepare(selByPk, "SELECT data FROM records WHERE pk = ?1") && prepare(insert, insertSql) &&
      prepare(updateData, "UPDATE records SET data = " + dataParam + " WHERE pk = ?1 AND data IS NOT " + dataParam) &&
      prepare(updateAll, "UPDATE records SET data = " + dataParam + setCols +
                             (withOrder ? ", rowid = " + orderParam : "") + " WHERE pk = ?1") &&
      prepare(del, "DELETE FROM records WHERE pk = ?1") &&
      prepare(rowOf,
              "SELECT data" + akCols + (layout::hasWriteOrder(def) ? ", rowid" : "") + " FROM records WHERE pk = ?1") &&
      prepare(storedLayout, "SELECT value FROM meta WHERE name='layout'");
  if (ok && layout::hasWriteOrder(def))
    ok = prepare(maxRowid, "SELECT coalesce(max(rowid), 0) + 1 FROM records") &&
         (keyOrder() ? prepare(getOrder, "SELECT value FROM meta WHERE name='order'") &&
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
        sql = "SELECT pk, data FROM records WHERE pk " + std::string(ops[d]) + " ?1 ORDER BY pk" + (fwd ? "" : " DESC");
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

// A file of the first layout opened for update is put in key order, in one transaction; when that
// fails (a full disk, another program's long run) it is used as it is. This process's other opens
// of the file must not hold it meanwhile.
void IndexedFile::Impl::convertToKeyOrder() {
  if (keyOrder() || def.work || !layout::clustered(def)) return;
  auto found = shares().find(local);
  if (auto other = found == shares().end() ? nullptr : found->second.lock()) {
    for (Impl* o : other->opens) o->quiesce();
    other->active = nullptr;
  }
  if (layout::convert(db, def) == SQLITE_OK) layout = Layout::KeyOrder;
}

// An open of the first layout writes as that layout does until another program converts the
// file; it looks again at each write transaction, where no one else can convert it.
void IndexedFile::Impl::followConversion() {
  if (keyOrder()) return;
  sqlite3_stmt* s = storedLayout.s;
  bool converted = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) &&
                   layout::keyOrderText(def) == reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_reset(s);
  if (!converted) return;
  finalizeAll();
  layout = Layout::KeyOrder;
  prepareAll();
}

Status IndexedFile::Impl::open(Mode m) {
  if (mode != Mode::Closed) return set(st::kAlreadyOpen);
  atEnd = false;
  cur = Cursor{};
  local = systemPath.empty() ? dataFilePath(def.assignName) : localPath(systemPath);
  struct stat stbuf {};
  bool exists = fileExists(local, &stbuf);
  Status s = st::kOk;
  failure.reset();
  lostReported = 0;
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
Status IndexedFile::Impl::writable() {
  if (sqlite3_db_readonly(db, "main") == 1) return st::kNoPermission;
  if (!def.work && ::faccessat(AT_FDCWD, folderOf(local).c_str(), W_OK, AT_EACCESS) != 0) return fromErrno(errno);
  return st::kOk;
}

Status IndexedFile::Impl::close() {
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

}  // namespace vlm
