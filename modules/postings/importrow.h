// One row of the postings workbook, as the import list gives it back (seven cells: type, date,
// product, destination, OP, quantity, OP end date), turned into the MTN-REGISTRO to store, or
// refused with the reason: a posting date that is not a calendar date DD/MM/YYYY (it is the
// key's numeric part), an OP end date given but not such a date, a quantity that is no number,
// negative, or of more than 7 integer digits. Texts are taken by their character positions and
// widths, as the sheet gave them; nothing else is checked.
#pragma once

#include <array>
#include <string>

#include "common/data/postingrecord.h"
#include "common/text/numbers.h"

namespace vlm::postings {

enum class Refusal { None, Date, EndDate, Quantity };

struct ImportRow {
  Refusal refusal = Refusal::None;
  data::PostingRecord record = data::PostingRecord::imported();
};

// `cells` are the seven list cells' texts (Windows-1252); `quantity` the sixth cell's number.
ImportRow postingFromCells(const std::array<std::string, 7>& cells, Scaled quantity);

}  // namespace vlm::postings
