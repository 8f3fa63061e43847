// Code 02: CPF and CNPJ check digits; the answer replaces the kind and nothing else changes.
#include "services/link_fixture.h"

namespace vlm::testing {
namespace {

using namespace llink;

struct DocCase {
  const char* kind;
  const char* number;
  const char* answer;
};

const DocCase kCases[] = {
    {"F", "12345678909", "S"},    {"F", "12345678900", "N"},
    {"F", "12345678908", "N"},  // first check digit right, second wrong
    {"F", "12345678919", "N"},  // second would fit, first wrong
    {"F", "98765432100", "S"},    {"F", "00000000000", "S"},
    {"F", "11111111111", "S"},    {"F", "55555555555", "S"},
    {"F", "99999999999", "S"},    {"F", "           ", "S"},  // blanks count as zeros
    {"F", "A2345678909", "S"},                                // "A" counts as 1
    {"F", "J2345678984", "S"},                                // "J" counts as 10 and is still weighed
    {"F", "123456789 9", "S"},                                // a check digit compared by its low four bits
    {"F", "1234567890I", "S"},    {"F", "1234567890:", "N"},
    {"J", "12345678000195", "S"}, {"J", "12345678000190", "N"},
    {"J", "12345678000194", "N"}, {"J", "11222333000181", "S"},
    {"J", "45723501000134", "S"}, {"J", "00000000000000", "S"},
    {"J", "11111111111111", "N"}, {"J", "99999999999999", "N"},
    {"J", "11111111111180", "S"}, {"J", "1111111111118 ", "S"},  // the fourteenth counts by its low four bits
    {"J", "1234567800019E", "S"}, {"J", "1234567800019:", "N"},
    {"J", "              ", "N"}, {"J", " 2345678000195", "N"},  // a blank among the first thirteen
    {"J", "123456780001I5", "N"},                                // a letter there, even one worth the right digit
    {"J", "1234567800O195", "N"}, {"S", "12345678000195", "S"},
    {"N", "12345678000195", "S"}, {" ", "12345678000195", "S"},
    {"f", "12345678000195", "S"},  // only a capital F is a CPF
    {"N", "12345678000190", "N"},
};

class VlmlibDocuments : public LinkTest {};

TEST_F(VlmlibDocuments, TableOfCases) {
  for (const DocCase& c : kCases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.number);
    fillPattern();
    const bool cpf = c.kind[0] == 'F';
    set(cpf ? CPF : CNPJ, c.number);
    set(RETORNO, c.kind);
    std::string expected = link();
    expected[RETORNO.offset] = c.answer[0];
    vlmlib::call("02");
    expected.replace(0, 2, "02");
    EXPECT_EQ(link(), expected);
  }
}

TEST_F(VlmlibDocuments, KindSaysWhichFieldIsLookedAt) {
  const struct {
    const char *kind, *cpf, *cnpj, *answer;
  } cases[] = {
      {"F", "12345678909", "12345678000190", "S"},
      {"F", "12345678900", "12345678000195", "N"},
      {"J", "12345678900", "12345678000195", "S"},
      {"J", "12345678909", "12345678000190", "N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + c.cpf + " " + c.cnpj);
    set(CPF, c.cpf);
    set(CNPJ, c.cnpj);
    set(RETORNO, c.kind);
    vlmlib::call("02");
    EXPECT_EQ(retorno(), c.answer);
  }
}

}  // namespace
}  // namespace vlm::testing
