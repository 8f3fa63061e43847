// Code 05, the text fold, over every Windows-1252 byte; code 06, the file check.
#include <array>
#include <fstream>

#include "services/link_fixture.h"

namespace vlm::testing {
namespace {

using namespace llink;

// The fold as the letters it gives; every other byte stays.
std::array<char, 256> expectedFold() {
  // Built from groups of letters rather than from the pair of strings the fold uses, so a slip in
  // the alignment of those strings shows up as a difference.
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = char(c);
  const struct {
    char gives;
    const char* from;
  } groups[] = {
      {'A', "aäãâáàÄÃÂÁÀ"}, {'C', "cçÇ"},         {'E', "eêëéèÊËÉÈ"}, {'I', "iïíìîÏÍÌÎ"},
      {'N', "nñÑ"},         {'O', "oöõôóòÖÕÔÓÒ"}, {'U', "uüûúùÜÛÚÙ"},
  };
  // cp1252 turns the source literal into one byte per letter; each byte is then an index, cast to
  // unsigned because the accented ones lie above 127.
  for (const auto& g : groups)
    for (char c : cp1252(g.from)) table[static_cast<unsigned char>(c)] = g.gives;
  // The plain letters missing here (a, c, e, i, n, o, u) already stand in the groups above.
  for (char c : std::string_view("bdfghjklmpqrstvwxyz")) table[static_cast<unsigned char>(c)] = char(c - 'a' + 'A');
  return table;
}

class VlmlibFold : public LinkTest {};

TEST_F(VlmlibFold, EveryByte) {
  const auto table = expectedFold();
  // The field holds 210 characters, so two runs are needed: bytes 0 to 209, then 210 to 255 and on
  // from 0 again through the modulo.
  for (int start : {0, 210}) {
    std::string text;
    for (int c = start; c < start + 210; ++c) text += char(c % 256);
    set(TEXTO, text);
    set(RETORNO, "N");
    // Taken from the whole block after the inputs are set, so the last comparison also covers the
    // fields around the text.
    std::string expected = link();
    for (size_t i = 0; i < text.size(); ++i) expected[TEXTO.offset + i] = table[static_cast<unsigned char>(text[i])];
    expected.replace(FUNCAO.offset, FUNCAO.width, "05");
    vlmlib::call("05");
    // Compared one by one first, so that a failure names the byte.
    for (size_t i = 0; i < text.size(); ++i)
      EXPECT_EQ(get(TEXTO)[i], expected[TEXTO.offset + i]) << "byte " << int(static_cast<unsigned char>(text[i]));
    EXPECT_EQ(link(), expected);
  }
}

TEST_F(VlmlibFold, Texts) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"Ação Fiscal nº 1", "ACAO FISCAL Nº 1"},
      {"São Paulo – Ônibus", "SAO PAULO – ONIBUS"},
      {"Çedilha, über, NIÑO, crème brûlée", "CEDILHA, UBER, NINO, CREME BRULEE"},
      {"Åsa Ærø ýÿ ß ª º šžœŸ", "ÅSA ÆRø ýÿ ß ª º šžœŸ"},
      {"JÁ ESTÁ EM CAIXA ALTA 123", "JA ESTA EM CAIXA ALTA 123"},
      {"ALREADY PLAIN CAPITALS 0-9 !?", "ALREADY PLAIN CAPITALS 0-9 !?"},
      {"", ""},
  };
  // Characters outside the fold table come through as they are: Å, Æ, ø, ÿ, º and the dash stay,
  // while the plain letters beside them become capitals.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    set(TEXTO, cp1252(c.in));
    vlmlib::call("05");
    // The blanks behind the text must survive the fold too; for the empty text the answer is a
    // whole field of blanks.
    EXPECT_EQ(get(TEXTO), pad(cp1252(c.out), TEXTO.width));
  }
}

// m_drive plays the part of drive C: here: a file made below it is asked for by a path starting
// with "C:\" or with a bare backslash.
class VlmlibFileCheck : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    std::filesystem::create_directories(m_drive / "VelmorInformatica" / "Temp" / "Sub Pasta");
  }
  // Binary mode keeps the bytes as given. The stream is a temporary, so the file is closed before
  // the next statement runs. The folder must already exist.
  void touch(const std::string& relative, const std::string& content = "x\r\n") {
    std::ofstream(m_drive / relative, std::ios::binary) << content;
  }
  // The answer, after checking that only the flag changed.
  std::string check(std::string_view path) {
    fillPattern();
    set(TEXTO, path);
    std::string before = link();
    vlmlib::call("06");
    // call() writes the code itself, so the expected block needs it. The flag is copied from the
    // result and left for the caller to judge.
    before.replace(FUNCAO.offset, FUNCAO.width, "06");
    before[RETORNO.offset] = link()[RETORNO.offset];
    EXPECT_EQ(link(), before) << path;
    return retorno();
  }
};

TEST_F(VlmlibFileCheck, Paths) {
  touch("VelmorInformatica/Temp/FORMPRT.PRT");
  touch("VelmorInformatica/Temp/Sub Pasta/meu arquivo.txt");
  // An empty file is still a file, so the answer for it is "S".
  touch("VelmorInformatica/Temp/vazio.txt", "");
  const struct {
    // A std::string, because one case has a NUL inside, where a plain pointer would end. Its
    // length of 40 takes in the 37 characters of the path, the NUL, an "x" and the literal's own
    // terminator.
    std::string path;
    const char* answer;
  } cases[] = {
      {"C:\\VelmorInformatica\\Temp\\FORMPRT.PRT", "S"},
      {"c:\\velmorinformatica\\TEMP\\formprt.prt", "S"},  // names match without regard to case
      {"\\VelmorInformatica\\Temp\\FORMPRT.PRT", "S"},
      {"C:\\VelmorInformatica\\Temp\\Sub Pasta\\meu arquivo.txt", "S"},
      {"C:\\VelmorInformatica\\Temp\\vazio.txt", "S"},
      {"C:\\VelmorInformatica\\Temp\\NADA.PRT", "N"},
      {"C:\\VelmorInformatica\\Temp\\Sub Pasta\\meu", "N"},
      {"C:\\VelmorInformatica\\Nao Existe\\FORMPRT.PRT", "N"},
      {"", "N"},
      {std::string("C:\\VelmorInformatica\\Temp\\FORMPRT.PRT\0x", 40), "N"},
      {(m_drive / "VelmorInformatica/Temp/FORMPRT.PRT").string(), "S"},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.path), c.answer) << c.path;
  // The file is opened and closed again, and left as it was.
  std::ifstream in(m_drive / "VelmorInformatica/Temp/FORMPRT.PRT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x\r\n");
}

TEST_F(VlmlibFileCheck, AFolderIsThere) {
  // The open of a folder does not report "file not found", so the answer is yes.
  EXPECT_EQ(check("C:\\VelmorInformatica\\Temp"), "S");
  EXPECT_EQ(check("C:\\VelmorInformatica\\Temp\\Sub Pasta"), "S");
}

TEST_F(VlmlibFileCheck, TheWholeFieldIsTheName) {
  const std::string folder = "C:\\VelmorInformatica\\Temp\\";
  // The folder takes 26 of the 210 characters, which leaves 180 times "n" and ".txt". The path
  // fills the field to its last character, with no trailing blank to trim.
  const std::string name = std::string(TEXTO.width - folder.size() - 4, 'n') + ".txt";
  ASSERT_EQ((folder + name).size(), TEXTO.width);
  // A file named by the path cut short must not answer for the whole path.
  touch("VelmorInformatica/Temp/" + name.substr(0, name.size() - 10));
  EXPECT_EQ(check(folder + name), "N");
  // Now the full name exists beside the short one, and the same question gets the other answer.
  touch("VelmorInformatica/Temp/" + name);
  EXPECT_EQ(check(folder + name), "S");
}

}  // namespace
}  // namespace vlm::testing
