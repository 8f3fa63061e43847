// Stand-in for the unit search: notes what W-UTN-KEY held when it opened (T-VISTO), hands back
// the code the test chose (T-ESCOLHA) and closes.
#include <memory>

#include "common/forms/forms.h"
#include "common/items/items.h"

namespace {

class SearchStandIn : public vlm::forms::Program {
 public:
  void event(vlm::forms::Event& e) override {
    if (e.name != "FormOpened") return;
    vlm::sharedItem("T-VISTO", 3) = vlm::wUtnKey();
    vlm::wUtnKey() = vlm::sharedItem("T-ESCOLHA", 3);
    form().CloseForm();
  }
};

}  // namespace

extern "C" void vlm_register_programs() {
  vlm::forms::registerFormProgram("99-Pes_Unidades", ":/units-standin/99-Pes_Unidades.ui",
                                  [] { return std::make_unique<SearchStandIn>(); });
}
