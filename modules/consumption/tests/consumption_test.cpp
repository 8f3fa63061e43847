// The automatic consumption as a user drives it: the selection and its checks, the explosion of
// the items produced through their structures, the generated postings on disk, the questions
// before replacing postings, and what locks and failing files do to a load or a generation.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/data/postingrecord.h"
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/records/faultvfs.h"
#include "common/records/paths.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "common/text/text.h"
#include "modules/consumption/insumorecord.h"
#include "modules/testsupport/moduletest.h"

namespace vlm::consumption {
namespace {

namespace fs = std::filesystem;
using data::PostingRecord;
using testing::Script;
using testing::TempDrive;
using testing::Transcript;

const char* kOpen = "open 07-Consumption 07-Consumption.DLL\n";
const std::string kNone = "message 64 \"Movimentos inexistentes !!!\"";
const std::string kGenerated = "message 64 \"Movimentos gerados !!!\"";
const std::string kLockQuestion = "message 36 \"Registro sendo acessado. Tenta novamente ?\"";

struct Posting {
  int64_t date;  // YYYYMMDD
  const char* type;
  const char* op;
  const char* code;
  int64_t quantid;  // ten-thousandths
};

struct Slot {
  const char* code;  // "" leaves the slot free
  int64_t quantid;   // millionths
};

struct Structure {
  const char* code;
  std::vector<Slot> slots;
};

struct Product {
  const char* code;
  const char* descric;
};

template <typename Fill>
void writeFile(FileDef def, Fill fill) {
  IndexedFile f(def);
  ASSERT_EQ(f.OpenOutput().str(), "00");
  fill(f);
  f.CloseFile();
}

PostingRecord postingOf(const Posting& p) {
  PostingRecord r = PostingRecord::fresh();
  r.setDatamov(p.date);
  r.setTipomov(p.type);
  r.setNumerop(p.op);
  r.setCodiprod(p.code);
  r.setQuantid(p.quantid);
  return r;
}

void writePostings(const std::vector<Posting>& postings) {
  writeFile(files::MOVIMTN(), [&](IndexedFile& f) {
    for (const Posting& p : postings) ASSERT_EQ(f.WriteRecord(postingOf(p).raw).str(), "00");
  });
}

// The data files of a load: parameters, products, structures and postings.
void writeData(const std::vector<Product>& products, const std::vector<Structure>& structures,
               const std::vector<Posting>& postings) {
  writeFile(files::PARAMTN(),
            [](IndexedFile& f) { EXPECT_TRUE(f.WriteRecord(data::ParamRecord::defaults().raw).ok()); });
  writeFile(files::PRODUTN(), [&](IndexedFile& f) {
    for (const Product& p : products) {
      data::ProductRecord r = data::ProductRecord::fresh(p.code);
      r.setDescric(p.descric);
      ASSERT_EQ(f.WriteRecord(r.raw).str(), "00");
    }
  });
  writeFile(files::ESTRUTN(), [&](IndexedFile& f) {
    for (const Structure& s : structures) {
      data::StructureRecord r = data::StructureRecord::fresh(s.code);
      for (size_t i = 0; i < s.slots.size(); ++i) {
        if (!*s.slots[i].code) continue;
        r.setCodiprs(int(i) + 1, s.slots[i].code);
        r.setQuantid(int(i) + 1, s.slots[i].quantid);
        r.setPercper(int(i) + 1, 500);  // the loss plays no part
      }
      ASSERT_EQ(f.WriteRecord(r.raw).str(), "00");
    }
  });
  writePostings(postings);
}

std::vector<std::string> postingsOnFile() {
  std::vector<std::string> out;
  IndexedFile f(files::MOVIMTN());
  if (!(f.OpenInput() == "00")) return out;
  std::string area(PostingRecord::kLength, ' ');
  if (f.StartAt(area, Rel::NotLess) == "00")
    while (f.ReadNext(area).ok()) out.push_back(area);
  f.CloseFile();
  return out;
}

std::vector<std::string> postingsOf(const std::vector<Posting>& postings) {
  std::vector<std::string> out;
  for (const Posting& p : postings) out.push_back(postingOf(p).raw);
  std::sort(out.begin(), out.end());
  return out;
}

using moduletest::only;
std::vector<std::string> rows(const Transcript& t) { return only(t, {"row "}); }
std::vector<std::string> messages(const Transcript& t) { return only(t, {"message "}); }

constexpr int64_t kDay = 20240315;
constexpr int64_t kNextDay = 20240316;
const std::vector<Product> kProducts = {{"MESA", "MESA DE JANTAR"},      {"CADEIRA", "CADEIRA ESTOFADA"},
                                        {"TABUA", "TABUA DE PINUS"},     {"PREGO", "PREGO 17X21"},
                                        {"COLA", "COLA BRANCA"},         {"VERNIZ", "VERNIZ MARITIMO"},
                                        {"BANCO", "BANCO SEM ESTRUTURA"}};
const std::vector<Structure> kStructures = {
    // PREGO twice: both slots add up; slot 4 is free, so VERNIZ in slot 5 is never reached.
    {"MESA", {{"TABUA", 2500000}, {"PREGO", 12000000}, {"PREGO", 4000000}, {"", 0}, {"VERNIZ", 1000000}}},
    // PARAFUSO is not registered: listed with asterisks and generated all the same.
    {"CADEIRA", {{"TABUA", 1250000}, {"COLA", 33333}, {"PARAFUSO", 4000000}}},
};

// The work file as another program leaves it: another record layout under the same path.
void leaveOtherWorkFile() {
  fs::create_directories(workFilePath(""));
  IndexedFile other(FileDef{"ARQSOR", 7, {0, 7}, {}, true}, kArqsorPath);
  ASSERT_EQ(other.OpenOutput().str(), "00");
  ASSERT_EQ(other.WriteRecord("2024030").str(), "00");
  other.CloseFile();
}

// Another workstation reading one record for update: its lock stands while this object lives.
class OtherWorkstation {
 public:
  OtherWorkstation(FileDef def, std::string key) : m_file(def) {
    EXPECT_EQ(m_file.OpenUpdate().str(), "00");
    std::string area = pad(key, def.recordLength);
    EXPECT_EQ(m_file.ReadByKey(area).str(), "00");
    flushRecordFiles();
  }
  ~OtherWorkstation() { m_file.CloseFile(); }

 private:
  IndexedFile m_file;
};

class ConsumptionTest : public ::testing::Test {
 protected:
  TempDrive drive{true};
};

TEST_F(ConsumptionTest, LoadExplodesTheDaysProductionAndGenerationWritesTheSums) {
  writeData(kProducts, kStructures,
            {{kDay, "02", "OP1", "MESA", 20000},     // 2 tables
             {kDay, "02", "OP2", "CADEIRA", 40000},  // 4 chairs
             {kDay, "04", "", "CADEIRA", 15000},     // 1,5 chairs by a third party
             {kDay, "02", "OP3", "BANCO", 10000},    // no structure: skipped
             {kDay, "02", "OP4", "SOFA", 10000},     // not registered: skipped
             {kDay, "01", "", "MESA", 10000},        // other types of the day are passed over
             {kDay, "03", "OP1", "TABUA", 10000},
             {kNextDay, "02", "OP5", "MESA", 10000},  // the next day is not read
             {20240314, "02", "OP6", "MESA", 10000}});
  leaveOtherWorkFile();
  Script s;
  s.steps(std::string(kOpen) +
          "set Ed_DATAMOV 15032024\nclick Bt_OK\nlist Lv_Itens\nlist Lv_Insumos\n"
          "state Frm_Dados\nstate Bt_OK\nstate Bt_Sair\nstate Bt_GERA\nstate Bt_VOLTAR\n"
          "answer ok\nclick Bt_GERA\nlist Lv_Itens\nlist Lv_Insumos\nshow Ed_DATAMOV\n"
          "state Frm_Dados\nstate Bt_GERA\nstate Bt_VOLTAR\n");
  s.step([](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "Ed_DATAMOV"); });
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(rows(t), (std::vector<std::string>{
                         "row Lv_Itens 1 \"OP1\" \"MESA\" \"MESA DE JANTAR\" \"2,0000\"",
                         "row Lv_Itens 2 \"OP2\" \"CADEIRA\" \"CADEIRA ESTOFADA\" \"4,0000\"",
                         "row Lv_Itens 3 \"\" \"CADEIRA\" \"CADEIRA ESTOFADA\" \"1,5000\"",
                         "row Lv_Insumos 1 \"03\" \"COLA\" \"COLA BRANCA\" \"0,1333\"",
                         "row Lv_Insumos 2 \"05\" \"COLA\" \"COLA BRANCA\" \"0,0499\"",
                         "row Lv_Insumos 3 \"03\" \"PARAFUSO\" \"****************************************\" "
                         "\"16,0000\"",
                         "row Lv_Insumos 4 \"05\" \"PARAFUSO\" \"****************************************\" "
                         "\"6,0000\"",
                         "row Lv_Insumos 5 \"03\" \"PREGO\" \"PREGO 17X21\" \"32,0000\"",
                         "row Lv_Insumos 6 \"03\" \"TABUA\" \"TABUA DE PINUS\" \"10,0000\"",
                         "row Lv_Insumos 7 \"05\" \"TABUA\" \"TABUA DE PINUS\" \"1,8750\""}));
  EXPECT_EQ(
      only(t, {"state ", "show ", "message "}),
      (std::vector<std::string>{
          "state Frm_Dados visible disabled", "state Bt_OK visible disabled", "state Bt_Sair visible disabled",
          "state Bt_GERA visible enabled", "state Bt_VOLTAR visible enabled", kGenerated, "show Ed_DATAMOV \"\"",
          "state Frm_Dados visible enabled", "state Bt_GERA visible disabled", "state Bt_VOLTAR visible disabled"}));
  EXPECT_EQ(postingsOnFile(), postingsOf({{kDay, "02", "OP1", "MESA", 20000},
                                          {kDay, "02", "OP2", "CADEIRA", 40000},
                                          {kDay, "04", "", "CADEIRA", 15000},
                                          {kDay, "02", "OP3", "BANCO", 10000},
                                          {kDay, "02", "OP4", "SOFA", 10000},
                                          {kDay, "01", "", "MESA", 10000},
                                          {kDay, "03", "OP1", "TABUA", 10000},
                                          {kNextDay, "02", "OP5", "MESA", 10000},
                                          {20240314, "02", "OP6", "MESA", 10000},
                                          {kDay, "03", "", "COLA", 1333},
                                          {kDay, "05", "", "COLA", 499},
                                          {kDay, "03", "", "PARAFUSO", 160000},
                                          {kDay, "05", "", "PARAFUSO", 60000},
                                          {kDay, "03", "", "PREGO", 320000},
                                          {kDay, "03", "", "TABUA", 100000},
                                          {kDay, "05", "", "TABUA", 18750}}));
}

// Each posting's part is cut to four decimals on its own before it is added; the largest
// quantities still multiply exactly.
TEST_F(ConsumptionTest, EachPostingsPartIsCutToFourDecimalsBeforeItIsAdded) {
  struct Case {
    const char* name;
    std::vector<int64_t> produced;  // quantities of the day's "02" postings of MESA
    int64_t perUnit;                // TABUA per MESA, millionths
    const char* shown;
    int64_t stored;
  } cases[] = {
      {"two parts of 0,00005", {10000, 10000}, 50, "0,0000", 0},
      {"one part of 0,0001", {20000}, 50, "0,0001", 1},
      {"zero per unit", {30000}, 0, "0,0000", 0},
      {"largest posting", {99999999999}, 1, "9,9999", 99999},
      {"largest sum", {99999999999}, 1000000, "9.999.999,9999", 99999999999},
  };
  for (const Case& c : cases) {
    std::vector<Posting> postings;
    const char* ops[] = {"OP1", "OP2"};
    for (size_t i = 0; i < c.produced.size(); ++i) postings.push_back({kDay, "02", ops[i], "MESA", c.produced[i]});
    writeData(kProducts, {{"MESA", {{"TABUA", c.perUnit}}}}, postings);
    Script s;
    s.steps(std::string(kOpen) + "set Ed_DATAMOV 15032024\nclick Bt_OK\nlist Lv_Insumos\nanswer ok\nclick Bt_GERA\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << c.name << "\n" << t.text();
    EXPECT_EQ(rows(t), (std::vector<std::string>{"row Lv_Insumos 1 \"03\" \"TABUA\" \"TABUA DE PINUS\" \"" +
                                                 std::string(c.shown) + "\""}))
        << c.name;
    postings.push_back({kDay, "03", "", "TABUA", c.stored});
    EXPECT_EQ(postingsOnFile(), postingsOf(postings)) << c.name;
  }
}

// Every used slot is consumed, up to the last of a full structure.
TEST_F(ConsumptionTest, EveryComponentIsConsumedUpToTheLastSlot) {
  for (int used : {98, 99}) {
    SCOPED_TRACE(used);
    std::vector<Slot> slots;
    std::vector<std::string> codes;
    for (int i = 1; i <= used; ++i) codes.push_back("C" + zoned(i, 2));
    for (const std::string& c : codes) slots.push_back({c.c_str(), 1000000});
    const std::vector<Posting> day = {{kDay, "02", "OP1", "MESA", 30000}};
    writeData(kProducts, {{"MESA", slots}}, day);
    Script s;
    s.steps(std::string(kOpen) + "set Ed_DATAMOV 15032024\nclick Bt_OK\nlist Lv_Insumos\nanswer ok\nclick Bt_GERA\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    std::vector<std::string> expected;
    std::vector<Posting> onFile = day;
    for (size_t i = 0; i < codes.size(); ++i) {
      expected.push_back("row Lv_Insumos " + std::to_string(i + 1) + " \"03\" \"" + codes[i] +
                         "\" \"****************************************\" \"3,0000\"");
      onFile.push_back({kDay, "03", "", codes[i].c_str(), 30000});
    }
    EXPECT_EQ(rows(t), expected);
    EXPECT_EQ(messages(t), std::vector<std::string>{kGenerated});
    EXPECT_EQ(postingsOnFile(), postingsOf(onFile));
  }
}

TEST_F(ConsumptionTest, BoxesAndOrderNumberChooseThePostings) {
  struct Case {
    const char* name;
    const char* steps;             // before Continua
    std::vector<std::string> ops;  // column 1 of Lv_Itens
  } cases[] = {
      {"both boxes, one order", "set Ed_NUMEROP OP1\n", {"OP1", "", "OP9"}},
      {"the order is compared whole", "set Ed_NUMEROP OP\n", {"", "OP9"}},
      {"produced only", "click Chk_IND\n", {"OP1", "OP2"}},
      {"third parties only", "set Ed_NUMEROP OP1\nclick Chk_OP\n", {"", "OP9"}},
  };
  for (const Case& c : cases) {
    writeData(kProducts, {{"MESA", {{"TABUA", 1000000}}}},
              {{kDay, "02", "OP1", "MESA", 10000},
               {kDay, "02", "OP2", "MESA", 10000},
               {kDay, "04", "", "MESA", 10000},
               {kDay, "04", "OP9", "MESA", 10000}});
    Script s;
    s.steps(std::string(kOpen) + c.steps + "set Ed_DATAMOV 15032024\nclick Bt_OK\nlist Lv_Itens\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << c.name << "\n" << t.text();
    std::vector<std::string> expected;
    for (size_t i = 0; i < c.ops.size(); ++i)
      expected.push_back("row Lv_Itens " + std::to_string(i + 1) + " \"" + c.ops[i] +
                         "\" \"MESA\" \"MESA DE JANTAR\" \"1,0000\"");
    EXPECT_EQ(rows(t), expected) << c.name;
  }
}

TEST_F(ConsumptionTest, AFailedSelectionLoadsNothingAndKeepsTheFormSelecting) {
  const std::vector<Posting> otherTypes = {{kDay, "01", "", "MESA", 10000},
                                           {kDay, "03", "", "TABUA", 10000},
                                           {kDay, "05", "", "TABUA", 10000},
                                           {kNextDay, "02", "OP1", "MESA", 10000}};
  struct Case {
    const char* name;
    std::vector<Structure> structures;
    std::vector<Posting> postings;
    const char* steps;  // before Continua
    std::string message;
    const char* focus;
  } cases[] = {
      {"no box ticked, bad date", kStructures, otherTypes, "click Chk_OP\nclick Chk_IND\nset Ed_DATAMOV 31022024\n",
       "message 64 \"Seleção de Itens Produzidos / Industrialização em 3º inválida !!!\"", "Chk_OP"},
      {"date empty", kStructures, otherTypes, "", "message 64 \"Data inválida !!!\"", "Ed_DATAMOV"},
      {"no such day", kStructures, otherTypes, "set Ed_DATAMOV 31022024\n", "message 64 \"Data inválida !!!\"",
       "Ed_DATAMOV"},
      {"only other types that day", kStructures, otherTypes, "set Ed_DATAMOV 15032024\n", kNone, nullptr},
      {"structure without components",
       {{"MESA", {}}},
       {{kDay, "02", "OP1", "MESA", 10000}},
       "set Ed_DATAMOV 15032024\n",
       kNone,
       nullptr},
  };
  for (const Case& c : cases) {
    writeData(kProducts, c.structures, c.postings);
    Script s;
    s.steps(std::string(kOpen) + c.steps + "answer ok\nclick Bt_OK\n");
    if (c.focus) s.step([&c](forms::Form& f) { EXPECT_EQ(f.GetFocus(), c.focus) << c.name; });
    s.steps("list Lv_Insumos\nstate Frm_Dados\nstate Bt_GERA\nstate Bt_VOLTAR\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << c.name << "\n" << t.text();
    EXPECT_EQ(only(t, {"message ", "state ", "row Lv_Insumos"}),
              (std::vector<std::string>{c.message, "state Frm_Dados visible enabled", "state Bt_GERA visible disabled",
                                        "state Bt_VOLTAR visible disabled"}))
        << c.name;
    EXPECT_EQ(postingsOnFile(), postingsOf(c.postings)) << c.name;
  }
}

TEST_F(ConsumptionTest, OrderBoxFollowsItsCheckBoxAndEnterMovesOnOrPresses) {
  writeData(kProducts, kStructures, {{kDay, "02", "OP1", "MESA", 10000}});
  auto focusIs = [](const char* name) { return [name](forms::Form& f) { EXPECT_EQ(f.GetFocus(), name); }; };
  Script s;
  s.steps(std::string(kOpen) + "set Ed_NUMEROP OP1\nkey Ed_DATAMOV Enter\n");
  s.step(focusIs("Ed_NUMEROP"));
  s.steps("key Ed_NUMEROP Enter\n");
  s.step(focusIs("Bt_OK"));
  s.steps("click Chk_OP\nshow Ed_NUMEROP\nstate Frm_OP\nkey Ed_DATAMOV Enter\n");
  s.step(focusIs("Bt_OK"));
  s.steps("click Chk_OP\nshow Ed_NUMEROP\nstate Frm_OP\nset Ed_DATAMOV 15032024\nkey Bt_OK Enter\nlist Lv_Itens\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(only(t, {"show ", "state ", "row ", "message "}),
            (std::vector<std::string>{"show Ed_NUMEROP \"\"", "state Frm_OP visible disabled", "show Ed_NUMEROP \"\"",
                                      "state Frm_OP visible enabled",
                                      "row Lv_Itens 1 \"OP1\" \"MESA\" \"MESA DE JANTAR\" \"1,0000\""}));
}

TEST_F(ConsumptionTest, VoltarDropsTheLoadWithoutWriting) {
  const std::vector<Posting> day = {{kDay, "04", "", "MESA", 10000}};
  writeData(kProducts, kStructures, day);
  Script s;
  s.steps(std::string(kOpen) +
          "click Chk_OP\nset Ed_DATAMOV 15032024\nclick Bt_OK\nclick Bt_VOLTAR\n"
          "list Lv_Itens\nlist Lv_Insumos\nshow Ed_DATAMOV\nshow Chk_OP\nshow Chk_IND\nstate Frm_OP\n"
          "state Frm_Dados\nstate Bt_GERA\nstate Bt_VOLTAR\nclick Bt_Sair\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(only(t, {"show ", "state ", "row ", "message ", "form "}),
            (std::vector<std::string>{"form \"07-Consumption\" opened", "show Ed_DATAMOV \"\"", "show Chk_OP off",
                                      "show Chk_IND on", "state Frm_OP visible disabled",
                                      "state Frm_Dados visible enabled", "state Bt_GERA visible disabled",
                                      "state Bt_VOLTAR visible disabled", "form \"07-Consumption\" closed"}));
  EXPECT_EQ(postingsOnFile(), postingsOf(day));
}

// A posting already on file for the date, type and component is replaced only when the user says
// so; one that already holds the same quantity asks nothing; a posting typed with an order number
// has another key and is never touched.
TEST_F(ConsumptionTest, ExistingPostingsAreReplacedOnlyWhenTheUserSaysSo) {
  const std::vector<Posting> day = {
      {kDay, "02", "OP1", "MESA", 10000}, {kDay, "02", "OP2", "MESA", 10000}, {kDay, "03", "OP1", "TABUA", 50000}};
  std::vector<Posting> onFile = day;
  onFile.push_back({kDay, "03", "", "TABUA", 20000});  // an earlier run for the whole day
  onFile.push_back({kDay, "03", "", "PREGO", 90000});
  writeData(kProducts, {{"MESA", {{"TABUA", 1000000}, {"PREGO", 2000000}}}}, onFile);
  Script s;
  s.steps(std::string(kOpen) +
          // One order's part of shared components: keep TABUA, replace PREGO.
          "set Ed_NUMEROP OP1\nset Ed_DATAMOV 15032024\nclick Bt_OK\nanswer yes\nanswer no\nanswer ok\nclick Bt_GERA\n"
          // The whole day again: TABUA holds the day's quantity already, PREGO asks.
          "set Ed_DATAMOV 15032024\nclick Bt_OK\nanswer yes\nanswer ok\nclick Bt_GERA\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(messages(t), (std::vector<std::string>{
                             "message 292 \"Já existe movimento 03 do insumo PREGO nesta data, quantidade 9,0000. "
                             "Substitui pela quantidade 2,0000 ?\"",
                             "message 292 \"Já existe movimento 03 do insumo TABUA nesta data, quantidade 2,0000. "
                             "Substitui pela quantidade 1,0000 ?\"",
                             "message 48 \"Movimentos gerados: 1. Não gerados: 1 (1 mantido(s) sem substituição) !!!\"",
                             "message 292 \"Já existe movimento 03 do insumo PREGO nesta data, quantidade 2,0000. "
                             "Substitui pela quantidade 4,0000 ?\"",
                             kGenerated}));
  std::vector<Posting> expected = day;
  expected.push_back({kDay, "03", "", "TABUA", 20000});
  expected.push_back({kDay, "03", "", "PREGO", 40000});
  EXPECT_EQ(postingsOnFile(), postingsOf(expected));
}

TEST_F(ConsumptionTest, APostingHeldByAnotherWorkstationIsCountedNotClaimed) {
  std::vector<Posting> onFile = {{kDay, "02", "OP1", "MESA", 10000}, {kDay, "03", "", "TABUA", 70000}};
  writeData(kProducts, {{"MESA", {{"TABUA", 1000000}, {"PREGO", 2000000}}}}, onFile);
  Script s;
  s.steps(std::string(kOpen) + "set Ed_DATAMOV 15032024\nclick Bt_OK\n");
  // Between the load and the generation another workstation takes the day's TABUA posting.
  std::optional<OtherWorkstation> other;
  s.call([&] { other.emplace(files::MOVIMTN(), postingOf(onFile[1]).chave()); });
  s.steps("answer yes\nanswer no\nanswer ok\nclick Bt_GERA\nlist Lv_Insumos\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(only(t, {"message ", "row "}),
            (std::vector<std::string>{
                kLockQuestion, kLockQuestion,
                "message 48 \"Movimentos gerados: 1. Não gerados: 1 (1 sendo acessado(s) por outro usuário) !!!\""}));
  other.reset();
  onFile.push_back({kDay, "03", "", "PREGO", 20000});
  EXPECT_EQ(postingsOnFile(), postingsOf(onFile));
}

// A disk that fills before the generated postings are on file: none is said generated.
TEST_F(ConsumptionTest, PostingsAFullDiskLosesAreNotSaidGenerated) {
  faults::installShim();
  const std::vector<Posting> onFile = {{kDay, "02", "OP1", "MESA", 10000}};
  writeData(kProducts, {{"MESA", {{"TABUA", 1000000}, {"PREGO", 2000000}}}}, onFile);
  Script s;
  s.steps(std::string(kOpen) + "set Ed_DATAMOV 15032024\nclick Bt_OK\n");
  s.call([] { faults::failWritesAfter(0); });
  s.steps("answer ok\nclick Bt_GERA\n");
  s.call([] { faults::stopFailing(); });
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(
      only(t, {"message "}),
      (std::vector<std::string>{
          "message 48 \"Movimentos gerados: 0. Não gerados: 2 (2 com erro 24 na gravação de MOVIMTN.VLM) !!!\""}));
  EXPECT_EQ(postingsOnFile(), postingsOf(onFile));
}

TEST_F(ConsumptionTest, ALockedRecordMetByALoadAsksAndNoEndsIt) {
  const std::vector<Posting> day = {{kDay, "02", "OP1", "MESA", 10000}};
  struct Case {
    const char* name;
    FileDef file;
    std::string key;
  } cases[] = {
      {"posting", files::MOVIMTN(), postingOf(day[0]).chave()},
      {"product produced", files::PRODUTN(), "MESA"},
      {"structure", files::ESTRUTN(), "MESA"},
      {"component", files::PRODUTN(), "TABUA"},
  };
  for (const Case& c : cases) {
    writeData(kProducts, kStructures, day);
    OtherWorkstation other(c.file, c.key);
    Script s;
    s.steps(std::string(kOpen) +
            "set Ed_DATAMOV 15032024\nanswer yes\nanswer no\nanswer ok\nclick Bt_OK\n"
            "state Frm_Dados\nstate Bt_GERA\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << c.name << "\n" << t.text();
    EXPECT_EQ(only(t, {"message ", "state "}),
              (std::vector<std::string>{kLockQuestion, kLockQuestion, kNone, "state Frm_Dados visible enabled",
                                        "state Bt_GERA visible disabled"}))
        << c.name;
  }
}

TEST_F(ConsumptionTest, ASumBeyondTheFieldIsRefusedNotCut) {
  struct Case {
    const char* name;
    std::vector<Posting> postings;
  } cases[] = {
      {"one posting", {{kDay, "02", "OP1", "MESA", 50000000000}}},
      {"two postings",
       {{kDay, "02", "OP1", "MESA", 30000000000},
        {kDay, "02", "OP2", "MESA", 20000000000},
        {kDay, "04", "", "CADEIRA", 10000}}},
  };
  for (const Case& c : cases) {
    writeData(kProducts, {{"MESA", {{"PREGO", 2000000}}}, {"CADEIRA", {{"PREGO", 1000000}}}}, c.postings);
    Script s;
    s.steps(std::string(kOpen) +
            "set Ed_DATAMOV 15032024\nanswer ok\nclick Bt_OK\nlist Lv_Itens\nlist Lv_Insumos\n"
            "state Frm_Dados\nstate Bt_GERA\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << c.name << "\n" << t.text();
    EXPECT_EQ(only(t, {"message ", "state ", "row "}),
              (std::vector<std::string>{"message 48 \"Consumo do insumo PREGO (03) passa de 9.999.999,9999 !!!\"",
                                        "state Frm_Dados visible enabled", "state Bt_GERA visible disabled"}))
        << c.name;
  }
}

TEST_F(ConsumptionTest, AFileThatCannotBeUsedClosesTheFormAtOpening) {
  const std::string data = drive.path() + "/VelmorInformatica/Tarnel/Arquivos/";
  struct Case {
    const char* name;
    const char* removed;  // a data file taken away or spoilt
    bool damaged;
    bool paramsHeld, paramsAbsent;
    std::vector<std::string> messages;
  } cases[] = {
      {"products missing", "PRODUTN", false, false, false, {"message 16 \"Arquivo PRODUTN Inexistente !!!\""}},
      {"postings damaged", "MOVIMTN", true, false, false, {"message 16 \"Arquivo MOVIMTN Danificado !!! Erro.: 98\""}},
      {"parameters held", "", false, true, false, {"message 16 \"Arquivo de Parâmetros sendo acessado !!!\""}},
      {"parameters record absent", "", false, false, true, {}},
  };
  for (const Case& c : cases) {
    writeData(kProducts, kStructures, {});
    if (*c.removed) {
      fs::remove(data + c.removed + ".VLM");
      if (c.damaged) std::ofstream(data + c.removed + ".VLM") << "not a data file, just some text";
    }
    if (c.paramsAbsent) writeFile(files::PARAMTN(), [](IndexedFile&) {});
    std::optional<OtherWorkstation> other;
    if (c.paramsHeld) other.emplace(files::PARAMTN(), "1");
    Script s;
    s.steps(std::string(c.messages.empty() ? "" : "answer ok\n") + kOpen);
    if (c.messages.empty()) s.steps("state Frm_Dados\nclose\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << c.name << "\n" << t.text();
    EXPECT_EQ(messages(t), c.messages) << c.name;
    EXPECT_EQ(t.lines.back(), "form \"07-Consumption\" closed") << c.name;
    EXPECT_EQ(only(t, {"state "}).size(), c.messages.empty() ? 1u : 0u) << c.name;
  }
}

TEST_F(ConsumptionTest, AWorkFileThatCannotBeMadeEndsTheLoad) {
  writeData(kProducts, kStructures, {{kDay, "02", "OP1", "MESA", 10000}});
  fs::create_directories(workFilePath("ARQSOR.VLM"));  // a folder where the work file goes
  Script s;
  s.steps(std::string(kOpen) + "set Ed_DATAMOV 15032024\nanswer ok\nclick Bt_OK\nstate Bt_GERA\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(only(t, {"message ", "state "}),
            (std::vector<std::string>{"message 16 \"Arquivo ARQSOR  Danificado !!! Erro.: 30\"",
                                      "state Bt_GERA visible disabled"}));
}

// A day of many items produced, each with a structure of components of its own (unregistered),
// for the long generations below: `items` "02" postings of two units, `perItem` components each,
// so `items` x `perItem` postings to generate, in component order; one of them, in the middle, is
// on file already (another quantity) for another workstation to hold.
struct BusyDay {
  std::vector<std::string> codes;  // products, then components: the texts stay where they are
  std::vector<Product> products;
  std::vector<Structure> structures;
  std::vector<Posting> onFile, generated;
  Posting held;

  BusyDay(int items, int perItem) {
    codes.reserve(size_t(items * (1 + perItem)));
    for (int i = 1; i <= items; ++i) codes.push_back("P" + zoned(i, 4));
    for (int i = 1; i <= items; ++i)
      for (int k = 1; k <= perItem; ++k) codes.push_back("C" + zoned(i * 100 + k, 5));
    for (int i = 1; i <= items; ++i) {
      Structure st{codes[size_t(i - 1)].c_str(), {}};
      for (int k = 1; k <= perItem; ++k) {
        const char* component = codes[size_t(items + (i - 1) * perItem + k - 1)].c_str();
        st.slots.push_back({component, k * 1000000});
        generated.push_back({kDay, "03", "", component, k * 20000});
      }
      structures.push_back(std::move(st));
      onFile.push_back({kDay, "02", "OP1", codes[size_t(i - 1)].c_str(), 20000});
      products.push_back({codes[size_t(i - 1)].c_str(), "PRODUTO"});
    }
    held = {kDay, "03", "", generated[generated.size() / 2].code, 70000};
    onFile.push_back(held);
  }
  void write() const { writeData(products, structures, onFile); }
  // The records of the generated postings, in key order (the order of Lv_Insumos).
  std::vector<std::string> records() const { return postingsOf(generated); }
  std::string heldRecord() const { return postingOf(held).raw; }
};

// A long generation writes many postings a commit: a posting that another workstation holds in the
// middle of the run is asked about and counted, every other one is written, and the whole
// generation costs a few disk flushes, not four a posting.
TEST_F(ConsumptionTest, ManyPostingsAreWrittenInRunsAroundAHeldOne) {
  faults::installShim();
  BusyDay day(200, 10);
  day.write();
  Script s;
  s.steps(std::string(kOpen) + "set Ed_DATAMOV 15032024\nclick Bt_OK\n");
  std::optional<OtherWorkstation> other;
  int64_t before = 0, flushes = 0;
  s.call([&] {
    other.emplace(files::MOVIMTN(), day.heldRecord().substr(0, 65));
    before = faults::syncs();
  });
  s.steps("answer no\nanswer ok\nclick Bt_GERA\n");
  s.call([&] { flushes = faults::syncs() - before; });
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(messages(t), (std::vector<std::string>{kLockQuestion,
                                                   "message 48 \"Movimentos gerados: 1999. Não gerados: 1 (1 sendo "
                                                   "acessado(s) por outro usuário) !!!\""}));
  other.reset();
  std::vector<Posting> all = day.onFile;
  for (const Posting& p : day.generated)
    if (std::string(p.code) != day.held.code) all.push_back(p);
  EXPECT_EQ(postingsOnFile(), postingsOf(all));
  EXPECT_LT(flushes, int64_t(day.generated.size()) / 10) << "disk flushes of " << day.generated.size() << " postings";
}

// The generated postings of a day on file, in key order, and whether they are whole rows of
// Lv_Insumos up to some row (the held posting apart, kept or replaced): how many, or -1.
int generatedUpToARow(const BusyDay& day, const std::vector<std::string>& onFile) {
  const std::vector<std::string> want = day.records();
  std::vector<std::string> generated;
  for (const std::string& r : onFile) {
    PostingRecord p;
    p.raw = r;
    if (p.tipomov() == "03" && r != day.heldRecord()) generated.push_back(r);
  }
  size_t w = 0;
  for (const std::string& g : generated) {
    while (w < want.size() && want[w] != g && want[w].substr(0, 65) == day.heldRecord().substr(0, 65)) ++w;
    if (w >= want.size() || want[w] != g) return -1;
    ++w;
  }
  return int(generated.size());
}

// A full disk in the middle of a long generation, wherever it strikes: the postings on file are
// whole and are the rows of Lv_Insumos up to some row, exactly as many as the closing message
// counts as generated; a load and generation again writes the rest. The lock question of the
// posting held between the load and the generation commits the run before it, so that some
// budgets strike the second run.
TEST_F(ConsumptionTest, AFullDiskInTheMiddleOfARunCountsExactlyThePostingsNotStored) {
  faults::installShim();
  const BusyDay day(30, 10);
  const std::regex closing("message 48 \"Movimentos gerados: ([0-9]+)\\. Não gerados: ([0-9]+) \\(.*");
  const int rows = int(day.generated.size());
  bool firstRunKept = false;
  for (int64_t budget : {0, 8 * 1024, 32 * 1024, 128 * 1024, 512 * 1024}) {
    SCOPED_TRACE(budget);
    TempDrive fresh{true};
    day.write();
    Script s;
    s.steps(std::string(kOpen) + "set Ed_DATAMOV 15032024\nclick Bt_OK\n");
    std::optional<OtherWorkstation> other;
    std::vector<std::string> onFile;
    s.call([&] {
      other.emplace(files::MOVIMTN(), day.heldRecord().substr(0, 65));
      faults::failWritesAfter(budget);
    });
    s.steps("answer no\nanswer ok\nclick Bt_GERA\n");
    s.call([&] {
      faults::stopFailing();
      other.reset();  // the load reads the day's postings with lock, and so does postingsOnFile
      onFile = postingsOnFile();
    });
    // Again: the posting held before keeps its quantity when the user says No.
    s.steps("set Ed_DATAMOV 15032024\nclick Bt_OK\nanswer no\nanswer ok\nclick Bt_GERA\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    const int stored = generatedUpToARow(day, onFile);
    EXPECT_GE(stored, 0) << "the postings on file are not whole rows up to a row of the list";
    int told = -1, notTold = -1;
    for (const std::string& l : t.lines) {
      std::smatch m;
      if (std::regex_match(l, m, closing)) {
        told = std::stoi(m[1]), notTold = std::stoi(m[2]);
        break;
      }
    }
    EXPECT_EQ(told, stored) << "the closing message counts the postings on file";
    EXPECT_EQ(notTold, rows - told);
    EXPECT_EQ(generatedUpToARow(day, postingsOnFile()), rows - 1) << "a generation again writes the rest";
    firstRunKept |= told > 0 && told < rows - 1;
  }
  EXPECT_TRUE(firstRunKept) << "no budget struck the run after the lock question";
}

// A process killed in the middle of a long generation, wherever it dies: the postings on file are
// whole and are the rows of Lv_Insumos up to some row, and a load and generation again completes
// the day. The posting on file in the middle asks before it is replaced (Yes), and its question
// commits the run before it. Each case runs in a child of its own, which kills the generation in
// a grandchild at a known write and then looks at what is left.
TEST(ConsumptionKill, AKilledGenerationLeavesWholeRowsAndRunningItAgainCompletesIt) {
  const BusyDay day(30, 10);
  std::vector<Posting> all = day.onFile;
  all.pop_back();  // the posting on file, replaced
  all.insert(all.end(), day.generated.begin(), day.generated.end());
  const std::vector<std::string> complete = postingsOf(all);
  const std::string replaced = postingsOf({day.generated[day.generated.size() / 2]}).front();
  enum { kFailed = 1, kNothingKept = 10, kFirstRunKept, kCompleted };
  std::set<int> outcomes;
  for (int64_t budget : {16 * 1024, 64 * 1024, 256 * 1024, 64 * 1024 * 1024}) {
    const int outcome = moduletest::inChild([&] {
      auto fail = [](const std::string& why) {
        std::cerr << why << "\n";
        return int(kFailed);
      };
      TempDrive drive{true};
      day.write();
      const std::string steps = std::string(kOpen) + "set Ed_DATAMOV 15032024\nclick Bt_OK\n";
      const int killed = moduletest::inChild([&] {
        faults::failWritesAfter(budget, faults::Fault::Kill);
        Script s;
        s.steps(steps + "answer yes\nanswer ok\nclick Bt_GERA\n");
        return s.play().ok ? 0 : 3;
      });
      if (killed != 0 && killed != 128 + SIGKILL) return fail("the generation ended with " + std::to_string(killed));
      {
        IndexedFile next(files::MOVIMTN());  // the next program to open it rolls the lost run back
        if (!next.OpenInput().ok()) return fail("MOVIMTN does not open after the kill");
      }
      const std::vector<std::string> left = postingsOnFile();
      const int stored = generatedUpToARow(day, left);
      if (stored < 0) return fail("the postings on file are not whole rows up to a row of the list");
      // The posting on file asks again unless the killed generation replaced it.
      const bool asks = std::find(left.begin(), left.end(), replaced) == left.end();
      Script again;
      again.steps(steps + (asks ? "answer yes\n" : "") + "answer ok\nclick Bt_GERA\n");
      const Transcript t = again.play();
      if (!t.ok) return fail(t.text());
      if (postingsOnFile() != complete) return fail("a generation again left the day incomplete");
      return killed == 0 ? int(kCompleted) : stored == 0 ? int(kNothingKept) : int(kFirstRunKept);
    });
    EXPECT_GE(outcome, kNothingKept) << "killed after " << budget << " bytes: " << outcome;
    outcomes.insert(outcome);
  }
  EXPECT_TRUE(outcomes.count(kFirstRunKept)) << "no budget killed the generation after its first run";
}

}  // namespace
}  // namespace vlm::consumption
