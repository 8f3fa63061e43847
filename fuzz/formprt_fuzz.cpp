// libFuzzer target for the print-settings reader (FORMPRT.PRT): any bytes give settings and a
// destination, never a crash. Built and run by scripts/fuzz-readers.sh.
#include <cstdint>
#include <string_view>

#include "common/print/print.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vlm::PrintSettings s = vlm::parsePrintSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  vlm::destinationFor(s);
  return 0;
}
