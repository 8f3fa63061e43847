// The first sheet of a workbook as the readers leave it (its cells, texts and number formats), the
// two readers, and the limits they hold to. Inside the sheet layer only:
// programs use vlm::Workbook (sheet.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/sheet/spool.h"
#include "common/text/numbers.h"

namespace vlm::sheet {

// Fixed caps, so that a hostile or huge workbook is refused instead of exhausting the machine.
constexpr uint64_t kMaxFileBytes = 256ull << 20;      // the workbook file
constexpr uint64_t kMaxPartBytes = 256ull << 20;      // one sheet or shared-strings part, uncompressed
constexpr uint64_t kMaxSmallPartBytes = 16ull << 20;  // workbook, relationships and styles parts
constexpr size_t kMaxZipEntries = 65'535;             // entries of an .xlsx (the most a zip holds without zip64)
constexpr size_t kMaxCells = 4'000'000;               // cells holding a value (and shared strings)
constexpr size_t kMaxTextBytes = 4u << 20;            // one cell's or shared text, its runs joined (UTF-8)
// Workbook parts nest a few levels; a part nested without end would only cost memory and time.
constexpr size_t kMaxDepth = 256;  // elements nested in a part, whichever reader reads it
constexpr int kMaxRow = 1'048'576;
constexpr int kMaxColumn = 16'384;

enum class CellKind : uint8_t { Number, Text, Boolean, Error };

constexpr size_t kMaxFormats = 32'767;  // number formats; further ones show as General

// 16 bytes a cell in memory.
struct Cell {
  uint32_t row;
  uint32_t column : 15;
  uint32_t kindBits : 2;
  uint32_t format : 15;  // index of the number format (numbers only)
  union {
    double number;
    uint32_t text;  // string id (texts and errors): of the window's texts, or of the shared ones when format is 1
    bool flag;
  };
  CellKind kind() const { return CellKind(kindBits); }
};
static_assert(sizeof(Cell) == 16);

// Texts in one buffer: a million short texts cost their bytes, not a million allocations.
class Strings {
 public:
  uint32_t add(std::string_view utf8);
  std::string_view get(uint32_t id) const;
  size_t size() const { return m_ends.size(); }
  void clear();

 private:
  std::string m_bytes;
  std::vector<uint32_t> m_ends;  // the parts that hold texts are capped far below 4 GiB
};

// The workbook's table of shared texts, in a spool: looked up by index, never held whole. Texts
// are added in UTF-8 and kept in Windows-1252 (characters outside it become "?"), the system's
// own text, so that reading a cell converts nothing.
class SharedTexts {
 public:
  void add(std::string_view utf8);
  size_t size() const { return size_t(m_ends.size() / 8); }
  // The text of `id` ("" when there is none), valid until the next get.
  std::string_view get(uint32_t id) const;
  bool finish() { return m_bytes.finish() && m_ends.finish(); }

 private:
  Spool m_bytes, m_ends;  // the texts one after the other; where each ends, 8 bytes each
  mutable std::string m_scratch;
};

// The cells of one sheet. The readers add them in the order of the file; they go to a spool, and
// are read back a window of rows at a time, so a program reading the rows in increasing order
// holds only that window however big the sheet is. Any other order is answered too (a sparse
// index of the rows finds where a window starts). A sheet whose cells are not in order in the file
// is held whole, sorted, as its cells are.
class SheetData {
 public:
  SheetData();

  SharedTexts shared;
  bool date1904 = false;

  uint32_t addFormat(const std::string& code);
  // Each add fails (false) once kMaxCells cells are held; rows and columns count from 1.
  bool addNumber(int row, int column, double value, uint32_t format);
  bool addText(int row, int column, std::string_view utf8);  // kept in Windows-1252, as shared texts
  bool addShared(int row, int column, uint32_t index);       // the index is the caller's to check
  bool addBoolean(int row, int column, bool value);
  bool addError(int row, int column, std::string_view code);
  // After the last add; a cell given twice keeps its last value. False when the cells could not
  // all be kept (no room in the temporary folder).
  bool finish();

  // The cell, or nullptr; valid until the next find.
  const Cell* find(int row, int column) const;
  int lastRow() const { return m_lastRow; }
  int lastColumn() const { return m_lastColumn; }
  std::string display(const Cell& cell) const;  // Windows-1252, as the programs take texts
  Scaled value(const Cell& cell) const;

 private:
  // `counted`: the payload is a text, written after its length.
  bool add(int row, int column, uint8_t kind, uint32_t format, std::string_view payload, bool counted = false);
  void load(uint32_t row) const;  // the window that starts at `row`
  bool decode(uint64_t& at, Cell& cell, std::string& text) const;
  void holdWhole() const;
  void indexWindow() const;

  Spool m_spool;
  std::string m_record;
  uint64_t m_count = 0;
  uint32_t m_lastRowAdded = 0, m_lastColumnAdded = 0, m_rowsAdded = 0;
  bool m_inOrder = true;
  std::vector<std::pair<uint32_t, uint64_t>> m_rowIndex;  // every kIndexEvery-th row: its first cell in the spool

  // The window: the cells of rows [m_from, m_to) in order, their own texts.
  mutable std::vector<Cell> m_window;
  mutable std::vector<uint32_t> m_rowStart;  // by row from m_from: the first of its cells (and one past the last row)
  mutable Strings m_texts;
  mutable uint32_t m_from = 0, m_to = 0;
  mutable uint64_t m_next = 0;  // where the cells after the window start in the spool
  mutable bool m_whole = false;

  std::vector<std::string> m_formats;
  mutable std::vector<int8_t> m_formatShowsDate;  // -1 until a value asks
  std::unordered_map<std::string, uint32_t> m_formatIds;
  int m_lastRow = 0, m_lastColumn = 0;
};

// The readers: the sheet `sheet` (from 1, in the workbook's own order) of the file at `path`.
// They refuse a file that is not of their kind, damaged or beyond the caps, with a reason.
bool readXlsx(const std::string& path, int sheet, SheetData& out, std::string& error);
bool readXls(const std::string& path, int sheet, SheetData& out, std::string& error);

// out.finish(), with the reason when it fails.
bool finishSheet(SheetData& out, std::string& error);

// The spreadsheet's own text of an error value ("#DIV/0!", "#VALOR!") from the file's code.
std::string errorText(std::string_view fileCode);

}  // namespace vlm::sheet
