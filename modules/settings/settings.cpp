// 01-Settings: the company-parameters form over record "1" of PARAMTN. PARAMTN stays open
// while the form is open, but record 1 is locked only for a moment: when the form reads it at
// open, and when a save reads it again to rewrite it. One record without a key, no include,
// delete or browse and no lock while editing: it stays on the frame, not on the register
// machine, and names its procedures as the registers do.
#include <memory>

#include "common/frame/frame.h"
#include "common/forms/forms.h"
#include "common/text/text.h"
#include "common/data/paramrecord.h"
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
    int64_t cnpj = form().GetNumber("Ed_NUMCNPJ") / kScale;
    if (!vlmlib::checkDocument('J', zoned(cnpj, 14)) && message(kAcceptCnpj, mb::kYesNoDefaultNo) == mb::kNo)
      return;
    // Record 1 is read again under its lock, so what another workstation stored meanwhile
    // (its working date, its own save of the fields not edited here) is not put back.
    ParamRecord fresh = ParamRecord::key();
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
        {"Ed_RAZASOC", isBlank(f.GetText("Ed_RAZASOC")), kBadName},
        {"Ed_NUMCNPJ", isBlank(f.GetText("Ed_NUMCNPJ")), kBadCnpj},
        {"Ed_INSCRIC", isBlank(f.GetText("Ed_INSCRIC")), kBadInscricao},
        {"Ed_NESTADO", isBlank(f.GetText("Ed_NESTADO")), kBadUf},
        {"Ed_CODIBGE", f.GetNumber("Ed_CODIBGE") == 0, kBadIbge},
        {"Ed_REGPESQ", f.GetNumber("Ed_REGPESQ") < kMinRows * kScale, kBadRows},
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
    f.Enabled("Ed_RAZASOC", editing);
    f.Enabled("Frm_Dados", editing);
  }

  void REGTELA() {
    forms::Form& f = form();
    f.SetText("Ed_RAZASOC", m_rec.razasoc());
    f.SetNumber("Ed_NUMCNPJ", m_rec.number(41, 14) * kScale);
    f.SetText("Ed_INSCRIC", m_rec.inscric());
    f.SetText("Ed_NESTADO", m_rec.nestado());
    f.SetNumber("Ed_CODIBGE", m_rec.number(74, 7) * kScale);
    f.SetNumber("Ed_REGPESQ", m_rec.regpesq() * kScale);
    // A value outside the buttons' set leaves the group as it is.
    if (m_rec.indativ() == "0") f.Value("Rbt_0", -1);
    if (m_rec.indativ() == "1") f.Value("Rbt_1", -1);
    for (const char* p : {"A", "B", "C"})
      if (m_rec.perfil() == p) f.Value(std::string("Rbt_") + p, -1);
  }

  void TELAREG() {
    forms::Form& f = form();
    m_rec.setRazasoc(f.GetText("Ed_RAZASOC"));
    m_rec.setNumcnpj(f.GetNumber("Ed_NUMCNPJ") / kScale);
    m_rec.setInscric(f.GetText("Ed_INSCRIC"));
    m_rec.setNestado(f.GetText("Ed_NESTADO"));
    m_rec.setCodibge(f.GetNumber("Ed_CODIBGE") / kScale);
    m_rec.setRegpesq(f.GetNumber("Ed_REGPESQ") / kScale);
    if (f.Value("Rbt_0")) m_rec.setIndativ("0");
    if (f.Value("Rbt_1")) m_rec.setIndativ("1");
    for (const char* p : {"A", "B", "C"})
      if (f.Value(std::string("Rbt_") + p)) {
        m_rec.setPerfil(p);
        break;
      }
  }

  ParamRecord m_rec;  // the form's copy of record 1
};

}  // namespace
std::unique_ptr<forms::Program> makeSettings() { return std::make_unique<SettingsProgram>(); }

}  // namespace vlm::settings
