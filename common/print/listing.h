// The page counting every listing does, over its print file: the line count (started past the
// last line, so the first line heads page 1), a heading when lines take the count past the
// page's last line, the number of the page headed, and the limit of 9999 pages that a four-digit
// page field can number. Each listing keeps its own rules (what a heading and each line count,
// which line is the last) and tells them to this counter.
//
// A run is played twice by the listing's own code: first counting, when nothing is printed, so a
// run that would pass the limit is refused before it prints; then printing. A run the user
// stopped while it was counted (No to the lock question) prints the same lines it counted.
#pragma once

#include <string_view>

#include "common/print/print.h"

namespace vlm {

// The first line of a listing's heading as the listings print it: the company name from column 0,
// then "Data: ", "Hora: " and "Folha: ", each at its column with its field right after it.
struct HeadingLine {
  PrintField company;
  size_t dateColumn;
  PrintField date;
  size_t timeColumn;
  PrintField time;
  size_t sheetColumn;
  PrintField sheet;
};
PrintedLine headingLine(const HeadingLine& line);

class ListingPrint {
 public:
  static constexpr int kMaxPages = 9999;

  // `lastLine`: the count a line may reach on a page; `startCount`: the count before the first page.
  ListingPrint(PrintFile& file, int lastLine, int startCount = 66);

  // The counting pass: nothing is printed, the pages are counted.
  void beginCount();
  // The printing pass, after the count: false (and no pass) when the run counted more pages than
  // the limit.
  bool beginPrint();
  bool counting() const { return m_counting; }
  int pagesCounted() const { return m_counted; }

  // Adds lines to the count; true when they take it past the last line: a heading is due.
  bool add(int lines);
  // A heading is printed: the count it leaves, and the next page. False (nothing counted) when
  // that page would pass the limit: the pass ends there, and overLimit() tells it.
  bool headed(int countAfter);
  bool overLimit() const { return m_overLimit; }
  int page() const { return m_page; }  // the page headed last, 0 before the first
  int lines() const { return m_lines; }

  // Writes the record as that group (the file's first write of the printing pass opens it;
  // nothing while counting). After a page break when `afterPage`.
  Status write(std::string_view group, std::string_view record, bool afterPage = false);
  // Ends the printing pass: the document is sent ("00" when nothing was printed); a failed
  // document leaves nothing behind.
  Status close();
  // Ends the printing pass without sending anything (a refusal or a failure).
  void discard();

  // A record of the run counted (or printed) in full; `stop` while counting: the user ended the
  // run here, and the printing pass ends at the same record. `more`: whether the printing pass
  // goes on to another record.
  void record() { ++m_records; }
  void stop();
  bool more() const { return m_counting || m_stopAfter < 0 || m_records < m_stopAfter; }

 private:
  void restart();

  PrintFile& m_file;
  int m_lastLine, m_startCount;
  bool m_counting = true;
  int m_lines = 0;
  int m_page = 0;
  int m_counted = 0;
  int m_records = 0;
  int m_stopAfter = -1;
  bool m_overLimit = false;
};

}  // namespace vlm
