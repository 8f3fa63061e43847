// The form programs of the products library 02-Items and its report form, as the library's
// registration (plugin.cpp) and its tests see them.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::items {

std::unique_ptr<forms::Program> makeRegister();       // 02-Items, the product register
std::unique_ptr<forms::Program> makeListing();        // 02-Items-Lis, the product listing
std::unique_ptr<forms::Program> makeZepImport();      // 02-Items-Imp-ZEP, import from the ERP
std::unique_ptr<forms::Program> makeSheetImport();    // 02-Items-Imp-Excel, import from a workbook

// Registers the report form F020000 that the listing prints.
void registerProductListingForm();

}  // namespace vlm::items
