/*
 * Builds what the product tests run on: a drive with a company, empty data files and the plug-ins,
 * then products, ERP files and workbooks as a test asks for them. An ItemsDrive comes first, as
 * the writers work in the drive root it sets up. Records are made field by field and handed to the
 * shared helpers as raw text.
 */
#include "modules/items/tests/itemstest.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/data/datafiles.h"
#include "common/records/paths.h"
#include "common/text/text.h"

namespace vlm::items::test {

namespace fs = std::filesystem;

ItemsDrive::ItemsDrive() {
  writeRecords(files::PARAMTN(), {moduletest::companyParams()});
  writeRecords(files::PRODUTN(), {});
  writeRecords(files::INVENTN(), {});
  writeRecords(files::ESTRUTN(), {});
  moduletest::makeWorkFolder();
  moduletest::usePlugins(root(), {"02-Items.so", "99-Lookups.so"},
                         {moduletest::tablesStandInDir() + "/999999-Lookups.so"});
}

data::ProductRecord product(std::string_view code, std::string_view descric, std::string_view unidade,
                            std::string_view tipo, int64_t ncm, int64_t icms, std::string_view cest) {
  data::ProductRecord r = data::ProductRecord::fresh(code);
  // Converted from UTF-8 so that an accented letter takes one byte of the fixed-width field.
  r.setDescric(cp1252(descric));
  r.setUnidade(unidade);
  r.setTipoprod(tipo);
  r.setCodincm(ncm);
  r.setAliqicm(icms);
  r.setCodcest(cest);
  return r;
}

void writeProducts(const std::vector<data::ProductRecord>& products) { writeRecords(files::PRODUTN(), raw(products)); }

std::vector<std::string> productsOnFile() { return recordsOnFile(files::PRODUTN()); }
std::vector<std::string> raw(const std::vector<data::ProductRecord>& products) { return moduletest::raw(products); }

void ZepFiles::write(const std::vector<std::string>& skip) const {
  fs::create_directories(driveRoot() + "/VelmorInformatica/ZEP/Arquivos");
  auto put = [&](const FileDef& def, const std::vector<std::string>& records) {
    // A skipped file is not created at all, which differs from passing an empty list: that leaves
    // a file with no records.
    if (!moduletest::listed(skip, def.assignName)) writeRecords(def, records, data::zep::zepFilePath(def.assignName));
  };
  put(data::zep::TABEMAR(), raw(tabemar));
  put(data::zep::TABECLA(), raw(tabecla));
  put(data::zep::TABEGRU(), raw(tabegru));
  put(data::zep::TABECCU(), raw(tabeccu));
  put(data::zep::TABENCM(), raw(tabencm));
  put(data::zep::PRODUTO(), raw(produto));
}

// Starts with a type and zeros in the digit fields; the caller overrides what its case is about.
data::zep::ZepProduct zepProduct(std::string_view numero, std::string_view descricao) {
  data::zep::ZepProduct p;
  p.setNumero(numero);
  p.setDescricao(cp1252(descricao));
  p.setUnidade("UN");
  p.setAliqicm("0000");
  p.setTipo("04");
  p.setNcm("00000000");
  p.setCest("0000000");
  return p;
}

data::zep::ZepCode zepCode(std::string_view code, std::string_view descricao) {
  data::zep::ZepCode c;
  c.setCodigo(code);
  c.setDescricao(cp1252(descricao));
  return c;
}

std::string writeWorkbook(const std::string& name, const std::vector<std::vector<SheetCell>>& rows) {
  return moduletest::writeWorkbook(name, "Produtos",
                                   {"Código Produto", "Descrição", "Un", "NCM", "% ICMS", "Tipo", "CEST"}, rows);
}

std::string fixture(const std::string& name) {
  // The folder part is dropped: "a/b.xlsx" lands in the drive root as "b.xlsx". The copy throws if
  // that name is already there.
  const std::string file = fs::path(name).filename().string();
  fs::copy_file(std::string(VLM_SHEET_FIXTURES) + "/" + name, driveRoot() + "/" + file);
  return file;
}

}  // namespace vlm::items::test
