// 05-Entities-Imp-Excel: participants read from the first sheet of a workbook (headings in row 1,
// data from row 2 down to the first row whose column A is blank), listed as read, and written into
// PARTITN (added or replaced). A row whose type or document would give an unusable key is not
// stored; it stays listed and the closing message counts it.

#include "common/data/datafiles.h"
#include "common/frame/importing.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/entities/importing.h"
#include "modules/entities/programs.h"

namespace vlm::entities {
namespace {

namespace mb = forms::mb;

constexpr const char* kList = "Lv_Participantes";
const std::string kNothingFound = cp1252("Nenhum registro encontrado !!!");
const std::string kLoading = cp1252("Aguarde, carregando informações ...");
constexpr int kLastRow = 999999;  // rows are counted in six digits

// The end of the data: column A blank as far as L-LINK-TEXTO holds it.
bool columnAEnds(const std::string& a) {
  LLink link;
  link.set(llink::TEXTO, a);
  return isBlank(link.get(llink::TEXTO));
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
  IndexedFile m_partitn{files::PARTITN()};
  char m_found = ' ';
};

void SheetImport::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_partitn, Open::Update)) return;
  form().PanelLeft(kFormatPanel, 5);
  form().PanelTop(kFormatPanel, 5);
  form().PanelLeft(frame::kProgressPanel, 206);
  form().PanelTop(frame::kProgressPanel, 264);
  form().SetFocus(kList);
  frame::listViewStyles(form(), kList);
}

void SheetImport::CARREGA() {
  if (!startLoad(kLoading)) return;
  m_found = ' ';

  LLink link;
  for (int row = 2;; ++row) {
    link.set(llink::TEXTO, form().SheetCell(kSheet, row, 1));
    if (isBlank(link.get(llink::TEXTO)) || row > kLastRow) {
      if (row > kLastRow) countRowsLeftOut(kLastRow, columnAEnds);
      form().SheetClose(kSheet);
      break;
    }
    link.set(llink::TEXTO, kLoading + " " + zoned(row, 6));
    form().Caption(frame::kProgressPanel, link.get(llink::TEXTO).substr(0, kLoading.size() + 7));
    form().Refresh(frame::kProgressPanel);
    const int n = form().ListAddRow(kList, 1, 1);
    for (int c = 1; c <= 11; ++c) form().SetCellText(kList, n, c, form().SheetCell(kSheet, row, c));
    m_found = '*';
  }

  endLoad(m_found == '*', kNothingFound);
}

void SheetImport::IMPORTA() {
  std::set<int> kept;
  frame::ImportTally tally = importList(form(), kList, m_partitn, kept);
  refuseRowsLeftOut(tally);
  endImport(tally.message(kImported, kTallyWords), tally.style(), kept);
}

}  // namespace

std::unique_ptr<forms::Program> makeSheetImport() { return std::make_unique<SheetImport>(); }

forms::ControlNames sheetImportControls() { return frame::SheetImportProgram::controlsOf(importSetup()); }

}  // namespace vlm::entities
