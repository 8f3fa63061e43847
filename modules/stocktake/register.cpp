// 08-Stocktake: the inventory register, on the shared register machine. One inventory (month/year
// and type) is loaded from INVENTN into Lv_Produtos, changed through the item editor and saved
// back; a deleted row leaves the file at once. The machine's include mode is the key entry of
// "Inventários" (Inventario); the toolbar also opens the listing, the export and, through the import
// panel, the three imports of the library.
#include "common/register/register.h"
#include "common/data/datafiles.h"
#include "common/data/inventoryrecord.h"
#include "common/data/productrecord.h"
#include "common/frame/importing.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/stocktake/programs.h"
#include "modules/stocktake/stocktake.h"
#include "services/vlmlib.h"

namespace vlm::stocktake {
namespace {

namespace mb = forms::mb;
using data::ProductRecord;

const std::string kBadPeriod = cp1252("Mês/Ano inválido !!!");
const std::string kNoType = cp1252("Selecione um tipo de inventário !!!");
const std::string kCreateQuestion = cp1252("Inventário não localizado. Deseja criar registros ?");
const std::string kNoOwner = cp1252("Proprietário não preenchido !!!");
const std::string kNoCode = cp1252("Código de produto não preenchido !!!");
const std::string kBadQuantity = cp1252("Quantidade inválida !!!");
const std::string kBadValue = cp1252("Valor unitário inválido !!!");
const std::string kCancelQuestion = cp1252("Deseja realmente cancelar os lançamentos ?");
const std::string kNotThere = cp1252("*** Inexistente ***");
const std::string kBeingUsed = cp1252("*** Sendo acessado ***");
const std::string kZeros(100, '0');

constexpr const char* kList = "Lv_Produtos";
constexpr const char* kPeriod = "Ed_MESANOI";  // the key: month and type
constexpr const char* kType = "Cb_TIPOINV";
constexpr const char* kLoadPanel = "Frm_Carrega";  // "Aguarde, carregando"
constexpr const char* kMenu = "MenuFuncoes";       // the list's popup menu
constexpr const char* kMenuInclude = "Menu_Incluir";
constexpr const char* kMenuDelete = "Menu_Excluir";
constexpr const char* kItemPanel = "Frm_Item";  // the item panel
constexpr const char* kProductFrame = "Frm_Produto";
constexpr const char* kCode = "Ed_CODIPRO";
constexpr const char* kFindProduct = "Bt_PesqPro";
constexpr const char* kDescription = "Ds_DESCRIC";
constexpr const char* kQuantity = "Ed_QUANTID";
constexpr const char* kUnitValue = "Ed_VALOUNI";
constexpr const char* kOwnerFrame = "Frm_PROP";
constexpr const char* kOwner = "Ed_CODPART";
constexpr const char* kConfirmItem = "Bt_Confirma1";
constexpr const char* kCloseItem = "Bt_Excitem";
constexpr const char* kFromSheet = "Bt_EXCEL";  // the import panel
constexpr const char* kFromErp = "Bt_ZEP";
constexpr const char* kFromSped = "Bt_TXT";
constexpr const char* kNoImport = "Bt_RET";

// Toolbar buttons.
constexpr int kInventarios = 1, kImprimir = 2, kImportar = 3, kExportar = 4, kSalvar = 5, kCancelar = 6, kSair = 7;

reg::RegisterSetup stocktakeSetup() {
  reg::RegisterSetup s;
  s.file = files::INVENTN();
  s.fileName = "INVENTN.VLM";
  s.keyFocus = kPeriod;
  s.buttons = {kInventarios,
               0,
               0,
               0,
               0,
               0,
               kSalvar,
               kCancelar,
               kSair,
               kImportar,
               {{kImprimir, "08-Stocktake-Lis"}, {kExportar, "08-Stocktake-Exp-Excel"}}};
  s.imports.buttons = {{kFromSheet, "08-Stocktake-Imp-Excel"},
                       {kFromErp, "08-Stocktake-Imp-ZEP"},
                       {kFromSped, "08-Stocktake-Imp-Tarnel"},
                       {kNoImport, ""}};
  return s;
}

class StocktakeRegister : public reg::RegisterProgram {
 public:
  StocktakeRegister() : RegisterProgram(stocktakeSetup()) { trackFocus({kConfirmItem, kCloseItem, kList}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;
  void LIMPATELA() override;
  void LERKEY() override;
  // Salvar checks nothing: it writes the rows marked "*".
  bool GRAVA() override;
  void Cancelar() override;

 private:
  // Named procedures.
  void LERPRO();
  void EXCITE();
  // Paragraphs.
  void CRIA_INVENTARIO();

  void openInclude();
  void openAlter();
  void confirmItem();
  void closeEditor();
  void productSearch();
  void sortList(int column);
  void popup(const forms::Event& e);
  void addLoadedRow(const data::InventoryRecord& inv, const ProductRecord* product);
  // The record of a row of the loaded inventory: the key's fresh record with the row's product
  // and owner.
  data::InventoryRecord rowRecord(int row) {
    data::InventoryRecord r = m_key;
    r.setCodipro(form().GetCellText(kList, row, 1));
    r.setCodpart(form().GetCellText(kList, row, 5));
    return r;
  }

  IndexedFile m_produtn{files::PRODUTN()};
  // The key of the inventory loaded (W-ANO, W-MES, W-TIPOINV): the rows' records are its own.
  // Always a fresh record, with no product or owner.
  data::InventoryRecord m_key = data::InventoryRecord::fresh(0, 0, " ", "", "");
  int m_coluna = 0;    // W-COLUNA
  int m_item = 0;      // W-ITEM
  int m_alterRow = 0;  // the row the alter editor works on
  // The Enter that opened the alter editor is spent: it must not move the focus on from the quantity.
  bool m_swallowEnter = false;
};

void StocktakeRegister::handle(forms::Event& e) {
  if (e.name == "FormKeyPress") {
    if (m_swallowEnter) e.key = 0;
    m_swallowEnter = false;
    return;
  }
  if (e.object == kList) {
    if (e.name == "MouseUp") popup(e);
    else if (e.name == "KeyDown" && e.key == 13) {
      openAlter();
      m_swallowEnter = form().Visible(kItemPanel);
    } else if (e.name == "DblClick") openAlter();
    else if (e.name == "ColumnClick") sortList(e.column);
    return;
  }
  if (e.is(kCode, "LostFocus")) return LERPRO();
  if (e.name == "MenuClick") {
    if (e.object == kMenuInclude) openInclude();
    else if (e.object == kMenuDelete) {
      m_item = form().ListSelected(kList);
      if (m_item != 0 && m_item <= form().ListCount(kList)) EXCITE();
      m_item = 0;
    }
    return;
  }
  if (e.is(kFindProduct, "Click")) productSearch();
  else if (e.is(kConfirmItem, "Click")) confirmItem();
  else if (e.is(kCloseItem, "Click")) closeEditor();
  else RegisterProgram::handle(e);
}

void StocktakeRegister::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_produtn, Open::Input)) return;
  if (!openFile(dataFile(), Open::Update)) return;
  form().PanelLeft(kLoadPanel, 362);
  form().PanelTop(kLoadPanel, 278);
  form().PanelLeft(setup().imports.panel, 399);
  form().PanelTop(setup().imports.panel, 216);
  form().PanelLeft(kItemPanel, 205);
  form().PanelTop(kItemPanel, 242);
  for (int t = 0; t < 3; ++t) form().ComboAddItem(kType, registerTypeText(t));
  form().SetFocus(kList);
  frame::listViewStyles(form(), kList);
  HABBOT();
}

void StocktakeRegister::LIMPATELA() {
  form().SetText(kPeriod, "");
  form().ComboIndex(kType, 0);
  form().ListClear(kList);
}

void StocktakeRegister::LERKEY() {
  form().ListClear(kList);
  std::string mesano = zoned(form().GetNumber(kPeriod) / kScale, 6);
  if (!vlmlib::checkDate("01" + mesano)) {
    message(kBadPeriod, mb::kStop);
    form().SetFocus(kPeriod);
    return;
  }
  if (form().ComboIndex(kType) == 0) {
    message(kNoType, mb::kStop);
    form().SetFocus(kType);
    return;
  }
  m_key = data::InventoryRecord::fresh(zonedValue(mesano.substr(2, 4)), zonedValue(mesano.substr(0, 2)),
                                       form().GetText(kType).substr(0, 1), "", "");

  // The key's records, along INV-CHAVE from the first of the month and type.
  IndexedFile& inventn = dataFile();
  data::InventoryRecord inv;
  // A read by key looks at the key only: one area serves every row's product.
  ProductRecord product = ProductRecord::key("");
  bool found = false;
  if (inventn.StartAt(m_key.raw, Rel::NotLess).ok()) {
    for (;;) {
      Status st = askWhileLocked([&] { return inventn.ReadNext(inv.raw); });
      if (st.atEnd()) break;
      if (st.locked()) {
        if (!found) return;  // given up before the key was found: still in key entry
        break;
      }
      if (!st.ok()) break;
      inventn.UnlockRecord();
      if (!inv.sameInventory(m_key)) break;
      product.setCodiprod(inv.codipro());
      Status ps = askWhileLocked([&] { return m_produtn.ReadByKey(product.raw); });
      if (ps.locked()) break;
      m_produtn.UnlockRecord();
      addLoadedRow(inv, ps.ok() ? &product : nullptr);
      found = true;
    }
  }
  if (!found && m_key.tipoinv() == "0" && message(kCreateQuestion, mb::kYesNoDefaultNo) == mb::kYes) CRIA_INVENTARIO();
  openData();  // FIM-CARGA
}

void StocktakeRegister::addLoadedRow(const data::InventoryRecord& inv, const ProductRecord* product) {
  // The row with its six cells at once (ListAddRow, then SetCellText or SetCellNumber of each).
  // A record whose product is gone still shows its code, with no description.
  form().ListAddRow(kList, {product ? product->codiprod() : inv.codipro(), product ? product->descric() : "",
                            forms::Form::Cell::number(inv.quantid() * (kScale / 1000)), editValue(inv.valouni()),
                            inv.codpart(), "*"});
}

void StocktakeRegister::CRIA_INVENTARIO() {
  form().Enabled(setup().dataFrame, true);
  form().Visible(kLoadPanel, true);
  form().Refresh(kLoadPanel);
  ProductRecord p = ProductRecord::key("");
  if (m_produtn.StartAt(p.raw, Rel::NotLess).ok()) {
    const std::string zero = editValue(0);
    for (;;) {
      Status st = askWhileLocked([&] { return m_produtn.ReadNext(p.raw); });
      if (m_produtn.atEnd() || !st.ok()) break;
      m_produtn.UnlockRecord();
      form().ListAddRow(kList, {p.codiprod(), p.descric(), forms::Form::Cell::number(0), zero, "", ""});
    }
  }
  form().Visible(kLoadPanel, false);
}

void StocktakeRegister::popup(const forms::Event& e) {
  if (form().ButtonEnabled(kInventarios) || form().ButtonEnabled(kImprimir) || form().Enabled(setup().keyFrame) ||
      e.button != 2)
    return;
  form().PopupMenu(kMenu, e.x + 17, e.y + 150);
}

void StocktakeRegister::sortList(int column) {
  int order = form().SortOrder(kList);
  form().SortOrder(kList, column == m_coluna && order == 1 ? 2 : 1);
  form().SortColumn(kList, column);
  m_coluna = column;
}

void StocktakeRegister::openInclude() {
  for (const char* box : {kCode, kDescription, kQuantity, kUnitValue, kOwner}) form().SetText(box, "");
  form().Enabled(kOwnerFrame, form().ComboIndex(kType) != 1);
  form().Enabled(kProductFrame, true);
  form().Enabled(setup().dataFrame, false);
  form().Visible(kItemPanel, true);
  form().Enabled(kFindProduct, true);
  form().ButtonEnabled(kSalvar, false);
  form().ButtonEnabled(kCancelar, false);
  m_alterRow = 0;
  form().SetFocus(kCode);
}

void StocktakeRegister::openAlter() {
  int row = form().ListSelected(kList);
  if (row == 0 || row > form().ListCount(kList)) return;
  form().Enabled(setup().dataFrame, false);
  form().Enabled(kProductFrame, false);
  form().Visible(kItemPanel, true);
  form().Enabled(kOwnerFrame, form().ComboIndex(kType) != 1);
  form().SetText(kCode, form().GetCellText(kList, row, 1));
  form().SetText(kDescription, form().GetCellText(kList, row, 2));
  form().SetNumber(kQuantity, form().GetCellNumber(kList, row, 3));
  form().SetText(kUnitValue, form().GetCellText(kList, row, 4));
  form().SetText(kOwner, form().GetCellText(kList, row, 5));
  // Saving and cancelling wait until the editor is closed, as they do for an include.
  form().ButtonEnabled(kSalvar, false);
  form().ButtonEnabled(kCancelar, false);
  m_alterRow = row;
  form().SetFocus(kQuantity);
}

void StocktakeRegister::confirmItem() {
  if ((m_key.tipoinv() == "1" || m_key.tipoinv() == "2") && isBlank(form().GetText(kOwner))) {
    message(kNoOwner, mb::kInformation);
    form().SetFocus(kOwner);
    return;
  }
  if (isBlank(form().GetText(kCode))) {
    message(kNoCode, mb::kInformation);
    form().SetFocus(kCode);
    return;
  }
  // The records hold no sign: a negative quantity or value is not taken.
  Scaled quantity = form().GetNumber(kQuantity);
  if (quantity < 0) {
    message(kBadQuantity, mb::kInformation);
    form().SetFocus(kQuantity);
    return;
  }
  std::string valueText = form().GetText(kUnitValue);
  if (form().GetNumber(kUnitValue) < 0) {
    message(kBadValue, mb::kInformation);
    form().SetFocus(kUnitValue);
    return;
  }
  int64_t value = valueOfEdited(valueText);

  bool include = form().Enabled(kProductFrame);
  int row = include ? form().ListAddRow(kList, 1, 1) : m_alterRow;
  // The alter editor never changes the row's code (the code box holds only 18 characters).
  if (include) form().SetCellText(kList, row, 1, form().GetText(kCode));
  form().SetCellText(kList, row, 2, form().GetText(kDescription));
  form().SetCellNumber(kList, row, 3, quantity);
  form().SetCellText(kList, row, 4, editValue(value));
  form().SetCellText(kList, row, 5, form().GetText(kOwner));
  form().SetCellText(kList, row, 6, "*");
  closeEditor();
}

void StocktakeRegister::closeEditor() {
  form().Enabled(setup().dataFrame, true);
  form().Visible(kItemPanel, false);
  form().Enabled(kProductFrame, false);
  form().ButtonEnabled(kSalvar, true);
  form().ButtonEnabled(kCancelar, true);
  m_alterRow = 0;
  form().SetFocus(kList);
}

void StocktakeRegister::productSearch() {
  LLink link;
  link.blank(llink::TEXTO);
  form().CallProgram("99-Pes_Produtos", "99-Lookups.dll");
  std::string chosen = link.get(llink::TEXTO);
  if (isBlank(chosen)) return;
  form().SetText(kCode, chosen.substr(0, ProductRecord::kCodeWidth));
  LERPRO();
}

void StocktakeRegister::LERPRO() {
  std::string code = form().GetText(kCode);
  if (isBlank(code)) {
    form().SetText(kDescription, "");
    return;
  }
  ProductRecord p = ProductRecord::key(code);
  Status st = m_produtn.ReadByKey(p.raw);
  std::string description;
  if (st.notFound() || st.locked()) {
    description = st.notFound() ? kNotThere : kBeingUsed;
    form().SetText(kCode, "");
  } else {
    description = p.descric();
  }
  form().SetText(kDescription, description);
  m_produtn.UnlockRecord();
}

void StocktakeRegister::EXCITE() {
  if (m_item == 0) return;
  if (message(cp1252("Deseja excluir o item ") + zoned(m_item, 6) + " ?", mb::kYesNoDefaultNo) != mb::kYes) return;
  data::InventoryRecord inv = rowRecord(m_item);
  std::string area = inv.raw;
  if (askWhileLocked([&] { return dataFile().ReadByKey(area); }).locked()) return;
  Status st = dataFile().DeleteRecord(inv.raw);
  if (st.ok()) st = dataFile().Commit();
  dataFile().UnlockRecord();
  if (!st.ok()) {
    message("Erro " + st.str() + cp1252(" exclusão INVENTN.VLM"), mb::kStop);
    return;
  }
  form().ListRemoveRow(kList, m_item);
}

bool StocktakeRegister::GRAVA() {
  frame::ImportTally tally;
  int count = form().ListCount(kList);
  for (int row = 1; row <= count; ++row) {
    if (rtrim(form().GetCellText(kList, row, 6)) != "*") continue;
    data::InventoryRecord inv = rowRecord(row);
    Scaled quantity = form().GetCellNumber(kList, row, 3);
    if (quantity < 0 || quantity / 10 >= 10'000'000'000) {
      tally.refuse("com quantidade inválida");
      continue;
    }
    inv.setQuantid(quantity / (kScale / 1000));
    inv.setValouni(valueOfEdited(form().GetCellText(kList, row, 4)));
    inv.setReservaN(kZeros);
    tally.count(askWhileLocked([&] { return frame::addOrReplace(dataFile(), inv.raw); }), row);
  }
  dataFile().UnlockRecord();
  std::set<int> lost;  // every row stays listed until the save is whole
  tally.commit(dataFile(), lost);
  if (!tally.complete()) {
    // Nothing is dropped while rows are not on file: the list stays for another Salvar.
    message(tally.shortfall({.done = "Itens gravados", .fileName = "INVENTN.VLM", .notDone = "Não gravados"}),
            mb::kWarning);
    return false;
  }
  LIMPATELA();
  return true;
}

void StocktakeRegister::Cancelar() {
  if (form().ListCount(kList) != 0 && message(kCancelQuestion, mb::kYesNoDefaultNo) != mb::kYes) return;
  RegisterProgram::Cancelar();
}

}  // namespace

std::unique_ptr<forms::Program> makeRegister() { return std::make_unique<StocktakeRegister>(); }

forms::ControlNames registerControls() {
  forms::ControlNames names = reg::controlsOf(stocktakeSetup());
  names.insert(names.end(),
               {kList, kPeriod, kType, kLoadPanel, kMenu, kMenuInclude, kMenuDelete, kItemPanel, kProductFrame, kCode,
                kFindProduct, kDescription, kQuantity, kUnitValue, kOwnerFrame, kOwner, kConfirmItem, kCloseItem});
  return names;
}

}  // namespace vlm::stocktake
