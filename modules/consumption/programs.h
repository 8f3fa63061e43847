// The form program of the consumption library 07-Consumption, as the library's registration
// (plugin.cpp) sees it.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::consumption {

std::unique_ptr<forms::Program> makeConsumption();  // 07-Consumption, the automatic consumption
forms::ControlNames consumptionControls();          // the controls it names

}  // namespace vlm::consumption
