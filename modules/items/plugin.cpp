// The products library 02-Items: its four form programs and the report form of its listing.
#include "modules/items/programs.h"

extern "C" void vlm_register_programs() {
  using vlm::forms::registerFormProgram;
  registerFormProgram("02-Items", ":/items/02-Items.ui", vlm::items::makeRegister, vlm::items::registerControls());
  registerFormProgram("02-Items-Lis", ":/items/02-Items-Lis.ui", vlm::items::makeListing,
                      vlm::items::listingControls());
  registerFormProgram("02-Items-Imp-ZEP", ":/items/02-Items-Imp-ZEP.ui", vlm::items::makeZepImport,
                      vlm::items::zepImportControls());
  registerFormProgram("02-Items-Imp-Excel", ":/items/02-Items-Imp-Excel.ui", vlm::items::makeSheetImport,
                      vlm::items::sheetImportControls());
  vlm::items::registerProductListingForm();
}
