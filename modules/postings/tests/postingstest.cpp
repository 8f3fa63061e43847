#include "modules/postings/tests/postingstest.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "common/records/datafiles.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/items/productrecord.h"
#include "modules/settings/paramrecord.h"

namespace vlm::postings::test {

namespace fs = std::filesystem;

namespace {

void writeRecords(const FileDef& def, const std::vector<std::string>& records) {
  IndexedFile f(def);
  if (!(f.OpenOutput() == "00")) throw std::runtime_error("cannot create " + def.assignName);
  for (const std::string& r : records)
    if (!f.WriteRecord(r).ok()) throw std::runtime_error("cannot write " + def.assignName);
  f.CloseFile();
}

std::string product(std::string_view code, std::string_view descric) {
  items::ProductRecord r = items::ProductRecord::fresh(code);
  r.setDescric(cp1252(descric));
  return r.raw;
}

}  // namespace

PostingsDrive::PostingsDrive() {
  settings::ParamRecord p = settings::ParamRecord::defaults();
  p.setRazasoc("VELMOR TESTE LTDA");
  p.setDatasis("15032024");
  writeRecords(files::PARAMTN(), {p.raw});
  writeRecords(files::PRODUTN(),
               {product("P001", "Parafuso M6"), product("P002", "Porca sextavada"), product("P003", "Arruela lisa")});
  writeRecords(files::MOVIMTN(), {});
  fs::create_directories(root() + "/VelmorInformatica/Temp");
}

PostingRecord posting(int64_t yyyymmdd, std::string_view type, std::string_view op, std::string_view product,
                      std::string_view destination, int64_t quantity, int64_t datafin) {
  PostingRecord r = PostingRecord::fresh();
  r.setDatamov(yyyymmdd);
  r.setTipomov(type);
  r.setNumerop(op);
  r.setCodiprod(product);
  r.setCodides(destination);
  r.setQuantid(quantity);
  r.setDatafin(datafin);
  return r;
}

void writePostings(const std::vector<PostingRecord>& postings) { writeRecords(files::MOVIMTN(), raw(postings)); }

std::vector<std::string> postingsOnFile() {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dataFilePath("MOVIMTN").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return out;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "select data from records order by pk", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW)
      out.emplace_back(static_cast<const char*>(sqlite3_column_blob(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

std::vector<std::string> raw(const std::vector<PostingRecord>& postings) {
  std::vector<std::string> out;
  for (const PostingRecord& p : postings) out.push_back(p.raw);
  return out;
}

Lines play(std::string_view steps) {
  testing::Script s;
  s.steps(steps);
  testing::Transcript t = s.play();
  if (getenv("POSTINGS_TRACE")) std::fputs(t.text().c_str(), stderr);
  return t.lines;
}

Lines only(const Lines& lines, std::initializer_list<std::string_view> prefixes) {
  Lines out;
  for (const std::string& l : lines)
    for (std::string_view p : prefixes)
      if (l.compare(0, p.size(), p) == 0) {
        out.push_back(l);
        break;
      }
  return out;
}

SheetCell txt(std::string s) { return SheetCell{std::move(s), false, 0, ""}; }
SheetCell num(double v, std::string format) { return SheetCell{"", true, v, std::move(format)}; }

std::string writeWorkbook(const std::string& name, const std::vector<std::vector<SheetCell>>& rows) {
  const std::string path = driveRoot() + "/" + name;
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Apontamentos");
  const char* heading[] = {"Tipo", "Data", "Produto (1)", "Produto (2)", "OP", "Quantidade", "Finalização OP"};
  for (int c = 0; c < 7; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), heading[c], nullptr);
  std::map<std::string, lxw_format*> formats;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const SheetCell& cell = rows[r][c];
      const lxw_row_t row = lxw_row_t(r + 1);
      if (cell.number) {
        lxw_format* f = nullptr;
        if (!cell.format.empty()) {
          lxw_format*& slot = formats[cell.format];
          if (!slot) {
            slot = workbook_add_format(wb);
            format_set_num_format(slot, cell.format.c_str());
          }
          f = slot;
        }
        worksheet_write_number(ws, row, lxw_col_t(c), cell.value, f);
      } else if (!cell.text.empty()) {
        worksheet_write_string(ws, row, lxw_col_t(c), cell.text.c_str(), nullptr);
      }
    }
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("cannot write " + path);
  return name;
}

}  // namespace vlm::postings::test
