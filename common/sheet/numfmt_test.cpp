/*
 * Checks how a double is shown under a format code, and how it becomes a Scaled form number, by
 * running tables of input and expected output through formatNumber, builtinFormat and toScaled.
 * Numbers and dates share one row type, since both go through the same call and differ just in the
 * code. Expected texts are compared exactly, so separators, padding and signs all count. Many rows
 * sit at or just beside a rounding boundary.
 */
#include "common/sheet/numfmt.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vlm::sheet {
namespace {

struct Shown {
  double value;
  const char* code;
  const char* text;
};

TEST(NumberFormat, ShowsNumbersAsAPtBrSpreadsheet) {
  // Some rows pick values a double cannot hold exactly: 1.005 is stored slightly below that, yet
  // "0.00" must give 1,01. A trailing comma in the code divides by a thousand before rounding, so
  // 1234567 under "#,##0," becomes 1234.567 and shows 1.235.
  const Shown cases[] = {
      {0, "General", "0"},
      {42, "General", "42"},
      {-5, "General", "-5"},
      {1234.5678, "General", "1234,5678"},
      {0.1 + 0.2, "General", "0,3"},
      {0.00001, "General", "0,00001"},
      {1e-11, "General", "1E-11"},
      {1.5e20, "General", "1,5E+20"},
      {123456789012345, "General", "123456789012345"},
      {7, "General\" kg\"", "7 kg"},
      {1234567.891, "#,##0.00", "1.234.567,89"},
      {-1234.5, "#,##0.00", "-1.234,50"},
      {999, "#,##0", "999"},
      {1000, "#,##0", "1.000"},
      {0.0001, "0.0000", "0,0001"},
      {84713012, "00000000", "84713012"},
      {1234, "00000000", "00001234"},
      {84713012, "0000\\.00\\.00", "8471.30.12"},
      {84713012, "0000\".\"00\".\"00", "8471.30.12"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {-0.4, "0", "0"},
      {1.005, "0.00", "1,01"},
      {0.5, "#.##", ",5"},
      {0.18, "0%", "18%"},
      {0.125, "0.00%", "12,50%"},
      {12345, "0.00E+00", "1,23E+04"},
      {0.00012, "0.00E+00", "1,20E-04"},
      {9.999, "0.00E+00", "1,00E+01"},
      {12345, "##0.0E+0", "12,3E+3"},
      {1234.5, "\"R$ \"#,##0.00", "R$ 1.234,50"},
      {-1234.5, "\"R$ \"#,##0.00;\\-\"R$ \"#,##0.00", "-R$ 1.234,50"},
      {5, "[$R$-416] #,##0.00", "R$ 5,00"},
      {-3, "0;(0)", "(3)"},
      {0, "0;-0;\"zero\"", "zero"},
      {5, "0;[Red]-0", "5"},
      {1234567, "#,##0,", "1.235"},
      {5, "_(* #,##0_)", " 5 "},
      {3, "0 \"un\"", "3 un"},
      {0.75, "# ?/?", "0,75"},
  };
  // EXPECT and not ASSERT, so a failing row does not hide the ones after it.
  for (const Shown& c : cases) EXPECT_EQ(formatNumber(c.value, c.code), c.text) << c.value << " " << c.code;
}

TEST(NumberFormat, ShowsDatesAndTimesInTheCellsFormat) {
  const double second = 1.0 / 86400;
  // A quarter second before the midnight that ends day 45356 rounds up to 00:00:00, and the date
  // must move on to 06/03/2024 with it. The brackets of [h] let hours run past a day, 1.5 days
  // being 36:00. A negative serial has no date and shows as a plain number.
  const Shown cases[] = {
      {45356, "dd/mm/yyyy", "05/03/2024"},
      {45356, "DD/MM/YYYY", "05/03/2024"},
      {45657, "dd/mm/yy", "31/12/24"},
      {45351, "yyyy\\-mm\\-dd", "2024-02-29"},
      {45356, "d/m/yyyy", "5/3/2024"},
      {45356, "mm/yyyy", "03/2024"},
      {45356, "mmm-yy", "mar-24"},
      {45356, "ddd", "ter"},
      {45356, "dddd, d \"de\" mmmm \"de\" yyyy", "terça-feira, 5 de março de 2024"},
      {45356, "[$-F800]dddd, mmmm dd, yyyy", "terça-feira, 5 de março de 2024"},
      {45356.75, "dd/mm/yyyy hh:mm", "05/03/2024 18:00"},
      {45356 + 1 - second / 4, "dd/mm/yyyy hh:mm:ss", "06/03/2024 00:00:00"},
      {0.5 + 5 * 60 * second, "hh:mm", "12:05"},
      {0.5, "h:mm AM/PM", "12:00 PM"},
      {0.25, "h:mm:ss", "6:00:00"},
      {1.5, "[h]:mm", "36:00"},
      {61.5 * second, "mm:ss.0", "01:01,5"},
      {-1, "dd/mm/yyyy", "-1"},
  };
  for (const Shown& c : cases) EXPECT_EQ(formatNumber(c.value, c.code), c.text) << c.value << " " << c.code;
  EXPECT_EQ(formatNumber(0, "dd/mm/yyyy", true), "01/01/1904");
  EXPECT_EQ(formatNumber(45356, builtinFormat(14)), "05/03/2024");
  EXPECT_EQ(formatNumber(1234.5, builtinFormat(4)), "1.234,50");
  EXPECT_EQ(builtinFormat(200), "General");
}

TEST(NumberFormat, ValuesAreFourDecimalFormNumbers) {
  // Expected values are ten-thousandths: 1.00005 is 10000.5 of them and rounds away from zero to
  // 10001. 1e20 stops at eighteen nines, fourteen integer digits and four decimals.
  const std::pair<double, Scaled> cases[] = {
      {1234.5678, 12345678},
      {-5, -50000},
      {0.00005, 1},
      {-0.00005, -1},
      {0.00004, 0},
      {1.00005, 10001},
      {45356, 453560000},
      {1e20, 999'999'999'999'999'999},
      {-1e20, -999'999'999'999'999'999},
      {std::nan(""), 0},
      // Around the whole ten-thousandths, where the 15 digits kept decide, and around 1E10.
      {0.1 + 0.2, 3000},
      {2.00015, 20002},
      {-3.00025, -30003},
      {18.4999999999, 185000},
      {0.000049999999, 0},
      {9999999999.99995, 100'000'000'000'000},
      {9999999999.9999, 99'999'999'999'999},
      {12345678901.23456, 123'456'789'012'346},
      {-0.0, 0},
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(toScaled(v), want) << v;
}

}  // namespace
}  // namespace vlm::sheet
