/*
 * Turns a shared strings part into entries of out.shared while another thread may be asking for
 * them. readBigPart drives the SharedStrings sink, which gathers the text of one <si> in m_text
 * and adds it to the table when that element ends. Progress goes out through SharedCount in
 * batches, and has() blocks on it until the index asked for is covered or end() is called.
 */
#include "common/sheet/sharedstrings.h"

#include <cassert>
#include <string_view>
#include <vector>

#include "common/sheet/cellvalues.h"
#include "common/sheet/partstream.h"
#include "common/sheet/scanner.h"
#include "common/sheet/sheetdata.h"
#include "common/sheet/xmlstream.h"

namespace vlm::sheet {

void SharedCount::grew(size_t count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  assert(count >= m_count.load(std::memory_order_relaxed));
  m_count.store(count, std::memory_order_release);
  // No wakeup is lost: has() sets m_waiting under this same mutex before its wait releases it.
  if (m_waiting) m_grew.notify_all();
}

void SharedCount::end() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_ended = true;
  m_grew.notify_all();
}

bool SharedCount::has(size_t index) {
  // The count only grows: a text counted already needs no lock.
  if (index < m_count.load(std::memory_order_acquire)) return true;
  std::unique_lock<std::mutex> lock(m_mutex);
  while (index >= m_count.load(std::memory_order_relaxed) && !m_ended) {
    m_waiting = true;
    m_grew.wait(lock);
  }
  // After the end, an index at or past the final count gives false: 36 in a table of 36 texts.
  return index < m_count.load(std::memory_order_relaxed);
}

std::string textTooLong(const PartStream& p) {
  return "part " + p.name() + " holds a cell text longer than " + std::to_string(kMaxTextBytes >> 20) + " MiB";
}

namespace {

// The shared texts, one per <si>: its runs joined, phonetic guides left out.
class SharedStrings {
 public:
  SharedStrings(PartStream& p, SheetData& out, SharedCount& count) : m_part(p), m_out(out), m_count(count) {}
  bool start(std::string_view n, const std::vector<Attribute>&) {
    // Cleared only here, so the <t> of several runs append to one text.
    if (is(n, "si")) m_text.clear();
    else if (is(n, "rPh")) ++m_phonetic;
    else if (is(n, "t") && m_phonetic == 0) m_inT = true;
    return true;
  }
  bool text(std::string_view s) {
    if (!m_inT) return true;
    // Checked before appending, so m_text never passes the cap; a text of exactly kMaxTextBytes is
    // accepted.
    if (m_text.size() + s.size() > kMaxTextBytes) return m_part.fail(textTooLong(m_part));
    m_text += s;
    return true;
  }
  bool end(std::string_view n) {
    if (is(n, "t")) {
      m_inT = false;
    } else if (is(n, "rPh")) {
      --m_phonetic;
    } else if (is(n, "si")) {
      if (m_out.shared.size() >= kMaxCells)
        return m_part.fail("more than " + std::to_string(kMaxCells) + " shared texts");
      m_out.shared.add(unescaped(m_text, m_scratch));
      // Batches spare a lock per text: of 2,500 texts, 1,024 and 2,048 are told here, the last 452
      // by readSharedStrings.
      if (m_out.shared.size() % 1024 == 0) m_count.grew(m_out.shared.size());
    }
    return true;
  }
  bool done() const { return false; }

 private:
  PartStream& m_part;
  SheetData& m_out;
  SharedCount& m_count;
  std::string m_text, m_scratch;
  bool m_inT = false;
  int m_phonetic = 0;
};

}  // namespace

bool readSharedStrings(const ZipArchive& zip, const std::string& part, SheetData& out, SharedCount& count,
                       std::string& error) {
  PartStream p(zip, part, kMaxPartBytes);
  SharedStrings sink(p, out, count);
  bool ok = readBigPart(p, sink, error);
  // Runs on failure too, and does not end the table: a reader waiting for a higher index sleeps
  // until end().
  count.grew(out.shared.size());
  return ok;
}

}  // namespace vlm::sheet
