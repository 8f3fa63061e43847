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
  std::string numero() const { return text(0, 6); }  // reduced product code, 9(6)
  void setNumero(std::string_view v) { setText(0, 6, v); }
  std::string chave1() const { return text(21, 1); }
  void setChave1(std::string_view v) { setText(21, 1, v); }
  std::string chave2() const { return text(22, 6); }  // 9(6)
  void setChave2(std::string_view v) { setText(22, 6, v); }
  std::string chave3() const { return text(28, 3); }
  void setChave3(std::string_view v) { setText(28, 3, v); }
  std::string data() const { return text(31, 8); }  // YYYYMMDD
  void setData(std::string_view v) { setText(31, 8, v); }
  std::string tipo() const { return text(57, 3); }
  void setTipo(std::string_view v) { setText(57, 3, v); }
  // S9(7)V9(4), ten-thousandths.
  int64_t quantidade() const { return zonedSignedValue(text(79, 11)); }
  void setQuantidade(int64_t v) { setText(79, 11, zonedSigned(v, 11)); }
  // 9(7)V9(4), ten-thousandths; read without its sign.
  int64_t valor() const {
    int64_t v = zonedSignedValue(text(90, 11));
    return v < 0 ? -v : v;
  }
  void setValor(int64_t v) { setText(90, 11, zonedSigned(v, 11)); }
  void setValorText(std::string_view v) { setText(90, 11, v); }
};

// Primary key bytes 0-20; the alternate key 21-76 (duplicates) leads with three parts that are
// blank or zero on balance records, then the date.
inline FileDef HISTMOV() { return {"HISTMOV", ZepHistory::kLength, {0, 21}, {{21, 56, true}}}; }

}  // namespace vlm::data::zep
