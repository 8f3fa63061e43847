/*
 * Checks the date helpers with fixed cases around leap years, month ends and the limits of the
 * calendar, then walks through every supported day. The walk steps the date by itself with
 * daysInMonth, so the day-number formulas are tested against a simpler way of counting.
 */
#include "common/text/dates.h"

#include <gtest/gtest.h>

namespace vlm {
namespace {

// Written out rather than computed by the code under test: 21 cycles of 146097 days reach
// 31/12/10000, and taking off the 366 days of that year leaves 3067671.
constexpr int64_t kLastDay = 3067671;  // 31/12/9999

TEST(Dates, LeapYearsAndMonthLengths) {
  struct Case {
    int year;
    bool leap;
  } cases[] = {{1600, true}, {1700, false}, {1900, false}, {2000, true}, {2011, false}, {2012, true}, {2100, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(isLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(daysInMonth(c.year, 2), c.leap ? 29 : 28) << c.year;
  }
  EXPECT_EQ(daysInMonth(2012, 4), 30);
  EXPECT_EQ(daysInMonth(2012, 12), 31);
  EXPECT_EQ(daysInMonth(2012, 0), 0);
  EXPECT_EQ(daysInMonth(2012, 13), 0);
}

TEST(Dates, Validity) {
  struct Case {
    const char* ddmmyyyy;
    bool valid;
  } cases[] = {
      {"29022012", true},  {"29022011", false}, {"29021900", false}, {"29022000", true},  {"31042012", false},
      {"30042012", true},  {"00012012", false}, {"01132012", false}, {"01002012", false}, {"01011601", true},
      {"31121600", false}, {"31129999", true},  {"00000000", false}, {"        ", false},
  };
  for (const auto& c : cases) {
    Date d = fromDDMMYYYY(c.ddmmyyyy);
    EXPECT_EQ(isValidDate(d), c.valid) << c.ddmmyyyy;
    // Valid dates number from 1, so 0 can stand for an invalid one and both checks must agree.
    EXPECT_EQ(dayNumber(d) != 0, c.valid) << c.ddmmyyyy;
  }
  // Built directly, because a five-digit year has no DDMMYYYY text.
  EXPECT_FALSE(isValidDate(Date{10000, 1, 1}));
}

TEST(Dates, DayNumbers) {
  struct Case {
    Date date;
    int64_t number;
  } cases[] = {
      {{1601, 1, 1}, 1},  // a Monday
      {{1601, 1, 7}, 7},  // the first Sunday
      {{1601, 12, 31}, 365},      {{1602, 1, 1}, 366},
      {{1970, 1, 1}, 134775},  // 134,774 days after 1601, as the Windows file-time epoch counts
      {{9999, 12, 31}, kLastDay},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayNumber(c.date), c.number) << toDDMMYYYY(c.date);
    EXPECT_EQ(dateOfDayNumber(c.number), c.date) << c.number;
  }
  EXPECT_EQ(dayNumber({2012, 2, 29}) % 7, 3);  // a Wednesday: Sundays are the multiples of 7
  EXPECT_EQ(dayNumber({2025, 7, 6}) % 7, 0);   // a Sunday
  // 26 days left in March, then 30, 31, 30 and 6 in July make 123.
  EXPECT_EQ(dayNumber({2012, 7, 6}) - dayNumber({2012, 3, 5}), 123);
  EXPECT_EQ(dateOfDayNumber(0), Date{});
  EXPECT_EQ(dateOfDayNumber(-1), Date{});
  EXPECT_EQ(dateOfDayNumber(kLastDay + 1), Date{});
}

// Walks the whole calendar a day at a time, so every month end and leap day is met.
TEST(Dates, EveryDayRoundTrips) {
  Date d{1601, 1, 1};
  for (int64_t n = 1; n <= kLastDay; ++n) {
    // Assertions stop at the first mismatch; otherwise one wrong formula could report millions of
    // failures.
    ASSERT_EQ(dateOfDayNumber(n), d) << n;
    ASSERT_EQ(dayNumber(d), n) << toDDMMYYYY(d);
    if (++d.day > daysInMonth(d.year, d.month)) {
      d.day = 1;
      if (++d.month > 12) d.month = 1, ++d.year;
    }
  }
  // The last pass steps beyond 31/12/9999, which shows that the walk and kLastDay end on the same
  // day.
  EXPECT_EQ(d, (Date{10000, 1, 1}));
}

TEST(Dates, TextShapes) {
  EXPECT_EQ(fromDDMMYYYY("29022012"), (Date{2012, 2, 29}));
  EXPECT_EQ(fromDDMMYYYY("01 72025"), (Date{2025, 7, 1}));  // a blank counts as 0
  EXPECT_EQ(fromDDMMYYYY("0107"), (Date{0, 7, 1}));
  EXPECT_EQ(fromYYYYMMDD("20120229"), (Date{2012, 2, 29}));
  EXPECT_EQ(toDDMMYYYY({2025, 7, 1}), "01072025");
  EXPECT_EQ(toYYYYMMDD({2025, 7, 1}), "20250701");
  EXPECT_EQ(toDDMMYYYY(Date{}), "00000000");
  EXPECT_EQ(slashDate("01072025"), "01/07/2025");
  EXPECT_EQ(slashDate(""), "  /  /    ");
}

}  // namespace
}  // namespace vlm
