// ESTRUTU, the ERP ZEP's structure file, as the structure import reads it: per product number
// (and a seventh key byte) up to 99 items of component number and quantity. Only read, never
// written, by this system; the ERP's product file PRODUTO is in zepfiles.h beside it.
#pragma once

#include <string>

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data::zep {

struct ZepStructure : FixedRecord<4606> {
  static constexpr Field NUMERO{0, 6};
  static constexpr Field CHAVE7{6, 1};
  static constexpr Field CHAVE = runOf(NUMERO, CHAVE7);
  // The fields of an item, from the item's first byte.
  static constexpr Field COMPONENTE{0, 6};
  static constexpr Field QUANTIDADE{7, 11};

  static constexpr int kItems = 99;
  static constexpr size_t itemOffset(int i) { return 129 + 45 * size_t(i - 1); }
  static constexpr Field inItem(int i, Field f) { return {itemOffset(i) + f.offset, f.width}; }

  std::string numero() const { return text(NUMERO); }  // product number, 9(6)
  void setNumero(std::string_view v) { setText(NUMERO, v); }
  void setChave7(std::string_view v) { setText(CHAVE7, v); }
  std::string componente(int i) const { return text(inItem(i, COMPONENTE)); }  // component number, 9(6)
  void setComponente(int i, std::string_view v) { setText(inItem(i, COMPONENTE), v); }
  // 9(7)V9(4): the digits as stored.
  std::string quantidade(int i) const { return text(inItem(i, QUANTIDADE)); }
  void setQuantidade(int i, std::string_view v) { setText(inItem(i, QUANTIDADE), v); }
};

inline FileDef ESTRUTU() { return {"ESTRUTU", ZepStructure::kLength, keyOn(ZepStructure::CHAVE), {}}; }

}  // namespace vlm::data::zep
