// Code 01: date checks, date facts, day counts and days added; and its calendar.
#include <chrono>
#include <optional>

#include "services/link_fixture.h"
#include "services/services.h"

namespace vlm::testing {
namespace {

using namespace llink;
using Opt = std::optional<std::string>;

struct DateCase {
  const char *data1, *data2, *dias, *retorno;
  // Expected outputs; nothing: the field keeps what it held.
  Opt diasem = {}, texto1 = {}, texto2 = {}, mes = {}, dataext = {}, data2Out = {}, diasOut = {};
};

const DateCase kCases[] = {
    // A date alone, with nothing to add.
    {"29022012",
     "00000000",
     "000000",
     "S",
     "4",
     "Quarta",
     "Quarta-Feira",
     "fevereiro",
     "29 de fevereiro de 2012",
     "29022012",
     {}},
    {"29022000",
     "00000000",
     "000000",
     "S",
     "3",
     "Terça",
     "Terça-Feira",
     "fevereiro",
     "29 de fevereiro de 2000",
     "29022000",
     {}},
    {"01011601",
     "00000000",
     "000000",
     "S",
     "2",
     "Segunda",
     "Segunda-Feira",
     "janeiro",
     "01 de janeiro de 1601",
     "01011601",
     {}},
    {"31129999",
     "00000000",
     "000000",
     "S",
     "6",
     "Sexta",
     "Sexta-Feira",
     "dezembro",
     "31 de dezembro de 9999",
     "31129999",
     {}},
    // Not dates, or zero: "N" and nothing else.
    {"29022011", "00000000", "000000", "N"},
    {"29021900", "00000000", "000000", "N"},
    {"31042012", "00000000", "000000", "N"},
    {"00012012", "00000000", "000000", "N"},
    {"01132012", "00000000", "000000", "N"},
    {"01002012", "00000000", "000000", "N"},
    {"32012012", "00000000", "000000", "N"},
    {"31121600", "00000000", "000000", "N"},
    {"00000000", "00000000", "000000", "N"},
    {"        ", "00000000", "000000", "N"},
    {"        ", "05032012", "000000", "N"},
    // Days between two dates, across month and year ends.
    {"05032012",
     "06072012",
     "777777",
     "S",
     "2",
     "Segunda",
     "Segunda-Feira",
     "março",
     "05 de março de 2012",
     {},
     "000123"},
    {"06072012", "06072012", "777777", "S", "6", "Sexta", "Sexta-Feira", "julho", "06 de julho de 2012", {}, "000000"},
    {"31122011",
     "01012012",
     "777777",
     "S",
     "7",
     "Sábado",
     "Sábado",
     "dezembro",
     "31 de dezembro de 2011",
     {},
     "000001"},
    {"28022012",
     "01032012",
     "777777",
     "S",
     "3",
     "Terça",
     "Terça-Feira",
     "fevereiro",
     "28 de fevereiro de 2012",
     {},
     "000002"},
    {"01011900",
     "01012000",
     "777777",
     "S",
     "2",
     "Segunda",
     "Segunda-Feira",
     "janeiro",
     "01 de janeiro de 1900",
     {},
     "036524"},
    {"01011601",
     "31129999",
     "777777",
     "S",
     "2",
     "Segunda",
     "Segunda-Feira",
     "janeiro",
     "01 de janeiro de 1601",
     {},
     "067670"},
    // A second date earlier than the first: the facts of the first, then 999999 and "N".
    {"06072012", "05032012", "000000", "N", "6", "Sexta", "Sexta-Feira", "julho", "06 de julho de 2012", {}, "999999"},
    // A bad second date is reported before anything is written.
    {"05032012", "31022012", "000000", "N"},
    {"05032012", "00002012", "000000", "N"},
    // Days added, across month, leap-day and year ends.
    {"15012012", "00000000", "000030", "S", "1", "Domingo", "Domingo", "janeiro", "15 de janeiro de 2012", "14022012"},
    {"28022011", "00000000", "000001", "S", "2", "Segunda", "Segunda-Feira", "fevereiro", "28 de fevereiro de 2011",
     "01032011"},
    {"31122011", "00000000", "000366", "S", "7", "Sábado", "Sábado", "dezembro", "31 de dezembro de 2011", "31122012"},
    {"01012012", "00000000", "999999", "S", "1", "Domingo", "Domingo", "janeiro", "01 de janeiro de 2012", "27114749"},
    // Past the last day there is no date: zero, and the first date still answers "S".
    {"31129999", "00000000", "000001", "S", "6", "Sexta", "Sexta-Feira", "dezembro", "31 de dezembro de 9999",
     "00000000"},
    {"01019000", "00000000", "\xFF\xFF\xFF\xFF\xFF\xFF", "S", "4", "Quarta", "Quarta-Feira", "janeiro",
     "01 de janeiro de 9000", "00000000"},  // 1,666,665 days
    // Blanks read as zeros; the date in words shows the characters as they stand.
    {" 5032012", "        ", "     1", "S", "2", "Segunda", "Segunda-Feira", "março", " 5 de março de 2012",
     "06032012"},
    // Letters count by their low four bits ("A" is 1); a character worth more than 9 is no digit.
    {"0A032012", "00000000", "000000", "S", "5", "Quinta", "Quinta-Feira", "março", "0A de março de 2012", "01032012"},
    {"0:032012", "00000000", "000000", "N"},
    {"05032012", "0:032012", "000000", "N"},
};

class VlmlibDates : public LinkTest {};

TEST_F(VlmlibDates, TableOfCases) {
  for (const DateCase& c : kCases) {
    SCOPED_TRACE(std::string(c.data1) + " / " + c.data2 + " + " + c.dias);
    fillPattern();
    set(DATA1, c.data1);
    set(DATA2, c.data2);
    set(DIAS, c.dias);
    const std::string before = link();
    vlmlib::call("01");
    EXPECT_EQ(retorno(), c.retorno);
    auto expect = [&](Field f, const Opt& value) {
      EXPECT_EQ(get(f), value ? pad(cp1252(*value), f.width) : before.substr(f.offset, f.width));
    };
    expect(DIASEM, c.diasem);
    expect(TEXTO1, c.texto1);
    expect(TEXTO2, c.texto2);
    expect(MES, c.mes);
    expect(DATAEXT, c.dataext);
    expect(DATA2, c.data2Out);
    expect(DIAS, c.diasOut);
    EXPECT_EQ(get(DATA1), before.substr(DATA1.offset, DATA1.width));
  }
}

TEST_F(VlmlibDates, MonthNamesAndDateInWords) {
  const char* names[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                         "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
  for (int m = 1; m <= 12; ++m) {
    std::string mm = (m < 10 ? "0" : "") + std::to_string(m);
    set(DATA1, "07" + mm + "2024");
    set(DATA2, "00000000");
    vlmlib::call("01");
    ASSERT_EQ(retorno(), "S") << mm;
    EXPECT_EQ(get(MES), pad(cp1252(names[m - 1]), 9));
    EXPECT_EQ(get(DATAEXT), pad(cp1252(std::string("07 de ") + names[m - 1] + " de 2024"), 25));
  }
}

TEST_F(VlmlibDates, MonthNotWrittenAsTwoDigitsKeepsTheOldName) {
  set(MES, "abc defgh");
  set(DATA1, "05 32012");  // month " 3" counts as 3 but is not the text "03"
  set(DATA2, "00000000");
  vlmlib::call("01");
  EXPECT_EQ(retorno(), "S");
  EXPECT_EQ(get(MES), "abc defgh");
  EXPECT_EQ(get(DATAEXT), pad("05 de abc de 2012", 25));

  set(MES, "abcdefghi");  // no space: all nine characters
  vlmlib::call("01");
  EXPECT_EQ(get(DATAEXT), pad("05 de abcdefghi de 2012", 25));
}

TEST(VlmlibCalendar, EveryDayNumberMatchesTheGregorianCalendar) {
  using namespace std::chrono;
  const sys_days first = year{1601} / January / 1;
  for (int64_t n = 1; n <= services::kLastDayNumber; ++n) {
    const year_month_day ymd{first + days{n - 1}};
    const int64_t date = int64_t(int(ymd.year())) * 10000 + unsigned(ymd.month()) * 100 + unsigned(ymd.day());
    if (services::DateOfDayNumber(n) != date || services::DayNumber(date) != n) {
      FAIL() << "day " << n << " date " << date << " gives " << services::DateOfDayNumber(n);
    }
    if ((n % 7 == 0) != (weekday{first + days{n - 1}} == Sunday)) FAIL() << "Sunday at " << n;
  }
  EXPECT_EQ(services::DayNumber(99991231), services::kLastDayNumber);
  for (int64_t bad : {16001231LL, 100000101LL, 20120229LL - 10000, 20120230LL, 20120001LL, 20121301LL, 0LL})
    EXPECT_EQ(services::DayNumber(bad), 0) << bad;
  EXPECT_EQ(services::DateOfDayNumber(0), 0);
  EXPECT_EQ(services::DateOfDayNumber(services::kLastDayNumber + 1), 0);
  EXPECT_EQ(services::DateOfDayNumber(-5), 0);
}

}  // namespace
}  // namespace vlm::testing
