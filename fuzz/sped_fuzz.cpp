// libFuzzer target for the SPED text reader of the inventory import: the input is a SPED file,
// read line by line as the import reads it (LineFile), each 0200 and K200 line taken apart and
// checked as the import's rows are. Built and run by scripts/fuzz-readers.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/records/seqfiles.h"
#include "modules/stocktake/spedin.h"

namespace {

char scratch[] = "/tmp/vlm-sped-fuzz-XXXXXX";

const char* scratchFile() {
  static const bool made = [] {
    int fd = mkstemp(scratch);
    if (fd >= 0) close(fd);
    std::atexit([] { std::remove(scratch); });
    return true;
  }();
  (void)made;
  return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vlm::stocktake::spedin;
  if (std::FILE* f = std::fopen(scratchFile(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  vlm::LineFile txt(scratchFile());
  if (!txt.OpenInput().ok()) return 0;
  std::string line;
  while (txt.ReadLine(line).ok()) {
    fields(line);
    std::string_view reg = registerOf(line);
    if (reg == "0200") {
      Product p = product0200(line);
      if (p.code.size() > 20 && p.problem.empty()) std::abort();  // a code the key cannot hold, not refused
    } else if (reg == "K200") {
      Stock k = stockK200(line);
      // The month and year as the import list takes them from DT_EST.
      std::string month = k.date.size() >= 4 ? k.date.substr(2, 2) : "";
      std::string year = k.date.size() >= 8 ? k.date.substr(4, 4) : "";
      std::string problem = rowProblem(month, year, k.code, k.qty, k.ind, k.owner);
      if (problem.empty() && (!quantity(k.qty) || *quantity(k.qty) < 0)) std::abort();
    }
  }
  txt.CloseFile();
  return 0;
}
