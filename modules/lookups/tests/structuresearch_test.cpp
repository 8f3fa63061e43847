// The structure search driven as a user would: structures listed with their products, the
// snippet, batches of PRM-REGPESQ rows, choosing and leaving through W-ETN-KEY, and the locks met.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/items/items.h"
#include "common/records/paths.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "common/text/text.h"
#include "modules/testsupport/moduletest.h"

namespace {

using vlm::cp1252;
using vlm::testing::Script;
using vlm::testing::TempDrive;
using Lines = std::vector<std::string>;

const char* const kOpen = "open 99-Pes_Estruturas 99-Lookups.DLL\n";

class StructureSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    params(500);
    vlm::wEtnKey().assign(20, ' ');
    vlm::LLink().bytes().assign(vlm::llink::kSize, ' ');
    // The structure of S004 has lost its product.
    products({{"S001", "Mesa de jantar"},
              {"S002", "Cadeira estofada"},
              {"S003", "Banco de praça"},
              {"s005", "mesa de centro"}});
    structures({"S001", "S002", "S003", "S004", "s005"});
  }
  static void params(int64_t batch) {
    vlm::data::ParamRecord p = vlm::data::ParamRecord::defaults();
    p.setRegpesq(batch);
    vlm::moduletest::writeRecords(vlm::files::PARAMTN(), {p.raw});
  }
  static void products(const std::vector<std::pair<std::string, std::string>>& list) {
    std::vector<std::string> records;
    for (const auto& [code, description] : list) {
      vlm::data::ProductRecord r = vlm::data::ProductRecord::fresh(code);
      r.setDescric(cp1252(description));
      records.push_back(r.raw);
    }
    vlm::moduletest::writeRecords(vlm::files::PRODUTN(), records);
  }
  static void structures(const std::vector<std::string>& codes) {
    std::vector<std::string> records;
    for (const std::string& c : codes) records.push_back(vlm::data::StructureRecord::fresh(c).raw);
    vlm::moduletest::writeRecords(vlm::files::ESTRUTN(), records);
  }
  static Lines only(const vlm::testing::Transcript& t, std::initializer_list<const char*> prefixes) {
    Lines out;
    for (const std::string& l : t.lines)
      for (const char* p : prefixes)
        if (l.rfind(p, 0) == 0) out.push_back(l);
    return out;
  }

  TempDrive m_drive{true};
};

TEST_F(StructureSearchTest, ListsEachStructureWithItsProductAndNarrowsBySnippet) {
  struct Case {
    const char* snippet;
    Lines rows;
  } cases[] = {
      {"",
       {"row Lv_Consulta 1 \"S001\" \"Mesa de jantar\"", "row Lv_Consulta 2 \"S002\" \"Cadeira estofada\"",
        "row Lv_Consulta 3 \"S003\" \"Banco de praça\"", "row Lv_Consulta 4 \"s005\" \"mesa de centro\""}},
      {"mesa", {"row Lv_Consulta 1 \"S001\" \"Mesa de jantar\"", "row Lv_Consulta 2 \"s005\" \"mesa de centro\""}},
      {"PRAÇA", {"row Lv_Consulta 1 \"S003\" \"Banco de praça\""}},
      {"S00",
       {"row Lv_Consulta 1 \"S001\" \"Mesa de jantar\"", "row Lv_Consulta 2 \"S002\" \"Cadeira estofada\"",
        "row Lv_Consulta 3 \"S003\" \"Banco de praça\"", "row Lv_Consulta 4 \"s005\" \"mesa de centro\""}},
      {"S004", {}},  // its product is gone: never listed
  };
  for (const Case& c : cases) {
    Script s;
    s.steps(std::string(kOpen) + "state Frm_REG\n" +
            (*c.snippet ? std::string("set Ed_Trecho ") + c.snippet + "\n" : "") +
            (c.rows.empty() ? "answer ok\n" : "") + "click Bt_OK\nlist Lv_Consulta\nshow Dsp_REG\nstate Bt_Mais\n");
    Lines expected{"state Frm_REG hidden enabled"};
    if (c.rows.empty()) expected.push_back("message 64 \"Estruturas inexistentes !!!\"");
    expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    // A zero count shows through the count's mask.
    expected.push_back(c.rows.empty() ? "show Dsp_REG \"000000\""
                                      : "show Dsp_REG \"00000" + std::to_string(c.rows.size()) + "\"");
    expected.push_back("state Bt_Mais hidden enabled");
    EXPECT_EQ(only(s.play(), {"row", "show", "state", "message", "error"}), expected) << c.snippet;
  }
}

TEST_F(StructureSearchTest, ChoosingAndLeavingHandBackTheKey) {
  struct Case {
    const char* steps;
    const char* key;
  } cases[] = {
      {"pick Lv_Consulta 2\ndblclick Lv_Consulta 2\n", "S002"},
      {"pick Lv_Consulta 3\nkey Lv_Consulta Enter\n", "S003"},
      {"pick Lv_Consulta 3\nclose\n", "S003"},  // a row clicked counts when the window is closed
      {"pick Lv_Consulta 3\nclick Bt_LSair\n", ""},
  };
  for (const Case& c : cases) {
    Script s;
    s.steps(std::string(kOpen) + "click Bt_OK\n" + c.steps);
    s.call([&] { EXPECT_EQ(vlm::wEtnKey(), vlm::pad(c.key, 20)) << c.steps; });
    vlm::testing::Transcript t = s.play();
    EXPECT_TRUE(t.ok) << t.text();
    EXPECT_EQ(t.lines.back(), "form \"99-Pes_Estruturas\" closed");
  }
}

TEST_F(StructureSearchTest, LoadsInBatchesOfTheParametersSize) {
  params(2);
  Script s;
  s.steps(std::string(kOpen) +
          "click Bt_OK\nshow Dsp_REG\nstate Bt_Mais\nclick Bt_Mais\nshow Dsp_REG\n"
          "state Bt_Mais\nclick Bt_Mais\nshow Dsp_REG\nstate Bt_Mais\n");
  s.step([](vlm::forms::Form& f) { EXPECT_EQ(f.ListCount("Lv_Consulta"), 4); });
  EXPECT_EQ(only(s.play(), {"show", "state", "message", "error"}),
            (Lines{"show Dsp_REG \"000002\"", "state Bt_Mais visible enabled", "show Dsp_REG \"000004\"",
                   "state Bt_Mais visible enabled", "show Dsp_REG \"000004\"", "state Bt_Mais hidden enabled"}));
}

TEST_F(StructureSearchTest, ALockedProductAsksAndNoEndsTheLoad) {
  vlm::IndexedFile other(vlm::files::PRODUTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  std::string area = vlm::data::ProductRecord::key("S002").raw;
  ASSERT_EQ(other.ReadByKey(area).str(), "00");
  Script s;
  s.steps(std::string(kOpen) + "answer yes\nanswer no\nclick Bt_OK\nlist Lv_Consulta\nstate Bt_Mais\n");
  EXPECT_EQ(only(s.play(), {"row", "state", "message", "error"}),
            (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                   "message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                   "row Lv_Consulta 1 \"S001\" \"Mesa de jantar\"", "state Bt_Mais hidden enabled"}));
}

TEST_F(StructureSearchTest, AnUnreachableProductFileOffersRetryAndCancelClosesTheDialog) {
  const std::string server = "message 21 \"Servidor indisponível. Verifique sua rede !!!\"";
  Script s;
  s.steps(std::string(kOpen) + "click Bt_OK\npick Lv_Consulta 2\n");
  // The product file stops answering under the open dialog: its reads end in "30".
  s.call([] { std::filesystem::resize_file(vlm::dataFilePath("PRODUTN"), 0); });
  s.steps("answer retry\nanswer cancel\nclick Bt_OK\n");
  vlm::testing::Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // Retry reads the same product again; Cancel closes the dialog at once with the key as it was.
  EXPECT_EQ(only(t, {"message", "answer", "form"}), (Lines{"form \"99-Pes_Estruturas\" opened", server, "answer 4",
                                                           server, "answer 2", "form \"99-Pes_Estruturas\" closed"}));
  EXPECT_EQ(vlm::wEtnKey(), vlm::pad("S002", 20));
}

}  // namespace
