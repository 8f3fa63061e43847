// 08-Stocktake-Imp-Excel: monthly balances read from the first sheet of a workbook (headings in
// row 1, data from row 2 up to the first row without a month), listed, and written into INVENTN,
// asking before a stored balance is replaced. Rows that cannot be stored whole are set aside in
// Lv_Erros with the reason.
#include <set>

#include "common/data/datafiles.h"
#include "common/data/inventoryrecord.h"
#include "common/frame/frame.h"
#include "common/frame/importing.h"
#include "common/text/text.h"
#include "modules/stocktake/programs.h"
#include "modules/stocktake/sheetrows.h"
#include "modules/stocktake/stocktake.h"

namespace vlm::stocktake {
namespace {

namespace mb = forms::mb;

const std::string kRefusedTitle = cp1252("Produtos que NÃO Foram Importados");
// Kept without cp1252, unlike the title above, because CARREGA converts every problem text when it
// fills the cell.
const std::string kValueProblem = "com valor unitário inválido";
constexpr const char* kList = "Lv_Produtos";
constexpr const char* kRefusedCaption = "CmStatic1";  // the caption over the rows set aside
// The last sheet row that is loaded; CARREGA has the filled rows after it counted, and IMPORTA
// reports them through the tally.
constexpr int kLastRow = 999999;

// Shared by the constructor and sheetImportControls, so that the program and its list of controls
// rest on the same setup.
frame::SheetImportSetup importSetup() { return {.list = kList, .errorPanel = true}; }

// CARREGA fills the two lists from the sheet, and IMPORTA works from Lv_Produtos alone, with the
// sheet already closed.
class SheetImport : public frame::SheetImportProgram {
 public:
  SheetImport() : SheetImportProgram(importSetup()) {}

 protected:
  void ABRAR() override;
  void CARREGA() override;
  void IMPORTA() override;

 private:
  void listStyles(const char* list);
  // Stores one row: false when the user gave up at a locked record or the file refused it.
  Status storeRow(const InventoryRow& r, bool& declined);

  IndexedFile m_inventn{files::INVENTN()};
  std::string m_lengthTitle;  // the refused rows' heading when only long codes were refused
};

void SheetImport::listStyles(const char* list) {
  form().SetFocus(list);
  frame::listViewStyles(form(), list);
}

// The caption is saved first because CARREGA overwrites it. Lv_Erros gets its styles before its
// panel is hidden, and Lv_Produtos comes last so that it ends up with the focus.
void SheetImport::ABRAR() {
  m_lengthTitle = form().Caption(kRefusedCaption);
  listStyles(kErrorList);
  if (!openParams()) return;
  if (!openFile(m_inventn, Open::Update)) return;
  form().Visible(kErrorPanel, false);
  form().PanelLeft(kFormatPanel, 11);
  form().PanelTop(kFormatPanel, 12);
  form().PanelLeft(kErrorPanel, 11);
  form().PanelTop(kErrorPanel, 12);
  form().PanelLeft(frame::kProgressPanel, 206);
  form().PanelTop(frame::kProgressPanel, 264);
  listStyles(kList);
}

void SheetImport::CARREGA() {
  if (!startLoad(kLoadingInfo)) return;
  bool listed = false, onlyLength = true;

  for (int row = 2;; ++row) {
    // Tested before the limit: if the data ends exactly at row 999999, row 1000000 is blank and
    // nothing is counted as left out.
    if (isBlank(form().SheetCell(kSheet, row, 1))) break;
    if (row > kLastRow) {
      countRowsLeftOut(kLastRow, [](const std::string& a) { return isBlank(a); });
      break;
    }
    std::array<std::string, 8> cells;
    // Column 6, the unit value, is skipped here because it is read as a value just below, not as
    // text.
    for (int c = 1; c <= 8; ++c)
      if (c != 6) cells[size_t(c - 1)] = form().SheetCell(kSheet, row, c);
    std::optional<std::string> value = editedSheetValue(form().SheetCellValue(kSheet, row, 6));
    cells[5] = value.value_or("");
    InventoryRow r = readInventoryRow(cells);
    // A problem found by readInventoryRow keeps its place; the bad value is given as the reason
    // only when there is no other.
    if (!value && r.problem.empty()) r.problem = kValueProblem;
    if (!r.problem.empty()) {
      int e = form().ListAddRow(kErrorList, 1, 1);
      form().SetCellNumber(kErrorList, e, 1, Scaled{row} * kScale);
      form().SetCellText(kErrorList, e, 2, cells[2]);
      form().SetCellText(kErrorList, e, 3, cells[3]);
      form().SetCellText(kErrorList, e, 4, cp1252(r.problem));
      // One row refused for another reason is enough to clear this, and then the general title
      // replaces the caption about long codes.
      onlyLength &= r.codeTooLong;
      continue;
    }
    int n = form().ListAddRow(kList, 1, 1);
    // The list holds the texts, not the parsed row, so that IMPORTA can pass them to
    // readInventoryRow again.
    for (int c = 1; c <= 8; ++c) form().SetCellText(kList, n, c, cells[size_t(c - 1)]);
    listed = true;
  }
  form().SheetClose(kSheet);

  form().Caption(kRefusedCaption, onlyLength ? m_lengthTitle : kRefusedTitle);
  endLoad(listed, kNothingFound);
}

// Looks the key up, asks before replacing, then writes. The record is built from the row alone, so
// nothing of a stored balance is merged into the new one.
Status SheetImport::storeRow(const InventoryRow& r, bool& declined) {
  data::InventoryRecord inv = data::InventoryRecord::fresh(r.ano, r.mes, r.tipo, r.codipro, r.codpart);
  // The lookup reads into a copy; reading into inv.raw would put the stored balance over the new
  // record.
  std::string area = inv.raw;
  Status read = askWhileLocked([&] { return m_inventn.ReadByKey(area); });
  if (read.locked()) return read;
  // A new key skips the question and goes straight to the writing.
  if (!read.notFound()) {
    if (!read.ok()) return read;
    std::string text = "Produto " + inv.codipro() + cp1252(" já inventariado. Deseja sobrepor informação ?");
    if (message(text, mb::kYesNoDefaultNo) == mb::kNo) {
      m_inventn.UnlockRecord();
      declined = true;
      // "00" is a good status though nothing was written, so the caller has to look at declined
      // before counting it.
      return "00";
    }
  }
  inv.setQuantid(r.quantid);
  inv.setValouni(r.valouni);
  inv.setReservaN(std::string(data::InventoryRecord::RESERVAN.width, '0'));
  // Serves both cases, the new key and the confirmed replacement.
  Status st = frame::addOrReplace(m_inventn, inv.raw);
  m_inventn.UnlockRecord();
  return st;
}

// Each listed row ends as refused, declined, stored or kept. The numbers in kept are rows of
// Lv_Produtos, so no row may be removed before endImport has used them.
void SheetImport::IMPORTA() {
  frame::ImportTally tally;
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
    // The user's No is neither a success nor a failure: the row is not tallied and not kept.
    if (declined) continue;
    tally.count(st, row);
    if (!st.ok()) kept.insert(row);
  }
  // Comes before the message is composed, so that the text also reflects how the commit went.
  tally.commit(m_inventn, kept);
  refuseRowsLeftOut(tally);
  const frame::TallyWords words{.done = "Inventários importados", .fileName = "INVENTN.VLM"};
  endImport(tally.message("Inventários importados com sucesso !!!", words), tally.style(), kept);
}

}  // namespace

std::unique_ptr<forms::Program> makeSheetImport() { return std::make_unique<SheetImport>(); }

forms::ControlNames sheetImportControls() {
  forms::ControlNames names = frame::SheetImportProgram::controlsOf(importSetup());
  // The caption is added here because this class uses it beyond the controls that the common setup
  // names.
  names.insert(names.end(), {kRefusedCaption});
  return names;
}

}  // namespace vlm::stocktake
