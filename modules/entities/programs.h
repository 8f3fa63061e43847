// The form programs of the participants library 05-Entities, as its registration (plugin.cpp)
// sees them.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::entities {

std::unique_ptr<forms::Program> makeRegister();     // 05-Entities, the participants register
forms::ControlNames registerControls();             // the controls it names
std::unique_ptr<forms::Program> makeZepImport();    // 05-Entities-Imp-ZEP, import from the ERP
forms::ControlNames zepImportControls();            // the controls it names
std::unique_ptr<forms::Program> makeSheetImport();  // 05-Entities-Imp-Excel, import from a workbook
forms::ControlNames sheetImportControls();          // the controls it names

}  // namespace vlm::entities
