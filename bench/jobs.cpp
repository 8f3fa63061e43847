// The long jobs a user waits for, each played on its form as a whole step: 07-Consumption's load
// ("Continua") and generation ("Gera Movimentos") of a day of 20,000 and of 200,000 postings, the
// 08-Stocktake workbook import of 20,000 inventory rows, the 04-Recipes workbook import of 2,000
// structures and the 02-Items workbook import of 100,000 products. Each against, in the same run, a
// plain SQLite program writing the same rows in one transaction into the file as it stood before
// the job, plus the workbook's reading (xlsx2csv converting it; our own sheet reader reading every
// cell is shown beside) or, for the consumption, one SQL statement computing the same sums. Prints the times, their
// ratios and the disk flushes (syncs) of each job per 1,000 rows written. Run it on a release build. Usage: bench_jobs
// [-n RUNS] [consumption stocktake recipes items ...] (default 3 runs, every job); each figure is the middle of the
// runs, the job and its reference taking turns.
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/checkedsql.h"
#include "bench/support.h"
#include "common/data/datafiles.h"
#include "common/records/faultvfs.h"
#include "common/records/layout.h"
#include "common/records/paths.h"
#include "common/records/records.h"
#include "common/sheet/sheet.h"
#include "common/testing/script.h"
#include "common/text/text.h"

namespace {

using namespace vlm;
using namespace vlm::bench;
namespace fs = std::filesystem;

int g_runs = 3;

double middle(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string productCode(int i) { return std::string("P").append(zoned(i, 7)); }

// Every record of a data file in key order.
std::vector<std::string> recordsOf(const FileDef& def) {
  std::vector<std::string> out;
  IndexedFile f(def);
  if (!f.OpenInput().ok()) return out;
  std::string area(def.recordLength, ' ');
  if (f.StartAt(area, Rel::NotLess).ok())
    while (f.ReadNext(area).ok()) out.push_back(area);
  return out;
}

// The plain way: a copy of the file as it stood before the job gets the job's new records, in one
// transaction, with the journal and the disk flushes of a data file.
double plainWrite(const FileDef& def, const std::string& before, const std::vector<std::string>& records) {
  const std::string copy = before + ".plain";
  fs::copy_file(before, copy, fs::copy_options::overwrite_existing);
  const bool keyOrder = layout::clustered(def), order = keyOrder && layout::hasWriteOrder(def);
  std::string statement = "INSERT INTO records(pk";
  std::string values = "VALUES(?1";
  int n = 1;
  if (!keyOrder)
    for (size_t i = 1; i <= def.alternates.size(); ++i)
      statement += ", " + layout::column(int(i)), values += ", ?" + std::to_string(++n);
  statement += ", data";
  values += ", ?" + std::to_string(++n);
  if (order) statement += ", rowid", values += ", ?" + std::to_string(++n);
  statement += ") " + values + ")";
  Clock::time_point t0 = Clock::now();
  sqlite3* db = sql::open(copy);
  sql::exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN");
  sqlite3_stmt* ins = sql::prepare(db, statement);
  int64_t rowid = 1 << 30;
  for (const std::string& rec : records) {
    const std::string_view v = rec;
    int col = 1;
    sql::bind(ins, col++, v.substr(def.primary.offset, def.primary.length));
    if (!keyOrder)
      for (const KeyDef& k : def.alternates) sql::bind(ins, col++, v.substr(k.offset, k.length));
    sql::bind(ins, col++, v);
    if (order) sql::bind(ins, col++, rowid++);
    sql::done(ins);
    sql::reset(ins);
  }
  sqlite3_finalize(ins);
  sql::exec(db, "COMMIT");
  double t = seconds(t0);
  sqlite3_close(db);
  fs::remove(copy);
  return t;
}

// Every cell of the workbook's first sheet, as text and as a number, through the sheet reader.
double readWorkbook(const std::string& path) {
  Clock::time_point t0 = Clock::now();
  std::unique_ptr<Workbook> wb = Workbook::open(path);
  size_t bytes = 0;
  for (int r = 1; wb && r <= wb->lastRow(); ++r)
    for (int c = 1; c <= wb->lastColumn(); ++c) bytes += wb->cellText(r, c).size() + (wb->cellValue(r, c) != 0);
  double t = seconds(t0);
  if (!wb || bytes == 0) std::fprintf(stderr, "the workbook does not read\n");
  return t;
}

// xlsx2csv converting the workbook, as a whole process: the reading of a workbook by a common tool.
// Negative when it cannot be run.
double xlsx2csv(const std::string& book) {
  std::fflush(stdout);
  Clock::time_point t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    const std::string out = book + ".csv";
    execlp("xlsx2csv", "xlsx2csv", book.c_str(), out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return seconds(t0);
}

// A workbook of one sheet: the heading row, then `rows` rows that `row` writes.
void writeWorkbook(const std::string& path, const std::vector<const char*>& heading, int rows,
                   const std::function<void(int, lxw_worksheet*, lxw_row_t)>& row) {
  inChild([&] {
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Plan1");
    for (size_t c = 0; c < heading.size(); ++c) worksheet_write_string(ws, 0, lxw_col_t(c), heading[c], nullptr);
    for (int i = 1; i <= rows; ++i) row(i, ws, lxw_row_t(i));
    if (workbook_close(wb) != LXW_NO_ERROR) _exit(1);
  });
}

// The records a job leaves on file, as one number: two builds compare their files by it.
uint64_t fnv(const std::vector<std::string>& records) {
  uint64_t h = 1469598103934665603ull;
  for (const std::string& r : records)
    for (unsigned char c : r) h = (h ^ c) * 1099511628211ull;
  return h;
}

// One job's figures over the runs.
struct Figures {
  std::vector<double> job, reference, steps[2];
  int64_t rows = 0, syncs = 0;
  uint64_t hash = 0;
};

void print(const char* what, const Figures& f, const char* stepNames[2], const char* referenceName, double aim) {
  double job = middle(f.job), ref = middle(f.reference);
  std::printf("%s: %.3f s", what, job);
  for (int i = 0; i < 2; ++i)
    if (stepNames[i]) std::printf(" (%s %.3f s)", stepNames[i], middle(f.steps[i]));
  std::printf("; %lld rows, %.1f disk flushes per 1,000 rows (aim: at most 10); the file's records fnv %016llx\n",
              static_cast<long long>(f.rows), f.rows ? 1000.0 * double(f.syncs) / double(f.rows) : 0.0,
              static_cast<unsigned long long>(f.hash));
  std::printf("  %s: %.3f s; job / that = %.2f (aim: at most %.1f)\n", referenceName, ref, job / ref, aim);
}

// Plays the steps; `mark(i)` in a step list (a C++ step) notes the time at that point.
std::vector<Clock::time_point> playTimed(const std::vector<std::string>& steps) {
  testing::ensureTestApplication();
  std::vector<Clock::time_point> marks(steps.size() + 1);
  testing::Script s;
  for (size_t i = 0; i < steps.size(); ++i) {
    s.call([&marks, i] { marks[i] = Clock::now(); });
    s.steps(steps[i]);
  }
  s.call([&marks, n = steps.size()] { marks[n] = Clock::now(); });
  testing::Transcript t = s.play();
  if (!t.ok) {
    std::fputs(t.text().c_str(), stderr);
    std::exit(1);
  }
  return marks;
}

double between(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void writeParams() { writeFile(files::PARAMTN(), {data::ParamRecord::defaults().raw}); }

// --- 07-Consumption --------------------------------------------------------------------------

constexpr int64_t kDay = 20250715;
constexpr int kProducts = 10000, kStructures = 2000;

void buildProductsAndStructures() {
  std::vector<std::string> products, structures;
  for (int i = 1; i <= kProducts; ++i) {
    data::ProductRecord p = data::ProductRecord::fresh(productCode(i));
    p.setDescric("PRODUTO DE TESTE " + std::to_string(i));
    p.setUnidade("UN");
    p.setTipoprod(i <= kStructures ? "04" : "01");
    products.push_back(p.raw);
  }
  const int inputs = kProducts - kStructures;
  for (int i = 1; i <= kStructures; ++i) {
    data::StructureRecord e = data::StructureRecord::fresh(productCode(i));
    for (int s = 1, slots = 1 + (i * 7) % 10; s <= slots; ++s) {
      e.setCodiprs(s, productCode(kStructures + 1 + (i * 31 + s * 977) % inputs));
      e.setQuantid(s, 250000 + (i * s * 7919) % 4000000);
      e.setPercper(s, (i + s) % 500);
    }
    structures.push_back(e.raw);
  }
  writeFile(files::PRODUTN(), products);
  writeFile(files::ESTRUTN(), structures);
}

// A day of items produced: by the factory ("02", with an order) and by third parties ("04").
void buildDay(int postings) {
  std::vector<std::string> day;
  for (int k = 0; k < postings; ++k) {
    data::PostingRecord r = data::PostingRecord::fresh();
    r.setDatamov(kDay);
    r.setTipomov(k % 5 == 4 ? "04" : "02");
    r.setNumerop(k % 5 == 4 ? "" : std::string("OP").append(zoned(k, 8)));
    r.setCodiprod(productCode(1 + (k * 7) % kStructures));
    if (k % 5 == 4) r.setCodides(productCode(kStructures + 1 + k));  // the key stays unique
    r.setQuantid(10000 + (k * 13) % 990000);
    day.push_back(r.raw);
  }
  std::shuffle(day.begin(), day.end(), std::mt19937(11));
  writeFile(files::MOVIMTN(), day);
}

// The consumption's sums in one statement: the day's "02" and "04" postings whose product is
// registered and has a structure, times each used slot (up to the first free one), the digits
// after the fourth decimal dropped per posting, summed per component and type, with the
// component's description.
using Sums = std::map<std::pair<std::string, std::string>, int64_t>;  // (component, type) -> total

// SQL's substr() of a record field in `area` (SQL counts bytes from 1).
std::string field(const char* area, Field f) {
  return "substr(" + std::string(area) + ", " + std::to_string(f.offset + 1) + ", " + std::to_string(f.width) + ")";
}
// The same of a field of the structure slot numbered by the statement's `i`.
std::string slotField(const char* area, Field f) {
  using data::StructureRecord;
  return "substr(" + std::string(area) + ", " + std::to_string(StructureRecord::slotOffset(1) + f.offset + 1) + " + " +
         std::to_string(StructureRecord::kSlotWidth) + " * (i - 1), " + std::to_string(f.width) + ")";
}

double sqlSums(Sums& sums) {
  using data::PostingRecord;
  using data::StructureRecord;
  const std::string comp = slotField("d", StructureRecord::CODIPRS), type = field("m.data", PostingRecord::TIPOMOV);
  const std::string statement = R"(
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 99),
    est AS MATERIALIZED (SELECT pk AS prod, data AS d,
              (SELECT coalesce(min(i), 100) FROM n
                WHERE rtrim(CAST()" +
                                slotField("data", StructureRecord::CODIPRS) + R"( AS TEXT)) = '') AS free
            FROM e.records),
    slot AS MATERIALIZED (
      SELECT prod, )" + comp + R"( AS comp,
             CAST(CAST()" + slotField("d", StructureRecord::QUANTID) +
                                R"( AS TEXT) AS INTEGER) AS per
      FROM est JOIN n ON n.i < est.free),
    sel AS (SELECT )" + field("m.data", PostingRecord::CODIPROD) +
                                R"( AS prod,
              CASE CAST()" + type +
                                R"( AS TEXT) WHEN '02' THEN '03' ELSE '05' END AS tipo,
              CAST(CAST()" + field("m.data", PostingRecord::QUANTID) +
                                R"( AS TEXT) AS INTEGER) AS q
            FROM records m
            WHERE m.pk >= ?1 AND m.pk < ?2 AND CAST()" +
                                type + R"( AS TEXT) IN ('02', '04')),
    sums AS (SELECT slot.comp AS comp, sel.tipo AS tipo, sum(sel.q * slot.per / 1000000) AS total
             FROM sel JOIN p.records pr ON pr.pk = sel.prod JOIN slot ON slot.prod = sel.prod
             GROUP BY slot.comp, sel.tipo)
    SELECT CAST(comp AS TEXT), tipo, total, coalesce(CAST()" +
                                field("pc.data", data::ProductRecord::DESCRIC) + R"( AS TEXT), '****')
    FROM sums LEFT JOIN p.records pc ON pc.pk = sums.comp ORDER BY comp, tipo)";
  Clock::time_point t0 = Clock::now();
  sqlite3* db = sql::open(dataFilePath("MOVIMTN"), SQLITE_OPEN_READONLY);
  sql::exec(db, "ATTACH '" + dataFilePath("PRODUTN") + "' AS p; ATTACH '" + dataFilePath("ESTRUTN") + "' AS e;");
  sqlite3_stmt* s = sql::prepare(db, statement);
  std::string lo = zoned(kDay, PostingRecord::DATAMOV.width) + "02", hi = zoned(kDay + 1, PostingRecord::DATAMOV.width);
  sql::bind(s, 1, lo, SQLITE_TRANSIENT);
  sql::bind(s, 2, hi, SQLITE_TRANSIENT);
  sums.clear();
  size_t described = 0;
  while (sql::step(s)) {
    sums[{reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
          reinterpret_cast<const char*>(sqlite3_column_text(s, 1))}] = sqlite3_column_int64(s, 2);
    described += size_t(sqlite3_column_bytes(s, 3));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  double t = seconds(t0);
  if (described == 0) std::fprintf(stderr, "the statement summed nothing\n");
  return t;
}

void consumption(int postings) {
  writeParams();
  inChild([&] {
    buildProductsAndStructures();
    buildDay(postings);
  });
  sync();
  const std::string movimtn = dataFilePath("MOVIMTN"), before = movimtn + ".before";
  fs::copy_file(movimtn, before, fs::copy_options::overwrite_existing);
  Figures f;
  std::vector<double> statement, write;
  for (int run = 0; run < g_runs; ++run) {
    fs::copy_file(before, movimtn, fs::copy_options::overwrite_existing);
    Sums sums;
    statement.push_back(sqlSums(sums));
    int64_t syncs = 0;
    std::vector<std::string> steps = {"open 07-Consumption 07-Consumption.DLL\nset Ed_DATAMOV 15072025\n",
                                      "click Bt_OK\n", "answer ok\nclick Bt_GERA\n", "close\n"};
    int64_t syncsBefore = faults::syncs();
    std::vector<Clock::time_point> t = playTimed(steps);
    syncs = faults::syncs() - syncsBefore;
    f.steps[0].push_back(between(t[1], t[2]));
    f.steps[1].push_back(between(t[2], t[3]));
    f.job.push_back(between(t[1], t[3]));
    std::vector<std::string> generated;
    Sums byJob;
    const std::vector<std::string> all = recordsOf(files::MOVIMTN());
    for (const std::string& r : all) {
      data::PostingRecord p;
      p.raw = r;
      if (p.tipomov() != "03" && p.tipomov() != "05") continue;
      generated.push_back(r);
      byJob[{p.codiprod(), p.tipomov()}] = p.quantid();
    }
    if (byJob != sums) {
      std::fprintf(stderr, "the %zu postings generated differ from the statement's %zu sums\n", byJob.size(),
                   sums.size());
      std::exit(1);
    }
    f.hash = fnv(all);
    f.rows = int64_t(generated.size());
    f.syncs = syncs;
    write.push_back(plainWrite(files::MOVIMTN(), before, generated));
  }
  f.reference = statement;
  const char* names[2] = {"load", "generation"};
  std::string what = "07-Consumption, load and generation of a day of " + std::to_string(postings) + " postings";
  print(what.c_str(), f, names, "one SQL statement computing the same sums", postings >= 200000 ? 0.5 : 1.0);
  std::printf("  generation / a plain write of its postings in one transaction (%.3f s) = %.2f (aim: at most 2)\n",
              middle(write), middle(f.steps[1]) / middle(write));
  fs::remove(before);
}

// --- the workbook imports ----------------------------------------------------------------------

struct Import {
  const char* what;
  const char* program;  // "08-Stocktake-Imp-Excel 08-Stocktake.DLL"
  FileDef file;
  std::vector<const char*> heading;
  int rows;
  std::function<void(int, lxw_worksheet*, lxw_row_t)> row;
  // Before each run: the data files as the import finds them.
  std::function<void()> setUp;
};

void workbookImport(const Import& im) {
  writeParams();
  im.setUp();
  const std::string book = driveRoot() + "/import.xlsx";
  writeWorkbook(book, im.heading, im.rows, im.row);
  sync();
  const std::string target = dataFilePath(im.file.assignName), before = target + ".before";
  fs::copy_file(target, before, fs::copy_options::overwrite_existing);
  Figures f;
  std::vector<double> reads, writes, converts;
  for (int run = 0; run < g_runs; ++run) {
    fs::copy_file(before, target, fs::copy_options::overwrite_existing);
    std::vector<std::string> steps = {std::string("open ") + im.program + "\nfile import.xlsx\nclick Bt_Pesq\n",
                                      "click Bt_Conf\n", "answer ok\nclick Bt_IMP\n", "close\n"};
    int64_t syncsBefore = faults::syncs();
    std::vector<Clock::time_point> t = playTimed(steps);
    f.syncs = faults::syncs() - syncsBefore;
    f.steps[0].push_back(between(t[1], t[2]));
    f.steps[1].push_back(between(t[2], t[3]));
    f.job.push_back(between(t[1], t[3]));
    std::vector<std::string> stored = recordsOf(im.file);
    f.hash = fnv(stored);
    f.rows = im.rows;
    reads.push_back(readWorkbook(book));
    converts.push_back(xlsx2csv(book));
    if (converts.back() < 0) {  // a conversion that did not run must not shorten the reference
      std::fprintf(stderr, "xlsx2csv did not convert %s\n", book.c_str());
      std::exit(1);
    }
    writes.push_back(plainWrite(im.file, before, stored));
    f.reference.push_back(converts.back() + writes.back());
  }
  const char* names[2] = {"load", "import"};
  print(im.what, f, names, "a plain write of the same records in one transaction plus xlsx2csv converting the workbook",
        2.0);
  std::printf(
      "  (the plain write %.3f s, %zu records; xlsx2csv %.3f s; our sheet reader reading every cell %.3f s: "
      "job / (plain write + our reader) = %.2f)\n",
      middle(writes), recordsOf(im.file).size(), middle(converts), middle(reads),
      middle(f.job) / (middle(writes) + middle(reads)));
  fs::remove(before);
}

void emptyFile(const FileDef& def) { writeFile(def, {}); }

void stocktakeImport() {
  workbookImport({"08-Stocktake, workbook import of 20,000 inventory rows",
                  "08-Stocktake-Imp-Excel 08-Stocktake.DLL",
                  files::INVENTN(),
                  {"Mês", "Ano", "Código Produto", "Descrição", "Quantidade", "Valor Unitário", "Tipo", "CNPJ"},
                  20000,
                  [](int i, lxw_worksheet* ws, lxw_row_t r) {
                    worksheet_write_number(ws, r, 0, 7, nullptr);
                    worksheet_write_number(ws, r, 1, 2025, nullptr);
                    worksheet_write_string(ws, r, 2, productCode(i).c_str(), nullptr);
                    worksheet_write_string(ws, r, 3, ("PRODUTO " + std::to_string(i)).c_str(), nullptr);
                    worksheet_write_number(ws, r, 4, 1 + (i * 37) % 50000 / 10.0, nullptr);
                    worksheet_write_number(ws, r, 5, (i * 7919) % 900000 / 100.0, nullptr);
                    worksheet_write_number(ws, r, 6, 0, nullptr);
                  },
                  [] { emptyFile(files::INVENTN()); }});
}

void recipesImport() {
  // 2,000 structures of 1 to 9 components (the sheet lists them product by product).
  static std::vector<std::pair<int, int>> rows;  // (product, slot)
  rows.clear();
  for (int p = 1; p <= kStructures; ++p)
    for (int s = 1, n = 1 + (p * 7) % 9; s <= n; ++s) rows.push_back({p, s});
  workbookImport({"04-Recipes, workbook import of 2,000 structures",
                  "04-Recipes-Imp-Excel 04-Recipes.DLL",
                  files::ESTRUTN(),
                  {"Código Produto", "Componente/Insumo", "Quantidade", "Perda"},
                  int(rows.size()),
                  [](int i, lxw_worksheet* ws, lxw_row_t r) {
                    auto [p, s] = rows[size_t(i - 1)];
                    worksheet_write_string(ws, r, 0, productCode(p).c_str(), nullptr);
                    worksheet_write_string(ws, r, 1, productCode(kStructures + 1 + (p * 31 + s * 977) % 8000).c_str(),
                                           nullptr);
                    worksheet_write_number(ws, r, 2, 0.25 + (p * s * 7919) % 4000000 / 1000000.0, nullptr);
                    worksheet_write_string(ws, r, 3, std::to_string((p + s) % 5).c_str(), nullptr);
                  },
                  [] { emptyFile(files::ESTRUTN()); }});
}

void itemsImport() {
  workbookImport({"02-Items, workbook import of 100,000 products",
                  "02-Items-Imp-Excel 02-Items.DLL",
                  files::PRODUTN(),
                  {"Código Produto", "Descrição", "Un", "NCM", "% ICMS", "Tipo", "CEST"},
                  100000,
                  [](int i, lxw_worksheet* ws, lxw_row_t r) {
                    const char* units[] = {"UN", "KG", "PC", "CX"};
                    const double types[] = {0, 1, 4, 7, 99};
                    worksheet_write_string(ws, r, 0, productCode(i).c_str(), nullptr);
                    worksheet_write_string(ws, r, 1, ("Produto de teste número " + std::to_string(i)).c_str(), nullptr);
                    worksheet_write_string(ws, r, 2, units[i % 4], nullptr);
                    worksheet_write_number(ws, r, 3, 73181500 + i % 1000, nullptr);
                    worksheet_write_number(ws, r, 4, (i % 2500) / 100.0, nullptr);
                    worksheet_write_number(ws, r, 5, types[i % 5], nullptr);
                    worksheet_write_string(ws, r, 6, zoned((i * 37) % 9999999, 7).c_str(), nullptr);
                  },
                  [] { emptyFile(files::PRODUTN()); }});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> jobs;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-n" && i + 1 < argc) g_runs = std::max(1, std::atoi(argv[++i]));
    else jobs.push_back(argv[i]);
  }
  if (jobs.empty()) jobs = {"consumption", "stocktake", "recipes", "items"};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("VLM_NO_VIEWER", "1", 1);
  faults::installShim();  // counts the disk flushes; it fails nothing unless armed
  for (const std::string& job : jobs) {
    testing::TempDrive drive(true);
    fs::create_directories(localPath("C:\\VelmorInformatica\\Temp"));
    if (job == "consumption") {
      consumption(20000);
      consumption(200000);
    } else if (job == "stocktake") {
      stocktakeImport();
    } else if (job == "recipes") {
      recipesImport();
    } else if (job == "items") {
      itemsImport();
    } else {
      std::fprintf(stderr, "unknown job %s\n", job.c_str());
      return 2;
    }
    std::fflush(stdout);
  }
  return 0;
}
