// The record layer's process-wide state: the one mutex that every operation on a record file
// runs under, and the keeper, a thread that ends the holds a program has left unused (a read
// transaction, a scan's statement, a write transaction, see IndexedFile::Impl::keep), so that a
// program that reads or writes and then computes or waits without returning to an event never
// holds other workstations back. For the record layer's own files (openfile.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vlm::records {

using Clock = std::chrono::steady_clock;

struct Keeper {
  // Guards every open's state (IndexedFile::Impl), the list of the opens and their path shares,
  // and the fields below. Held by every public operation (Impl::Use, Impl::Touch), by
  // flushRecordFiles and by the keeper's thread while it looks.
  std::mutex mutex;
  std::condition_variable wake;
  bool running = false;                                 // the thread of this process has started
  bool holds = false;                                   // an open may hold something: the thread looks after it
  Clock::time_point wakeAt = Clock::time_point::max();  // its next look
};

// The process's keeper. A forked child gets a fresh one (no thread yet), and forgets the opens
// it inherited: they, their connections and transactions stay the parent's.
Keeper& keeper();

// Called under the mutex when an operation leaves a hold and nobody looks after holds yet:
// wakes the thread, or starts it. Without a thread (none left to the process) the holds end at
// the next flush, and each read tests its times on the clock.
void lookAfterHolds();

}  // namespace vlm::records
