/*
 * Derives PRODUTO keys from ESTRUTU digits and walks a structure's numbered item slots, keying and
 * reading each one until a zero component ends the list.
 */
#include "modules/recipes/zeprow.h"

#include "common/data/structurerecord.h"
#include "common/text/text.h"

namespace vlm::recipes {

std::string productKey(std::string_view numero) {
  std::string out(numero);
  // 'C' is 0x43 and gives 3; '?' is 0x3F, whose low half 15 wraps to 5.
  for (char& c : out) c = char('0' + (c & 0x0F) % 10);
  return out;
}

std::vector<ZepItem> structureItems(const data::zep::ZepStructure& s) {
  std::vector<ZepItem> items;
  for (int i = 1; i <= data::zep::ZepStructure::kItems; ++i) {
    if (zonedValue(s.componente(i)) == 0) break;
    items.push_back({productKey(s.componente(i)), zonedValue(s.quantidade(i))});
  }
  return items;
}

std::string listedCode(const data::zep::ZepProduct& p, data::zep::CodeChoice code) {
  return pad(data::zep::productCode(p, code), data::StructureRecord::kCodeWidth);
}

}  // namespace vlm::recipes
