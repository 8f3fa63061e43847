// UNI-REGISTRO: a unit of measure of UNIDATN (28 bytes, key UNI-CODIUNID). Written by the
// units register only; read by the units search and the Block K generator.
#pragma once

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data {

struct UnitRecord : FixedRecord<28> {
  // Key UNI-CODIUNID.
  static FileDef file() { return {"UNIDATN", kLength, {0, 3}, {}}; }

  // Stored as typed: case and leading blanks are part of the code.
  std::string codiunid() const { return text(0, 3); }
  void setCodiunid(std::string_view v) { setText(0, 3, v); }
  std::string descric() const { return text(3, 25); }
  void setDescric(std::string_view v) { setText(3, 25, v); }

  // A record written when a new code is confirmed, before its description is saved.
  bool keyOnly() const { return isBlank(descric()); }
};

}  // namespace vlm::data
