// 08-Stocktake's register on a large inventory: 100,000 products and an inventory of 100,000 rows
// (among rows of other months and types), opened (Bt_KEY) and saved (Salvar, every row
// rewritten) on its form, against a raw read of the same inventory rows and their products and a
// plain SQLite program writing as many records in one transaction, in the same run.
// Usage: bench_stocktake [rows]
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/checkedsql.h"
#include "bench/plainfile.h"
#include "bench/support.h"
#include "common/data/datafiles.h"
#include "common/records/paths.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "common/text/text.h"

namespace {

using namespace vlm;
using namespace vlm::bench;
using data::InventoryRecord;

constexpr int64_t kAno = 2025, kMes = 7;

std::string productCode(int i) { return std::string("P").append(zoned(i, 9)); }

data::InventoryRecord inventoryRow(int64_t mes, const char* tipo, int i) {
  data::InventoryRecord r = data::InventoryRecord::fresh(kAno, mes, tipo, productCode(i), "");
  r.setQuantid(1000 + (i * 37) % 5000000);
  r.setValouni(1000000 + (i * 7919) % 90000000);
  return r;
}

// The products, the month's type-0 inventory of `rows` rows, and rows of the month before and of
// type 1, all written in no order of their keys.
void build(int rows) {
  writeFile(files::PARAMTN(), {data::ParamRecord::defaults().raw});
  std::vector<std::string> products;
  for (int i = 1; i <= rows; ++i) {
    data::ProductRecord p = data::ProductRecord::fresh(productCode(i));
    p.setDescric("PRODUTO DE TESTE " + std::to_string(i));
    p.setUnidade("UN");
    p.setTipoprod("04");
    products.push_back(p.raw);
  }
  std::shuffle(products.begin(), products.end(), std::mt19937(3));
  writeFile(files::PRODUTN(), products);
  std::vector<std::string> inventory;
  for (int i = 1; i <= rows; ++i) inventory.push_back(inventoryRow(kMes, "0", i).raw);
  for (int i = 1; i <= rows / 10; ++i) {
    inventory.push_back(inventoryRow(kMes - 1, "0", i * 7).raw);
    data::InventoryRecord third = inventoryRow(kMes, "1", i * 3);
    third.setCodpart("12345678000190");
    inventory.push_back(third.raw);
  }
  std::shuffle(inventory.begin(), inventory.end(), std::mt19937(5));
  writeFile(files::INVENTN(), inventory);
}

struct Register {
  double open = 0, save = 0;
  int listed = 0;
};

// The register as a user works it: key entry, the month and type confirmed, then Salvar.
Register openAndSave() {
  vlm::testing::ensureTestApplication();
  Register r;
  Clock::time_point t;
  vlm::testing::Script s;
  s.steps("open 08-Stocktake 08-Stocktake.DLL\ntoolbar 1\nset Ed_MESANOI 072025\ncombo Cb_TIPOINV 1\n");
  s.call([&] { t = Clock::now(); });
  s.steps("click Bt_KEY\n");
  s.call([&] { r.open = seconds(t); });
  s.step([&](forms::Form& f) { r.listed = f.ListCount("Lv_Produtos"); });
  s.call([&] { t = Clock::now(); });
  s.steps("toolbar 5\n");
  s.call([&] { r.save = seconds(t); });
  vlm::testing::Transcript tr = s.play();
  if (!tr.ok) {
    std::fputs(tr.text().c_str(), stderr);
    std::exit(1);
  }
  return r;
}

std::string_view blob(sqlite3_stmt* s, int i) {
  return {static_cast<const char*>(sqlite3_column_blob(s, i)), size_t(sqlite3_column_bytes(s, i))};
}

// The key's inventory rows in key order, each with its product read by key, through the C API.
double rawRead(int& rows) {
  Clock::time_point t0 = Clock::now();
  sqlite3* inv = sql::open(dataFilePath("INVENTN"), SQLITE_OPEN_READONLY);
  sqlite3* pro = sql::open(dataFilePath("PRODUTN"), SQLITE_OPEN_READONLY);
  sqlite3_stmt* scan = sql::prepare(inv, "SELECT data FROM records WHERE pk >= ?1 AND pk < ?2 ORDER BY pk");
  sqlite3_stmt* get = sql::prepare(pro, "SELECT data FROM records WHERE pk = ?1");
  std::string lo = InventoryRecord::fresh(kAno, kMes, "0", "", "").text(InventoryRecord::INVENTARIO);
  std::string hi = InventoryRecord::fresh(kAno, kMes, "1", "", "").text(InventoryRecord::INVENTARIO);
  sql::bind(scan, 1, lo);
  sql::bind(scan, 2, hi);
  std::string row, product;
  rows = 0;
  // One read transaction for all the lookups, as the best plain program would read.
  sql::exec(pro, "BEGIN");
  while (sql::step(scan)) {
    row.assign(blob(scan, 0));
    sql::bind(get, 1, std::string_view(row).substr(InventoryRecord::CODIPRO.offset, InventoryRecord::CODIPRO.width));
    if (sql::step(get)) product.assign(blob(get, 0));
    sql::reset(get);
    ++rows;
  }
  sql::exec(pro, "COMMIT");
  sqlite3_finalize(scan);
  sqlite3_finalize(get);
  sqlite3_close(inv);
  sqlite3_close(pro);
  return seconds(t0);
}

// As many inventory records as the save wrote, in one transaction of a plain SQLite program, into
// a new file of the same table and index, with the same journal and disk flushes.
double plainWrite(int rows) {
  std::string path = localPath("C:\\VelmorInformatica\\Temp\\PLAIN.DB");
  std::filesystem::remove(path);
  std::vector<std::string> records;
  for (int i = 1; i <= rows; ++i) records.push_back(inventoryRow(kMes, "0", i).raw);
  Clock::time_point t0 = Clock::now();
  {
    PlainFile file(path);
    file.begin();
    for (const std::string& r : records) {
      std::string_view v = r;
      file.put(v.substr(InventoryRecord::CHAVE.offset, InventoryRecord::CHAVE.width),
               v.substr(InventoryRecord::CODIPRO.offset, InventoryRecord::CODIPRO.width), v);
    }
    file.commit();
  }
  return seconds(t0);
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("VLM_NO_VIEWER", "1", 1);
  vlm::testing::TempDrive drive(true);
  std::filesystem::create_directories(localPath("C:\\VelmorInformatica\\Temp"));
  Clock::time_point t0 = Clock::now();
  inChild([&] { build(rows); });
  std::printf("%d products, an inventory of %d rows (and %d of other keys), built in %.1f s\n", rows, rows,
              2 * (rows / 10), seconds(t0));

  Register r = openAndSave();
  int rawRows = 0;
  double raw = rawRead(rawRows);
  double plain = plainWrite(rawRows);
  std::printf("open (Bt_KEY): %.3f s, %d rows listed; raw read of the rows and their products: %.3f s (%d rows)\n",
              r.open, r.listed, raw, rawRows);
  std::printf("open / raw read = %.2f (aim: at most 3)\n", r.open / raw);
  std::printf("save (Salvar): %.3f s; plain SQLite writing %d records in one transaction: %.3f s\n", r.save, rawRows,
              plain);
  std::printf("save / plain write = %.2f (aim: at most 2)\n", r.save / plain);
  return r.listed == rows && rawRows == rows ? 0 : 1;
}
