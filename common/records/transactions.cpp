// What an open holds of its database, and how long: the shared read transaction of reads without
// lock, the write transaction of reads with lock, runs of writes with their bounds and the
// hand-over to another process's waiting reader, failed commits kept until Commit or CloseFile
// reports them, the order of writing of a duplicates-allowed key, and the end of every hold that
// a program leaves unused (for the keeper). The states and invariants: openfile.h.
#include <cassert>
#include <thread>

#include "common/records/openfile.h"

namespace vlm {

using records::fromSqlite;
using namespace records;  // the times

void IndexedFile::Impl::enter(Txn next) {
  // The edges of the diagram in openfile.h.
  [[maybe_unused]] const bool allowed = next == Txn::None || (txn == Txn::None && next != Txn::Holding) ||
                                        ((txn == Txn::Locking || txn == Txn::Writing) && next == Txn::Holding);
  assert(allowed);
  txn = next;
}

bool IndexedFile::Impl::inWriteTransaction() const {
  return txn == Txn::Locking || txn == Txn::Writing || txn == Txn::Holding;
}

void IndexedFile::Impl::endScan() {
  if (scan) sqlite3_reset(scan);
  scan = nullptr;
}

void IndexedFile::Impl::endRead() {
  if (txn != Txn::Reading) return;
  endScan();
  if (!sqlite3_get_autocommit(db)) exec("COMMIT");
  enter(Txn::None);
}

// Reads without lock: in the open write transaction (a work file's run), or in the shared read
// transaction, begun again once it has lasted kScanTime so that writers get their turn.
void IndexedFile::Impl::beginRead() {
  if (inWriteTransaction()) return;
  if (txn == Txn::Reading && !sqlite3_get_autocommit(db) && (kept() || now() - readSince < kScanTime)) return;
  endRead();
  if (exec("BEGIN") == SQLITE_OK) {
    enter(Txn::Reading);
    readSince = now();
  }
}

// Waits for another connection's lock on the database in short steps, so a reader that a writer
// gives way to takes its turn at once; gives up after kBusyTimeout. While it waits, the process's
// holds on other files end (release), so that no two programs wait on each other.
int IndexedFile::Impl::busyWait(void* self, int count) {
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

// What holds the file for others on its program's behalf: the read transaction, a scan's
// statement, the write transaction of reads with lock, and a run of writes that reads with lock
// joined. A run that only writes ends at its own bounds, where the program that writes it says.
bool IndexedFile::Impl::holding() const {
  return txn == Txn::Reading || scan || txn == Txn::Locking || txn == Txn::Holding;
}

// Ends those holds; a run commits (a failure stays kept, see Commit).
void IndexedFile::Impl::release() {
  endScan();
  endRead();
  if (txn == Txn::Locking || txn == Txn::Holding) commit();
}

// For the keeper: ends the holds it has seen unused for kIdle (a run of writes for kRunIdle), a
// read transaction that has lasted kScanTime and an answer of no locks at its time; when to look
// again. So a program that stops using a file without returning to an event (it computes, or
// waits) holds the others back for 2 to 4 ms, or 20 to 40 ms behind its run.
IndexedFile::Impl::Clock::time_point IndexedFile::Impl::keep(Clock::time_point now) {
  const auto idle = txn == Txn::Holding ? kRunIdle : kIdle;
  if (holding() && uses == seenUses && now >= seenAt + idle) release();
  if (uses != seenUses) {
    seenUses = uses;
    seenAt = now;
  }
  if (txn == Txn::Reading && now - readSince >= kScanTime) endRead();
  if (!holding()) {
    noLocksUntil = {};  // the next read tests the lock file again, as it would after the time
    return Clock::time_point::max();
  }
  Clock::time_point next = seenAt + (txn == Txn::Holding ? kRunIdle : kIdle);
  if (txn == Txn::Reading) next = std::min(next, readSince + kScanTime);
  if (noLocksUntil != Clock::time_point{}) {
    if (now >= noLocksUntil) noLocksUntil = {};
    else next = std::min(next, noLocksUntil);
  }
  return next;
}

bool IndexedFile::Impl::kept() const {
  const Keeper& k = keeper();
  return k.running && k.holds && holding();
}

void IndexedFile::Impl::endRun() {
  locks.takeNoted(true);
  writeOps = 0;
  runChanges = 0;
  locks.runEnded();
  enter(Txn::None);
}

// The open run is lost (its commit failed, or SQLite rolled it back): kept for Commit or CloseFile.
void IndexedFile::Impl::runLost(Status s) {
  if (!failure) failure = Failure{s};
  failure->lost += runChanges;
  endRun();
}

// A failure that the change which met it answers, with no earlier answer lost, is told in full:
// nothing is left for Commit or CloseFile to report.
void IndexedFile::Impl::answeredAlone() {
  if (failure && failure->lost == 0) takeFailure();
}

// Commits the open write transaction; a failure is kept (runLost) and returned.
Status IndexedFile::Impl::commit() {
  if (!inWriteTransaction()) return st::kOk;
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
    return failure->status;
  }
  endRun();
  return st::kOk;
}

// The kept failure, once: what Commit and CloseFile answer.
Status IndexedFile::Impl::takeFailure() {
  lostReported = failure ? failure->lost : 0;
  Status s = failure ? failure->status : st::kOk;
  failure.reset();
  return s;
}

Status IndexedFile::Impl::commitNow() {
  if (mode == Mode::Closed) return set(st::kNotOpen);
  endScan();
  commit();
  return set(takeFailure());
}

// Ends this open's scan, reads and run of writes (another open of the file is about to work).
void IndexedFile::Impl::quiesce() {
  endScan();
  commit();
  endRead();
}

// A transaction that SQLite ended by itself (an I/O error rolls it back) is no longer open.
void IndexedFile::Impl::noteRollback() {
  if (!sqlite3_get_autocommit(db)) return;
  locks.takeNoted(true);
  if (inWriteTransaction()) {
    if (runChanges > 0) runLost(st::kUnreachable);
    else endRun();
  }
  enter(Txn::None);
  scan = nullptr;
}

// A read with lock waits for the write transaction: give it its turn before the next run.
void IndexedFile::Impl::giveWay() {
  if (!locks.isOpen() || !locks.otherWaits()) return;
  auto until = Clock::now() + kGiveWayAtMost;
  while (locks.otherWaits() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// This open is about to work: the other opens of its path end what they hold (invariant 5).
void IndexedFile::Impl::claim() {
  if (share->active != this) {
    for (Impl* other : share->opens)
      if (other != this) other->quiesce();
    share->active = this;
  }
  if (txn != Txn::None) noteRollback();
}

Status IndexedFile::Impl::beginImmediate(Txn as) {
  const bool announce = as == Txn::Locking;
  endScan();
  endRead();
  giveWay();
  if (announce) locks.announceWait();
  int rc = exec("BEGIN IMMEDIATE");
  if (announce) locks.endWait();
  if (rc != SQLITE_OK) return fromSqlite(rc);
  enter(as);
  writeOps = 0;
  runChanges = 0;
  noLocksInRun.reset();
  writeSince = waitCheckAt = Clock::now();
  followConversion();
  readOrder();
  return st::kOk;
}

void IndexedFile::Impl::readOrder() {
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

sqlite3_int64 IndexedFile::Impl::takeOrder() {
  orderUsed = true;
  return nextOrder++;
}

// Before the commit: the next order of writing goes with the changes that used it.
int IndexedFile::Impl::storeOrder() {
  if (!orderUsed) return SQLITE_OK;
  sqlite3_bind_int64(putOrder.s, 1, nextOrder);
  int rc = sqlite3_step(putOrder.s);
  sqlite3_reset(putOrder.s);
  orderUsed = false;
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Status IndexedFile::Impl::beginWrite() {
  endScan();
  return inWriteTransaction() ? st::kOk : beginImmediate(Txn::Writing);
}

// Whether the open run of writes commits now: it has reached its bounds, or a read with lock of
// another process waits for it (looked at every kWaitCheck).
bool IndexedFile::Impl::runDue() {
  auto now = this->now();
  if (writeOps >= kBatchOps || now - writeSince >= kBatchTime) return true;
  if (now - waitCheckAt < kWaitCheck) return false;
  waitCheckAt = now;
  return locks.otherWaits();
}

// Reads with lock run in a write transaction: it waits for the runs of writes of other processes
// to commit, so a record read under its lock is the latest one. A transaction of reads with lock
// serves those that follow in the event, until another process's read with lock waits for it or
// it has lasted kScanTime. A read with lock inside a run of writes joins the run (nobody else
// writes while it lasts, so what it reads is the latest too); the run still commits at its bounds
// and when a reader waits. A commit failure of the open run stays kept for its next change (see
// Commit).
Status IndexedFile::Impl::lockedBegin() {
  if (txn == Txn::Writing || txn == Txn::Holding) {
    if (!runDue()) {
      if (txn == Txn::Writing) enter(Txn::Holding);
      return st::kOk;
    }
    commit();
  } else if (txn == Txn::Locking) {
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
  return beginImmediate(Txn::Locking);
}

// After each change: counts it, and commits the run when it is long or a read with lock waits.
Status IndexedFile::Impl::afterWrite(Status s) {
  if (s.ok()) {
    ++runChanges;
  } else if (sqlite3_get_autocommit(db)) {  // SQLite gave the whole run up (disk full, I/O error)
    runLost(s);
    answeredAlone();
    return s;
  }
  ++writeOps;
  if (txn == Txn::Locking) enter(Txn::Holding);
  if (runDue()) {
    Status c = commit();
    if (!(c == st::kOk)) {
      if (s.ok()) --failure->lost;  // this change answers the failure itself
      answeredAlone();
      return c;
    }
  }
  return s;
}

void IndexedFile::Impl::checkInvariants() const {
#ifndef NDEBUG
  assert((mode == Mode::Closed) == (db == nullptr));                                                // 1
  assert(mode != Mode::Closed || (txn == Txn::None && !scan && !locks.isOpen()));                   // 1
  assert((writeOps == 0 || txn == Txn::Writing || txn == Txn::Holding) && runChanges <= writeOps);  // 2
  assert(txn != Txn::Reading || mode == Mode::Input || mode == Mode::Update);                       // 3
  assert(!inWriteTransaction() || mode == Mode::Update || mode == Mode::Output);                    // 3
  assert(!locks.waitsForCommit() || inWriteTransaction());                                          // 4
  if (share)
    for (const Impl* other : share->opens)
      assert(other == share->active || (other->txn == Txn::None && !other->scan));  // 5
  assert(!failure || (!failure->status.ok() && failure->lost >= 0));                // 6
#endif
}

}  // namespace vlm
