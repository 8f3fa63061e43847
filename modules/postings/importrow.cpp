#include "modules/postings/importrow.h"

#include "common/text/dates.h"
#include "common/text/text.h"

namespace vlm::postings {
namespace {

constexpr size_t kDateText = 120;

// DD/MM/YYYY by character positions (the separators are not looked at): DDMMYYYY, or nothing
// when those eight characters are not the digits of a calendar date.
bool dateDigits(const std::string& cell, std::string& ddmmyyyy) {
  const std::string t = pad(cell, kDateText);
  ddmmyyyy = t.substr(0, 2) + t.substr(3, 2) + t.substr(6, 4);
  return allDigits(ddmmyyyy) && isValidDate(fromDDMMYYYY(ddmmyyyy));
}

}  // namespace

ImportRow postingFromCells(const std::array<std::string, 7>& cells, Scaled quantity) {
  ImportRow row;
  data::PostingRecord& r = row.record;
  r.setTipomov(pad(cells[0], 2));
  r.setCodiprod(pad(cells[2], data::PostingRecord::kCodeWidth));
  r.setCodides(pad(cells[3], data::PostingRecord::kCodeWidth));
  r.setNumerop(pad(cells[4], data::PostingRecord::kOpWidth));

  std::string date;
  if (!dateDigits(cells[1], date)) {
    row.refusal = Refusal::Date;
    return row;
  }
  r.setDatamov(data::dmyToYmd(zonedValue(date)));
  if (!isBlank(pad(cells[6], kDateText))) {
    std::string end;
    if (!dateDigits(cells[6], end)) {
      row.refusal = Refusal::EndDate;
      return row;
    }
    r.setDatafinText(end);
  }
  // A text in the quantity cell that is no number reads as zero: refused, not stored as zero.
  const bool notANumber = quantity == 0 && !isBlank(cells[5]) && !parseNumber(cells[5]);
  if (notANumber || quantity < 0 || quantity > data::PostingRecord::kMaxQuantid) {
    row.refusal = Refusal::Quantity;
    return row;
  }
  r.setQuantid(quantity);
  return row;
}

}  // namespace vlm::postings
