// The inventories library 08-Stocktake: the register, its listing, export and three imports, the
// listing's report form F080000 and the problem-list form FRESUMO that the export prints.
#include "common/print/fresumo.h"
#include "modules/stocktake/programs.h"

extern "C" void vlm_register_programs() {
  using vlm::forms::registerFormProgram;
  namespace st = vlm::stocktake;
  registerFormProgram("08-Stocktake", ":/stocktake/08-Stocktake.ui", st::makeRegister, st::registerControls());
  registerFormProgram("08-Stocktake-Lis", ":/stocktake/08-Stocktake-Lis.ui", st::makeListing, st::listingControls());
  registerFormProgram("08-Stocktake-Exp-Excel", ":/stocktake/08-Stocktake-Exp-Excel.ui", st::makeExport,
                      st::exportControls());
  registerFormProgram("08-Stocktake-Imp-Tarnel", ":/stocktake/08-Stocktake-Imp-Tarnel.ui", st::makeSpedImport,
                      st::spedImportControls());
  registerFormProgram("08-Stocktake-Imp-Excel", ":/stocktake/08-Stocktake-Imp-Excel.ui", st::makeSheetImport,
                      st::sheetImportControls());
  registerFormProgram("08-Stocktake-Imp-ZEP", ":/stocktake/08-Stocktake-Imp-ZEP.ui", st::makeZepImport,
                      st::zepImportControls());
  st::registerInventoryListingForm();
  vlm::fresumo::registerFresumo();
}
