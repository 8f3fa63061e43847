// One data row of the inventory workbook (month, year, product code, description, quantity, unit
// value, type, owner), checked as the import stores it: month 1 to 12, a year of four digits, a
// code and an owner of at most 20 characters, a quantity and a unit value from 0 to under
// 10,000,000, type 0, 1 or 2. A row that breaks one of these is refused with its reason rather
// than cut into another key or value.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "common/text/numbers.h"

namespace vlm::stocktake {

struct InventoryRow {
  std::string problem;  // UTF-8 ("com data inválida"), "" when the row can be stored
  bool codeTooLong = false;
  int64_t mes = 0, ano = 0;
  std::string tipo;     // "0", "1" or "2"
  std::string codipro;  // 20 characters
  std::string codpart;  // 20 characters
  int64_t quantid = 0;  // thousandths (decimals past the third cut)
  int64_t valouni = 0;  // millionths
};

// The eight list cells of a row as the import list holds them: the sheet's texts, the unit value
// (column 6) edited as "Z.ZZZ.ZZ9,999999".
InventoryRow readInventoryRow(const std::array<std::string, 8>& cells);

// The unit value cell of the sheet (a number of four decimals) as the list shows it, or nothing
// when it is negative or of 10,000,000 or more.
std::optional<std::string> editedSheetValue(Scaled value);

}  // namespace vlm::stocktake
