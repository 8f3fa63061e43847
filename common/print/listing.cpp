/*
 * Counts a listing's lines and pages over two passes of the same run, and lets records reach the
 * print file only in the second. The counting pass starts with beginCount; beginPrint then keeps
 * the page total and refuses the run if the limit was hit. Both passes start from the same
 * counters, so pages break at the same places as long as the caller feeds the same records.
 */
#include "common/print/listing.h"

namespace vlm {

PrintedLine headingLine(const HeadingLine& line) {
  using P = PrintPiece;
  return {P::field(0, line.company.offset, line.company.width),
          P::literal(line.dateColumn, "Data: "),
          P::field(line.dateColumn + 6, line.date.offset, line.date.width),
          P::literal(line.timeColumn, "Hora: "),
          P::field(line.timeColumn + 6, line.time.offset, line.time.width),
          P::literal(line.sheetColumn, "Folha: "),
          P::field(line.sheetColumn + 7, line.sheet.offset, line.sheet.width)};
}

ListingPrint::ListingPrint(PrintFile& file, int lastLine, int startCount)
    : m_file(file), m_lastLine(lastLine), m_startCount(startCount) {}

// Leaves m_counted and m_stopAfter alone, as the printing pass needs both from the count.
void ListingPrint::restart() {
  m_lines = m_startCount;
  m_page = 0;
  m_records = 0;
  m_overLimit = false;
}

void ListingPrint::beginCount() {
  if (m_file.isOpen()) m_file.DiscardOutput();
  m_counting = true;
  m_stopAfter = -1;
  restart();
}

bool ListingPrint::beginPrint() {
  // Taken before restart() zeroes m_page, and before the refusal, so a refused run still reports
  // its pages.
  m_counted = m_page;
  if (m_overLimit) return false;
  m_counting = false;
  restart();
  return true;
}

bool ListingPrint::add(int lines) {
  m_lines += lines;
  return m_lines > m_lastLine;
}

bool ListingPrint::headed(int countAfter) {
  if (m_page >= kMaxPages) {
    m_overLimit = true;
    return false;
  }
  ++m_page;
  m_lines = countAfter;
  return true;
}

Status ListingPrint::write(std::string_view group, std::string_view record, bool afterPage) {
  if (m_counting) return st::kOk;
  if (!m_file.isOpen()) {
    Status opened = m_file.OpenOutput();
    if (!opened.ok()) return opened;
  }
  m_file.setGroupName(group);
  return m_file.PrintLine(record, afterPage);
}

Status ListingPrint::close() { return m_file.isOpen() ? m_file.CloseFile() : Status(st::kOk); }

void ListingPrint::discard() {
  if (m_file.isOpen()) m_file.DiscardOutput();
}

void ListingPrint::stop() {
  if (m_counting) m_stopAfter = m_records;
}

}  // namespace vlm
