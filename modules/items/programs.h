// The form programs of the products library 02-Items and its report form, as the library's
// registration (plugin.cpp) and its tests see them.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::items {

std::unique_ptr<forms::Program> makeRegister();     // 02-Items, the product register
forms::ControlNames registerControls();             // the controls it names
std::unique_ptr<forms::Program> makeListing();      // 02-Items-Lis, the product listing
forms::ControlNames listingControls();              // the controls it names
std::unique_ptr<forms::Program> makeZepImport();    // 02-Items-Imp-ZEP, import from the ERP
forms::ControlNames zepImportControls();            // the controls it names
std::unique_ptr<forms::Program> makeSheetImport();  // 02-Items-Imp-Excel, import from a workbook
forms::ControlNames sheetImportControls();          // the controls it names

// Registers the report form F020000 that the listing prints.
void registerProductListingForm();

}  // namespace vlm::items
