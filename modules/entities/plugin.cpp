// The participants library 05-Entities: the register and its two imports.
#include "modules/entities/programs.h"

// C linkage keeps the function's name unmangled, so it can be found by that name.
extern "C" void vlm_register_programs() {
  using vlm::forms::registerFormProgram;
  registerFormProgram("05-Entities", ":/entities/05-Entities.ui", vlm::entities::makeRegister,
                      vlm::entities::registerControls());
  // The two import names must equal those in the register's import buttons, which refer to these
  // programs by the same text.
  registerFormProgram("05-Entities-Imp-ZEP", ":/entities/05-Entities-Imp-ZEP.ui", vlm::entities::makeZepImport,
                      vlm::entities::zepImportControls());
  registerFormProgram("05-Entities-Imp-Excel", ":/entities/05-Entities-Imp-Excel.ui", vlm::entities::makeSheetImport,
                      vlm::entities::sheetImportControls());
}
