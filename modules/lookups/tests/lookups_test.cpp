// The product and unit searches driven as a user would: loads narrowed by code, type and snippet,
// batches of PRM-REGPESQ rows, the keys and clicks that choose and leave, the result items, locks
// held by another open of the files, and the openings that fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/data/productrecord.h"
#include "common/data/unitrecord.h"
#include "common/items/items.h"
#include "common/records/paths.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "common/text/text.h"
#include "modules/testsupport/moduletest.h"

namespace {

using vlm::cp1252;
using vlm::pad;
using vlm::forms::Form;
using vlm::testing::Script;
using vlm::testing::TempDrive;
using vlm::testing::Transcript;
using Lines = std::vector<std::string>;

const char* const kOpenProducts = "open 99-Pes_Produtos 99-Lookups.DLL\n";
const char* const kOpenUnits = "open 99-Pes_Unidades 99-Lookups.DLL\n";

struct Product {
  std::string code, description, type;
  int64_t ncm = 0;
};

// Typed in UTF-8 as the transcript shows them.
const std::vector<Product> kProducts = {
    {"P001", "PARAFUSO SEXTAVADO 1/4", "00", 73181500},
    {"P002", "Porca sextavada", "01", 73181600},
    {"P003", "SEXTAVADO AVULSO", "99", 0},
    {"P004", "AÇÚCAR CRISTAL", "04", 17019900},
    {"P005", "Arruela lisa", "  ", 73182200},
    {"P006", "Tinta especial", "11", 32091000},
};

// The row the product search lists for a product of kProducts.
std::string productRow(const std::string& code) {
  static const std::vector<std::pair<std::string, std::string>> types = {
      {"00", "Mercadoria para Revenda"}, {"01", "Matéria-Prima"},           {"99", "Outros"},
      {"04", "Produto Acabado"},         {"  ", "Mercadoria para Revenda"}, {"11", ""}};
  for (size_t i = 0; i < kProducts.size(); ++i)
    if (kProducts[i].code == code)
      return "\"" + code + "\" \"" + kProducts[i].description + "\" \"" + types[i].second + "\"";
  ADD_FAILURE() << "no product " << code;
  return {};
}

// Rows, as `list` prints them, numbered from 1.
Lines rowLines(const std::string& list, const std::vector<std::string>& rows) {
  Lines out;
  for (size_t i = 0; i < rows.size(); ++i) out.push_back("row " + list + " " + std::to_string(i + 1) + " " + rows[i]);
  return out;
}

using vlm::moduletest::only;

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    params(500);
    vlm::wPtnKey() = std::string(20, ' ');
    vlm::wUtnKey() = std::string(3, ' ');
    vlm::LLink().bytes() = std::string(vlm::llink::kSize, ' ');
  }

  static void params(int64_t batch) {
    vlm::data::ParamRecord p = vlm::data::ParamRecord::defaults();
    p.setRegpesq(batch);
    vlm::moduletest::writeRecords(vlm::files::PARAMTN(), {p.raw});
  }
  static void products(const std::vector<Product>& list) {
    std::vector<std::string> records;
    for (const Product& p : list) {
      vlm::data::ProductRecord r = vlm::data::ProductRecord::fresh(cp1252(p.code));
      r.setDescric(cp1252(p.description));
      r.setTipoprod(p.type);
      r.setCodincm(p.ncm);
      records.push_back(r.raw);
    }
    vlm::moduletest::writeRecords(vlm::files::PRODUTN(), records);
  }
  static std::vector<Product> numbered(int count) {
    std::vector<Product> list;
    for (int i = 1; i <= count; ++i)
      list.push_back({"P" + vlm::padLeft(std::to_string(i), 4, '0'), "Produto " + std::to_string(i), "04", 0});
    return list;
  }
  static void units() {
    std::vector<std::string> records;
    for (auto [code, desc] : {std::pair{"UN", "UNIDADE"}, {"KG", "QUILOGRAMA"}, {"M", "METRO"}, {"CX", "CAIXA"}}) {
      vlm::data::UnitRecord u;
      u.setCodiunid(code);
      u.setDescric(desc);
      records.push_back(u.raw);
    }
    vlm::moduletest::writeRecords(vlm::files::UNIDATN(), records);
  }

  // The first column of every row of the active form's list.
  static std::vector<std::string> codes(Form& f) {
    std::vector<std::string> out;
    for (int r = 1; r <= f.ListCount("Lv_Consulta"); ++r) out.push_back(f.GetCellText("Lv_Consulta", r, 1));
    return out;
  }

  TempDrive m_drive{true};
};

// ---- product search ----

TEST_F(SearchTest, ProductSearchOpensEmptyAndEnterMovesThroughTheCriteria) {
  products(kProducts);
  Script s;
  s.steps(kOpenProducts);
  s.steps("state Frm_REG\nstate Frm_Aguarde\n");
  s.step([](Form& f) {
    EXPECT_EQ(f.GetFocus(), "Ed_CODIPRO");
    EXPECT_EQ(f.ListCount("Lv_Consulta"), 0);  // nothing is read before Confirmar
    ASSERT_EQ(f.ComboCount("Cb_TIPOPRO"), 13);
    EXPECT_EQ(f.ComboIndex("Cb_TIPOPRO"), 1);
    EXPECT_EQ(f.ComboItemText("Cb_TIPOPRO", 1), "**-Todos os Produtos");
    EXPECT_EQ(f.ComboItemText("Cb_TIPOPRO", 3), cp1252("01-Matéria-Prima"));
    EXPECT_EQ(f.ComboItemText("Cb_TIPOPRO", 13), "99-Outros");
  });
  s.steps("key Ed_CODIPRO Enter\n");
  s.step([](Form& f) { EXPECT_EQ(f.GetFocus(), "Ed_Trecho"); });
  s.steps("key Ed_Trecho Enter\n");
  s.step([](Form& f) { EXPECT_EQ(f.GetFocus(), "Cb_TIPOPRO"); });
  s.steps("key Cb_TIPOPRO Enter\n");
  s.step([](Form& f) { EXPECT_EQ(f.GetFocus(), "Bt_Ok"); });
  s.steps("key Bt_Ok Enter\nshow Dsp_REG\nstate Frm_REG\nstate Bt_Mais\nstate Frm_Aguarde\n");
  s.step([](Form& f) {
    EXPECT_EQ(codes(f), (std::vector<std::string>{"P001", "P002", "P003", "P004", "P005", "P006"}));
    EXPECT_EQ(f.GetFocus(), "Bt_Ok");
  });
  // Entering a criteria box throws the list away, even with no criterion changed.
  s.steps("focus Ed_Trecho\nstate Frm_REG\nlist Lv_Consulta\nclose\n");
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
  EXPECT_EQ(
      t.lines,
      (Lines{"form \"99-Pes_Produtos\" opened", "state Frm_REG hidden enabled", "state Frm_Aguarde hidden enabled",
             "show Dsp_REG \"000006\"", "state Frm_REG visible enabled", "state Bt_Mais hidden enabled",
             "state Frm_Aguarde hidden enabled", "state Frm_REG hidden enabled", "form \"99-Pes_Produtos\" closed"}));
}

TEST_F(SearchTest, ProductCriteriaNarrowTheList) {
  products(kProducts);
  struct Case {
    const char* code;
    const char* snippet;
    int type;  // item of Cb_TIPOPRO
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"", "", 1, {"P001", "P002", "P003", "P004", "P005", "P006"}},
      {"P002", "", 1, {"P002"}},                                         // a typed code lists that one product
      {"P00", "", 1, {}},                                                // the beginning of codes lists nothing
      {"Z", "", 1, {}},                                                  // no code at or after it
      {"P002", "", 13, {}},                                              // its product fails the type
      {"P002", "XYZ", 1, {}},                                            // ... or the snippet
      {"", "SEXT", 1, {"P001", "P002", "P003"}},                         // in the description, any case stored
      {"", "sext", 1, {"P001", "P002", "P003"}},                         // a snippet in small letters finds the same
      {"", "\\sSEXT", 1, {"P001", "P002"}},                              // a leading blank belongs to the snippet
      {"", "SEXT\\s\\s", 1, {"P001", "P002", "P003"}},                   // trailing blanks do not
      {"", "açú", 1, {"P004"}},                                          // accented letters upper-cased alike
      {"", "p00", 1, {"P001", "P002", "P003", "P004", "P005", "P006"}},  // in the code
      {"", "7318", 1, {"P001", "P002", "P005"}},                         // in the NCM digits
      {"", "731815001", 1, {}},                                          // longer than the NCM field
      {"", "", 13, {"P003"}},                                            // 99-Outros
      {"", "", 2, {"P001", "P005"}},                                     // type 00, blank types among them
      {"", "SEXT", 3, {"P002"}},                                         // type and snippet together
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + "/" + c.snippet + "/" + std::to_string(c.type));
    Script s;
    s.steps(kOpenProducts);
    if (*c.code) s.steps(std::string("set Ed_CODIPRO ") + c.code + "\n");
    if (*c.snippet) s.steps(std::string("set Ed_Trecho ") + c.snippet + "\n");
    if (c.listed.empty()) s.steps("answer ok\n");
    s.steps("combo Cb_TIPOPRO " + std::to_string(c.type) + "\nclick Bt_Ok\n");
    s.steps("show Dsp_REG\nlist Lv_Consulta\nclose\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    std::vector<std::string> rows;
    for (const std::string& code : c.listed) rows.push_back(productRow(code));
    Lines expected;
    if (c.listed.empty()) expected = {"message 64 \"Produtos inexistentes !!!\"", "show Dsp_REG \"000000\""};
    else expected = {"show Dsp_REG \"" + vlm::padLeft(std::to_string(c.listed.size()), 6, '0') + "\""};
    for (const std::string& l : rowLines("Lv_Consulta", rows)) expected.push_back(l);
    EXPECT_EQ(only(t, {"message", "show", "row"}), expected);
  }
}

TEST_F(SearchTest, ProductLoadsPauseAtEachBatch) {
  struct Case {
    int64_t batch;
    int products;
    std::vector<int> counts;  // rows listed after Confirmar, then after each press of Bt_Mais
  };
  const Case cases[] = {
      {500, 1100, {500, 1000, 1100}},  // more products than the batch size
      {2, 4, {2, 4, 4}},               // exactly two batches: the third press ends at once, silently
      {0, 7, {7}},                     // a batch size of 0 lists the whole file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch);
    params(c.batch);
    products(numbered(c.products));
    Script s;
    s.steps(kOpenProducts);
    Lines expected;
    for (size_t i = 0; i < c.counts.size(); ++i) {
      const int count = c.counts[i];
      const bool paused = i + 1 < c.counts.size();
      s.steps(i == 0 ? "click Bt_Ok\n" : "click Bt_Mais\n");
      s.steps("show Dsp_REG\nstate Bt_Mais\nstate Frm_REG\n");
      s.step([count](Form& f) {
        std::vector<std::string> listed = codes(f);
        ASSERT_EQ(int(listed.size()), count);
        for (int r = 0; r < count; ++r)  // in code order, no row twice, none missed
          ASSERT_EQ(listed[size_t(r)], "P" + vlm::padLeft(std::to_string(r + 1), 4, '0'));
      });
      expected.push_back("show Dsp_REG \"" + vlm::padLeft(std::to_string(count), 6, '0') + "\"");
      expected.push_back(std::string("state Bt_Mais ") + (paused ? "visible" : "hidden") + " enabled");
      expected.push_back("state Frm_REG visible enabled");
    }
    // Confirmar after the batches starts again from the first product.
    s.steps("click Bt_Ok\nshow Dsp_REG\nclose\n");
    expected.push_back("show Dsp_REG \"" + vlm::padLeft(std::to_string(c.counts[0]), 6, '0') + "\"");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    EXPECT_EQ(only(t, {"show", "state", "message"}), expected);  // no "inexistentes" after a batch
  }
}

TEST_F(SearchTest, ProductChosenComesBackInBothItems) {
  products(kProducts);
  const std::string blankText = std::string(210, ' ');
  auto texto = [] { return vlm::LLink().get(vlm::llink::TEXTO); };
  Script s;
  // Leaving without a click hands back what the caller left there.
  s.steps("item W-PTN-KEY 0 ANTERIOR\n");
  s.steps(kOpenProducts);
  s.steps("click Bt_Ok\nclick Bt_Sair\nitemshow W-PTN-KEY\n");
  s.call([&] { EXPECT_EQ(texto(), blankText); });
  // A click takes the row and leaves the dialog open; a double click on it closes.
  s.steps(kOpenProducts);
  s.steps("click Bt_Ok\npick Lv_Consulta 2\nitemshow W-PTN-KEY\n");
  s.call([&] { EXPECT_EQ(texto(), pad("P002", 210)); });
  s.steps("dblclick Lv_Consulta 2\n");
  // A row clicked and then Sair comes back as the choice.
  s.steps(kOpenProducts);
  s.steps("click Bt_Ok\npick Lv_Consulta 3\nclick Bt_Sair\nitemshow W-PTN-KEY\n");
  // Enter on the list: nothing without a selected row; the selected row otherwise, and it closes.
  s.steps(kOpenProducts);
  s.steps("click Bt_Ok\nkey Lv_Consulta Enter\nitemshow W-PTN-KEY\n");
  s.step([](Form& f) { f.ListSelected("Lv_Consulta", 4); });
  s.steps("key Lv_Consulta Enter\nitemshow W-PTN-KEY\n");
  s.call([&] { EXPECT_EQ(texto(), pad("P004", 210)); });
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
  const std::string opened = "form \"99-Pes_Produtos\" opened", closed = "form \"99-Pes_Produtos\" closed";
  auto key = [](const std::string& v) { return "item W-PTN-KEY \"" + pad(v, 20) + "\""; };
  EXPECT_EQ(t.lines, (Lines{opened, closed, key("ANTERIOR"), opened, key("P002"), closed, opened, closed, key("P003"),
                            opened, key("P003"), closed, key("P004")}));
}

TEST_F(SearchTest, ProductHeadingsSortAndReverse) {
  products(kProducts);
  const std::vector<std::string> byCode = {"P001", "P002", "P003", "P004", "P005", "P006"};
  // The list folds case; "Arruela" sorts before "AÇÚCAR" as "r" comes before "ç".
  const std::vector<std::string> byDescription = {"P005", "P004", "P001", "P002", "P003", "P006"};
  std::vector<std::string> reversed(byDescription.rbegin(), byDescription.rend());
  auto expect = [](std::vector<std::string> order) { return [order](Form& f) { EXPECT_EQ(codes(f), order); }; };
  Script s;
  s.steps(kOpenProducts);
  s.steps("click Bt_Ok\nheading Lv_Consulta 1\n").step(expect(byCode));
  s.steps("heading Lv_Consulta 2\n").step(expect(byDescription));
  s.steps("heading Lv_Consulta 2\n").step(expect(reversed));
  s.steps("heading Lv_Consulta 2\n").step(expect(byDescription));
  // Descending, then another column: always ascending.
  s.steps("heading Lv_Consulta 2\nheading Lv_Consulta 1\n").step(expect(byCode));
  s.steps("close\n");
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
}

TEST_F(SearchTest, LockedRecordsAskAndNoEndsTheLoad) {
  products(kProducts);
  units();
  struct Case {
    const char* name;
    std::function<vlm::FileDef()> file;
    std::string lockedKey;
    const char* open;
    const char* load;
    std::vector<std::string> answers;
    Lines expected;  // messages and rows
  };
  const std::string question = "message 36 \"Registro sendo acessado. Tenta novamente ?\"";
  const Case cases[] = {
      {"product: Yes reads again, No keeps the rows listed",
       vlm::files::PRODUTN,
       "P003",
       kOpenProducts,
       "click Bt_Ok\n",
       {"yes", "no"},
       {question, question, "row Lv_Consulta 1 " + productRow("P001"), "row Lv_Consulta 2 " + productRow("P002")}},
      {"product: the first record locked",
       vlm::files::PRODUTN,
       "P001",
       kOpenProducts,
       "click Bt_Ok\n",
       {"no", "ok"},
       {question, "message 64 \"Produtos inexistentes !!!\""}},
      {"unit: No ends the list before it",
       vlm::files::UNIDATN,
       "KG ",
       kOpenUnits,
       "",
       {"yes", "no"},
       {question, question, "row Lv_Consulta 1 \"CX\" \"CAIXA\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Another open of the file, as another workstation's, holds the record locked.
    vlm::IndexedFile holder(c.file());
    ASSERT_TRUE(holder.OpenUpdate() == "00");
    std::string area(holder.def().recordLength, ' ');
    area.replace(0, c.lockedKey.size(), c.lockedKey);
    ASSERT_TRUE(holder.ReadByKey(area) == "00");
    Script s;
    for (const std::string& a : c.answers) s.steps("answer " + a + "\n");
    s.steps(c.open).steps(c.load).steps("list Lv_Consulta\nclose\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    EXPECT_EQ(only(t, {"message", "row"}), c.expected);
    holder.CloseFile();
  }
}

TEST_F(SearchTest, FailedOpeningsSayWhyAndCloseWithTheResultUntouched) {
  struct Case {
    const char* name;
    const char* open;
    std::function<void(std::vector<std::unique_ptr<vlm::IndexedFile>>&)> arrange;
    std::string message;
  };
  auto remove = [](const char* name) { return [name](auto&) { std::remove(vlm::dataFilePath(name).c_str()); }; };
  auto lockParams = [](std::vector<std::unique_ptr<vlm::IndexedFile>>& held) {
    held.push_back(std::make_unique<vlm::IndexedFile>(vlm::files::PARAMTN()));
    ASSERT_TRUE(held.back()->OpenUpdate() == "00");
    std::string area = vlm::data::ParamRecord::key().raw;
    ASSERT_TRUE(held.back()->ReadByKey(area) == "00");
  };
  auto otherLayout = [](auto&) {
    vlm::IndexedFile f({"PRODUTN", 100, {0, 20}, {}});
    ASSERT_TRUE(f.OpenOutput() == "00");
    f.CloseFile();
  };
  const Case cases[] = {
      {"products missing", kOpenProducts, remove("PRODUTN"), "Arquivo PRODUTN Inexistente !!!"},
      {"products of another layout", kOpenProducts, otherLayout, "Arquivo PRODUTN Danificado !!! Erro.: 39"},
      {"parameters missing", kOpenProducts, remove("PARAMTN"), "Arquivo PARAMTN Inexistente !!!"},
      {"parameters locked", kOpenProducts, lockParams, cp1252("Arquivo de Parâmetros sendo acessado !!!")},
      {"units missing", kOpenUnits, remove("UNIDATN"), "Arquivo UNIDATN Inexistente !!!"},
      {"units: parameters locked", kOpenUnits, lockParams, cp1252("Arquivo de Parâmetros sendo acessado !!!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    params(500);
    products(kProducts);
    units();
    std::vector<std::unique_ptr<vlm::IndexedFile>> held;
    c.arrange(held);
    Script s;
    s.steps("item W-PTN-KEY 0 ANTERIOR\nitem W-UTN-KEY 0 ANT\nanswer ok\n").steps(c.open);
    s.steps("itemshow W-PTN-KEY\nitemshow W-UTN-KEY\n");
    Transcript t = s.play();
    ASSERT_TRUE(t.ok) << t.text();
    const std::string form = std::string(c.open).substr(5, 15);
    EXPECT_EQ(t.lines, (Lines{"form \"" + form + "\" opened", "message 16 \"" + vlm::utf8(c.message) + "\"", "answer 1",
                              "form \"" + form + "\" closed", "item W-PTN-KEY \"" + pad("ANTERIOR", 20) + "\"",
                              "item W-UTN-KEY \"ANT\""}));
  }
}

// ---- unit search ----

TEST_F(SearchTest, UnitSearchListsEveryUnitAndTakesTheRowReached) {
  units();
  const std::string key = "item W-UTN-KEY ";
  Script s;
  s.steps(kOpenUnits);
  s.steps("list Lv_Consulta\n");
  s.step([](Form& f) { EXPECT_EQ(f.GetFocus(), "Lv_Consulta"); });
  // Enter before anything was taken does nothing.
  s.steps("key Lv_Consulta Enter\nitemshow W-UTN-KEY\n");
  // With no row selected, Down takes row 1.
  s.steps("key Lv_Consulta Down\nitemshow W-UTN-KEY\n");
  s.step([](Form& f) { EXPECT_EQ(f.ListSelected("Lv_Consulta"), 1); });
  // Up on the first row and Down on the last leave the result as it was.
  s.steps("pick Lv_Consulta 1\nkey Lv_Consulta Up\nitemshow W-UTN-KEY\n");
  s.steps("pick Lv_Consulta 4\nkey Lv_Consulta Down\nitemshow W-UTN-KEY\n");
  // Up from row 3 takes row 2; Enter confirms it.
  s.steps("pick Lv_Consulta 3\nkey Lv_Consulta Up\nkey Lv_Consulta Enter\nitemshow W-UTN-KEY\n");
  // A double click takes a two-letter code with its trailing blank.
  s.steps(kOpenUnits);
  s.steps("dblclick Lv_Consulta 3\nitemshow W-UTN-KEY\n");
  // Esc leaves with nothing chosen, whatever was clicked.
  s.steps(kOpenUnits);
  s.steps("pick Lv_Consulta 2\nkey Lv_Consulta Esc\nitemshow W-UTN-KEY\n");
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
  const std::string opened = "form \"99-Pes_Unidades\" opened", closed = "form \"99-Pes_Unidades\" closed";
  EXPECT_EQ(t.lines, (Lines{opened, "row Lv_Consulta 1 \"CX\" \"CAIXA\"", "row Lv_Consulta 2 \"KG\" \"QUILOGRAMA\"",
                            "row Lv_Consulta 3 \"M\" \"METRO\"", "row Lv_Consulta 4 \"UN\" \"UNIDADE\"",
                            key + "\"   \"", key + "\"CX \"", key + "\"CX \"", key + "\"UN \"", closed, key + "\"KG \"",
                            opened, closed, key + "\"M  \"", opened, closed, key + "\"   \""}));
}

TEST_F(SearchTest, UnitHeadingsSortWithoutReversing) {
  units();
  auto expect = [](std::vector<std::string> order) { return [order](Form& f) { EXPECT_EQ(codes(f), order); }; };
  const std::vector<std::string> byDescription = {"CX", "M", "KG", "UN"};
  Script s;
  s.steps(kOpenUnits);
  s.steps("heading Lv_Consulta 2\n").step(expect(byDescription));
  s.steps("heading Lv_Consulta 2\n").step(expect(byDescription));
  s.steps("heading Lv_Consulta 1\n").step(expect({"CX", "KG", "M", "UN"}));
  s.steps("heading Lv_Consulta 1\n").step(expect({"CX", "KG", "M", "UN"}));
  s.steps("close\n");
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
}

TEST_F(SearchTest, EmptyUnitFileSaysSoAndCloses) {
  vlm::moduletest::writeRecords(vlm::files::UNIDATN(), {});
  Script s;
  s.steps("answer ok\n").steps(kOpenUnits).steps("itemshow W-UTN-KEY\n");
  Transcript t = s.play();
  EXPECT_TRUE(t.ok) << t.text();
  EXPECT_EQ(t.lines, (Lines{"form \"99-Pes_Unidades\" opened", "message 64 \"Registros inexistentes !!!\"", "answer 1",
                            "form \"99-Pes_Unidades\" closed", "item W-UTN-KEY \"   \""}));
}

}  // namespace
