// PRM-REGISTRO: the one record (key "1") of PARAMTN, the company parameters and the two
// settings of the system itself. Written by the shell (default record, working date) and the
// parameters form; read by every form program.
#pragma once

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data {

struct ParamRecord : FixedRecord<297> {
  static constexpr Field CHAVE{0, 1};
  static constexpr Field RAZASOC{1, 40};
  static constexpr Field NUMCNPJ{41, 14};
  static constexpr Field INSCRIC{55, 17};
  static constexpr Field NESTADO{72, 2};
  static constexpr Field CODIBGE{74, 7};
  static constexpr Field INDATIV{81, 1};
  static constexpr Field PERFIL{82, 1};
  static constexpr Field REGPESQ{83, 6};
  static constexpr Field DATASIS{89, 8};
  static constexpr Field RESERVAN{97, 100};
  static constexpr Field RESERVAX{197, 100};
  static_assert(RESERVAX.end() == kLength);

  // The key PRM-CHAVE, always "1".
  static FileDef file() { return {"PARAMTN", kLength, keyOn(CHAVE), {}}; }

  std::string chave() const { return text(CHAVE); }
  void setChave(std::string_view v) { setText(CHAVE, v); }
  std::string razasoc() const { return text(RAZASOC); }
  void setRazasoc(std::string_view v) { setText(RAZASOC, v); }
  std::string numcnpj() const { return text(NUMCNPJ); }
  void setNumcnpj(int64_t v) { setNumber(NUMCNPJ, v); }
  std::string inscric() const { return text(INSCRIC); }
  void setInscric(std::string_view v) { setText(INSCRIC, v); }
  std::string nestado() const { return text(NESTADO); }
  void setNestado(std::string_view v) { setText(NESTADO, v); }
  std::string codibge() const { return text(CODIBGE); }
  void setCodibge(int64_t v) { setNumber(CODIBGE, v); }
  std::string indativ() const { return text(INDATIV); }
  void setIndativ(std::string_view v) { setText(INDATIV, v); }
  std::string perfil() const { return text(PERFIL); }
  void setPerfil(std::string_view v) { setText(PERFIL, v); }
  int64_t regpesq() const { return number(REGPESQ); }
  void setRegpesq(int64_t v) { setNumber(REGPESQ, v); }
  std::string datasis() const { return text(DATASIS); }
  void setDatasis(std::string_view v) { setText(DATASIS, v); }
  void setReservaN(std::string_view v) { setText(RESERVAN, v); }

  // The record a new PARAMTN starts with.
  static ParamRecord defaults() {
    ParamRecord r;
    r.setChave("1");
    r.setRazasoc(std::string(RAZASOC.width, 'X'));
    r.setNumcnpj(0);
    r.setCodibge(0);
    r.setIndativ("0");
    r.setPerfil("A");
    r.setRegpesq(500);
    r.setDatasis("00000000");
    r.setReservaN(std::string(RESERVAN.width, '0'));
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
