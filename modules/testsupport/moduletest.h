// What the module tests share: records written to and read from the data files, the steps played
// as a user would, small workbooks written with libxlsxwriter, text files at the drive root, and a
// plug-in folder of the build's modules and of stand-ins.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/records/records.h"
#include "common/testing/script.h"

namespace vlm::moduletest {

using Lines = std::vector<std::string>;

// Runs `body` in a forked process and waits for it: its return value, or 128 + the signal that
// ended it (a test kills a job there at a known write, faults::Fault::Kill). The calling process
// must have no thread but its own (no Qt started, no record file left holding a read, whose keeper
// thread could hold a lock of the allocator at the fork): the child starts its own, and reports by
// its exit status alone.
int inChild(const std::function<int()>& body);

// Another workstation in a process of its own (forked, as inChild): reads one record of a data
// file for update and holds its lock, its event ended, until the object goes. Throws when the
// record cannot be read so.
class HolderProcess {
 public:
  HolderProcess(const FileDef& def, const std::string& key);
  ~HolderProcess();
  HolderProcess(const HolderProcess&) = delete;
  HolderProcess& operator=(const HolderProcess&) = delete;

 private:
  int m_pid = 0;
};

// The PARAMTN record the module drives start from: the defaults with company "VELMOR TESTE LTDA"
// and date 15/03/2024.
std::string companyParams();
// The work folder "\VelmorInformatica\Temp" of the drive.
void makeWorkFolder();

// Points VLM_PLUGIN_DIR at a fresh "plugins" folder of the drive root holding links to the named
// plug-ins of the build ("02-Items.so" ...) and to the plug-ins at the given paths (stand-ins).
void usePlugins(const std::string& root, std::initializer_list<std::string_view> fromBuild,
                std::initializer_list<std::string_view> standIns = {});
// The folder the test build keeps the ERP table search's stand-in in (999999-Lookups.so).
std::string tablesStandInDir();

// Creates the file with these records; throws when it cannot.
void writeRecords(const FileDef& def, const std::vector<std::string>& records, const std::string& systemPath = "");
// Every record of the file in primary-key order, straight from the database, so records another
// open holds locked are seen too. Empty when the file is missing.
Lines recordsOnFile(const FileDef& def, const std::string& systemPath = "");
template <class R>
Lines raw(const std::vector<R>& records) {
  Lines out;
  for (const R& r : records) out.push_back(r.raw);
  return out;
}

// Whether `name` is one of the names (the files a test leaves missing ...).
bool listed(const std::vector<std::string>& names, std::string_view name);

// Plays the script (or UTF-8 steps) and returns the transcript's lines; VLM_TEST_TRACE=1 prints them.
Lines play(testing::Script& s);
Lines play(std::string_view steps);
// The lines that start with one of the prefixes ("message", "row" ...), each line once.
Lines only(const Lines& lines, std::initializer_list<std::string_view> prefixes);
Lines only(const testing::Transcript& t, std::initializer_list<std::string_view> prefixes);
// `row LIST N "a" "b" ...` as the transcript prints it.
std::string row(const char* list, int n, const std::vector<std::string>& cells);

// A workbook cell: a text, a number (with an optional number format) or, for "", empty.
struct Cell {
  std::string text;
  bool number = false;
  double value = 0;
  std::string format;
};
Cell txt(std::string s);
Cell num(double v, std::string format = "");
// A workbook of one sheet with the heading row and these rows, at `name` under the drive root
// (folders created); returns `name` for the script's `file` step.
std::string writeWorkbook(const std::string& name, const char* sheet, std::initializer_list<const char*> heading,
                          const std::vector<std::vector<Cell>>& rows);

// The same, with `rows` rows made one at a time by `row` (given the sheet's row number, from 2) and
// written in constant memory, so a workbook of a million rows costs no more than one row.
std::string writeWorkbook(const std::string& name, const char* sheet, std::initializer_list<const char*> heading,
                          int rows, const std::function<std::vector<Cell>(int row)>& row);

// A text file at the drive root (Windows-1252 from the UTF-8 lines, CR LF); its name.
std::string writeTextFile(const std::string& name, const Lines& lines);
// A local file's bytes ("" when missing).
std::string fileBytes(const std::string& localPath);

}  // namespace vlm::moduletest
