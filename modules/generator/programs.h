// The form program of the library 09-Generator, as the library's registration (plugin.cpp) sees it.
#pragma once

#include <memory>

#include "common/forms/forms.h"

namespace vlm::generator {

std::unique_ptr<forms::Program> makeGenerator();  // 09-Generator, the Block K generation
forms::ControlNames generatorControls();          // the controls it names

}  // namespace vlm::generator
