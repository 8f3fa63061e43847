// The list model keeps a row's cells packed in one string: cells set out of order, replaced by
// longer or shorter ones, texts past one length byte, numbers whose bytes look like tags.
#include <gtest/gtest.h>

#include <string>

#include "common/forms/listview.h"
#include "common/testing/script.h"

namespace vlm::forms {
namespace {

std::vector<ListColumn> columns(int n) {
  std::vector<ListColumn> out(static_cast<size_t>(n));
  out[2].mask = Mask("ZZZ.ZZ9,99");
  return out;
}

TEST(ListModelTest, CellsKeepTheirValuesWhateverOrderTheyAreSetIn) {
  testing::ensureTestApplication();
  ListModel m(columns(5));
  int r = m.addRow();
  const std::string longText(20000, 'x');          // a length of three bytes
  const std::string accented = "A\xc7\xc3O \x80";  // "AÇÃO €" in Windows-1252
  // A number whose bytes hold the tags and length bytes of the packing.
  const Scaled tricky = 0x0102'0180'7F01'02;
  m.setTextCp1252(r, 4, "quatro");
  m.setText(r, 2, QString::fromStdString(longText));
  m.setNumber(r, 3, tricky);
  m.setTextCp1252(r, 1, accented);
  EXPECT_EQ(m.textCp1252(r, 5), "");  // never set
  EXPECT_EQ(m.textCp1252(r, 4), "quatro");
  EXPECT_EQ(m.text(r, 2).size(), 20000);
  EXPECT_EQ(m.number(r, 3), tricky);
  EXPECT_EQ(m.textCp1252(r, 1), accented);
  EXPECT_EQ(m.text(r, 1), QString::fromUtf8("A\xc3\x87\xc3\x83O \xe2\x82\xac"));

  const struct {
    int column;
    std::string text;
  } changes[] = {{2, "curto"}, {1, ""}, {4, longText + "y"}, {3, "12,5"}, {5, "cinco"}, {2, ""}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.column);
    std::string before[6];
    for (int k = 1; k <= 5; ++k) before[k] = m.textCp1252(r, k);
    m.setTextCp1252(r, c.column, c.text);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(m.textCp1252(r, k), k == c.column ? c.text : before[k]) << "column " << k;
  }
  EXPECT_EQ(m.number(r, 3), 125000);  // a text of a numeric column reads as its number
  m.setNumber(r, 3, 1234500);
  EXPECT_EQ(m.textCp1252(r, 3), "123,45");
  EXPECT_EQ(m.textCp1252(r, 4), longText + "y");
  EXPECT_EQ(m.textCp1252(r, 5), "cinco");
}

TEST(ListModelTest, RowsStayApartThroughRemovalAndSort) {
  testing::ensureTestApplication();
  ListModel m(columns(3));
  for (const char* code : {"C", "A", "B"}) {
    int r = m.addRow();
    m.setTextCp1252(r, 1, code);
    m.setTextCp1252(r, 2, std::string("desc ") + code);
  }
  m.removeRow(1);
  EXPECT_EQ(m.rows(), 2);
  int kept = m.sort(1, 2, 2);  // descending; row 2 ("B") becomes row 1
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(m.textCp1252(1, 1), "B");
  EXPECT_EQ(m.textCp1252(1, 2), "desc B");
  EXPECT_EQ(m.textCp1252(2, 2), "desc A");
}

}  // namespace
}  // namespace vlm::forms
