// What the products tests share: a drive root with the data files and the plug-in folder, the
// records on disk, the ERP's files and small workbooks written with libxlsxwriter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/data/erp/zepfiles.h"
#include "common/data/productrecord.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "modules/testsupport/moduletest.h"

namespace vlm::items::test {

// A fresh drive root with the data folder, PARAMTN (company "VELMOR TESTE LTDA", date 15/03/2024),
// PRODUTN, INVENTN and ESTRUTN empty, the work folder, and a plug-in folder with 02-Items, the
// real 99-Lookups and the stand-in of the ERP's table search.
class ItemsDrive {
 public:
  ItemsDrive();
  const std::string& root() const { return m_drive.path(); }

 private:
  testing::TempDrive m_drive{true};
};

// A product as the register stores it (reserves blank); type, NCM and rate as stored digits.
data::ProductRecord product(std::string_view code, std::string_view descric, std::string_view unidade = "UN",
                            std::string_view tipo = "04", int64_t ncm = 0, int64_t icms = 0,
                            std::string_view cest = "");
using moduletest::only;
using moduletest::play;
using moduletest::raw;
using moduletest::recordsOnFile;
using moduletest::writeRecords;
void writeProducts(const std::vector<data::ProductRecord>& products);
std::vector<std::string> productsOnFile();
std::vector<std::string> raw(const std::vector<data::ProductRecord>& products);

// The ERP's files in "\VelmorInformatica\ZEP\Arquivos\": each written (created) with these records.
struct ZepFiles {
  std::vector<data::zep::ZepProduct> produto;
  std::vector<data::zep::ZepNcm> tabencm;
  std::vector<data::zep::ZepCode> tabemar, tabecla, tabegru, tabeccu;
  // Writes every file; a name in `skip` is left missing.
  void write(const std::vector<std::string>& skip = {}) const;
};
data::zep::ZepProduct zepProduct(std::string_view numero, std::string_view descricao);
data::zep::ZepCode zepCode(std::string_view code, std::string_view descricao);

// A workbook of one sheet "Produtos" with a heading row and these data rows (UTF-8 texts); a cell
// written as a number when it parses as one and `numbers` is on, as text otherwise; "" leaves
// the cell empty. Returns its path relative to the drive root (for the script's `file` step).
using SheetCell = moduletest::Cell;
using moduletest::num;
using moduletest::txt;
std::string writeWorkbook(const std::string& name, const std::vector<std::vector<SheetCell>>& rows);

// A copy of a fixture workbook in the drive root; its path relative to the drive root.
std::string fixture(const std::string& name);

}  // namespace vlm::items::test
