// The month's work at scale. A month built through the record layer (10,000 products, 2,000
// structures, 200,000 postings, 10,000 inventory rows; times N with an argument) is generated as
// the form runs it (0200, 0210 and block H ticked, the writer into the month's file) against a raw
// read of every row of the seven files in the same run; then the 07-Consumption load of one day of
// 200,000 postings, played on its form, against one SQL statement computing the same sums.
// Prints the times, their ratios and the peak memory.
// Usage: bench_generate [times] [generation|consumption]; BENCH_DRIVE=folder keeps the drive root there.
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/data/datafiles.h"
#include "common/records/paths.h"
#include "common/records/records.h"
#include "bench/support.h"
#include "common/testing/script.h"
#include "common/text/text.h"
#include "modules/generator/spedline.h"
#include "modules/generator/writer.h"

namespace {

using namespace vlm;
using namespace vlm::bench;


constexpr int64_t kAno = 2025, kMes = 7, kDays = 31;
constexpr int64_t kConsumptionDay = 20250715;
const char* const kUnits[] = {"UN", "KG", "PC", "CX", "MT", "LT", "M2", "M3", "PR", "JG",
                              "RL", "FD", "SC", "TB", "GL", "BD", "CJ", "DZ", "KT", "TO"};

// The sizes of the month; `times` multiplies each.
struct Month {
  int products, structures, postings, inventory, participants;
  explicit Month(int times)
      : products(10000 * times), structures(2000 * times), postings(200000 * times), inventory(10000 * times),
        participants(200 * times) {}
  // Products 1..structures are made with a structure; the rest are inputs and other items.
  int firstInput() const { return structures + 1; }
};

// Codes as their registers keep them: letters and a number (GCC 12 warns wrongly about "P" + text).
std::string code(const char* prefix, int64_t n, int digits) { return std::string(prefix).append(zoned(n, digits)); }
std::string productCode(int i) { return code("P", i, 7); }
int64_t cnpjOf(int i) { return 10000000000100 + int64_t(i) * 10000; }


template <class T>
void shuffle(std::vector<T>& v, unsigned seed) {
  std::mt19937 rng(seed);
  std::shuffle(v.begin(), v.end(), rng);
}

std::string paramsRecord() {
  settings::ParamRecord p = settings::ParamRecord::defaults();
  p.setRazasoc("INDUSTRIA DE TESTE LTDA");
  p.setNumcnpj(12345678000195);
  p.setInscric("123456789");
  p.setNestado("SC");
  p.setCodibge(4205407);
  p.setDatasis("15072025");
  return p.raw;
}

void buildCommon(const Month& m) {
  writeFile(files::PARAMTN(), {paramsRecord()});
  std::vector<std::string> units;
  for (const char* u : kUnits) {
    units::UnitRecord r;
    r.setCodiunid(std::string(u) + " ");
    r.setDescric(std::string("UNIDADE ") + u);
    units.push_back(r.raw);
  }
  writeFile(files::UNIDATN(), units);

  std::vector<std::string> products;
  const char* inputTypes[] = {"01", "01", "01", "02", "03", "00", "07", "10", "09", "99"};
  for (int i = 1; i <= m.products; ++i) {
    items::ProductRecord p = items::ProductRecord::fresh(productCode(i));
    p.setDescric("PRODUTO DE TESTE " + std::to_string(i));
    p.setUnidade(i % 997 == 0 ? "ZZ" : kUnits[i % 20]);  // a few units missing: problem rows
    p.setTipoprod(i < m.firstInput() ? "04" : inputTypes[i % 10]);
    p.setCodincm(73181500 + i % 1000);
    p.setAliqicm((i % 4) * 600);
    p.setCodcest(i % 3 == 0 ? "0100100" : "");
    products.push_back(p.raw);
  }
  writeFile(files::PRODUTN(), products);

  std::vector<std::string> structures;
  const int inputs = m.products - m.structures;
  for (int i = 1; i <= m.structures; ++i) {
    recipes::StructureRecord e = recipes::StructureRecord::fresh(productCode(i));
    int slots = 1 + (i * 7) % 10;
    for (int s = 1; s <= slots; ++s) {
      e.setCodiprs(s, productCode(m.firstInput() + (i * 31 + s * 977) % inputs));
      e.setQuantid(s, 250000 + (i * s * 7919) % 4000000);  // 0,25 to 4,25 a unit
      e.setPercper(s, (i + s) % 500);
    }
    structures.push_back(e.raw);
  }
  writeFile(files::ESTRUTN(), structures);

  std::vector<std::string> participants;
  for (int i = 1; i <= m.participants; ++i) {
    entities::ParticipantRecord r = entities::ParticipantRecord::fresh();
    r.setChave(entities::ParticipantRecord::keyOf('J', cnpjOf(i)));
    r.setRazasoc("PARCEIRO " + std::to_string(i) + " LTDA");
    r.setEnderec("RUA DAS INDUSTRIAS");
    r.setNnumero(std::to_string(i));
    r.setNbairro("CENTRO");
    r.setCodibge(4205407);
    r.setCodpais(1058);
    r.setInscric(std::to_string(250000000 + i));
    participants.push_back(r.raw);
  }
  writeFile(files::PARTITN(), participants);
}

// The owner as users type it: a CNPJ with its points, bar and hyphen.
std::string ownerText(int64_t cnpj) {
  std::string d = zoned(cnpj, 14);
  return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12, 2);
}

void buildMonth(const Month& m) {
  buildCommon(m);
  std::vector<std::string> inventory;
  const int third = m.inventory / 10;  // of types 1 and 2 each
  for (int i = 0; i < m.inventory; ++i) {
    const char* tipo = i < m.inventory - 2 * third ? "0" : i < m.inventory - third ? "1" : "2";
    // A few rows name a product or an owner that their registers lack.
    std::string product = i % 499 == 0 ? code("Q", i, 7) : productCode(1 + (i * 7) % m.products);
    std::string owner = *tipo == '0' ? "" : ownerText(cnpjOf(1 + i % (m.participants + 3)));
    stocktake::InventoryRecord r = stocktake::InventoryRecord::fresh(kAno, kMes, tipo, product, owner);
    r.setQuantid(1000 + (i * 37) % 5000000);
    r.setValouni(1000000 + (i * 7919) % 90000000);
    inventory.push_back(r.raw);
  }
  writeFile(files::INVENTN(), inventory);

  // Postings of the five types over the month's days, written in no order of their key.
  std::vector<std::string> postings;
  postings.reserve(size_t(m.postings));
  const int inputs = m.products - m.structures;
  for (int k = 0; k < m.postings; ++k) {
    static const char* types[] = {"01", "02", "02", "02", "03", "03", "03", "03", "04", "05"};
    const char* tipo = types[k % 10];
    bool produced = tipo[1] == '2' || tipo[1] == '4';
    postings::PostingRecord r = postings::PostingRecord::fresh();
    r.setDatamov(kAno * 10000 + kMes * 100 + 1 + (k / 10) % kDays);
    r.setTipomov(tipo);
    r.setNumerop(code("OP", k, 8));
    r.setCodiprod(productCode(produced ? 1 + k % m.structures : m.firstInput() + k % inputs));
    if (tipo[1] == '1') r.setCodides(productCode(m.firstInput() + (k * 13) % inputs));
    r.setQuantid(10000 + (k * 7) % 9990000);
    if (tipo[1] == '2' && k % 3 != 0) r.setDatafin((1 + (k / 10) % 28) * 1000000 + 72025);
    postings.push_back(r.raw);
  }
  shuffle(postings, 7);
  writeFile(files::MOVIMTN(), postings);
}

// The consumption's day: items produced on one date, by the factory ("02") and by third parties ("04").
void buildConsumptionDay(const Month& m) {
  std::vector<std::string> postings;
  for (int k = 0; k < 200000; ++k) {
    postings::PostingRecord r = postings::PostingRecord::fresh();
    r.setDatamov(kConsumptionDay);
    r.setTipomov(k % 5 == 4 ? "04" : "02");
    r.setNumerop(k % 5 == 4 ? "" : code("OP", k, 8));
    r.setCodiprod(productCode(1 + (k * 7) % m.structures));
    if (k % 5 == 4) r.setCodides(productCode(m.firstInput() + k));  // the key stays unique
    r.setQuantid(10000 + (k * 13) % 990000);
    postings.push_back(r.raw);
  }
  shuffle(postings, 11);
  writeFile(files::MOVIMTN(), postings);
}


uint64_t fnv(const std::string& bytes, uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Generation {
  double seconds = 0;
  generator::Outcome outcome;
  std::string file;  // local path
};

// As the form: the six files open for input since its opening, the options of the check boxes,
// the writer into the month's file, which replaces the target when the run is complete.
Generation generate() {
  settings::ParamRecord params;
  {
    IndexedFile f(files::PARAMTN());
    static_cast<void>(f.OpenInput());
    params.setChave("1");
    static_cast<void>(f.ReadByKey(params.raw));
    f.CloseFile();
  }
  IndexedFile produtn{files::PRODUTN()}, unidatn{files::UNIDATN()}, partitn{files::PARTITN()},
      estrutn{files::ESTRUTN()}, inventn{files::INVENTN()}, movimtn{files::MOVIMTN()};
  for (IndexedFile* f : {&produtn, &unidatn, &partitn, &estrutn, &inventn, &movimtn})
    if (!f->OpenInput().ok()) std::fprintf(stderr, "%s does not open\n", f->def().assignName.c_str());
  generator::Options o;
  o.reg0200 = o.reg0210 = o.blockH = true;
  o.motInv = cp1252("01-No final do período");
  const std::string name = "C:\\VelmorInformatica\\TEMP\\TARNEL-2025-07.TXT";

  Generation g;
  Clock::time_point t0 = Clock::now();
  sped::SpedFile tarnel;
  if (!tarnel.open(name).ok()) std::fprintf(stderr, "the output does not open\n");
  generator::BlockKWriter writer({params, produtn, unidatn, partitn, estrutn, inventn, movimtn}, {});
  g.outcome = writer.run(generator::Period::month(kAno, kMes, kDays), o, tarnel);
  if (g.outcome.end == generator::Outcome::End::Complete && !tarnel.commit().ok())
    std::fprintf(stderr, "the output was not written\n");
  flushRecordFiles();  // as at the end of the form's event
  g.seconds = seconds(t0);
  g.file = localPath(name);
  return g;
}

// Every row of the seven files, every column, through the SQLite C API.
double rawRead(int64_t& rows) {
  Clock::time_point t0 = Clock::now();
  rows = 0;
  uint64_t sum = 0;
  for (const char* name : {"PARAMTN", "PRODUTN", "UNIDATN", "PARTITN", "ESTRUTN", "INVENTN", "MOVIMTN"}) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(dataFilePath(name).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM records", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        const unsigned char* p = static_cast<const unsigned char*>(sqlite3_column_blob(s, c));
        int n = sqlite3_column_bytes(s, c);
        if (p && n > 0) sum += p[n - 1];
      }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  double t = seconds(t0);
  if (sum == 0) std::fprintf(stderr, "nothing read\n");
  return t;
}

// (component, type) -> ten-thousandths.
using Sums = std::map<std::pair<std::string, std::string>, int64_t>;

// The consumption's sums in one statement: the day's "02" and "04" postings whose product is
// registered and has a structure, times each used slot (up to the first free one), the digits
// after the fourth decimal dropped per posting, summed per component and type, with the
// component's description.
double sqlSums(Sums& sums) {
  const char* sql = R"(
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 99),
    est AS MATERIALIZED (SELECT pk AS prod, data AS d,
              (SELECT coalesce(min(i), 100) FROM n
                WHERE rtrim(CAST(substr(data, 21 + 37 * (i - 1), 20) AS TEXT)) = '') AS free
            FROM e.records),
    slot AS MATERIALIZED (
      SELECT prod, substr(d, 21 + 37 * (i - 1), 20) AS comp,
             CAST(CAST(substr(d, 41 + 37 * (i - 1), 13) AS TEXT) AS INTEGER) AS per
      FROM est JOIN n ON n.i < est.free),
    sel AS (SELECT substr(m.data, 26, 20) AS prod,
              CASE CAST(substr(m.data, 9, 2) AS TEXT) WHEN '02' THEN '03' ELSE '05' END AS tipo,
              CAST(CAST(substr(m.data, 66, 11) AS TEXT) AS INTEGER) AS q
            FROM records m
            WHERE m.pk >= ?1 AND m.pk < ?2 AND CAST(substr(m.data, 9, 2) AS TEXT) IN ('02', '04')),
    sums AS (SELECT slot.comp AS comp, sel.tipo AS tipo, sum(sel.q * slot.per / 1000000) AS total
             FROM sel JOIN p.records pr ON pr.pk = sel.prod JOIN slot ON slot.prod = sel.prod
             GROUP BY slot.comp, sel.tipo)
    SELECT CAST(comp AS TEXT), tipo, total, coalesce(CAST(substr(pc.data, 21, 40) AS TEXT), '****')
    FROM sums LEFT JOIN p.records pc ON pc.pk = sums.comp ORDER BY comp, tipo)";
  Clock::time_point t0 = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(dataFilePath("MOVIMTN").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::string attach = "ATTACH '" + dataFilePath("PRODUTN") + "' AS p; ATTACH '" + dataFilePath("ESTRUTN") + "' AS e;";
  sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
  std::string lo = zoned(kConsumptionDay, 8) + "02", hi = zoned(kConsumptionDay + 1, 8);
  sqlite3_bind_blob(s, 1, lo.data(), int(lo.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(s, 2, hi.data(), int(hi.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::string comp(rtrim(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
    std::string tipo(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    sums[{comp, tipo}] = sqlite3_column_int64(s, 2);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return seconds(t0);
}

// The load (Bt_OK) of the 07-Consumption form for the day, both boxes ticked, no order.
double consumptionLoad(Sums& sums, int& items) {
  vlm::testing::ensureTestApplication();
  Clock::time_point start, loaded;
  vlm::testing::Script s;
  s.steps("open 07-Consumption 07-Consumption.DLL\nset Ed_DATAMOV 15072025\n");
  s.call([&] { start = Clock::now(); });
  s.steps("click Bt_OK\n");
  s.call([&] { loaded = Clock::now(); });
  s.step([&](forms::Form& f) {
    items = f.ListCount("Lv_Itens");
    for (int row = 1, n = f.ListCount("Lv_Insumos"); row <= n; ++row)
      sums[{std::string(rtrim(f.GetCellText("Lv_Insumos", row, 2))), f.GetCellText("Lv_Insumos", row, 1)}] =
          f.GetCellNumber("Lv_Insumos", row, 4);
  });
  vlm::testing::Transcript t = s.play();
  if (!t.ok) {
    std::fputs(t.text().c_str(), stderr);
    std::exit(1);
  }
  return std::chrono::duration<double>(loaded - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int times = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::string only = argc > 2 ? argv[2] : "";
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("VLM_NO_VIEWER", "1", 1);
  std::unique_ptr<vlm::testing::TempDrive> drive;
  if (const char* kept = getenv("BENCH_DRIVE")) {
    setenv("VELMOR_DRIVE", kept, 1);
    std::filesystem::create_directories(localPath(kDataFolder));
  } else {
    drive = std::make_unique<vlm::testing::TempDrive>(true);
  }
  std::filesystem::create_directories(localPath("C:\\VelmorInformatica\\Temp"));
  const Month m(times);

  Clock::time_point t0 = Clock::now();
  inChild([&] { buildMonth(m); });
  sync();  // the month's files reach the disk before the clock starts, as a month's data has long since
  std::printf("month x%d: %d products, %d structures, %d postings, %d inventory rows, built in %.1f s\n", times,
              m.products, m.structures, m.postings, m.inventory, seconds(t0));

  bool generated = true;
  if (only != "consumption") {
    double before = peakMiB();
    Generation g = generate();
    double peak = peakMiB();
    // Each figure is the middle of three runs, the two sides taking turns, so that a slow spell of
    // the machine flatters neither; the generations after the first find the month's file and the
    // work files of the run before, as a month generated again does.
    std::string bytes = fileBytes(g.file);
    int64_t rows = 0;
    double runs[] = {g.seconds, 0, 0}, reads[] = {rawRead(rows), 0, 0};
    bool same = true;
    for (int i = 1; i < 3; ++i) {
      Generation again = generate();
      runs[i] = again.seconds;
      same = same && again.outcome.problems == g.outcome.problems && fileBytes(again.file) == bytes;
      reads[i] = rawRead(rows);
    }
    std::sort(std::begin(runs), std::end(runs));
    std::sort(std::begin(reads), std::end(reads));
    double raw = reads[1];
    uint64_t problems = 1469598103934665603ull;
    for (const std::string& p : g.outcome.problems) problems = fnv(p + "\n", problems);
    std::printf("generation: %.3f s (middle of three; first %.3f s), %s, %zu bytes (fnv %016llx), %zu problems "
                "(fnv %016llx)%s\n",
                runs[1], g.seconds, g.outcome.end == generator::Outcome::End::Complete ? "complete" : "NOT complete",
                bytes.size(), static_cast<unsigned long long>(fnv(bytes)), g.outcome.problems.size(),
                static_cast<unsigned long long>(problems), same ? "" : ", the runs DIFFER");
    std::printf("raw read of the seven files: %.3f s (%lld rows; middle of three)\n", raw,
                static_cast<long long>(rows));
    std::printf("generation / raw read = %.1f (aim: at most 3)\n", runs[1] / raw);
    std::printf("peak memory of the generation: %.1f MiB (%.1f MiB before it)\n", peak, before);
    generated = g.outcome.end == generator::Outcome::End::Complete && same;
  }
  if (only == "generation") return generated ? 0 : 1;

  inChild([&] { buildConsumptionDay(m); });
  Sums bySql, byForm;
  double sql = sqlSums(bySql);
  int items = 0;
  double load = consumptionLoad(byForm, items);
  std::printf("07-Consumption load of one day of 200000 postings: %.2f s (%d items, %zu sums)\n", load, items,
              byForm.size());
  std::printf("one SQL statement computing the same sums: %.2f s (%zu sums, %s)\n", sql, bySql.size(),
              bySql == byForm ? "the same" : "DIFFERENT");
  std::printf("load / SQL statement = %.2f (aim: at most 1)\n", load / sql);
  return generated && bySql == byForm ? 0 : 1;
}
