// 06-Postings-Imp-Excel: postings read from the first sheet of a workbook (heading in row 1, data
// from row 2 down to the first row whose column A is blank), listed for review, and written into
// MOVIMTN, adding new postings and replacing those of the same key. The closing message tells
// how many rows were stored and why the others were not; those stay in the list.
#include <array>
#include <set>

#include "common/data/datafiles.h"
#include "common/data/postingrecord.h"
#include "common/frame/importing.h"
#include "common/items/items.h"
#include "common/text/numbers.h"
#include "common/text/text.h"
#include "modules/postings/importrow.h"
#include "modules/postings/programs.h"

namespace vlm::postings {
namespace {

namespace mb = forms::mb;

const std::string kNothingFound = cp1252("Nenhum movimento encontrado !!!");
const std::string kLoading = cp1252("Aguarde, carregando informações ...");
constexpr const char* kList = "Lv_Movimentos";

// The closing message: the refusals in the order of the row's checks.
const frame::TallyWords kTallyWords{
    .done = "Movimentos importados",
    .fileName = "MOVIMTN.VLM",
    .reasons = {"com data inválida", "com data de finalização da OP inválida", "com quantidade inválida"}};

std::string_view refusalText(Refusal r) {
  switch (r) {
    case Refusal::Date: return kTallyWords.reasons[0];
    case Refusal::EndDate: return kTallyWords.reasons[1];
    default: return kTallyWords.reasons[2];
  }
}

frame::SheetImportSetup importSetup() { return {.list = kList, .tellUnreadable = true}; }

class SheetImport : public frame::SheetImportProgram {
 public:
  SheetImport() : SheetImportProgram(importSetup()) {}

 protected:
  void ABRAR() override;
  void CARREGA() override;
  void IMPORTA() override;

 private:
  IndexedFile m_movimtn{files::MOVIMTN()};
};

void SheetImport::ABRAR() {
  if (!openParams() || !openFile(m_movimtn, Open::Update)) return;
  form().PanelLeft(kFormatPanel, 27);
  form().PanelTop(kFormatPanel, 12);
  form().PanelLeft(frame::kProgressPanel, 206);
  form().PanelTop(frame::kProgressPanel, 264);
  form().SetFocus(kList);
  frame::listViewStyles(form(), kList);
}

void SheetImport::CARREGA() {
  if (!startLoad(kLoading)) return;
  bool found = false;

  LLink link;
  for (int row = 2;; ++row) {
    const std::string type = form().SheetCell(kSheet, row, 1);
    link.set(llink::TEXTO, type);
    if (isBlank(link.get(llink::TEXTO))) break;
    const int n = form().ListAddRow(kList, 1, 1);
    form().SetCellText(kList, n, 1, type);
    for (int c = 2; c <= 5; ++c) form().SetCellText(kList, n, c, form().SheetCell(kSheet, row, c));
    const Scaled quantity = form().SheetCellValue(kSheet, row, 6);
    const std::string shown = form().SheetCell(kSheet, row, 6);
    // A text that is no number keeps its text, so the list shows it and the import refuses it.
    if (quantity == 0 && !isBlank(shown) && !parseNumber(shown)) form().SetCellText(kList, n, 6, shown);
    else form().SetCellNumber(kList, n, 6, quantity);
    form().SetCellText(kList, n, 7, form().SheetCell(kSheet, row, 7));
    found = true;
  }
  form().SheetClose(kSheet);

  endLoad(found, kNothingFound);
}

void SheetImport::IMPORTA() {
  const int count = form().ListCount(kList);
  frame::ImportTally tally;
  std::set<int> kept;  // rows not stored, which stay listed
  for (int row = 1; row <= count; ++row) {
    std::array<std::string, 7> cells;
    for (int c = 1; c <= 7; ++c) cells[size_t(c - 1)] = form().GetCellText(kList, row, c);
    const ImportRow r = postingFromCells(cells, form().GetCellNumber(kList, row, 6));
    if (r.refusal != Refusal::None) {
      tally.refuse(refusalText(r.refusal));
      kept.insert(row);
      continue;
    }
    const Status st = frame::addOrReplace(m_movimtn, r.record.raw);
    tally.count(st, row);
    if (!st.ok()) kept.insert(row);
  }
  m_movimtn.UnlockRecord();
  tally.commit(m_movimtn, kept);
  endImport(tally.message("Movimentos importados com sucesso !!!", kTallyWords), tally.style(), kept);
}

}  // namespace

std::unique_ptr<forms::Program> makeSheetImport() { return std::make_unique<SheetImport>(); }

forms::ControlNames sheetImportControls() { return frame::SheetImportProgram::controlsOf(importSetup()); }

}  // namespace vlm::postings
