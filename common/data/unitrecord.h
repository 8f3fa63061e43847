// UNI-REGISTRO: a unit of measure of UNIDATN (28 bytes, key UNI-CODIUNID). Written by the
// units register only; read by the units search and the Block K generator.
#pragma once

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data {

struct UnitRecord : FixedRecord<28> {
  static constexpr Field CODIUNID{0, 3};
  static constexpr Field DESCRIC{3, 25};
  static_assert(DESCRIC.end() == kLength);

  // Key UNI-CODIUNID.
  static FileDef file() { return {"UNIDATN", kLength, keyOn(CODIUNID), {}}; }

  // Stored as typed: case and leading blanks are part of the code.
  std::string codiunid() const { return text(CODIUNID); }
  void setCodiunid(std::string_view v) { setText(CODIUNID, v); }
  std::string descric() const { return text(DESCRIC); }
  void setDescric(std::string_view v) { setText(DESCRIC, v); }

  // A record written when a new code is confirmed, before its description is saved.
  bool keyOnly() const { return isBlank(descric()); }
};

}  // namespace vlm::data
