// What the benches that build their data through the record layer share: timing, peak memory,
// writing a file's records and building data in a child process.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/records/records.h"

namespace vlm::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

inline double peakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

// Writes the records, in the order given, through a file opened as the programs open it.
inline void writeFile(const FileDef& def, const std::vector<std::string>& records) {
  IndexedFile f(def);
  Status st = f.OpenOutput();
  f.CloseFile();
  if (st.ok()) st = f.OpenUpdate();
  for (const std::string& r : records)
    if (st.ok()) st = f.WriteRecord(r);
  if (st.ok()) st = f.CloseFile();
  if (!st.ok()) {
    std::fprintf(stderr, "%s: status %s\n", def.assignName.c_str(), st.str().c_str());
    _exit(1);
  }
}

// Runs `work` in a child, so that its memory does not count in this process's peak.
inline void inChild(const std::function<void()>& work) {
  pid_t pid = fork();
  if (pid == 0) {
    work();
    flushRecordFiles();
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "building the data failed\n");
    std::exit(1);
  }
}

}  // namespace vlm::bench
