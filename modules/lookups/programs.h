// The programs of 99-Lookups, made by the library's registration.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::lookups {

std::unique_ptr<forms::Program> makeProductSearch();      // 99-Pes_Produtos
forms::ControlNames productSearchControls();              // the controls it names
std::unique_ptr<forms::Program> makeUnitSearch();         // 99-Pes_Unidades
forms::ControlNames unitSearchControls();                 // the controls it names
std::unique_ptr<forms::Program> makeMovementSearch();     // 99-Pes_Movimentos
forms::ControlNames movementSearchControls();             // the controls it names
std::unique_ptr<forms::Program> makeParticipantSearch();  // 99-Pes_Participantes
forms::ControlNames participantSearchControls();          // the controls it names
std::unique_ptr<forms::Program> makeStructureSearch();    // 99-Pes_Estruturas
forms::ControlNames structureSearchControls();            // the controls it names
std::unique_ptr<forms::Program> makePrintEntry();         // 99-Lib_Formprt

}  // namespace vlm::lookups
