// 08-Stocktake: the inventory register. One inventory (month/year and type) is loaded from INVENTN
// into Lv_Produtos, changed through the item editor and saved back; a deleted row leaves the file
// at once. The toolbar also opens the listing, the export and, through the import panel, the three
// imports of the library.
#include "common/frame/frame.h"
#include "common/frame/importing.h"
#include "common/items/items.h"
#include "common/data/datafiles.h"
#include "common/text/text.h"
#include "common/data/productrecord.h"
#include "common/data/inventoryrecord.h"
#include "modules/stocktake/programs.h"
#include "modules/stocktake/stocktake.h"
#include "services/vlmlib.h"

namespace vlm::stocktake {
namespace {

namespace mb = forms::mb;
using items::ProductRecord;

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

constexpr const char* kList = "Lv_Produtos";
// Toolbar buttons.
constexpr int kInventarios = 1, kImprimir = 2, kImportar = 3, kExportar = 4, kSalvar = 5, kCancelar = 6, kSair = 7;

class StocktakeRegister : public frame::ModuleProgram {
 public:
  StocktakeRegister() { trackFocus({"Bt_KEY", "Bt_Confirma1", "Bt_Excitem", kList}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  // Named procedures.
  void HABBOT();
  void Inventario();
  void LERKEY();
  void LERPRO();
  void EXCITE();
  void Salvar();
  void Cancelar();
  void Importa();
  // Paragraphs.
  void LIMPA_TELA();
  void CRIA_INVENTARIO();
  void FIM_CARGA();

  void toolbar(int index);
  void buttons(std::initializer_list<int> indexes, bool on) {
    for (int i : indexes) form().ButtonEnabled(i, on);
  }
  void openInclude();
  void openAlter();
  void confirmItem();
  void closeEditor();
  void productSearch();
  void subProgram(const char* program);
  void sortList(int column);
  void popup(const forms::Event& e);
  void addLoadedRow(const InventoryRecord& inv, const ProductRecord* product);
  InventoryRecord keyRecord() const {
    return InventoryRecord::fresh(m_ano, m_mes, std::string(1, m_tipoinv), "", "");
  }

  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_inventn{files::INVENTN()};
  int64_t m_ano = 0, m_mes = 0;  // W-ANO, W-MES
  char m_tipoinv = ' ';          // W-TIPOINV
  int m_coluna = 0;              // W-COLUNA
  int m_item = 0;                // W-ITEM
  int m_alterRow = 0;            // the row the alter editor works on
  // The Enter that opened the alter editor is spent: it must not move the focus on from the quantity.
  bool m_swallowEnter = false;
};

void StocktakeRegister::handle(forms::Event& e) {
  if (e.name == "FormKeyPress") {
    if (m_swallowEnter) e.key = 0;
    m_swallowEnter = false;
    return;
  }
  if (e.name == "ToolbarClick") return toolbar(e.index);
  if (e.object == kList) {
    if (e.name == "MouseUp") popup(e);
    else if (e.name == "KeyDown" && e.key == 13) {
      openAlter();
      m_swallowEnter = form().Visible("Frm_Item");
    } else if (e.name == "DblClick") openAlter();
    else if (e.name == "ColumnClick") sortList(e.column);
    return;
  }
  if (e.is("Ed_CODIPRO", "LostFocus")) return LERPRO();
  if (e.name == "MenuClick") {
    if (e.object == "Menu_Incluir") openInclude();
    else if (e.object == "Menu_Excluir") {
      m_item = form().ListSelected(kList);
      if (m_item != 0 && m_item <= form().ListCount(kList)) EXCITE();
      m_item = 0;
    }
    return;
  }
  if (e.name != "Click") return;
  if (e.object == "Bt_KEY") LERKEY();
  else if (e.object == "Bt_PesqPro") productSearch();
  else if (e.object == "Bt_Confirma1") confirmItem();
  else if (e.object == "Bt_Excitem") closeEditor();
  else if (e.object == "Bt_EXCEL") subProgram("08-Stocktake-Imp-Excel");
  else if (e.object == "Bt_ZEP") subProgram("08-Stocktake-Imp-ZEP");
  else if (e.object == "Bt_TXT") subProgram("08-Stocktake-Imp-Tarnel");
  else if (e.object == "Bt_RET") subProgram(nullptr);
}

void StocktakeRegister::toolbar(int index) {
  switch (index) {
    case kInventarios: return Inventario();
    case kImprimir: form().CallProgram("08-Stocktake-Lis"); return;
    case kImportar: return Importa();
    case kExportar: form().CallProgram("08-Stocktake-Exp-Excel"); return;
    case kSalvar: return Salvar();
    case kCancelar: return Cancelar();
    case kSair: form().CloseForm(); return;
    default: return;
  }
}

void StocktakeRegister::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_produtn, Open::Input)) return;
  if (!openFile(m_inventn, Open::Update)) return;
  form().PanelLeft("Frm_Carrega", 362);
  form().PanelTop("Frm_Carrega", 278);
  form().PanelLeft("Frm_Importa", 399);
  form().PanelTop("Frm_Importa", 216);
  form().PanelLeft("Frm_Item", 205);
  form().PanelTop("Frm_Item", 242);
  for (int t = 0; t < 3; ++t) form().ComboAddItem("Cb_TIPOINV", registerTypeText(t));
  form().SetFocus(kList);
  frame::listViewStyles(form(), kList);
  HABBOT();
}

void StocktakeRegister::HABBOT() {
  buttons({kInventarios, kImprimir, kImportar, kExportar, kSair}, true);
  buttons({kSalvar, kCancelar}, false);
  form().Enabled("Frm_KEY", false);
  form().Enabled("Frm_Dados", false);
}

void StocktakeRegister::LIMPA_TELA() {
  form().SetText("Ed_MESANOI", "");
  form().ComboIndex("Cb_TIPOINV", 0);
  form().ListClear(kList);
}

void StocktakeRegister::Inventario() {
  LIMPA_TELA();
  buttons({kInventarios, kImprimir, kImportar, kExportar, kSalvar, kSair}, false);
  buttons({kCancelar}, true);
  form().Enabled("Frm_KEY", true);
  form().SetFocus("Ed_MESANOI");
}

void StocktakeRegister::LERKEY() {
  form().ListClear(kList);
  std::string mesano = zoned(form().GetNumber("Ed_MESANOI") / kScale, 6);
  if (!vlmlib::checkDate("01" + mesano)) {
    message(kBadPeriod, mb::kStop);
    form().SetFocus("Ed_MESANOI");
    return;
  }
  if (form().ComboIndex("Cb_TIPOINV") == 0) {
    message(kNoType, mb::kStop);
    form().SetFocus("Cb_TIPOINV");
    return;
  }
  m_tipoinv = form().GetText("Cb_TIPOINV").front();
  m_mes = zonedValue(mesano.substr(0, 2));
  m_ano = zonedValue(mesano.substr(2, 4));

  // The key's records, along INV-CHAVE from the first of the month and type.
  const InventoryRecord key = keyRecord();
  InventoryRecord inv;
  bool found = false;
  if (m_inventn.StartAt(key.raw, Rel::NotLess).ok()) {
    for (;;) {
      Status st = askWhileLocked([&] { return m_inventn.ReadNext(inv.raw); });
      if (m_inventn.atEnd()) break;
      if (st == "99") {
        if (!found) return;  // given up before the key was found: still in key entry
        break;
      }
      if (!st.ok()) break;
      m_inventn.UnlockRecord();
      if (inv.chave().compare(0, 7, key.chave(), 0, 7) != 0) break;
      ProductRecord product = ProductRecord::key(inv.codipro());
      Status ps = askWhileLocked([&] { return m_produtn.ReadByKey(product.raw); });
      if (ps == "99") break;
      m_produtn.UnlockRecord();
      addLoadedRow(inv, ps.ok() ? &product : nullptr);
      found = true;
    }
  }
  if (!found && m_tipoinv == '0' && message(kCreateQuestion, mb::kYesNoDefaultNo) == mb::kYes) CRIA_INVENTARIO();
  FIM_CARGA();
}

void StocktakeRegister::addLoadedRow(const InventoryRecord& inv, const ProductRecord* product) {
  int row = form().ListAddRow(kList, 1, 1);
  // A record whose product is gone still shows its code, with no description.
  form().SetCellText(kList, row, 1, product ? product->codiprod() : inv.codipro());
  form().SetCellText(kList, row, 2, product ? product->descric() : "");
  form().SetCellNumber(kList, row, 3, inv.quantid() * (kScale / 1000));
  form().SetCellText(kList, row, 4, editValue(inv.valouni()));
  form().SetCellText(kList, row, 5, inv.codpart());
  form().SetCellText(kList, row, 6, "*");
}

void StocktakeRegister::CRIA_INVENTARIO() {
  form().Enabled("Frm_Dados", true);
  form().Visible("Frm_Carrega", true);
  form().Refresh("Frm_Carrega");
  ProductRecord p = ProductRecord::key("");
  if (m_produtn.StartAt(p.raw, Rel::NotLess).ok()) {
    const std::string zero = editValue(0);
    for (;;) {
      Status st = askWhileLocked([&] { return m_produtn.ReadNext(p.raw); });
      if (m_produtn.atEnd() || !st.ok()) break;
      m_produtn.UnlockRecord();
      int row = form().ListAddRow(kList, 1, 1);
      form().SetCellText(kList, row, 1, p.codiprod());
      form().SetCellText(kList, row, 2, p.descric());
      form().SetCellNumber(kList, row, 3, 0);
      form().SetCellText(kList, row, 4, zero);
      form().SetCellText(kList, row, 5, "");
      form().SetCellText(kList, row, 6, "");
    }
  }
  form().Visible("Frm_Carrega", false);
}

void StocktakeRegister::FIM_CARGA() {
  form().Enabled("Frm_Dados", true);
  form().Enabled("Frm_KEY", false);
  buttons({kSalvar}, true);
}

void StocktakeRegister::popup(const forms::Event& e) {
  if (form().ButtonEnabled(kInventarios) || form().ButtonEnabled(kImprimir) || form().Enabled("Frm_KEY") ||
      e.button != 2)
    return;
  form().PopupMenu("MenuFuncoes", e.x + 17, e.y + 150);
}

void StocktakeRegister::sortList(int column) {
  int order = form().SortOrder(kList);
  form().SortOrder(kList, column == m_coluna && order == 1 ? 2 : 1);
  form().SortColumn(kList, column);
  m_coluna = column;
}

void StocktakeRegister::openInclude() {
  for (const char* box : {"Ed_CODIPRO", "Ds_DESCRIC", "Ed_QUANTID", "Ed_VALOUNI", "Ed_CODPART"}) form().SetText(box, "");
  form().Enabled("Frm_PROP", form().ComboIndex("Cb_TIPOINV") != 1);
  form().Enabled("Frm_Produto", true);
  form().Enabled("Frm_Dados", false);
  form().Visible("Frm_Item", true);
  form().Enabled("Bt_PesqPro", true);
  buttons({kSalvar, kCancelar}, false);
  m_alterRow = 0;
  form().SetFocus("Ed_CODIPRO");
}

void StocktakeRegister::openAlter() {
  int row = form().ListSelected(kList);
  if (row == 0 || row > form().ListCount(kList)) return;
  form().Enabled("Frm_Dados", false);
  form().Enabled("Frm_Produto", false);
  form().Visible("Frm_Item", true);
  form().Enabled("Frm_PROP", form().ComboIndex("Cb_TIPOINV") != 1);
  form().SetText("Ed_CODIPRO", form().GetCellText(kList, row, 1));
  form().SetText("Ds_DESCRIC", form().GetCellText(kList, row, 2));
  form().SetNumber("Ed_QUANTID", form().GetCellNumber(kList, row, 3));
  form().SetText("Ed_VALOUNI", form().GetCellText(kList, row, 4));
  form().SetText("Ed_CODPART", form().GetCellText(kList, row, 5));
  // Saving and cancelling wait until the editor is closed, as they do for an include.
  buttons({kSalvar, kCancelar}, false);
  m_alterRow = row;
  form().SetFocus("Ed_QUANTID");
}

void StocktakeRegister::confirmItem() {
  if ((m_tipoinv == '1' || m_tipoinv == '2') && isBlank(form().GetText("Ed_CODPART"))) {
    message(kNoOwner, mb::kInformation);
    form().SetFocus("Ed_CODPART");
    return;
  }
  if (isBlank(form().GetText("Ed_CODIPRO"))) {
    message(kNoCode, mb::kInformation);
    form().SetFocus("Ed_CODIPRO");
    return;
  }
  // The records hold no sign: a negative quantity or value is not taken.
  Scaled quantity = form().GetNumber("Ed_QUANTID");
  if (quantity < 0) {
    message(kBadQuantity, mb::kInformation);
    form().SetFocus("Ed_QUANTID");
    return;
  }
  std::string valueText = form().GetText("Ed_VALOUNI");
  if (form().GetNumber("Ed_VALOUNI") < 0) {
    message(kBadValue, mb::kInformation);
    form().SetFocus("Ed_VALOUNI");
    return;
  }
  int64_t value = valueOfEdited(valueText);

  bool include = form().Enabled("Frm_Produto");
  int row = include ? form().ListAddRow(kList, 1, 1) : m_alterRow;
  // The alter editor never changes the row's code (the code box holds only 18 characters).
  if (include) form().SetCellText(kList, row, 1, form().GetText("Ed_CODIPRO"));
  form().SetCellText(kList, row, 2, form().GetText("Ds_DESCRIC"));
  form().SetCellNumber(kList, row, 3, quantity);
  form().SetCellText(kList, row, 4, editValue(value));
  form().SetCellText(kList, row, 5, form().GetText("Ed_CODPART"));
  form().SetCellText(kList, row, 6, "*");
  closeEditor();
}

void StocktakeRegister::closeEditor() {
  form().Enabled("Frm_Dados", true);
  form().Visible("Frm_Item", false);
  form().Enabled("Frm_Produto", false);
  buttons({kSalvar, kCancelar}, true);
  m_alterRow = 0;
  form().SetFocus(kList);
}

void StocktakeRegister::productSearch() {
  LLink link;
  link.blank(llink::TEXTO);
  form().CallProgram("99-Pes_Produtos", "99-Lookups.dll");
  std::string chosen = link.get(llink::TEXTO);
  if (isBlank(chosen)) return;
  form().SetText("Ed_CODIPRO", chosen.substr(0, ProductRecord::kCodeWidth));
  LERPRO();
}

void StocktakeRegister::LERPRO() {
  std::string code = form().GetText("Ed_CODIPRO");
  if (isBlank(code)) {
    form().SetText("Ds_DESCRIC", "");
    return;
  }
  ProductRecord p = ProductRecord::key(code);
  Status st = m_produtn.ReadByKey(p.raw);
  std::string description;
  if (st == "23" || st == "99") {
    description = st == "23" ? kNotThere : kBeingUsed;
    form().SetText("Ed_CODIPRO", "");
  } else {
    description = p.descric();
  }
  form().SetText("Ds_DESCRIC", description);
  m_produtn.UnlockRecord();
}

void StocktakeRegister::EXCITE() {
  if (m_item == 0) return;
  if (message(cp1252("Deseja excluir o item ") + zoned(m_item, 6) + " ?", mb::kYesNoDefaultNo) != mb::kYes) return;
  InventoryRecord inv = InventoryRecord::fresh(m_ano, m_mes, std::string(1, m_tipoinv),
                                               pad(form().GetCellText(kList, m_item, 1), 20),
                                               pad(form().GetCellText(kList, m_item, 5), 20));
  std::string area = inv.raw;
  if (askWhileLocked([&] { return m_inventn.ReadByKey(area); }) == "99") return;
  Status st = m_inventn.DeleteRecord(inv.raw);
  m_inventn.UnlockRecord();
  if (!st.ok()) {
    message("Erro " + st.str() + cp1252(" exclusão INVENTN.VLM"), mb::kStop);
    return;
  }
  form().ListRemoveRow(kList, m_item);
}

void StocktakeRegister::Salvar() {
  frame::ImportTally tally;
  int count = form().ListCount(kList);
  for (int row = 1; row <= count; ++row) {
    if (rtrim(form().GetCellText(kList, row, 6)) != "*") continue;
    InventoryRecord inv = InventoryRecord::fresh(m_ano, m_mes, std::string(1, m_tipoinv),
                                                 pad(form().GetCellText(kList, row, 1), 20),
                                                 pad(form().GetCellText(kList, row, 5), 20));
    Scaled quantity = form().GetCellNumber(kList, row, 3);
    if (quantity < 0 || quantity / 10 >= 10'000'000'000) {
      tally.refuse("com quantidade inválida");
      continue;
    }
    inv.setQuantid(quantity / (kScale / 1000));
    inv.setValouni(valueOfEdited(form().GetCellText(kList, row, 4)));
    inv.setReservaN(std::string(100, '0'));
    tally.count(askWhileLocked([&] { return frame::addOrReplace(m_inventn, inv.raw); }), row);
  }
  m_inventn.UnlockRecord();
  std::set<int> lost;  // every row stays listed until the save is whole
  tally.commit(m_inventn, lost);
  if (!tally.complete()) {
    // Nothing is dropped while rows are not on file: the list stays for another Salvar.
    message(tally.shortfall({.done = "Itens gravados", .fileName = "INVENTN.VLM", .notDone = "Não gravados"}),
            mb::kWarning);
    return;
  }
  LIMPA_TELA();
  HABBOT();
}

void StocktakeRegister::Cancelar() {
  if (form().ListCount(kList) != 0 && message(kCancelQuestion, mb::kYesNoDefaultNo) != mb::kYes) return;
  LIMPA_TELA();
  HABBOT();
}

void StocktakeRegister::Importa() {
  buttons({kInventarios, kImprimir, kImportar, kExportar, kSalvar, kCancelar, kSair}, false);
  form().Visible("Frm_Importa", true);
}

void StocktakeRegister::subProgram(const char* program) {
  if (program) form().CallProgram(program);
  form().Visible("Frm_Importa", false);
  HABBOT();
}

}  // namespace

std::unique_ptr<forms::Program> makeRegister() { return std::make_unique<StocktakeRegister>(); }

}  // namespace vlm::stocktake
