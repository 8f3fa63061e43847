// The Block K generation as a user drives it: the form's rules, a month's SPED file compared line
// by line, the register counts of block 9, the problem list and its print, a run stopped at a
// locked record and runs whose file cannot be written, which leave the previous file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/inventoryrecord.h"
#include "common/data/paramrecord.h"
#include "common/data/participantrecord.h"
#include "common/data/postingrecord.h"
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/data/unitrecord.h"
#include "common/forms/driving.h"
#include "common/print/pdf_text.h"
#include "common/records/paths.h"
#include "common/testing/script.h"
#include "common/text/text.h"
#include "modules/generator/tests/months.h"
#include "modules/testsupport/moduletest.h"

namespace vlm::generator {
namespace {

using testing::Script;
using testing::TempDrive;
using testing::Transcript;
using Lines = std::vector<std::string>;

// Ends in a line break, so a test can append its own steps directly.
const char* kOpen = "open 09-Generator 09-Generator.DLL\n";
// The target of period 07/2025, which the form offers by itself after emptyFiles(); sped() and
// writeOld() use it unless told otherwise.
const char* kJulyFile = "C:\\VelmorInformatica\\TEMP\\TARNEL-2025-07.TXT";
const std::string kDone = "message 64 \"Geração Efetuada com Sucesso !!!\"";
const std::string kLocked = "message 36 \"Registro sendo acessado. Tenta novamente ?\"";

using namespace months;

// ---- what the run left ----

std::string fileBytes(const std::string& systemPath) {
  // A file that cannot be opened gives an empty text, so a comparison with "OLD" also fails when
  // the file is gone. Binary mode keeps CR LF as it was written.
  std::ifstream in(localPath(systemPath), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file's lines, each checked to end in CR LF, as UTF-8.
Lines sped(const std::string& systemPath = kJulyFile) {
  std::string bytes = fileBytes(systemPath);
  Lines out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    // Without this break, npos + 2 would wrap to 1 and the loop would start again from the second
    // byte of the file.
    if (end == std::string::npos) break;
    out.push_back(utf8(bytes.substr(at, end - at)));
    at = end + 2;
  }
  return out;
}

// The search may match only at position 0. "|9999|" therefore finds the closing line but not
// "|9900|9999|000001|", where the same text stands further on.
Lines withPrefix(const Lines& lines, const std::string& prefix) {
  Lines out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

using moduletest::only;

Lines messages(const Transcript& t) { return only(t, {"message "}); }

bool exists(const std::string& systemPath) { return std::filesystem::exists(localPath(systemPath)); }

// Known bytes that a completed run has to replace and a failed one has to leave. The stream is a
// temporary, so the file is closed when the statement ends.
void writeOld(const std::string& systemPath = kJulyFile) {
  std::ofstream(localPath(systemPath), std::ios::binary) << "OLD";
}

// Googletest builds a new fixture for each test, so every test body runs with a TempDrive of its
// own that lives until the body is over.
class GeneratorTest : public ::testing::Test {
 protected:
  TempDrive drive{true};
};

// ---- the form ----

TEST_F(GeneratorTest, PeriodPresetDefaultNameAndPeriodsRefused) {
  emptyFiles();
  Script s;
  s.steps(std::string(kOpen) +
          "show Ed_PERIODO\nshow Ds_NTARNEL\n"
          "set Ed_PERIODO 03/2025\nkey Ed_PERIODO Tab\nshow Ds_NTARNEL\n");
  // A month above twelve, month zero and year zero. After each, Enter must leave the focus on the
  // period, and the file name must still be the one of 03/2025 at the end. "message " is in the
  // filter below, so a refusal that showed a message would fail the test too.
  for (const char* bad : {"13/2025", "00/2025", "05/0000"}) {
    s.steps(std::string("set Ed_PERIODO ") + bad + "\nkey Ed_PERIODO Enter\n");
    // The pointer is captured by value, so the step keeps its own text after the loop has moved
    // on.
    s.step([bad](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "Ed_PERIODO") << bad; });
  }
  s.steps("show Ds_NTARNEL\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // The transcript doubles each backslash of a quoted value, and the C++ literal doubles it again,
  // hence four of them here.
  EXPECT_EQ(
      only(t, {"show ", "message "}),
      (Lines{"show Ed_PERIODO \"07/2025\"", "show Ds_NTARNEL \"C:\\\\VelmorInformatica\\\\TEMP\\\\TARNEL-2025-07.TXT\"",
             "show Ds_NTARNEL \"C:\\\\VelmorInformatica\\\\TEMP\\\\TARNEL-2025-03.TXT\"",
             "show Ds_NTARNEL \"C:\\\\VelmorInformatica\\\\TEMP\\\\TARNEL-2025-03.TXT\""}));
}

// The script looks at two dependencies in turn: Chk_GERA and Chk_EST follow Chk_200, the reason
// frame follows Chk_H. The filter keeps the transcript in script order, so the expected parts are
// joined in the order in which the script asks for them.
TEST_F(GeneratorTest, CheckBoxRules) {
  emptyFiles();
  const std::string states = "state Chk_GERA\nstate Chk_EST\nshow Chk_GERA\nshow Chk_EST\n";
  const std::string reason = "state Frm_MOT\nshow Cb_MOTINVE\nshow Chk_H\n";
  Script s;
  // Chk_GERA and Chk_EST are both ticked before Chk_200 is cleared. When Chk_200 is set again they
  // must come back enabled but empty, which shows that their ticks were dropped and not just
  // hidden.
  s.steps(std::string(kOpen) + states + reason + "click Chk_200\n" + states +  // enabled, not ticked
          "click Chk_GERA\nclick Chk_EST\nclick Chk_200\n" + states +          // cleared and disabled
          "click Chk_200\n" + states +                                         // enabled again, not ticked
          "click Chk_H\n" + reason +                                           // reason 01 chosen
          "combo Cb_MOTINVE 5\nshow Cb_MOTINVE\n"
          "click Chk_H\n" +
          reason +                                      // no reason, frame disabled
          "click Chk_H\nfocus Ed_PERIODO\n" + reason);  // the period switches block H off
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  const Lines off = {"state Chk_GERA visible disabled", "state Chk_EST visible disabled", "show Chk_GERA off",
                     "show Chk_EST off"};
  const Lines onNotTicked = {"state Chk_GERA visible enabled", "state Chk_EST visible enabled", "show Chk_GERA off",
                             "show Chk_EST off"};
  const Lines noReason = {"state Frm_MOT visible disabled", "show Cb_MOTINVE \"\"", "show Chk_H off"};
  const Lines reason01 = {"state Frm_MOT visible enabled", "show Cb_MOTINVE \"01-No final do período\"",
                          "show Chk_H on"};
  const Lines reason05 = {"show Cb_MOTINVE \"05-Por determinação dos fiscos\""};
  Lines want;
  // The two noReason parts at the end have different causes: the first follows a click that clears
  // Chk_H, the second follows the focus moving to the period while Chk_H is ticked.
  for (const Lines& part : {off, noReason, onNotTicked, off, onNotTicked, reason01, reason05, noReason, noReason})
    want.insert(want.end(), part.begin(), part.end());
  EXPECT_EQ(only(t, {"state ", "show "}), want);
}

TEST_F(GeneratorTest, EnterPressesOnlyTheMainButtons) {
  emptyFiles();
  // Unit XX is not on file, so the run finds one problem and opens Frm_Erro. CmCommand7 then has a
  // list it could print, and the missing PDF proves that Enter did not press it.
  writeRecords(files::PRODUTN(), {product("P001", "ITEM", "XX", "04", 0, 0)});
  Script s;
  s.steps(std::string(kOpen) + "key Ed_PERIODO Enter\n");
  s.step([](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "Chk_200"); });
  s.steps("click Chk_200\nkey CmCommand4 Enter\nstate Frm_Erro\nkey CmCommand7 Enter\n");
  s.step([](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "CmCommand6"); });  // moved on, nothing printed
  s.steps("key CmCommand5 Enter\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // Enter on CmCommand4 did run the generation, or the frame would not be visible. The list of
  // messages stays empty because a run with problems shows the frame and no end message.
  EXPECT_EQ(only(t, {"state ", "message "}), Lines{"state Frm_Erro visible enabled"});
  EXPECT_FALSE(exists("C:\\VelmorInformatica\\Temp\\FRESUMO.PDF"));
  EXPECT_EQ(t.lines.back(), "form \"09-Generator\" closed");
}

TEST_F(GeneratorTest, OpeningFailuresCloseTheForm) {
  // A null message means that only the start of the text is compared, because the damaged file's
  // message goes on with an error detail.
  struct Case {
    const char* name;
    std::function<void()> setUp;
    const char* message;
  } cases[] = {
      {"MOVIMTN missing", [] { std::filesystem::remove(dataFilePath("MOVIMTN")); },
       "message 16 \"Arquivo MOVIMTN Inexistente !!!\""},
      {"PARAMTN missing", [] { std::filesystem::remove(dataFilePath("PARAMTN")); },
       "message 16 \"Arquivo PARAMTN Inexistente !!!\""},
      {"INVENTN damaged", [] { std::ofstream(dataFilePath("INVENTN"), std::ios::binary) << "garbage"; }, nullptr},
  };
  for (const Case& c : cases) {
    // Each case has its own drive, so a file removed or damaged in one case is not met by the
    // next.
    TempDrive d{true};
    emptyFiles();
    // Has to follow emptyFiles(), which would otherwise put back the files that the case removes
    // or spoils.
    c.setUp();
    Transcript t = testing::runScript(std::string("answer ok\n") + kOpen);
    ASSERT_TRUE(t.ok) << c.name << t.text();
    Lines m = messages(t);
    // Stops the test here when there is no message, since m[0] is read below.
    ASSERT_EQ(m.size(), 1u) << c.name << t.text();
    if (c.message) EXPECT_EQ(m[0], c.message) << c.name;
    else EXPECT_EQ(m[0].rfind("message 16 \"Arquivo INVENTN Danificado !!! Erro.: ", 0), 0u) << m[0];
    EXPECT_EQ(t.lines.back(), "form \"09-Generator\" closed") << c.name;
  }

  // Record 1 of PARAMTN held by another workstation.
  emptyFiles();
  // A second handle on the same file plays the other workstation. It must stay open, with its
  // record read for update, until the script has ended. The form then gives up with one message
  // and does not ask whether to try again.
  IndexedFile other(files::PARAMTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  std::string area = data::ParamRecord::key().raw;
  ASSERT_EQ(other.ReadByKey(area).str(), "00");
  Transcript t = testing::runScript(std::string("answer ok\n") + kOpen);
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(messages(t), Lines{"message 16 \"Arquivo de Parâmetros sendo acessado !!!\""});
  EXPECT_EQ(t.lines.back(), "form \"09-Generator\" closed");
}

// ---- the file of a month ----

TEST_F(GeneratorTest, MonthWithEveryRegisterAndItsProblems) {
  sampleMonth();
  // With a previous file in place, the comparison below also shows that a completed run replaces
  // it.
  writeOld();
  Script s;
  s.steps(std::string(kOpen) +
          "set Ed_PERIODO 07/2025\nclick Chk_200\nclick Chk_EST\nclick Chk_H\nclick CmCommand4\n"
          "state Frm_Erro\nlist Lv_Erro\nshow Frm_Dsp\n");
  s.step([](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "Lv_Erro"); });
  s.steps("click CmCommand6\nstate Frm_Erro\nstate CmFrame1\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(messages(t), Lines{});  // the problem frame takes the place of the end message
  // P006 is listed twice: equal problems are not merged. The last two states show that CmCommand6
  // hides the problem frame and brings CmFrame1 back.
  EXPECT_EQ(
      only(t, {"state ", "row ", "show "}),
      (Lines{"state Frm_Erro visible enabled", "row Lv_Erro 1 \"Unidade de medida CX inexistente !!!\"",
             "row Lv_Erro 2 \"Proprietário 99999999999          do produto P002                 inexistente !!!\"",
             "row Lv_Erro 3 \"Produto P006                 inexistente !!!\"",
             "row Lv_Erro 4 \"Produto P006                 inexistente !!!\"", "show Frm_Dsp \"\"",
             "state Frm_Erro hidden enabled", "state CmFrame1 visible enabled"}));

  // The totals count their own lines. Block K has K001, K010, K100, five K200, K220, two K230,
  // K235, K250, K255 and K990, which makes 15. The 38 lines of 9900 include those for 9900, 9990
  // and 9999; with 9001, 9990 and 9999 themselves, block 9 has 41. The file has 14 + 10 + 9 + 15 +
  // 3 + 41 = 92 lines, the 10 being the five blocks that hold only an opening and a closing line.
  // A new line in any block therefore changes its closing line, its 9900 line and 9999.
  const Lines want = {
      "|0000|019|0|01072025|31072025|METALURGICA EXEMPLO LTDA|12345678000195||SC|123456789|4205407|||A|0|",
      "|0001|0|",
      "|0150|11222333000181|FORNECEDOR|1058|11222333000181||254|4205407||RUA DAS FLORES|100|SALA 2|CENTRO|",
      "|0150|12345678909|JOÃO DA SILVA|1058||12345678909||0000000||RUA B|S/N|||",
      "|0190|KG|QUILOGRAMA|",
      "|0190|UN|UNIDADE|",
      "|0200|P001|PARAFUSO SEXTAVADO|||UN|04|73181500||73||18,00|0100100|",
      "|0210|P002|0,500000|12,50|",
      "|0210|P004|2,000000|0,00|",
      "|0200|P002|ACO|||KG|01|72083990||72||||",
      "|0200|P003|SERVICO DE PINTURA|||UN|09|||00||7,00||",
      "|0200|P004|CAIXA|||CX|02|48191000||48||12,00||",
      "|0200|P005|MATERIAL LIMPEZA|||UN|07|34022000||34||18,00||",
      "|0990|000014|",
      "|B001|1|",
      "|B990|2|",
      "|C001|1|",
      "|C990|2|",
      "|D001|1|",
      "|D990|2|",
      "|E001|1|",
      "|E990|2|",
      "|G001|1|",
      "|G990|2|",
      "|H001|0|",
      "|H005|31072025|21,88|01|",  // 10,05 + 8,33 + 0 + 1,00 (product missing) + 2,00 + 0 + 0,50
      "|H010|P001|UN|10,000|1,005000|10,05|0|||||",
      "|H010|P002|KG|2,500|3,333333|8,33|0|||||",
      "|H010|P005|UN|0,000|0,000000|0,00|0|||||",
      "|H010|P001|UN|1,000|2,000000|2,00|1|11222333000181||||",
      "|H010|P002|KG|4,000|0,000000|0,00|2|12345678909||||",
      "|H010|P002|KG|1,000|0,500000|0,50|2|99999999999||||",
      "|H990|000009|",
      "|K001|0|",
      "|K010|2|",
      "|K100|01072025|31072025|",
      "|K200|31072025|P001|10,000|0||",
      "|K200|31072025|P002|2,500|0||",
      "|K200|31072025|P001|1,000|1|11222333000181|",
      "|K200|31072025|P002|4,000|2|12345678909|",
      "|K200|31072025|P002|1,000|2|99999999999|",
      "|K220|01072025|P002|P004|1,500|1,500|",
      "|K230|05072025|10072025|OP1|P001|100,000|",
      "|K230|31072025||OP2|P001|5,000|",
      "|K235|01072025|P002|12,345||",
      "|K250|10072025|P001|3,000|",
      "|K255|11072025|P002|1,000||",
      "|K990|000015|",
      "|1001|0|",
      "|1010|N|N|S|N|N|N|N|N|N|N|N|N|N|",
      "|1990|3|",
      "|9001|0|",
      "|9900|0000|000001|",
      "|9900|0001|000001|",
      "|9900|0150|000002|",
      "|9900|0190|000002|",
      "|9900|0200|000005|",
      "|9900|0210|000002|",
      "|9900|0990|000001|",
      "|9900|B001|000001|",
      "|9900|B990|000001|",
      "|9900|C001|000001|",
      "|9900|C990|000001|",
      "|9900|D001|000001|",
      "|9900|D990|000001|",
      "|9900|E001|000001|",
      "|9900|E990|000001|",
      "|9900|G001|000001|",
      "|9900|G990|000001|",
      "|9900|H001|000001|",
      "|9900|H005|000001|",
      "|9900|H010|000006|",
      "|9900|H990|000001|",
      "|9900|K001|000001|",
      "|9900|K010|000001|",
      "|9900|K100|000001|",
      "|9900|K200|000005|",
      "|9900|K220|000001|",
      "|9900|K230|000002|",
      "|9900|K235|000001|",
      "|9900|K250|000001|",
      "|9900|K255|000001|",
      "|9900|K990|000001|",
      "|9900|1001|000001|",
      "|9900|1010|000001|",
      "|9900|1990|000001|",
      "|9900|9001|000001|",
      "|9900|9900|000038|",
      "|9900|9990|000001|",
      "|9900|9999|000001|",
      "|9990|000041|",
      "|9999|000092|",
  };
  // sped() returns UTF-8, so comparing the lines says nothing about the encoding of the file. The
  // byte search below does: the letter is the single byte C3 in Windows-1252, while in UTF-8 a
  // second byte would stand between it and the "O".
  Lines got = sped();
  EXPECT_EQ(got, want);
  EXPECT_EQ(got.size(), 92u);  // the 9999 count
  // Windows-1252 in the file itself.
  EXPECT_NE(fileBytes(kJulyFile).find("JO\xC3"
                                      "O DA SILVA"),
            std::string::npos);
  EXPECT_FALSE(exists(std::string(kJulyFile) + ".part"));
}

TEST_F(GeneratorTest, EmptyMonthWithoutOptions) {
  data::ParamRecord p = data::ParamRecord::defaults();
  // This date makes the form open on 07/2025, so the script sets no period and the result lies at
  // the default path of sped().
  p.setDatasis("20072025");
  emptyFiles(p);
  // The answer is given before the click, because the end message comes up while the click is
  // still being carried out.
  Transcript t = testing::runScript(std::string(kOpen) + "answer ok\nclick CmCommand4\nstate Frm_Erro\n");
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(messages(t), Lines{kDone});
  EXPECT_EQ(only(t, {"state "}), Lines{"state Frm_Erro hidden enabled"});
  Lines want = {"|0000|019|0|01072025|31072025|" + std::string(40, 'X') + "|00000000000000||  ||0000000|||A|0|",
                "|0001|0|",
                "|0990|000003|",
                "|B001|1|",
                "|B990|2|",
                "|C001|1|",
                "|C990|2|",
                "|D001|1|",
                "|D990|2|",
                "|E001|1|",
                "|E990|2|",
                "|G001|1|",
                "|G990|2|",
                "|H001|1|",
                "|H990|000002|",
                "|K001|0|",
                "|K010|2|",
                "|K100|01072025|31072025|",
                "|K990|000004|",
                "|1001|0|",
                "|1010|N|N|S|N|N|N|N|N|N|N|N|N|N|",
                "|1990|3|",
                "|9001|0|"};
  // Each of these 23 registers occurs once. The three lines for 9900, 9990 and 9999 bring 9900 to
  // 26; 9001, 9990 and 9999 bring the block to 29. The other blocks add 3 + 10 + 2 + 4 + 3 = 22,
  // so the file has 51 lines.
  for (const char* reg :
       {"0000", "0001", "0990", "B001", "B990", "C001", "C990", "D001", "D990", "E001", "E990", "G001",
        "G990", "H001", "H990", "K001", "K010", "K100", "K990", "1001", "1010", "1990", "9001"})
    want.push_back("|9900|" + std::string(reg) + "|000001|");
  for (const char* l :
       {"|9900|9900|000026|", "|9900|9990|000001|", "|9900|9999|000001|", "|9990|000029|", "|9999|000051|"})
    want.push_back(l);
  EXPECT_EQ(sped(), want);
}

TEST_F(GeneratorTest, K200DeclaresTheStockOfItsItemTypesOnly) {
  // One product of every item type, each with stock in July: 07, 08, 09 and 99 are left out of
  // K200 without a problem row, 10 is declared with the others.
  emptyFiles();
  writeRecords(files::UNIDATN(), {unit("UN ", "UNIDADE")});
  Lines products, rows;
  int n = 0;
  for (const char* type : {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "99"}) {
    std::string code = std::string("T") + type;
    products.push_back(product(code.c_str(), "ITEM", "UN", type, 0, 0));
    // Every row gets another quantity, so an expected line can come from one product only: T00 has
    // 1,000, T06 has 7,000, and T10, the eleventh in the list, has 11,000.
    rows.push_back(inventory(2025, 7, "0", code.c_str(), "", 1000 * ++n, 1000000));
  }
  writeRecords(files::PRODUTN(), products);
  writeRecords(files::INVENTN(), rows);
  Transcript t = testing::runScript(std::string(kOpen) + "answer ok\nclick CmCommand4\n");
  ASSERT_TRUE(t.ok) << t.text();
  // The end message appears only when the problem list is empty, so this is the check that the
  // types left out are not reported.
  EXPECT_EQ(messages(t), Lines{kDone});
  Lines got = sped();
  // K990 counts three opening lines, eight K200 lines and itself: 12.
  EXPECT_EQ(withPrefix(got, "|K"),
            (Lines{"|K001|0|", "|K010|2|", "|K100|01072025|31072025|", "|K200|31072025|T00|1,000|0||",
                   "|K200|31072025|T01|2,000|0||", "|K200|31072025|T02|3,000|0||", "|K200|31072025|T03|4,000|0||",
                   "|K200|31072025|T04|5,000|0||", "|K200|31072025|T05|6,000|0||", "|K200|31072025|T06|7,000|0||",
                   "|K200|31072025|T10|11,000|0||", "|K990|000012|"}));
  EXPECT_EQ(withPrefix(got, "|9900|K"), (Lines{"|9900|K001|000001|", "|9900|K010|000001|", "|9900|K100|000001|",
                                               "|9900|K200|000008|", "|9900|K990|000001|"}));
  // The closing total is compared with the number of lines really read, so it has to include the
  // 9999 line itself.
  EXPECT_EQ(withPrefix(got, "|9999|"), Lines{"|9999|" + zoned(static_cast<int64_t>(got.size()), 6) + "|"});
}

TEST_F(GeneratorTest, RowsOfOneWrittenStockKeyBecomeOneLine) {
  emptyFiles();
  writeRecords(files::UNIDATN(), {unit("KG ", "QUILOGRAMA"), unit("UN ", "UNIDADE")});
  writeRecords(files::PRODUTN(), {product("P100", "PARAFUSO", "UN", "04", 73181500, 0),
                                  product("P200", "CHAPA", "KG", "01", 72083990, 0)});
  writeRecords(files::PARTITN(),
               {participant('J', 10095028000103, "CLIENTE BETA", "RUA A", "10", "", "", 4205407, ""),
                participant('J', 10200000000100, "CLIENTE GAMA", "RUA C", "20", "", "", 4205407, "")});
  // The rows stand in key order. "." sorts before the digits, so "10.095..." and "10.200..." both
  // come before "10095...", and the row of the other owner falls between two rows of one key. A
  // merge that only looked at the row before would write that owner twice.
  writeRecords(
      files::INVENTN(),
      {// Own stock, once without and once with an owner text.
       inventory(2025, 7, "0", "P100", "", 1000, 700000), inventory(2025, 7, "0", "P100", "DEPOSITO 2", 2000, 650000),
       // One owner typed two ways, quantities zero.
       inventory(2025, 7, "1", "P100", "10.095.028/0001-03", 0, 5000000),
       inventory(2025, 7, "1", "P100", "10095028000103", 0, 7000000),
       // The same, with another owner sorting between the two ways.
       inventory(2025, 7, "2", "P200", "10.095.028/0001-03", 4000, 2000000),
       inventory(2025, 7, "2", "P200", "10.200.000/0001-00", 1000, 3000000),
       inventory(2025, 7, "2", "P200", "10095028000103", 500, 2000000)});
  Transcript t = testing::runScript(std::string(kOpen) + "click Chk_H\nanswer ok\nclick CmCommand4\n");
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(messages(t), Lines{kDone});
  // For P200 the first and third rows give 4,000 + 0,500 = 4,500 and 8,00 + 1,00 = 9,00, so the
  // unit value is 2,000000; the line stands where its first row stood, ahead of the other owner.
  // The two zero rows of P100 have unit values 5 and 7, and their joined line shows 0,000000
  // because there is no quantity to divide by. With Chk_200 not ticked, block 0 has no 0190 or
  // 0200 lines, only the participants.
  Lines want = {
      "|0000|019|0|01072025|31072025|METALURGICA EXEMPLO LTDA|12345678000195||SC|123456789|4205407|||A|0|",
      "|0001|0|",
      "|0150|10095028000103|CLIENTE BETA|1058|10095028000103|||4205407||RUA A|10|||",
      "|0150|10200000000100|CLIENTE GAMA|1058|10200000000100|||4205407||RUA C|20|||",
      "|0990|000005|",
      "|B001|1|",
      "|B990|2|",
      "|C001|1|",
      "|C990|2|",
      "|D001|1|",
      "|D990|2|",
      "|E001|1|",
      "|E990|2|",
      "|G001|1|",
      "|G990|2|",
      "|H001|0|",
      "|H005|31072025|14,00|01|",                  // 0,70 + 1,30 + 0 + 0 + 8,00 + 3,00 + 1,00, as before the merge
      "|H010|P100|UN|3,000|0,666666|2,00|0|||||",  // 2,00 / 3,000 cut after the sixth decimal
      "|H010|P100|UN|0,000|0,000000|0,00|1|10095028000103||||",
      "|H010|P200|KG|4,500|2,000000|9,00|2|10095028000103||||",
      "|H010|P200|KG|1,000|3,000000|3,00|2|10200000000100||||",
      "|H990|000007|",
      "|K001|0|",
      "|K010|2|",
      "|K100|01072025|31072025|",
      "|K200|31072025|P100|3,000|0||",
      "|K200|31072025|P100|0,000|1|10095028000103|",
      "|K200|31072025|P200|4,500|2|10095028000103|",
      "|K200|31072025|P200|1,000|2|10200000000100|",
      "|K990|000008|",
      "|1001|0|",
      "|1010|N|N|S|N|N|N|N|N|N|N|N|N|N|",
      "|1990|3|",
      "|9001|0|",
      "|9900|0000|000001|",
      "|9900|0001|000001|",
      "|9900|0150|000002|",
      "|9900|0990|000001|",
      "|9900|B001|000001|",
      "|9900|B990|000001|",
      "|9900|C001|000001|",
      "|9900|C990|000001|",
      "|9900|D001|000001|",
      "|9900|D990|000001|",
      "|9900|E001|000001|",
      "|9900|E990|000001|",
      "|9900|G001|000001|",
      "|9900|G990|000001|",
      "|9900|H001|000001|",
      "|9900|H005|000001|",
      "|9900|H010|000004|",
      "|9900|H990|000001|",
      "|9900|K001|000001|",
      "|9900|K010|000001|",
      "|9900|K100|000001|",
      "|9900|K200|000004|",
      "|9900|K990|000001|",
      "|9900|1001|000001|",
      "|9900|1010|000001|",
      "|9900|1990|000001|",
      "|9900|9001|000001|",
      "|9900|9900|000030|",
      "|9900|9990|000001|",
      "|9900|9999|000001|",
      "|9990|000033|",
      "|9999|000066|",
  };
  Lines got = sped();
  EXPECT_EQ(got, want);
  EXPECT_EQ(got.size(), 66u);
}

TEST_F(GeneratorTest, OnlyProductsWithAnInventoryOfThePeriod) {
  sampleMonth();
  // Chk_200 has to be clicked first, as Chk_GERA is disabled until then. Chk_EST stays off, which
  // is why no 0210 line may appear.
  Transcript t = testing::runScript(std::string(kOpen) + "click Chk_200\nclick Chk_GERA\nclick CmCommand4\n");
  ASSERT_TRUE(t.ok) << t.text();
  // P003 has no inventory, P004 only one of June; P005's zero balance counts.
  Lines got = sped();
  EXPECT_EQ(withPrefix(got, "|0200|"), (Lines{"|0200|P001|PARAFUSO SEXTAVADO|||UN|04|73181500||73||18,00|0100100|",
                                              "|0200|P002|ACO|||KG|01|72083990||72||||",
                                              "|0200|P005|MATERIAL LIMPEZA|||UN|07|34022000||34||18,00||"}));
  EXPECT_EQ(withPrefix(got, "|0210|"), Lines{});  // structures not asked for
  // The prefix covers H001, H005 and H010 but not H990. Without Chk_H the block only opens, with
  // indicator 1, and has no data.
  EXPECT_EQ(withPrefix(got, "|H0"), Lines{"|H001|1|"});
}

TEST_F(GeneratorTest, LastDayOfThePeriod) {
  emptyFiles();
  // February of a leap year and of a common year, a month of 30 days, and December, whose
  // following month lies in another year. The 2024 case also has another layout version, 018 in
  // place of 019.
  struct Case {
    const char* period;
    const char* file;
    const char* k100;
    const char* line0000;
  } cases[] = {{"02/2024", "C:\\VelmorInformatica\\TEMP\\TARNEL-2024-02.TXT", "|K100|01022024|29022024|",
                "|0000|018|0|01022024|29022024|"},
               {"02/2025", "C:\\VelmorInformatica\\TEMP\\TARNEL-2025-02.TXT", "|K100|01022025|28022025|",
                "|0000|019|0|01022025|28022025|"},
               {"04/2025", "C:\\VelmorInformatica\\TEMP\\TARNEL-2025-04.TXT", "|K100|01042025|30042025|",
                "|0000|019|0|01042025|30042025|"},
               {"12/2025", "C:\\VelmorInformatica\\TEMP\\TARNEL-2025-12.TXT", "|K100|01122025|31122025|",
                "|0000|019|0|01122025|31122025|"}};
  std::string steps = kOpen;
  // One form makes all four files, so nothing of one period may carry over into the next run. Each
  // run ends with its own message and needs its own answer.
  for (const Case& c : cases) steps += std::string("set Ed_PERIODO ") + c.period + "\nanswer ok\nclick CmCommand4\n";
  Transcript t = testing::runScript(steps);
  ASSERT_TRUE(t.ok) << t.text();
  for (const Case& c : cases) {
    Lines got = sped(c.file);
    EXPECT_EQ(withPrefix(got, "|K100|"), Lines{c.k100}) << c.period;
    ASSERT_FALSE(got.empty());
    // Thirty characters reach just past the bar after the last day: the register, the version, a
    // field of one digit and the two dates. The company fields behind them are left to other
    // tests.
    EXPECT_EQ(got[0].substr(0, 30), c.line0000) << c.period;
  }
}

TEST_F(GeneratorTest, InvalidPeriodWritesNothing) {
  // The zero date leaves the form with period 00/0000, which gives the file name
  // TARNEL-0000-00.TXT. An old file under that very name shows that the refused run did not touch
  // it.
  emptyFiles(company("00000000"));
  writeOld("C:\\VelmorInformatica\\TEMP\\TARNEL-0000-00.TXT");
  Script s;
  s.steps(std::string(kOpen) + "show Ds_NTARNEL\nanswer ok\nclick CmCommand4\n");
  // After the message the focus must be back on the period, where the user can correct it.
  s.step([](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "Ed_PERIODO"); });
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(only(t, {"show ", "message "}),
            (Lines{"show Ds_NTARNEL \"C:\\\\VelmorInformatica\\\\TEMP\\\\TARNEL-0000-00.TXT\"",
                   "message 48 \"Período inválido !!!\""}));
  EXPECT_EQ(fileBytes("C:\\VelmorInformatica\\TEMP\\TARNEL-0000-00.TXT"), "OLD");
}

// ---- runs that do not complete ----

TEST_F(GeneratorTest, StoppedRunLeavesThePreviousFile) {
  sampleMonth();
  writeOld();
  // Another workstation holds the first inventory row of July.
  IndexedFile other(files::INVENTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  // Only the key matters for the read. The quantity and value here are zero although the stored
  // row has others, and the read still succeeds. The lock lasts as long as "other" does, which is
  // to the end of the test.
  std::string area = inventory(2025, 7, "0", "P001", "", 0, 0);
  ASSERT_EQ(other.ReadByKey(area).str(), "00");

  Transcript t = testing::runScript(std::string(kOpen) +
                                    "click Chk_200\nanswer yes\nanswer no\nclick CmCommand4\n"
                                    "state Frm_Erro\nlist Lv_Erro\nshow Frm_Dsp\n");
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(messages(t), (Lines{kLocked, kLocked}));  // Yes reads again; No stops without a word
  // Problems found before the stop stay in the list, but the frame is not shown. The rows for P006
  // that a full run reports are missing, because the run ended before it came to them.
  EXPECT_EQ(
      only(t, {"state ", "row ", "show "}),
      (Lines{"state Frm_Erro hidden enabled", "row Lv_Erro 1 \"Unidade de medida CX inexistente !!!\"",
             "row Lv_Erro 2 \"Proprietário 99999999999          do produto P002                 inexistente !!!\"",
             "show Frm_Dsp \"\""}));
  // commit() was not reached, so the target still has its old bytes and the partial file beside it
  // has been removed.
  EXPECT_EQ(fileBytes(kJulyFile), "OLD");
  EXPECT_FALSE(exists(std::string(kJulyFile) + ".part"));
}

// Stands between the script and the runtime: the lock question fails as an internal error of the
// program would, and the failure is kept here, as a user sees its message and goes on.
class FailingLockQuestion : public forms::Driver {
 public:
  // The script's driver is borrowed, not owned, and has to outlive this object.
  explicit FailingLockQuestion(forms::Driver* script) : m_script(script) {}
  // Only the lock question throws. Other messages still reach the script, so its answers and its
  // transcript work as usual.
  int messageBox(const std::string& text, int style) override {
    if (text == "Registro sendo acessado. Tenta novamente ?") throw std::runtime_error("falha no meio da geração");
    return m_script->messageBox(text, style);
  }
  bool openFileDialog(std::string& name, const std::string& title, const std::string& filter) override {
    return m_script->openFileDialog(name, title, filter);
  }
  void formOpened(const std::string& form) override { m_script->formOpened(form); }
  void formClosed(const std::string& form) override { m_script->formClosed(form); }
  void formCaption(const std::string& text) override { m_script->formCaption(text); }
  void commandRun(const std::string& line, int mode) override { m_script->commandRun(line, mode); }
  // Unlike the other notices, this one is not passed on to the script's driver; the test reads it
  // from "failures".
  void programFailed(const std::string& what) override { failures.push_back(what); }

  Lines failures;

 private:
  forms::Driver* m_script;
};

TEST_F(GeneratorTest, RunEndedByAnErrorLeavesNoTemporaryAndTheNextRunWorks) {
  sampleMonth();
  writeOld();
  IndexedFile other(files::INVENTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  std::string area = inventory(2025, 7, "0", "P001", "", 0, 0);
  ASSERT_EQ(other.ReadByKey(area).str(), "00");

  // setDriver() gets a bare pointer, so the object is held outside the steps and stays alive while
  // the script plays.
  std::unique_ptr<FailingLockQuestion> failing;
  Script s;
  s.steps(kOpen);
  // Done from within the script because forms::driver() then returns the driver that the script is
  // running with, which is the one to be wrapped.
  s.call([&] {
    failing = std::make_unique<FailingLockQuestion>(forms::driver());
    forms::setDriver(failing.get());
  });
  s.steps("click CmCommand4\n");
  s.call([&] {
    EXPECT_EQ(failing->failures.size(), 1u);
    EXPECT_EQ(fileBytes(kJulyFile), "OLD");
    EXPECT_FALSE(exists(std::string(kJulyFile) + ".part"));  // gone with the run, not at the form's close
    // Frees the row, so the second run does not meet the lock question, which would throw again.
    // The checks above come first, while the form is still open, to show that the temporary file
    // went with the failed run.
    other.UnlockRecord();
  });
  s.steps("click CmCommand4\nstate Frm_Erro\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // The run after it is complete, with the month's problems.
  EXPECT_EQ(only(t, {"message ", "state "}), Lines{"state Frm_Erro visible enabled"});
  Lines got = sped();
  ASSERT_FALSE(got.empty());
  // The last line is present and its total fits the lines read, so the second run wrote its file
  // to the end and counted from zero again.
  EXPECT_EQ(got.back(), "|9999|" + zoned(static_cast<int64_t>(got.size()), 6) + "|");
  EXPECT_FALSE(exists(std::string(kJulyFile) + ".part"));
}

// Two ways to fail, with the same outcome: first the temporary file cannot be created, then a
// write breaks off in the middle. Both must report status 30 with the name of the target, not of
// the temporary file, and both must keep the old file.
TEST_F(GeneratorTest, FileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
  sampleMonth();
  writeOld();
  // The temporary name beside the target is taken by a folder: the file cannot be created.
  std::filesystem::create_directory(localPath(std::string(kJulyFile) + ".part"));
  Transcript t = testing::runScript(std::string(kOpen) + "answer ok\nclick CmCommand4\n");
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(messages(t),
            Lines{"message 16 \"Erro 30 gravação C:\\\\VelmorInformatica\\\\TEMP\\\\TARNEL-2025-07.TXT\""});
  EXPECT_EQ(fileBytes(kJulyFile), "OLD");
  // Must go before the second half, or that run would fail at creating the file again and never
  // reach a write.
  std::filesystem::remove(localPath(std::string(kJulyFile) + ".part"));

  // A write that fails half way (the file size limit of the process): no success, the old file stays.
  Lines products, rows;
  // Enough rows to pass the limit set below. An H010 line such as
  // "|H010|Q00000|UN|1,000|1,000000|1,00|0|||||" has 44 bytes with its CR LF, so 1500 of them take
  // 66000 bytes against a limit of 49152.
  for (int i = 0; i < 1500; ++i) {
    std::string code = "Q" + zoned(i, 5);
    products.push_back(product(code.c_str(), "ITEM", "UN", "04", 0, 0));
    rows.push_back(inventory(2025, 7, "0", code.c_str(), "", 1000, 1000000));
  }
  writeRecords(files::PRODUTN(), products);
  writeRecords(files::INVENTN(), rows);
  Script s;
  s.steps(kOpen);
  // Set from within the script, after the data files are written and the form is open, because the
  // limit holds for every file this process writes.
  s.call([] {
    // By default this signal ends the process. When it is ignored, the write past the limit
    // returns an error that the program can report.
    signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays unlimited, so the process may raise the
    // soft one again afterwards.
    rlimit limit{48 * 1024, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  });
  s.steps("click Chk_H\nanswer ok\nclick CmCommand4\n");
  // Lifted as soon as the run is over, so that later writes of the test process are not cut off as
  // well.
  s.call([] {
    rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // One message and no kDone: a run whose writes failed must not also announce success.
  EXPECT_EQ(messages(t),
            Lines{"message 16 \"Erro 30 gravação C:\\\\VelmorInformatica\\\\TEMP\\\\TARNEL-2025-07.TXT\""});
  EXPECT_EQ(fileBytes(kJulyFile), "OLD");
  EXPECT_FALSE(exists(std::string(kJulyFile) + ".part"));
}

// ---- the problem list's print ----

TEST_F(GeneratorTest, ProblemListPrintsFiftyNineRowsASheet) {
  emptyFiles();
  Lines products;
  // One more than a sheet holds: 59 rows fill the first and the last goes to a second, which also
  // needs its own heading. The products all use the unknown unit XX, and the problem names the
  // unit and not the product, so the 60 rows are equal.
  for (int i = 1; i <= 60; ++i) products.push_back(product(("P" + zoned(i, 3)).c_str(), "ITEM", "XX", "04", 0, 0));
  writeRecords(files::PRODUTN(), products);
  Transcript t = testing::runScript(std::string(kOpen) + "click Chk_200\nclick CmCommand4\nclick CmCommand7\n");
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(messages(t), Lines{});

  std::vector<print::PdfPage> pages = print::pdfPages(localPath("C:\\VelmorInformatica\\Temp\\FRESUMO.PDF"));
  ASSERT_EQ(pages.size(), 2u);
  // The time changes from run to run, so only its form is checked; the group takes out the sheet
  // number.
  const std::regex heading(R"(Hora: \d\d\.\d\d {3}Folha: (\d{4}))");
  const std::string rule(110, '-');
  const std::string problem = "Unidade de medida XX inexistente !!!";
  for (size_t i = 0; i < pages.size(); ++i) {
    const print::PdfPage& page = pages[i];
    // Three heading lines and at least one row. The fixed indexes and begin() + 3 below rely on
    // it.
    ASSERT_GE(page.size(), 4u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page[0], m, heading)) << page[0];
    EXPECT_EQ(m[1], i == 0 ? "0001" : "0002");
    EXPECT_EQ(page[1], "Erros Bloco K");  // the title the list was given
    EXPECT_EQ(page[2], rule);
    // The exact row count proves the break: 59 rows on the first sheet and 1 on the second, with
    // nothing after them.
    EXPECT_EQ(Lines(page.begin() + 3, page.end()), Lines(i == 0 ? 59 : 1, problem));
  }
  // Upright, as its settings say.
  EXPECT_EQ(print::pdfInfo(localPath("C:\\VelmorInformatica\\Temp\\FRESUMO.PDF"), "Page size"), "595 x 842 pts (A4)");
  // The settings file has to carry the title of the list together with the name of the print file.
  std::string settings = fileBytes("C:\\VelmorInformatica\\Temp\\FORMPRT.PRT");
  EXPECT_NE(settings.find("\"FRESUMO-Erros Bloco K\""), std::string::npos) << settings;
  EXPECT_EQ(settings.find("PRTDRV"), std::string::npos);
}

TEST_F(GeneratorTest, EmptyProblemListPrintsNothing) {
  emptyFiles();
  writeRecords(files::PRODUTN(), {product("P001", "ITEM", "XX", "04", 0, 0)});
  // A run with a problem shows the frame; the next run finds none and leaves the frame open, empty.
  Transcript t = testing::runScript(std::string(kOpen) +
                                    "click Chk_200\nclick CmCommand4\nclick Chk_200\nanswer ok\nclick CmCommand4\n"
                                    "state Frm_Erro\nlist Lv_Erro\nclick CmCommand7\n");
  ASSERT_TRUE(t.ok) << t.text();
  // Only the second run ends with this message. Chk_200 is cleared for it, so the product with the
  // unknown unit is no longer looked at and there is no problem to report.
  EXPECT_EQ(messages(t), Lines{kDone});
  // No "row " line may appear: the second run emptied the list that the first one had filled,
  // although the frame stayed open.
  EXPECT_EQ(only(t, {"state ", "row "}), Lines{"state Frm_Erro visible enabled"});
  EXPECT_TRUE(exists("C:\\VelmorInformatica\\Temp\\FORMPRT.PRT"));  // the print entry was still asked
  EXPECT_FALSE(exists("C:\\VelmorInformatica\\Temp\\FRESUMO.PDF"));
}

}  // namespace
}  // namespace vlm::generator
