// The consumption library 07-Consumption: its one form program.
#include "modules/consumption/programs.h"

extern "C" void vlm_register_programs() {
  vlm::forms::registerFormProgram("07-Consumption", ":/consumption/forms/07-Consumption.ui",
                                  vlm::consumption::makeConsumption, vlm::consumption::consumptionControls());
}
