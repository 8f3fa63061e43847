// What the two participant imports share: a row of their review list (eleven cells) turned into a
// PARTITN record, or refused when it would store a key that the register and the Block K
// generation cannot use; and the closing message, which never
// reports success over rows that were not stored.
#pragma once

#include <array>
#include <set>
#include <string>

#include "common/data/participantrecord.h"
#include "common/forms/forms.h"
#include "common/frame/importing.h"
#include "common/records/records.h"
#include "common/text/numbers.h"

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
  data::ParticipantRecord record;
};

// The type is the first character in capitals and must be "F" or "J". The document keeps its
// digits, right-aligned with zeros in the 11 (CPF) or 14 (CNPJ) places; it is refused when it has
// no digit other than zeros, more digits than its places, or characters other than digits, blanks
// and the separators ". - /". Texts are cut to their fields; the codes keep their low-order digits.
PartyRow partyFromCells(const PartyCells& cells);

// The closing message of both imports.
inline constexpr const char* kImported = "Registros importados com sucesso !!!";
inline const frame::TallyWords kTallyWords{.done = "Participantes importados",
                                           .fileName = "PARTITN.VLM",
                                           .reasons = {"com tipo diferente de F e J", "com CPF/CNPJ inválido"}};
// The reason a refused row is counted under (UTF-8).
std::string_view refusalText(Refusal r);

// Stores every row of the review list; `kept` gets the rows not stored, which stay for another try.
frame::ImportTally importList(forms::Form& form, std::string_view list, IndexedFile& partitn, std::set<int>& kept);

}  // namespace vlm::entities
