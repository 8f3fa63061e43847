// A generation that meets a record another workstation holds: the selection of the work files, the
// 0200 writer and block H ask whether to try again, Yes reads again, No stops the run where it
// stands. The problem rows listed before the stop show which step stopped it; the file of the
// month is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/inventoryrecord.h"
#include "common/data/paramrecord.h"
#include "common/data/participantrecord.h"
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/data/unitrecord.h"
#include "common/records/paths.h"
#include "common/testing/script.h"
#include "common/text/text.h"
#include "modules/testsupport/moduletest.h"

namespace vlm::generator {
namespace {

using moduletest::Lines;
using moduletest::only;
using moduletest::writeRecords;

const char* kJulyFile = "C:\\VelmorInformatica\\TEMP\\TARNEL-2025-07.TXT";
const std::string kLocked = "message 36 \"Registro sendo acessado. Tenta novamente ?\"";
const std::string kOwner = cp1252("Proprietário 99999999999          do produto P002                 inexistente !!!");
const std::string kNoP006 = "Produto P006                 inexistente !!!";

std::string product(const char* code, const char* un, const char* type) {
  data::ProductRecord p = data::ProductRecord::fresh(code);
  p.setDescric(std::string("PRODUTO ") + code);
  p.setUnidade(un);
  p.setTipoprod(type);
  return p.raw;
}

std::string unit(const char* code) {
  data::UnitRecord u;
  u.setCodiunid(code);
  u.setDescric("UNIDADE");
  return u.raw;
}

std::string inventory(const char* tipo, const char* prod, const char* owner) {
  data::InventoryRecord r = data::InventoryRecord::fresh(2025, 7, tipo, prod, owner);
  r.setQuantid(1000);
  r.setValouni(1000000);
  return r.raw;
}

std::string participant() {
  data::ParticipantRecord r = data::ParticipantRecord::fresh();
  r.setChave(data::ParticipantRecord::keyOf('J', 11222333000181));
  r.setRazasoc("FORNECEDOR ALFA LTDA");
  return r.raw;
}

std::string structure() {
  data::StructureRecord r = data::StructureRecord::fresh("P001");
  r.setCodiprs(1, "P002");
  r.setQuantid(1, 500000);
  return r.raw;
}

// July 2025: P004's unit CX is missing, the owner 99999999999 is missing, and the own stock of
// P006 has lost its product; P007 is the last own stock of the month.
void july() {
  std::filesystem::create_directories(localPath("C:\\VelmorInformatica\\Temp"));
  data::ParamRecord p = data::ParamRecord::defaults();
  p.setDatasis("15072025");
  writeRecords(files::PARAMTN(), {p.raw});
  writeRecords(files::UNIDATN(), {unit("KG "), unit("UN ")});
  writeRecords(files::PRODUTN(), {product("P001", "UN", "04"), product("P002", "KG", "01"), product("P004", "CX", "02"),
                                  product("P005", "UN", "07"), product("P007", "UN", "04")});
  writeRecords(files::PARTITN(), {participant()});
  writeRecords(files::ESTRUTN(), {structure()});
  writeRecords(files::INVENTN(), {inventory("0", "P001", ""), inventory("0", "P002", ""), inventory("0", "P005", ""),
                                  inventory("0", "P006", ""), inventory("0", "P007", ""),
                                  inventory("1", "P001", "11.222.333/0001-81"), inventory("2", "P002", "99999999999")});
  writeRecords(files::MOVIMTN(), {});
}

std::string fileBytes(const std::string& systemPath) {
  std::ifstream in(localPath(systemPath), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GeneratorLocks, EveryStepAsksAtALockedRecordAndNoStopsTheRun) {
  struct Case {
    const char* name;
    FileDef file;
    std::string key;    // the record another workstation holds
    const char* boxes;  // the check boxes ticked
    Lines listed;       // the problem rows listed before the stop (Windows-1252)
  } cases[] = {
      // The selection: products, their units, the products with stock of the period, the owners.
      {"selection, a product",
       files::PRODUTN(),
       product("P005", "", ""),
       "click Chk_200\n",
       {cp1252("Unidade de medida CX inexistente !!!")}},
      {"selection, a unit", files::UNIDATN(), unit("UN "), "click Chk_200\n", {}},
      {"selection, the stock of a product",
       files::INVENTN(),
       inventory("0", "P001", ""),
       "click Chk_200\nclick Chk_GERA\n",
       {}},
      {"selection, the stock held by others",
       files::INVENTN(),
       inventory("1", "P001", "11.222.333/0001-81"),
       "click Chk_200\n",
       {cp1252("Unidade de medida CX inexistente !!!")}},
      {"selection, an owner",
       files::PARTITN(),
       participant(),
       "click Chk_200\n",
       {cp1252("Unidade de medida CX inexistente !!!")}},
      // The 0200 writer reads each item's structure.
      {"0200, a structure",
       files::ESTRUTN(),
       structure(),
       "click Chk_200\nclick Chk_EST\n",
       {cp1252("Unidade de medida CX inexistente !!!"), kOwner}},
      // Block H stops before P006's row of its own, and block K never comes to list it.
      {"block H, the total", files::INVENTN(), inventory("0", "P007", ""), "click Chk_H\n", {kOwner}},
      {"block H, a product", files::PRODUTN(), product("P007", "", ""), "click Chk_H\n", {kOwner, kNoP006}},
  };
  for (const Case& c : cases) {
    testing::TempDrive drive{true};
    july();
    std::ofstream(localPath(kJulyFile), std::ios::binary) << "OLD";
    IndexedFile other(c.file);
    ASSERT_EQ(other.OpenUpdate().str(), "00") << c.name;
    std::string area = c.key;
    ASSERT_EQ(other.ReadByKey(area).str(), "00") << c.name;

    testing::Transcript t =
        testing::runScript(std::string("open 09-Generator 09-Generator.DLL\nset Ed_PERIODO 07/2025\n") + c.boxes +
                           "answer yes\nanswer no\nclick CmCommand4\nlist Lv_Erro\n");
    ASSERT_TRUE(t.ok) << c.name << "\n" << t.text();
    EXPECT_EQ(only(t, {"message "}), (Lines{kLocked, kLocked})) << c.name;
    Lines expected;
    for (size_t i = 0; i < c.listed.size(); ++i)
      expected.push_back("row Lv_Erro " + std::to_string(i + 1) + " \"" + utf8(c.listed[i]) + "\"");
    EXPECT_EQ(only(t, {"row "}), expected) << c.name;
    EXPECT_EQ(fileBytes(kJulyFile), "OLD") << c.name;
  }
}

}  // namespace
}  // namespace vlm::generator
