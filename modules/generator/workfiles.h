// The generation's three work files in the work folder, re-created by every run: the items of
// the 0200 lines (ARQSOR1), their units for the 0190 lines (ARQSOR2) and the owners of the
// period's third-party stock for the 0150 lines (ARQSOR3). Their unique keys give block 0 its
// order and drop repetitions. Also the rule that turns a typed owner into a participant key.
#pragma once

#include <string>
#include <string_view>

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::generator {

inline FileDef ARQSOR1() { return {"ARQSOR1", 97, {0, 25}, {}, true}; }
inline FileDef ARQSOR2() { return {"ARQSOR2", 32, {0, 2}, {}, true}; }
inline FileDef ARQSOR3() { return {"ARQSOR3", 323, {0, 14}, {}, true}; }
inline std::string workPath(const FileDef& def) { return "C:\\VelmorInformatica\\Temp\\" + def.assignName + ".VLM"; }

// SOR1-ITEM: one item to declare.
struct ItemRecord : FixedRecord<97> {
  std::string codigo() const { return text(0, 25); }  // PRO-CODIPROD and 5 blanks: the key
  void setCodigo(std::string_view v) { setText(0, 25, v); }
  std::string descric() const { return text(25, 45); }
  void setDescric(std::string_view v) { setText(25, 45, v); }
  std::string unidade() const { return text(70, 2); }
  void setUnidade(std::string_view v) { setText(70, 2, v); }
  std::string tipo() const { return text(72, 2); }
  void setTipo(std::string_view v) { setText(72, 2, v); }
  std::string aliqicm() const { return text(74, 6); }  // the rate as a SPED number, blank when zero
  void setAliqicm(std::string_view v) { setText(74, 6, v); }
  std::string cest() const { return text(80, 7); }
  void setCest(std::string_view v) { setText(80, 7, v); }
  std::string ncm() const { return text(87, 8); }  // blank for services
  void setNcm(std::string_view v) { setText(87, 8, v); }
  std::string codgen() const { return text(95, 2); }
  void setCodgen(std::string_view v) { setText(95, 2, v); }
};

// SOR2-UNIDADE: one unit used by a selected item.
struct UnitUsedRecord : FixedRecord<32> {
  std::string codiunid() const { return text(0, 2); }
  void setCodiunid(std::string_view v) { setText(0, 2, v); }
  std::string descric() const { return text(2, 30); }
  void setDescric(std::string_view v) { setText(2, 30, v); }
};

// SOR3-PARTIC: one participant named as owner in the period's inventory.
struct OwnerRecord : FixedRecord<323> {
  std::string codpart() const { return text(0, 14); }  // CNPJ, or CPF and 3 blanks: the key
  void setCodpart(std::string_view v) { setText(0, 14, v); }
  std::string cpf() const { return text(14, 11); }
  void setCpf(std::string_view v) { setText(14, 11, v); }
  std::string cnpj() const { return text(25, 14); }
  void setCnpj(std::string_view v) { setText(25, 14, v); }
  std::string nome() const { return text(39, 60); }
  void setNome(std::string_view v) { setText(39, 60, v); }
  std::string enderec() const { return text(99, 60); }
  void setEnderec(std::string_view v) { setText(99, 60, v); }
  std::string numero() const { return text(159, 10); }
  void setNumero(std::string_view v) { setText(159, 10, v); }
  std::string complem() const { return text(169, 60); }
  void setComplem(std::string_view v) { setText(169, 60, v); }
  std::string bairro() const { return text(229, 60); }
  void setBairro(std::string_view v) { setText(229, 60, v); }
  std::string codibge() const { return text(289, 7); }
  void setCodibge(std::string_view v) { setText(289, 7, v); }
  std::string codpais() const { return text(296, 4); }
  void setCodpais(std::string_view v) { setText(296, 4, v); }
  std::string suframa() const { return text(300, 9); }
  void setSuframa(std::string_view v) { setText(300, 9, v); }
  std::string inscric() const { return text(309, 14); }
  void setInscric(std::string_view v) { setText(309, 14, v); }
};

// The participant key PTC-CHAVE (26 bytes) of an inventory owner typed as free text: its digits
// in order; 12 or more make a CNPJ ("J", the first 14), fewer a CPF ("F", the first 11). The last
// place of the document is a digit, "0" when the digits do not reach it.
inline std::string ownerKey(std::string_view codpart) {
  std::string digits;
  for (char c : codpart)
    if (c >= '0' && c <= '9') digits += c;
  std::string cnpj(14, '0'), cpf(11, '0');
  char tipo;
  if (digits.size() >= 12) {
    tipo = 'J';
    cnpj = pad(digits, 14);
    if (cnpj[13] == ' ') cnpj[13] = '0';
  } else {
    tipo = 'F';
    cpf = pad(digits, 11);
    if (cpf[10] == ' ') cpf[10] = '0';
  }
  return std::string(1, tipo) + cnpj + cpf;
}

// The owner as 0150 declares it: the CNPJ or the CPF of its key.
inline std::string ownerCode(std::string_view key) {
  std::string_view doc = key.substr(0, 1) == "J" ? key.substr(1, 14) : key.substr(15, 11);
  return std::string(doc.substr(0, doc.find(' ')));
}

}  // namespace vlm::generator
