// What the imports and the export do without a form: SPED lines read into products and stock rows,
// workbook rows checked, the CSV lines built and the ERP's product numbers taken as keys, each
// against a table of cases.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/text/text.h"
#include "modules/stocktake/csvlines.h"
#include "modules/stocktake/sheetrows.h"
#include "modules/stocktake/spedin.h"
#include "modules/stocktake/stocktake.h"
#include "modules/stocktake/tests/stocktaketest.h"
#include "modules/stocktake/zeprow.h"

namespace vlm::stocktake::test {
namespace {

// Calls the line parsers, row checks and CSV builders directly with literal input, with no form
// and no data file, and compares each result with a table of cases. A parser or check reports a
// refusal as a problem text, empty when the row can be stored, and the tables pair each input with
// that text. Numbers come back as scaled integers: quantities in thousandths, unit values in
// millionths and tax rates in hundredths of a percent. Many cases sit on a limit, with the longest
// accepted text or largest number beside the first one refused.
TEST(SpedLines, TellsTheRegistersAndSplitsTheFieldsInsideTheLine) {
  EXPECT_EQ(spedin::registerOf("|0200|P1|"), "0200");
  EXPECT_EQ(spedin::registerOf("|K200|31032024|"), "K200");
  // The register counts only at the very start of the line, in capitals and between two bars.
  // These break that one way each: lower case, a leading blank, another register, no closing bar,
  // an empty line and no opening bar.
  for (const char* other : {"|k200|x|", " |K200|x|", "|0190|UN|", "|K20", "", "K200|"})
    EXPECT_EQ(spedin::registerOf(other), "") << other;
  // The empty text before the first bar is field 0, so the register is field 1 and the code of a
  // 0200 line is field 2. Two bars in a row give an empty field and do not shift the later ones.
  EXPECT_EQ(spedin::fields("|K200|a||b"), (std::vector<std::string_view>{"", "K200", "a", "", "b"}));
  EXPECT_TRUE(spedin::fields("no bar at all").empty());
  // Only the fields a register needs are split: what follows is not looked at.
  EXPECT_EQ(spedin::fields("|K200|a||b", 3), (std::vector<std::string_view>{"", "K200", "a"}));
  // The limit is only an upper bound: five fields are asked for, and the three that exist come
  // back without padding.
  EXPECT_EQ(spedin::fields("|K200|a", 5), (std::vector<std::string_view>{"", "K200", "a"}));
  const std::string bars = "|0200|P1|Descr|||UN|04|73181500||||18,00|0100100" + std::string(1 << 20, '|');
  EXPECT_EQ(spedin::product0200(bars).cest, "0100100");
  EXPECT_EQ(spedin::stockK200("|K200|31032024|P1|2|0|OWNER" + std::string(1 << 20, '|')).owner, "OWNER");
  // A line that ends early gives empty fields, never bytes past its end.
  spedin::Stock k = spedin::stockK200("|K200|31032024|P1");
  EXPECT_EQ(k.date, "31032024");
  EXPECT_EQ(k.code, "P1");
  EXPECT_EQ(k.qty, "");
  EXPECT_EQ(k.owner, "");
}

// The rate is held in hundredths, so "18,00" gives 1800 and "12" gives 1200, and 100,00 is already
// too much. A one-digit type is filled up, "4" to "04". The NCM takes digits only, eight at most,
// and an empty one is 0. The refused code has 21 characters, one over the limit.
TEST(SpedLines, ReadsA0200ProductOrSaysWhyItCannotBeStored) {
  struct Case {
    const char* line;
    const char* type;
    int64_t ncm, rate;
    const char* problem;
  } cases[] = {
      {"|0200|P001|Parafuso|789||UN|04|73181500||||18,00|0100100|", "04", 73181500, 1800, ""},
      {"|0200|P001|Parafuso|||UN|04|73181500||||7,00||", "04", 73181500, 700, ""},
      {"|0200|P001|Parafuso|||UN|04|73181500||||12||", "04", 73181500, 1200, ""},  // "12" is 12 %
      {"|0200|P001|Parafuso|||UN|04|||||||", "04", 0, 0, ""},
      {"|0200|P001|Parafuso|||UN|4|73181500||||0,00||", "04", 73181500, 0, ""},
      {"|0200|P001|Parafuso|||UN|55|73181500||||18,00||", "00", 0, 0, "com tipo de item fora da tabela"},
      {"|0200|P001|Parafuso|||UN|04|7318.15.00||||18,00||", "04", 0, 0, "com NCM inválido"},
      {"|0200|P001|Parafuso|||UN|04|731815001||||18,00||", "04", 0, 0, "com NCM inválido"},
      {"|0200|P001|Parafuso|||UN|04|73181500||||100,00||", "04", 73181500, 0, "com alíquota de ICMS inválida"},
      {"|0200|P001|Parafuso|||UN|04|73181500||||-1||", "04", 73181500, 0, "com alíquota de ICMS inválida"},
      {"|0200|P001|Parafuso|||UN|04|73181500||||18,00|12345678|", "04", 73181500, 0,
       "com CEST de mais de 7 caracteres"},
      {"|0200||Sem código|||UN|04|73181500||||18,00||", "00", 0, 0, "sem código"},
      {"|0200|P12345678901234567890|Longo|||UN|04|||||||", "00", 0, 0, "com código de mais de 20 caracteres"},
  };
  for (const Case& c : cases) {
    spedin::Product p = spedin::product0200(c.line);
    EXPECT_EQ(p.problem, c.problem) << c.line;
    // For a refused line only the problem text is compared; the type, NCM and rate written in its
    // table row are not checked.
    if (*c.problem) continue;
    EXPECT_EQ(p.type, c.type) << c.line;
    EXPECT_EQ(p.ncm, c.ncm) << c.line;
    EXPECT_EQ(p.rate, c.rate) << c.line;
  }
  // The line is converted first so that each accented letter is one byte. The cut then falls after
  // exactly 40 characters, whereas in UTF-8 the ç and ã of "Descrição" would use up two more
  // bytes. The unit is cut as well, from "UNID" to "UN".
  spedin::Product p =
      spedin::product0200(cp1252("|0200|P001|Descrição com mais de quarenta caracteres para cortar|x||UNID|04|||||||"));
  EXPECT_EQ(p.description, cp1252("Descrição com mais de quarenta caractere"));  // a text is cut, not refused
  EXPECT_EQ(p.unit, "UN");
}

// The month must have two digits here, so "3" is refused although a worksheet row accepts it. A
// code of 20 characters passes and one of 21 does not. A quantity of 0 is valid, a negative one is
// not, and 10000000 is the first whole number refused. The owner may be empty, even for stock
// types 1 and 2.
TEST(SpedLines, ChecksTheStockRowAsTheInventoryRecordHoldsIt) {
  struct Case {
    const char *month, *year, *code, *qty, *ind, *owner;
    const char* problem;
  } cases[] = {
      {"03", "2024", "P001", "1234,5678", "0", "", ""},
      {"12", "2024", "P00123456789012345XY", "0", "2", "12345678000190", ""},
      {"13", "2024", "P001", "1", "0", "", "com data inválida"},
      {"00", "2024", "P001", "1", "0", "", "com data inválida"},
      {"3", "2024", "P001", "1", "0", "", "com data inválida"},
      {"03", "24AB", "P001", "1", "0", "", "com data inválida"},
      {"03", "2024", "", "1", "0", "", "sem código"},
      {"03", "2024", "P00123456789012345XYZ", "1", "0", "", "com código de mais de 20 caracteres"},
      {"03", "2024", "P001", "-1", "0", "", "com quantidade inválida"},
      {"03", "2024", "P001", "10000000", "0", "", "com quantidade inválida"},
      {"03", "2024", "P001", "dez", "0", "", "com quantidade inválida"},
      {"03", "2024", "P001", "1", "3", "", "com tipo de estoque inválido"},
      {"03", "2024", "P001", "1", "", "", "com tipo de estoque inválido"},
      {"03", "2024", "P001", "1", "1", "123456789012345678901", "com proprietário de mais de 20 caracteres"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(spedin::rowProblem(c.month, c.year, c.code, c.qty, c.ind, c.owner), c.problem) << c.month << c.qty;
  EXPECT_EQ(spedin::quantity("1234,5678"), 1234567);  // decimals past the third are cut
  // The largest quantity the checks let through is 9999999999 in thousandths, which does not fit
  // in 32 bits and so needs the 64-bit type.
  EXPECT_EQ(spedin::quantity("9999999,999"), 9999999999);
  EXPECT_EQ(spedin::quantity(""), 0);
}

// The cells run in a fixed order: month, year, code, description, quantity, unit value, stock type
// and owner. A month may have one digit, but the year needs four. An empty quantity is accepted,
// as the second case shows. Each bad row has a single fault, so the expected text does not depend
// on the order of the checks.
TEST(SheetRows, ChecksEachColumnAsTheRecordHoldsIt) {
  using Cells = std::array<std::string, 8>;
  const std::string value = editValue(12500000);  // 12,5
  struct Case {
    Cells cells;
    const char* problem;
  } cases[] = {
      {{"3", "2024", "P001", "Parafuso", "1234,5678", value, "1", "12345678000190"}, ""},
      {{"12", "2024", "P001", "", "", value, "0", ""}, ""},
      {{"13", "2024", "P001", "", "1", value, "0", ""}, "com mês ou ano inválido"},
      {{"0", "2024", "P001", "", "1", value, "0", ""}, "com mês ou ano inválido"},
      {{"3,5", "2024", "P001", "", "1", value, "0", ""}, "com mês ou ano inválido"},
      {{"03", "24", "P001", "", "1", value, "0", ""}, "com mês ou ano inválido"},
      {{"03", "mar", "P001", "", "1", value, "0", ""}, "com mês ou ano inválido"},
      {{"03", "2024", "", "", "1", value, "0", ""}, "sem código"},
      {{"03", "2024", "P00123456789012345678", "", "1", value, "0", ""}, "com código de mais de 20 caracteres"},
      {{"03", "2024", "P001", "", "1", value, "12", ""}, "com tipo de estoque inválido"},
      {{"03", "2024", "P001", "", "1", value, "x", ""}, "com tipo de estoque inválido"},
      {{"03", "2024", "P001", "", "-2", value, "0", ""}, "com quantidade inválida"},
      {{"03", "2024", "P001", "", "10.000.000", value, "0", ""}, "com quantidade inválida"},
      {{"03", "2024", "P001", "", "1", value, "1", "123456789012345678901"},
       "com proprietário de mais de 20 caracteres"},
  };
  for (const Case& c : cases) EXPECT_EQ(readInventoryRow(c.cells).problem, c.problem) << c.cells[0] << c.cells[4];
  // Reads the first case again for its converted values: "1234,5678" is cut to 1234567
  // thousandths, and the code is filled with blanks to the 20 characters of the record field.
  InventoryRow r = readInventoryRow(cases[0].cells);
  EXPECT_EQ(r.mes, 3);
  EXPECT_EQ(r.ano, 2024);
  EXPECT_EQ(r.tipo, "1");
  EXPECT_EQ(r.codipro, pad("P001", 20));
  EXPECT_EQ(r.quantid, 1234567);
  EXPECT_EQ(r.valouni, 12500000);
  // The sheet's unit value: four decimals, nothing below zero or from 10,000,000 on.
  EXPECT_EQ(editedSheetValue(12345), "        1,234500");
  EXPECT_EQ(editedSheetValue(12345000), "    1.234,500000");
  EXPECT_EQ(editedSheetValue(0), "        0,000000");
  EXPECT_FALSE(editedSheetValue(-1));
  // The first factor is given the Scaled type before multiplying, since ten million with four
  // decimals is 100,000,000,000, too large for a 32-bit int.
  EXPECT_FALSE(editedSheetValue(Scaled{10'000'000} * kScale));
}

TEST(CsvLines, BuildTheProductAndBookedStockLines) {
  std::string header = csv::productHeader();
  EXPECT_EQ(header.size(), 517u + 2u);
  EXPECT_EQ(header.substr(0, 30), "COD_ITEM;DESCR_ITEM;COD_BARRA;");
  EXPECT_EQ(header.substr(header.size() - 21), "OBSERVACAO;COD_CEST\r\n");
  // 39 separators make 40 columns. A product line has to have the same number: 10 up to the rate
  // and 29 after it.
  EXPECT_EQ(std::count(header.begin(), header.end(), ';'), 39);
  struct ProductCase {
    data::ProductRecord p;
    std::string line;
  } products[] = {
      {product("P00000000001", "Parafuso; M6", "04", "UN", 73181500, 700),
       "P00000000001        ;Parafuso, M6" + std::string(28, ' ') + ";;;UN;04;7318.15.00;;;; 7,00" +
           std::string(29, ';') + "\r\n"},
      {product("P0001234567890123456", "Porca", "10", "KG", 0, 1800),
       "P0001234567890123456;Porca" + std::string(35, ' ') + ";;;KG;10;0000.00.00;;;;18,00" + std::string(29, ';') +
           "\r\n"},
  };
  for (const ProductCase& c : products) {
    EXPECT_EQ(csv::productLine(c.p), c.line);
    // 118 is the sum of the fixed widths: 20 for the code, 40 for the description, 2 each for unit
    // and type, 10 for the NCM, 5 for the rate and 39 separators, followed by the line end.
    EXPECT_EQ(c.line.size(), 118u + 2u);
  }
  EXPECT_EQ(csv::stockHeader(), "TIPO;MES_ANO;COD_ITEM;QTDE;TP_ESTOQUE;CNPJ_PARTICIP\r\n");
  struct StockCase {
    data::InventoryRecord inv;
    std::string line;
  } stock[] = {
      {inventory(2024, 3, "0", "P001", "IGNORADO", 500, 0), "2;03/2024;P001;0,500;0;\r\n"},
      {inventory(2024, 3, "1", "P0001234567890123456", "12.345.678/0001-90XY", 1234500, 0),
       "2;03/2024;P00012345678901234;1234,500;1;12.345.678/0001-90\r\n"},
      {inventory(2024, 3, "2", "P00 1", "123;456 789", 9999999999, 0), "2;03/2024;P00;9999999,999;2;123,456\r\n"},
  };
  for (const StockCase& c : stock) EXPECT_EQ(csv::stockLine(c.inv, "03/2024"), c.line);
  // The arguments are year and then month, the reverse of the 03/2024 written inside the lines.
  EXPECT_EQ(csv::productFileName("2024", "03"), "C:\\VelmorInformatica\\Temp\\PRODUTOS_2024_03.CSV");
  EXPECT_EQ(csv::stockFileName("2024", "03"), "C:\\VelmorInformatica\\Temp\\ESTOQUE_ESCRITURADO_2024_03.CSV");
}

// Only a sign zone of the last digit (0x40-0x49, 0x50-0x59) is taken off; any other byte stays,
// so such a number finds no product.
TEST(ZepBalances, TheProductKeyTakesOffTheSignZoneOfTheLastDigitOnly) {
  // C is 0x43 and S is 0x53, so both end as the digit 3, and @ is 0x40 and ends as 0. The } is
  // 0x7D, outside both ranges, and stays. In "0001C3" the C is not the last character, so it stays
  // too. Leading blanks are kept.
  const struct {
    const char *numero, *key;
  } cases[] = {{"000123", "000123"}, {"00012C", "000123"}, {"00012S", "000123"}, {"00012@", "000120"},
               {"   123", "   123"}, {"00012}", "00012}"}, {"0001C3", "0001C3"}};
  for (const auto& c : cases) EXPECT_EQ(productKey(c.numero), c.key) << c.numero;
}

}  // namespace
}  // namespace vlm::stocktake::test
