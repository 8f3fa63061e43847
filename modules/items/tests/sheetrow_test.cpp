// A workbook row turned into the import list's cells, or refused with its reason.
#include <gtest/gtest.h>

#include "common/text/text.h"
#include "modules/items/sheetrow.h"

namespace vlm::items {
namespace {

// A row as the spreadsheet control gives it; a number cell's text is the value as shown.
struct Cell {
  std::string text;
  Scaled value = 0;
};
// Fixes description and unit, so a case states only the five columns that vary; a CEST left out is
// an empty cell of value 0.
SheetCells row(Cell code, Cell ncm, Cell icms, Cell type, Cell cest = {}) {
  SheetCells c;
  // The order is the column order, so an index here is also the index checked in SheetRow::cells.
  Cell all[7] = {code, {"Parafuso"}, {"UN"}, ncm, icms, type, cest};
  for (int i = 0; i < 7; ++i) {
    c.text[i] = cp1252(all[i].text);
    c.value[i] = all[i].value;
  }
  return c;
}
// The cast drops the fraction, so half a unit is first added away from zero; otherwise a double
// such as 12.349, with no exact binary form, could land one unit short.
Cell n(const char* shown, double v) { return {shown, Scaled(v * kScale + (v < 0 ? -0.5 : 0.5))}; }

// Accepted rows, covering both number cells and text cells. A number loses its surplus decimals
// without rounding: 12.349 gives "12,34", and an NCM of 7318.15 becomes 7318, filled with zeros to
// "0000.73.18". The value 0.18 shown as "18%" gives "18,00".
TEST(ProductSheetRow, ListsWhatFitsItsFields) {
  struct Case {
    const char* what;
    SheetCells in;
    std::vector<std::string> cells;  // code, NCM, % ICMS, type, CEST
  } cases[] = {
      {"numbers",
       row({"P001"}, n("73181500", 73181500), n("18", 18), n("4", 4), {"0100100"}),
       {"P001", "7318.15.00", "18,00", "04", "0100100"}},
      {"texts that spell numbers",
       row({"P002"}, {"73181500"}, {"18,00"}, {"07"}),
       {"P002", "7318.15.00", "18,00", "07", ""}},
      {"decimals of the rate cut, of the NCM dropped",
       row({"P003"}, n("7318,15", 7318.15), n("12,349", 12.349), n("0", 0)),
       {"P003", "0000.73.18", "12,34", "00", ""}},
      {"a percent cell counts in percent",
       row({"P004"}, {""}, n("18%", 0.18), {"99"}),
       {"P004", "0000.00.00", "18,00", "99", ""}},
      {"a rate of 7,5", row({"P005"}, {""}, n("7,5", 7.5), {"10"}), {"P005", "0000.00.00", "07,50", "10", ""}},
      {"blanks around the code", row({"  P006  "}, {""}, {""}, {""}), {"P006", "0000.00.00", "00,00", "00", ""}},
      {"code of exactly 20",
       row({"ABCDEFGHIJKLMNOPQRST"}, {""}, {""}, {""}),
       {"ABCDEFGHIJKLMNOPQRST", "0000.00.00", "00,00", "00", ""}},
      {"CEST with points",
       row({"P007"}, {""}, {""}, {""}, {"28.038.00"}),
       {"P007", "0000.00.00", "00,00", "00", "2803800"}},
      {"CEST number without its leading zero",
       row({"P008"}, {""}, {""}, {""}, n("100100", 100100)),
       {"P008", "0000.00.00", "00,00", "00", "0100100"}},
  };
  for (const Case& c : cases) {
    SheetRow r = readSheetRow(c.in);
    EXPECT_FALSE(r.refused) << c.what << ": " << utf8(r.reason);
    // Picks the cells in the order of Case::cells; the fixed description is checked apart.
    std::vector<std::string> got = {r.cells[0], r.cells[3], r.cells[4], r.cells[5], r.cells[6]};
    EXPECT_EQ(got, c.cells) << c.what;
    EXPECT_EQ(r.cells[1], "Parafuso") << c.what;
  }
}

// Each row breaks one rule and must give exactly that rule's reason. The second code has 20
// letters, ten blanks and an X: cut at 20 it would pass for a different, valid code. A type of 4,5
// is refused, although an NCM's decimals are dropped.
TEST(ProductSheetRow, RefusesWhatWouldBeCut) {
  struct Case {
    SheetCells in;
    const char* reason;
  } cases[] = {
      {row({"ABCDEFGHIJKLMNOPQRSTU"}, {""}, {""}, {""}), "Código com mais de 20 caracteres"},
      {row({"ABCDEFGHIJKLMNOPQRST          X"}, {""}, {""}, {""}), "Código com mais de 20 caracteres"},
      {row({"P1"}, n("123456789", 123456789), {""}, {""}), "NCM com mais de 8 dígitos"},
      {row({"P1"}, n("-73181500", -73181500), {""}, {""}), "NCM negativo"},
      {row({"P1"}, {"7318-15"}, {""}, {""}), "NCM não numérico"},
      {row({"P1"}, {""}, n("118", 118), {""}), "% ICMS acima de 99,99"},
      {row({"P1"}, {""}, n("-1", -1), {""}), "% ICMS negativo"},
      {row({"P1"}, {""}, {"dezoito"}, {""}), "% ICMS não numérico"},
      {row({"P1"}, {""}, {""}, n("55", 55)), "Tipo de produto inexistente"},
      {row({"P1"}, {""}, {""}, n("104", 104)), "Tipo de produto inexistente"},
      {row({"P1"}, {""}, {""}, n("4,5", 4.5)), "Tipo de produto inexistente"},
      {row({"P1"}, {""}, {""}, {"acabado"}), "Tipo de produto inexistente"},
      {row({"P1"}, {""}, {""}, {""}, {"12345678"}), "CEST com mais de 7 dígitos"},
  };
  for (const Case& c : cases) {
    SheetRow r = readSheetRow(c.in);
    EXPECT_TRUE(r.refused) << c.reason;
    EXPECT_EQ(utf8(r.reason), c.reason);
  }
  // The flag marks only an overlong code, not other refusals: case 0 has 21 characters, case 2 a
  // nine-digit NCM. Both are picked by position, so reordering the table changes what is checked.
  EXPECT_TRUE(readSheetRow(cases[0].in).codeTooLong);
  EXPECT_FALSE(readSheetRow(cases[2].in).codeTooLong);
}

}  // namespace
}  // namespace vlm::items
