// The production-postings library 06-Postings: its three form programs and the report form.
#include "modules/postings/programs.h"

// Each call ties the name a program is opened by, such as the one the register's print button
// carries, to its .ui resource, the function that creates it and the control names it uses.
extern "C" void vlm_register_programs() {
  using vlm::forms::registerFormProgram;
  registerFormProgram("06-Postings", ":/postings/06-Postings.ui", vlm::postings::makeRegister,
                      vlm::postings::registerControls());
  registerFormProgram("06-Postings-Lis", ":/postings/06-Postings-Lis.ui", vlm::postings::makeListing,
                      vlm::postings::listingControls());
  registerFormProgram("06-Postings-Imp-Excel", ":/postings/06-Postings-Imp-Excel.ui", vlm::postings::makeSheetImport,
                      vlm::postings::sheetImportControls());
  vlm::postings::registerPostingsReportForm();
}
