// The first sheet of a workbook as the readers leave it (cells sorted by position, their texts and
// number formats), the two readers, and the limits they hold to. Inside the sheet layer only:
// programs use vlm::Workbook (sheet.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/text/numbers.h"

namespace vlm::sheet {

// Fixed caps, so that a hostile or huge workbook is refused instead of exhausting the machine.
constexpr uint64_t kMaxFileBytes = 256ull << 20;      // the workbook file
constexpr uint64_t kMaxPartBytes = 256ull << 20;      // one sheet or shared-strings part, uncompressed
constexpr uint64_t kMaxSmallPartBytes = 16ull << 20;  // workbook, relationships and styles parts
constexpr size_t kMaxCells = 4'000'000;               // cells holding a value (and shared strings)
constexpr int kMaxRow = 1'048'576;
constexpr int kMaxColumn = 16'384;

enum class CellKind : uint8_t { Number, Text, Boolean, Error };

constexpr size_t kMaxFormats = 32'767;                 // number formats; further ones show as General

// 16 bytes a cell: a sheet of a million cells costs 16 MB.
struct Cell {
  uint32_t row;
  uint32_t column : 15;
  uint32_t kindBits : 2;
  uint32_t format : 15;  // index of the number format (numbers only)
  union {
    double number;
    uint32_t text;  // string id (texts and errors)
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

 private:
  std::string m_bytes;
  std::vector<uint32_t> m_ends;  // the parts that hold texts are capped far below 4 GiB
};

class SheetData {
 public:
  SheetData();

  Strings strings;
  bool date1904 = false;

  uint32_t addFormat(const std::string& code);
  // Each add fails (false) once kMaxCells cells are held; rows and columns count from 1.
  bool addNumber(int row, int column, double value, uint32_t format);
  bool addText(int row, int column, uint32_t text);
  bool addBoolean(int row, int column, bool value);
  bool addError(int row, int column, std::string_view text);
  // Sorts the cells by position; a cell given twice keeps its last value.
  void finish();

  const Cell* find(int row, int column) const;
  int lastRow() const { return m_lastRow; }
  int lastColumn() const { return m_lastColumn; }
  std::string display(const Cell& cell) const;  // UTF-8
  Scaled value(const Cell& cell) const;

 private:
  bool add(const Cell& cell);

  std::vector<Cell> m_cells;
  std::vector<uint32_t> m_rowStart;  // by row: the first of its cells (rows up to the last one, and one past it)
  std::vector<std::string> m_formats;
  std::vector<bool> m_formatShowsDate;
  std::unordered_map<std::string, uint32_t> m_formatIds;
  std::unordered_map<std::string, uint32_t> m_errorIds;
  int m_lastRow = 0, m_lastColumn = 0;
};

// The readers: the sheet `sheet` (from 1, in the workbook's own order) of the file at `path`.
// They refuse a file that is not of their kind, damaged or beyond the caps, with a reason.
bool readXlsx(const std::string& path, int sheet, SheetData& out, std::string& error);
bool readXls(const std::string& path, int sheet, SheetData& out, std::string& error);

// The spreadsheet's own text of an error value ("#DIV/0!", "#VALOR!") from the file's code.
std::string errorText(std::string_view fileCode);

}  // namespace vlm::sheet
