// The programs of 99-Lookups, made by the library's registration.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::lookups {

std::unique_ptr<forms::Program> makeProductSearch();  // 99-Pes_Produtos
std::unique_ptr<forms::Program> makeUnitSearch();     // 99-Pes_Unidades
std::unique_ptr<forms::Program> makePrintEntry();     // 99-Lib_Formprt

}  // namespace vlm::lookups
