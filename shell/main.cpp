// 00-Tarnel: hands control to the form runtime, which opens the main menu and runs until it closes.
#include "common/forms/app.h"

int main(int argc, char** argv) {
  return vlm::forms::runMain(argc, argv, vlm::forms::kShellProgram, vlm::forms::kShellLibrary);
}
