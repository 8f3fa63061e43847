// The structure import from the ERP: ESTRUTU's items resolved through PRODUTO by the chosen code,
// listed, and added after the components a structure already holds; codes that come out blank,
// full structures, locks, and the loads that find nothing or stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/data/datafiles.h"
#include "common/data/erp/zepfiles.h"
#include "common/data/erp/zepstructure.h"
#include "common/records/faultvfs.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/recipes/tests/recipestest.h"

namespace vlm::recipes::test {
namespace {

// Plays scripted sessions on the ERP import form, then checks the transcript and the structures
// left on file. zepProduct and zepStructure build single ERP records, writeZep puts them on disk
// under the drive root, and sample supplies the structures that most tests load. Each scope makes
// its RecipesDrive before it writes files, then plays a script whose steps load the list with
// Bt_CARREGA and store it with CmCommand8. An answer has to stand in the script before the click
// or open that raises its message. The transcript is cut down by only() to the kinds of line a
// test compares, so a kind left out there goes unchecked.
const char* kOpen = "open 04-Recipes-Imp-ZEP 04-Recipes.DLL\n";

data::zep::ZepProduct zepProduct(const char* numero, const char* principal, const char* barras) {
  data::zep::ZepProduct p;
  p.setNumero(numero);
  p.setPrincipal(principal);
  p.setBarras(barras);
  return p;
}

// One item of an ERP structure, both fields as digit strings without a separator. The last four
// digits of the quantity are decimals: "00000123456" is 12.3456, which the form lists as "12,345",
// cut and not rounded to three decimals, while the import stores the full value in millionths,
// 12345600.
struct Item {
  const char* componente;
  const char* quantidade;  // 9(7)V9(4)
};
// Builds a record whose items fill the slots from 1 upwards in the order given. The list may hold
// at most kItems entries, since nothing here checks the slot number.
data::zep::ZepStructure zepStructure(const char* numero, const char* seventh, const std::vector<Item>& items) {
  data::zep::ZepStructure s;
  s.setNumero(numero);
  s.setChave7(seventh);
  // Every slot is first set to zeros, so those past the end of the list read as empty items, which
  // the load passes over.
  for (int i = 1; i <= data::zep::ZepStructure::kItems; ++i) {
    s.setComponente(i, "000000");
    s.setQuantidade(i, "00000000000");
  }
  int i = 0;
  for (const Item& it : items) {
    ++i;
    s.setComponente(i, it.componente);
    s.setQuantidade(i, it.quantidade);
  }
  return s;
}

// Writes the four products every time, but ESTRUTU only when asked. An empty list with
// withStructures true and withStructures false are different cases: the first leads to "Registros
// inexistentes" on loading, the second to a form that closes as it opens.
void writeZep(const std::vector<data::zep::ZepStructure>& structures, bool withStructures = true) {
  std::filesystem::create_directories(driveRoot() + "/VelmorInformatica/ZEP/Arquivos");
  std::vector<std::string> products;
  // 000200 has no bar code on purpose: it resolves by number and by main code, but comes out blank
  // when bar codes are chosen. Codes 000999 and 000555, used in sample, must stay out of this
  // list.
  for (const auto& p : {zepProduct("000123", "MESA-01", "7890000000011"), zepProduct("000200", "TAMPO", ""),
                        zepProduct("000300", "PERNA", "7890000000300"), zepProduct("000400", "PARAF", "7890000000400")})
    products.push_back(p.raw);
  writeRecords(data::zep::PRODUTO(), products, data::zep::zepFilePath("PRODUTO"));
  if (!withStructures) return;
  std::vector<std::string> raw;
  for (const auto& s : structures) raw.push_back(s.raw);
  writeRecords(data::zep::ESTRUTU(), raw, data::zep::zepFilePath("ESTRUTU"));
}

// Of these seven items three reach the list: 000200, 000300 and 000400 of the first record. 000999
// is not in PRODUTO, 000000 is an empty item even though it has a quantity, the record with
// seventh key "2" adds no second 000400, and product 000555 is not in PRODUTO either.
std::vector<data::zep::ZepStructure> sample() {
  return {zepStructure("000123", "1",
                       {{"000200", "00000123456"},
                        {"000999", "00000010000"},
                        {"000300", "00000040000"},
                        {"000000", "00000010000"},
                        {"000400", "00000010000"}}),
          zepStructure("000123", "2", {{"000400", "00000010000"}}),
          zepStructure("000555", "1", {{"000200", "00000010000"}})};
}

TEST(RecipesZepImport, ListsByTheChosenCodeAndAddsAfterWhatTheStructureHolds) {
  struct Case {
    const char* option;
    Lines rows;
    const char* message;
    const char* key;
    Lines stored;
  } cases[] = {
      {"",
       {row("Lv_Produtos", 1, {"000123", "000200", "12,345", "0,00"}),
        row("Lv_Produtos", 2, {"000123", "000300", "4,000", "0,00"}),
        row("Lv_Produtos", 3, {"000123", "000400", "1,000", "0,00"})},
       "message 64 \"Estruturas importadas com sucesso !!!\"",
       "000123",
       {"OLD|2000000|150", "000200|12345600|0", "000300|4000000|0", "000400|1000000|0"}},
      {"click Rbt_Principal\n",
       {row("Lv_Produtos", 1, {"MESA-01", "TAMPO", "12,345", "0,00"}),
        row("Lv_Produtos", 2, {"MESA-01", "PERNA", "4,000", "0,00"}),
        row("Lv_Produtos", 3, {"MESA-01", "PARAF", "1,000", "0,00"})},
       "message 64 \"Estruturas importadas com sucesso !!!\"",
       "MESA-01",
       {"TAMPO|12345600|0", "PERNA|4000000|0", "PARAF|1000000|0"}},
      // A product without a bar code gives a blank component: never written into a slot.
      {"click Rbt_Barras\n",
       {row("Lv_Produtos", 1, {"7890000000011", "", "12,345", "0,00"}),
        row("Lv_Produtos", 2, {"7890000000011", "7890000000300", "4,000", "0,00"}),
        row("Lv_Produtos", 3, {"7890000000011", "7890000000400", "1,000", "0,00"})},
       "message 48 \"Componentes importados: 2. Não importados: 1 (1 sem código de produto ou componente) !!!\"",
       "7890000000011",
       {"7890000000300|4000000|0", "7890000000400|1000000|0"}},
  };
  for (const Case& c : cases) {
    RecipesDrive d;
    writeZep(sample());
    // The old structure is stored under the number 000123, so only the first case adds to it. The
    // other two options store under MESA-01 or the bar code, where a new structure begins with the
    // first imported component.
    writeStructures({structure("000123", {{"OLD", 2000000, 150}})});
    Lines got = only(play(std::string(kOpen) + c.option +
                          "click Bt_CARREGA\nlist Lv_Produtos\nstate Frm_Config\nstate Frm_Produtos\nanswer ok\n"
                          "click CmCommand8\nstate Frm_Config\nstate Frm_Produtos\nlist Lv_Produtos\n"),
                     {"row", "message", "state", "error"});
    Lines expected = c.rows;
    // The second list step adds no row to the expected lines: the import empties the list in all
    // three cases, even in the bar code case, where one row was refused for its blank code.
    expected.insert(expected.end(),
                    {"state Frm_Config visible disabled", "state Frm_Produtos visible enabled", c.message,
                     "state Frm_Config visible enabled", "state Frm_Produtos visible disabled"});
    EXPECT_EQ(got, expected) << c.option;
    EXPECT_EQ(components(c.key), c.stored) << c.option;
  }
}

TEST(RecipesZepImport, AFullStructureTakesWhatFitsAndTheRestIsCounted) {
  RecipesDrive d;
  writeZep(sample());
  // With 97 of the 99 slots taken, two of the three listed components fit: 000200 goes to slot 98
  // and 000300 to slot 99, which are indexes 97 and 98 below, and 000400 is the one counted as not
  // imported.
  writeStructures({structure("000123", std::vector<Component>(97, Component{"OLD"}))});
  Lines got = only(play(std::string(kOpen) + "click Bt_CARREGA\nanswer ok\nclick CmCommand8\n"), {"message", "error"});
  EXPECT_EQ(got,
            Lines{"message 48 \"Componentes importados: 2. Não importados: 1 (1 em estrutura já com 99 itens) !!!\""});
  Lines stored = components("000123");
  ASSERT_EQ(stored.size(), 99u);
  EXPECT_EQ(stored[97], "000200|12345600|0");
  EXPECT_EQ(stored[98], "000300|4000000|0");
  // No lock is left on it.
  IndexedFile other(files::ESTRUTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  std::string area = data::StructureRecord::key("000123").raw;
  EXPECT_EQ(other.ReadByKey(area).str(), "00");
}

TEST(RecipesZepImport, AStructureHeldElsewhereIsNotRewrittenAndStaysForAnotherTry) {
  RecipesDrive d;
  writeZep(sample());
  writeStructures({structure("000123", {{"OLD"}})});
  auto other = std::make_shared<IndexedFile>(files::ESTRUTN());
  ASSERT_EQ(other->OpenUpdate().str(), "00");
  std::string area = data::StructureRecord::key("000123").raw;
  // Reading the record through a file opened for update takes its lock, which lasts until the
  // script closes this file between the two imports.
  ASSERT_EQ(other->ReadByKey(area).str(), "00");
  testing::Script s;
  // Three refusals are queued, one for each listed row of the held structure, and the "ok" after
  // them closes the final message.
  steps(s, std::string(kOpen) +
               "click Bt_CARREGA\nanswer no\nanswer no\nanswer no\nanswer ok\nclick CmCommand8\n"
               "list Lv_Produtos\nstate Frm_Produtos\n");
  s.call([other] { other->CloseFile(); });
  steps(s, "answer ok\nclick CmCommand8\nstate Frm_Produtos\n");
  // Asking for "message 48" and "message 64" instead of "message" leaves the lock questions, which
  // are message 36, out of the comparison.
  Lines got = only(play(s), {"message 48", "message 64", "row", "state", "error"});
  EXPECT_EQ(got,
            (Lines{"message 48 \"Componentes importados: 0. Não importados: 3 (3 em estrutura sendo acessada por "
                   "outro usuário) !!!\"",
                   row("Lv_Produtos", 1, {"000123", "000200", "12,345", "0,00"}),
                   row("Lv_Produtos", 2, {"000123", "000300", "4,000", "0,00"}),
                   row("Lv_Produtos", 3, {"000123", "000400", "1,000", "0,00"}), "state Frm_Produtos visible enabled",
                   "message 64 \"Estruturas importadas com sucesso !!!\"", "state Frm_Produtos visible disabled"}));
  // Each component appears once and after OLD, so the first try left nothing behind that the
  // second could double.
  EXPECT_EQ(components("000123"),
            (Lines{"OLD|1000000|0", "000200|12345600|0", "000300|4000000|0", "000400|1000000|0"}));
}

TEST(RecipesZepImport, ComponentsAFullDiskLosesAreNotImportedAndStayListed) {
  faults::installShim();
  RecipesDrive d;
  writeZep(sample());
  testing::Script s;
  steps(s, std::string(kOpen) + "click Bt_CARREGA\n");
  // The fault starts after the load and before the import, with no bytes allowed, so the first
  // write of the import already fails.
  s.call([] { faults::failWritesAfter(0); });
  steps(s, "answer ok\nclick CmCommand8\nstate Frm_Produtos\n");
  // The file is checked inside the script, between the two imports, because after play() it would
  // already hold what the second one stored. Writes are allowed again first, so the next click can
  // succeed.
  s.call([] {
    faults::stopFailing();
    EXPECT_TRUE(structuresOnFile().empty());
  });
  steps(s, "answer ok\nclick CmCommand8\n");
  Lines got = only(play(s), {"message", "state", "error"});
  EXPECT_EQ(got, (Lines{"message 48 \"Componentes importados: 0. Não importados: 3 (3 com erro 24 na gravação de "
                        "ESTRUTN.VLM) !!!\"",
                        "state Frm_Produtos visible enabled", "message 64 \"Estruturas importadas com sucesso !!!\""}));
  // No structure existed beforehand, so the retry creates it and the components start at the first
  // slot in list order.
  EXPECT_EQ(components("000123"), (Lines{"000200|12345600|0", "000300|4000000|0", "000400|1000000|0"}));
}

TEST(RecipesZepImport, LoadsThatFindNothingOrStop) {
  {
    RecipesDrive d;
    writeZep({});
    Lines got = only(play(std::string(kOpen) + "answer ok\nclick Bt_CARREGA\nstate Bt_CARREGA\nstate Frm_Produtos\n"),
                     {"message", "state", "error"});
    EXPECT_EQ(got, (Lines{"message 48 \"Registros inexistentes !!!\"", "state Bt_CARREGA visible enabled",
                          "state Frm_Produtos visible disabled"}));
  }
  {
    RecipesDrive d;
    writeZep({}, false);
    // The answer precedes the open step because the message about the absent ESTRUTU comes up
    // while the form is opening, before any later step could run.
    Lines got = only(play(std::string("answer ok\n") + kOpen), {"message", "form", "error"});
    EXPECT_EQ(got, (Lines{"form \"04-Recipes-Imp-ZEP\" opened", "message 16 \"Arquivo ESTRUTU Inexistente !!!\"",
                          "form \"04-Recipes-Imp-ZEP\" closed"}));
  }
  {
    // A record the ERP holds, given up: the load says it stopped and lists nothing to import.
    RecipesDrive d;
    writeZep(sample());
    IndexedFile erp(data::zep::ESTRUTU(), data::zep::zepFilePath("ESTRUTU"));
    ASSERT_EQ(erp.OpenUpdate().str(), "00");
    // This record only supplies the key for the read that locks it. It is the one with seventh key
    // "2", which adds no row to the list but is still read by the load, so its lock is enough to
    // stop it.
    data::zep::ZepStructure held = zepStructure("000123", "2", {});
    ASSERT_EQ(erp.ReadByKey(held.raw).str(), "00");
    Lines got = only(play(std::string(kOpen) + "answer no\nanswer ok\nclick Bt_CARREGA\nlist Lv_Produtos\n"
                                               "state Frm_Produtos\nstate Bt_CARREGA\n"),
                     {"message", "row", "state", "error"});
    // No row is expected although the "1" record of the same product has three importable items:
    // an interrupted load shows no partial list, and Bt_CARREGA stays enabled for another try.
    EXPECT_EQ(got, (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                          "message 48 \"Carga de estruturas interrompida !!!\"", "state Frm_Produtos visible disabled",
                          "state Bt_CARREGA visible enabled"}));
  }
}

}  // namespace
}  // namespace vlm::recipes::test
