// Codes 03 and 04: amounts and numbers in words, byte for byte, with the asterisk fill.
#include "services/link_fixture.h"

namespace vlm::testing {
namespace {

using namespace llink;

// The 210 characters for `words`: a leading space, the words, then the blank run at the end
// as pairs of asterisks, its odd last blank left as it is. No words: all asterisks.
std::string filled(std::string_view words) {
  // The field's 210 blanks make 105 whole pairs, so no lone blank is left over.
  if (words.empty()) return std::string(TEXTO.width, '*');
  std::string text = " " + std::string(words);
  // " Onze Reais" takes 11 characters and leaves 199: 198 asterisks and one blank. " Um Real"
  // takes 8 and leaves 202, all asterisks.
  const size_t run = TEXTO.width - text.size();
  return text + std::string(run - run % 2, '*') + std::string(run % 2, ' ');
}

struct WordsCase {
  const char* code;
  const char* valor;  // nine whole digits and two decimals
  // Without the leading space and the fill, which filled() adds. An empty string stands for a
  // field of asterisks alone.
  const char* words;
};

// The cases go through the joins between the parts: " e " inside a group and before the units, ",
// " after the millions and before the centavos, and "de" when nothing follows the millions. Code
// 04 leaves the centavos out once there is a whole part, but 00000000001 still reads "Um
// Centavo.".
const WordsCase kCases[] = {
    {"03", "00000000001", "Um Centavo."},
    {"03", "00000000005", "Cinco Centavos."},
    {"03", "00000000010", "Dez Centavos."},
    {"03", "00000000011", "Onze Centavos."},
    {"03", "00000000019", "Dezenove Centavos."},
    {"03", "00000000021", "Vinte e Um Centavos."},
    {"03", "00000000100", "Um Real"},
    {"03", "00000000105", "Um Real, Cinco Centavos."},
    {"03", "00000001000", "Dez Reais"},
    {"03", "00000001100", "Onze Reais"},
    {"03", "00000001500", "Quinze Reais"},
    {"03", "00000002000", "Vinte Reais"},
    {"03", "00000009900", "Noventa e Nove Reais"},
    {"03", "00000010000", "Cem Reais"},
    {"03", "00000010100", "Cento e Um Reais"},
    {"03", "00000011000", "Cento e Dez Reais"},
    {"03", "00000011100", "Cento e Onze Reais"},
    {"03", "00000020000", "Duzentos Reais"},
    {"03", "00000010005", "Cem Reais, Cinco Centavos."},
    {"03", "00000012345", "Cento e Vinte e Tres Reais, Quarenta e Cinco Centavos."},
    {"03", "00000100000", "Um Mil Reais"},
    {"03", "00000101000", "Um Mil e Dez Reais"},
    {"03", "00000110000", "Um Mil e Cem Reais"},
    {"03", "00000200000", "Dois Mil Reais"},
    {"03", "00010000000", "Cem Mil Reais"},
    {"03", "00014500000", "Cento e Quarenta e Cinco Mil Reais"},
    {"03", "00100000000", "Um Milhao de Reais"},
    {"03", "00100000001", "Um Milhao de Reais, Um Centavo."},
    {"03", "00200000000", "Dois Milhoes de Reais"},
    {"03", "00200000050", "Dois Milhoes de Reais, Cinquenta Centavos."},
    {"03", "02100000000", "Vinte e Um Milhoes de Reais"},
    {"03", "10000000000", "Cem Milhoes de Reais"},
    {"03", "00100000100", "Um Milhao e Um Reais"},
    {"03", "00100010000", "Um Milhao e Cem Reais"},
    {"03", "00100100000", "Um Milhao, Um Mil Reais"},
    {"03", "00110000000", "Um Milhao, Cem Mil Reais"},
    {"03", "99999999999",
     "Novecentos e Noventa e Nove Milhoes, Novecentos e Noventa e Nove Mil e Novecentos e Noventa e Nove Reais, "
     "Noventa e Nove Centavos."},
    {"03", "00000000000", ""},
    {"04", "00000000000", ""},
    {"04", "00000012345", "Cento e Vinte e Tres"},
    {"04", "00100000000", "Um Milhao"},
    {"04", "00100100000", "Um Milhao, Um Mil"},
    {"04", "00000000100", "Um"},
    {"04", "00000000001", "Um Centavo."},
    {"04", "00000000075", "Setenta e Cinco Centavos."},
    {"04", "99999999999",
     "Novecentos e Noventa e Nove Milhoes, Novecentos e Noventa e Nove Mil e Novecentos e Noventa e Nove"},
    // Blanks count as zeros and letters by their low four bits; a character worth more than 9
    // makes the field no amount.
    {"03", "           ", ""},
    {"03", "        1 5", "Um Real, Cinco Centavos."},
    {"03", "A0000000000", "Cem Milhoes de Reais"},
    {"03", "0000000:000", ""},
    {"04", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", ""},
};

class VlmlibWords : public LinkTest {};

TEST_F(VlmlibWords, TableOfCases) {
  for (const WordsCase& c : kCases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.valor);
    fillPattern();
    set(VALOR, c.valor);
    // Taken before the call, with just the code and the text replaced, so any other byte the
    // service touched would show.
    std::string expected = link();
    expected.replace(FUNCAO.offset, FUNCAO.width, c.code);
    expected.replace(TEXTO.offset, TEXTO.width, filled(c.words));
    vlmlib::call(c.code);
    // Checked alone first, so that a wrong text is reported without the rest of the block around
    // it.
    EXPECT_EQ(get(TEXTO), filled(c.words));
    EXPECT_EQ(link(), expected);  // nothing outside the text, the answer flag included
  }
}

TEST_F(VlmlibWords, FillCountsStatedInFull) {
  set(VALOR, "00000000001");
  vlmlib::call("03");
  // The counts are written as numbers here, so they also test the arithmetic of filled(): " Um
  // Centavo." has 12 characters, and 210 - 12 is 198.
  EXPECT_EQ(get(TEXTO), " Um Centavo." + std::string(198, '*'));
  set(VALOR, "00000000100");
  vlmlib::call("03");
  EXPECT_EQ(get(TEXTO), " Um Real" + std::string(202, '*'));
  set(VALOR, "00000001100");
  vlmlib::call("03");
  // An odd run of 199 blanks: the pairs are taken from the left, so the blank left over is the
  // last character of the field.
  EXPECT_EQ(get(TEXTO), " Onze Reais" + std::string(198, '*') + " ");
  set(VALOR, "00000000000");
  vlmlib::call("04");
  EXPECT_EQ(get(TEXTO), std::string(210, '*'));
}

TEST_F(VlmlibWords, EveryGroupValueReadsTheSameInEachPlace) {
  // The units group alone, then the same group as thousands and as millions.
  for (int g = 1; g <= 999; ++g) {
    // Adding 1000 and dropping the first digit keeps the leading zeros: 7 becomes "007". With six
    // digits before it and two after, VALOR gets its eleven digits.
    const std::string n = std::to_string(1000 + g).substr(1);
    set(VALOR, "000000" + n + "00");
    vlmlib::call("04");
    const std::string text = get(TEXTO);
    // Takes what lies between the leading space and the first pair of asterisks. The pairs start
    // right behind the last word, because the fragment's trailing space belongs to the blank run.
    const std::string words = text.substr(1, text.find("**") - 1);
    ASSERT_FALSE(words.empty()) << g;
    ASSERT_EQ(words.find("  "), std::string::npos) << g;

    set(VALOR, "000" + n + "00000");
    vlmlib::call("04");
    // The 5 extra characters are the leading space and the four of " Mil".
    EXPECT_EQ(get(TEXTO).substr(0, words.size() + 5), " " + words + " Mil") << g;

    set(VALOR, n + "00000000");
    // Code 03 this time, because the "de Reais" checked below is written for currency alone.
    vlmlib::call("03");
    EXPECT_EQ(get(TEXTO).substr(0, words.size() + 1), " " + words) << g;
    // The singular belongs to one million only. The currency stays "Reais" even then, since the
    // whole part is 1000000 and not 1.
    EXPECT_NE(get(TEXTO).find(g == 1 ? " Milhao de Reais" : " Milhoes de Reais"), std::string::npos) << g;
  }
}

}  // namespace
}  // namespace vlm::testing
