/*
 * Fills a temporary drive with the files a postings test starts from and hands back what the test
 * left in MOVIMTN as raw record strings, ready to compare. The functions after posting forward to
 * moduletest and fix the file, sheet name or headings, so tests pass just their rows.
 */
#include "modules/postings/tests/postingstest.h"

#include "common/data/datafiles.h"
#include "common/data/productrecord.h"
#include "common/text/text.h"

namespace vlm::postings::test {

using moduletest::writeRecords;

namespace {

// The description passes through cp1252 before it enters the record; fields not set here keep what
// fresh gave them.
std::string product(std::string_view code, std::string_view descric) {
  data::ProductRecord r = data::ProductRecord::fresh(code);
  r.setDescric(cp1252(descric));
  return r.raw;
}

}  // namespace

PostingsDrive::PostingsDrive() {
  // Members are constructed before the constructor body runs, so m_drive already exists when these
  // files are written.
  writeRecords(files::PARAMTN(), {moduletest::companyParams()});
  writeRecords(files::PRODUTN(),
               {product("P001", "Parafuso M6"), product("P002", "Porca sextavada"), product("P003", "Arruela lisa")});
  writeRecords(files::MOVIMTN(), {});
  moduletest::makeWorkFolder();
}

data::PostingRecord posting(int64_t yyyymmdd, std::string_view type, std::string_view op, std::string_view product,
                            std::string_view destination, int64_t quantity, int64_t datafin) {
  data::PostingRecord r = data::PostingRecord::fresh();
  r.setDatamov(yyyymmdd);
  r.setTipomov(type);
  r.setNumerop(op);
  r.setCodiprod(product);
  r.setCodides(destination);
  r.setQuantid(quantity);
  r.setDatafin(datafin);
  return r;
}

void writePostings(const std::vector<data::PostingRecord>& postings) { writeRecords(files::MOVIMTN(), raw(postings)); }

std::vector<std::string> postingsOnFile() { return moduletest::recordsOnFile(files::MOVIMTN()); }
std::vector<std::string> raw(const std::vector<data::PostingRecord>& postings) { return moduletest::raw(postings); }

std::string writeWorkbook(const std::string& name, const std::vector<std::vector<SheetCell>>& rows) {
  return moduletest::writeWorkbook(
      name, "Apontamentos", {"Tipo", "Data", "Produto (1)", "Produto (2)", "OP", "Quantidade", "Finalização OP"}, rows);
}

}  // namespace vlm::postings::test
