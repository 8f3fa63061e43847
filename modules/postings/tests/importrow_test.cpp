// A workbook row as the import list gives it back, turned into the posting record or refused:
// dates by their character positions, the quantity's range, the fields by their widths.
#include <gtest/gtest.h>

#include "common/text/text.h"
#include "modules/postings/importrow.h"

namespace vlm::postings {
namespace {

using Cells = std::array<std::string, 7>;

TEST(ImportRow, MovesEachCellIntoItsFieldByPositionAndWidth) {
  const ImportRow r = postingFromCells(
      {"02", "05/03/2024", " P001", "P0051234567890123456X", "OP-0001234567890", "1,5", "31.12.2024"}, 15000);
  ASSERT_EQ(r.refusal, Refusal::None);
  // Date year first; end date day first, whatever the separators; texts cut, leading blank kept.
  EXPECT_EQ(r.record.raw, std::string("20240305") + "02" + "OP-000123456789" + pad(" P001", 20) +
                              "P0051234567890123456" + "00000015000" + "31122024" + std::string(192, ' '));
}

TEST(ImportRow, KeepsTypesAndFieldsTheFormatPanelDoesNotAsk) {
  struct Case {
    const char* type;
    const char* stored;
  } cases[] = {{"6", "6 "}, {"1", "1 "}, {"AB", "AB"}, {"01-Movimentação", "01"}};
  for (const Case& c : cases) {
    const ImportRow r = postingFromCells({c.type, "01/02/2024", "P1", "P2", "OP9", "2", ""}, 20000);
    ASSERT_EQ(r.refusal, Refusal::None) << c.type;
    EXPECT_EQ(r.record.tipomov(), c.stored);
    EXPECT_EQ(r.record.codides(), pad("P2", 20));
    EXPECT_EQ(r.record.numerop(), pad("OP9", 15));
    EXPECT_EQ(r.record.datafinText(), "00000000");  // a blank end date
  }
}

TEST(ImportRow, RefusesWhatWouldCorruptTheRecord) {
  struct Case {
    Cells cells;
    Scaled quantity;
    Refusal refusal;
  } cases[] = {
      {{"02", "", "P1", "", "OP", "1", ""}, 10000, Refusal::Date},            // blank date: a blank key part
      {{"02", "5/3/2024", "P1", "", "OP", "1", ""}, 10000, Refusal::Date},    // not laid out DD/MM/YYYY
      {{"02", "31/12/24", "P1", "", "OP", "1", ""}, 10000, Refusal::Date},    // two-digit year
      {{"02", "31/02/2024", "P1", "", "OP", "1", ""}, 10000, Refusal::Date},  // no such day
      {{"02", "45356", "P1", "", "OP", "1", ""}, 10000, Refusal::Date},       // a date serial
      {{"02", "01/03/2024", "P1", "", "OP", "1", "2024-03-05"}, 10000, Refusal::EndDate},
      {{"02", "01/03/2024", "P1", "", "OP", "1", "32/01/2024"}, 10000, Refusal::EndDate},
      {{"02", "01/03/2024", "P1", "", "OP", "-1,0000", ""}, -10000, Refusal::Quantity},
      {{"02", "01/03/2024", "P1", "", "OP", "***", ""}, 100000000000, Refusal::Quantity},  // 10.000.000
      {{"02", "01/03/2024", "P1", "", "OP", "abc", ""}, 0, Refusal::Quantity},             // no number
      {{"02", "01/03/2024", "P1", "", "OP", "9.999.999,9999", ""}, 99999999999, Refusal::None},
      {{"02", "01/03/2024", "P1", "", "OP", "", ""}, 0, Refusal::None},  // an empty cell is zero
      {{"02", "29/02/2024", "P1", "", "OP", "0,0001", "29-02-2024"}, 1, Refusal::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(postingFromCells(c.cells, c.quantity).refusal, c.refusal)
        << c.cells[1] << " " << c.cells[5] << " " << c.cells[6];
}

}  // namespace
}  // namespace vlm::postings
