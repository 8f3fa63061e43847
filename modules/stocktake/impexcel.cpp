// 08-Stocktake-Imp-Excel: monthly balances read from the first sheet of a workbook (headings in
// row 1, data from row 2 up to the first row without a month), listed, and written into INVENTN,
// asking before a stored balance is replaced. Rows that cannot be stored whole are set aside in
// Lv_Erros with the reason.
#include <set>

#include "common/frame/frame.h"
#include "common/data/datafiles.h"
#include "common/text/text.h"
#include "common/data/inventoryrecord.h"
#include "modules/stocktake/programs.h"
#include "modules/stocktake/sheetrows.h"
#include "modules/stocktake/stocktake.h"

namespace vlm::stocktake {
namespace {

namespace mb = forms::mb;

const std::string kNotFound = cp1252("Planilha não encontrada !!!");
const std::string kImported = cp1252("Inventários importados com sucesso !!!");
const std::string kRefusedTitle = cp1252("Produtos que NÃO Foram Importados");
const std::string kValueProblem = "com valor unitário inválido";
constexpr const char* kList = "Lv_Produtos";
constexpr const char* kErrors = "Lv_Erros";
constexpr int kLastRow = 999999;

class SheetImport : public frame::ModuleProgram {
 public:
  SheetImport() { trackFocus({"Bt_Conf", "Bt_Sair", "Bt_IMP", "Bt_VOL"}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  void listStyles(const char* list);
  void chooseFile();
  void CARREGA();
  void IMPORTA();
  // Stores one row: false when the user gave up at a locked record or the file refused it.
  Status storeRow(const InventoryRow& r, bool& declined);
  void importButtons(bool on) {
    // The focus leaves a button before it is disabled, so that it does not pass on to "..."
    // (whose focus blanks the chosen file).
    std::string focus = form().GetFocus();
    if (!on && (focus == "Bt_IMP" || focus == "Bt_VOL")) form().SetFocus(kList);
    form().Enabled("Bt_IMP", on);
    form().Enabled("Bt_VOL", on);
  }

  IndexedFile m_inventn{files::INVENTN()};
  std::string m_dialogName;  // the file dialog's name, kept from one use to the next
  std::string m_fileName;    // the chosen workbook, whole
  std::string m_lengthTitle;  // the refused rows' heading when only long codes were refused
};

void SheetImport::handle(forms::Event& e) {
  if (e.is("Bt_Pesq", "GotFocus")) {
    form().SetText("Ds_NOMEARQ", "");
    m_fileName.clear();
  }
  if (e.name != "Click") return;
  if (e.object == "Bt_Pesq") chooseFile();
  else if (e.object == "Bt_Conf") CARREGA();
  else if (e.object == "Bt_IMP") IMPORTA();
  else if (e.object == "Bt_VOL") {
    importButtons(false);
    form().ListClear(kList);
  } else if (e.object == "Bt_Sair") form().CloseForm();
  else if (e.object == "Bt_Info") {
    form().Visible("Frm_Erro", false);
    form().Visible("Frm_Info", true);
  } else if (e.object == "Bt_VOL1") form().Visible("Frm_Info", false);
  else if (e.object == "Bt_VOL2") form().Visible("Frm_Erro", false);
}

void SheetImport::listStyles(const char* list) {
  form().SetFocus(list);
  frame::listViewStyles(form(), list);
}

void SheetImport::ABRAR() {
  m_lengthTitle = form().Caption("CmStatic1");
  listStyles(kErrors);
  if (!openParams()) return;
  if (!openFile(m_inventn, Open::Update)) return;
  form().Visible("Frm_Erro", false);
  form().PanelLeft("Frm_Info", 11);
  form().PanelTop("Frm_Info", 12);
  form().PanelLeft("Frm_Erro", 11);
  form().PanelTop("Frm_Erro", 12);
  form().PanelLeft("Frm_Dsp", 206);
  form().PanelTop("Frm_Dsp", 264);
  listStyles(kList);
}

void SheetImport::chooseFile() {
  form().Visible("Frm_Erro", false);
  if (form().OpenFileDialog(m_dialogName, "Abrir", "Arquivos Excel|*.xl*|", 2)) {
    form().SetText("Ds_NOMEARQ", m_dialogName);
    m_fileName = m_dialogName;
  }
}

void SheetImport::CARREGA() {
  form().Visible("Frm_Erro", false);
  if (isBlank(form().GetText("Ds_NOMEARQ")) || isBlank(m_fileName)) return;
  if (form().SheetOpen("CmExcel", m_fileName, 1) < 0) {
    message(kNotFound, mb::kWarning);
    return;
  }
  frame::showProgress(form(), kLoadingInfo);
  form().ListClear(kList);
  form().ListClear(kErrors);
  bool listed = false, onlyLength = true;

  for (int row = 2; row <= kLastRow; ++row) {
    if (isBlank(form().SheetCell("CmExcel", row, 1))) break;
    std::array<std::string, 8> cells;
    for (int c = 1; c <= 8; ++c)
      if (c != 6) cells[size_t(c - 1)] = form().SheetCell("CmExcel", row, c);
    std::optional<std::string> value = editedSheetValue(form().SheetCellValue("CmExcel", row, 6));
    cells[5] = value.value_or("");
    InventoryRow r = readInventoryRow(cells);
    if (!value && r.problem.empty()) r.problem = kValueProblem;
    if (!r.problem.empty()) {
      int e = form().ListAddRow(kErrors, 1, 1);
      form().SetCellNumber(kErrors, e, 1, Scaled{row} * kScale);
      form().SetCellText(kErrors, e, 2, cells[2]);
      form().SetCellText(kErrors, e, 3, cells[3]);
      form().SetCellText(kErrors, e, 4, cp1252(r.problem));
      onlyLength &= r.codeTooLong;
      continue;
    }
    int n = form().ListAddRow(kList, 1, 1);
    for (int c = 1; c <= 8; ++c) form().SetCellText(kList, n, c, cells[size_t(c - 1)]);
    listed = true;
  }
  form().SheetClose("CmExcel");

  frame::hideProgress(form());
  form().Caption("CmStatic1", onlyLength ? m_lengthTitle : kRefusedTitle);
  // The rows set aside are shown whenever there are any, so a sheet refused whole says why.
  bool refused = form().ListCount(kErrors) != 0;
  if (!listed) {
    importButtons(false);
    message(kNothingFound, mb::kWarning);
  } else {
    importButtons(true);
  }
  if (refused) form().Visible("Frm_Erro", true);
}

Status SheetImport::storeRow(const InventoryRow& r, bool& declined) {
  InventoryRecord inv = InventoryRecord::fresh(r.ano, r.mes, r.tipo, r.codipro, r.codpart);
  std::string area = inv.raw;
  Status read = askWhileLocked([&] { return m_inventn.ReadByKey(area); });
  if (read == "99") return read;
  if (!(read == "23")) {
    if (!read.ok()) return read;
    std::string text = "Produto " + inv.codipro() + cp1252(" já inventariado. Deseja sobrepor informação ?");
    if (message(text, mb::kYesNoDefaultNo) == mb::kNo) {
      m_inventn.UnlockRecord();
      declined = true;
      return "00";
    }
  }
  inv.setQuantid(r.quantid);
  inv.setValouni(r.valouni);
  inv.setReservaN(std::string(100, '0'));
  Status st = addOrReplace(m_inventn, inv.raw);
  m_inventn.UnlockRecord();
  return st;
}

void SheetImport::IMPORTA() {
  ImportTally tally;
  std::set<int> kept;  // rows not stored for a reason a later try may overcome
  int count = form().ListCount(kList);
  for (int row = 1; row <= count; ++row) {
    std::array<std::string, 8> cells;
    for (int c = 1; c <= 8; ++c) cells[size_t(c - 1)] = form().GetCellText(kList, row, c);
    InventoryRow r = readInventoryRow(cells);
    if (!r.problem.empty()) {
      tally.refuse(r.problem);
      continue;
    }
    bool declined = false;
    Status st = storeRow(r, declined);
    if (declined) continue;
    tally.count(st);
    if (!st.ok()) kept.insert(row);
  }
  frame::hideProgress(form());
  if (tally.complete())
    message(kImported, mb::kInformation);
  else
    message(tally.shortfall("Inventários importados", "Não importados", "INVENTN.VLM"), mb::kWarning);
  if (kept.empty()) {
    importButtons(false);
    form().ListClear(kList);
  } else {
    for (int row = count; row >= 1; --row)
      if (!kept.count(row)) form().ListRemoveRow(kList, row);
  }
}

}  // namespace

std::unique_ptr<forms::Program> makeSheetImport() { return std::make_unique<SheetImport>(); }

}  // namespace vlm::stocktake
