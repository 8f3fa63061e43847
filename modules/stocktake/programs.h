// The form programs of the inventories library 08-Stocktake and its report form, as the library's
// registration (plugin.cpp) and its tests see them.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::stocktake {

std::unique_ptr<forms::Program> makeRegister();     // 08-Stocktake, the inventory register
forms::ControlNames registerControls();             // the controls it names
std::unique_ptr<forms::Program> makeListing();      // 08-Stocktake-Lis, the inventory listing
forms::ControlNames listingControls();              // the controls it names
std::unique_ptr<forms::Program> makeExport();       // 08-Stocktake-Exp-Excel, the CSV export
forms::ControlNames exportControls();               // the controls it names
std::unique_ptr<forms::Program> makeSpedImport();   // 08-Stocktake-Imp-Tarnel, K200 lines of a SPED file
forms::ControlNames spedImportControls();           // the controls it names
std::unique_ptr<forms::Program> makeSheetImport();  // 08-Stocktake-Imp-Excel, balances from a workbook
forms::ControlNames sheetImportControls();          // the controls it names
std::unique_ptr<forms::Program> makeZepImport();    // 08-Stocktake-Imp-ZEP, the ERP's balances
forms::ControlNames zepImportControls();            // the controls it names

// Registers the report form F080000 that the listing prints.
void registerInventoryListingForm();

}  // namespace vlm::stocktake
