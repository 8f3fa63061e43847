// The form programs of the structures library 04-Recipes and its report form, as the library's
// registration (plugin.cpp) and its tests see them.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::recipes {

std::unique_ptr<forms::Program> makeRegister();     // 04-Recipes, the structure register
forms::ControlNames registerControls();             // the controls it names
std::unique_ptr<forms::Program> makeListing();      // 04-Recipes-Lis, the structure listing
forms::ControlNames listingControls();              // the controls it names
std::unique_ptr<forms::Program> makeZepImport();    // 04-Recipes-Imp-ZEP, import from the ERP
forms::ControlNames zepImportControls();            // the controls it names
std::unique_ptr<forms::Program> makeSheetImport();  // 04-Recipes-Imp-Excel, import from a workbook
forms::ControlNames sheetImportControls();          // the controls it names

// Registers the report form F040000 that the listing prints.
void registerStructureListingForm();

}  // namespace vlm::recipes
