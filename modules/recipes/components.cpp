// 04-Recipes: the component list. Row i of Lv_Consulta is slot i of the record; the item panel
// adds, inserts or alters one row, the context menu removes one, and every change is mirrored in
// the record's slots, which TELAREG (LISTA-P-REG) rebuilds from the rows before a write.
#include <cstdlib>

#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/recipes/register.h"

namespace vlm::recipes {
namespace {

namespace mb = forms::mb;

// limitReached shows this once the list has kSlots rows. Adding and inserting check it, while
// altering does not, because it adds no row.
const std::string kLimit = cp1252("Limite de 99 itens preenchidos na estrutura !!!");
const std::string kBadCode = cp1252("Código inválido !!!");
const std::string kBadQuantity = cp1252("Quantidade inválida !!!");
const std::string kOwnProduct = cp1252("Produto não pode fazer parte da própria estrutura !!!");
// What a row shows in place of the description when its product cannot be read.
const std::string kRowMissing = cp1252("Produto inexistente !!!");
const std::string kRowLocked = cp1252("Produto sendo acessado !!!");
const std::string kRowError = cp1252("Erro leitura !!!");

// Sixteen characters, 7 integer and 6 decimal digits, the width quantityDigits pads to before
// reading a quantity back. A slot value of 1234500000 is 1234.5 and shows as 1.234,500000 behind
// four blanks.
constexpr const char* kQuantityMask = "Z.ZZZ.ZZ9,999999";
enum Column { kItem = 1, kCodigo, kDescricao, kUn, kQuantidade, kPerda };

// A loss as the form passes it (x 10,000) in the slot's 2 integer and 2 decimal digits.
int64_t lossDigits(Scaled v) { return std::llabs(v) / 100 % 10000; }
// A quantity shown in the 16-character shape, back in 7 integer and 6 decimal digits.
int64_t quantityDigits(const std::string& shown) { return deEdit(pad(shown, 16), 7, 6); }

// The item mode as Cm_FLAG shows it.
const char* caption(ItemMode mode) {
  switch (mode) {
    case ItemMode::Add: return "ADICIONAR";
    case ItemMode::Insert: return "INSERIR";
    case ItemMode::Alter: return "ALTERAR";
    case ItemMode::None: break;
  }
  return "";
}

}  // namespace

// Does nothing in mode None, while the key frame is still enabled, or for a button other than 2.
// The panel fields are emptied first because adding and inserting fill in only the item number.
// Without a valid selected row there is nothing to insert before, alter or remove, so it goes
// straight to adding.
void RecipesRegister::rightClick(const forms::Event& e) {
  if (mode() == reg::Mode::None) return;
  if (form().Enabled(setup().keyFrame) || e.button != 2) return;
  for (const char* c : {kItemIndex, kItemCode, kItemDescription, kItemUnit, kItemQuantity, kItemLoss})
    form().SetText(c, "");
  const int selected = form().ListSelected(kList);
  if (selected == 0 || selected > form().ListCount(kList)) enterAdicionar();
  else form().PopupMenu(kMenu, e.x + 17, e.y + 200);
}

bool RecipesRegister::limitReached() {
  if (form().ListCount(kList) != data::StructureRecord::kSlots) return false;
  message(kLimit, mb::kWarning);
  return true;
}

// Save and cancel stay disabled while the panel is open, so the record cannot be written or
// dropped halfway through an item. The mode kept here decides later what ADDITEM does with the
// row.
void RecipesRegister::openPanel(ItemMode itemMode) {
  m_itemMode = itemMode;
  form().Caption(kItemMode, caption(itemMode));
  // The focus leaves the list before its frame is disabled, so the list's LostFocus still comes.
  form().Visible(kItemPanel, true);
  form().SetFocus(kItemCode);
  form().Enabled(kComponents, false);
  form().ButtonEnabled(setup().buttons.salvar, false);
  form().ButtonEnabled(setup().buttons.cancelar, false);
}

// Leaves m_itemMode and the panel's fields as they are, because ADDITEM still reads both after
// closing the panel.
void RecipesRegister::closePanel() {
  form().Enabled(kComponents, true);
  form().ButtonEnabled(setup().buttons.salvar, true);
  form().ButtonEnabled(setup().buttons.cancelar, true);
  form().Visible(kItemPanel, false);
}

void RecipesRegister::enterAdicionar() {
  if (limitReached()) return;
  // Provisional number for display: with 5 rows listed the panel shows 6. ADDITEM replaces it with
  // the row the list really returns.
  m_indice = form().ListCount(kList) + 1;
  form().SetNumber(kItemIndex, m_indice * kScale);
  openPanel(ItemMode::Add);
}

void RecipesRegister::enterInserir() {
  if (limitReached()) return;
  const int selected = form().ListSelected(kList);
  if (selected == 0) return;
  // The new item takes the selected row's place, and that row and those below it move down one.
  m_indice = selected;
  form().SetNumber(kItemIndex, m_indice * kScale);
  openPanel(ItemMode::Insert);
}

void RecipesRegister::enterAlterar() {
  const int row = form().ListSelected(kList);
  if (row == 0) return;
  m_indice = row;
  form().SetNumber(kItemIndex, form().GetCellNumber(kList, row, kItem));
  form().SetText(kItemCode, form().GetCellText(kList, row, kCodigo));
  form().SetText(kItemDescription, form().GetCellText(kList, row, kDescricao));
  form().SetText(kItemUnit, form().GetCellText(kList, row, kUn));
  form().SetText(kItemQuantity, form().GetCellText(kList, row, kQuantidade));
  form().SetNumber(kItemLoss, form().GetCellNumber(kList, row, kPerda));
  openPanel(ItemMode::Alter);
}

// Checks the panel, then writes the item to the list row and to the slot of the same number. A
// failed check returns before anything changes, with the panel still open and the focus on the
// field at fault.
void RecipesRegister::ADDITEM() {
  const std::string code = form().GetText(kItemCode);
  const char* focus = kItemCode;
  std::string text;
  if (isBlank(code)) {
    text = kBadCode;
  } else if (form().GetNumber(kItemQuantity) == 0) {
    focus = kItemQuantity;
    text = kBadQuantity;
  } else if (pad(code, 256) == pad(form().GetText(kKeyBox), 256)) {
    text = kOwnProduct;
  }
  if (!text.empty()) {
    form().SetFocus(focus);
    message(text, mb::kWarning);
    return;
  }
  if (m_itemMode == ItemMode::Add) m_indice = form().ListAddRow(kList, 1, 1);
  closePanel();
  if (m_itemMode == ItemMode::Insert) {
    const int last = form().ListAddRow(kList, 1, 1);
    // Copies from the bottom up so that no slot is overwritten before it has been moved. Inserting
    // at 3 with 5 rows gives last = 6, then 6 takes 5, 5 takes 4 and 4 takes 3, which leaves slot
    // 3 to be filled below.
    for (int k = last; k > m_indice; --k) m_est.setSlot(k, m_est.slot(k - 1));
  }
  // The quantity travels as text because a form number has only 4 decimals and the slot has 6.
  // Editing the digits again makes the cell show exactly what the slot will hold.
  const std::string quantity = editNumber(quantityDigits(form().GetText(kItemQuantity)), 6, kQuantityMask);
  const Scaled loss = form().GetNumber(kItemLoss);
  const int row = m_indice;
  form().SetCellNumber(kList, row, kItem, row * kScale);
  form().SetCellText(kList, row, kCodigo, code);
  form().SetCellText(kList, row, kDescricao, form().GetText(kItemDescription));
  form().SetCellText(kList, row, kUn, form().GetText(kItemUnit));
  form().SetCellText(kList, row, kQuantidade, quantity);
  form().SetCellNumber(kList, row, kPerda, loss);
  m_est.setCodiprs(row, code.substr(0, data::StructureRecord::kCodeWidth));
  m_est.setQuantid(row, quantityDigits(quantity));
  // A loss of 2,50 comes from the form as 25000 and is stored as 250.
  m_est.setPercper(row, lossDigits(loss));
  // Only the slots were shifted for an insert; the cells written above replaced the old row in the
  // list. Rebuilding the list from the slots brings that row back, one place lower.
  if (m_itemMode == ItemMode::Insert) MOSTRA_ITENS();
  m_indice = 0;
}

// Removes row m_indice and closes the gap in the slots; zero means no row is chosen. Copying runs
// upwards here: removing 3 of 5 makes slot 3 take 4, then 4 take 5, then 5 take the empty 6.
void RecipesRegister::EXCITEM() {
  if (m_indice == 0 || m_indice > form().ListCount(kList)) return;
  form().ListRemoveRow(kList, m_indice);
  for (int k = m_indice; k < data::StructureRecord::kSlots; ++k) m_est.setSlot(k, m_est.slot(k + 1));
  // After the shift the last slot still holds what was copied to the one before it, so it must be
  // freed or a full structure would keep that item twice.
  m_est.freeSlot(data::StructureRecord::kSlots);
  const int rows = form().ListCount(kList);
  for (int i = 1; i <= rows; ++i) form().SetCellNumber(kList, i, kItem, i * kScale);
  m_indice = 0;
}

// Clears the screen state but not m_est, which REGTELA relies on: it calls this first and then
// shows the record.
void RecipesRegister::LIMPATELA() {
  m_template = false;
  form().SetText(kKeyBox, "");
  form().SetText(kHeadDescription, "");
  form().ListClear(kList);
  m_indice = 0;
}

// Unlocks the product whatever the read gave, since only its texts are wanted. On failure the unit
// is empty and the description carries the reason, so the row is still listed.
void RecipesRegister::describe(const std::string& code, std::string& descric, std::string& unidade) {
  data::ProductRecord p = data::ProductRecord::key(code);
  Status st = m_produtn.ReadByKey(p.raw);
  m_produtn.UnlockRecord();
  unidade.clear();
  if (st.ok()) {
    descric = p.descric();
    unidade = p.unidade();
  } else {
    descric = pad(st.notFound() ? kRowMissing : st.locked() ? kRowLocked : kRowError, data::ProductRecord::kDescWidth);
  }
}

void RecipesRegister::REGTELA() {
  LIMPATELA();
  std::string descric, unidade;
  describe(m_est.codiprod(), descric, unidade);
  form().SetText(kKeyBox, m_est.codiprod());
  form().SetText(kHeadDescription, descric);
  MOSTRA_ITENS();
}

// Stops at the first unused slot, so the slots must be filled without gaps: an item behind a gap
// would not be listed, and TELAREG would then drop it.
void RecipesRegister::MOSTRA_ITENS() {
  form().ListClear(kList);
  for (int k = 1; k <= data::StructureRecord::kSlots && m_est.slotUsed(k); ++k) {
    const int row = form().ListAddRow(kList, 1, 1);
    std::string descric, unidade;
    describe(m_est.codiprs(k), descric, unidade);
    form().SetCellNumber(kList, row, kItem, row * kScale);
    form().SetCellText(kList, row, kCodigo, m_est.codiprs(k));
    form().SetCellText(kList, row, kDescricao, descric);
    form().SetCellText(kList, row, kUn, unidade);
    form().SetCellText(kList, row, kQuantidade, editNumber(m_est.quantid(k), 6, kQuantityMask));
    // Turns the slot's 2 decimals into the form's 4, the reverse of lossDigits: 250 becomes 25000.
    form().SetCellNumber(kList, row, kPerda, m_est.percper(k) * 100);
  }
}

void RecipesRegister::TELAREG() {
  // A new key takes the components of a template loaded for it, never those of the structure
  // the form was showing.
  if (isBlank(m_est.codiprod())) {
    if (!m_template) form().ListClear(kList);
    m_template = false;
  }
  // Must follow the test above, which recognises a new record by its blank key.
  m_est.setCodiprod(form().GetText(kKeyBox).substr(0, data::StructureRecord::kCodeWidth));
  for (int k = 1; k <= data::StructureRecord::kSlots; ++k) {
    // Each slot is freed before the list is consulted, so slots beyond the last row end up empty
    // instead of keeping old items.
    m_est.freeSlot(k);
    if (k > form().ListCount(kList)) continue;
    m_est.setCodiprs(k, form().GetCellText(kList, k, kCodigo).substr(0, data::StructureRecord::kCodeWidth));
    m_est.setQuantid(k, quantityDigits(form().GetCellText(kList, k, kQuantidade)));
    m_est.setPercper(k, lossDigits(form().GetCellNumber(kList, k, kPerda)));
  }
}

}  // namespace vlm::recipes
