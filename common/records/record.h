// Base of the record structs: a fixed-length byte area with field access by offset and width.
// A record's own header names each field once (`PRO-CODIPROD` is ProductRecord::CODIPROD, read
// by codiprod()), next to its layout; readers and keys outside it use that name.
#pragma once

#include <string>
#include <string_view>

#include "common/records/records.h"
#include "common/text/numbers.h"
#include "common/text/text.h"

namespace vlm {

// A field of a record: its first byte and its width.
struct Field {
  size_t offset, width;
  constexpr size_t end() const { return offset + width; }
};

// The run of fields from `first` to `last` (a key made of several fields).
constexpr Field runOf(Field first, Field last) { return {first.offset, last.end() - first.offset}; }

// The key over a field or a run of fields.
constexpr KeyDef keyOn(Field f, bool duplicates = false) { return {f.offset, f.width, duplicates}; }

template <size_t N>
struct FixedRecord {
  static constexpr size_t kLength = N;
  std::string raw = std::string(N, ' ');

  std::string text(size_t offset, size_t width) const { return raw.substr(offset, width); }
  void setText(size_t offset, size_t width, std::string_view v) { putField(raw, offset, width, v); }
  // Unsigned zoned digits, read by their low four bits.
  int64_t number(size_t offset, size_t width) const { return zonedValue(std::string_view(raw).substr(offset, width)); }
  void setNumber(size_t offset, size_t width, int64_t v) { raw.replace(offset, width, zoned(v, width)); }

  std::string text(Field f) const { return text(f.offset, f.width); }
  // The stored bytes of the field, without a copy (valid while the area is not changed).
  std::string_view view(Field f) const { return std::string_view(raw).substr(f.offset, f.width); }
  void setText(Field f, std::string_view v) { setText(f.offset, f.width, v); }
  int64_t number(Field f) const { return number(f.offset, f.width); }
  void setNumber(Field f, int64_t v) { setNumber(f.offset, f.width, v); }
};

}  // namespace vlm
