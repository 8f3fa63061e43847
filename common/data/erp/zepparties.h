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
  static constexpr Field CODIGO{0, 6};
  static constexpr Field RAZASOC{55, 60};
  static constexpr Field TIPOPES{121, 1};
  static constexpr Field CODCNPJ{122, 14};
  static constexpr Field CODICPF{136, 11};
  static constexpr Field INSCRIC{167, 17};
  static constexpr Field ENDEREC{204 - kShift, 35};
  static constexpr Field NNUMERO{239 - kShift, 5};
  static constexpr Field COMPLEM{244 - kShift, 10};
  static constexpr Field NBAIRRO{254 - kShift, 25};
  static constexpr Field CODPAIS{454 - kShift, 4};
  static constexpr Field CODIBGE{458 - kShift, 7};
  // The alternate keys, the last of them beginning with the name; the import reads none of them.
  static constexpr Field CHAVEALT1{6, 23};
  static constexpr Field CHAVEALT2{29, 26};
  static constexpr Field CHAVEALT3{55, 66};

  using FixedRecord<N>::text;
  using FixedRecord<N>::setText;
  std::string codigo() const { return text(CODIGO); }
  void setCodigo(std::string_view v) { setText(CODIGO, v); }
  std::string razasoc() const { return text(RAZASOC); }
  void setRazasoc(std::string_view v) { setText(RAZASOC, v); }
  std::string tipopes() const { return text(TIPOPES); }
  void setTipopes(std::string_view v) { setText(TIPOPES, v); }
  std::string codcnpj() const { return text(CODCNPJ); }
  void setCodcnpj(std::string_view v) { setText(CODCNPJ, v); }
  std::string codicpf() const { return text(CODICPF); }
  void setCodicpf(std::string_view v) { setText(CODICPF, v); }
  // As typed in the ERP, punctuation allowed.
  std::string inscric() const { return text(INSCRIC); }
  void setInscric(std::string_view v) { setText(INSCRIC, v); }
  std::string enderec() const { return text(ENDEREC); }
  void setEnderec(std::string_view v) { setText(ENDEREC, v); }
  std::string nnumero() const { return text(NNUMERO); }  // 9(5)
  void setNnumero(std::string_view v) { setText(NNUMERO, v); }
  std::string complem() const { return text(COMPLEM); }
  void setComplem(std::string_view v) { setText(COMPLEM, v); }
  std::string nbairro() const { return text(NBAIRRO); }
  void setNbairro(std::string_view v) { setText(NBAIRRO, v); }
  std::string codpais() const { return text(CODPAIS); }  // 9(4)
  void setCodpais(std::string_view v) { setText(CODPAIS, v); }
  std::string codibge() const { return text(CODIBGE); }  // 9(7)
  void setCodibge(std::string_view v) { setText(CODIBGE, v); }
};

struct ZepCliente : ZepParty<2039, 0> {
  static constexpr Field INATIVO{1070, 1};
  static constexpr Field BLOQUEI{1071, 1};
  static constexpr Field CODISUF{1115, 9};

  std::string inativo() const { return text(INATIVO); }  // "S" = inactive
  void setInativo(std::string_view v) { setText(INATIVO, v); }
  std::string bloquei() const { return text(BLOQUEI); }  // "S" = blocked
  void setBloquei(std::string_view v) { setText(BLOQUEI, v); }
  std::string codisuf() const { return text(CODISUF); }  // 9(9)
  void setCodisuf(std::string_view v) { setText(CODISUF, v); }
};

struct ZepFornece : ZepParty<1407, 20> {
  static constexpr Field INATIVO{457, 1};
  static constexpr Field BLOQUEI{458, 1};

  std::string inativo() const { return text(INATIVO); }
  void setInativo(std::string_view v) { setText(INATIVO, v); }
  std::string bloquei() const { return text(BLOQUEI); }
  void setBloquei(std::string_view v) { setText(BLOQUEI, v); }
};

// Both files declare the same keys: the six-character code and the three alternates.
inline FileDef partyFile(const char* assignName, size_t length) {
  using P = ZepCliente;
  return {assignName,
          length,
          keyOn(P::CODIGO),
          {keyOn(P::CHAVEALT1), keyOn(P::CHAVEALT2, true), keyOn(P::CHAVEALT3, true)}};
}
inline FileDef CLIENTE() { return partyFile("CLIENTE", ZepCliente::kLength); }
inline FileDef FORNECE() { return partyFile("FORNECE", ZepFornece::kLength); }

}  // namespace vlm::data::zep
