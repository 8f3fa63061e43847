// Base of the record structs: a fixed-length byte area with field access by offset and width.
// A record's own header names each field once (`PRO-CODIPROD` is codiprod()), next to its layout.
#pragma once

#include <string>
#include <string_view>

#include "common/text/numbers.h"
#include "common/text/text.h"

namespace vlm {

template <size_t N>
struct FixedRecord {
  static constexpr size_t kLength = N;
  std::string raw = std::string(N, ' ');

  std::string text(size_t offset, size_t width) const { return raw.substr(offset, width); }
  void setText(size_t offset, size_t width, std::string_view v) { putField(raw, offset, width, v); }
  // Unsigned zoned digits, read by their low four bits.
  int64_t number(size_t offset, size_t width) const { return zonedValue(std::string_view(raw).substr(offset, width)); }
  void setNumber(size_t offset, size_t width, int64_t v) { raw.replace(offset, width, zoned(v, width)); }
};

}  // namespace vlm
