// The form program of the library 03-Units, as the library's registration (plugin.cpp) sees it.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::units {

std::unique_ptr<forms::Program> makeRegister();  // 03-Units, the units-of-measure register
forms::ControlNames registerControls();          // the controls it names

}  // namespace vlm::units
