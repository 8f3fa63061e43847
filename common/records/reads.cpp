// Reads of an indexed file: by key, the start of a scan and its steps forward and back, and the
// lock tests of reads. On a file open for update a read takes the record's lock inside the write
// transaction (lockedBegin); a read without lock answers "99" for a record another open holds.
#include <climits>
#include <cstring>
#include <stdexcept>

#include "common/records/openfile.h"

namespace vlm {

using records::fromSqlite;
using namespace records;  // the times

// Reads the record of `pk` into `area`; "23" when there is none.
Status IndexedFile::Impl::fetch(const std::string& pk, std::string& area) {
  sqlite3_stmt* s = selByPk.s;
  bindView(s, 1, pk);
  int rc = sqlite3_step(s);
  Status result = st::kNotFound;
  if (rc == SQLITE_ROW) {
    std::string_view data = blobView(s, 0);
    if (data.size() != def.recordLength) {
      result = st::kDamaged;
    } else {
      if (area.size() == data.size()) std::memcpy(area.data(), data.data(), data.size());
      else area.assign(data);
      result = st::kOk;
    }
  } else if (rc != SQLITE_DONE) {
    result = fromSqlite(rc);
  }
  sqlite3_reset(s);
  return result;
}

// A read with lock of a record: a lock this open already holds stays, also one whose change is
// still pending (the record is read for update again: the lock outlives that change's commit).
void IndexedFile::Impl::keepLock(uint64_t slot, bool& had, bool& pending) {
  had = locks.holds(slot);
  pending = locks.keepPastRun(slot);
}

// Inside the write transaction: the lock is free of others, and noted (see LockFile). A lock
// whose record is changed in the same run ends with it, so it never reaches the lock file.
Status IndexedFile::Impl::lockForRead(uint64_t slot, bool had) {
  if (had) return st::kOk;
  if (othersMayHoldLocks() && locks.lockedByOther(slot)) return st::kLocked;
  return locks.note(slot) ? st::kOk : st::kUnreachable;
}

// The read under that lock failed: the lock goes back to what it was.
void IndexedFile::Impl::readFailed(uint64_t slot, bool had, bool pending) {
  if (pending) locks.endWithRun(slot);
  else if (!had) locks.unlock(slot);
}

// Whether another open may hold a record lock, for a read without lock: the whole lock file is
// tested at most every kNoLocksFor while no one holds one, each record's byte once someone does.
// A read cannot change a record, so a lock taken a moment ago may be missed here.
bool IndexedFile::Impl::mayBeLocked() {
  if (noLocksUntil != Clock::time_point{} && noLocksEpoch == locks.epoch() && (kept() || now() < noLocksUntil))
    return false;
  if (locks.anyLockedByOther()) {
    noLocksUntil = {};
    return true;
  }
  noLocksUntil = now() + kNoLocksFor;
  noLocksEpoch = locks.epoch();
  Keeper& k = keeper();
  if (kept() && k.wakeAt > noLocksUntil) k.wake.notify_one();
  return false;
}

Status IndexedFile::Impl::readByKey(std::string& area) {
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
    s = !had && !inWriteTransaction() && locks.lockedByOther(slot) ? st::kLocked : lockedBegin();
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

Status IndexedFile::Impl::start(const std::string& area, Rel rel, int key, size_t length) {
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
  bindCopy(s, 1, ref);
  if (ordered(key)) sqlite3_bind_int64(s, 2, high ? LLONG_MAX : LLONG_MIN);
  int rc = sqlite3_step(s);
  Status result;
  if (rc == SQLITE_ROW) {
    cur =
        Cursor{true, key, std::string(blobView(s, key == 0 ? 0 : 3)), key == 0 ? 0 : sqlite3_column_int64(s, 2), true};
    result = st::kOk;
  } else {
    cur = Cursor{};
    result = rc == SQLITE_DONE ? st::kNotFound : fromSqlite(rc);
  }
  sqlite3_reset(s);
  return set(result);
}

// Steps to the next row in `forward` order from the cursor; the statement stays stepped on a row
// while the transaction that it reads in lasts.
int IndexedFile::Impl::stepFromCursor(bool forward, sqlite3_stmt** out) {
  bool reuse = scan && scanForward == forward && (txn != Txn::None || now() - scanSince < kScanTime);
  if (!reuse) {
    endScan();
    Dir d = forward ? (cur.inclusive ? kFwdIncl : kFwdExcl) : (cur.inclusive ? kBackIncl : kBackExcl);
    scan = nav[size_t(cur.key)][d].s;
    scanForward = forward;
    scanSince = now();
    bindCopy(scan, 1, cur.value);
    if (ordered(cur.key)) sqlite3_bind_int64(scan, 2, cur.rowid);
  }
  *out = scan;
  int rc = sqlite3_step(scan);
  if (rc != SQLITE_ROW) endScan();
  return rc;
}

Status IndexedFile::Impl::readSeq(std::string& area, bool forward) {
  checkArea(area);
  if (mode != Mode::Input && mode != Mode::Update) return set(st::kWrongModeRead);
  if (!cur.valid) {
    atEnd = true;
    return set(st::kNoPosition);
  }
  claim();
  if (lockable()) {
    // The row comes from the scan itself: nobody else writes while this open's write transaction
    // lasts, so it is the latest one.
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

}  // namespace vlm
