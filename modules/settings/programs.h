// The form program of the library 01-Settings, as the library's registration (plugin.cpp) sees it.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::settings {

std::unique_ptr<forms::Program> makeSettings();  // 01-Settings, the company parameters
forms::ControlNames settingsControls();          // the controls it names

}  // namespace vlm::settings
