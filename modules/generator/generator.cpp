// The generation form: opening the seven data files, the period field and its default file
// name, the rules of the check boxes, the period check every run begins with, the events.
#include "modules/generator/generator.h"

#include <array>
#include <memory>

#include "common/forms/forms.h"
#include "common/text/text.h"
#include "modules/generator/programs.h"
#include "services/vlmlib.h"

namespace vlm::generator {
namespace {

namespace mb = forms::mb;

const std::string kInvalidPeriod = cp1252("Período inválido !!!");
constexpr const char* kNamePrefix = "C:\\VelmorInformatica\\TEMP\\TARNEL-";

// The inventory reasons of H005; the first two characters are the code.
const std::array<std::string, 5> kReasons = {
    cp1252("01-No final do período"), cp1252("02-Na mudança de forma de tributação da mercadoria (ICMS)"),
    cp1252("03-Na solicitação da baixa cadastral, paralisação temporária, outras situações"),
    cp1252("04-Na alteração de regime de pagamento - condição do contribuinte"),
    cp1252("05-Por determinação dos fiscos")};

}  // namespace

GeneratorProgram::GeneratorProgram() { trackFocus({kGenerate, kExit}); }

void GeneratorProgram::ABRAR() {
  if (!openParams()) return;
  for (IndexedFile* f : {&m_produtn, &m_unidatn, &m_partitn, &m_estrutn, &m_inventn, &m_movimtn})
    if (!openFile(*f, Open::Input)) return;
  initialState();
}

void GeneratorProgram::initialState() {
  forms::Form& f = form();
  f.PanelLeft(kProblemPanel, 11);
  f.PanelTop(kProblemPanel, 11);
  for (const std::string& r : kReasons) f.ComboAddItem(kReason, r);
  f.ComboIndex(kReason, 0);
  f.Enabled(kReasonFrame, false);
  // The month and year of the last start; a record without a start date gives 00/0000.
  std::string datasis = pad(params().datasis(), 8);
  f.SetNumber(kPeriod, zonedValue(std::string_view(datasis).substr(2, 6)) * kScale);
  defaultName(f.GetNumber(kPeriod) / kScale);
}

void GeneratorProgram::defaultName(int64_t mmyyyy) {
  std::string period = zoned(mmyyyy, 6);
  form().SetText(kFileName, kNamePrefix + period.substr(2, 4) + "-" + period.substr(0, 2) + ".TXT");
}

void GeneratorProgram::periodLeft() {
  int64_t mmyyyy = form().GetNumber(kPeriod) / kScale;
  int64_t mm = mmyyyy / 10000, yyyy = mmyyyy % 10000;
  if (mm < 1 || mm > 12 || yyyy == 0) {
    form().SetFocus(kPeriod);
    return;
  }
  defaultName(mmyyyy);
}

void GeneratorProgram::rule200() {
  forms::Form& f = form();
  bool on = f.CheckValue(kReg0200) != 0;
  if (!on) {
    f.CheckValue(kOnlyStocked, 0);
    f.CheckValue(kReg0210, 0);
  }
  f.Enabled(kOnlyStocked, on);
  f.Enabled(kReg0210, on);
}

void GeneratorProgram::ruleH() {
  forms::Form& f = form();
  if (f.CheckValue(kBlockH) == 0) {
    f.ComboIndex(kReason, 0);
    f.Enabled(kReasonFrame, false);
  } else {
    f.Enabled(kReasonFrame, true);
    f.ComboIndex(kReason, 1);
  }
}

bool GeneratorProgram::VERIFICA_PERIODO() {
  int64_t mmyyyy = form().GetNumber(kPeriod) / kScale;
  int64_t mm = mmyyyy / 10000, yyyy = mmyyyy % 10000;
  int day = 0;
  if (mmyyyy != 0) {
    // The last day: the first of 31, 30, 29 and 28 that the date service takes.
    std::string period = zoned(mmyyyy, 6);
    for (int d : {31, 30, 29, 28}) {
      if (vlmlib::checkDate(zoned(d, 2) + period)) {
        day = d;
        break;
      }
    }
  }
  if (day == 0) {
    form().SetFocus(kPeriod);
    message(kInvalidPeriod, mb::kWarning);
    return false;
  }
  m_period = Period::month(yyyy, mm, day);
  return true;
}

void GeneratorProgram::progress(std::string_view text) {
  form().Caption(frame::kProgressPanel, text);
  form().Refresh(frame::kProgressPanel);
}

void GeneratorProgram::handle(forms::Event& e) {
  forms::Form& f = form();
  if (e.is(kGenerate, "Click")) {
    GERAR();
  } else if (e.is(kExit, "Click")) {
    f.CloseForm();
  } else if (e.is(kPeriod, "GotFocus")) {
    // Every visit to the period switches block H off until the user ticks it again.
    f.CheckValue(kBlockH, 0);
    ruleH();
  } else if (e.is(kPeriod, "LostFocus")) {
    periodLeft();
  } else if (e.is(kReg0200, "Click")) {
    rule200();
  } else if (e.is(kBlockH, "Click")) {
    ruleH();
  } else if (e.is(kCloseProblems, "Click")) {
    f.Visible(kProblemPanel, false);
  } else if (e.is(kPrintProblems, "LostFocus")) {
    focusState('E');
  } else if (e.is(kPrintProblems, "Click")) {
    IMPRIMIR();
  }
}

std::unique_ptr<forms::Program> makeGenerator() { return std::make_unique<GeneratorProgram>(); }

forms::ControlNames generatorControls() {
  return {kGenerate,     kExit,     kPeriod,        kFileName,      kReg0200,
          kOnlyStocked,  kReg0210,  kBlockH,        kReasonFrame,   kReason,
          kProblemPanel, kProblems, kPrintProblems, kCloseProblems, frame::kProgressPanel};
}

}  // namespace vlm::generator
