// 02-Items-Imp-Excel: products read from the first sheet of a workbook (heading in row 1, data
// from row 2 up to the first row without a code), listed, and written into PRODUTN. Rows the
// import cannot take whole (a code over 20 characters, values that do not fit) are set aside in
// Lv_Erros with the reason.
#include <set>

#include "common/data/datafiles.h"
#include "common/data/productrecord.h"
#include "common/frame/importing.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/items/importing.h"
#include "modules/items/programs.h"
#include "modules/items/progress.h"
#include "modules/items/sheetrow.h"

namespace vlm::items {
namespace {

namespace mb = forms::mb;

const std::string kNothingFound = cp1252("Nenhum produto encontrado !!!");
const std::string kLoading = cp1252("Aguarde, carregando informações ...");
const std::string kRejectedTitle = cp1252("Produtos que NÃO Foram Importados");
constexpr int kLastRow = 999999;

// The controls of the form (02-Items-Imp-Excel.ui) the program names, besides the frame's.
constexpr const char* kList = "Lv_Produtos";
constexpr const char* kRejectedCaption = "CmStatic2";  // the caption over the rows set aside

frame::SheetImportSetup importSetup() { return {.list = kList, .errorPanel = true, .tellUnreadable = true}; }

class SheetImport : public frame::SheetImportProgram {
 public:
  SheetImport() : SheetImportProgram(importSetup()) {}

 protected:
  void ABRAR() override;
  void CARREGA() override;
  void IMPORTA() override;

 private:
  void listStyles(const char* list);

  IndexedFile m_produtn{files::PRODUTN()};
  std::string m_rejectedTitle;
  char m_listed = ' ';
};

void SheetImport::listStyles(const char* list) {
  form().SetFocus(list);
  frame::listViewStyles(form(), list);
}

void SheetImport::ABRAR() {
  m_rejectedTitle = form().Caption(kRejectedCaption);
  listStyles(kErrorList);
  if (!openParams()) return;
  if (!openFile(m_produtn, Open::Update)) return;
  form().Visible(kErrorPanel, false);
  form().PanelLeft(kErrorPanel, 23);
  form().PanelTop(kErrorPanel, 10);
  form().PanelLeft(kFormatPanel, 23);
  form().PanelTop(kFormatPanel, 10);
  form().PanelLeft(frame::kProgressPanel, 206);
  form().PanelTop(frame::kProgressPanel, 264);
  listStyles(kList);
}

void SheetImport::CARREGA() {
  if (!startLoad(kLoading)) return;
  m_listed = ' ';
  bool onlyLength = true;

  LLink link;
  Progress progress;
  for (int row = 2;; ++row) {
    std::string code = form().SheetCell(kSheet, row, 1);
    link.set(llink::TEXTO, code);
    if (isBlank(code) || row > kLastRow) {
      if (row > kLastRow) countRowsLeftOut(kLastRow, [](const std::string& a) { return isBlank(a); });
      form().SheetClose(kSheet);
      break;
    }
    // The progress text is made only when the panel is repainted: no row is slowed by it.
    if (progress.due()) {
      link.set(llink::TEXTO, kLoading + " " + zoned(row, 6));
      form().Caption(frame::kProgressPanel, link.get(llink::TEXTO).substr(0, 42));
      form().Refresh(frame::kProgressPanel);
    }

    SheetCells cells;
    cells.text[0] = code;
    cells.text[1] = form().SheetCell(kSheet, row, 2);
    cells.text[2] = form().SheetCell(kSheet, row, 3);
    for (int c = 3; c < 7; ++c) cells.value[c] = form().SheetCellValue(kSheet, row, c + 1);
    // The text of a number column counts only where the value does not tell all: a cell holding
    // text, the percent sign of a rate, the digits of a CEST.
    if (cells.value[3] == 0) cells.text[3] = form().SheetCell(kSheet, row, 4);
    cells.text[4] = form().SheetCell(kSheet, row, 5);
    if (cells.value[5] == 0) cells.text[5] = form().SheetCell(kSheet, row, 6);
    cells.text[6] = form().SheetCell(kSheet, row, 7);
    SheetRow r = readSheetRow(cells);
    if (r.refused) {
      int e = form().ListAddRow(kErrorList, 1, 1);
      form().SetCellNumber(kErrorList, e, 1, Scaled{row} * kScale);
      form().SetCellText(kErrorList, e, 2, r.cells[0]);
      form().SetCellText(kErrorList, e, 3, r.cells[1]);
      form().SetCellText(kErrorList, e, 4, r.reason);
      onlyLength &= r.codeTooLong;
      continue;
    }
    const auto& c = r.cells;
    form().ListAddRow(kList, {c[0], c[1], c[2], c[3], c[4], c[5], c[6]});
    m_listed = '*';
  }

  form().Caption(kRejectedCaption, onlyLength ? m_rejectedTitle : kRejectedTitle);
  endLoad(m_listed == '*', kNothingFound);
}

void SheetImport::IMPORTA() {
  int count = form().ListCount(kList);
  frame::ImportTally tally;
  std::set<int> kept;
  for (int row = 1; row <= count; ++row) {
    auto cell = [&](int column, size_t width) { return pad(form().GetCellText(kList, row, column), width); };
    std::string code = cell(1, 20);
    if (isBlank(code)) {
      tally.refuse("sem código");
      continue;
    }
    data::ProductRecord r = data::ProductRecord::imported(code);
    r.setDescric(cell(2, 40));
    r.setUnidade(cell(3, 2));
    r.setTipoprod(zoned(form().GetCellNumber(kList, row, 6) / kScale % 100, 2));
    std::string ncm = cell(4, 10), icms = cell(5, 5);
    r.setCodincm(zonedValue(ncm.substr(0, 4) + ncm.substr(5, 2) + ncm.substr(8, 2)));
    r.setAliqicm(zonedValue(icms.substr(0, 2) + icms.substr(3, 2)));
    r.setCodcest(cell(7, 7));
    Status st = frame::addOrReplace(m_produtn, r.raw);
    tally.count(st, row);
    if (!st.ok()) kept.insert(row);
  }
  // What was stored leaves the list; what was not stays, so Importar can try it again.
  tally.commit(m_produtn, kept);
  refuseRowsLeftOut(tally);
  endImport(tally.message(kImported, kTallyWords), tally.style(), kept);
}

}  // namespace

std::unique_ptr<forms::Program> makeSheetImport() { return std::make_unique<SheetImport>(); }

forms::ControlNames sheetImportControls() {
  forms::ControlNames names = frame::SheetImportProgram::controlsOf(importSetup());
  names.insert(names.end(), {kRejectedCaption});
  return names;
}

}  // namespace vlm::items
