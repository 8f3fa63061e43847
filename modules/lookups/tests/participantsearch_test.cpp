// The participant search driven as a user would: the list in key order with the documents edited,
// the snippet sought in the CPF or CNPJ digits and in the name, the batches, and the row clicked
// that comes back in W-PTC-KEY whatever closes the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/data/participantrecord.h"
#include "common/items/items.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "common/text/text.h"
#include "modules/testsupport/moduletest.h"

namespace {

using vlm::cp1252;
using vlm::data::ParticipantRecord;
using vlm::testing::Script;
using vlm::testing::TempDrive;
using vlm::testing::Transcript;
using Lines = std::vector<std::string>;

const char* const kOpen = "open 99-Pes_Participantes 99-Lookups.DLL\n";

struct Party {
  char type;
  int64_t document;
  const char* name;  // UTF-8
};
// In key order: natural persons by CPF, then legal entities by CNPJ.
const std::vector<Party> kParties = {
    {'F', 1234567890, "Ana Lúcia"},
    {'F', 12345678909, "João 123 Silva"},
    {'J', 11222333000181, "COMÉRCIO 909 LTDA"},
    {'J', 12345678000195, "Alfa S.A./Filial"},
};

using vlm::moduletest::only;

class ParticipantSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    params(500);
    vlm::moduletest::writeRecords(vlm::files::PARTITN(), {});
    vlm::wPtcKey() = std::string(26, ' ');
    vlm::LLink().bytes() = std::string(vlm::llink::kSize, ' ');
  }

  static void params(int64_t batch) {
    vlm::data::ParamRecord p = vlm::data::ParamRecord::defaults();
    p.setRegpesq(batch);
    vlm::moduletest::writeRecords(vlm::files::PARAMTN(), {p.raw});
  }
  static ParticipantRecord record(const Party& p) {
    ParticipantRecord r = ParticipantRecord::fresh();
    r.setChave(ParticipantRecord::keyOf(p.type, p.document));
    r.setTipopes(std::string(1, p.type));
    r.setRazasoc(cp1252(p.name));
    return r;
  }
  static void parties(const std::vector<Party>& list) {
    std::vector<std::string> records;
    for (const Party& p : list) records.push_back(record(p).raw);
    vlm::moduletest::writeRecords(vlm::files::PARTITN(), records);
  }

  TempDrive m_drive{true};
};

TEST_F(ParticipantSearchTest, ListsInKeyOrderWithTheDocumentsEdited) {
  parties(kParties);
  Script s;
  s.steps(kOpen);
  s.step([](vlm::forms::Form& f) {
    EXPECT_EQ(f.GetFocus(), "Ed_Trecho");
    EXPECT_EQ(f.ListCount("Lv_Consulta"), 0);  // nothing is read before Confirmar
  });
  s.steps("click Bt_Ok\nshow Dsp_REG\nlist Lv_Consulta\nclose\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(only(t, {"show", "row", "message"}),
            (Lines{"show Dsp_REG \"000004\"",
                   "row Lv_Consulta 1 \"Ana Lúcia\" \"012.345.678.90\" \"F0000000000000001234567890\"",
                   "row Lv_Consulta 2 \"João 123 Silva\" \"123.456.789.09\" \"F0000000000000012345678909\"",
                   "row Lv_Consulta 3 \"COMÉRCIO 909 LTDA\" \"11.222.333/0001.81\" \"J1122233300018100000000000\"",
                   "row Lv_Consulta 4 \"Alfa S.A./Filial\" \"12.345.678/0001.95\" \"J1234567800019500000000000\""}));
}

TEST_F(ParticipantSearchTest, SnippetIsSoughtInTheDigitsAndTheName) {
  std::vector<Party> list = kParties;
  list.push_back({'X', 0, "Tipo 0000 desconhecido"});  // stored by an import of old: listed by its name
  parties(list);
  struct Case {
    const char* snippet;
    Lines names;
  } cases[] = {
      {"", {"Ana Lúcia", "João 123 Silva", "COMÉRCIO 909 LTDA", "Alfa S.A./Filial", "Tipo 0000 desconhecido"}},
      {"909", {"João 123 Silva", "COMÉRCIO 909 LTDA"}},  // in a CPF, and in a name
      {"0001", {"COMÉRCIO 909 LTDA", "Alfa S.A./Filial"}},
      {"00000000", {}},  // the unused document's zeros are not searched, nor an unknown type's
      {"0000", {"Tipo 0000 desconhecido"}},
      {"01234567890", {"Ana Lúcia"}},  // leading zeros are digits
      {"123.456", {}},                 // documents hold no points
      {"S.A./", {"Alfa S.A./Filial"}},
      {"1122233300018", {"COMÉRCIO 909 LTDA"}},
      {"112223330001810", {}},   // longer than a CNPJ
      {"lúcia", {"Ana Lúcia"}},  // capitals or not
      {"COMÉRCIO", {"COMÉRCIO 909 LTDA"}},
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snippet);
    Script s;
    s.steps(kOpen);
    if (*c.snippet) s.steps(std::string("set Ed_Trecho ") + c.snippet + "\n");
    if (c.names.empty()) s.steps("answer ok\n");
    s.steps("click Bt_Ok\n");
    s.step([&](vlm::forms::Form& f) {
      Lines names;
      for (int r = 1; r <= f.ListCount("Lv_Consulta"); ++r)
        names.push_back(vlm::utf8(f.GetCellText("Lv_Consulta", r, 1)));
      EXPECT_EQ(names, c.names);
      if (!c.names.empty() && names.back() == "Tipo 0000 desconhecido") {
        EXPECT_EQ(f.GetCellText("Lv_Consulta", int(names.size()), 2), "");
      }
    });
    s.steps("show Dsp_REG\nclose\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    Lines expected;
    if (c.names.empty()) expected.push_back("message 64 \"Registros inexistentes !!!\"");
    // A count of 0 shows an empty box.
    expected.push_back(c.names.empty()
                           ? "show Dsp_REG \"000000\""
                           : "show Dsp_REG \"" + vlm::padLeft(std::to_string(c.names.size()), 6, '0') + "\"");
    EXPECT_EQ(only(t, {"message", "show"}), expected);
  }
}

TEST_F(ParticipantSearchTest, TheRowClickedComesBackWhateverClosesTheDialog) {
  parties(kParties);
  const std::string ana = "F0000000000000001234567890";
  const std::string comercio = "J1122233300018100000000000";
  struct Case {
    const char* steps;  // after Confirmar
    std::string key;
    const char* dias;  // L-LINK-DIAS afterwards
  } cases[] = {
      {"pick Lv_Consulta 3\ndblclick Lv_Consulta 3\n", comercio, "      "},
      {"pick Lv_Consulta 1\nclick Bt_Sair\n", ana, "      "},
      {"pick Lv_Consulta 1\nkey Ed_Trecho Esc\n", ana, "000000"},
      {"key Ed_Trecho Esc\n", std::string(26, ' '), "000000"},
      // A key taken stays the result through a visit to the snippet and a load without it.
      {"pick Lv_Consulta 1\nset Ed_Trecho COMÉRCIO\nclick Bt_Ok\nclick Bt_Sair\n", ana, "      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    vlm::wPtcKey() = std::string(26, ' ');
    vlm::LLink().bytes() = std::string(vlm::llink::kSize, ' ');
    Script s;
    s.steps(std::string(kOpen) + "click Bt_Ok\n" + c.steps);
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    EXPECT_EQ(t.lines.back(), "form \"99-Pes_Participantes\" closed");
    EXPECT_EQ(vlm::wPtcKey(), c.key);
    EXPECT_EQ(vlm::LLink().get(vlm::llink::DIAS), c.dias);
  }
}

TEST_F(ParticipantSearchTest, AnEmptyFileOrABatchSizeLoads) {
  {
    Script s;
    s.steps(std::string(kOpen) + "answer ok\nclick Bt_Ok\nshow Dsp_REG\nclose\n");
    Transcript t = s.play();
    EXPECT_EQ(only(t, {"message", "show"}),
              (Lines{"message 64 \"Registros inexistentes !!!\"", "show Dsp_REG \"000000\""}));
  }
  params(3);
  parties(kParties);
  Script s;
  s.steps(std::string(kOpen) +
          "click Bt_Ok\nshow Dsp_REG\nstate Bt_Mais\nclick Bt_Mais\nshow Dsp_REG\n"
          "state Bt_Mais\nclose\n");
  Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(only(t, {"show", "state"}), (Lines{"show Dsp_REG \"000003\"", "state Bt_Mais visible enabled",
                                               "show Dsp_REG \"000004\"", "state Bt_Mais hidden enabled"}));
}

}  // namespace
