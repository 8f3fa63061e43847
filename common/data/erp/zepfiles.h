// The ERP ZEP's data files that the product imports read: PRODUTO (products), the four
// code tables TABEMAR, TABECLA, TABEGRU, TABECCU (brands, classes, groups, cost centres)
// and TABENCM (NCM codes). Indexed files of our own record runtime in the ERP's folder;
// only read, never written, by this system.
#pragma once

#include <string>
#include <string_view>

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data::zep {

inline constexpr const char* kZepFolder = "\\VelmorInformatica\\ZEP\\Arquivos\\";

// "\VelmorInformatica\ZEP\Arquivos\" + assign name + ".VLM": the system path to open the file at.
inline std::string zepFilePath(std::string_view assignName) {
  return std::string(kZepFolder) + std::string(assignName) + ".VLM";
}

// A numeric ERP field counts as zero when every byte's low four bits are 0 (blanks too).
inline bool zeroField(std::string_view s) {
  for (char c : s)
    if ((c & 0x0F) != 0) return false;
  return true;
}

// A product of PRODUTO. Numeric fields are display digits as the ERP stores them; they are
// kept as text here because the import copies them character by character.
struct ZepProduct : FixedRecord<943> {
  static constexpr Field NUMERO{0, 6};
  static constexpr Field PRINCIPAL{6, 18};
  static constexpr Field BARRAS{24, 18};
  static constexpr Field DESCRICAO{42, 40};
  static constexpr Field MARCA{88, 3};
  static constexpr Field UNIDADE{177, 2};
  static constexpr Field GRUPO{179, 3};
  static constexpr Field CLASSE{182, 3};
  static constexpr Field CCUSTO{185, 3};
  static constexpr Field INATIVO{298, 1};
  static constexpr Field BLOQUEADO{299, 1};
  static constexpr Field ALIQICM{315, 4};
  static constexpr Field TIPO{335, 2};
  static constexpr Field NCM{339, 8};
  static constexpr Field COMPLEMENTO{347, 2};
  static constexpr Field CEST{679, 7};
  // The alternate keys that begin with the description and with the brand code.
  static constexpr Field CHAVEDES{42, 46};
  static constexpr Field CHAVEMAR{88, 9};

  std::string numero() const { return text(NUMERO); }  // reduced code, 9(6)
  void setNumero(std::string_view v) { setText(NUMERO, v); }
  std::string principal() const { return text(PRINCIPAL); }
  void setPrincipal(std::string_view v) { setText(PRINCIPAL, v); }
  std::string barras() const { return text(BARRAS); }
  void setBarras(std::string_view v) { setText(BARRAS, v); }
  std::string descricao() const { return text(DESCRICAO); }
  void setDescricao(std::string_view v) { setText(DESCRICAO, v); }
  std::string marca() const { return text(MARCA); }
  void setMarca(std::string_view v) { setText(MARCA, v); }
  std::string unidade() const { return text(UNIDADE); }
  void setUnidade(std::string_view v) { setText(UNIDADE, v); }
  std::string grupo() const { return text(GRUPO); }
  void setGrupo(std::string_view v) { setText(GRUPO, v); }
  std::string classe() const { return text(CLASSE); }
  void setClasse(std::string_view v) { setText(CLASSE, v); }
  std::string ccusto() const { return text(CCUSTO); }
  void setCcusto(std::string_view v) { setText(CCUSTO, v); }
  std::string inativo() const { return text(INATIVO); }  // "S" = inactive
  void setInativo(std::string_view v) { setText(INATIVO, v); }
  std::string bloqueado() const { return text(BLOQUEADO); }  // "S" = blocked
  void setBloqueado(std::string_view v) { setText(BLOQUEADO, v); }
  std::string aliqicm() const { return text(ALIQICM); }  // 9(2)V99
  void setAliqicm(std::string_view v) { setText(ALIQICM, v); }
  std::string tipo() const { return text(TIPO); }  // 9(2)
  void setTipo(std::string_view v) { setText(TIPO, v); }
  std::string ncm() const { return text(NCM); }  // 9(8)
  void setNcm(std::string_view v) { setText(NCM, v); }
  std::string complemento() const { return text(COMPLEMENTO); }  // NCM complement
  void setComplemento(std::string_view v) { setText(COMPLEMENTO, v); }
  std::string cest() const { return text(CEST); }  // 9(7)
  void setCest(std::string_view v) { setText(CEST, v); }
};

// The code under which an import lists an ERP product, as its user chose it: the reduced code
// (the number), the main code or the bar code; no choice lists no code.
enum class CodeChoice { None, Numero, Principal, Barras };
inline std::string productCode(const ZepProduct& p, CodeChoice c) {
  switch (c) {
    case CodeChoice::Numero: return p.numero();
    case CodeChoice::Principal: return p.principal();
    case CodeChoice::Barras: return p.barras();
    case CodeChoice::None: break;
  }
  return {};
}

// An NCM of TABENCM: key NCM 9(8) + complement X(2).
struct ZepNcm : FixedRecord<1031> {
  static constexpr Field CHAVE{0, 10};
  static constexpr Field CEST{901, 7};

  std::string chave() const { return text(CHAVE); }
  void setChave(std::string_view v) { setText(CHAVE, v); }
  std::string cest() const { return text(CEST); }  // 9(7)
  void setCest(std::string_view v) { setText(CEST, v); }
};

// A code of TABEMAR, TABECLA, TABEGRU or TABECCU.
struct ZepCode : FixedRecord<31> {
  static constexpr Field CODIGO{0, 3};
  static constexpr Field DESCRICAO{3, 28};

  std::string codigo() const { return text(CODIGO); }
  void setCodigo(std::string_view v) { setText(CODIGO, v); }
  std::string descricao() const { return text(DESCRICAO); }
  void setDescricao(std::string_view v) { setText(DESCRICAO, v); }
};

inline FileDef PRODUTO() {
  using P = ZepProduct;
  return {"PRODUTO",
          P::kLength,
          keyOn(P::NUMERO),
          {keyOn(P::PRINCIPAL, true), keyOn(P::BARRAS, true), keyOn(P::CHAVEDES, true), keyOn(P::CHAVEMAR, true)}};
}
inline FileDef TABENCM() { return {"TABENCM", ZepNcm::kLength, keyOn(ZepNcm::CHAVE), {}}; }
// The four code tables share one layout.
inline FileDef codeTable(const char* assignName) {
  return {assignName, ZepCode::kLength, keyOn(ZepCode::CODIGO), {keyOn(ZepCode::DESCRICAO)}};
}
inline FileDef TABEMAR() { return codeTable("TABEMAR"); }
inline FileDef TABECLA() { return codeTable("TABECLA"); }
inline FileDef TABEGRU() { return codeTable("TABEGRU"); }
inline FileDef TABECCU() { return codeTable("TABECCU"); }

}  // namespace vlm::data::zep
