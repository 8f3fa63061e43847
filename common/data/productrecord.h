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
  static constexpr Field CODIPROD{0, 20};
  static constexpr Field DESCRIC{20, 40};
  static constexpr Field CODIPROD2{60, 20};
  static constexpr Field UNIDADE{80, 2};
  static constexpr Field TIPOPROD{82, 2};
  static constexpr Field CODINCM{84, 8};
  static constexpr Field ALIQICM{92, 4};
  static constexpr Field CODCEST{96, 7};
  static constexpr Field RESERVAN{103, 100};
  static constexpr Field RESERVAX{203, 100};
  static_assert(RESERVAX.end() == kLength);
  // The alternate key PRO-CHAVALF: the description and the second copy of the code.
  static constexpr Field CHAVALF = runOf(DESCRIC, CODIPROD2);

  // Key PRO-CODIPROD; alternate key PRO-CHAVALF.
  static FileDef file() { return {"PRODUTN", kLength, keyOn(CODIPROD), {keyOn(CHAVALF, true)}}; }

  static constexpr size_t kCodeWidth = CODIPROD.width;
  static constexpr size_t kDescWidth = DESCRIC.width;

  std::string codiprod() const { return text(CODIPROD); }
  void setCodiprod(std::string_view v) { setText(CODIPROD, v); }
  std::string descric() const { return text(DESCRIC); }
  void setDescric(std::string_view v) { setText(DESCRIC, v); }
  std::string codiprod2() const { return text(CODIPROD2); }
  void setCodiprod2(std::string_view v) { setText(CODIPROD2, v); }
  std::string unidade() const { return text(UNIDADE); }
  void setUnidade(std::string_view v) { setText(UNIDADE, v); }
  // Two digits as stored; imports may leave a code outside the type table.
  std::string tipoprod() const { return text(TIPOPROD); }
  void setTipoprod(std::string_view v) { setText(TIPOPROD, v); }
  // NCM, 8 digits.
  int64_t codincm() const { return number(CODINCM); }
  std::string codincmText() const { return text(CODINCM); }
  void setCodincm(int64_t v) { setNumber(CODINCM, v); }
  // ICMS rate in hundredths of a percent (1800 = 18,00 %).
  int64_t aliqicm() const { return number(ALIQICM); }
  void setAliqicm(int64_t v) { setNumber(ALIQICM, v); }
  std::string codcest() const { return text(CODCEST); }
  void setCodcest(std::string_view v) { setText(CODCEST, v); }
  std::string reservaN() const { return text(RESERVAN); }
  void setReservaN(std::string_view v) { setText(RESERVAN, v); }
  std::string reservaX() const { return text(RESERVAX); }
  void setReservaX(std::string_view v) { setText(RESERVAX, v); }
  std::string chavalf() const { return text(CHAVALF); }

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
    r.setReservaN(std::string(RESERVAN.width, '0'));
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
inline constexpr std::array<std::string_view, 12> kProductTypes = {"00-Mercadoria para Revenda",
                                                                   "01-Matéria-Prima",
                                                                   "02-Embalagem",
                                                                   "03-Produto em Processo",
                                                                   "04-Produto Acabado",
                                                                   "05-SubProduto",
                                                                   "06-Produto Intermediário",
                                                                   "07-Material de Uso e Consumo",
                                                                   "08-Ativo Imobilizado",
                                                                   "09-Serviços",
                                                                   "10-Outros Insumos",
                                                                   "99-Outros"};
// The item in front of the twelve in the listing's and the search's type lists.
inline constexpr std::string_view kAllProductTypes = "**-Todos os Produtos";

// Position (0-based) of a stored type code in kProductTypes, or -1 when it is not in the table.
inline int productTypeIndex(std::string_view code) {
  for (size_t i = 0; i < kProductTypes.size(); ++i)
    if (kProductTypes[i].substr(0, 2) == code) return static_cast<int>(i);
  return -1;
}

}  // namespace vlm::data
