// Calendar helpers shared by the forms and the services: day numbers, validity and
// the DDMMYYYY / YYYYMMDD shapes the records use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vlm {

struct Date {
  int year = 0, month = 0, day = 0;
  bool operator==(const Date&) const = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// A calendar date from 1 January 1601 to 31 December 9999 (the dates that have a day number).
bool isValidDate(const Date& d);
// Days since 1 January 1601 counted from 1 (Gregorian); 0 when `d` is not a date from 1601 to 9999.
int64_t dayNumber(const Date& d);
// The date of a day number; a zero Date when `n` is outside 1601 to 9999.
Date dateOfDayNumber(int64_t n);

// Each byte by its low four bits; missing bytes of a short text count as zero.
Date fromDDMMYYYY(std::string_view s);
Date fromYYYYMMDD(std::string_view s);
std::string toDDMMYYYY(const Date& d);
std::string toYYYYMMDD(const Date& d);
// "DD/MM/YYYY" from eight digits DDMMYYYY.
std::string slashDate(std::string_view ddmmyyyy);

}  // namespace vlm
