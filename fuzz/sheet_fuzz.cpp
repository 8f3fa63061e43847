// libFuzzer target for the workbook readers: every input is written to a file and read both as
// an .xlsx and as an .xls workbook, then through the public entry, which picks by content.
// Built and run by scripts/fuzz-sheet.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/sheet/sheet.h"
#include "common/sheet/sheetdata.h"

namespace {

std::string scratchFile() {
  char tmpl[] = "/tmp/vlm-sheet-fuzz-XXXXXX";
  int fd = mkstemp(tmpl);
  if (fd >= 0) close(fd);
  return tmpl;
}

// Reads every cell the sheet holds, as the form layer would.
void touch(const vlm::Workbook& wb) {
  int rows = wb.lastRow(), columns = wb.lastColumn();
  for (int r = 1; r <= rows && r <= 64; ++r)
    for (int c = 1; c <= columns && c <= 64; ++c) {
      (void)wb.cellText(r, c);
      (void)wb.cellValue(r, c);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = scratchFile();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (int sheet : {1, 2}) {
    std::string error;
    vlm::sheet::SheetData xlsx, xls;
    vlm::sheet::readXlsx(path, sheet, xlsx, error);
    vlm::sheet::readXls(path, sheet, xls, error);
    if (auto wb = vlm::Workbook::open(path, sheet, &error)) touch(*wb);
  }
  return 0;
}
