// One product of the ERP's PRODUTO as the ERP product import lists it: the seven cells of its row
// (code, description, unit, NCM "9999.99.99", % ICMS "99,99", type, CEST), and the key under which
// TABENCM holds its NCM. The import looks in TABENCM itself, for a product whose own CEST is zero.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/data/erp/zepfiles.h"

namespace vlm::items {

// A numeric ERP field as plain digits: each character by its low four bits, so blanks read "0".
std::string plainDigits(std::string_view s);

// The code in its 20 places; the CEST cell holds the product's own CEST, or "" when that is zero.
std::array<std::string, 7> zepProductCells(const data::zep::ZepProduct& p, data::zep::CodeChoice code);

// TABENCM's key of the product's NCM: its digits and the complement.
std::string ncmKey(const data::zep::ZepProduct& p);

}  // namespace vlm::items
