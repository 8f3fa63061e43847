// PTC-REGISTRO: one participant of PARTITN (410 bytes), a third party that owns or holds stock.
// Written by the participants register and its two imports; read by the participant search and
// the Block K generation, which look participants up by the 26-byte key PTC-CHAVE.
#pragma once

#include <string>
#include <string_view>

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data {

struct ParticipantRecord : FixedRecord<410> {
  static constexpr Field TIPOPES{0, 1};
  static constexpr Field CODCNPJ{1, 14};
  static constexpr Field CODICPF{15, 11};
  static constexpr Field RAZASOC{26, 60};
  static constexpr Field ENDEREC{86, 60};
  static constexpr Field NNUMERO{146, 10};
  static constexpr Field COMPLEM{156, 60};
  static constexpr Field NBAIRRO{216, 60};
  static constexpr Field CODIBGE{276, 7};
  static constexpr Field CODPAIS{283, 4};
  static constexpr Field CODISUF{287, 9};
  static constexpr Field INSCRIC{296, 14};
  static constexpr Field RESERVA{310, 100};
  static_assert(RESERVA.end() == kLength);
  // The primary key PTC-CHAVE: type, CNPJ, CPF.
  static constexpr Field CHAVE = runOf(TIPOPES, CODICPF);

  // Key PTC-CHAVE; alternate key PTC-RAZASOC.
  static FileDef file() { return {"PARTITN", kLength, keyOn(CHAVE), {keyOn(RAZASOC, true)}}; }

  static constexpr size_t kKeyWidth = CHAVE.width;

  // "J" legal entity (CNPJ), "F" natural person (CPF).
  std::string tipopes() const { return text(TIPOPES); }
  void setTipopes(std::string_view v) { setText(TIPOPES, v); }
  // Fourteen digits for "J", zeros for "F".
  std::string codcnpjText() const { return text(CODCNPJ); }
  int64_t codcnpj() const { return number(CODCNPJ); }
  void setCodcnpj(int64_t v) { setNumber(CODCNPJ, v); }
  void setCodcnpjText(std::string_view v) { setText(CODCNPJ, v); }
  // Eleven digits for "F", zeros for "J".
  std::string codicpfText() const { return text(CODICPF); }
  int64_t codicpf() const { return number(CODICPF); }
  void setCodicpf(int64_t v) { setNumber(CODICPF, v); }
  void setCodicpfText(std::string_view v) { setText(CODICPF, v); }
  std::string razasoc() const { return text(RAZASOC); }
  void setRazasoc(std::string_view v) { setText(RAZASOC, v); }
  std::string enderec() const { return text(ENDEREC); }
  void setEnderec(std::string_view v) { setText(ENDEREC, v); }
  // Text, not a number: "12" is stored "12" and eight blanks.
  std::string nnumero() const { return text(NNUMERO); }
  void setNnumero(std::string_view v) { setText(NNUMERO, v); }
  std::string complem() const { return text(COMPLEM); }
  void setComplem(std::string_view v) { setText(COMPLEM, v); }
  std::string nbairro() const { return text(NBAIRRO); }
  void setNbairro(std::string_view v) { setText(NBAIRRO, v); }
  // Low-order digits of the value are kept, as zoned() cuts.
  int64_t codibge() const { return number(CODIBGE); }
  void setCodibge(int64_t v) { setNumber(CODIBGE, v); }
  int64_t codpais() const { return number(CODPAIS); }
  void setCodpais(int64_t v) { setNumber(CODPAIS, v); }
  std::string codisuf() const { return text(CODISUF); }
  void setCodisuf(std::string_view v) { setText(CODISUF, v); }
  std::string inscric() const { return text(INSCRIC); }
  void setInscric(std::string_view v) { setText(INSCRIC, v); }
  std::string reserva() const { return text(RESERVA); }
  void setReserva(std::string_view v) { setText(RESERVA, v); }

  std::string chave() const { return text(CHAVE); }
  void setChave(std::string_view v) { setText(CHAVE, v); }

  // Key of a participant in the one form every reader relies on: the document in its own
  // field, zeros in the other.
  static std::string keyOf(char tipo, int64_t document) {
    ParticipantRecord r = fresh();
    r.setTipopes(std::string(1, tipo));
    if (tipo == 'J') r.setCodcnpj(document);
    if (tipo == 'F') r.setCodicpf(document);
    return r.chave();
  }
  // A record before any field is filled: blank texts and reserve, zero documents and codes.
  static ParticipantRecord fresh() {
    ParticipantRecord r;
    r.setCodcnpj(0);
    r.setCodicpf(0);
    r.setCodibge(0);
    r.setCodpais(0);
    return r;
  }
};

}  // namespace vlm::data
