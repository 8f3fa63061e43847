// The library 01-Settings: its one form program.
#include "modules/settings/programs.h"

extern "C" void vlm_register_programs() {
  vlm::forms::registerFormProgram("01-Settings", ":/settings/01-Settings.ui", vlm::settings::makeSettings,
                                  vlm::settings::settingsControls());
}
