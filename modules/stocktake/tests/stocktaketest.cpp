#include "modules/stocktake/tests/stocktaketest.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/forms/app.h"
#include "common/records/datafiles.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/settings/paramrecord.h"

namespace vlm::stocktake::test {

namespace fs = std::filesystem;

StockDrive::StockDrive() {
  settings::ParamRecord p = settings::ParamRecord::defaults();
  p.setRazasoc("VELMOR TESTE LTDA");
  p.setDatasis("15032024");
  writeRecords(files::PARAMTN(), {p.raw});
  writeRecords(files::PRODUTN(), {});
  writeRecords(files::INVENTN(), {});
  fs::create_directories(root() + "/VelmorInformatica/Temp");

  // The build's plug-in folder, before any test pointed VLM_PLUGIN_DIR elsewhere.
  static const std::string bin = forms::pluginDir();
  std::string plugins = root() + "/plugins";
  fs::create_directories(plugins);
  fs::create_symlink(bin + "/08-Stocktake.so", plugins + "/08-Stocktake.so");
  fs::create_symlink(bin + "/99-Lookups.so", plugins + "/99-Lookups.so");
  fs::create_symlink(std::string(STOCKTAKE_STANDIN_DIR) + "/999999-Lookups.so", plugins + "/999999-Lookups.so");
  setenv("VLM_PLUGIN_DIR", plugins.c_str(), 1);
}

items::ProductRecord product(std::string_view code, std::string_view descric, std::string_view tipo,
                             std::string_view unidade, int64_t ncm, int64_t icms) {
  items::ProductRecord r = items::ProductRecord::fresh(code);
  r.setDescric(cp1252(descric));
  r.setUnidade(unidade);
  r.setTipoprod(tipo);
  r.setCodincm(ncm);
  r.setAliqicm(icms);
  return r;
}

InventoryRecord inventory(int64_t ano, int64_t mes, std::string_view tipo, std::string_view codipro,
                          std::string_view codpart, int64_t quantid, int64_t valouni) {
  InventoryRecord r = InventoryRecord::fresh(ano, mes, tipo, codipro, codpart);
  r.setQuantid(quantid);
  r.setValouni(valouni);
  return r;
}

void writeRecords(const FileDef& def, const std::vector<std::string>& records, const std::string& systemPath) {
  IndexedFile f = systemPath.empty() ? IndexedFile(def) : IndexedFile(def, systemPath);
  if (!(f.OpenOutput() == "00")) throw std::runtime_error("cannot create " + def.assignName);
  for (const std::string& r : records)
    if (!f.WriteRecord(r).ok()) throw std::runtime_error("cannot write " + def.assignName);
  f.CloseFile();
}

void writeProducts(const std::vector<items::ProductRecord>& products) { writeRecords(files::PRODUTN(), raw(products)); }
void writeInventories(const std::vector<InventoryRecord>& records) { writeRecords(files::INVENTN(), raw(records)); }

std::vector<std::string> recordsOnFile(const FileDef& def, const std::string& systemPath) {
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

std::vector<std::string> inventoriesOnFile() { return recordsOnFile(files::INVENTN()); }
std::vector<std::string> productsOnFile() { return recordsOnFile(files::PRODUTN()); }

Lines play(std::string_view steps) {
  testing::Script s;
  s.steps(steps);
  testing::Transcript t = s.play();
  if (getenv("STOCKTAKE_TRACE")) std::fputs(t.text().c_str(), stderr);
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

std::string row(const char* list, int n, const std::vector<std::string>& cells) {
  std::string s = std::string("row ") + list + " " + std::to_string(n);
  for (const std::string& c : cells) s += " \"" + c + "\"";
  return s;
}

Holder::Holder(const FileDef& def, const std::string& key) : m_file(def) {
  std::string area = key;
  area.resize(def.recordLength, ' ');
  if (!(m_file.OpenUpdate() == "00") || !(m_file.ReadByKey(area) == "00"))
    throw std::runtime_error("cannot lock a record of " + def.assignName);
}

Holder::Holder(const FileDef& def, const std::string& systemPath, const std::string& key) : m_file(def, systemPath) {
  std::string area = key;
  area.resize(def.recordLength, ' ');
  if (!(m_file.OpenUpdate() == "00") || !(m_file.ReadByKey(area) == "00"))
    throw std::runtime_error("cannot lock a record of " + def.assignName);
}

std::string writeTextFile(const std::string& name, const std::vector<std::string>& lines) {
  std::ofstream out(driveRoot() + "/" + name, std::ios::binary);
  for (const std::string& l : lines) out << cp1252(l) << "\r\n";
  return name;
}

std::string fileBytes(const std::string& localPath) {
  std::ifstream in(localPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Cell txt(std::string s) { return Cell{std::move(s)}; }
Cell num(double v) { return Cell{"", true, v}; }

std::string writeWorkbook(const std::string& name, const std::vector<std::vector<Cell>>& rows) {
  std::string path = driveRoot() + "/" + name;
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Inventario");
  const char* heading[] = {"Mês", "Ano", "Código Produto", "Descrição", "Quantidade", "Valor Unitário", "Tipo",
                           "CNPJ Proprietário"};
  for (int c = 0; c < 8; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), heading[c], nullptr);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const Cell& cell = rows[r][c];
      if (cell.number)
        worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), cell.value, nullptr);
      else if (!cell.text.empty())
        worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), cell.text.c_str(), nullptr);
    }
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("cannot write " + path);
  return name;
}

void ZepFiles::write(const std::vector<std::string>& skip) const {
  fs::create_directories(driveRoot() + "/VelmorInformatica/ZEP/Arquivos");
  auto put = [&](const FileDef& def, const std::vector<std::string>& records) {
    for (const std::string& s : skip)
      if (s == def.assignName) return;
    writeRecords(def, records, zep::zepFilePath(def.assignName));
  };
  put(zep::PRODUTO(), raw(produto));
  put(zep::TABEMAR(), raw(tabemar));
  put(zep::TABECLA(), raw(tabecla));
  put(zep::TABEGRU(), raw(tabegru));
  put(zep::TABECCU(), raw(tabeccu));
  put(zep::HISTMOV(), raw(histmov));
}

zep::ZepProduct zepProduct(std::string_view numero, std::string_view principal, std::string_view descricao) {
  zep::ZepProduct p;
  p.setNumero(numero);
  p.setPrincipal(principal);
  p.setBarras(std::string("789") + std::string(numero));
  p.setDescricao(cp1252(descricao));
  return p;
}

zep::ZepCode zepCode(std::string_view code, std::string_view descricao) {
  zep::ZepCode c;
  c.setCodigo(code);
  c.setDescricao(cp1252(descricao));
  return c;
}

zep::ZepHistory history(std::string_view numero, int seq, std::string_view data, std::string_view tipo,
                        int64_t quantidade, int64_t valor) {
  zep::ZepHistory h;
  h.setNumero(numero);
  h.setText(6, 15, zoned(seq, 15));
  h.setChave1(" ");
  h.setChave2("000000");
  h.setChave3("");
  h.setData(data);
  h.setText(39, 18, std::string(18, '0'));
  h.setTipo(tipo);
  h.setText(60, 9, zoned(seq, 9));
  h.setText(72, 5, std::string(5, '0'));
  h.setQuantidade(quantidade);
  h.setValor(valor);
  return h;
}

}  // namespace vlm::stocktake::test
