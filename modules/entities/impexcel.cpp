// 05-Entities-Imp-Excel: participants read from the first sheet of a workbook (headings in row 1,
// data from row 2 down to the first row whose column A is blank), listed as read, and written into
// PARTITN (added or replaced). A row whose type or document would give an unusable key is not
// stored; it stays listed and the closing message counts it.

#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/data/datafiles.h"
#include "common/text/text.h"
#include "modules/entities/importing.h"
#include "modules/entities/programs.h"

namespace vlm::entities {
namespace {

namespace mb = forms::mb;

constexpr const char* kList = "Lv_Participantes";
constexpr const char* kSheet = "CmExcel";
const std::string kNothingFound = cp1252("Nenhum registro encontrado !!!");
const std::string kLoading = cp1252("Aguarde, carregando informações ...");
constexpr int kLastRow = 999999;  // rows are counted in six digits

class SheetImport : public frame::ModuleProgram {
 public:
  SheetImport() { trackFocus({"Bt_Conf", "Bt_Sair", "Bt_IMP", "Bt_VOL"}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  void chooseFile();
  void CARREGA();
  void IMPORTA();
  void importButtons(bool on) {
    form().Enabled("Bt_IMP", on);
    form().Enabled("Bt_VOL", on);
  }

  IndexedFile m_partitn{files::PARTITN()};
  std::string m_dialogName;  // the file dialog's name field, kept from one use to the next
  std::string m_fileName;    // the chosen workbook, whole (the display shows its first 200 characters)
  char m_found = ' ';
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
  } else if (e.object == "Bt_Info") form().Visible("Frm_Info", true);
  else if (e.object == "Bt_VOL1") form().Visible("Frm_Info", false);
  else if (e.object == "Bt_Sair") form().CloseForm();
}

void SheetImport::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_partitn, Open::Update)) return;
  form().PanelLeft("Frm_Info", 5);
  form().PanelTop("Frm_Info", 5);
  form().PanelLeft("Frm_Dsp", 206);
  form().PanelTop("Frm_Dsp", 264);
  form().SetFocus(kList);
  frame::listViewStyles(form(), kList);
}

void SheetImport::chooseFile() {
  if (form().OpenFileDialog(m_dialogName, "Abrir", "Arquivos Excel|*.xl*|", 2)) {
    form().SetText("Ds_NOMEARQ", m_dialogName);
    m_fileName = m_dialogName;
  }
}

void SheetImport::CARREGA() {
  if (isBlank(form().GetText("Ds_NOMEARQ")) || isBlank(m_fileName)) return;
  if (!frame::openWorkbook(form(), kSheet, m_fileName)) return;
  frame::showProgress(form(), kLoading);
  form().ListClear(kList);
  m_found = ' ';

  LLink link;
  for (int row = 2;; ++row) {
    link.set(llink::TEXTO, form().SheetCell(kSheet, row, 1));
    if (isBlank(link.get(llink::TEXTO)) || row > kLastRow) {
      form().SheetClose(kSheet);
      break;
    }
    link.set(llink::TEXTO, kLoading + " " + zoned(row, 6));
    form().Caption("Frm_Dsp", link.get(llink::TEXTO).substr(0, kLoading.size() + 7));
    form().Refresh("Frm_Dsp");
    const int n = form().ListAddRow(kList, 1, 1);
    for (int c = 1; c <= 11; ++c) form().SetCellText(kList, n, c, form().SheetCell(kSheet, row, c));
    m_found = '*';
  }

  frame::hideProgress(form());
  // Importar on an empty list would report an import that stored nothing.
  importButtons(m_found == '*');
  if (m_found == ' ') message(kNothingFound, mb::kWarning);
}

void SheetImport::IMPORTA() {
  const ImportTally tally = importList(form(), kList, m_partitn);
  message(tally.message(), tally.complete() ? mb::kInformation : mb::kWarning);
  if (tally.complete()) importButtons(false);
}

}  // namespace

std::unique_ptr<forms::Program> makeSheetImport() { return std::make_unique<SheetImport>(); }

}  // namespace vlm::entities
