/*
 * Passes chunks of a zip entry from an inflating thread to one reader through a ring of kAhead
 * slots. run() waits while the ring is full, next() while it is empty, and the buffer given to
 * next() goes back for reuse.
 */
#include "common/sheet/readahead.h"

#include <cassert>
#include <new>

namespace vlm::sheet {

ReadAhead::ReadAhead(zip_file_t* file) : m_file(file), m_thread([this] { run(); }) {}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

// Not to be called again after an answer of 0 or less, or after it threw: the thread has ended by
// then and the wait would not return.
zip_int64_t ReadAhead::next(std::string& to) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_ready > 0; });
  assert(m_ready <= kAhead && m_first < kAhead);
  Chunk c = std::move(m_ring[m_first]);
  m_first = (m_first + 1) % kAhead;
  --m_ready;
  if (c.outOfMemory) throw std::bad_alloc();
  m_free.push_back(std::move(to));
  to = std::move(c.bytes);
  lock.unlock();
  m_changed.notify_all();
  return c.n;
}

void ReadAhead::run() {
  for (;;) {
    Chunk c;
    try {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_free.empty()) {
          c.bytes = std::move(m_free.back());
          m_free.pop_back();
        }
      }
      c.bytes.resize(kChunk);
      c.n = zip_fread(m_file, c.bytes.data(), kChunk);
    } catch (const std::bad_alloc&) {
      c.outOfMemory = true;
    }
    const bool last = c.n <= 0 || c.outOfMemory;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait(lock, [this] { return m_stop || m_ready < kAhead; });
      if (m_stop) return;
      assert(m_ready < kAhead);
      // With m_first 3 and m_ready 2, slots 3 and 0 are taken and this chunk goes to slot 1.
      m_ring[(m_first + m_ready) % kAhead] = std::move(c);  // a ring: handing a chunk on allocates nothing
      ++m_ready;
    }
    m_changed.notify_all();
    if (last) return;
  }
}

}  // namespace vlm::sheet
