// Inside the service library: the six services, each working on the 332 bytes of L-LINK,
// and the digit reading they share. Callers outside the library use vlmlib.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/items/items.h"

namespace vlm::services {

using llink::Field;

inline std::string_view field(const std::string& link, Field f) {
  return std::string_view(link).substr(f.offset, f.width);
}
// Writes `value` left-aligned into the field, blank-filled, never past its width.
void write(std::string& link, Field f, std::string_view value);

// Each character of a numeric field counts by its low four bits (a blank is 0).
inline int nibble(char c) { return static_cast<unsigned char>(c) & 0x0F; }
// The field as a number, each character by its low four bits; a value of 10 to 15 carries
// into the next digit, as a count does.
int64_t countValue(std::string_view digits);
// The field as a number when every character counts as a digit 0 to 9; nothing otherwise.
std::optional<int64_t> digitValue(std::string_view digits);
// True when every character counts as 0.
bool readsAsZero(std::string_view digits);
// `value` as `width` digits, zero-filled; higher digits are dropped.
std::string digits(int64_t value, size_t width);

// The function code as the two-digit number the dispatch compares.
int functionCode(const std::string& link);

// Calendar of the date service: day 1 is 1 January 1601, the last day 31 December 9999.
constexpr int64_t kLastDayNumber = 3067671;
// The day number of the date YYYYMMDD, or 0 when it is no calendar date of that range.
int64_t DayNumber(int64_t yyyymmdd);
// The date YYYYMMDD of a day number, or 0 for a number outside 1 to kLastDayNumber.
int64_t DateOfDayNumber(int64_t dayNumber);

void dateService(std::string& link);    // 01
void documentCheck(std::string& link);  // 02
void wordsService(std::string& link);   // 03 and 04
void textFold(std::string& link);       // 05
void fileCheck(std::string& link);      // 06

}  // namespace vlm::services
