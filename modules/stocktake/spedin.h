// The two registers of a SPED text file that the inventory import reads: 0200 (the products) and
// K200 (the stock of a product at the end of a month). Fields are the texts between the "|" of
// the line, as written; a line that ends early has empty fields. What each import row may not
// hold is said here, so the rows of a malformed file are refused rather than cut or guessed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vlm::stocktake::spedin {

// The fields of a line: [0] what stands before the first "|", [1] the register name, [2]...
// Empty when the line holds no "|". At most `most` fields: the rest of the line is not split.
std::vector<std::string_view> fields(std::string_view line, size_t most = SIZE_MAX);
// "0200" or "K200" when the line starts exactly with "|0200|" or "|K200|"; otherwise "".
std::string_view registerOf(std::string_view line);

struct Product {
  std::string code;         // COD_ITEM as written
  std::string description;  // DESCR_ITEM, cut to 40
  std::string unit;         // UNID_INV, cut to 2
  std::string type = "00";  // TIPO_ITEM, two digits
  int64_t ncm = 0;          // COD_NCM
  int64_t rate = 0;         // ALIQ_ICMS in hundredths of a percent ("12" is 12 %)
  std::string cest;         // CEST
  // Why the product cannot be stored (UTF-8), or "" when it can.
  std::string problem;
};
Product product0200(std::string_view line);

struct Stock {
  std::string date;   // DT_EST, DDMMYYYY
  std::string code;   // COD_ITEM
  std::string qty;    // QTD as written (decimal comma)
  std::string ind;    // IND_EST
  std::string owner;  // COD_PART
};
Stock stockK200(std::string_view line);

// The parts of a K200 row as the import list shows them: month, year, code, quantity, type,
// owner. Why such a row cannot become an inventory record (UTF-8), or "" when it can.
std::string rowProblem(std::string_view month, std::string_view year, std::string_view code, std::string_view qty,
                       std::string_view ind, std::string_view owner);
// The quantity text as thousandths (decimals past the third cut); nothing for a text that is not
// a number, a negative one or one of 10,000,000 or more.
std::optional<int64_t> quantity(std::string_view qty);

}  // namespace vlm::stocktake::spedin
