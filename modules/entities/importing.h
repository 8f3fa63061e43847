// What the two participant imports share: a row of their review list (eleven cells) turned into a
// PARTITN record, or refused when it would store a key that the register and the Block K
// generation cannot use; the add-or-replace of the record; and the closing message, which never
// reports success over rows that were not stored.
#pragma once

#include <array>
#include <string>

#include "common/forms/forms.h"
#include "common/records/records.h"
#include "common/text/numbers.h"
#include "common/data/participantrecord.h"

namespace vlm::entities {

// The eleven list columns of both imports: type, document, name, address, number, complement,
// district, IBGE code, country code, SUFRAMA, state registration (Windows-1252 texts as listed).
struct PartyCells {
  std::array<std::string, 11> text;
  Scaled ibge = 0;  // columns 8 and 9 read back as numbers
  Scaled pais = 0;
};

enum class Refusal { None, Type, Document };

struct PartyRow {
  Refusal refusal = Refusal::None;
  ParticipantRecord record;
};

// The type is the first character in capitals and must be "F" or "J". The document keeps its
// digits, right-aligned with zeros in the 11 (CPF) or 14 (CNPJ) places; it is refused when it has
// no digit other than zeros, more digits than its places, or characters other than digits, blanks
// and the separators ". - /". Texts are cut to their fields; the codes keep their low-order digits.
PartyRow partyFromCells(const PartyCells& cells);

// Adds the record, or replaces the stored one of its key. "00"/"02" stored; "99" held by another
// workstation; any other status a failure of the file.
Status storeParty(IndexedFile& partitn, const ParticipantRecord& record);

struct ImportTally {
  int stored = 0;
  int badType = 0;
  int badDocument = 0;
  int locked = 0;
  int failed = 0;
  Status failure = "00";  // the status of the last failure of the file

  void count(Refusal r);
  void count(Status st);
  bool complete() const { return badType == 0 && badDocument == 0 && locked == 0 && failed == 0; }
  // "Registros importados com sucesso !!!" when complete; otherwise how many rows were stored and
  // how many were not, and why (Windows-1252).
  std::string message() const;
};

// Stores every row of the review list: the rows stored leave it, the others stay for another try.
ImportTally importList(forms::Form& form, std::string_view list, IndexedFile& partitn);

}  // namespace vlm::entities
