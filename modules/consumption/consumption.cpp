#include "modules/consumption/consumption.h"

#include <memory>

#include "common/frame/frame.h"
#include "common/forms/forms.h"
#include "common/text/text.h"
#include "modules/consumption/programs.h"
#include "services/vlmlib.h"

namespace vlm::consumption {
namespace {

namespace mb = forms::mb;

const std::string kBadSelection = cp1252("Seleção de Itens Produzidos / Industrialização em 3º inválida !!!");
const std::string kBadDate = cp1252("Data inválida !!!");

}  // namespace

ConsumptionProgram::ConsumptionProgram() { trackFocus({"Bt_OK", "Bt_Sair", "Bt_GERA", "Bt_VOLTAR"}); }

void ConsumptionProgram::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_produtn, Open::Input) || !openFile(m_estrutn, Open::Input) || !openFile(m_movimtn, Open::Update))
    return;
  for (const char* list : {"Lv_Itens", "Lv_Insumos"}) {
    form().SetFocus(list);
    frame::listViewStyles(form(), list);
  }
  form().SetFocus("Ed_DATAMOV");
}

void ConsumptionProgram::handle(forms::Event& e) {
  if (e.name != "Click") return;
  if (e.object == "Chk_OP") syncOrderFrame();
  else if (e.object == "Bt_OK") CARREGA();
  else if (e.object == "Bt_GERA") GERAMOV();
  else if (e.object == "Bt_VOLTAR") ZERATELA();
  else if (e.object == "Bt_Sair") form().CloseForm();
}

// The selection is tested before the date, and the date only when a box is ticked.
bool ConsumptionProgram::selectionAndDateValid() {
  m_loaded = false;
  forms::Form& f = form();
  const std::string* fault = nullptr;
  if (f.CheckValue("Chk_OP") == 0 && f.CheckValue("Chk_IND") == 0) {
    f.SetFocus("Chk_OP");
    fault = &kBadSelection;
  } else {
    int64_t ddmmyyyy = f.GetNumber("Ed_DATAMOV") / kScale % 100000000;
    if (!vlmlib::checkDate(zoned(ddmmyyyy, 8))) {
      f.SetFocus("Ed_DATAMOV");
      fault = &kBadDate;
    }
  }
  if (!fault) return true;
  message(*fault, mb::kInformation);
  return false;
}

// The order number applies to the "02" postings only, so it closes with their box.
void ConsumptionProgram::syncOrderFrame() {
  if (form().CheckValue("Chk_OP") == 0) {
    form().SetText("Ed_NUMEROP", "");
    form().Enabled("Frm_OP", false);
  } else {
    form().Enabled("Frm_OP", true);
  }
}

void ConsumptionProgram::ZERATELA() {
  forms::Form& f = form();
  f.Enabled("Frm_Dados", true);
  f.Enabled("Bt_GERA", false);
  f.Enabled("Bt_VOLTAR", false);
  f.SetText("Ed_DATAMOV", "");
  f.SetText("Ed_NUMEROP", "");
  f.ListClear("Lv_Itens");
  f.ListClear("Lv_Insumos");
}

std::unique_ptr<forms::Program> makeConsumption() { return std::make_unique<ConsumptionProgram>(); }

}  // namespace vlm::consumption
