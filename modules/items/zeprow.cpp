/*
 * Reduces an ERP product's numeric fields to plain digits, then cuts them into punctuated list
 * cells or joins the NCM digits to the unchanged complement as a key.
 */
#include "modules/items/zeprow.h"

#include "common/text/text.h"

namespace vlm::items {

std::string plainDigits(std::string_view s) {
  std::string out(s);
  // 'C' (0x43) becomes 3; '}' (0x7D) has a low half of 13 and becomes 0.
  for (char& c : out)
    if (c < '0' || c > '9') c = (c & 0x0F) <= 9 ? char('0' + (c & 0x0F)) : '0';
  return out;
}

std::array<std::string, 7> zepProductCells(const data::zep::ZepProduct& p, data::zep::CodeChoice code) {
  const std::string ncm = plainDigits(p.ncm()), icms = plainDigits(p.aliqicm());
  return {pad(data::zep::productCode(p, code), 20),
          p.descricao(),
          p.unidade(),
          ncm.substr(0, 4) + "." + ncm.substr(4, 2) + "." + ncm.substr(6, 2),
          icms.substr(0, 2) + "," + icms.substr(2, 2),
          plainDigits(p.tipo()),
          data::zep::zeroField(p.cest()) ? std::string() : p.cest()};
}

std::string ncmKey(const data::zep::ZepProduct& p) { return plainDigits(p.ncm()) + p.complemento(); }

}  // namespace vlm::items
