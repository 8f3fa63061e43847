// What the programs of 08-Stocktake share: the inventory-type texts of their combo boxes, the
// edited forms of quantities and unit values, the sort work file ARQSOR and the tally of an import
// that reports what it stored and what it did not.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "common/records/records.h"
#include "common/text/numbers.h"

namespace vlm::stocktake {

inline constexpr const char* kValueMask = "Z.ZZZ.ZZ9,999999";   // INV-VALOUNI, 16 characters
inline constexpr const char* kQuantityMask = "Z.ZZZ.ZZ9,999";   // INV-QUANTID, 13 characters

// INV-VALOUNI (millionths) as the register's list and the listing show it: "        0,000000".
std::string editValue(int64_t millionths);
// INV-QUANTID (thousandths) edited in 13 characters.
std::string editQuantity(int64_t thousandths);
// The digits an edited unit value shows, as millionths (blank: zero).
int64_t valueOfEdited(std::string_view edited);

// The three inventory types (UTF-8, as the source holds them). The register offers them as
// "0 - Estoque ..."; the listing's and the export's items put "MM/YYYY" and two blanks first.
inline constexpr std::array<std::string_view, 3> kInventoryTypes = {
    "Estoque de Propriedade do Informante e em seu Poder",
    "Estoque de Propriedade do Informante em Poder de 3º",
    "Estoque de Propriedade de 3º em Poder do Informante"};
// "0 - Estoque de Propriedade do Informante e em seu Poder" (Windows-1252).
std::string registerTypeText(int type);
// "12/2024  0-Estoque de Propriedade do Informante e em seu Poder" (Windows-1252); an unknown type
// gives blanks, as the listing's combo shows it.
std::string periodTypeText(int64_t ano, int64_t mes, std::string_view tipo);

// The messages the module's programs share (Windows-1252).
extern const std::string kNoInventories;  // "Inventários inexistentes !!!"
extern const std::string kNoRecords;      // "Registros inexistentes !!!"
extern const std::string kNothingFound;   // "Nenhum registro encontrado !!!"
extern const std::string kLoadingInfo;    // "Aguarde, carregando informações ..."
extern const std::string kLoadingInv;     // "Aguarde, carregando inventários ..."
extern const std::string kPrintingPage;   // "Aguarde, imprimindo folha "

// ARQSOR, the workstation's sort work file "C:\VelmorInformatica\Temp\ARQSOR.VLM", in the record
// layout of the program using it: created empty and opened for update (whatever layout it had).
inline constexpr const char* kSortFile = "C:\\VelmorInformatica\\Temp\\ARQSOR.VLM";
FileDef sortFileDef(size_t recordLength, size_t keyLength);
Status recreateSortFile(IndexedFile& arqsor);

// What an import did with its rows: the closing message says success only when every row was
// stored, and otherwise how many were not and why.
struct ImportTally {
  int stored = 0;
  std::map<std::string, int> refused;  // rows the import refuses, by reason (UTF-8, "com data inválida")
  int locked = 0;   // held by another workstation, the user gave up
  int failed = 0;   // not taken by the file for another reason
  Status failure = "00";

  void count(Status st);
  void refuse(const std::string& reason) { ++refused[reason]; }
  int refusedCount() const;
  bool complete() const { return refused.empty() && locked == 0 && failed == 0; }
  // "<done>: N. <notDone>: M (reasons) !!!", such as "Inventários importados: 3. Não importados: 2
  // (1 com data inválida, 1 sendo acessado(s) por outro usuário) !!!" (Windows-1252; `done` and
  // `notDone` UTF-8, `fileName` the file of a failed write, "INVENTN.VLM").
  std::string shortfall(std::string_view done, std::string_view notDone, std::string_view fileName) const;
};

// Adds the record, or replaces the stored one of its key (write, then rewrite).
Status addOrReplace(IndexedFile& file, const std::string& record);

}  // namespace vlm::stocktake
