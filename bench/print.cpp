// The print path at scale, as a user meets it: the product listing of 10,000 products and the
// postings report of a month of 200,000 postings, each printed to PDF through its form (the
// script driver, offscreen), each in a child process of its own so that its peak memory is its
// own. Prints one line per report: pages, seconds, pages per second, peak memory, PDF size.
// `bench/print.sh` runs this program as built from the tree and from a reference commit.
// Usage: bench_print [products] [postings] [folder to keep the PDFs in]
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/support.h"
#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/data/postingrecord.h"
#include "common/data/productrecord.h"
#include "common/print/pdf_text.h"
#include "common/records/paths.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "common/text/text.h"

namespace {

using vlm::bench::Clock;
using vlm::bench::seconds;

bool write(const vlm::FileDef& def, int count, const std::function<std::string(int)>& record) {
  vlm::IndexedFile f(def);
  if (!f.OpenOutput().ok()) return false;
  for (int i = 0; i < count; ++i)
    if (!f.WriteRecord(record(i)).ok()) return false;
  return f.CloseFile().ok();
}

std::string code(int i) { return "P" + vlm::padLeft(std::to_string(i + 1), 7, '0'); }

// PARAMTN, `products` products and `postings` postings spread over March 2024, written through
// the record layer as the registers write them.
bool buildMonth(int products, int postings) {
  vlm::data::ParamRecord p = vlm::data::ParamRecord::defaults();
  p.setRazasoc(vlm::cp1252("INDÚSTRIA DE ALIMENTOS AÇAÍ DO NORTE LTDA"));
  p.setDatasis("31032024");
  if (!write(vlm::files::PARAMTN(), 1, [&](int) { return p.raw; })) return false;
  const char* units[] = {"UN", "KG", "PC", "CX"};
  const char* types[] = {"00", "01", "04", "07", "99"};
  if (!write(vlm::files::PRODUTN(), products, [&](int i) {
        vlm::data::ProductRecord r = vlm::data::ProductRecord::fresh(code(i));
        r.setDescric(vlm::cp1252("Farinha de mandioca torrada nº ") + std::to_string(i + 1));
        r.setUnidade(units[i % 4]);
        r.setTipoprod(types[i % 5]);
        r.setCodincm(11062000 + i % 100);
        r.setAliqicm(i % 2 ? 1800 : 700);
        return r.raw;
      }))
    return false;
  const int perDay = (postings + 30) / 31;
  const char* movements[] = {"01", "02", "03", "03", "05"};
  return write(vlm::files::MOVIMTN(), postings, [&](int i) {
    vlm::data::PostingRecord m = vlm::data::PostingRecord::fresh();
    m.setDatamov(20240301 + i / perDay);
    const int kind = i % 5;
    m.setTipomov(movements[kind]);
    m.setNumerop("OP" + std::to_string(i));  // unique: the keys never repeat
    m.setCodiprod(code(i % products));
    if (kind == 0) m.setCodides(code((i * 7 + 1) % products));
    m.setQuantid(int64_t(i % 100000) * 1250 + 1);
    return m.raw;
  });
}

struct Run {
  const char* name;
  const char* steps;  // the steps up to the click that prints
  const char* click;
  const char* pdf;
};

// Plays one report in this (child) process; prints its line; exit status 0 when it printed.
int playReport(const Run& run) {
  vlm::testing::ensureTestApplication();
  Clock::time_point start;
  double elapsed = 0;
  vlm::testing::Script s;
  s.steps(run.steps);
  s.call([&] { start = Clock::now(); });
  s.steps(run.click);
  s.call([&] { elapsed = seconds(start); });
  vlm::testing::Transcript t = s.play();
  const std::string pdf = vlm::localPath(run.pdf);
  const int pages = std::atoi(vlm::print::pdfInfo(pdf, "Pages").c_str());
  if (!t.ok || pages == 0) {
    std::fprintf(stderr, "%s: nothing printed\n%s", run.name, t.text().c_str());
    return 1;
  }
  std::printf("%-16s %6d pages %8.3f s %9.1f pages/s  peak %7.1f MiB  PDF %8.1f KiB\n", run.name, pages, elapsed,
              pages / elapsed, vlm::bench::peakMiB(), double(std::filesystem::file_size(pdf)) / 1024.0);
  std::fflush(stdout);
  if (const char* keep = std::getenv("BENCH_PRINT_KEEP"))
    std::filesystem::copy_file(pdf, std::filesystem::path(keep) / (std::string(run.name) + ".pdf"),
                               std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(pdf);
  return 0;
}

int inChild(const Run& run) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) _exit(playReport(run));
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int products = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int postings = argc > 2 ? std::atoi(argv[2]) : 200000;
  if (argc > 3) setenv("BENCH_PRINT_KEEP", std::filesystem::absolute(argv[3]).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("VLM_NO_VIEWER", "1", 1);
  vlm::testing::TempDrive drive(true);
  std::filesystem::create_directories(drive.path() + "/VelmorInformatica/Temp");
  const Clock::time_point built = Clock::now();
  if (!buildMonth(products, postings)) {
    std::fprintf(stderr, "cannot build the data files\n");
    return 1;
  }
  std::printf("data: %d products, %d postings in 03/2024, written in %.1f s\n", products, postings, seconds(built));
  const Run runs[] = {
      {"product listing", "open 02-Items-Lis 02-Items.DLL\n", "click Bt_Imprimir\n",
       "C:\\VelmorInformatica\\Temp\\F020000.PDF"},
      {"postings, 3 days",
       "open 06-Postings-Lis 06-Postings.DLL\nset Ed_DATAINI 01/03/2024\nset Ed_DATAFIN 03/03/2024\n",
       "click CmCommand4\n", "C:\\VelmorInformatica\\Temp\\F060000.PDF"},
      {"postings, month",
       "open 06-Postings-Lis 06-Postings.DLL\nset Ed_DATAINI 01/03/2024\nset Ed_DATAFIN 31/03/2024\n",
       "click CmCommand4\n", "C:\\VelmorInformatica\\Temp\\F060000.PDF"},
  };
  int failed = 0;
  for (const Run& r : runs) failed += inChild(r) != 0;
  return failed ? 1 : 0;
}
