/*
 * Converts between calendar dates, day numbers and eight-digit texts. Day numbers come from closed
 * formulas over 400-year cycles of 146097 days, shifted by a constant so that counting starts at
 * 1. The text readers and writers do not check ranges, so a date read from text may be invalid
 * until isValidDate accepts it.
 */
#include "common/text/dates.h"

#include "common/text/numbers.h"
#include "common/text/text.h"

namespace vlm {
namespace {

constexpr int kFirstYear = 1601, kLastYear = 9999;

// Days from 1 March of year 0 (proleptic Gregorian), so leap days fall at the end of a cycle year.
int64_t daysFromCivil(int64_t y, int m, int d) {
  // January and February count with the year before, so 29/02/2012 is the last day of cycle year
  // 2011.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // Months count from March as 0, and the formula gives the days before each: April is (153 + 2) /
  // 5 = 31.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

Date civilFromDays(int64_t z) {
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // The corrections take out leap days before dividing: day 1460 is still year 3, as 1459 / 365 =
  // 3.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int d = int(doy - (153 * mp + 2) / 5 + 1);
  int m = int(mp < 10 ? mp + 3 : mp - 9);
  int y = int(yoe + era * 400 + (m <= 2));
  return {y, m, d};
}

const int64_t kEpoch = daysFromCivil(kFirstYear, 1, 1) - 1;  // so that 1 January 1601 is day 1
// Uses kEpoch, so it must stay below it.
const int64_t kLastDay = daysFromCivil(kLastYear, 12, 31) - kEpoch;

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Zero also makes isValidDate refuse the month, since no day from 1 up fits.
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidDate(const Date& d) {
  return d.year >= kFirstYear && d.year <= kLastYear && d.day >= 1 && d.day <= daysInMonth(d.year, d.month);
}

int64_t dayNumber(const Date& d) {
  if (!isValidDate(d)) return 0;
  return daysFromCivil(d.year, d.month, d.day) - kEpoch;
}

Date dateOfDayNumber(int64_t n) {
  if (n < 1 || n > kLastDay) return {};
  return civilFromDays(n + kEpoch);
}

Date fromDDMMYYYY(std::string_view s) {
  std::string f = pad(s, 8);
  return {int(zonedValue(f.substr(4, 4))), int(zonedValue(f.substr(2, 2))), int(zonedValue(f.substr(0, 2)))};
}

Date fromYYYYMMDD(std::string_view s) {
  std::string f = pad(s, 8);
  return {int(zonedValue(f.substr(0, 4))), int(zonedValue(f.substr(4, 2))), int(zonedValue(f.substr(6, 2)))};
}

std::string toDDMMYYYY(const Date& d) { return zoned(d.day, 2) + zoned(d.month, 2) + zoned(d.year, 4); }

std::string toYYYYMMDD(const Date& d) { return zoned(d.year, 4) + zoned(d.month, 2) + zoned(d.day, 2); }

std::string slashDate(std::string_view ddmmyyyy) {
  std::string f = pad(ddmmyyyy, 8);
  return f.substr(0, 2) + "/" + f.substr(2, 2) + "/" + f.substr(4, 4);
}

}  // namespace vlm
