// The record layer's process-wide mutex and the keeper's thread (keeper.h); flushRecordFiles; what
// a fork and the end of the process do to the opens.
#include "common/records/keeper.h"

#include <pthread.h>

#include <cstdlib>
#include <system_error>
#include <thread>

#include "common/records/openfile.h"

namespace vlm {
namespace records {
namespace {

Keeper* g_keeper = new Keeper;  // never destroyed: no order of destruction at exit

// The keeper's thread: sleeps while no open holds anything, and otherwise until the next hold is due.
void keepHolds(Keeper* k) {
  std::unique_lock<std::mutex> lock(k->mutex);
  for (;;) {
    if (!k->holds) {
      k->wakeAt = Clock::time_point::max();
      k->wake.wait(lock);
      continue;
    }
    auto next = Clock::time_point::max();
    auto now = Clock::now();
    for (IndexedFile::Impl* f : IndexedFile::Impl::openFiles()) {
      next = std::min(next, f->keep(now));
      f->checkInvariants();
    }
    if (next == Clock::time_point::max()) {
      k->holds = false;
    } else {
      k->wakeAt = next;
      k->wake.wait_until(lock, next);
    }
  }
}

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

Keeper& keeper() { return *g_keeper; }

void lookAfterHolds() {
  Keeper& k = *g_keeper;
  if (k.holds) return;
  k.holds = true;
  if (k.running) {
    k.wake.notify_one();
    return;
  }
  try {
    std::thread(keepHolds, g_keeper).detach();
    k.running = true;
  } catch (const std::system_error&) {
    k.holds = false;
  }
}

}  // namespace records

IndexedFile::Impl::Use::~Use() {
  ++f.uses;
  if (f.holding()) records::lookAfterHolds();
  f.checkInvariants();
}

void flushRecordFiles() {
  std::lock_guard<std::mutex> lock(records::keeper().mutex);
  for (IndexedFile::Impl* f : IndexedFile::Impl::openFiles()) f->quiesce();
}

}  // namespace vlm
