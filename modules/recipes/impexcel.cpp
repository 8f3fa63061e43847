// 04-Recipes-Imp-Excel: components read from the first sheet of a workbook, one a row (product,
// component, quantity, loss; heading in row 1, data from row 2 up to the first row without a
// product), listed, and added to the structures of ESTRUTN in the order of the rows.
#include <optional>
#include <set>

#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/recipes/importing.h"
#include "modules/recipes/programs.h"

namespace vlm::recipes {
namespace {

namespace mb = forms::mb;

const std::string kNothingFound = cp1252("Nenhum produto encontrado !!!");
const std::string kLoading = cp1252("Aguarde, carregando informações ...");
constexpr const char* kList = "Lv_Produtos";
constexpr const char* kQuantityMask = "Z.ZZZ.ZZ9,999999";
constexpr int kLastRow = 999999;
// 7 integer and 6 decimal digits: the largest quantity a slot holds, plus one.
constexpr int64_t kQuantityLimit = 10000000000000LL;
constexpr Scaled kLossLimit = 99 * kScale + 9900;  // 99,99

// The end of the data: column A blank as far as L-LINK-TEXTO holds it.
bool columnAEnds(const std::string& a) {
  LLink link;
  link.set(llink::TEXTO, a);
  return isBlank(link.get(llink::TEXTO));
}

// The list text of a sheet quantity, sign and all: one that does not fit a slot shows its "-" or
// its "*" (every digit place), so the import refuses it instead of storing it cut.
std::string quantityText(Scaled q) {
  const Scaled limit = kQuantityLimit / 100;
  if (q >= limit || q <= -limit) return editNumber(kQuantityLimit, 6, kQuantityMask);
  return editNumber(q * 100, 6, kQuantityMask);
}

frame::SheetImportSetup importSetup() { return {.list = kList}; }

class SheetImport : public frame::SheetImportProgram {
 public:
  SheetImport() : SheetImportProgram(importSetup()) {}

 protected:
  void ABRAR() override;
  void CARREGA() override;
  void IMPORTA() override;

 private:
  IndexedFile m_estrutn{files::ESTRUTN()};
};

void SheetImport::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_estrutn, Open::Update)) return;
  form().PanelLeft(kFormatPanel, 27);
  form().PanelTop(kFormatPanel, 12);
  form().PanelLeft(frame::kProgressPanel, 206);
  form().PanelTop(frame::kProgressPanel, 264);
  form().SetFocus(kList);
  frame::listViewStyles(form(), kList);
}

void SheetImport::CARREGA() {
  if (!startLoad(kLoading)) return;
  bool listed = false;
  LLink link;
  for (int row = 2;; ++row) {
    link.set(llink::TEXTO, form().SheetCell(kSheet, row, 1));
    if (isBlank(link.get(llink::TEXTO)) || row > kLastRow) {
      if (row > kLastRow) countRowsLeftOut(kLastRow, columnAEnds);
      form().SheetClose(kSheet);
      break;
    }
    link.set(llink::TEXTO, kLoading + " " + zoned(row, 6));
    form().Caption(frame::kProgressPanel, link.get(llink::TEXTO).substr(0, 42));
    form().Refresh(frame::kProgressPanel);
    const int n = form().ListAddRow(kList, 1, 1);
    form().SetCellText(kList, n, 1, form().SheetCell(kSheet, row, 1));
    form().SetCellText(kList, n, 2, form().SheetCell(kSheet, row, 2));
    form().SetCellText(kList, n, 3, quantityText(form().SheetCellValue(kSheet, row, 3)));
    form().SetCellText(kList, n, 4, form().SheetCell(kSheet, row, 4));
    listed = true;
  }
  endLoad(listed, kNothingFound);
}

void SheetImport::IMPORTA() {
  frame::ImportTally tally;
  StructureStore store(form(), m_estrutn);
  const int rows = form().ListCount(kList);
  std::set<int> kept;  // rows that another try may store (a lock, a file failure)
  for (int row = 1; row <= rows; ++row) {
    const std::string key = pad(form().GetCellText(kList, row, 1), data::StructureRecord::kCodeWidth);
    const std::string component = pad(form().GetCellText(kList, row, 2), data::StructureRecord::CODIPRS.width);
    if (isBlank(key) || isBlank(component)) {
      tally.refuse(kNoCode);
      continue;
    }
    const std::string quantity = pad(form().GetCellText(kList, row, 3), 16);
    const std::string lossText = form().GetCellText(kList, row, 4);
    const std::optional<Scaled> loss = isBlank(lossText) ? std::optional<Scaled>(0) : parseNumber(lossText);
    if (quantity.find_first_of("-*") != std::string::npos || !loss || *loss < 0 || *loss > kLossLimit) {
      tally.refuse(kOutOfRange);
      continue;
    }
    const int64_t quantid = deEdit(quantity, 7, 6);
    if (quantid >= kQuantityLimit) {
      tally.refuse(kOutOfRange);
      continue;
    }
    const auto a = store.addComponent(key, component, quantid, *loss / 100, tally, row);
    if (a == StructureStore::Added::Locked || a == StructureStore::Added::Failed) kept.insert(row);
  }
  tally.commit(m_estrutn, kept);
  refuseRowsLeftOut(tally);
  // What was stored, or can never be, leaves the list; the rest stays for Importar to try again.
  endImport(tally.message(kImported, kTallyWords), tally.style(), kept);
}

}  // namespace

std::unique_ptr<forms::Program> makeSheetImport() { return std::make_unique<SheetImport>(); }

forms::ControlNames sheetImportControls() { return frame::SheetImportProgram::controlsOf(importSetup()); }

}  // namespace vlm::recipes
