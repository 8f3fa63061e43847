// Record-file throughput against a plain SQLite program doing the same work in the same run:
// 100,000 records of 303 bytes with a 20-byte key and a duplicate alternate key, written,
// read back in key order, then read 100,000 times by random key.
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/checkedsql.h"
#include "bench/plainfile.h"
#include "bench/support.h"
#include "common/data/productrecord.h"
#include "common/records/records.h"

namespace {

namespace sql = vlm::bench::sql;
using vlm::bench::Clock;
using vlm::bench::seconds;
using vlm::data::ProductRecord;

constexpr int kCount = 100000;

// Since 7919 shares no factor with kCount, i from 0 to 99,999 yields each number once, so no
// primary key repeats: 1 gives 7919 and 13 gives 102947 % 100000 = 2947. The largest product,
// 791,892,081, still fits an int. The text is P, eleven digits and eight spaces, 20 characters.
std::string key(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "P%011d        ", (i * 7919) % kCount);  // written out of order
  return std::string(buf, ProductRecord::kCodeWidth);
}

std::string record(int i) {
  ProductRecord r;
  r.setCode(key(i));
  char desc[64];
  // Each description is shared by 20 records, as i % 5000 repeats 20 times over the run.
  std::snprintf(desc, sizeof desc, "PRODUTO NUMERO %d", i % 5000);  // many duplicate descriptions
  r.setDescric(desc);
  r.setReservaN(std::string(ProductRecord::RESERVAN.width, '0'));
  return r.raw;
}

struct Figures {
  double write, scan, lookup;
};

// Write time covers both opens and the closes; scan time starts after the input open.
Figures ours(const std::vector<int>& order) {
  Figures f{};
  vlm::IndexedFile file(ProductRecord::file());
  auto t = Clock::now();
  static_cast<void>(file.OpenOutput());
  file.CloseFile();
  static_cast<void>(file.OpenUpdate());
  for (int i = 0; i < kCount; ++i) static_cast<void>(file.WriteRecord(record(i)));
  file.CloseFile();
  f.write = seconds(t);

  static_cast<void>(file.OpenInput());
  // Spaces sort before the P that starts each key, so the start below lands on the first record.
  std::string area(ProductRecord::kLength, ' ');
  t = Clock::now();
  static_cast<void>(file.StartAt(area, vlm::Rel::NotLess));
  int n = 0;
  while (file.ReadNext(area).ok()) ++n;
  f.scan = seconds(t);
  // A short or long scan would make the rate meaningless, since it is computed from kCount.
  if (n != kCount) std::fprintf(stderr, "scan read %d records\n", n);

  t = Clock::now();
  for (int i : order) {
    // Only the key bytes change; the rest of the area keeps what the previous read left there.
    area.replace(ProductRecord::CODIPROD.offset, ProductRecord::CODIPROD.width, key(i));
    if (!(file.ReadByKey(area).ok())) std::fprintf(stderr, "lookup failed\n");
  }
  f.lookup = seconds(t);
  file.CloseFile();
  return f;
}

Figures plain(const std::string& path, const std::vector<int>& order) {
  Figures f{};
  vlm::bench::PlainFile file(path);
  sqlite3* db = file.db();
  auto t = Clock::now();
  // One transaction spans all the inserts, and its commit falls inside the timed section.
  file.begin();
  for (int i = 0; i < kCount; ++i) {
    std::string r = record(i);
    std::string_view v = r;
    file.put(v.substr(ProductRecord::CODIPROD.offset, ProductRecord::CODIPROD.width),
             v.substr(ProductRecord::CHAVALF.offset, ProductRecord::CHAVALF.width), v);
  }
  file.commit();
  f.write = seconds(t);

  t = Clock::now();
  sqlite3_stmt* sc = sql::prepare(db, "SELECT data FROM records ORDER BY pk");
  std::string area;
  while (sql::step(sc))
    area.assign(static_cast<const char*>(sqlite3_column_blob(sc, 0)), size_t(sqlite3_column_bytes(sc, 0)));
  sqlite3_finalize(sc);
  f.scan = seconds(t);

  t = Clock::now();
  sqlite3_stmt* get = sql::prepare(db, "SELECT data FROM records WHERE pk = ?1");
  for (int i : order) {
    std::string k = key(i);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the key.
    sql::bind(get, 1, std::string_view(k.data(), 20), SQLITE_TRANSIENT);
    if (sql::step(get))
      area.assign(static_cast<const char*>(sqlite3_column_blob(get, 0)), size_t(sqlite3_column_bytes(get, 0)));
    // The statement must be reset before the next bind; the blob pointer ends here, hence the copy
    // into area first.
    sql::reset(get);
  }
  sqlite3_finalize(get);
  f.lookup = seconds(t);
  return f;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/vlm-bench-XXXXXX";
  std::string root = mkdtemp(tmpl);
  setenv("VELMOR_DRIVE", root.c_str(), 1);
  std::filesystem::create_directories(root + "/VelmorInformatica/Tarnel/Arquivos");
  std::vector<int> order(kCount);
  // The fixed seed repeats the same lookups in every run, and both sides receive the same order.
  // Draws may repeat a key, but each lies below kCount and so exists.
  std::mt19937 rng(42);
  for (int& i : order) i = int(rng() % kCount);

  Figures a = ours(order);
  Figures b = plain(root + "/plain.db", order);
  // Both ratios put our side against plain SQLite: at 2 s against 1 s the time ratio is 2.00 and
  // the rate ratio 0.50.
  auto line = [](const char* what, double ourSec, double plainSec, bool rate) {
    std::printf("%-22s %10.0f rec/s   plain SQLite %10.0f rec/s   %s %.2f\n", what, kCount / ourSec, kCount / plainSec,
                rate ? "rate ratio" : "time ratio", rate ? plainSec / ourSec : ourSec / plainSec);
  };
  line("write", a.write, b.write, false);
  line("read in key order", a.scan, b.scan, true);
  line("random read by key", a.lookup, b.lookup, true);
  std::printf("aims: write time ratio <= 2.0, read rate ratios >= 0.7\n");
  std::filesystem::remove_all(root);
}
