// The structures library 04-Recipes: its four form programs and the report form of its listing.
#include "modules/recipes/programs.h"

extern "C" void vlm_register_programs() {
  using vlm::forms::registerFormProgram;
  registerFormProgram("04-Recipes", ":/recipes/04-Recipes.ui", vlm::recipes::makeRegister,
                      vlm::recipes::registerControls());
  registerFormProgram("04-Recipes-Lis", ":/recipes/04-Recipes-Lis.ui", vlm::recipes::makeListing,
                      vlm::recipes::listingControls());
  registerFormProgram("04-Recipes-Imp-ZEP", ":/recipes/04-Recipes-Imp-ZEP.ui", vlm::recipes::makeZepImport,
                      vlm::recipes::zepImportControls());
  registerFormProgram("04-Recipes-Imp-Excel", ":/recipes/04-Recipes-Imp-Excel.ui", vlm::recipes::makeSheetImport,
                      vlm::recipes::sheetImportControls());
  vlm::recipes::registerStructureListingForm();
}
