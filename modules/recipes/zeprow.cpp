#include "modules/recipes/zeprow.h"

#include "common/text/text.h"

namespace vlm::recipes {

std::string productKey(std::string_view numero) {
  std::string out(numero);
  for (char& c : out) c = char('0' + (c & 0x0F) % 10);
  return out;
}

std::vector<ZepItem> structureItems(const zep::ZepStructure& s) {
  std::vector<ZepItem> items;
  for (int i = 1; i <= zep::ZepStructure::kItems; ++i) {
    if (zonedValue(s.componente(i)) == 0) break;
    items.push_back({productKey(s.componente(i)), zonedValue(s.quantidade(i))});
  }
  return items;
}

std::string listedCode(const zep::ZepProduct& p, zep::CodeChoice code) { return pad(zep::productCode(p, code), 20); }

}  // namespace vlm::recipes
