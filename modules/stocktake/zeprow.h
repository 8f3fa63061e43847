// A day's balance of the ERP's HISTMOV as the ERP balance import lists it: PRODUTO's key of the
// product it names, and, with that product, the row's four cells. Which records are a day's
// balances and which products pass the filters the import decides as it reads them.
#pragma once

#include <string>
#include <string_view>

#include "common/data/erp/zepfiles.h"
#include "common/data/erp/zephistory.h"
#include "common/text/numbers.h"

namespace vlm::stocktake {

// The product number with a sign zone in its last digit taken off ("00012C" is no key of ours).
std::string productKey(std::string_view numero);

struct BalanceRow {
  std::string code;       // as the user chose it, unpadded
  std::string descricao;  // the product's
  Scaled quantidade = 0;  // S9(7)V9(4): the list's own four decimals
  Scaled valor = 0;       // unit value, 9(7)V9(4), without its sign
};

BalanceRow balanceRow(const data::zep::ZepHistory& h, const data::zep::ZepProduct& p, data::zep::CodeChoice code);

}  // namespace vlm::stocktake
