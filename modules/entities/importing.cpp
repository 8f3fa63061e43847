#include "modules/entities/importing.h"

#include <set>

#include "common/text/text.h"

namespace vlm::entities {

namespace {

// The document's digits, or "" when it holds anything but digits, blanks and separators.
std::string documentDigits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
    else if (c != ' ' && c != '.' && c != '-' && c != '/') return {};
  }
  return digits;
}

}  // namespace

PartyRow partyFromCells(const PartyCells& cells) {
  PartyRow row;
  ParticipantRecord& r = row.record;
  r = ParticipantRecord::fresh();
  const char type = cells.text[0].empty() ? ' ' : upperChar(cells.text[0][0]);
  if (type != 'F' && type != 'J') {
    row.refusal = Refusal::Type;
    return row;
  }
  const size_t places = type == 'F' ? 11 : 14;
  const std::string digits = documentDigits(cells.text[1]);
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
  r.setCodibge(cells.ibge / kScale);
  r.setCodpais(cells.pais / kScale);
  r.setCodisuf(cells.text[9]);
  r.setInscric(cells.text[10]);
  return row;
}

Status storeParty(IndexedFile& partitn, const ParticipantRecord& record) {
  Status st = partitn.WriteRecord(record.raw);
  if (st == "22") st = partitn.RewriteRecord(record.raw);
  return st;
}

void ImportTally::count(Refusal r) {
  if (r == Refusal::Type) ++badType;
  else if (r == Refusal::Document) ++badDocument;
}

void ImportTally::count(Status st) {
  if (st.ok()) {
    ++stored;
  } else if (st == "99") {
    ++locked;
  } else {
    ++failed;
    failure = st;
  }
}

std::string ImportTally::message() const {
  if (complete()) return "Registros importados com sucesso !!!";
  std::string reasons;
  auto add = [&](int n, const std::string& why) {
    if (n == 0) return;
    if (!reasons.empty()) reasons += ", ";
    reasons += std::to_string(n) + " " + why;
  };
  add(badType, cp1252("com tipo diferente de F e J"));
  add(badDocument, cp1252("com CPF/CNPJ inválido"));
  add(locked, cp1252("sendo acessado(s) por outro usuário"));
  add(failed, cp1252("com erro ") + failure.str() + cp1252(" na gravação de PARTITN.VLM"));
  return cp1252("Participantes importados: ") + std::to_string(stored) + cp1252(". Não importados: ") +
         std::to_string(badType + badDocument + locked + failed) + " (" + reasons + ") !!!";
}

ImportTally importList(forms::Form& form, std::string_view list, IndexedFile& partitn) {
  const int count = form.ListCount(list);
  ImportTally tally;
  std::set<int> kept;
  for (int row = 1; row <= count; ++row) {
    PartyCells cells;
    for (int c = 0; c < 11; ++c) cells.text[size_t(c)] = form.GetCellText(list, row, c + 1);
    cells.ibge = form.GetCellNumber(list, row, 8);
    cells.pais = form.GetCellNumber(list, row, 9);
    const PartyRow r = partyFromCells(cells);
    if (r.refusal != Refusal::None) {
      tally.count(r.refusal);
      kept.insert(row);
      continue;
    }
    const Status st = storeParty(partitn, r.record);
    tally.count(st);
    if (!st.ok()) kept.insert(row);
  }
  for (int row = count; row >= 1; --row)
    if (!kept.count(row)) form.ListRemoveRow(list, row);
  return tally;
}

}  // namespace vlm::entities
