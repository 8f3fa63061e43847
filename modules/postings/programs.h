// The form programs of the production-postings library 06-Postings and its report form, as the
// library's registration (plugin.cpp) sees them.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::postings {

std::unique_ptr<forms::Program> makeRegister();     // 06-Postings, the postings register
forms::ControlNames registerControls();             // the controls it names
std::unique_ptr<forms::Program> makeListing();      // 06-Postings-Lis, the postings report
forms::ControlNames listingControls();              // the controls it names
std::unique_ptr<forms::Program> makeSheetImport();  // 06-Postings-Imp-Excel, import from a workbook
forms::ControlNames sheetImportControls();          // the controls it names

// Registers the report form F060000 that the report prints.
void registerPostingsReportForm();

}  // namespace vlm::postings
