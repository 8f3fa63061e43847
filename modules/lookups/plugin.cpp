// 99-Lookups: the search dialogs and the print entry that the register and listing forms open.
#include "common/forms/forms.h"
#include "modules/lookups/programs.h"

// Registers the form programs by name, each with its .ui resource and the factory that makes it.
// The factories are passed uncalled, while the control lists are built here without making a
// dialog. C linkage keeps the function's name unmangled.
extern "C" void vlm_register_programs() {
  using vlm::forms::registerFormProgram;
  registerFormProgram("99-Pes_Produtos", ":/lookups/forms/99-Pes_Produtos.ui", vlm::lookups::makeProductSearch,
                      vlm::lookups::productSearchControls());
  registerFormProgram("99-Pes_Unidades", ":/lookups/forms/99-Pes_Unidades.ui", vlm::lookups::makeUnitSearch,
                      vlm::lookups::unitSearchControls());
  registerFormProgram("99-Pes_Movimentos", ":/lookups/forms/99-Pes_Movimentos.ui", vlm::lookups::makeMovementSearch,
                      vlm::lookups::movementSearchControls());
  registerFormProgram("99-Pes_Participantes", ":/lookups/forms/99-Pes_Participantes.ui",
                      vlm::lookups::makeParticipantSearch, vlm::lookups::participantSearchControls());
  // Ed_Trecho is not among this search's layout criteria, so structureSearchControls appends it
  // itself.
  registerFormProgram("99-Pes_Estruturas", ":/lookups/forms/99-Pes_Estruturas.ui", vlm::lookups::makeStructureSearch,
                      vlm::lookups::structureSearchControls());
  // No control list: the print entry uses no control of its form.
  registerFormProgram("99-Lib_Formprt", ":/lookups/forms/99-Lib_Formprt.ui", vlm::lookups::makePrintEntry);
}
