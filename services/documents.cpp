// Code 02, the document check: the two modulus-11 check digits of a CPF ("F" in
// L-LINK-RETORNO) or of a CNPJ (any other kind). The answer replaces the kind.
#include <array>

#include "services/services.h"

namespace vlm::services {
namespace {

// 0 for a remainder of 0 or 1, otherwise 11 minus the remainder.
int checkDigit(int sum) {
  int r = sum % 11;
  return r < 2 ? 0 : 11 - r;
}

// The two check digits of `base`: the first from the base, the second from the base and
// the first as computed (not the digit the number holds).
template <size_t N>
std::array<int, 2> checkDigits(const std::array<int, N>& base, const std::array<int, N>& weights1,
                               const std::array<int, N + 1>& weights2) {
  int sum1 = 0, sum2 = 0;
  for (size_t i = 0; i < N; ++i) {
    sum1 += base[i] * weights1[i];
    sum2 += base[i] * weights2[i];
  }
  int first = checkDigit(sum1);
  sum2 += first * weights2[N];
  return {first, checkDigit(sum2)};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool cpfIsRight(std::string_view cpf) {
  // Every character counts by its low four bits: a CPF is never refused for what it holds.
  std::array<int, 9> base{};
  for (size_t i = 0; i < base.size(); ++i) base[i] = nibble(cpf[i]);
  auto check = checkDigits<9>(base, {10, 9, 8, 7, 6, 5, 4, 3, 2}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
  return nibble(cpf[9]) == check[0] && nibble(cpf[10]) == check[1];
}

bool cnpjIsRight(std::string_view cnpj) {
  // The first thirteen must be digits; the fourteenth only counts by its low four bits.
  for (size_t i = 0; i < 13; ++i)
    if (!isDigit(cnpj[i])) return false;
  std::array<int, 12> base{};
  for (size_t i = 0; i < base.size(); ++i) base[i] = cnpj[i] - '0';
  auto check = checkDigits<12>(base, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  return cnpj[12] - '0' == check[0] && nibble(cnpj[13]) == check[1];
}

}  // namespace

void documentCheck(std::string& link) {
  const bool cpf = link[llink::RETORNO.offset] == 'F';
  const bool right = cpf ? cpfIsRight(field(link, llink::CPF)) : cnpjIsRight(field(link, llink::CNPJ));
  link[llink::RETORNO.offset] = right ? 'S' : 'N';
}

}  // namespace vlm::services
