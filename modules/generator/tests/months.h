// Small months of data for the generation tests, written to the data files of the test's drive
// root through the record layer: record builders, seven empty files, and a sample month.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/data/datafiles.h"
#include "common/data/inventoryrecord.h"
#include "common/data/paramrecord.h"
#include "common/data/participantrecord.h"
#include "common/data/postingrecord.h"
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/data/unitrecord.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/testsupport/moduletest.h"

namespace vlm::generator::months {

using moduletest::writeRecords;

// Returns the record itself, not its raw bytes, so a test can change a field before handing it to
// emptyFiles. The date is text in day, month, year order: "15072025" is 15 July 2025.
inline data::ParamRecord company(const char* datasis = "15072025") {
  data::ParamRecord p = data::ParamRecord::defaults();
  p.setRazasoc("METALURGICA EXEMPLO LTDA");
  p.setNumcnpj(12345678000195);
  p.setInscric("123456789");
  p.setNestado("SC");
  p.setCodibge(4205407);
  p.setDatasis(datasis);
  return p;
}

inline std::string unit(const char* code, const char* descric) {
  data::UnitRecord u;
  u.setCodiunid(code);
  u.setDescric(descric);
  return u.raw;
}

// An empty cest, the default, leaves the product without that code. The ncm is a number, so a
// leading zero would not survive.
inline std::string product(const char* code, const char* descric, const char* un, const char* type, int64_t ncm,
                           int64_t aliq, const char* cest = "") {
  data::ProductRecord p = data::ProductRecord::fresh(code);
  p.setDescric(descric);
  p.setUnidade(un);
  p.setTipoprod(type);
  p.setCodincm(ncm);
  p.setAliqicm(aliq);
  p.setCodcest(cest);
  return p.raw;
}

// The type letter and the document number together make the key, so an inventory owner finds this
// record only when its digits give the same pair. The country code is the same for every
// participant built here.
inline std::string participant(char tipo, int64_t doc, const std::string& nome, const char* end, const char* num,
                               const char* compl_, const char* bairro, int64_t ibge, const char* ie) {
  data::ParticipantRecord r = data::ParticipantRecord::fresh();
  r.setChave(data::ParticipantRecord::keyOf(tipo, doc));
  r.setRazasoc(nome);
  r.setEnderec(end);
  r.setNnumero(num);
  r.setComplem(compl_);
  r.setNbairro(bairro);
  r.setCodibge(ibge);
  r.setCodpais(1058);
  r.setInscric(ie);
  return r.raw;
}

// The quantity counts thousandths and the unit value millionths: 2500 at 3333333 is written in
// H010 as 2,500 and 3,333333. The owner is kept as typed, punctuation included.
inline std::string inventory(int64_t ano, int64_t mes, const char* tipo, const char* prod, const char* owner,
                             int64_t qtd, int64_t valor) {
  data::InventoryRecord r = data::InventoryRecord::fresh(ano, mes, tipo, prod, owner);
  r.setQuantid(qtd);
  r.setValouni(valor);
  return r.raw;
}

// The two dates differ in form: date is year, month, day (20250705), while fim is day, month, year
// (10072025 is 10 July 2025). A fim of 0 stands for no end date.
inline std::string posting(int64_t date, const char* tipo, const char* op, const char* prod, const char* dest,
                           int64_t qtd, int64_t fim = 0) {
  data::PostingRecord m = data::PostingRecord::fresh();
  m.setDatamov(date);
  m.setTipomov(tipo);
  m.setNumerop(op);
  m.setCodiprod(prod);
  m.setCodides(dest);
  m.setQuantid(qtd);
  m.setDatafin(fim);
  return m.raw;
}

// Seven empty data files and the company; the work folder the shell makes at every start.
inline void emptyFiles(const data::ParamRecord& params = company()) {
  std::filesystem::create_directories(localPath("C:\\VelmorInformatica\\Temp"));
  writeRecords(files::PARAMTN(), {params.raw});
  // The parameter file is not in this list, since it already holds its one record.
  for (const FileDef& def :
       {files::PRODUTN(), files::UNIDATN(), files::PARTITN(), files::ESTRUTN(), files::INVENTN(), files::MOVIMTN()})
    writeRecords(def, {});
}

// A month of data: products of several types and units (one missing), a structure, a legal and
// a natural person, inventories of the three types (one product and one owner missing) and
// postings of the five types around July 2025.
inline void sampleMonth() {
  // Gives every file a known start before the sample rows go in, and keeps the company's default
  // date of 15 July 2025.
  emptyFiles();
  writeRecords(files::UNIDATN(), {unit("KG ", "QUILOGRAMA"), unit("PC ", "PECA"), unit("UN ", "UNIDADE")});
  // P004 uses CX, which the unit file above lacks, and P006 is left out although the inventory
  // below has stock of it. The double blank in P002's description matters to nameField, which cuts
  // there and would give "ACO".
  writeRecords(files::PRODUTN(), {product("P001", "PARAFUSO SEXTAVADO", "UN", "04", 73181500, 1800, "0100100"),
                                  product("P002", "ACO  CARBONO", "KG", "01", 72083990, 0),
                                  product("P003", "SERVICO DE PINTURA", "UN", "09", 12345678, 700),
                                  product("P004", "CAIXA", "CX", "02", 48191000, 1200),
                                  product("P005", "MATERIAL LIMPEZA", "UN", "07", 34022000, 1800)});
  // Component slots count from 1. Slot 3 stays unset, which makes the gap before P005.
  data::StructureRecord est = data::StructureRecord::fresh("P001");
  est.setCodiprs(1, "P002");
  est.setQuantid(1, 500000);
  est.setPercper(1, 1250);
  est.setCodiprs(2, "P004");
  est.setQuantid(2, 2000000);
  est.setCodiprs(4, "P005");  // after a free slot: never declared
  est.setQuantid(4, 1000000);
  writeRecords(files::ESTRUTN(), {est.raw});
  // The document numbers must agree with the owners typed in the inventory: "123.456.789-09"
  // reduces to 12345678909, the 'F' record. Its address is partly blank, and cp1252 stores the
  // accented name one byte per letter.
  writeRecords(files::PARTITN(),
               {participant('J', 11222333000181, "FORNECEDOR  ALFA LTDA", "RUA DAS FLORES", "100", "SALA 2", "CENTRO",
                            4205407, "254 123"),
                participant('F', 12345678909, cp1252("JOÃO DA SILVA"), "RUA B", "S/N", "", "", 0, "")});
  // June and August rows stand on either side of July to show whether the period filter holds.
  // Within July, P002 has an own-stock row with an owner typed, "XYZ", P005 has zero quantity, and
  // 99999999999 matches no participant.
  writeRecords(
      files::INVENTN(),
      {inventory(2025, 6, "0", "P004", "", 1000, 1000000),  // another month
       inventory(2025, 7, "0", "P001", "", 10000, 1005000), inventory(2025, 7, "0", "P002", "XYZ", 2500, 3333333),
       inventory(2025, 7, "0", "P005", "", 0, 0), inventory(2025, 7, "0", "P006", "", 1000, 1000000),
       inventory(2025, 7, "1", "P001", "11.222.333/0001-81", 1000, 2000000),
       inventory(2025, 7, "2", "P002", "123.456.789-09", 4000, 0),
       inventory(2025, 7, "2", "P002", "99999999999", 1000, 500000),
       inventory(2025, 8, "0", "P001", "", 7000, 1000000)});
  // 30 June and 1 August fall just outside the month, 1 and 31 July on its edges. OP1 links the
  // use of P002 on 1 July with the P001 posting of 5 July, the only one with an end date.
  writeRecords(files::MOVIMTN(),
               {posting(20250630, "02", "OP0", "P001", "", 10000), posting(20250701, "01", "", "P002", "P004", 15000),
                posting(20250701, "03", "OP1", "P002", "", 123456),
                posting(20250705, "02", "OP1", "P001", "", 1000000, 10072025),
                posting(20250710, "04", "", "P001", "", 30000), posting(20250711, "05", "", "P002", "", 10000),
                posting(20250731, "02", "OP2", "P001", "", 50000), posting(20250801, "02", "OP3", "P001", "", 10000)});
}

}  // namespace vlm::generator::months
