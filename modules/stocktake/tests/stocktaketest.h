// What the inventories tests share: a drive root with the data files and the plug-in folder, the
// records on disk, SPED text files, small workbooks written with libxlsxwriter and the ERP's files.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/data/erp/zepfiles.h"
#include "common/data/erp/zephistory.h"
#include "common/data/inventoryrecord.h"
#include "common/data/productrecord.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "modules/testsupport/moduletest.h"

namespace vlm::stocktake::test {

using moduletest::Lines;

// A fresh drive root with the data folder, PARAMTN (company "VELMOR TESTE LTDA", date 15/03/2024),
// PRODUTN and INVENTN empty, the work folder, and a plug-in folder with 08-Stocktake, the real
// 99-Lookups and the stand-in of the ERP's table search.
class StockDrive {
 public:
  StockDrive();
  const std::string& root() const { return m_drive.path(); }

 private:
  testing::TempDrive m_drive{true};
};

data::ProductRecord product(std::string_view code, std::string_view descric, std::string_view tipo = "04",
                            std::string_view unidade = "UN", int64_t ncm = 0, int64_t icms = 0);
// An inventory record as the writers store it; quantity in thousandths, value in millionths.
data::InventoryRecord inventory(int64_t ano, int64_t mes, std::string_view tipo, std::string_view codipro,
                                std::string_view codpart, int64_t quantid, int64_t valouni);

using moduletest::fileBytes;
using moduletest::only;
using moduletest::play;
using moduletest::raw;
using moduletest::recordsOnFile;
using moduletest::row;
using moduletest::writeRecords;
using moduletest::writeTextFile;
void writeProducts(const std::vector<data::ProductRecord>& products);
void writeInventories(const std::vector<data::InventoryRecord>& records);
std::vector<std::string> inventoriesOnFile();
std::vector<std::string> productsOnFile();

// Another workstation: holds the lock of one record of a data file while it lives.
class Holder {
 public:
  Holder(const FileDef& def, const std::string& key);
  Holder(const FileDef& def, const std::string& systemPath, const std::string& key);

 private:
  IndexedFile m_file;
};

// A workbook of one sheet with the heading row and these rows (UTF-8); a cell that holds a
// number is written as one, "" leaves the cell empty. Its name relative to the drive root.
using moduletest::Cell;
using moduletest::num;
using moduletest::txt;
std::string writeWorkbook(const std::string& name, const std::vector<std::vector<Cell>>& rows);

// The ERP's files in "\VelmorInformatica\ZEP\Arquivos\".
struct ZepFiles {
  std::vector<data::zep::ZepProduct> produto;
  std::vector<data::zep::ZepCode> tabemar, tabecla, tabegru, tabeccu;
  std::vector<data::zep::ZepHistory> histmov;
  // Writes every file; a name in `skip` is left missing.
  void write(const std::vector<std::string>& skip = {}) const;
};
data::zep::ZepProduct zepProduct(std::string_view numero, std::string_view principal, std::string_view descricao);
data::zep::ZepCode zepCode(std::string_view code, std::string_view descricao);
// A history record: the reduced code, a sequence making its primary key, date YYYYMMDD, type,
// quantity and value in ten-thousandths.
data::zep::ZepHistory history(std::string_view numero, int seq, std::string_view data, std::string_view tipo,
                              int64_t quantidade, int64_t valor);

}  // namespace vlm::stocktake::test
