// Changes of an indexed file: writes, rewrites and deletes, each joining the open run of writes
// (transactions.cpp), and the lock tests of changes: a record another open holds is never
// changed by this one, whatever the timing.
#include "common/records/layout.h"
#include "common/records/openfile.h"

namespace vlm {

using records::fromSqlite;

// The key and the record; the first layout stores the alternate keys too (in key order they
// follow the record by themselves).
void IndexedFile::Impl::bindKeys(sqlite3_stmt* s, const std::string& area) {
  bindView(s, 1, keyOf(area, 0));
  if (!keyOrder())
    for (size_t i = 1; i < keyCount(); ++i) bindView(s, int(i + 1), keyOf(area, int(i)));
  bindView(s, int(keyCount() + 1), area);
}

// "02" when a duplicates-allowed alternate key of `area` is also another record's.
Status IndexedFile::Impl::duplicateAlternate(const std::string& area, std::string_view pk) {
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
bool IndexedFile::Impl::othersMayHoldLocks() {
  if (noLocksInRun == locks.epoch()) return false;
  if (locks.anyLockedByOther()) {
    noLocksInRun.reset();
    return true;
  }
  noLocksInRun = locks.epoch();
  return false;
}

// A change is refused while another open holds the record's lock. A lock this open holds
// (the record was read for update) ends with the change, once its run of writes commits.
// Records changed without a lock need none: a read with lock elsewhere first waits for
// this run to commit (see lockedBegin), so it never sees the record as it was.
bool IndexedFile::Impl::lockForChange(std::string_view pk) {
  if (!lockable()) return true;
  const uint64_t slot = LockFile::slotOf(pk);
  if (locks.holds(slot)) {
    locks.endWithRun(slot);
    return true;
  }
  return !(othersMayHoldLocks() && locks.lockedByOther(slot));
}

// What every change does before it is tried: the mode it needs (Output: a write, which an
// output open may do too), no failure waiting to be reported, the write transaction, and no
// lock of another open on the record. Gives the record's key in pk.
Status IndexedFile::Impl::startChange(const std::string& area, Mode allowed, std::string_view& pk) {
  checkArea(area);
  if (mode != Mode::Update && mode != allowed)
    return allowed == Mode::Output ? st::kWrongModeWrite : st::kWrongModeRewrite;
  if (failure) return failure->status;
  claim();
  pk = keyOf(area, 0);
  Status b = beginWrite();
  if (!(b == st::kOk)) return b;
  return lockForChange(pk) ? st::kOk : st::kLocked;
}

Status IndexedFile::Impl::write(const std::string& area) {
  std::string_view pk;
  if (Status b = startChange(area, Mode::Output, pk); !(b == st::kOk)) return set(b);
  // Asked before the record is in: the index then holds no entry of its own to step over.
  const Status alternate = duplicateAlternate(area, pk);
  sqlite3_stmt* s = insert.s;
  bindKeys(s, area);
  if (keepsOrder()) sqlite3_bind_int64(s, int(keyCount() + 2), nextOrder);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) return set(afterWrite(fromSqlite(rc)));
  if (sqlite3_changes(db) == 0) return set(afterWrite(st::kDuplicateKey));
  if (keepsOrder()) takeOrder();
  return set(afterWrite(alternate));
}

// A rewrite of the bytes on file changes nothing and writes nothing. A record whose
// duplicates-allowed alternate key changes goes after the records that already hold the new value.
Status IndexedFile::Impl::rewrite(const std::string& area) {
  std::string_view pk;
  if (Status b = startChange(area, Mode::Update, pk); !(b == st::kOk)) return set(b);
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
  if (!keyOrder() && moves) {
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
Status IndexedFile::Impl::rewriteData(std::string_view pk, const std::string& area) {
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

Status IndexedFile::Impl::remove(const std::string& area) {
  std::string_view pk;
  if (Status b = startChange(area, Mode::Update, pk); !(b == st::kOk)) return set(b);
  sqlite3_stmt* s = del.s;
  bindView(s, 1, pk);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) return set(afterWrite(fromSqlite(rc)));
  return set(afterWrite(sqlite3_changes(db) == 0 ? st::kNotFound : st::kOk));
}

Status IndexedFile::Impl::unlockAll() {
  if (mode == Mode::Closed) return set(st::kNotOpen);
  // Locks of changes not yet committed stay until their run commits.
  locks.unlockLoose();
  return set(st::kOk);
}

}  // namespace vlm
