// Codes 03 and 04, one service: L-LINK-VALOR in Portuguese words in L-LINK-TEXTO, code 03
// in reais and centavos, code 04 the whole part alone; the room left is filled with "*".
#include <algorithm>
#include <array>

#include "services/services.h"

namespace vlm::services {
namespace {

constexpr std::array<const char*, 10> kUnits{"",      "Um",   "Dois", "Tres", "Quatro",
                                             "Cinco", "Seis", "Sete", "Oito", "Nove"};
constexpr std::array<const char*, 10> kTeens{"",       "Onze",      "Doze",      "Treze",   "Quatorze",
                                             "Quinze", "Dezesseis", "Dezessete", "Dezoito", "Dezenove"};
constexpr std::array<const char*, 10> kTens{"",          "Dez",      "Vinte",   "Trinta",  "Quarenta",
                                            "Cinquenta", "Sessenta", "Setenta", "Oitenta", "Noventa"};
constexpr std::array<const char*, 10> kHundreds{"",           "Cento",      "Duzentos",   "Trezentos",  "Quatrocentos",
                                                "Quinhentos", "Seiscentos", "Setecentos", "Oitocentos", "Novecentos"};

// The text area being written. Every fragment starts where the first two spaces in a row
// are, so a fragment's trailing space is taken over by the next one.
class Words {
 public:
  explicit Words(std::string& link) : m_link(link) { write(m_link, llink::TEXTO, ""); }

  void append(std::string_view fragment) {
    std::string_view text = field(m_link, llink::TEXTO);
    size_t at = text.find("  ");
    if (at == std::string_view::npos) return;
    size_t n = std::min(fragment.size(), text.size() - at);
    m_link.replace(llink::TEXTO.offset + at, n, fragment.substr(0, n));
  }
  void word(const char* w) { append(std::string(" ") + w); }

  // Tens and units, 1 to 99: the centavos, and the end of a three-digit group.
  void tensAndUnits(int d, int u) {
    if (d == 1 && u != 0) return word(kTeens[u]);
    if (d != 0) word(kTens[d]);
    if (u == 0) return;
    if (d != 0) append(" e ");
    word(kUnits[u]);
  }
  // A three-digit group, 1 to 999.
  void group(int value) {
    if (value == 100) return append(" Cem ");
    int c = value / 100, d = value / 10 % 10, u = value % 10;
    if (c != 0) {
      word(kHundreds[c]);
      if (d != 0 || u != 0) append(" e ");
    }
    tensAndUnits(d, u);
  }

  // Pairs of spaces become "**"; a lone space between words stays.
  void fillWithAsterisks() {
    const size_t end = llink::TEXTO.offset + llink::TEXTO.width;
    for (size_t i = llink::TEXTO.offset; i + 1 < end;) {
      if (m_link[i] == ' ' && m_link[i + 1] == ' ') {
        m_link[i] = m_link[i + 1] = '*';
        i += 2;
      } else {
        ++i;
      }
    }
  }

 private:
  std::string& m_link;
};

}  // namespace

void wordsService(std::string& link) {
  const bool currency = functionCode(link) == 3;
  Words text(link);
  // A character that does not count as a digit makes it no amount: nothing is written in words.
  const int64_t valor = digitValue(field(link, llink::VALOR)).value_or(0);
  const int64_t whole = valor / 100;
  const int millions = int(whole / 1000000), thousands = int(whole / 1000 % 1000), units = int(whole % 1000);
  const int centavos = int(valor % 100);

  if (whole != 0) {
    if (millions != 0) {
      text.group(millions);
      text.append(millions == 1 ? " Milhao " : " Milhoes ");
    }
    if (thousands != 0) {
      if (millions != 0) text.append(", ");
      text.group(thousands);
      text.append(" Mil ");
    }
    if (units != 0) {
      if (thousands != 0 || millions != 0) text.append(" e ");
      text.group(units);
    }
    if (!currency) return text.fillWithAsterisks();
    if (thousands == 0 && units == 0) text.append(" de ");
    text.append(whole == 1 ? " Real " : " Reais ");
  }
  if (centavos != 0) {
    if (whole != 0) text.append(", ");
    text.tensAndUnits(centavos / 10, centavos % 10);
    text.append(centavos == 1 ? " Centavo." : " Centavos.");
  }
  text.fillWithAsterisks();
}

}  // namespace vlm::services
