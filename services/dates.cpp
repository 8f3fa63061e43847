// Code 01, the date service: checks L-LINK-DATA1, gives its weekday, month and date in
// words, and either counts the days to L-LINK-DATA2 or adds L-LINK-DIAS days to it.
#include <algorithm>
#include <array>

#include "common/text/text.h"
#include "services/services.h"

namespace vlm::services {
namespace {

constexpr std::array<int, 12> kMonthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int64_t kDays400 = 146097, kDays100 = 36524, kDays4 = 1461;

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int64_t monthLength(int64_t y, int64_t m) { return m == 2 && leap(y) ? 29 : kMonthDays[m - 1]; }

struct Names {
  std::string shortName, fullName;
};

const std::array<Names, 7>& weekdays() {
  static const std::array<Names, 7> names{{
      {cp1252("Domingo"), cp1252("Domingo")},
      {cp1252("Segunda"), cp1252("Segunda-Feira")},
      {cp1252("Terça"), cp1252("Terça-Feira")},
      {cp1252("Quarta"), cp1252("Quarta-Feira")},
      {cp1252("Quinta"), cp1252("Quinta-Feira")},
      {cp1252("Sexta"), cp1252("Sexta-Feira")},
      {cp1252("Sábado"), cp1252("Sábado")},
  }};
  return names;
}

const std::array<std::string, 12>& months() {
  static const std::array<std::string, 12> names{cp1252("janeiro"), cp1252("fevereiro"), cp1252("março"),
                                                 cp1252("abril"),   cp1252("maio"),      cp1252("junho"),
                                                 cp1252("julho"),   cp1252("agosto"),    cp1252("setembro"),
                                                 cp1252("outubro"), cp1252("novembro"),  cp1252("dezembro")};
  return names;
}

// DDMMYYYY as the number YYYYMMDD; nothing when a character does not count as a digit,
// which then is no date.
std::optional<int64_t> yyyymmdd(std::string_view ddmmyyyy) {
  auto day = digitValue(ddmmyyyy.substr(0, 2)), month = digitValue(ddmmyyyy.substr(2, 2)),
       year = digitValue(ddmmyyyy.substr(4, 4));
  if (!day || !month || !year) return std::nullopt;
  return *year * 10000 + *month * 100 + *day;
}

int64_t dayNumberOf(std::string_view ddmmyyyy) {
  auto date = yyyymmdd(ddmmyyyy);
  return date ? DayNumber(*date) : 0;
}

}  // namespace

int64_t DayNumber(int64_t date) {
  int64_t y = date / 10000, m = date / 100 % 100, d = date % 100;
  if (y < 1601 || y > 9999 || m < 1 || m > 12 || d < 1 || d > monthLength(y, m)) return 0;
  int64_t years = y - 1601;  // 1600 starts a 400-year cycle, so whole leap-year counts line up
  int64_t n = years * 365 + years / 4 - years / 100 + years / 400;
  for (int64_t k = 1; k < m; ++k) n += monthLength(y, k);
  return n + d;
}

int64_t DateOfDayNumber(int64_t dayNumber) {
  if (dayNumber < 1 || dayNumber > kLastDayNumber) return 0;
  int64_t r = dayNumber - 1;
  int64_t y = 1601 + 400 * (r / kDays400);
  r %= kDays400;
  int64_t c = std::min<int64_t>(r / kDays100, 3);  // the 400th year's extra day stays in the last century
  y += 100 * c;
  r -= c * kDays100;
  y += 4 * (r / kDays4);
  r %= kDays4;
  int64_t q = std::min<int64_t>(r / 365, 3);
  y += q;
  r -= q * 365;
  int64_t m = 1;
  while (r >= monthLength(y, m)) r -= monthLength(y, m++);
  return y * 10000 + m * 100 + r + 1;
}

void dateService(std::string& link) {
  using namespace llink;
  const std::string data1(field(link, DATA1)), data2(field(link, DATA2));
  const bool noSecondDate = readsAsZero(data2);
  auto answer = [&](char c) { link[RETORNO.offset] = c; };

  if (readsAsZero(data1)) return answer('N');
  // A bad second date is reported before the first date is looked at.
  if (!noSecondDate && dayNumberOf(data2) == 0) return answer('N');
  const int64_t d1 = dayNumberOf(data1);
  if (d1 == 0) return answer('N');
  answer('S');

  // Day numbers of Sundays are the multiples of 7.
  const int weekday = int(d1 % 7);
  link[DIASEM.offset] = char('1' + weekday);
  write(link, TEXTO1, weekdays()[weekday].shortName);
  write(link, TEXTO2, weekdays()[weekday].fullName);

  // The month is matched as text, so a month that only counts as valid keeps L-LINK-MES.
  const std::string_view month = std::string_view(data1).substr(2, 2);
  for (int k = 1; k <= 12; ++k)
    if (month == digits(k, 2)) write(link, MES, months()[k - 1]);

  std::string_view mes = field(link, MES);
  mes = mes.substr(0, mes.find(' '));
  std::string words;
  words.append(data1, 0, 2).append(" de ").append(mes).append(" de ").append(data1, 4, 4);
  write(link, DATAEXT, words);

  if (noSecondDate) {
    // Past the last known day there is no date to give: the field says so with zero.
    const int64_t date = DateOfDayNumber(d1 + countValue(field(link, DIAS)));
    std::string out = "00000000";
    if (date != 0) out = digits(date % 100, 2) + digits(date / 100 % 100, 2) + digits(date / 10000, 4);
    write(link, DATA2, out);
    return;
  }
  const int64_t d2 = dayNumberOf(data2);
  if (d1 > d2) {
    write(link, DIAS, "999999");
    return answer('N');
  }
  write(link, DIAS, digits(d2 - d1, DIAS.width));
}

}  // namespace vlm::services
