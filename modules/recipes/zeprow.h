// A structure of the ERP's ESTRUTU as the ERP structure import lists it: the items it names, each
// with PRODUTO's key of its component and its quantity; the import looks every number up in
// PRODUTO and lists each item under the codes of the products found.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/data/erp/zepfiles.h"
#include "common/data/erp/zepstructure.h"
#include "common/text/numbers.h"

namespace vlm::recipes {

// PRODUTO's key of a product number of ESTRUTU: each byte by its low four bits, so a sign zone
// in the last digit (or a blank) reads as a digit.
std::string productKey(std::string_view numero);

struct ZepItem {
  std::string numero;     // PRODUTO's key of the component
  Scaled quantidade = 0;  // 9(7)V9(4): the list's own four decimals
};

// The items up to the first whose component number is zero.
std::vector<ZepItem> structureItems(const data::zep::ZepStructure& s);

// A product's code as the list shows it: the one the user chose, in 20 places.
std::string listedCode(const data::zep::ZepProduct& p, data::zep::CodeChoice code);

}  // namespace vlm::recipes
