// PRM-REGISTRO: the one record (key "1") of PARAMTN, the company parameters and the two
// settings of the system itself. Written by the shell (default record, working date) and the
// parameters form; read by every form program.
#pragma once

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data {

struct ParamRecord : FixedRecord<297> {
  // The key PRM-CHAVE, always "1".
  static FileDef file() { return {"PARAMTN", kLength, {0, 1}, {}}; }

  std::string chave() const { return text(0, 1); }
  void setChave(std::string_view v) { setText(0, 1, v); }
  std::string razasoc() const { return text(1, 40); }
  void setRazasoc(std::string_view v) { setText(1, 40, v); }
  std::string numcnpj() const { return text(41, 14); }
  void setNumcnpj(int64_t v) { setNumber(41, 14, v); }
  std::string inscric() const { return text(55, 17); }
  void setInscric(std::string_view v) { setText(55, 17, v); }
  std::string nestado() const { return text(72, 2); }
  void setNestado(std::string_view v) { setText(72, 2, v); }
  std::string codibge() const { return text(74, 7); }
  void setCodibge(int64_t v) { setNumber(74, 7, v); }
  std::string indativ() const { return text(81, 1); }
  void setIndativ(std::string_view v) { setText(81, 1, v); }
  std::string perfil() const { return text(82, 1); }
  void setPerfil(std::string_view v) { setText(82, 1, v); }
  int64_t regpesq() const { return number(83, 6); }
  void setRegpesq(int64_t v) { setNumber(83, 6, v); }
  std::string datasis() const { return text(89, 8); }
  void setDatasis(std::string_view v) { setText(89, 8, v); }

  // The record a new PARAMTN starts with.
  static ParamRecord defaults() {
    ParamRecord r;
    r.setChave("1");
    r.setRazasoc(std::string(40, 'X'));
    r.setNumcnpj(0);
    r.setCodibge(0);
    r.setIndativ("0");
    r.setPerfil("A");
    r.setRegpesq(500);
    r.setDatasis("00000000");
    r.setText(97, 100, std::string(100, '0'));
    return r;
  }
  // The key area for reading record "1".
  static ParamRecord key() {
    ParamRecord r;
    r.setChave("1");
    return r;
  }
};

}  // namespace vlm::data
