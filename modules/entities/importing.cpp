/*
 * Turns rows of the review list into PARTITN records and stores them in one pass. The cells of a
 * row go through partyFromCells, and a refused row skips the file while an accepted one is added
 * or replaced. Both outcomes feed the tally, and the final commit works on the same `kept` set
 * that tells the caller which rows stay listed.
 */
#include "modules/entities/importing.h"

#include <set>

#include "common/text/text.h"

namespace vlm::entities {

namespace {

// The document's digits, or "" when it holds anything but digits, blanks and separators.
std::string documentDigits(std::string_view text) {
  std::string digits;
  // One foreign character empties the whole result: "12.345.678/0001-95" gives "12345678000195",
  // but "123A" gives "", which the caller refuses.
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
    else if (c != ' ' && c != '.' && c != '-' && c != '/') return {};
  }
  return digits;
}

}  // namespace

PartyRow partyFromCells(const PartyCells& cells) {
  PartyRow row;
  data::ParticipantRecord& r = row.record;
  r = data::ParticipantRecord::fresh();
  const char type = cells.text[0].empty() ? ' ' : upperChar(cells.text[0][0]);
  if (type != 'F' && type != 'J') {
    row.refusal = Refusal::Type;
    return row;
  }
  const size_t places = type == 'F' ? 11 : 14;
  const std::string digits = documentDigits(cells.text[1]);
  // Tested before padding: for type F, "1234567890" passes and becomes "01234567890", while the
  // twelve digits of "123456789012" are refused.
  if (digits.size() > places || zonedValue(digits) == 0) {
    row.refusal = Refusal::Document;
    return row;
  }
  r.setTipopes(std::string(1, type));
  if (type == 'F') r.setCodicpfText(padLeft(digits, places, '0'));
  else r.setCodcnpjText(padLeft(digits, places, '0'));
  r.setRazasoc(cells.text[2]);
  r.setEnderec(cells.text[3]);
  r.setNnumero(cells.text[4]);
  r.setComplem(cells.text[5]);
  r.setNbairro(cells.text[6]);
  // The cells hold scaled numbers, so the division gives back the whole code.
  r.setCodibge(cells.ibge / kScale);
  r.setCodpais(cells.pais / kScale);
  r.setCodisuf(cells.text[9]);
  r.setInscric(cells.text[10]);
  return row;
}

std::string_view refusalText(Refusal r) { return kTallyWords.reasons[r == Refusal::Type ? 0 : 1]; }

frame::ImportTally importList(forms::Form& form, std::string_view list, IndexedFile& partitn, std::set<int>& kept) {
  const int count = form.ListCount(list);
  frame::ImportTally tally;
  for (int row = 1; row <= count; ++row) {
    PartyCells cells;
    for (int c = 0; c < 11; ++c) cells.text[size_t(c)] = form.GetCellText(list, row, c + 1);
    cells.ibge = form.GetCellNumber(list, row, 8);
    cells.pais = form.GetCellNumber(list, row, 9);
    const PartyRow r = partyFromCells(cells);
    if (r.refusal != Refusal::None) {
      tally.refuse(refusalText(r.refusal));
      kept.insert(row);
      continue;
    }
    const Status st = frame::addOrReplace(partitn, r.record.raw);
    tally.count(st, row);
    if (!st.ok()) kept.insert(row);
  }
  tally.commit(partitn, kept);
  return tally;
}

}  // namespace vlm::entities
