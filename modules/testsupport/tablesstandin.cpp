// Stand-in for the ERP's table search "99-Pes_Tabelas": notes the table it was asked for
// (T-TABELA), hands back the code the test chose (T-ESCOLHA) in L-LINK-CODTAB and closes.
#include <memory>

#include "common/forms/forms.h"
#include "common/items/items.h"

namespace {

class TablesStandIn : public vlm::forms::Program {
 public:
  void event(vlm::forms::Event& e) override {
    if (e.name != "FormOpened") return;
    vlm::LLink link;
    vlm::sharedItem("T-TABELA", 3) = link.get(vlm::llink::TABELA);
    link.set(vlm::llink::CODTAB, vlm::sharedItem("T-ESCOLHA", 3));
    form().CloseForm();
  }
};

}  // namespace

extern "C" void vlm_register_programs() {
  vlm::forms::registerFormProgram("99-Pes_Tabelas", ":/tables-standin/99-Pes_Tabelas.ui",
                                  [] { return std::make_unique<TablesStandIn>(); });
}
