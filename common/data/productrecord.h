// PRO-REGISTRO: one product of PRODUTN, the item master every module refers to.
// Written by the product register, the product imports and the inventories' SPED import;
// the alternate key PRO-CHAVALF (description + second copy of the code) orders the listing.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data {

struct ProductRecord : FixedRecord<303> {
  // Key PRO-CODIPROD; alternate key PRO-CHAVALF (description and the second copy of the code).
  static FileDef file() { return {"PRODUTN", kLength, {0, 20}, {{20, 60, true}}}; }

  static constexpr size_t kCodeWidth = 20;
  static constexpr size_t kDescWidth = 40;

  std::string codiprod() const { return text(0, 20); }
  void setCodiprod(std::string_view v) { setText(0, 20, v); }
  std::string descric() const { return text(20, 40); }
  void setDescric(std::string_view v) { setText(20, 40, v); }
  std::string codiprod2() const { return text(60, 20); }
  void setCodiprod2(std::string_view v) { setText(60, 20, v); }
  std::string unidade() const { return text(80, 2); }
  void setUnidade(std::string_view v) { setText(80, 2, v); }
  // Two digits as stored; imports may leave a code outside the type table.
  std::string tipoprod() const { return text(82, 2); }
  void setTipoprod(std::string_view v) { setText(82, 2, v); }
  // NCM, 8 digits.
  int64_t codincm() const { return number(84, 8); }
  std::string codincmText() const { return text(84, 8); }
  void setCodincm(int64_t v) { setNumber(84, 8, v); }
  // ICMS rate in hundredths of a percent (1800 = 18,00 %).
  int64_t aliqicm() const { return number(92, 4); }
  void setAliqicm(int64_t v) { setNumber(92, 4, v); }
  std::string codcest() const { return text(96, 7); }
  void setCodcest(std::string_view v) { setText(96, 7, v); }
  std::string reservaN() const { return text(103, 100); }
  void setReservaN(std::string_view v) { setText(103, 100, v); }
  std::string reservaX() const { return text(203, 100); }
  void setReservaX(std::string_view v) { setText(203, 100, v); }
  // The alternate key PRO-CHAVALF.
  std::string chavalf() const { return text(20, 60); }

  // Code in both copies, so the alternate key always carries it.
  void setCode(std::string_view code) {
    setCodiprod(code);
    setCodiprod2(code);
  }

  // The record the register writes as soon as a new code is confirmed.
  static ProductRecord fresh(std::string_view code) {
    ProductRecord r;
    r.setCode(code);
    r.setTipoprod("00");
    r.setCodincm(0);
    r.setAliqicm(0);
    return r;
  }
  // The record an import starts from: reserves as the imports write them.
  static ProductRecord imported(std::string_view code) {
    ProductRecord r = fresh(code);
    r.setReservaN(std::string(100, '0'));
    return r;
  }
  static ProductRecord key(std::string_view code) {
    ProductRecord r;
    r.setCodiprod(code);
    return r;
  }
};

// The product-type table (SPED TIPO_ITEM), UTF-8 as the source holds it; the code is the
// first two characters.
inline constexpr std::array<std::string_view, 12> kProductTypes = {
    "00-Mercadoria para Revenda", "01-Matéria-Prima",         "02-Embalagem",
    "03-Produto em Processo",     "04-Produto Acabado",       "05-SubProduto",
    "06-Produto Intermediário",   "07-Material de Uso e Consumo", "08-Ativo Imobilizado",
    "09-Serviços",                "10-Outros Insumos",        "99-Outros"};
// The item in front of the twelve in the listing's and the search's type lists.
inline constexpr std::string_view kAllProductTypes = "**-Todos os Produtos";

// Position (0-based) of a stored type code in kProductTypes, or -1 when it is not in the table.
inline int productTypeIndex(std::string_view code) {
  for (size_t i = 0; i < kProductTypes.size(); ++i)
    if (kProductTypes[i].substr(0, 2) == code) return static_cast<int>(i);
  return -1;
}

}  // namespace vlm::data
