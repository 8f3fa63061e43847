// The readers of outside bytes on hostile files, each read in a process of its own through what
// the imports call (the workbook open of the spreadsheet control, the SPED import's line reads and
// field splits, the print settings read): for each file its size, the outcome, the peak memory of
// the whole process and the time. Aim: a refusal (or a read) within seconds and 512 MiB.
//   bench_hostile [folder]   (default: a temporary folder, removed at the end)
// Run it on a release build: figures of a sanitizer build mean nothing.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/print/print.h"
#include "common/records/seqfiles.h"
#include "common/sheet/sheet.h"
#include "common/sheet/tests/builders.h"
#include "modules/stocktake/spedin.h"

namespace fs = std::filesystem;
using namespace vlm::sheet::test;

namespace {

// ---- the readers, as the child process runs them ----

int readWorkbook(const std::string& path) {
  std::string error;
  auto wb = vlm::Workbook::open(path, 1, &error);
  if (!wb) {
    std::printf("refused: %s\n", error.c_str());
    return 0;
  }
  // As an import reads: rows from 2 on, until column A is empty.
  size_t bytes = 0;
  int row = 2;
  for (; row <= wb->lastRow() && !wb->cellText(row, 1).empty(); ++row)
    for (int c = 1; c <= 7; ++c) bytes += wb->cellText(row, c).size() + size_t(wb->cellValue(row, c) != 0);
  std::printf("opened: %d rows read, %zu bytes of text\n", row - 2, bytes);
  return 0;
}

int readSped(const std::string& path) {
  vlm::LineFile txt(path);
  vlm::Status st = txt.OpenInput();
  if (!st.ok()) {
    std::printf("refused: open %s\n", st.str().c_str());
    return 0;
  }
  std::string line;
  size_t lines = 0;
  while ((st = txt.ReadLine(line)).ok()) {
    ++lines;
    std::string_view reg = vlm::stocktake::spedin::registerOf(line);
    if (reg == "0200") (void)vlm::stocktake::spedin::product0200(line);
    if (reg == "K200") (void)vlm::stocktake::spedin::stockK200(line);
  }
  if (st.atEnd()) std::printf("read: %zu lines\n", lines);
  else std::printf("refused: read %s after %zu lines\n", st.str().c_str(), lines);
  return 0;
}

int readSettings(const std::string& drive) {
  setenv("VELMOR_DRIVE", drive.c_str(), 1);
  vlm::PrintSettings s = vlm::readPrintSettings();
  std::printf("settings: PREVIEW \"%s\" (\"3\" is the default)\n", s.preview.c_str());
  return 0;
}

// ---- the hostile files ----

std::string writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string repeat(std::string_view piece, size_t bytes) {
  std::string s;
  s.reserve(bytes + piece.size());
  while (s.size() < bytes) s.append(piece);
  return s;
}

std::string utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  out.reserve(2 * ascii.size() + 2);
  for (char c : ascii) out += {c, '\0'};
  return out;
}

// Elements opened and never closed, in a sheet part that goes to the streaming reader.
std::string deepSheet(const std::string& path, size_t bytes, bool wide) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"" + std::string(wide ? "UTF-16" : "ISO-8859-1") + "\"?>" +
                    kSheetHead + repeat("<a>", bytes);
  return writeZip(path, workbookParts(wide ? utf16(xml) : xml));
}

// One cell (or shared text) of runs adding up to `bytes`.
std::string longText(const std::string& path, size_t bytes, bool shared) {
  const std::string runs = repeat("<r><t>" + std::string(65000, 'a') + "</t></r>", bytes);
  if (shared)
    return writeZip(
        path, workbookParts(kSheetHead + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>" + kSheetTail,
                            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si>" + runs +
                                "</si></sst>"));
  return writeZip(path, workbookParts(kSheetHead + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is>" + runs +
                                      "</is></c></row>" + kSheetTail));
}

// A central directory of `entries` entries (no entry's data: the directory alone is what libzip
// reads first), with the zip64 records its count needs.
std::string manyEntries(const std::string& path, uint64_t entries) {
  std::string local;  // one entry's header, so that the file opens as a zip does
  put32(local, 0x04034b50);
  put16(local, 20);
  local += std::string(22, '\0');  // flags, method, time, date, CRC, sizes
  put16(local, 1);
  put16(local, 0);
  local += 'a';
  std::string cd;
  cd.reserve(size_t(entries) * 47);
  for (uint64_t i = 0; i < entries; ++i) {
    put32(cd, 0x02014b50);
    put16(cd, 45);
    put16(cd, 45);
    cd += std::string(16, '\0');  // flags, method, time, date, CRC, sizes: all 0
    put32(cd, 0);
    put16(cd, 1);  // name length
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, 0);
    put32(cd, 0);
    put32(cd, 0);  // local header offset
    cd += char('a' + i % 26);
  }
  std::string z = local + cd;
  const uint64_t eocd64 = z.size();
  put32(z, 0x06064b50);
  put32(z, 44);
  put32(z, 0);
  put16(z, 45);
  put16(z, 45);
  put32(z, 0);
  put32(z, 0);
  for (uint64_t v : {entries, entries, uint64_t(cd.size()), uint64_t(local.size())}) {
    put32(z, uint32_t(v));
    put32(z, uint32_t(v >> 32));
  }
  put32(z, 0x07064b50);
  put32(z, 0);
  put32(z, uint32_t(eocd64));
  put32(z, uint32_t(eocd64 >> 32));
  put32(z, 1);
  put32(z, 0x06054b50);
  put32(z, 0);
  put16(z, 0xFFFF);
  put16(z, 0xFFFF);
  put32(z, 0xFFFFFFFF);
  put32(z, 0xFFFFFFFF);
  put16(z, 0);
  return writeFile(path, z);
}

// An .xls whose globals list `sheets` sheets, each BOUNDSHEET as short as a record goes.
std::string manySheets(const std::string& path, size_t sheets) {
  std::string bof;
  put16(bof, 0x0600);
  put16(bof, 5);
  bof += std::string(12, '\0');
  std::string s = biffRecord(0x0809, bof);
  const std::string record = biffRecord(0x0085, std::string(6, '\0'));
  s.reserve(sheets * record.size() + 64);
  for (size_t i = 0; i < sheets; ++i) s += record;
  s += biffRecord(0x000A, "");
  return writeFile(path, compoundFile(std::move(s)));
}

struct Case {
  const char* what;
  const char* kind;  // sheet, sped, settings
  std::function<std::string(const std::string& folder)> make;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--read") == 0) {
    const std::string kind = argv[2];
    if (kind == "sheet") return readWorkbook(argv[3]);
    if (kind == "sped") return readSped(argv[3]);
    return readSettings(argv[3]);
  }
  const bool temporary = argc < 2;
  std::string folder = temporary ? "" : argv[1];
  if (temporary) {
    char tmpl[] = "/tmp/vlm-hostile-XXXXXX";
    folder = mkdtemp(tmpl);
  }
  fs::create_directories(folder);

  const std::vector<Case> cases = {
      {"Latin-1 sheet, 25 KB of unclosed elements", "sheet",
       [](auto& f) { return deepSheet(f + "/deep25.xlsx", 25'000, false); }},
      {"Latin-1 sheet, 95 KB of unclosed elements", "sheet",
       [](auto& f) { return deepSheet(f + "/deep95.xlsx", 95'000, false); }},
      {"UTF-16 sheet, 95 KB of unclosed elements", "sheet",
       [](auto& f) { return deepSheet(f + "/deep16.xlsx", 95'000, true); }},
      {"one inline cell of 250 MB of runs", "sheet",
       [](auto& f) { return longText(f + "/text.xlsx", 250'000'000, false); }},
      {"one shared text of 250 MB of runs", "sheet",
       [](auto& f) { return longText(f + "/shared.xlsx", 250'000'000, true); }},
      {"zip directory of 4 million entries", "sheet",
       [](auto& f) { return manyEntries(f + "/entries.xlsx", 4'000'000); }},
      {".xls of 20 million BOUNDSHEET records", "sheet",
       [](auto& f) { return manySheets(f + "/sheets.xls", 20'000'000); }},
      {"SPED file of 1 GiB without a line end", "sped",
       [](auto& f) {
         const std::string path = f + "/noend.txt";
         std::ofstream out(path, std::ios::binary);
         const std::string chunk(1 << 20, 'x');
         for (int i = 0; i < 1024; ++i) out << chunk;
         return path;
       }},
      {"SPED 0200 line of 50 million \"|\"", "sped",
       [](auto& f) { return writeFile(f + "/bars.txt", "|0200|P001" + std::string(50'000'000, '|') + "\r\n"); }},
      {"SPED 0200 line of 1 MiB of \"|\" (under the cap)", "sped",
       [](auto& f) { return writeFile(f + "/bars1.txt", "|0200|P001" + std::string((1 << 20) - 10, '|') + "\r\n"); }},
      {"FORMPRT.PRT of 200 MB", "settings",
       [](auto& f) {
         fs::create_directories(f + "/drive/VelmorInformatica/Temp");
         writeFile(f + "/drive/VelmorInformatica/Temp/FORMPRT.PRT",
                   "PREVIEW       2\r\n" + repeat("* comment line\r\n", 200'000'000));
         return f + "/drive";
       }},
  };

  std::printf("%-45s %10s %9s %7s  %s\n", "hostile file", "file MB", "peak MiB", "s", "outcome");
  for (const Case& c : cases) {
    const std::string path = c.make(folder);
    const uintmax_t size =
        fs::is_directory(path) ? fs::file_size(path + "/VelmorInformatica/Temp/FORMPRT.PRT") : fs::file_size(path);
    int pipe[2];
    if (::pipe(pipe) != 0) return 1;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      ::dup2(pipe[1], 1);
      ::close(pipe[0]);
      ::execl("/proc/self/exe", argv[0], "--read", c.kind, path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(pipe[1]);
    std::string outcome;
    char buf[512];
    for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;) outcome.append(buf, size_t(n));
    ::close(pipe[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    while (!outcome.empty() && outcome.back() == '\n') outcome.pop_back();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      outcome += " [the reader died: status " + std::to_string(status) + "]";
    std::printf("%-45s %10.2f %9.1f %7.2f  %s\n", c.what, double(size) / 1e6, double(usage.ru_maxrss) / 1024.0, secs,
                outcome.c_str());
    std::fflush(stdout);
    fs::remove_all(path);
  }
  if (temporary) fs::remove_all(folder);
  return 0;
}
