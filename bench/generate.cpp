// The month's work at scale. A month built through the record layer (10,000 products, 2,000
// structures, 200,000 postings, 10,000 inventory rows; times N with an argument) is generated as
// the form runs it (0200, 0210 and block H ticked, the writer into the month's file) against a raw
// read of every row of the seven files in the same run. Prints the times, their ratio and the peak
// memory. (The long jobs of the other forms have bench_jobs.)
// Usage: bench_generate [times]; BENCH_DRIVE=folder keeps the drive root there.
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
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/checkedsql.h"
#include "bench/support.h"
#include "common/data/datafiles.h"
#include "common/records/paths.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "common/text/text.h"
#include "modules/generator/spedout.h"
#include "modules/generator/writer.h"

namespace {

using namespace vlm;
using namespace vlm::bench;

constexpr int64_t kAno = 2025, kMes = 7, kDays = 31;
const char* const kUnits[] = {"UN", "KG", "PC", "CX", "MT", "LT", "M2", "M3", "PR", "JG",
                              "RL", "FD", "SC", "TB", "GL", "BD", "CJ", "DZ", "KT", "TO"};

// The sizes of the month; `times` multiplies each.
struct Month {
  int products, structures, postings, inventory, participants;
  explicit Month(int times)
      : products(10000 * times),
        structures(2000 * times),
        postings(200000 * times),
        inventory(10000 * times),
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
  data::ParamRecord p = data::ParamRecord::defaults();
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
    data::UnitRecord r;
    r.setCodiunid(std::string(u) + " ");
    r.setDescric(std::string("UNIDADE ") + u);
    units.push_back(r.raw);
  }
  writeFile(files::UNIDATN(), units);

  std::vector<std::string> products;
  const char* inputTypes[] = {"01", "01", "01", "02", "03", "00", "07", "10", "09", "99"};
  for (int i = 1; i <= m.products; ++i) {
    data::ProductRecord p = data::ProductRecord::fresh(productCode(i));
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
    data::StructureRecord e = data::StructureRecord::fresh(productCode(i));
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
    data::ParticipantRecord r = data::ParticipantRecord::fresh();
    r.setChave(data::ParticipantRecord::keyOf('J', cnpjOf(i)));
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
    data::InventoryRecord r = data::InventoryRecord::fresh(kAno, kMes, tipo, product, owner);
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
    data::PostingRecord r = data::PostingRecord::fresh();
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
  data::ParamRecord params;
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
  generator::spedout::SpedFile tarnel;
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
    sqlite3* db = sql::open(dataFilePath(name), SQLITE_OPEN_READONLY);
    sqlite3_stmt* s = sql::prepare(db, "SELECT * FROM records");
    while (sql::step(s)) {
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

}  // namespace

int main(int argc, char** argv) {
  const int times = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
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

  {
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
    std::printf(
        "generation: %.3f s (middle of three; first %.3f s), %s, %zu bytes (fnv %016llx), %zu problems "
        "(fnv %016llx)%s\n",
        runs[1], g.seconds, g.outcome.end == generator::Outcome::End::Complete ? "complete" : "NOT complete",
        bytes.size(), static_cast<unsigned long long>(fnv(bytes)), g.outcome.problems.size(),
        static_cast<unsigned long long>(problems), same ? "" : ", the runs DIFFER");
    std::printf("raw read of the seven files: %.3f s (%lld rows; middle of three)\n", raw,
                static_cast<long long>(rows));
    std::printf("generation / raw read = %.1f (aim: at most 3)\n", runs[1] / raw);
    std::printf("peak memory of the generation: %.1f MiB (%.1f MiB before it)\n", peak, before);
    return g.outcome.end == generator::Outcome::End::Complete && same ? 0 : 1;
  }
}
