// The entry, its dispatch and the callers' helpers.
#include "common/items/runtime.h"
#include "services/link_fixture.h"

namespace vlm::testing {
namespace {

using namespace llink;

class VlmlibEntry : public LinkTest {};

TEST_F(VlmlibEntry, CodeThatSelectsNoServiceChangesNothing) {
  // The codes are judged by their low four bits: "  " counts as 0, "1 " as 10, "A1" as 11 and two
  // 0xFF bytes as 165. None of them is 1 to 6.
  for (const char* code : {"00", "07", "09", "10", "16", "99", "  ", "1 ", "A1", "\xFF\xFF"}) {
    SCOPED_TRACE(code);
    set(DATA1, "29022012");
    set(DATA2, "00000000");
    set(CNPJ, "11222333000181");
    set(VALOR, "00000012345");
    set(RETORNO, "N");
    set(FUNCAO, code);
    // The inputs set above are valid ones, so a service started by mistake would leave its mark,
    // such as a weekday or a changed flag.
    const std::string before = link();
    VLMLIB();
    EXPECT_EQ(link(), before);
  }
}

TEST_F(VlmlibEntry, CallByNameRunsTheEntry) {
  set(DATA1, "05032012");
  set(DATA2, "06072012");
  set(FUNCAO, "01");
  // The program is registered as "VLMLIB", so this also shows that the name is found without
  // regard to case.
  ASSERT_TRUE(callByName("vlmlib"));
  EXPECT_EQ(retorno(), "S");
  // From 5 March to 6 July 2012: 26 days left in March, then 30, 31, 30 and 6, together 123.
  EXPECT_EQ(get(DIAS), "000123");
}

TEST_F(VlmlibEntry, DocumentCheckAfterAFailedFileCheckReadsTheCnpj) {
  set(TEXTO, cp1252("C:\\não existe.txt"));
  vlmlib::call("06");
  ASSERT_EQ(retorno(), "N");
  // The "N" left behind is taken as the kind: not "F", so the CNPJ is tested, not the CPF.
  set(CPF, "12345678909");
  set(CNPJ, "12345678000195");
  vlmlib::call("02");
  EXPECT_EQ(retorno(), "S");
  set(CNPJ, "12345678000190");
  set(RETORNO, "N");
  // The CPF field still holds a number that passes, so "N" can only come from the CNPJ, whose last
  // digit is now wrong.
  vlmlib::call("02");
  EXPECT_EQ(retorno(), "N");
}

TEST_F(VlmlibEntry, HelpersFollowTheCallingProtocol) {
  set(DIAS, "000010");
  // checkDate leaves DIAS alone, so the 10 days set above count: 15 January becomes 25 January.
  EXPECT_TRUE(vlmlib::checkDate("15012012"));
  EXPECT_EQ(get(FUNCAO), "01");
  EXPECT_EQ(get(DATA2), "25012012");  // the days the caller left are added
  EXPECT_FALSE(vlmlib::checkDate("29022011"));
  // Blanks count as zeros, and day 0 of month 0 is no date.
  EXPECT_FALSE(vlmlib::checkDate("        "));

  EXPECT_TRUE(vlmlib::checkDateRange("05032012", "06072012"));
  EXPECT_EQ(get(DIAS), "000123");
  EXPECT_FALSE(vlmlib::checkDateRange("06072012", "05032012"));
  // The nines mark dates in the wrong order; they are no count of days.
  EXPECT_EQ(get(DIAS), "999999");

  EXPECT_TRUE(vlmlib::checkDocument('F', "12345678909"));
  EXPECT_EQ(get(CPF), "12345678909");
  EXPECT_FALSE(vlmlib::checkDocument('F', "12345678900"));
  EXPECT_TRUE(vlmlib::checkDocument('J', "12345678000195"));
  EXPECT_EQ(get(CNPJ), "12345678000195");
  EXPECT_FALSE(vlmlib::checkDocument('J', "12345678000190"));
  // A CPF put in as a CNPJ kind is checked as a CNPJ, whatever the CPF field holds.
  set(CPF, "12345678909");
  // Blanks count as zeros here too, and the valid CPF set above does not rescue them.
  EXPECT_FALSE(vlmlib::checkDocument('J', "              "));
}

TEST_F(VlmlibEntry, FoldHelperWorksOnLongTexts) {
  // 307 characters need two calls, and the last two letters fall into the second. The ÿ has no
  // place in the fold table and must stay.
  std::string text = cp1252("ação ") + std::string(300, 'e') + cp1252("ÿé");
  std::string folded = vlmlib::fold(text);
  EXPECT_EQ(folded, cp1252("ACAO ") + std::string(300, 'E') + cp1252("ÿE"));
  EXPECT_EQ(vlmlib::fold(""), "");
}

TEST_F(VlmlibEntry, FileExistsHelper) {
  std::filesystem::create_directories(m_drive / "VelmorInformatica" / "Temp");
  {
    std::FILE* f = std::fopen((m_drive / "VelmorInformatica/Temp/X.TXT").c_str(), "w");
    std::fclose(f);
  }
  EXPECT_TRUE(vlmlib::fileExists("C:\\VelmorInformatica\\Temp\\X.TXT"));
  EXPECT_FALSE(vlmlib::fileExists("C:\\VelmorInformatica\\Temp\\Y.TXT"));
  // One character more than the field holds. The exception comes before L-LINK is written.
  EXPECT_THROW(vlmlib::fileExists(std::string(211, 'a')), std::length_error);
}

}  // namespace
}  // namespace vlm::testing
