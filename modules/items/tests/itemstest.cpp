#include "modules/items/tests/itemstest.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "common/forms/app.h"
#include "common/records/datafiles.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/settings/paramrecord.h"

namespace vlm::items::test {

namespace fs = std::filesystem;

ItemsDrive::ItemsDrive() {
  settings::ParamRecord p = settings::ParamRecord::defaults();
  p.setRazasoc("VELMOR TESTE LTDA");
  p.setDatasis("15032024");
  writeRecords(files::PARAMTN(), {p.raw});
  writeRecords(files::PRODUTN(), {});
  writeRecords(files::INVENTN(), {});
  writeRecords(files::ESTRUTN(), {});
  fs::create_directories(root() + "/VelmorInformatica/Temp");

  // The build's plug-in folder, before any test pointed VLM_PLUGIN_DIR elsewhere.
  static const std::string bin = forms::pluginDir();
  std::string plugins = root() + "/plugins";
  fs::create_directories(plugins);
  fs::create_symlink(bin + "/02-Items.so", plugins + "/02-Items.so");
  fs::create_symlink(bin + "/99-Lookups.so", plugins + "/99-Lookups.so");
  fs::create_symlink(std::string(ITEMS_STANDIN_DIR) + "/999999-Lookups.so", plugins + "/999999-Lookups.so");
  setenv("VLM_PLUGIN_DIR", plugins.c_str(), 1);
}

ProductRecord product(std::string_view code, std::string_view descric, std::string_view unidade,
                      std::string_view tipo, int64_t ncm, int64_t icms, std::string_view cest) {
  ProductRecord r = ProductRecord::fresh(code);
  r.setDescric(cp1252(descric));
  r.setUnidade(unidade);
  r.setTipoprod(tipo);
  r.setCodincm(ncm);
  r.setAliqicm(icms);
  r.setCodcest(cest);
  return r;
}

void writeRecords(const FileDef& def, const std::vector<std::string>& records, const std::string& systemPath) {
  IndexedFile f = systemPath.empty() ? IndexedFile(def) : IndexedFile(def, systemPath);
  if (!(f.OpenOutput() == "00")) throw std::runtime_error("cannot create " + def.assignName);
  for (const std::string& r : records)
    if (!f.WriteRecord(r).ok()) throw std::runtime_error("cannot write " + def.assignName);
  f.CloseFile();
}

void writeProducts(const std::vector<ProductRecord>& products) { writeRecords(files::PRODUTN(), raw(products)); }

std::vector<std::string> recordsOnFile(const FileDef& def, const std::string& systemPath) {
  // Straight from the database, so records another open holds locked are seen too.
  std::vector<std::string> out;
  std::string path = systemPath.empty() ? dataFilePath(def.assignName) : localPath(systemPath);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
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

std::vector<std::string> productsOnFile() { return recordsOnFile(files::PRODUTN()); }

std::vector<std::string> raw(const std::vector<ProductRecord>& products) {
  std::vector<std::string> out;
  for (const ProductRecord& p : products) out.push_back(p.raw);
  return out;
}

std::vector<std::string> play(std::string_view steps) {
  testing::Script s;
  s.steps(steps);
  testing::Transcript t = s.play();
  if (getenv("ITEMS_TRACE")) std::fputs(t.text().c_str(), stderr);
  return t.lines;
}

std::vector<std::string> only(const std::vector<std::string>& lines, std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    for (std::string_view p : prefixes)
      if (l.compare(0, p.size(), p) == 0) {
        out.push_back(l);
        break;
      }
  return out;
}

void ZepFiles::write(const std::vector<std::string>& skip) const {
  fs::create_directories(driveRoot() + "/VelmorInformatica/ZEP/Arquivos");
  auto put = [&](const FileDef& def, const std::vector<std::string>& records) {
    for (const std::string& s : skip)
      if (s == def.assignName) return;
    writeRecords(def, records, zep::zepFilePath(def.assignName));
  };
  auto rows = [](const auto& v) {
    std::vector<std::string> out;
    for (const auto& r : v) out.push_back(r.raw);
    return out;
  };
  put(zep::TABEMAR(), rows(tabemar));
  put(zep::TABECLA(), rows(tabecla));
  put(zep::TABEGRU(), rows(tabegru));
  put(zep::TABECCU(), rows(tabeccu));
  put(zep::TABENCM(), rows(tabencm));
  put(zep::PRODUTO(), rows(produto));
}

zep::ZepProduct zepProduct(std::string_view numero, std::string_view descricao) {
  zep::ZepProduct p;
  p.setNumero(numero);
  p.setDescricao(cp1252(descricao));
  p.setUnidade("UN");
  p.setAliqicm("0000");
  p.setTipo("04");
  p.setNcm("00000000");
  p.setCest("0000000");
  return p;
}

zep::ZepCode zepCode(std::string_view code, std::string_view descricao) {
  zep::ZepCode c;
  c.setCodigo(code);
  c.setDescricao(cp1252(descricao));
  return c;
}

SheetCell txt(std::string s) { return SheetCell{std::move(s)}; }
SheetCell num(double v, std::string format) { return SheetCell{"", true, v, std::move(format)}; }

std::string writeWorkbook(const std::string& name, const std::vector<std::vector<SheetCell>>& rows) {
  std::string path = driveRoot() + "/" + name;
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Produtos");
  const char* heading[] = {"Código Produto", "Descrição", "Un", "NCM", "% ICMS", "Tipo", "CEST"};
  for (int c = 0; c < 7; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), heading[c], nullptr);
  std::map<std::string, lxw_format*> formats;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const SheetCell& cell = rows[r][c];
      lxw_row_t row = lxw_row_t(r + 1);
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

std::string fixture(const std::string& name) {
  fs::copy_file(std::string(VLM_SHEET_FIXTURES) + "/" + name, driveRoot() + "/" + name);
  return name;
}

}  // namespace vlm::items::test
