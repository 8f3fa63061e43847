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
  static constexpr Field CODIPROD{0, 20};
  // The fields of a slot, from the slot's first byte.
  static constexpr Field CODIPRS{0, 20};
  static constexpr Field QUANTID{20, 13};
  static constexpr Field PERCPER{33, 4};
  static constexpr int kSlots = 99;
  static constexpr size_t kSlotWidth = runOf(CODIPRS, PERCPER).width;
  // Slots are numbered 1 to 99 and follow the key.
  static constexpr size_t slotOffset(int i) { return CODIPROD.end() + kSlotWidth * static_cast<size_t>(i - 1); }
  static constexpr Field inSlot(int i, Field f) { return {slotOffset(i) + f.offset, f.width}; }
  static constexpr Field RESERVAN{3683, 100};
  static constexpr Field RESERVAX{3783, 100};
  static_assert(RESERVAX.end() == kLength);

  // Key EST-CODIPRO.
  static FileDef file() { return {"ESTRUTN", kLength, keyOn(CODIPROD), {}}; }

  static constexpr size_t kCodeWidth = CODIPROD.width;

  std::string codiprod() const { return text(CODIPROD); }
  void setCodiprod(std::string_view v) { setText(CODIPROD, v); }

  std::string codiprs(int i) const { return text(inSlot(i, CODIPRS)); }
  void setCodiprs(int i, std::string_view v) { setText(inSlot(i, CODIPRS), v); }
  // Millionths (7 integer and 6 decimal digits).
  int64_t quantid(int i) const { return number(inSlot(i, QUANTID)); }
  void setQuantid(int i, int64_t v) { setNumber(inSlot(i, QUANTID), v); }
  // Hundredths (2 integer and 2 decimal digits).
  int64_t percper(int i) const { return number(inSlot(i, PERCPER)); }
  void setPercper(int i, int64_t v) { setNumber(inSlot(i, PERCPER), v); }
  std::string slot(int i) const { return text(slotOffset(i), kSlotWidth); }
  void setSlot(int i, std::string_view bytes) { setText(slotOffset(i), kSlotWidth, bytes); }

  bool slotUsed(int i) const { return !isBlank(view(inSlot(i, CODIPRS))); }
  void freeSlot(int i) { setSlot(i, kFreeSlot()); }

  std::string reservaN() const { return text(RESERVAN); }
  void setReservaN(std::string_view v) { setText(RESERVAN, v); }
  std::string reservaX() const { return text(RESERVAX); }
  void setReservaX(std::string_view v) { setText(RESERVAX, v); }

  static std::string kFreeSlot() {
    return std::string(CODIPRS.width, ' ') + std::string(QUANTID.width + PERCPER.width, '0');
  }

  // A new record: its key, 99 free slots, the reserves.
  static StructureRecord fresh(std::string_view code) {
    static const std::string empty = [] {
      StructureRecord r;
      for (int i = 1; i <= kSlots; ++i) r.freeSlot(i);
      r.setReservaN(std::string(RESERVAN.width, '0'));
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
// The reserves follow the last slot.
static_assert(StructureRecord::RESERVAN.offset == StructureRecord::slotOffset(StructureRecord::kSlots + 1));

}  // namespace vlm::data
