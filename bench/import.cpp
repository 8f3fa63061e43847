// The product import from a workbook at scale: a workbook of 100,000 product rows (written with
// libxlsxwriter) loaded into the import form's list and imported into PRODUTN, as a user would run
// it, against xlsx2csv converting the same workbook. Prints rows per second, the peak memory, and
// the ratio of the import's time to xlsx2csv's. Usage: bench_import [rows]
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/data/datafiles.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "common/data/paramrecord.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Peak resident memory of this process so far, in MiB.
double peakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

void writeWorkbook(const std::string& path, int rows) {
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Produtos");
  const char* heading[] = {"Código Produto", "Descrição", "Un", "NCM", "% ICMS", "Tipo", "CEST"};
  for (int c = 0; c < 7; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), heading[c], nullptr);
  const char* units[] = {"UN", "KG", "PC", "CX"};
  const double types[] = {0, 1, 4, 7, 99};
  char code[32], desc[64], cest[16];
  for (int i = 1; i <= rows; ++i) {
    lxw_row_t r = lxw_row_t(i);
    std::snprintf(code, sizeof code, "P%07d", i);
    std::snprintf(desc, sizeof desc, "Produto de teste número %d", i);
    std::snprintf(cest, sizeof cest, "%07d", (i * 37) % 9999999);
    worksheet_write_string(ws, r, 0, code, nullptr);
    worksheet_write_string(ws, r, 1, desc, nullptr);
    worksheet_write_string(ws, r, 2, units[i % 4], nullptr);
    worksheet_write_number(ws, r, 3, 73181500 + i % 1000, nullptr);
    worksheet_write_number(ws, r, 4, (i % 2500) / 100.0, nullptr);
    worksheet_write_number(ws, r, 5, types[i % 5], nullptr);
    worksheet_write_string(ws, r, 6, cest, nullptr);
  }
  workbook_close(wb);
}

// Wall time of `xlsx2csv workbook out.csv`, or a negative value when it cannot be run.
double xlsx2csvSeconds(const std::string& workbook, const std::string& csv) {
  Clock::time_point t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execlp("xlsx2csv", "xlsx2csv", workbook.c_str(), csv.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return seconds(t0);
}

}  // namespace

int main(int argc, char** argv) {
  int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("VLM_NO_VIEWER", "1", 1);
  vlm::testing::TempDrive drive(true);
  {
    vlm::IndexedFile params(vlm::files::PARAMTN());
    params.OpenOutput();
    params.WriteRecord(vlm::settings::ParamRecord::defaults().raw);
    params.CloseFile();
    vlm::IndexedFile products(vlm::files::PRODUTN());
    products.OpenOutput();
    products.CloseFile();
  }
  std::string workbook = drive.path() + "/produtos.xlsx";
  Clock::time_point t0 = Clock::now();
  // Written by a child, so that the writer's memory does not count in the import's peak.
  pid_t writer = fork();
  if (writer == 0) {
    writeWorkbook(workbook, rows);
    _exit(0);
  }
  int status = 0;
  if (writer < 0 || waitpid(writer, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "cannot write the workbook\n");
    return 1;
  }
  std::printf("workbook: %d rows, %.1f MiB, written in %.2f s\n", rows,
              double(std::filesystem::file_size(workbook)) / (1024.0 * 1024.0), seconds(t0));

  double converter = xlsx2csvSeconds(workbook, drive.path() + "/produtos.csv");

  vlm::testing::ensureTestApplication();
  double before = peakMiB();
  Clock::time_point start, loaded, imported;
  vlm::testing::Script s;
  s.steps("open 02-Items-Imp-Excel 02-Items.DLL\nfile produtos.xlsx\nclick Bt_Pesq\n");
  s.call([&] { start = Clock::now(); });
  s.steps("click Bt_Conf\n");
  s.call([&] { loaded = Clock::now(); });
  s.steps("answer ok\nclick Bt_IMP\n");
  s.call([&] { imported = Clock::now(); });
  vlm::testing::Transcript t = s.play();
  if (!t.ok) {
    std::fputs(t.text().c_str(), stderr);
    return 1;
  }
  double load = std::chrono::duration<double>(loaded - start).count();
  double store = std::chrono::duration<double>(imported - loaded).count();
  double total = load + store;
  size_t stored = 0;
  {
    vlm::IndexedFile products(vlm::files::PRODUTN());
    products.OpenInput();
    std::string area(303, ' ');
    if (products.StartAt(area, vlm::Rel::NotLess) == "00")
      while (products.ReadNext(area).ok()) ++stored;
  }
  std::printf("load into the list: %.2f s (%.0f rows/s)\n", load, rows / load);
  std::printf("import into PRODUTN: %.2f s (%.0f rows/s), %zu records on file\n", store, rows / store, stored);
  std::printf("whole import: %.2f s, %.0f rows/s\n", total, rows / total);
  std::printf("peak memory: %.1f MiB (%.1f MiB before the import form opened)\n", peakMiB(), before);
  if (converter > 0)
    std::printf("xlsx2csv: %.2f s; import / xlsx2csv = %.2f (load alone %.2f)\n", converter, total / converter,
                load / converter);
  else
    std::printf("xlsx2csv: not available\n");
  return stored == size_t(rows) ? 0 : 1;
}
