// 04-Recipes: the form's events, the toolbar states, the key confirmation, the product look-ups
// and the toolbar procedures that read, write and delete ESTRUTN records.
#include "modules/recipes/register.h"

#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/recipes/programs.h"

namespace vlm::recipes {
namespace {

namespace mb = forms::mb;

const std::string kProductMissing = cp1252("Produto inexistente !!!");
const std::string kProductLocked = cp1252("Produto sendo acessado, aguarde liberação !!!");
const std::string kKeyExists = cp1252("Registro já existente !!!");
const std::string kNotOnFile = cp1252("Registro inexistente !!!");
const std::string kDeleteQuestion = cp1252("Exclui Registro ?");
const std::string kBadCode = cp1252("Código inválido !!!");
const std::string kNoItems = cp1252("Estrutura sem itens!!!");
const std::string kSaving = cp1252("gravação");
const std::string kDeleting = cp1252("exclusão");
const std::string kReading = "leitura";

enum Button { kIncluir = 1, kAlterar, kExcluir, kAnterior, kProximo, kPesquisa, kImprimir, kImportar, kSalvar,
              kCancelar, kSair };

std::string errorText(Status st, const std::string& action, const char* file) {
  return "Erro " + st.str() + " " + action + " " + file;
}

}  // namespace

RecipesRegister::RecipesRegister() {
  trackFocus({"Lv_Consulta", "Bt_KEY", "Bt_PesqPro", "Bt_CarEst", "Bt_PesqBus", "Bt_Confirma", "Bt_Excitem"});
}

void RecipesRegister::fileError(Status st, const std::string& action) {
  message(errorText(st, action, "ESTRUTN.VLM"), mb::kStop);
}

void RecipesRegister::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_estrutn, Open::Update)) return;
  if (!openFile(m_produtn, Open::Input)) return;
  form().PanelLeft("Frm_Importa", 277);
  form().PanelTop("Frm_Importa", 178);
  form().PanelLeft("Frm_Linha", 74);
  form().PanelTop("Frm_Linha", 220);
  form().ButtonEnabled(kSalvar, false);
  form().ButtonEnabled(kCancelar, false);
  form().SetFocus("Lv_Consulta");
  frame::listViewStyles(form(), "Lv_Consulta");
  StructureRecord probe = StructureRecord::key("");
  if (m_estrutn.StartAt(probe.raw, Rel::NotLess).ok()) LERMOSTRA(probe);
}

void RecipesRegister::handle(forms::Event& e) {
  m_closing = false;
  LLink link;
  if (e.name == "ToolbarClick") {
    toolbar(e.index);
  } else if (e.is("Ed_EST-CODIPRO", "LostFocus")) {
    // A key box that cannot be edited (the frame was just disabled) has nothing new to look up.
    std::string text = form().GetText("Ed_EST-CODIPRO");
    if (isBlank(text) || !form().Enabled("Frm_KEY")) return;
    link.set(llink::TEXTO1, text);
    PROCAB();
  } else if (e.is("Bt_PesqPro", "Click")) {
    link.blank(llink::TEXTO1);
    form().CallProgram("99-Pes_Produtos", "99-Lookups.DLL");
    if (!isBlank(link.get(llink::TEXTO1))) PROCAB();
  } else if (e.is("Bt_CarEst", "Click")) {
    wEtnKey().assign(wEtnKey().size(), ' ');
    form().CallProgram("99-Pes_Estruturas", "99-Lookups.DLL");
    if (!isBlank(wEtnKey())) RETPES(true);
  } else if (e.is("Bt_KEY", "Click")) {
    LERKEY();
  } else if (e.is("Lv_Consulta", "MouseUp")) {
    rightClick(e);
  } else if (e.is("Menu_Adicionar", "MenuClick")) {
    enterAdicionar();
  } else if (e.is("Menu_Inserir", "MenuClick")) {
    enterInserir();
  } else if (e.is("Menu_Alterar", "MenuClick")) {
    enterAlterar();
  } else if (e.is("Menu_Excluir", "MenuClick")) {
    m_modoItem.clear();
    m_indice = form().ListSelected("Lv_Consulta");
    EXCITEM();
  } else if (e.is("Ed_EST-CODIPRS", "LostFocus")) {
    if (form().ButtonEnabled(kIncluir) || !form().Visible("Frm_Linha")) return;
    std::string text = form().GetText("Ed_EST-CODIPRS");
    if (isBlank(text)) return;
    link.set(llink::TEXTO1, text);
    PROTAB();
  } else if (e.is("Bt_PesqBus", "Click")) {
    link.blank(llink::TEXTO1);
    form().CallProgram("99-Pes_Produtos", "99-Lookups.DLL");
    if (isBlank(link.get(llink::TEXTO1))) return;
    form().SetText("Ed_EST-CODIPRS", link.get(llink::TEXTO1));
    if (!PROTAB() && m_closing) return;
    form().SetFocus("Ed_EST-CODIPRS");
  } else if (e.is("Bt_Confirma", "Click")) {
    if (isBlank(m_modoItem))
      EXCITEM();
    else
      ADDITEM();
  } else if (e.is("Bt_Excitem", "Click")) {
    closePanel();
  } else if (e.is("Bt_ZEP", "Click") || e.is("Bt_EXCEL", "Click")) {
    form().CallProgram(e.object == "Bt_ZEP" ? "04-Recipes-Imp-ZEP" : "04-Recipes-Imp-EXCEL");
    form().Visible("Frm_Importa", false);
    HABBOT();
  } else if (e.is("Bt_RET", "Click")) {
    form().Visible("Frm_Importa", false);
    HABBOT();
  }
}

void RecipesRegister::toolbar(int index) {
  switch (index) {
    case kIncluir:
      m_acao = m_modo = "Incluir";
      Incluir();
      break;
    case kAlterar:
      m_acao = m_modo = "Alterar";
      Alterar();
      break;
    case kExcluir:
      m_acao = "Excluir";
      Excluir();
      break;
    case kAnterior:
      m_acao = "Anterior";
      browse();
      break;
    case kProximo:
      m_acao = "Proximo";
      browse();
      break;
    case kPesquisa:
      wEtnKey().assign(wEtnKey().size(), ' ');
      m_acao.clear();
      form().CallProgram("99-Pes_Estruturas", "99-Lookups.DLL");
      if (!isBlank(wEtnKey())) RETPES(false);
      break;
    case kImprimir:
      form().CallProgram("04-Recipes-Lis");
      break;
    case kImportar:
      m_acao = "Importa";
      Importa();
      break;
    case kSalvar:
      m_acao = "Salvar";
      Salvar();
      break;
    case kCancelar:
      m_acao = "Cancelar";
      Cancelar();
      break;
    case kSair:
      form().CloseForm();
      break;
  }
}

void RecipesRegister::HABBOT() {
  for (int i = kIncluir; i <= kSair; ++i) form().ButtonEnabled(i, i != kSalvar && i != kCancelar);
  form().Enabled("Frm_KEY", false);
}

void RecipesRegister::EDIBOT() {
  for (int i = kIncluir; i <= kSair; ++i) form().ButtonEnabled(i, i == kSalvar || i == kCancelar);
  if (m_acao == "Incluir") {
    form().ButtonEnabled(kSalvar, false);
    form().Enabled("Frm_KEY", true);
    form().Enabled("Frm_Dados2", false);
  }
}

bool RecipesRegister::readProduct(bool head) {
  m_erro = ' ';
  LLink link;
  if (isBlank(link.get(llink::TEXTO1))) return false;
  const std::string code = link.get(llink::TEXTO1).substr(0, items::ProductRecord::kCodeWidth);
  items::ProductRecord p;
  Status st = retryWhileUnreachable([&] {
    p = items::ProductRecord::key(code);
    return m_produtn.ReadByKey(p.raw);
  });
  if (st == "30") {
    m_closing = true;  // Cancel closed the form
    return false;
  }
  std::string text;
  if (st == "23") {
    text = kProductMissing;
    if (head) form().SetText("Ed_EST-CODIPRO", "");
  } else if (st == "99") {
    text = kProductLocked;
  } else if (!st.ok()) {
    text = errorText(st, kReading, "PRODUTN.VLM");
  } else {
    m_produtn.UnlockRecord();
    m_pro = p;
    if (head) {
      form().SetText("Ed_EST-CODIPRO", m_pro.codiprod());
      form().SetText("Ds_PRO-DESCRIC", m_pro.descric());
    } else {
      form().SetText("Ed_EST-CODIPRS", m_pro.codiprod());
      form().SetText("Ds_PRO-DESCITE", m_pro.descric());
      form().SetText("Ds_PRO-UNIDITE", m_pro.unidade());
    }
    return true;
  }
  m_erro = 'N';
  message(text, mb::kInformation);
  return false;
}

bool RecipesRegister::PROCAB() { return readProduct(true); }
bool RecipesRegister::PROTAB() { return readProduct(false); }

void RecipesRegister::LERKEY() {
  const std::string text = form().GetText("Ed_EST-CODIPRO");
  if (isBlank(text)) return;
  // The code confirmed is the one the box holds now.
  LLink().set(llink::TEXTO1, text);
  if (!PROCAB()) return;
  const std::string key = m_pro.codiprod();
  StructureRecord probe = StructureRecord::key(key);
  Status st = m_estrutn.ReadByKey(probe.raw);
  if (!(st == "23")) {
    // The structure met is not kept locked by a confirmation that does not take it.
    m_estrutn.UnlockRecord();
    message(st.ok() || st == "99" ? kKeyExists : errorText(st, kReading, "ESTRUTN.VLM"), mb::kInformation);
    return;
  }
  // The new record: its key and the components of a template loaded for it, or none. A list
  // still showing the structure the form opened on is no template for the new one.
  if (!m_template) form().ListClear("Lv_Consulta");
  m_template = false;
  m_est = StructureRecord::fresh("");
  LISTA_P_REG();
  m_est.setCodiprod(key);
  st = m_estrutn.WriteRecord(m_est.raw);
  if (!st.ok()) {
    // Another workstation added it since the read, or the file refused it: nothing to cancel.
    if (st == "22")
      message(kKeyExists, mb::kInformation);
    else
      fileError(st, kSaving);
    return;
  }
  // The new record stays with this form until Salvar or Cancelar.
  std::string hold = m_est.raw;
  m_estrutn.ReadByKey(hold);
  m_editKey = key;
  m_gravou = 'S';
  form().ButtonEnabled(kSalvar, true);
  form().Enabled("Frm_KEY", false);
  form().Enabled("Frm_Dados2", true);
}

void RecipesRegister::Incluir() {
  m_gravou = ' ';
  putField(wEtnKey(), 0, wEtnKey().size(), m_est.codiprod());
  LIMPA_TELA();
  // The focus leaves the list before its frame is disabled, so the list's LostFocus still comes.
  form().SetFocus("Ed_EST-CODIPRO");
  EDIBOT();
  form().SetFocus("Ed_EST-CODIPRO");
}

void RecipesRegister::Alterar() {
  const std::string text = form().GetText("Ed_EST-CODIPRO");
  if (isBlank(text)) {
    m_modo.clear();
    return;
  }
  const std::string key = pad(text, StructureRecord::kCodeWidth);
  putField(wEtnKey(), 0, wEtnKey().size(), key);
  StructureRecord probe = StructureRecord::key(key);
  Status st = askWhileLocked([&] { return m_estrutn.ReadByKey(probe.raw); });
  if (!st.ok()) {
    // No alter without the record read and locked: the form stays in its browse state.
    m_modo.clear();
    if (st == "23") message(kNotOnFile, mb::kInformation);
    else if (!(st == "99")) fileError(st, kReading);
    return;
  }
  m_est = probe;
  m_editKey = key;
  EDIBOT();
  // Only the components change in an alter: the key stays the one read and locked.
  form().Enabled("Frm_KEY", false);
  form().Enabled("Frm_Dados2", true);
  MOSTRA_REG();
}

void RecipesRegister::Excluir() {
  const std::string text = form().GetText("Ed_EST-CODIPRO");
  if (isBlank(text)) return;
  putField(wEtnKey(), 0, wEtnKey().size(), m_est.codiprod());
  if (message(kDeleteQuestion, mb::kYesNoDefaultNo) != mb::kYes) {
    m_estrutn.UnlockRecord();
    return;
  }
  // The structure read and shown is the one deleted, never a code typed over it.
  Status st = m_estrutn.DeleteRecord(StructureRecord::key(m_est.codiprod()).raw);
  if (!(st == "00")) {
    fileError(st, kDeleting);
    return;
  }
  m_estrutn.UnlockRecord();
  LIMPA_TELA();
  m_est = StructureRecord::fresh("");
  for (;;) {
    StructureRecord probe = StructureRecord::key("");
    if (!m_estrutn.StartAt(probe.raw, Rel::NotLess).ok()) break;
    st = m_estrutn.ReadNext(probe.raw);
    if (st == "99") {
      if (message(frame::kLockQuestion, mb::kYesNo) == mb::kYes) continue;
      break;
    }
    if (st.ok()) {
      m_est = probe;
      MOSTRA_REG();
    }
    break;
  }
  m_estrutn.UnlockRecord();
}

void RecipesRegister::Importa() {
  for (int i = kIncluir; i <= kSair; ++i) form().ButtonEnabled(i, false);
  form().Visible("Frm_Importa", true);
}

void RecipesRegister::Cancelar() {
  if (m_modo == "Incluir" && m_gravou == 'S') m_estrutn.DeleteRecord(StructureRecord::key(m_editKey).raw);
  m_estrutn.UnlockRecord();
  LIMPA_TELA();
  HABBOT();
  StructureRecord probe = StructureRecord::key(wEtnKey());
  if (!m_estrutn.StartAt(probe.raw, Rel::NotLess).ok() || !LERMOSTRA(probe)) m_est = StructureRecord::fresh("");
  m_modo.clear();
  m_gravou = ' ';
  m_editKey.clear();
}

bool RecipesRegister::saveCheck() {
  m_erro = ' ';
  std::string text;
  if (isBlank(form().GetText("Ed_EST-CODIPRO"))) {
    text = kBadCode;
    form().SetFocus("Ed_EST-CODIPRO");
  } else if (form().ListCount("Lv_Consulta") == 0) {
    text = kNoItems;
  } else {
    for (int i = 1; i <= StructureRecord::kSlots && m_est.slotUsed(i); ++i)
      if (m_est.codiprs(i) == m_est.codiprod()) {
        text = "O Produto " + m_est.codiprod() + cp1252(" não pode fazer parte da própria estrutura !!!");
        break;
      }
  }
  if (text.empty()) return true;
  m_erro = 'N';
  message(text, mb::kWarning);
  return false;
}

void RecipesRegister::Salvar() {
  if (!saveCheck()) return;
  // Saved under the key of the structure read (or written) and shown, whatever the key box holds:
  // a key confirmed earlier ends once another structure is shown.
  const std::string key = m_est.codiprod();
  LISTA_P_REG();
  if (!isBlank(key)) m_est.setCodiprod(key);
  if (isBlank(m_est.codiprod())) {
    message(kBadCode, mb::kWarning);
    return;
  }
  m_estrutn.WriteRecord(m_est.raw);  // a duplicate is the normal outcome for a record on file
  Status st = m_estrutn.RewriteRecord(m_est.raw);
  if (!st.ok()) fileError(st, kSaving);
  m_estrutn.UnlockRecord();
  HABBOT();
  m_modo.clear();
  m_editKey.clear();
}

void RecipesRegister::browse() {
  StructureRecord probe = StructureRecord::key(form().GetText("Ed_EST-CODIPRO").substr(0, StructureRecord::kCodeWidth));
  if (m_estrutn.StartAt(probe.raw, m_acao == "Anterior" ? Rel::Less : Rel::Greater).ok()) LERMOSTRA(probe);
}

bool RecipesRegister::LERMOSTRA(StructureRecord& probe) {
  Status st = askWhileLocked([&] { return m_estrutn.ReadNext(probe.raw); });
  bool shown = st.ok();
  if (shown) {
    m_est = probe;
    MOSTRA_REG();
  }
  m_estrutn.UnlockRecord();
  return shown;
}

std::unique_ptr<forms::Program> makeRegister() { return std::make_unique<RecipesRegister>(); }

}  // namespace vlm::recipes
