/*
 * Keeps one process-wide table of named byte areas and hands out references into it. LLink and the
 * accessor functions only fix a name and a size over that table, so a write through one is seen by
 * every other holder of the name.
 */
#include "common/items/items.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "common/text/text.h"

namespace vlm {

std::string& sharedItem(std::string_view name, size_t size) {
  // Node-based map: the strings never move, so callers may keep references for the process's life.
  static std::map<std::string, std::string, std::less<>> items;
  auto it = items.find(name);
  if (it == items.end()) it = items.emplace(std::string(name), std::string(size, ' ')).first;
  // Compares the string's present length: assigning 5 characters to a 20-byte item would make its
  // next binding throw too.
  if (it->second.size() != size)
    throw std::logic_error("shared item " + std::string(name) + " bound with another size");
  return it->second;
}

LLink::LLink() : m_bytes(&sharedItem("L-LINK", llink::kSize)) {}

std::string LLink::get(llink::Field f) const { return m_bytes->substr(f.offset, f.width); }

void LLink::set(llink::Field f, std::string_view value) { putField(*m_bytes, f.offset, f.width, value); }

std::string& lFormularios() { return sharedItem("L-FORMULARIOS", lform::kSize); }
std::string& wPtnKey() { return sharedItem("W-PTN-KEY", 20); }
std::string& wEtnKey() { return sharedItem("W-ETN-KEY", 20); }
std::string& wMtnKey() { return sharedItem("W-MTN-KEY", 65); }
std::string& wUtnKey() { return sharedItem("W-UTN-KEY", 3); }
std::string& wPtcKey() { return sharedItem("W-PTC-KEY", 26); }

}  // namespace vlm
