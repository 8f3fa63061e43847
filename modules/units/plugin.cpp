// The library 03-Units: its one form program.
#include "modules/units/programs.h"

extern "C" void vlm_register_programs() {
  vlm::forms::registerFormProgram("03-Units", ":/units/03-Units.ui", vlm::units::makeRegister,
                                  vlm::units::registerControls());
}
