// ESTRUTU, the ERP ZEP's structure file, as the structure import reads it: per product number
// (and a seventh key byte) up to 99 items of component number and quantity. Only read, never
// written, by this system; the ERP's product file PRODUTO is in modules/items/erp/zepfiles.h.
#pragma once

#include <string>

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data::zep {

struct ZepStructure : FixedRecord<4606> {
  static constexpr int kItems = 99;
  static constexpr size_t itemOffset(int i) { return 129 + 45 * size_t(i - 1); }

  std::string numero() const { return text(0, 6); }  // product number, 9(6)
  void setNumero(std::string_view v) { setText(0, 6, v); }
  void setChave7(std::string_view v) { setText(6, 1, v); }
  std::string componente(int i) const { return text(itemOffset(i), 6); }  // component number, 9(6)
  void setComponente(int i, std::string_view v) { setText(itemOffset(i), 6, v); }
  // 9(7)V9(4): the digits as stored.
  std::string quantidade(int i) const { return text(itemOffset(i) + 7, 11); }
  void setQuantidade(int i, std::string_view v) { setText(itemOffset(i) + 7, 11, v); }
};

inline FileDef ESTRUTU() { return {"ESTRUTU", ZepStructure::kLength, {0, 7}, {}}; }

}  // namespace vlm::data::zep
