/*
 * Makes a product key and a balance list row from a history record and its product.
 */
#include "modules/stocktake/zeprow.h"

namespace vlm::stocktake {

std::string productKey(std::string_view numero) {
  std::string out(numero);
  if (!out.empty()) {
    char& last = out.back();
    unsigned char c = static_cast<unsigned char>(last);
    // "00012C" ends in 0x43, whose low four bits are 3, giving "000123"; plain digits pass
    // unchanged.
    if ((c >= 0x40 && c <= 0x49) || (c >= 0x50 && c <= 0x59)) last = char('0' + (c & 0x0F));
  }
  return out;
}

BalanceRow balanceRow(const data::zep::ZepHistory& h, const data::zep::ZepProduct& p, data::zep::CodeChoice code) {
  return {data::zep::productCode(p, code), p.descricao(), h.quantidade(), h.valor()};
}

}  // namespace vlm::stocktake
