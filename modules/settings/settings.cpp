// 01-Settings: the company-parameters form over record "1" of PARAMTN. PARAMTN stays open
// while the form is open, but record 1 is locked only for a moment: when the form reads it at
// open, and when a save reads it again to rewrite it. One record without a key, no include,
// delete or browse and no lock while editing: it stays on the frame, not on the register
// machine, and names its procedures as the registers do.
#include <memory>
#include <utility>

#include "common/data/paramrecord.h"
#include "common/forms/forms.h"
#include "common/frame/frame.h"
#include "common/text/text.h"
#include "modules/settings/programs.h"
#include "services/vlmlib.h"

namespace vlm::settings {
namespace {

namespace mb = forms::mb;

const std::string kBadName = cp1252("Nome inválido da Empresa !!!");
const std::string kBadCnpj = cp1252("CNPJ inválido !!!");
const std::string kBadInscricao = cp1252("Inscrição inválida !!!");
const std::string kBadUf = cp1252("UF inválida !!!");
const std::string kBadIbge = cp1252("Código IBGE inválido !!!");
const std::string kBadRows = cp1252("Quantidade de Registros nas Pesquisas inválida !!!");
const std::string kAcceptCnpj = cp1252("CNPJ Inválido. Aceita ?");
const std::string kSaveError = cp1252(" gravação PARAMTN.VLM");

constexpr int kAlterar = 1, kSalvar = 2, kCancelar = 3, kSair = 5;
constexpr int64_t kMinRows = 500;

// The controls of the form (01-Settings.ui) the program names.
constexpr const char* kName = "Ed_RAZASOC";
constexpr const char* kCnpj = "Ed_NUMCNPJ";
constexpr const char* kStateId = "Ed_INSCRIC";
constexpr const char* kState = "Ed_NESTADO";
constexpr const char* kIbgeCode = "Ed_CODIBGE";
constexpr const char* kSearchRows = "Ed_REGPESQ";
constexpr const char* kActivity0 = "Rbt_0";  // IND_ATIV "0" and "1"
constexpr const char* kActivity1 = "Rbt_1";
constexpr const char* kData = "Frm_Dados";
// PERFIL "A", "B" and "C", each with its option button.
constexpr std::pair<const char*, const char*> kProfiles[] = {{"A", "Rbt_A"}, {"B", "Rbt_B"}, {"C", "Rbt_C"}};

class SettingsProgram : public frame::ModuleProgram {
 protected:
  void ABRAR() override {
    if (!openParams(/*update=*/true)) return;
    m_rec = params();
    REGTELA();
  }

  void handle(forms::Event& e) override {
    if (e.name != "ToolbarClick") return;
    switch (e.index) {
      case kAlterar: Alterar(); break;
      case kSalvar: Salvar(); break;
      case kCancelar: Cancelar(); break;
      case kSair: form().CloseForm(); break;
      default: break;
    }
  }

 private:
  void Alterar() { EDIBOT(); }

  void Cancelar() {
    HABBOT();
    REGTELA();
  }

  void Salvar() {
    if (!checksPass()) return;
    int64_t cnpj = form().GetNumber(kCnpj) / kScale;
    if (!vlmlib::checkDocument('J', zoned(cnpj, 14)) && message(kAcceptCnpj, mb::kYesNoDefaultNo) == mb::kNo) return;
    // Record 1 is read again under its lock, so what another workstation stored meanwhile
    // (its working date, its own save of the fields not edited here) is not put back.
    data::ParamRecord fresh = data::ParamRecord::key();
    Status s = askWhileLocked([&] { return paramFile().ReadByKey(fresh.raw); });
    if (s.locked()) return;
    if (s.ok()) m_rec = fresh;
    TELAREG();
    if (s.ok()) s = paramFile().RewriteRecord(m_rec.raw);
    // Saved only once on file: a commit that fails (a full disk) is said as the rewrite's failure.
    if (s.ok()) s = paramFile().Commit();
    if (!s.ok()) message("Erro " + s.str() + kSaveError, mb::kStop);
    paramFile().UnlockRecord();
    HABBOT();
  }

  // The checks of a save in their order; the first that fails says so, with the focus on its box.
  bool checksPass() {
    struct Check {
      const char* control;
      bool failed;
      const std::string& text;
    };
    forms::Form& f = form();
    const Check checks[] = {
        {kName, isBlank(f.GetText(kName)), kBadName},
        {kCnpj, isBlank(f.GetText(kCnpj)), kBadCnpj},
        {kStateId, isBlank(f.GetText(kStateId)), kBadInscricao},
        {kState, isBlank(f.GetText(kState)), kBadUf},
        {kIbgeCode, f.GetNumber(kIbgeCode) == 0, kBadIbge},
        {kSearchRows, f.GetNumber(kSearchRows) < kMinRows * kScale, kBadRows},
    };
    for (const Check& c : checks) {
      if (!c.failed) continue;
      f.SetFocus(c.control);
      message(c.text, mb::kStop);
      return false;
    }
    return true;
  }

  // Viewing: Alterar and Sair, the boxes closed.
  void HABBOT() { states(false); }
  // Editing: Salvar and Cancelar, the boxes open.
  void EDIBOT() { states(true); }

  void states(bool editing) {
    forms::Form& f = form();
    f.ButtonEnabled(kAlterar, !editing);
    f.ButtonEnabled(kSair, !editing);
    f.ButtonEnabled(kSalvar, editing);
    f.ButtonEnabled(kCancelar, editing);
    f.Enabled(kName, editing);
    f.Enabled(kData, editing);
  }

  void REGTELA() {
    forms::Form& f = form();
    f.SetText(kName, m_rec.razasoc());
    f.SetNumber(kCnpj, m_rec.number(data::ParamRecord::NUMCNPJ) * kScale);
    f.SetText(kStateId, m_rec.inscric());
    f.SetText(kState, m_rec.nestado());
    f.SetNumber(kIbgeCode, m_rec.number(data::ParamRecord::CODIBGE) * kScale);
    f.SetNumber(kSearchRows, m_rec.regpesq() * kScale);
    // A value outside the buttons' set leaves the group as it is.
    if (m_rec.indativ() == "0") f.Value(kActivity0, -1);
    if (m_rec.indativ() == "1") f.Value(kActivity1, -1);
    for (const auto& [p, button] : kProfiles)
      if (m_rec.perfil() == p) f.Value(button, -1);
  }

  void TELAREG() {
    forms::Form& f = form();
    m_rec.setRazasoc(f.GetText(kName));
    m_rec.setNumcnpj(f.GetNumber(kCnpj) / kScale);
    m_rec.setInscric(f.GetText(kStateId));
    m_rec.setNestado(f.GetText(kState));
    m_rec.setCodibge(f.GetNumber(kIbgeCode) / kScale);
    m_rec.setRegpesq(f.GetNumber(kSearchRows) / kScale);
    if (f.Value(kActivity0)) m_rec.setIndativ("0");
    if (f.Value(kActivity1)) m_rec.setIndativ("1");
    for (const auto& [p, button] : kProfiles)
      if (f.Value(button)) {
        m_rec.setPerfil(p);
        break;
      }
  }

  data::ParamRecord m_rec;  // the form's copy of record 1
};

}  // namespace
std::unique_ptr<forms::Program> makeSettings() { return std::make_unique<SettingsProgram>(); }

forms::ControlNames settingsControls() {
  forms::ControlNames names = {kName, kCnpj, kStateId, kState, kIbgeCode, kSearchRows, kActivity0, kActivity1, kData};
  for (const auto& [profile, button] : kProfiles) names.push_back(button);
  return names;
}

}  // namespace vlm::settings
