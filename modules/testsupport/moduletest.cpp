/*
 * Prepares what a module test needs and reads back what the module did. A test writes record files
 * and workbooks under the drive root, plays script steps against a form, then compares the
 * transcript's lines or the rows of the database. Two helpers fork a child: one runs a body to its
 * end and returns its status, the other parks a child that holds a record lock. Both must fork
 * while the process has a single thread. A record file or workbook that cannot be made is thrown,
 * so the test stops at the cause.
 */
#include "modules/testsupport/moduletest.h"

#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "common/data/paramrecord.h"
#include "common/forms/app.h"
#include "common/records/paths.h"
#include "common/text/text.h"

namespace vlm::moduletest {

namespace {

// A fork copies only the calling thread: a lock another thread held at that moment (the
// allocator's, say) stays held in the child for ever. Forking tests therefore insist on being the
// only thread.
void forkAlone(const char* who) {
  std::ifstream status("/proc/self/status");
  std::string line;
  // stoi skips the blank before the count. Where the status file cannot be read the loop does not
  // run and nothing is thrown.
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0 && std::stoi(line.substr(8)) != 1)
      throw std::logic_error(std::string(who) + ": the process has other threads to fork with (" + line + ")");
}

}  // namespace

int inChild(const std::function<int()>& body) {
  forkAlone("inChild");
  // Text still in stdio buffers would be copied into the child and written twice, once by each
  // process.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Stays 1 when the body throws, so an exception reads as a failed run.
    int code = 1;
    try {
      code = body();
    } catch (...) {}
    // _exit runs no exit handlers or static destructors of the copied process and flushes nothing,
    // hence the flush by hand.
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) < 0) return -1;
  // A child ended by SIGKILL, signal 9, gives 137; the -1 above stands for a fork or wait that
  // failed.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// The child reports over a pipe, so the constructor returns once the lock stands and not merely
// once the child exists.
HolderProcess::HolderProcess(const FileDef& def, const std::string& key) {
  int ready[2];
  forkAlone("HolderProcess");
  if (::pipe(ready) != 0) throw std::runtime_error("no pipe for the holder");
  std::fflush(nullptr);
  m_pid = ::fork();
  if (m_pid == 0) {
    IndexedFile f(def);
    std::string area = key;
    area.resize(def.recordLength, ' ');
    const char ok = f.OpenUpdate() == "00" && f.ReadByKey(area) == "00" ? '1' : '0';
    flushRecordFiles();  // its event ends: the lock stands on the lock file for every reader
    (void)!::write(ready[1], &ok, 1);
    // The child stays in this loop, keeping f open and the lock with it, until the destructor's
    // signal ends it.
    for (;;) ::pause();
  }
  char ok = 0;
  const bool told = m_pid > 0 && ::read(ready[0], &ok, 1) == 1;
  ::close(ready[0]);
  ::close(ready[1]);
  if (!told || ok != '1') {
    // A constructor that throws gets no destructor call, so the child is killed and reaped by hand
    // here.
    this->~HolderProcess();
    throw std::runtime_error("the holder could not read " + def.assignName + " for update");
  }
}

// Waiting after the kill means the child is gone, not merely signalled, when this returns.
HolderProcess::~HolderProcess() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
  m_pid = 0;
}

namespace fs = std::filesystem;

std::string companyParams() {
  data::ParamRecord p = data::ParamRecord::defaults();
  p.setRazasoc("VELMOR TESTE LTDA");
  p.setDatasis("15032024");
  return p.raw;
}

void makeWorkFolder() { fs::create_directories(driveRoot() + "/VelmorInformatica/Temp"); }

void usePlugins(const std::string& root, std::initializer_list<std::string_view> fromBuild,
                std::initializer_list<std::string_view> standIns) {
  // The build's plug-in folder, before any test pointed VLM_PLUGIN_DIR elsewhere.
  static const std::string bin = forms::pluginDir();
  const fs::path plugins = fs::path(root) / "plugins";
  fs::create_directories(plugins);
  // create_symlink throws when the link exists, so a second call with the same names needs another
  // root.
  for (std::string_view name : fromBuild) fs::create_symlink(fs::path(bin) / name, plugins / name);
  for (std::string_view path : standIns) {
    const fs::path target(path);
    // A relative target would be resolved from the plugins folder, where the link sits, not from
    // the current one.
    fs::create_symlink(target, plugins / target.filename());
  }
  setenv("VLM_PLUGIN_DIR", plugins.c_str(), 1);
}

std::string tablesStandInDir() { return VLM_TABLES_STANDIN_DIR; }

void writeRecords(const FileDef& def, const std::vector<std::string>& records, const std::string& systemPath) {
  IndexedFile f = systemPath.empty() ? IndexedFile(def) : IndexedFile(def, systemPath);
  if (!f.OpenOutput().ok()) throw std::runtime_error("cannot create " + def.assignName);
  for (const std::string& r : records)
    if (!f.WriteRecord(r).ok()) throw std::runtime_error("cannot write " + def.assignName);
  f.CloseFile();
}

Lines recordsOnFile(const FileDef& def, const std::string& systemPath) {
  Lines out;
  const std::string path = systemPath.empty() ? dataFilePath(def.assignName) : localPath(systemPath);
  sqlite3* db = nullptr;
  // Opened without the create flag, so looking for a missing file does not make one.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return out;
  }
  // Waits up to five seconds for a writer instead of failing at once.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "select data from records order by pk", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW)
      out.emplace_back(static_cast<const char*>(sqlite3_column_blob(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

bool listed(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

Lines play(testing::Script& s) {
  testing::Transcript t = s.play();
  if (getenv("VLM_TEST_TRACE")) std::fputs(t.text().c_str(), stderr);
  return t.lines;
}

Lines play(std::string_view steps) {
  testing::Script s;
  s.steps(steps);
  return play(s);
}

Lines only(const Lines& lines, std::initializer_list<std::string_view> prefixes) {
  Lines out;
  for (const std::string& l : lines)
    for (std::string_view p : prefixes)
      if (l.compare(0, p.size(), p) == 0) {
        out.push_back(l);
        // Stops a line that matches two prefixes, say "row" and "row L", from being listed twice.
        break;
      }
  return out;
}

Lines only(const testing::Transcript& t, std::initializer_list<std::string_view> prefixes) {
  return only(t.lines, prefixes);
}

std::string row(const char* list, int n, const std::vector<std::string>& cells) {
  std::string s = std::string("row ") + list + " " + std::to_string(n);
  for (const std::string& c : cells) s += " \"" + c + "\"";
  return s;
}

Cell txt(std::string s) { return Cell{std::move(s), false, 0, ""}; }
Cell num(double v, std::string format) { return Cell{"", true, v, std::move(format)}; }

namespace {

// Writes the heading and the rows that `next` gives (false once there are no more) to `name`.
std::string writeRows(const std::string& name, const char* sheet, std::initializer_list<const char*> heading,
                      bool constantMemory, const std::function<bool(std::vector<Cell>&)>& next) {
  const fs::path path = fs::path(driveRoot()) / name;
  fs::create_directories(path.parent_path());
  lxw_workbook_options options{};
  // In constant memory libxlsxwriter lets go of a row when a later one begins, so cells must come
  // row by row from the top, as the loop below gives them.
  options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
  if (!wb) throw std::runtime_error("cannot create " + path.string());
  lxw_worksheet* ws = workbook_add_worksheet(wb, sheet);
  lxw_col_t col = 0;
  for (const char* h : heading) worksheet_write_string(ws, 0, col++, h, nullptr);
  std::map<std::string, lxw_format*> formats;
  std::vector<Cell> cells;
  for (lxw_row_t at = 1; next(cells); ++at)
    for (size_t c = 0; c < cells.size(); ++c) {
      const Cell& cell = cells[c];
      if (cell.number) {
        lxw_format* f = nullptr;
        if (!cell.format.empty()) {
          // A new key gives a null slot, filled once, so cells with the same number format share
          // one workbook format.
          lxw_format*& slot = formats[cell.format];
          if (!slot) {
            slot = workbook_add_format(wb);
            format_set_num_format(slot, cell.format.c_str());
          }
          f = slot;
        }
        worksheet_write_number(ws, at, lxw_col_t(c), cell.value, f);
      } else if (!cell.text.empty()) {
        worksheet_write_string(ws, at, lxw_col_t(c), cell.text.c_str(), nullptr);
      }
    }
  // The file is put together at the close, so a full disk or a bad path shows up here.
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("cannot write " + path.string());
  return name;
}

}  // namespace

std::string writeWorkbook(const std::string& name, const char* sheet, std::initializer_list<const char*> heading,
                          const std::vector<std::vector<Cell>>& rows) {
  size_t r = 0;
  return writeRows(name, sheet, heading, false, [&](std::vector<Cell>& cells) {
    if (r == rows.size()) return false;
    cells = rows[r++];
    return true;
  });
}

std::string writeWorkbook(const std::string& name, const char* sheet, std::initializer_list<const char*> heading,
                          int rows, const std::function<std::vector<Cell>(int row)>& row) {
  // The heading is sheet row 1, so data starts at 2: with rows = 3 the calls get 2, 3 and 4, and 5
  // ends the sheet.
  int r = 2;
  return writeRows(name, sheet, heading, true, [&](std::vector<Cell>& cells) {
    if (r > rows + 1) return false;
    cells = row(r++);
    return true;
  });
}

std::string writeTextFile(const std::string& name, const Lines& lines) {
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

}  // namespace vlm::moduletest
