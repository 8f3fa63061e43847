// Workbook reader behind the spreadsheet control of the forms: the cells of one sheet of an .xlsx
// or .xls workbook, as the cell shows them (text) and as a four-decimal number. The file is read
// once, when it opens; the cells are then answered from memory. Display rules: docs/SHEETS.md.
#pragma once

#include <memory>
#include <string>

#include "common/text/numbers.h"

namespace vlm {

// The reason of a workbook that is refused because a password protects it.
inline constexpr const char* kPasswordProtected = "workbook protected by a password";

class Workbook {
 public:
  // Opens sheet `sheet` (1 = the first sheet in the workbook's own order) of the file at a LOCAL path.
  // Returns nullptr on failure (missing, not a workbook, corrupt, truncated, too big, protected by a
  // password), with a reason in *error (kPasswordProtected for the last).
  static std::unique_ptr<Workbook> open(const std::string& localPath, int sheet = 1, std::string* error = nullptr);
  ~Workbook();

  int lastRow() const;     // highest row number holding a cell (0 when empty)
  int lastColumn() const;  // highest column number holding a cell (0 when empty)
  // The cell as the cell shows it, in Windows-1252 (characters outside it become "?"); "" for an empty cell.
  std::string cellText(int row, int column) const;  // row, column from 1 (column A = 1)
  // The cell's value as a number with four decimals (vlm::Scaled, value x 10000); 0 for empty or non-number.
  Scaled cellValue(int row, int column) const;

 private:
  struct Data;
  explicit Workbook(std::unique_ptr<Data> data);
  std::unique_ptr<Data> m_data;
};

}  // namespace vlm
