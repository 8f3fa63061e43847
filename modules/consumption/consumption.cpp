/*
 * Runs the consumption form around a load: opens the data files, routes clicks, checks the
 * selection and resets the controls. CARREGA calls selectionAndDateValid first and stops when it
 * returns false. GERAMOV ends through ZERATELA, so a finished generation and the back button both
 * return the form to selecting.
 */
#include "modules/consumption/consumption.h"

#include <memory>

#include "common/forms/forms.h"
#include "common/frame/frame.h"
#include "common/text/text.h"
#include "modules/consumption/programs.h"
#include "services/vlmlib.h"

namespace vlm::consumption {
namespace {

namespace mb = forms::mb;

const std::string kBadSelection = cp1252("Seleção de Itens Produzidos / Industrialização em 3º inválida !!!");
const std::string kBadDate = cp1252("Data inválida !!!");

}  // namespace

ConsumptionProgram::ConsumptionProgram() { trackFocus({kLoad, kExit, kGenerate, kBack}); }

void ConsumptionProgram::ABRAR() {
  if (!openParams()) return;
  // Postings are opened for update because GERAMOV writes and rewrites them; products and
  // structures are only read.
  if (!openFile(m_produtn, Open::Input) || !openFile(m_estrutn, Open::Input) || !openFile(m_movimtn, Open::Update))
    return;
  for (const char* list : {kItems, kComponents}) {
    form().SetFocus(list);
    frame::listViewStyles(form(), list);
  }
  // Comes last because the loop above moves the focus to each list.
  form().SetFocus(kDate);
}

void ConsumptionProgram::handle(forms::Event& e) {
  if (e.name != "Click") return;
  if (e.object == kByOrder) syncOrderFrame();
  else if (e.object == kLoad) CARREGA();
  else if (e.object == kGenerate) GERAMOV();
  else if (e.object == kBack) ZERATELA();
  else if (e.object == kExit) form().CloseForm();
}

// The selection is tested before the date, and the date only when a box is ticked.
bool ConsumptionProgram::selectionAndDateValid() {
  // Cleared before the checks; writeSums sets it at the first sum stored, and CARREGA reports no
  // postings while it is false.
  m_loaded = false;
  forms::Form& f = form();
  const std::string* fault = nullptr;
  if (f.CheckValue(kByOrder) == 0 && f.CheckValue(kThirdParty) == 0) {
    f.SetFocus(kByOrder);
    fault = &kBadSelection;
  } else {
    // Zero padding restores a leading zero lost in the number: 01022024 arrives as 1022024 and is
    // checked as "01022024". An empty date becomes "00000000" and is refused.
    int64_t ddmmyyyy = f.GetNumber(kDate) / kScale % 100000000;
    if (!vlmlib::checkDate(zoned(ddmmyyyy, 8))) {
      f.SetFocus(kDate);
      fault = &kBadDate;
    }
  }
  if (!fault) return true;
  message(*fault, mb::kInformation);
  return false;
}

// The order number applies to the "02" postings only, so it closes with their box.
void ConsumptionProgram::syncOrderFrame() {
  if (form().CheckValue(kByOrder) == 0) {
    // Emptied so that ticking the box again starts without an old order filter.
    form().SetText(kOrder, "");
    form().Enabled(kOrderFrame, false);
  } else {
    form().Enabled(kOrderFrame, true);
  }
}

// The check boxes keep their state, so the order frame still matches its box.
void ConsumptionProgram::ZERATELA() {
  forms::Form& f = form();
  f.Enabled(kSelection, true);
  f.Enabled(kGenerate, false);
  f.Enabled(kBack, false);
  f.SetText(kDate, "");
  f.SetText(kOrder, "");
  f.ListClear(kItems);
  f.ListClear(kComponents);
}

std::unique_ptr<forms::Program> makeConsumption() { return std::make_unique<ConsumptionProgram>(); }

forms::ControlNames consumptionControls() {
  return {kDate, kByOrder, kOrderFrame, kOrder,      kThirdParty, kSelection,
          kLoad, kExit,    kItems,      kComponents, kGenerate,   kBack};
}

}  // namespace vlm::consumption
