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
  // Key PTC-CHAVE (type, CNPJ, CPF); alternate key PTC-RAZASOC.
  static FileDef file() { return {"PARTITN", kLength, {0, 26}, {{26, 60, true}}}; }

  static constexpr size_t kKeyWidth = 26;

  // "J" legal entity (CNPJ), "F" natural person (CPF).
  std::string tipopes() const { return text(0, 1); }
  void setTipopes(std::string_view v) { setText(0, 1, v); }
  // Fourteen digits for "J", zeros for "F".
  std::string codcnpjText() const { return text(1, 14); }
  int64_t codcnpj() const { return number(1, 14); }
  void setCodcnpj(int64_t v) { setNumber(1, 14, v); }
  void setCodcnpjText(std::string_view v) { setText(1, 14, v); }
  // Eleven digits for "F", zeros for "J".
  std::string codicpfText() const { return text(15, 11); }
  int64_t codicpf() const { return number(15, 11); }
  void setCodicpf(int64_t v) { setNumber(15, 11, v); }
  void setCodicpfText(std::string_view v) { setText(15, 11, v); }
  std::string razasoc() const { return text(26, 60); }
  void setRazasoc(std::string_view v) { setText(26, 60, v); }
  std::string enderec() const { return text(86, 60); }
  void setEnderec(std::string_view v) { setText(86, 60, v); }
  // Text, not a number: "12" is stored "12" and eight blanks.
  std::string nnumero() const { return text(146, 10); }
  void setNnumero(std::string_view v) { setText(146, 10, v); }
  std::string complem() const { return text(156, 60); }
  void setComplem(std::string_view v) { setText(156, 60, v); }
  std::string nbairro() const { return text(216, 60); }
  void setNbairro(std::string_view v) { setText(216, 60, v); }
  // Low-order digits of the value are kept, as zoned() cuts.
  int64_t codibge() const { return number(276, 7); }
  void setCodibge(int64_t v) { setNumber(276, 7, v); }
  int64_t codpais() const { return number(283, 4); }
  void setCodpais(int64_t v) { setNumber(283, 4, v); }
  std::string codisuf() const { return text(287, 9); }
  void setCodisuf(std::string_view v) { setText(287, 9, v); }
  std::string inscric() const { return text(296, 14); }
  void setInscric(std::string_view v) { setText(296, 14, v); }
  std::string reserva() const { return text(310, 100); }
  void setReserva(std::string_view v) { setText(310, 100, v); }

  // PTC-CHAVE: type, CNPJ, CPF.
  std::string chave() const { return text(0, kKeyWidth); }
  void setChave(std::string_view v) { setText(0, kKeyWidth, v); }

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
