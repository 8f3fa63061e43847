// Random blocks of L-LINK fed to every code: only the fields a code answers in may change,
// the answers keep their shapes, and the date service agrees with the standard calendar.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "services/link_fixture.h"

namespace vlm::testing {
namespace {

using namespace llink;

bool onlyDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The fields each code may write.
std::vector<Field> outFields(int code) {
  // Code 02 lists RETORNO alone even though it also reads its kind from there. A code that selects
  // no service gets an empty list, so after such a call the whole block must come back as it went
  // in.
  switch (code) {
    case 1: return {DATA2, DIASEM, DIAS, TEXTO, DATAEXT, MES, RETORNO};
    case 2:
    case 6: return {RETORNO};
    case 3:
    case 4:
    case 5: return {TEXTO};
    default: return {};
  }
}

// The generator starts from a fixed seed in each test's fixture, so a failing block comes up again
// at the same round on a rerun with the same standard library.
class VlmlibRandom : public LinkTest {
 protected:
  std::mt19937 m_rng{20240531};

  // Gives 0 to n - 1, so n must be at least 1.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
  char anyByte() { return char(below(256)); }
  // Mostly digits, now and then a blank, a letter or any byte.
  char numericByte() {
    // Cases 3 to 9 fall to the default, so seven draws in ten are certain to be digits.
    switch (below(10)) {
      case 0: return ' ';
      case 1: return char('A' + below(26));
      case 2: return anyByte();
      default: return char('0' + below(10));
    }
  }

  // A block of one of several shapes: random bytes, all blanks, all 0xFF, or fields of
  // digits with stray letters and blanks.
  std::string block() {
    std::string b(kSize, ' ');
    // Values 3, 4 and 5 share the default, so half of the blocks are the shaped ones and each
    // special block gets a sixth.
    switch (below(6)) {
      case 0:
        for (char& c : b) c = anyByte();
        break;
      case 1: break;
      case 2: b.assign(kSize, '\xFF'); break;
      default:
        // Noise goes in everywhere first, so the fields the next loop leaves out, TEXTO among
        // them, still hold arbitrary bytes.
        for (char& c : b) c = anyByte();
        for (Field f : {DATA1, DATA2, DIAS, CNPJ, CPF, VALOR})
          for (size_t i = 0; i < f.width; ++i) b[f.offset + i] = numericByte();
        // Random digits would almost never give eight zeros, so the date service's form that adds
        // DIAS to DATA1 would hardly run without this line.
        if (below(3) == 0) b.replace(DATA2.offset, DATA2.width, "00000000");
        // RETORNO is an input too: the document check takes its kind from it, 'F' for a CPF. The
        // index stops at 4, so the literal's terminator is never picked.
        b[RETORNO.offset] = "FJSN "[below(5)];
        break;
    }
    return b;
  }

  // Runs `code` on the block and checks that nothing outside its answer fields changed.
  void runAndCompare(const std::string& b, const std::string& code) {
    link() = b;
    link().replace(FUNCAO.offset, FUNCAO.width, code);
    // The snapshot is taken after the code is written, so FUNCAO counts among the bytes that must
    // not change.
    const std::string before = link();
    VLMLIB();
    std::string expected = before;
    // Reads the code as the dispatch does, by the low four bits: 'A' is 0x41 and counts as 1, so
    // "A6" is 16 and selects nothing.
    const int number = (code[0] & 0x0F) * 10 + (code[1] & 0x0F);
    // The answer fields are copied from the result, which makes them equal by construction. The
    // comparison can then fail only on a byte outside them.
    for (Field f : outFields(number)) expected.replace(f.offset, f.width, link().substr(f.offset, f.width));
    ASSERT_EQ(link(), expected) << "code " << code;
  }

  // Reads L-LINK as the last run left it, so it must directly follow runAndCompare for the same
  // code. `before` is the block that went in.
  void checkShapes(int code, const std::string& before) {
    const char r = link()[RETORNO.offset];
    if (code == 1 || code == 2 || code == 6) {
      ASSERT_TRUE(r == 'S' || r == 'N') << code;
    }
    if (code == 1 && r == 'S') {
      const char w = link()[DIASEM.offset];
      ASSERT_TRUE(w >= '1' && w <= '7');
      // With two dates DATA2 stays as given, noise included; with a zero second date it becomes
      // the computed date, which is all digits.
      ASSERT_TRUE(onlyDigits(get(DATA2)) || get(DATA2) == before.substr(DATA2.offset, DATA2.width));
    }
    if (code == 3 || code == 4) {
      const std::string text = get(TEXTO);
      // The fill turns pairs of blanks into "**", so at most single spaces are left, one of them
      // perhaps at the very end of the field.
      ASSERT_EQ(text.find("  "), std::string::npos);
      for (char c : text) ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(c)) || std::strchr(" ,.*", c)) << text;
    }
    if (code == 5) {
      // FUNCAO still holds code 05 here, so the entry can be run again directly.
      const std::string once = link();
      VLMLIB();  // folding folded text changes nothing
      ASSERT_EQ(link(), once);
    }
  }
};

TEST_F(VlmlibRandom, OnlyTheAnswerFieldsChange) {
  for (int round = 0; round < 4000; ++round) {
    const std::string b = block();
    for (int code = 1; code <= 6; ++code) {
      if (code == 6 && round % 8 != 0) continue;  // opens files: fewer rounds
      const std::string c = "0" + std::to_string(code);
      runAndCompare(b, c);
      checkShapes(code, b);
    }
    // A code of random bytes: whatever it selects, the same rule holds.
    std::string c{anyByte(), anyByte()};
    // A random pair that counts as 06 would open a file, so it is turned into 07, which selects no
    // service.
    if ((c[0] & 0x0F) == 0 && (c[1] & 0x0F) == 6) c[1] = '7';
    runAndCompare(b, c);
  }
}

TEST_F(VlmlibRandom, DateServiceAgreesWithTheStandardCalendar) {
  using namespace std::chrono;
  // The last date the service can answer with; a sum beyond it has to come back as zeros.
  const sys_days last = year{9999} / December / 31;
  auto twoDigits = [](int v) { return std::string{char('0' + v / 10 % 10), char('0' + v % 10)}; };
  auto randomDate = [&] {
    // One draw in four takes 1595 to 1614, on both sides of the first valid year, 1601. The others
    // take 1601 to 9999.
    int y = below(4) == 0 ? 1595 + below(20) : 1601 + below(8399);
    // Years 9990 to 9999 come up more often this way, so that adding days runs past the end of the
    // calendar.
    if (below(20) == 0) y = 9990 + below(10);
    // Days run from 0 to 32 and months from 0 to 13, so impossible values occur at both ends. The
    // order is DDMMYYYY.
    return twoDigits(below(33)) + twoDigits(below(14)) + twoDigits(y / 100) + twoDigits(y % 100);
  };
  auto parse = [](const std::string& s) -> std::optional<sys_days> {
    const year_month_day ymd{year{std::stoi(s.substr(4, 4))}, month(unsigned(std::stoi(s.substr(2, 2)))),
                             day(unsigned(std::stoi(s.substr(0, 2))))};
    // ok() refuses day 0, month 13 or 29 February of a common year. Eight zeros are refused as
    // well, which is why the caller tests for them separately.
    if (!ymd.ok() || ymd.year() < year{1601}) return std::nullopt;
    return sys_days(ymd);
  };
  for (int round = 0; round < 10000; ++round) {
    const std::string d1 = randomDate(), d2 = below(2) ? std::string("00000000") : randomDate();
    std::string dias;
    for (int i = 0; i < 6; ++i) dias += char('0' + below(10));
    // Six free digits can add up to 999999 days, more than 2700 years. Half of the rounds keep to
    // 999 days at most, so that many sums stay inside the calendar.
    if (below(2)) dias.replace(0, 3, "000");
    fillPattern();
    set(DATA1, d1);
    set(DATA2, d2);
    set(DIAS, dias);
    vlmlib::call("01");
    SCOPED_TRACE(d1 + " " + d2 + " " + dias);

    const auto s1 = parse(d1), s2 = parse(d2);
    const bool zero2 = d2 == "00000000";
    // A zero second date is no error but asks for the sum, so only a nonzero one has to be a
    // calendar date.
    if (!s1 || (!zero2 && !s2)) {
      ASSERT_EQ(retorno(), "N");
      continue;
    }
    const unsigned weekday = std::chrono::weekday(*s1).c_encoding();  // 0 Sunday
    // Sunday is '1' and Saturday '7', one more than the C encoding. The weekday is that of the
    // first date, also when the two dates are in the wrong order.
    ASSERT_EQ(get(DIASEM), std::string(1, char('1' + weekday)));
    if (zero2) {
      ASSERT_EQ(retorno(), "S");
      const sys_days sum = *s1 + days{std::stoi(dias)};
      std::string expected = "00000000";
      if (sum <= last) {
        const year_month_day ymd{sum};
        expected = twoDigits(unsigned(ymd.day())) + twoDigits(unsigned(ymd.month())) +
                   twoDigits(int(ymd.year()) / 100) + twoDigits(int(ymd.year()) % 100);
      }
      ASSERT_EQ(get(DATA2), expected);
    } else if (*s1 > *s2) {
      ASSERT_EQ(retorno(), "N");
      ASSERT_EQ(get(DIAS), "999999");
    } else {
      ASSERT_EQ(retorno(), "S");
      // DIAS has six digits and loses the higher ones: from 01011601 to 31129999 there are 3067670
      // days, and the field shows 067670.
      const int count = (*s2 - *s1).count() % 1000000;
      ASSERT_EQ(std::stoi(get(DIAS)), count);
    }
  }
}

}  // namespace
}  // namespace vlm::testing
