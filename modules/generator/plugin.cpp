// The library 09-Generator: its form program and the report form of its problem list.
#include "common/print/fresumo.h"
#include "modules/generator/programs.h"

extern "C" void vlm_register_programs() {
  vlm::fresumo::registerFresumo();
  vlm::forms::registerFormProgram("09-Generator", ":/generator/09-Generator.ui", vlm::generator::makeGenerator,
                                  vlm::generator::generatorControls());
}
