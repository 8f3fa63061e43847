// The ERP ZEP's customer and supplier files (CLIENTE, FORNECE) as the participants import reads
// them: indexed files of our record runtime in the ERP's folder, read along their primary key and
// never written by this system. Only the fields the import takes are named.
#pragma once

#include <string>
#include <string_view>

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data::zep {

inline constexpr const char* kClientePath = "\\VelmorInformatica\\ZEP\\Arquivos\\CLIENTE.VLM";
inline constexpr const char* kFornecePath = "\\VelmorInformatica\\ZEP\\Arquivos\\FORNECE.VLM";

// The fields a customer and a supplier share; from the address on the supplier's lie 20 bytes
// earlier, and it has no SUFRAMA registration. Numeric fields are kept as the stored characters,
// since the import copies them as they are.
template <size_t N, size_t kShift>
struct ZepParty : FixedRecord<N> {
  using FixedRecord<N>::text;
  using FixedRecord<N>::setText;
  std::string codigo() const { return text(0, 6); }
  void setCodigo(std::string_view v) { setText(0, 6, v); }
  std::string razasoc() const { return text(55, 60); }
  void setRazasoc(std::string_view v) { setText(55, 60, v); }
  std::string tipopes() const { return text(121, 1); }
  void setTipopes(std::string_view v) { setText(121, 1, v); }
  std::string codcnpj() const { return text(122, 14); }
  void setCodcnpj(std::string_view v) { setText(122, 14, v); }
  std::string codicpf() const { return text(136, 11); }
  void setCodicpf(std::string_view v) { setText(136, 11, v); }
  // As typed in the ERP, punctuation allowed.
  std::string inscric() const { return text(167, 17); }
  void setInscric(std::string_view v) { setText(167, 17, v); }
  std::string enderec() const { return text(204 - kShift, 35); }
  void setEnderec(std::string_view v) { setText(204 - kShift, 35, v); }
  std::string nnumero() const { return text(239 - kShift, 5); }  // 9(5)
  void setNnumero(std::string_view v) { setText(239 - kShift, 5, v); }
  std::string complem() const { return text(244 - kShift, 10); }
  void setComplem(std::string_view v) { setText(244 - kShift, 10, v); }
  std::string nbairro() const { return text(254 - kShift, 25); }
  void setNbairro(std::string_view v) { setText(254 - kShift, 25, v); }
  std::string codpais() const { return text(454 - kShift, 4); }  // 9(4)
  void setCodpais(std::string_view v) { setText(454 - kShift, 4, v); }
  std::string codibge() const { return text(458 - kShift, 7); }  // 9(7)
  void setCodibge(std::string_view v) { setText(458 - kShift, 7, v); }
};

struct ZepCliente : ZepParty<2039, 0> {
  std::string inativo() const { return text(1070, 1); }  // "S" = inactive
  void setInativo(std::string_view v) { setText(1070, 1, v); }
  std::string bloquei() const { return text(1071, 1); }  // "S" = blocked
  void setBloquei(std::string_view v) { setText(1071, 1, v); }
  std::string codisuf() const { return text(1115, 9); }  // 9(9)
  void setCodisuf(std::string_view v) { setText(1115, 9, v); }
};

struct ZepFornece : ZepParty<1407, 20> {
  std::string inativo() const { return text(457, 1); }
  void setInativo(std::string_view v) { setText(457, 1, v); }
  std::string bloquei() const { return text(458, 1); }
  void setBloquei(std::string_view v) { setText(458, 1, v); }
};

// Both files declare the same keys: the six-character code and three alternates.
inline FileDef partyFile(const char* assignName, size_t length) {
  return {assignName, length, {0, 6}, {{6, 23, false}, {29, 26, true}, {55, 66, true}}};
}
inline FileDef CLIENTE() { return partyFile("CLIENTE", ZepCliente::kLength); }
inline FileDef FORNECE() { return partyFile("FORNECE", ZepFornece::kLength); }

}  // namespace vlm::data::zep
