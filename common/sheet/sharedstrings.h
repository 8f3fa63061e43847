// The reader of the shared strings part of an .xlsx: its texts, one per <si> (its runs joined,
// phonetic guides left out), added to the sheet's table of shared texts; and the count of those
// read so far, which the reader of the sheet (sheetpart.h) waits on, since the two parts are read
// side by side (xlsx.cpp).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

namespace vlm::sheet {

class PartStream;
class SheetData;
class ZipArchive;

// How many shared texts have been read, told by the reader of the shared strings to the reader of
// the sheet, which runs meanwhile: a cell naming a text not read yet waits until it is read or
// the table has ended, so a cell is refused exactly as when the table was read first.
//
// What it keeps: the count of texts read (m_count), whether the table has ended, and whether a
// reader has ever waited (only then does a growth wake one). m_mutex guards m_ended, m_waiting
// and every change of m_count.
//   1. m_count only grows: a reader that finds its index under it needs no lock.
//   2. Once the table has ended, has() waits no more.
class SharedCount {
 public:
  // `known` texts read already; `ended`: no more will come (the table was read first).
  explicit SharedCount(size_t known = 0, bool ended = true) : m_count(known), m_ended(ended) {}
  void grew(size_t count);
  void end();
  // True when the text `index` has been read, waiting for it while the table has not ended.
  bool has(size_t index);

 private:
  std::mutex m_mutex;
  std::condition_variable m_grew;
  std::atomic<size_t> m_count;
  bool m_ended, m_waiting = false;
};

// The reason of a cell's text, or a shared text, of more than kMaxTextBytes (its runs and pieces
// joined) in part `p`.
std::string textTooLong(const PartStream& p);

// Reads the shared strings part `part` into out.shared, telling `count` as the texts come; false,
// with the reason, when the part is refused.
bool readSharedStrings(const ZipArchive& zip, const std::string& part, SheetData& out, SharedCount& count,
                       std::string& error);

}  // namespace vlm::sheet
