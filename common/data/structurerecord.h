// EST-REGISTRO: one product structure (bill of materials) of ESTRUTN, keyed by the product's
// code, with 99 component slots used contiguously from slot 1. Written by the structure
// module; read by the consumption and the generation; deleted with its product.
#pragma once

#include <string>
#include <string_view>

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data {

struct StructureRecord : FixedRecord<3883> {
  // Key EST-CODIPRO.
  static FileDef file() { return {"ESTRUTN", kLength, {0, 20}, {}}; }

  static constexpr int kSlots = 99;
  static constexpr size_t kCodeWidth = 20;
  static constexpr size_t kSlotWidth = 37;

  std::string codiprod() const { return text(0, 20); }
  void setCodiprod(std::string_view v) { setText(0, 20, v); }

  // Slots are numbered 1 to 99.
  static constexpr size_t slotOffset(int i) { return 20 + kSlotWidth * static_cast<size_t>(i - 1); }
  std::string codiprs(int i) const { return text(slotOffset(i), 20); }
  void setCodiprs(int i, std::string_view v) { setText(slotOffset(i), 20, v); }
  // Millionths (7 integer and 6 decimal digits).
  int64_t quantid(int i) const { return number(slotOffset(i) + 20, 13); }
  void setQuantid(int i, int64_t v) { setNumber(slotOffset(i) + 20, 13, v); }
  // Hundredths (2 integer and 2 decimal digits).
  int64_t percper(int i) const { return number(slotOffset(i) + 33, 4); }
  void setPercper(int i, int64_t v) { setNumber(slotOffset(i) + 33, 4, v); }
  std::string slot(int i) const { return text(slotOffset(i), kSlotWidth); }
  void setSlot(int i, std::string_view bytes) { setText(slotOffset(i), kSlotWidth, bytes); }

  bool slotUsed(int i) const { return !isBlank(std::string_view(raw).substr(slotOffset(i), kCodeWidth)); }
  void freeSlot(int i) { setSlot(i, kFreeSlot()); }

  std::string reservaN() const { return text(3683, 100); }
  void setReservaN(std::string_view v) { setText(3683, 100, v); }
  std::string reservaX() const { return text(3783, 100); }
  void setReservaX(std::string_view v) { setText(3783, 100, v); }

  static std::string kFreeSlot() { return std::string(20, ' ') + std::string(17, '0'); }

  // A new record: its key, 99 free slots, the reserves.
  static StructureRecord fresh(std::string_view code) {
    static const std::string empty = [] {
      StructureRecord r;
      for (int i = 1; i <= kSlots; ++i) r.freeSlot(i);
      r.setReservaN(std::string(100, '0'));
      return r.raw;
    }();
    StructureRecord r;
    r.raw = empty;
    r.setCodiprod(code);
    return r;
  }
  static StructureRecord key(std::string_view code) {
    StructureRecord r;
    r.setCodiprod(code);
    return r;
  }
};

}  // namespace vlm::data
