// HISTMOV, the ERP ZEP's movement history, as the balance import reads it: the balance records
// (type "004") that the ERP writes for every product on the day it takes stock. An indexed file
// of our own record runtime in the ERP's folder, only read by this system.
#pragma once

#include <string>
#include <string_view>

#include "common/records/record.h"
#include "common/records/records.h"
#include "common/text/numbers.h"

namespace vlm::data::zep {

struct ZepHistory : FixedRecord<330> {
  static constexpr Field NUMERO{0, 6};
  static constexpr Field RESTO{6, 15};  // the rest of the primary key, not read
  static constexpr Field CHAVE1{21, 1};
  static constexpr Field CHAVE2{22, 6};
  static constexpr Field CHAVE3{28, 3};
  static constexpr Field DATA{31, 8};
  static constexpr Field CHAVE4{39, 18};  // 9(4), 9(6), 9(8): not read
  static constexpr Field TIPO{57, 3};
  static constexpr Field CHAVE5{60, 9};  // the last three parts of the alternate key, not read
  static constexpr Field CHAVE6{69, 3};
  static constexpr Field CHAVE7{72, 5};
  static constexpr Field QUANTIDADE{79, 11};
  static constexpr Field VALOR{90, 11};
  // Primary key bytes 0-20; the alternate key 21-76 leads with three parts that are blank or
  // zero on balance records, then the date.
  static constexpr Field CHAVE = runOf(NUMERO, RESTO);
  static constexpr Field CHAVEALT = runOf(CHAVE1, CHAVE7);

  std::string numero() const { return text(NUMERO); }  // reduced product code, 9(6)
  void setNumero(std::string_view v) { setText(NUMERO, v); }
  void setResto(std::string_view v) { setText(RESTO, v); }
  std::string chave1() const { return text(CHAVE1); }
  void setChave1(std::string_view v) { setText(CHAVE1, v); }
  std::string chave2() const { return text(CHAVE2); }  // 9(6)
  void setChave2(std::string_view v) { setText(CHAVE2, v); }
  std::string chave3() const { return text(CHAVE3); }
  void setChave3(std::string_view v) { setText(CHAVE3, v); }
  std::string data() const { return text(DATA); }  // YYYYMMDD
  void setData(std::string_view v) { setText(DATA, v); }
  void setChave4(std::string_view v) { setText(CHAVE4, v); }
  std::string tipo() const { return text(TIPO); }
  void setTipo(std::string_view v) { setText(TIPO, v); }
  void setChave5(std::string_view v) { setText(CHAVE5, v); }
  void setChave6(std::string_view v) { setText(CHAVE6, v); }
  void setChave7(std::string_view v) { setText(CHAVE7, v); }
  // S9(7)V9(4), ten-thousandths.
  int64_t quantidade() const { return zonedSignedValue(view(QUANTIDADE)); }
  void setQuantidade(int64_t v) { setText(QUANTIDADE, zonedSigned(v, QUANTIDADE.width)); }
  // 9(7)V9(4), ten-thousandths; read without its sign.
  int64_t valor() const {
    int64_t v = zonedSignedValue(view(VALOR));
    return v < 0 ? -v : v;
  }
  void setValor(int64_t v) { setText(VALOR, zonedSigned(v, VALOR.width)); }
  void setValorText(std::string_view v) { setText(VALOR, v); }
  std::string chave() const { return text(CHAVE); }
};

inline FileDef HISTMOV() {
  return {"HISTMOV", ZepHistory::kLength, keyOn(ZepHistory::CHAVE), {keyOn(ZepHistory::CHAVEALT, true)}};
}

}  // namespace vlm::data::zep
