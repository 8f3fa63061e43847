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
  std::string numero() const { return text(0, 6); }  // reduced code, 9(6)
  void setNumero(std::string_view v) { setText(0, 6, v); }
  std::string principal() const { return text(6, 18); }
  void setPrincipal(std::string_view v) { setText(6, 18, v); }
  std::string barras() const { return text(24, 18); }
  void setBarras(std::string_view v) { setText(24, 18, v); }
  std::string descricao() const { return text(42, 40); }
  void setDescricao(std::string_view v) { setText(42, 40, v); }
  std::string marca() const { return text(88, 3); }
  void setMarca(std::string_view v) { setText(88, 3, v); }
  std::string unidade() const { return text(177, 2); }
  void setUnidade(std::string_view v) { setText(177, 2, v); }
  std::string grupo() const { return text(179, 3); }
  void setGrupo(std::string_view v) { setText(179, 3, v); }
  std::string classe() const { return text(182, 3); }
  void setClasse(std::string_view v) { setText(182, 3, v); }
  std::string ccusto() const { return text(185, 3); }
  void setCcusto(std::string_view v) { setText(185, 3, v); }
  std::string inativo() const { return text(298, 1); }  // "S" = inactive
  void setInativo(std::string_view v) { setText(298, 1, v); }
  std::string bloqueado() const { return text(299, 1); }  // "S" = blocked
  void setBloqueado(std::string_view v) { setText(299, 1, v); }
  std::string aliqicm() const { return text(315, 4); }  // 9(2)V99
  void setAliqicm(std::string_view v) { setText(315, 4, v); }
  std::string tipo() const { return text(335, 2); }  // 9(2)
  void setTipo(std::string_view v) { setText(335, 2, v); }
  std::string ncm() const { return text(339, 8); }  // 9(8)
  void setNcm(std::string_view v) { setText(339, 8, v); }
  std::string complemento() const { return text(347, 2); }  // NCM complement
  void setComplemento(std::string_view v) { setText(347, 2, v); }
  std::string cest() const { return text(679, 7); }  // 9(7)
  void setCest(std::string_view v) { setText(679, 7, v); }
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
  std::string chave() const { return text(0, 10); }
  void setChave(std::string_view v) { setText(0, 10, v); }
  std::string cest() const { return text(901, 7); }  // 9(7)
  void setCest(std::string_view v) { setText(901, 7, v); }
};

// A code of TABEMAR, TABECLA, TABEGRU or TABECCU.
struct ZepCode : FixedRecord<31> {
  std::string codigo() const { return text(0, 3); }
  void setCodigo(std::string_view v) { setText(0, 3, v); }
  std::string descricao() const { return text(3, 28); }
  void setDescricao(std::string_view v) { setText(3, 28, v); }
};

inline FileDef PRODUTO() { return {"PRODUTO", ZepProduct::kLength, {0, 6}, {{6, 18, true}, {24, 18, true}, {42, 46, true}, {88, 9, true}}}; }
inline FileDef TABENCM() { return {"TABENCM", ZepNcm::kLength, {0, 10}, {}}; }
// The four code tables share one layout.
inline FileDef codeTable(const char* assignName) { return {assignName, ZepCode::kLength, {0, 3}, {{3, 28, false}}}; }
inline FileDef TABEMAR() { return codeTable("TABEMAR"); }
inline FileDef TABECLA() { return codeTable("TABECLA"); }
inline FileDef TABEGRU() { return codeTable("TABEGRU"); }
inline FileDef TABECCU() { return codeTable("TABECCU"); }

}  // namespace vlm::data::zep
