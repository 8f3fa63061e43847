// What the postings tests share: a drive root with the data files, the records on disk, the
// transcript lines of a played script and small workbooks written with libxlsxwriter.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/data/postingrecord.h"
#include "common/testing/script.h"
#include "modules/testsupport/moduletest.h"

namespace vlm::postings::test {

using moduletest::Lines;

// A fresh drive root with the data folder, PARAMTN (company "VELMOR TESTE LTDA", date 15/03/2024),
// PRODUTN holding the products P001 "Parafuso M6", P002 "Porca sextavada" and P003 "Arruela lisa",
// MOVIMTN empty, and the work folder.
class PostingsDrive {
 public:
  PostingsDrive();
  const std::string& root() const { return m_drive.path(); }

 private:
  testing::TempDrive m_drive{true};
};

// A posting as the register stores it: date YYYYMMDD, quantity in ten-thousandths, end date DDMMYYYY.
data::PostingRecord posting(int64_t yyyymmdd, std::string_view type, std::string_view op, std::string_view product,
                            std::string_view destination, int64_t quantity, int64_t datafin = 0);
void writePostings(const std::vector<data::PostingRecord>& postings);
// Every MOVIMTN record in key order, straight from the database (records locked elsewhere too).
std::vector<std::string> postingsOnFile();
std::vector<std::string> raw(const std::vector<data::PostingRecord>& postings);

using moduletest::only;
using moduletest::play;

// A workbook of one sheet with a heading row and these data rows: a cell written as a number when
// `number` is set, as text otherwise; "" leaves it empty. Returns its path relative to the drive
// root (for the script's `file` step).
using SheetCell = moduletest::Cell;
using moduletest::num;
using moduletest::txt;
std::string writeWorkbook(const std::string& name, const std::vector<std::vector<SheetCell>>& rows);

}  // namespace vlm::postings::test
