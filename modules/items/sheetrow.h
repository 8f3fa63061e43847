// One data row of the product workbook (code, description, unit, NCM, % ICMS, type, CEST) turned
// into the seven cells of the import list, or refused with the reason: a code over 20 characters,
// a number column holding text that is no number, an NCM or rate that does not fit its field,
// a type outside the product-type table, a CEST over 7 digits. Nothing is cut but the texts the
// record holds by their width (description 40, unit 2).
#pragma once

#include <array>
#include <string>

#include "common/text/numbers.h"

namespace vlm::items {

// The seven cells of a sheet row as the spreadsheet control gives them: text and number. The text
// of the NCM and type columns may be left empty where the value is not zero.
struct SheetCells {
  std::array<std::string, 7> text;
  std::array<Scaled, 7> value{};
};

struct SheetRow {
  bool refused = false;
  std::string reason;                // Windows-1252, when refused
  std::array<std::string, 7> cells;  // Windows-1252 list cells: code, description, unit,
                                     // "9999.99.99", "99,99", "99", CEST
  bool codeTooLong = false;          // refused for the code's length alone
};

SheetRow readSheetRow(const SheetCells& cells);

}  // namespace vlm::items
