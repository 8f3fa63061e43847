/*
 * Builds the data that the inventory tests run on and reads it back as raw records. Constructing a
 * StockDrive lays out the files and plug-ins; the record builders then make typed records, which
 * the write functions turn into raw form and store, replacing the empty files. A Holder locks one
 * record of such a file for as long as it lives. The ERP's files are written separately, by
 * ZepFiles, into a folder of their own under the drive root.
 */
#include "modules/stocktake/tests/stocktaketest.h"

#include <filesystem>
#include <stdexcept>

#include "common/data/datafiles.h"
#include "common/records/paths.h"
#include "common/text/text.h"

namespace vlm::stocktake::test {

namespace fs = std::filesystem;

// PRODUTN and INVENTN are written with no records so that they exist: the register closes at once
// when one of them is missing.
StockDrive::StockDrive() {
  writeRecords(files::PARAMTN(), {moduletest::companyParams()});
  writeRecords(files::PRODUTN(), {});
  writeRecords(files::INVENTN(), {});
  moduletest::makeWorkFolder();
  moduletest::usePlugins(root(), {"08-Stocktake.so", "99-Lookups.so"},
                         {moduletest::tablesStandInDir() + "/999999-Lookups.so"});
}

// The description is given in UTF-8 and stored in Windows-1252, so an accented letter takes one
// byte in the record.
data::ProductRecord product(std::string_view code, std::string_view descric, std::string_view tipo,
                            std::string_view unidade, int64_t ncm, int64_t icms) {
  data::ProductRecord r = data::ProductRecord::fresh(code);
  r.setDescric(cp1252(descric));
  r.setUnidade(unidade);
  r.setTipoprod(tipo);
  r.setCodincm(ncm);
  r.setAliqicm(icms);
  return r;
}

data::InventoryRecord inventory(int64_t ano, int64_t mes, std::string_view tipo, std::string_view codipro,
                                std::string_view codpart, int64_t quantid, int64_t valouni) {
  data::InventoryRecord r = data::InventoryRecord::fresh(ano, mes, tipo, codipro, codpart);
  r.setQuantid(quantid);
  r.setValouni(valouni);
  return r;
}

void writeProducts(const std::vector<data::ProductRecord>& products) { writeRecords(files::PRODUTN(), raw(products)); }
void writeInventories(const std::vector<data::InventoryRecord>& records) {
  writeRecords(files::INVENTN(), raw(records));
}

std::vector<std::string> inventoriesOnFile() { return recordsOnFile(files::INVENTN()); }
std::vector<std::string> productsOnFile() { return recordsOnFile(files::PRODUTN()); }

// The key is filled with blanks to the record length because the read takes a whole record area.
// Reading a file opened for update is what takes the lock, and m_file keeps it. A failure throws,
// so that no test runs on believing a record is locked.
Holder::Holder(const FileDef& def, const std::string& key) : m_file(def) {
  std::string area = key;
  area.resize(def.recordLength, ' ');
  if (!(m_file.OpenUpdate() == "00") || !(m_file.ReadByKey(area) == "00"))
    throw std::runtime_error("cannot lock a record of " + def.assignName);
}

// The same lock for a file at a path of its own, given by the caller.
Holder::Holder(const FileDef& def, const std::string& systemPath, const std::string& key) : m_file(def, systemPath) {
  std::string area = key;
  area.resize(def.recordLength, ' ');
  if (!(m_file.OpenUpdate() == "00") || !(m_file.ReadByKey(area) == "00"))
    throw std::runtime_error("cannot lock a record of " + def.assignName);
}

std::string writeWorkbook(const std::string& name, const std::vector<std::vector<Cell>>& rows) {
  return moduletest::writeWorkbook(
      name, "Inventario",
      {"Mês", "Ano", "Código Produto", "Descrição", "Quantidade", "Valor Unitário", "Tipo", "CNPJ Proprietário"}, rows);
}

// A file whose list is empty is still written, without records; naming it in skip is the way to
// have it missing.
void ZepFiles::write(const std::vector<std::string>& skip) const {
  fs::create_directories(driveRoot() + "/VelmorInformatica/ZEP/Arquivos");
  auto put = [&](const FileDef& def, const std::vector<std::string>& records) {
    if (!moduletest::listed(skip, def.assignName)) writeRecords(def, records, data::zep::zepFilePath(def.assignName));
  };
  put(data::zep::PRODUTO(), raw(produto));
  put(data::zep::TABEMAR(), raw(tabemar));
  put(data::zep::TABECLA(), raw(tabecla));
  put(data::zep::TABEGRU(), raw(tabegru));
  put(data::zep::TABECCU(), raw(tabeccu));
  put(data::zep::HISTMOV(), raw(histmov));
}

data::zep::ZepProduct zepProduct(std::string_view numero, std::string_view principal, std::string_view descricao) {
  data::zep::ZepProduct p;
  p.setNumero(numero);
  p.setPrincipal(principal);
  // The barcode is derived from the number, so different numbers give different barcodes: "000123"
  // becomes "789000123".
  p.setBarras(std::string("789") + std::string(numero));
  p.setDescricao(cp1252(descricao));
  return p;
}

data::zep::ZepCode zepCode(std::string_view code, std::string_view descricao) {
  data::zep::ZepCode c;
  c.setCodigo(code);
  c.setDescricao(cp1252(descricao));
  return c;
}

// Records of the same numero need different seq values, since seq fills both RESTO and CHAVE5; the
// other key parts are constants.
data::zep::ZepHistory history(std::string_view numero, int seq, std::string_view data, std::string_view tipo,
                              int64_t quantidade, int64_t valor) {
  data::zep::ZepHistory h;
  h.setNumero(numero);
  h.setResto(zoned(seq, data::zep::ZepHistory::RESTO.width));
  h.setChave1(" ");
  h.setChave2("000000");
  h.setChave3("");
  h.setData(data);
  h.setChave4(std::string(data::zep::ZepHistory::CHAVE4.width, '0'));
  h.setTipo(tipo);
  h.setChave5(zoned(seq, data::zep::ZepHistory::CHAVE5.width));
  h.setChave7(std::string(data::zep::ZepHistory::CHAVE7.width, '0'));
  h.setQuantidade(quantidade);
  h.setValor(valor);
  return h;
}

}  // namespace vlm::stocktake::test
