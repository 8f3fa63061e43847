/*
 * Holds the table of programs called by name, the clock with its settable date, and folder
 * creation. The table and the date are function-local statics, built on first use, so registering
 * a program during static initialization works too.
 */
#include "common/items/runtime.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

#include "common/records/paths.h"
#include "common/text/text.h"

namespace vlm {
namespace {

struct Program {
  std::function<void()> entry, reset;
};

std::map<std::string, Program>& programs() {
  static std::map<std::string, Program> table;
  return table;
}

std::string& todayOverride() {
  static std::string date;
  return date;
}

}  // namespace

void registerProgram(std::string_view name, std::function<void()> entry, std::function<void()> reset) {
  // Names are trimmed and upper-cased here and in both lookups, so "VlmLib   " finds "VLMLIB".
  // Registering a name again replaces its entry and reset.
  programs()[upper(trim(name))] = Program{std::move(entry), std::move(reset)};
}

bool callByName(std::string_view name) {
  auto it = programs().find(upper(trim(name)));
  if (it == programs().end()) return false;
  auto entry = it->second.entry;  // a copy: the program may register itself again while it runs
  entry();
  return true;
}

void CancelByName(std::string_view name) {
  auto it = programs().find(upper(trim(name)));
  // A program may be registered with a null reset; there is then nothing to call.
  if (it == programs().end() || !it->second.reset) return;
  auto reset = it->second.reset;
  reset();
}

std::string CurrentTime() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The milliseconds within the second, cut to two digits: 987 gives 98, never 100.
  int hundredths = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec, hundredths);
  return buf;
}

std::string today() {
  if (!todayOverride().empty()) return todayOverride();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d%02d%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return buf;
}

void setToday(std::string_view ddmmyyyy) { todayOverride() = std::string(ddmmyyyy); }

bool CreateFolder(std::string_view path) {
  std::string local = localPath(path);
  while (!local.empty() && local.back() == '/') local.pop_back();
  if (::mkdir(local.c_str(), 0777) == 0) return true;
  struct stat st {};
  // errno is tested before stat() can overwrite it. EEXIST alone is not enough, since a plain file
  // of that name gives it too.
  return errno == EEXIST && ::stat(local.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace vlm
