// A zip entry inflated on a thread of its own, a few chunks ahead of its reader: the part stream
// (partstream.h) takes its chunks from here when a thread is to be had, so that inflating a big
// part and scanning it go on at the same time.
//
// What it keeps, under m_mutex: a ring of at most kAhead chunks inflated and not yet taken (from
// m_first on, m_ready of them), the buffers the reader gave back for reuse, and whether it is to
// stop. The reader meets what the zip gave (bytes, the end, a failure, no memory) in the order
// and at the place it would have met it calling zip_fread itself.
//   1. 0 <= m_ready <= kAhead; m_first < kAhead.
//   2. The inflating thread stops after the chunk that ends the entry (zip_fread gave 0 or less,
//      or no memory), or when the destructor asks it to; it never reads the entry after that.
//   3. The destructor joins the thread before the entry may be closed.
#pragma once

#include <zip.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vlm::sheet {

class ReadAhead {
 public:
  static constexpr size_t kChunk = 1 << 16;
  // Starts inflating `file` (open, read by nothing else until this is gone); throws
  // std::system_error when no thread is to be had.
  explicit ReadAhead(zip_file_t* file);
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead();
  // The next chunk in `to` (its first bytes); what zip_fread answered for it. `to` was the last one.
  // Throws std::bad_alloc where inflating it found no memory.
  zip_int64_t next(std::string& to);

 private:
  struct Chunk {
    std::string bytes;
    zip_int64_t n = 0;
    bool outOfMemory = false;
  };
  static constexpr size_t kAhead = 4;

  void run();

  zip_file_t* const m_file;  // read by the thread alone
  std::mutex m_mutex;        // guards all below but m_thread
  std::condition_variable m_changed;
  std::array<Chunk, kAhead> m_ring;
  size_t m_first = 0, m_ready = 0;  // the chunks inflated and not yet taken, from m_first on
  std::vector<std::string> m_free;
  bool m_stop = false;
  std::thread m_thread;  // last: it starts once the rest is made
};

}  // namespace vlm::sheet
