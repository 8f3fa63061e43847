// One customer of the ERP's CLIENTE or supplier of its FORNECE as the ERP participants import lists
// it: the eleven cells of its row (PartyCells of importing.h). The import lists only the types "F"
// and "J"; the cells are those of any type.
#pragma once

#include <array>
#include <string>

#include "common/data/erp/zepparties.h"

namespace vlm::entities {

// The type in capitals; the CPF for "F", the CNPJ otherwise; the number blank when zero; the
// SUFRAMA registration of a customer when not zero (a supplier has none); the state
// registration's digits closed up.
std::array<std::string, 11> zepPartyCells(const data::zep::ZepCliente& p);
std::array<std::string, 11> zepPartyCells(const data::zep::ZepFornece& p);

}  // namespace vlm::entities
