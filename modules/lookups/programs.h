// The programs of 99-Lookups, made by the library's registration.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::lookups {

std::unique_ptr<forms::Program> makeProductSearch();  // 99-Pes_Produtos
std::unique_ptr<forms::Program> makeUnitSearch();     // 99-Pes_Unidades
std::unique_ptr<forms::Program> makeMovementSearch();  // 99-Pes_Movimentos
std::unique_ptr<forms::Program> makeParticipantSearch();  // 99-Pes_Participantes
std::unique_ptr<forms::Program> makeStructureSearch();  // 99-Pes_Estruturas
std::unique_ptr<forms::Program> makePrintEntry();     // 99-Lib_Formprt

}  // namespace vlm::lookups
