// The posting search driven as a user would: loads narrowed by a period and a movement type, the
// row contents, batches counted after the type filter, the key handed back in W-MTN-KEY (never
// for a zero date), the date column sorting on its hidden YYYYMMDD twin, and the dates refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/data/postingrecord.h"
#include "common/data/productrecord.h"
#include "common/items/items.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "common/text/text.h"
#include "modules/testsupport/moduletest.h"

namespace {

using vlm::cp1252;
using vlm::pad;
using vlm::data::PostingRecord;
using vlm::testing::Script;
using vlm::testing::TempDrive;
using vlm::testing::Transcript;
using Lines = std::vector<std::string>;

// Prefix of the scripts below. Being a std::string, it lets them append literals with a plain +.
const std::string kOpen = "open 99-Pes_Movimentos 99-Lookups.DLL\n";

// Quantities are given in ten-thousandths, as the stored field holds four implied decimals: 125000
// is listed as 12,5000 and 1 as 0,0001. The date is the number YYYYMMDD, with 0 for a blank one.
PostingRecord posting(int64_t yyyymmdd, std::string_view type, std::string_view op, std::string_view product,
                      int64_t quantity) {
  PostingRecord r = PostingRecord::fresh();
  r.setDatamov(yyyymmdd);
  r.setTipomov(type);
  r.setNumerop(op);
  r.setCodiprod(product);
  r.setQuantid(quantity);
  return r;
}

// In key order.
const PostingRecord kZero = posting(0, "01", "", "P001", 10000);  // a date never typed
// Each posting covers a case of its own. kA is the only one of type 02, kB names a product that
// SetUp does not write, kC has no product at all, and kB and kC share a date so that one day can
// yield two rows.
const PostingRecord kA = posting(20231225, "02", "OP1", "P001", 125000);
const PostingRecord kB = posting(20240131, "01", "", "P009", 0);
const PostingRecord kC = posting(20240131, "03", "OP7", "", 12345678901);
const PostingRecord kD = posting(20240201, "05", "OP2", "P002", 1);
const PostingRecord kX = posting(20240202, "7 ", "", "P002", 1);  // a type only an import stores

// The row the search lists for a posting, as `list` prints it.
std::string row(int n, const PostingRecord& p, const char* date, const char* type, const char* desc, const char* qty) {
  // The columns are date, type, product, description, quantity, the date again as YYYYMMDD, and
  // the key. The last two come from the record itself, while the caller spells out the edited
  // texts. Product and key lose their trailing blanks to match the listing.
  return "row Lv_Consulta " + std::to_string(n) + " \"" + date + "\" \"" + type + "\" \"" +
         std::string(vlm::rtrim(p.codiprod())) + "\" \"" + desc + "\" \"" + qty + "\" \"" + p.datamovText() + "\" \"" +
         std::string(vlm::rtrim(p.chave())) + "\"";
}
std::string rowZero(int n) {
  return row(n, kZero, "00/00/0000", "01-Movimentação Interna", "Parafuso M6", "        1,0000");
}
std::string rowA(int n) {
  return row(n, kA, "25/12/2023", "02-Itens Produzidos (OP´s)", "Parafuso M6", "       12,5000");
}
// A product code without a record gets the marker text, whereas the blank code in rowC gets an
// empty description.
std::string rowB(int n) {
  return row(n, kB, "31/01/2024", "01-Movimentação Interna", "*** Inexistente ***", "        0,0000");
}
// 12345678901 ten-thousandths fill all 14 positions of the edited quantity; the smaller amounts
// are padded on the left to that width.
std::string rowC(int n) { return row(n, kC, "31/01/2024", "03-Insumos Consumidos", "", "1.234.567,8901"); }
std::string rowD(int n) {
  return row(n, kD, "01/02/2024", "05-Industrialização em 3º - Insumos Consumidos", "Porca sextavada",
             "        0,0001");
}
// The type stored here matches no entry of the type list, so its column is empty. The posting is
// still listed when no type is chosen.
std::string rowX(int n) { return row(n, kX, "02/02/2024", "", "Porca sextavada", "        0,0001"); }

using vlm::moduletest::only;

class MovementSearchTest : public ::testing::Test {
 protected:
  // Sets a known start for each test: a batch of 500, well above the six postings, so that one
  // load lists them all, then a key of zero date and a blank link area, so that whatever a test
  // finds there later was put there by its own run.
  void SetUp() override {
    params(500);
    vlm::moduletest::writeRecords(vlm::files::PRODUTN(),
                                  {product("P001", "Parafuso M6"), product("P002", "Porca sextavada")});
    postings({kZero, kA, kB, kC, kD, kX});
    vlm::wMtnKey() = pad("00000000", 65);
    vlm::LLink().bytes() = std::string(vlm::llink::kSize, ' ');
  }
  // Rewrites the parameter file with this batch size. A test that wants another size calls it
  // again before its script plays, as SetUp has already stored 500.
  static void params(int64_t batch) {
    vlm::data::ParamRecord p = vlm::data::ParamRecord::defaults();
    p.setRegpesq(batch);
    vlm::moduletest::writeRecords(vlm::files::PARAMTN(), {p.raw});
  }
  static std::string product(std::string_view code, std::string_view desc) {
    vlm::data::ProductRecord r = vlm::data::ProductRecord::fresh(code);
    r.setDescric(desc);
    return r.raw;
  }
  // Replaces the whole posting file: a test calling it after SetUp sees its own list and none of
  // the six standard postings.
  static void postings(const std::vector<PostingRecord>& list) {
    std::vector<std::string> records;
    for (const PostingRecord& p : list) records.push_back(p.raw);
    vlm::moduletest::writeRecords(vlm::files::MOVIMTN(), records);
  }
  // As a member it exists before SetUp writes the files and lasts until the test is over.
  TempDrive m_drive{true};
};

TEST_F(MovementSearchTest, ListsThePeriodAndTypeChosen) {
  struct Case {
    const char* criteria;
    Lines expected;
  } cases[] = {
      {"", {rowZero(1), rowA(2), rowB(3), rowC(4), rowD(5), rowX(6)}},
      // The end date follows the start date: one day; a posting on the end date is listed.
      {"set Ed_DATINI 31/01/2024\n", {rowB(1), rowC(2)}},
      {"set Ed_DATINI 01/01/2024\nset Ed_DATFIN 01/02/2024\n", {rowB(1), rowC(2), rowD(3)}},
      {"combo Cb_MTN-TIPOMOV 3\n", {rowA(1)}},
      {"set Ed_DATINI 01/12/2023\nset Ed_DATFIN 31/01/2024\ncombo Cb_MTN-TIPOMOV 2\n", {rowB(1)}},
      {"set Ed_DATINI 01/03/2024\nset Ed_DATFIN 31/03/2024\nanswer ok\n",
       {"message 64 \"Lançamentos inexistentes !!!\"", "show Dsp_REG \"000000\""}},
      {"combo Cb_MTN-TIPOMOV 5\nanswer ok\n",
       {"message 64 \"Lançamentos inexistentes !!!\"", "show Dsp_REG \"000000\""}},
  };
  for (const Case& c : cases) {
    Script s;
    // The criteria come before the click, including any "answer ok": the reply has to be waiting
    // when the message box appears.
    s.steps(kOpen + c.criteria + "click Bt_Ok\nlist Lv_Consulta\n");
    // The counter is shown only for cases that expect no rows, since a "show" line would otherwise
    // join the rows in the comparison. Reading front() relies on each case expecting at least one
    // line.
    if (c.expected.front().rfind("row", 0) == 0) s.steps("close\n");
    else s.steps("show Dsp_REG\nclose\n");
    const Transcript t = s.play();
    ASSERT_TRUE(t.ok) << c.criteria << t.text();
    EXPECT_EQ(only(t, {"row", "message", "show"}), c.expected) << c.criteria;
  }
}

TEST_F(MovementSearchTest, RefusesDatesThatDoNotMakeAPeriod) {
  const char* cases[] = {
      "set Ed_DATFIN 31/01/2024\n",                            // only the end date
      "set Ed_DATINI 31/01/2024\nclear Ed_DATFIN\n",           // the end date cleared afterwards
      "set Ed_DATINI 01/02/2024\nset Ed_DATFIN 31/01/2024\n",  // start after end
      "set Ed_DATINI 31/02/2024\n",                            // no such day
      "set Ed_DATINI 01/13/2024\nset Ed_DATFIN 01/01/2025\n",  // month 13
  };
  for (const char* criteria : cases) {
    Script s;
    // The first click loads with no criteria, so there are rows to lose. The dates are then
    // entered and the second click is refused. The list step must print no row, and the counter's
    // frame must be hidden again.
    s.steps(kOpen + "click Bt_Ok\n" + criteria + "answer ok\nclick Bt_Ok\nlist Lv_Consulta\nstate Frm_REG\nclose\n");
    const Transcript t = s.play();
    ASSERT_TRUE(t.ok) << criteria << t.text();
    // Entering a date box threw the first load's rows away; the refused dates load nothing.
    EXPECT_EQ(only(t, {"row", "message", "state"}),
              (Lines{"message 48 \"Data inválida !!!\"", "state Frm_REG hidden enabled"}))
        << criteria;
  }
}

// The first "show" of Ed_DATFIN comes before that box is set, which proves that it took over the
// start date. The bounds are read after the dialog has closed, as YYYYMMDD text.
TEST_F(MovementSearchTest, LeavesTheBoundsOfItsLoadInLLink) {
  Script s;
  s.steps(kOpen +
          "show Cb_MTN-TIPOMOV\nset Ed_DATINI 05/01/2024\nshow Ed_DATFIN\nset Ed_DATFIN 06/02/2024\n"
          "click Bt_Ok\nclose\n");
  const Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(only(t, {"show"}), (Lines{"show Cb_MTN-TIPOMOV \"00-Todos os Tipos\"", "show Ed_DATFIN \"05/01/2024\""}));
  vlm::LLink link;
  EXPECT_EQ(link.get(vlm::llink::DATA1), "20240105");
  EXPECT_EQ(link.get(vlm::llink::DATA2), "20240206");
}

TEST_F(MovementSearchTest, BatchesCountOnlyThePostingsOfTheType) {
  // With a batch of 2 and types 02 and 03 alternating day by day, a batch that counted every
  // posting read would show one row after the first load instead of two.
  params(2);
  std::vector<PostingRecord> list;
  for (int day = 1; day <= 9; ++day) {
    list.push_back(posting(20240300 + day, "02", "OP", "P001", day * 10000));
    list.push_back(posting(20240300 + day, "03", "OP", "P002", day * 10000));
  }
  postings(list);
  Script s;
  s.steps(kOpen + "combo Cb_MTN-TIPOMOV 3\nclick Bt_Ok\nshow Dsp_REG\nstate Bt_Mais\n");
  s.step([](vlm::forms::Form& f) { ASSERT_EQ(f.ListCount("Lv_Consulta"), 2); });
  // The loads bring the list to 2, 4, 6, 8 and 9 rows. The last finds a single posting, after
  // which the button for more is hidden, and no message appears.
  s.steps("click Bt_Mais\nclick Bt_Mais\nclick Bt_Mais\nclick Bt_Mais\nshow Dsp_REG\nstate Bt_Mais\n");
  s.step([](vlm::forms::Form& f) {
    ASSERT_EQ(f.ListCount("Lv_Consulta"), 9);
    // Column 6 holds the stored date. Gluing the row number to "2024030" works because the days
    // stop at 9.
    for (int r = 1; r <= 9; ++r) EXPECT_EQ(f.GetCellText("Lv_Consulta", r, 6), "2024030" + std::to_string(r));
  });
  s.steps("close\n");
  const Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(only(t, {"show", "state", "message"}), (Lines{"show Dsp_REG \"000002\"", "state Bt_Mais visible enabled",
                                                          "show Dsp_REG \"000009\"", "state Bt_Mais hidden enabled"}));
}

TEST_F(MovementSearchTest, HandsBackTheKeyOfTheRowTakenButNeverAZeroDate) {
  const std::string zeros = "item W-MTN-KEY \"" + pad("00000000", 65) + "\"";
  Script s;
  // A zero-dated posting: its click copies the key, yet neither a double click nor Enter closes.
  s.steps(kOpen +
          "click Bt_Ok\npick Lv_Consulta 1\ndblclick Lv_Consulta 1\nkey Lv_Consulta Enter\n"
          "itemshow W-MTN-KEY\n");
  // A dated row clicked, then Sair: its key comes back.
  s.steps("pick Lv_Consulta 3\nclick Bt_Sair\nitemshow W-MTN-KEY\n");
  // Left without a click: the caller's preset stays.
  s.call([] { vlm::wMtnKey() = pad("00000000", 65); });
  // The preset is restored by a scripted call so that it happens between the two dialogs; assigned
  // directly, it would run while the script is still being built, and kB's key would remain here.
  s.steps(kOpen + "click Bt_Sair\nitemshow W-MTN-KEY\n");
  // Enter on the selected row takes it and closes.
  s.steps(kOpen + "click Bt_Ok\n");
  // Selects row 5 without a click, so the key of kD can only have been copied by Enter itself.
  s.step([](vlm::forms::Form& f) { f.ListSelected("Lv_Consulta", 5); });
  s.steps("key Lv_Consulta Enter\nitemshow W-MTN-KEY\n");
  const Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(only(t, {"item", "form"}),
            (Lines{"form \"99-Pes_Movimentos\" opened", "item W-MTN-KEY \"" + kZero.chave() + "\"",
                   "form \"99-Pes_Movimentos\" closed", "item W-MTN-KEY \"" + kB.chave() + "\"",
                   "form \"99-Pes_Movimentos\" opened", "form \"99-Pes_Movimentos\" closed", zeros,
                   "form \"99-Pes_Movimentos\" opened", "form \"99-Pes_Movimentos\" closed",
                   "item W-MTN-KEY \"" + kD.chave() + "\""}));
}

TEST_F(MovementSearchTest, TheDateHeadingSortsOnTheStoredDate) {
  postings({kA, kB, kD});
  Script s;
  std::vector<std::string> dates;
  // Records the dates from top to bottom followed by the sort column, giving one string per
  // heading click.
  auto note = [&dates](vlm::forms::Form& f) {
    std::string order;
    for (int r = 1; r <= f.ListCount("Lv_Consulta"); ++r) order += f.GetCellText("Lv_Consulta", r, 1) + " ";
    dates.push_back(order + std::to_string(f.SortColumn("Lv_Consulta")));
  };
  // The first click sorts ascending and the second descending. The heading clicked is 1, yet the
  // sort column reported is 6. Sorted as text, 01/02/2024 would come before 25/12/2023.
  s.steps(kOpen + "click Bt_Ok\nheading Lv_Consulta 1\n").step(note);
  s.steps("heading Lv_Consulta 1\n").step(note);
  s.steps("close\n");
  const Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  // Day first on screen, yet in date order: 01/02/2024 after 31/01/2024.
  EXPECT_EQ(dates,
            (std::vector<std::string>{"25/12/2023 31/01/2024 01/02/2024 6", "01/02/2024 31/01/2024 25/12/2023 6"}));
}

}  // namespace
