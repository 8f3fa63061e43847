// 04-Recipes: the form's events, the register's place on the shared machine, the key's product
// look-up and the save checks.
#include "modules/recipes/register.h"

#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/recipes/programs.h"

namespace vlm::recipes {
namespace {

namespace mb = forms::mb;

// Runs the structure register on top of RecordRegister: handle deals with the product, list and
// item panel events and passes the others to the base class. Codes, whether typed or chosen in the
// product search, reach readProduct through the shared field TEXTO1, and the product found is
// shown in the key frame or in the item panel. keyAccepted and CONSISTE are the checks on the key
// and on the whole structure.
const std::string kProductMissing = cp1252("Produto inexistente !!!");
const std::string kProductLocked = cp1252("Produto sendo acessado, aguarde liberação !!!");
const std::string kBadCode = cp1252("Código inválido !!!");
const std::string kNoItems = cp1252("Estrutura sem itens!!!");

// The values are the toolbar numbers, counted from 1: the tests press 2 for Alterar and 9 for
// Salvar. A value put in the middle would shift the ones after it.
enum Button {
  kIncluir = 1,
  kAlterar,
  kExcluir,
  kAnterior,
  kProximo,
  kPesquisa,
  kImprimir,
  kImportar,
  kSalvar,
  kCancelar,
  kSair
};

// Built once for the base class and again by registerControls, so the machine and the list of
// control names work from the same setup.
reg::RegisterSetup recipesSetup() {
  reg::RegisterSetup s;
  s.file = files::ESTRUTN();
  s.fileName = "ESTRUTN.VLM";
  s.dataFrame = kComponents;
  s.invalidKey = kBadCode;
  s.keyStyle = mb::kInformation;
  // The component list keeps its state between modes, and takes nothing before its key.
  s.idleClosesData = false;
  s.includeClosesData = true;
  s.searchProgram = "99-Pes_Estruturas";
  s.resultItem = &wEtnKey;
  // The order is that of the setup's own fields, not of the toolbar: kImportar (8) and kImprimir
  // (7) come after kSair (11).
  s.buttons = {kIncluir,
               kAlterar,
               kExcluir,
               kAnterior,
               kProximo,
               kPesquisa,
               kSalvar,
               kCancelar,
               kSair,
               kImportar,
               {{kImprimir, "04-Recipes-Lis"}}};
  s.imports.buttons = {{kFromErp, "04-Recipes-Imp-ZEP"}, {kFromSheet, "04-Recipes-Imp-EXCEL"}, {kNoImport, ""}};
  return s;
}

}  // namespace

RecipesRegister::RecipesRegister() : RecordRegister(recipesSetup()) {
  trackFocus({kList, kFindHead, kLoadComponents, kFindItem, kConfirmItem, kCloseItem});
}

// A failed open ends the procedure at once, so startRegister runs only with the parameters read
// and both files open. Products are only looked up here, hence Input for them and Update for the
// structures.
void RecipesRegister::ABRAR() {
  if (!openParams()) return;
  if (!openFile(dataFile(), Open::Update)) return;
  if (!openFile(m_produtn, Open::Input)) return;
  form().PanelLeft(setup().imports.panel, 277);
  form().PanelTop(setup().imports.panel, 178);
  form().PanelLeft(kItemPanel, 74);
  form().PanelTop(kItemPanel, 220);
  form().SetFocus(kList);
  frame::listViewStyles(form(), kList);
  startRegister();
}

void RecipesRegister::handle(forms::Event& e) {
  // Cleared at the start of an event, so a true value seen further down means that a procedure of
  // this same event closed the form.
  m_closing = false;
  LLink link;
  if (e.is(kKeyBox, "LostFocus")) {
    // A key box that cannot be edited (the frame was just disabled) has nothing new to look up.
    std::string text = form().GetText(kKeyBox);
    if (isBlank(text) || !form().Enabled(setup().keyFrame)) return;
    link.set(llink::TEXTO1, text);
    PROCAB();
  } else if (e.is(kFindHead, "Click")) {
    // Blanked before the search, so that a search left without a choice is not taken for one: an
    // older code still in TEXTO1 would be looked up again.
    link.blank(llink::TEXTO1);
    form().CallProgram("99-Pes_Produtos", "99-Lookups.DLL");
    if (!isBlank(link.get(llink::TEXTO1))) PROCAB();
  } else if (e.is(kLoadComponents, "Click")) {
    CARREGA();
  } else if (e.is(kList, "MouseUp")) {
    rightClick(e);
  } else if (e.is(kMenuAdd, "MenuClick")) {
    enterAdicionar();
  } else if (e.is(kMenuInsert, "MenuClick")) {
    enterInserir();
  } else if (e.is(kMenuAlter, "MenuClick")) {
    enterAlterar();
  } else if (e.is(kMenuDelete, "MenuClick")) {
    // ItemMode::None stands for a delete: with it the confirm button also runs EXCITEM instead of
    // ADDITEM.
    m_itemMode = ItemMode::None;
    m_indice = form().ListSelected(kList);
    EXCITEM();
  } else if (e.is(kItemCode, "LostFocus")) {
    // Outside an open item panel there is no row to look a product up for, so losing the focus
    // there reads nothing and gives no message.
    if (form().ButtonEnabled(kIncluir) || !form().Visible(kItemPanel)) return;
    std::string text = form().GetText(kItemCode);
    if (isBlank(text)) return;
    link.set(llink::TEXTO1, text);
    PROTAB();
  } else if (e.is(kFindItem, "Click")) {
    link.blank(llink::TEXTO1);
    form().CallProgram("99-Pes_Produtos", "99-Lookups.DLL");
    if (isBlank(link.get(llink::TEXTO1))) return;
    // Shown before the look-up, so a product that proves missing or locked leaves its code in the
    // box to be corrected.
    form().SetText(kItemCode, link.get(llink::TEXTO1));
    // A false PROTAB alone is no reason to leave: after a missing or locked product the form is
    // still open and the focus goes back to the code. Only a closed form must not be touched
    // again.
    if (!PROTAB() && m_closing) return;
    form().SetFocus(kItemCode);
  } else if (e.is(kConfirmItem, "Click")) {
    if (m_itemMode == ItemMode::None) EXCITEM();
    else ADDITEM();
  } else if (e.is(kCloseItem, "Click")) {
    closePanel();
  } else {
    RecordRegister::handle(e);
  }
}

// Reads into a local record and copies it to m_pro only on success, so a failed look-up leaves the
// last product read as it was.
bool RecipesRegister::readProduct(bool head) {
  LLink link;
  if (isBlank(link.get(llink::TEXTO1))) return false;
  const std::string code = link.get(llink::TEXTO1).substr(0, data::ProductRecord::kCodeWidth);
  data::ProductRecord p;
  Status st = retryWhileUnreachable([&] {
    // p.raw is both the key and the area read into, so the key is written again before each try.
    p = data::ProductRecord::key(code);
    return m_produtn.ReadByKey(p.raw);
  });
  if (st.unreachable()) {
    m_closing = true;  // Cancel closed the form
    return false;
  }
  std::string text;
  if (st.notFound()) {
    text = kProductMissing;
    // A head code without a product must not stay behind as the key of a structure. A locked
    // product keeps its code, since it can be tried again later.
    if (head) form().SetText(kKeyBox, "");
  } else if (st.locked()) {
    text = kProductLocked;
  } else if (!st.ok()) {
    text = reg::fileErrorText(st, reg::kReading, "PRODUTN.VLM");
  } else {
    // The product is only shown, so its lock is given back at once and does not hold up other
    // users.
    m_produtn.UnlockRecord();
    m_pro = p;
    if (head) {
      form().SetText(kKeyBox, m_pro.codiprod());
      form().SetText(kHeadDescription, m_pro.descric());
    } else {
      form().SetText(kItemCode, m_pro.codiprod());
      form().SetText(kItemDescription, m_pro.descric());
      form().SetText(kItemUnit, m_pro.unidade());
    }
    return true;
  }
  message(text, mb::kInformation);
  return false;
}

bool RecipesRegister::PROCAB() { return readProduct(true); }
bool RecipesRegister::PROTAB() { return readProduct(false); }

std::string RecipesRegister::screenKey() { return pad(form().GetText(kKeyBox), data::StructureRecord::kCodeWidth); }

// LERKEY's check: the code the box holds now must be a product.
bool RecipesRegister::keyAccepted() {
  // Reads the box again instead of relying on the look-up made when it lost the focus, since its
  // text may have changed since then.
  const std::string text = form().GetText(kKeyBox);
  if (isBlank(text)) return false;
  LLink().set(llink::TEXTO1, text);
  return PROCAB();
}

void RecipesRegister::Incluir() {
  // The focus leaves the list before its frame is disabled, so the list's LostFocus still comes.
  form().SetFocus(kKeyBox);
  RecordRegister::Incluir();
  // Set a second time, after the base class has switched the frames, so that typing starts at the
  // key.
  form().SetFocus(kKeyBox);
}

void RecipesRegister::CARREGA() {
  // Emptied first, so that a blank held key after the search means that nothing was chosen.
  hold("");
  form().CallProgram(setup().searchProgram, setup().searchLibrary);
  if (isBlank(held()) || !RETPES()) return;
  // The components stay as the start of a new structure whose code is typed next.
  form().SetText(kKeyBox, "");
  form().SetText(kHeadDescription, "");
  // Set only here, after a load that worked and with the key already blank.
  m_template = true;
}

bool RecipesRegister::CONSISTE() {
  std::string text;
  if (isBlank(form().GetText(kKeyBox))) {
    text = kBadCode;
    form().SetFocus(kKeyBox);
  } else if (form().ListCount(kList) == 0) {
    text = kNoItems;
  } else {
    // The panel's own check is not enough: a list loaded as a template gets its head code
    // afterwards, and that code may be one of the components. Used slots have no gaps, so the
    // first unused one ends the loop.
    for (int i = 1; i <= data::StructureRecord::kSlots && m_est.slotUsed(i); ++i)
      if (m_est.codiprs(i) == m_est.codiprod()) {
        text = "O Produto " + m_est.codiprod() + cp1252(" não pode fazer parte da própria estrutura !!!");
        break;
      }
  }
  if (text.empty()) return true;
  message(text, mb::kWarning);
  return false;
}

std::unique_ptr<forms::Program> makeRegister() { return std::make_unique<RecipesRegister>(); }

// The machine's control names come first and the form's own are added after them; a control newly
// named in the code belongs in this list too.
forms::ControlNames registerControls() {
  forms::ControlNames names = reg::controlsOf(recipesSetup());
  names.insert(names.end(),
               {kKeyBox,       kHeadDescription, kFindHead,    kLoadComponents, kComponents,      kList,
                kMenu,         kMenuAdd,         kMenuInsert,  kMenuAlter,      kMenuDelete,      kItemPanel,
                kItemMode,     kItemIndex,       kItemCode,    kFindItem,       kItemDescription, kItemUnit,
                kItemQuantity, kItemLoss,        kConfirmItem, kCloseItem});
  return names;
}

}  // namespace vlm::recipes
