// The product import from a workbook at scale: a workbook of product rows (written with
// libxlsxwriter) loaded into the import form's list and imported into PRODUTN, as a user would run
// it, against xlsx2csv converting the same workbook. The aim's figures are of whole processes:
// `tarnel-script` running the import (start-up, load, import, exit) against `xlsx2csv`, and the peak
// memory of that process. The import is then run once more inside this process for the time of each
// step and for the memory the list's own rows hold once the load is done (the workbook closed).
// With two sizes or more it prints how the peak grows per 100,000 rows next to what the list's rows
// hold. The two processes run in turn, several times (the machines are shared and noisy): each
// figure is the median of the runs, with the least; the ratio is taken run by run, the import
// against the xlsx2csv run next to it. Run on a release build:
// bench_import [-n RUNS] [rows ...] (default 5 runs; 100000 400000 rows).
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support.h"
#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/records/records.h"
#include "common/testing/script.h"

namespace {

using vlm::bench::Clock;
using vlm::bench::seconds;

double mib(double bytes) { return bytes / (1024.0 * 1024.0); }

// Bytes this process has in use on its heap now.
double heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd);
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

struct Run {
  double seconds = -1;  // negative: the program could not be run or failed
  double cpu = 0;       // user and system time: steadier than the wall time on a busy machine
  double peakMiB = 0;
};

// A whole process: its wall time and peak resident memory; standard output goes to /dev/null.
Run runProcess(const std::vector<std::string>& argv) {
  std::fflush(stdout);
  Clock::time_point t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  Run r;
  if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
  r.seconds = seconds(t0);
  r.cpu =
      double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.peakMiB = double(usage.ru_maxrss) / 1024.0;
  return r;
}

void emptyProducts() {
  vlm::IndexedFile products(vlm::files::PRODUTN());
  static_cast<void>(products.OpenOutput());
  products.CloseFile();
}

size_t storedProducts() {
  size_t stored = 0;
  vlm::IndexedFile products(vlm::files::PRODUTN());
  static_cast<void>(products.OpenInput());
  std::string area(303, ' ');
  if (products.StartAt(area, vlm::Rel::NotLess).ok())
    while (products.ReadNext(area).ok()) ++stored;
  return stored;
}

const char* kSteps = "open 02-Items-Imp-Excel 02-Items.DLL\nfile produtos.xlsx\nclick Bt_Pesq\n";

// The median and the least of some figures.
struct Spread {
  double median = 0, least = 0;
};

Spread spread(std::vector<double> v) {
  Spread s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.least = v.front();
  s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  return s;
}

struct Figures {
  int rows = 0;
  std::vector<Run> imports, converters;
  double load = 0, store = 0, listMiB = 0;
  Spread of(double Run::*figure, const std::vector<Run>& runs) const {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(r.*figure);
    return spread(v);
  }
  // Run by run, the import against the conversion next to it.
  Spread ratio(double Run::*figure) const {
    std::vector<double> v;
    for (size_t i = 0; i < imports.size() && i < converters.size(); ++i)
      if (converters[i].seconds > 0) v.push_back(imports[i].*figure / converters[i].*figure);
    return spread(v);
  }
};

bool measure(int rows, int runs, const std::string& bin, Figures& f) {
  f.rows = rows;
  vlm::testing::TempDrive drive(true);
  {
    vlm::IndexedFile params(vlm::files::PARAMTN());
    static_cast<void>(params.OpenOutput());
    static_cast<void>(params.WriteRecord(vlm::data::ParamRecord::defaults().raw));
    params.CloseFile();
  }
  emptyProducts();
  std::string workbook = drive.path() + "/produtos.xlsx";
  Clock::time_point t0 = Clock::now();
  std::fflush(stdout);
  // Written by a child, so that the writer's memory does not count in this process.
  pid_t writer = fork();
  if (writer == 0) {
    writeWorkbook(workbook, rows);
    _exit(0);
  }
  int status = 0;
  if (writer < 0 || waitpid(writer, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "cannot write the workbook\n");
    return false;
  }
  std::printf("workbook: %d rows, %.1f MiB, written in %.2f s\n", rows,
              mib(double(std::filesystem::file_size(workbook))), seconds(t0));

  std::string script = drive.path() + "/import.script";
  std::ofstream(script) << kSteps << "click Bt_Conf\nanswer ok\nclick Bt_IMP\n";
  setenv("VLM_PLUGIN_DIR", bin.c_str(), 0);
  for (int i = 0; i < runs; ++i) {
    emptyProducts();
    Run import = runProcess({bin + "/tarnel-script", script});
    if (import.seconds < 0 || storedProducts() != size_t(rows)) {
      std::fprintf(stderr, "the import by tarnel-script failed\n");
      return false;
    }
    f.imports.push_back(import);
    Run converter = runProcess({"xlsx2csv", workbook, drive.path() + "/produtos.csv"});
    if (converter.seconds > 0) f.converters.push_back(converter);
  }

  emptyProducts();
  vlm::testing::ensureTestApplication();
  Clock::time_point start, loaded, imported;
  double heapBefore = 0, heapAfter = 0;
  vlm::testing::Script s;
  s.steps(kSteps);
  s.call([&] {
    malloc_trim(0);
    heapBefore = heapInUse();
    start = Clock::now();
  });
  s.steps("click Bt_Conf\n");
  s.call([&] {
    loaded = Clock::now();
    heapAfter = heapInUse();
  });
  s.steps("answer ok\nclick Bt_IMP\n");
  s.call([&] { imported = Clock::now(); });
  vlm::testing::Transcript t = s.play();
  if (!t.ok || storedProducts() != size_t(rows)) {
    std::fputs(t.text().c_str(), stderr);
    return false;
  }
  f.load = std::chrono::duration<double>(loaded - start).count();
  f.store = std::chrono::duration<double>(imported - loaded).count();
  f.listMiB = mib(heapAfter - heapBefore);
  malloc_trim(0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-n" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {100000, 400000};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("VLM_NO_VIEWER", "1", 1);
  const std::string bin = std::filesystem::canonical("/proc/self/exe").parent_path().string();
  std::vector<Figures> all;
  for (int rows : sizes) {
    Figures f;
    if (!measure(rows, runs, bin, f)) return 1;
    Spread wall = f.of(&Run::seconds, f.imports), cpu = f.of(&Run::cpu, f.imports);
    Spread peak = f.of(&Run::peakMiB, f.imports);
    std::printf(
        "  whole import (tarnel-script), %d runs, median (least): %.2f s (%.2f), cpu %.2f s (%.2f), "
        "%.0f rows/s, peak memory %.1f MiB\n",
        runs, wall.median, wall.least, cpu.median, cpu.least, rows / wall.median, peak.median);
    if (!f.converters.empty()) {
      Spread cw = f.of(&Run::seconds, f.converters), cc = f.of(&Run::cpu, f.converters);
      Spread rw = f.ratio(&Run::seconds), rc = f.ratio(&Run::cpu);
      std::printf("  xlsx2csv, %zu runs: %.2f s (%.2f), cpu %.2f s (%.2f)\n", f.converters.size(), cw.median, cw.least,
                  cc.median, cc.least);
      std::printf("  import / xlsx2csv, run by run, median (least): %.2f (%.2f), cpu %.2f (%.2f)\n", rw.median,
                  rw.least, rc.median, rc.least);
    } else {
      std::printf("  xlsx2csv: not available\n");
    }
    std::printf(
        "  in this process: load into the list %.2f s, import into PRODUTN %.2f s; the list's rows hold %.1f MiB\n",
        f.load, f.store, f.listMiB);
    all.push_back(f);
  }
  for (size_t i = 1; i < all.size(); ++i) {
    double per = 100000.0 / double(all[i].rows - all[0].rows);
    double grown = all[i].of(&Run::peakMiB, all[i].imports).median - all[0].of(&Run::peakMiB, all[0].imports).median;
    std::printf("from %d to %d rows, per 100,000 rows: peak memory +%.1f MiB, the list's rows +%.1f MiB\n", all[0].rows,
                all[i].rows, grown * per, (all[i].listMiB - all[0].listMiB) * per);
  }
  return 0;
}
