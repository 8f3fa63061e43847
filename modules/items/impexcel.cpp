// 02-Items-Imp-Excel: products read from the first sheet of a workbook (heading in row 1, data
// from row 2 up to the first row without a code), listed, and written into PRODUTN. Rows the
// import cannot take whole (a code over 20 characters, values that do not fit) are set aside in
// Lv_Erros with the reason.
#include <filesystem>
#include <set>

#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/data/datafiles.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "common/data/productrecord.h"
#include "modules/items/progress.h"
#include "modules/items/programs.h"
#include "modules/items/sheetrow.h"
#include "modules/items/storing.h"

namespace vlm::items {
namespace {

namespace mb = forms::mb;

const std::string kNotFound = cp1252("Planilha não encontrada !!!");
const std::string kNotAWorkbook = cp1252("Planilha danificada ou em formato não reconhecido !!!");
const std::string kNothingFound = cp1252("Nenhum produto encontrado !!!");
const std::string kLoading = cp1252("Aguarde, carregando informações ...");
const std::string kRejectedTitle = cp1252("Produtos que NÃO Foram Importados");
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
  void importButtons(bool on) {
    form().Enabled("Bt_IMP", on);
    form().Enabled("Bt_VOL", on);
  }

  IndexedFile m_produtn{files::PRODUTN()};
  std::string m_dialogName;  // the file dialog's name field, kept from one use to the next
  std::string m_fileName;    // the chosen workbook, whole (the display shows its first 200 characters)
  std::string m_rejectedTitle;
  char m_listed = ' ';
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
    form().ListClear("Lv_Produtos");
  } else if (e.object == "Bt_Sair") form().CloseForm();
  else if (e.object == "Bt_Info") {
    form().Visible("Frm_Erro", false);
    form().Visible("Frm_Info", true);
  } else if (e.object == "Bt_VOL1") form().Visible("Frm_Info", false);
  else if (e.object == "Bt_VOL2") form().Visible("Frm_Erro", false);
}

void SheetImport::listStyles(const char* list) {
  form().SetFocus(list);
  for (int style : {forms::lvs::kFullRowSelect, forms::lvs::kGridLines, forms::lvs::kOneClickActivate})
    form().SendMessageA(list, forms::lvs::kSetExtendedListViewStyle, style, style);
}

void SheetImport::ABRAR() {
  m_rejectedTitle = form().Caption("CmStatic2");
  listStyles("Lv_Erros");
  if (!openParams()) return;
  if (!openFile(m_produtn, Open::Update)) return;
  form().Visible("Frm_Erro", false);
  form().PanelLeft("Frm_Erro", 23);
  form().PanelTop("Frm_Erro", 10);
  form().PanelLeft("Frm_Info", 23);
  form().PanelTop("Frm_Info", 10);
  form().PanelLeft("Frm_Dsp", 206);
  form().PanelTop("Frm_Dsp", 264);
  listStyles("Lv_Produtos");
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
    std::error_code ec;
    bool exists = std::filesystem::is_regular_file(localPath(m_fileName), ec);
    message(exists ? kNotAWorkbook : kNotFound, mb::kWarning);
    return;
  }
  form().Caption("Frm_Dsp", kLoading);
  form().Visible("Frm_Dsp", true);
  form().Refresh("Frm_Dsp");
  form().Enabled(form().name(), false);
  form().ListClear("Lv_Produtos");
  form().ListClear("Lv_Erros");
  m_listed = ' ';
  bool onlyLength = true;

  LLink link;
  Progress progress;
  for (int row = 2;; ++row) {
    std::string code = form().SheetCell("CmExcel", row, 1);
    link.set(llink::TEXTO, code);
    if (isBlank(code) || row > kLastRow) {
      form().SheetClose("CmExcel");
      break;
    }
    link.set(llink::TEXTO, kLoading + " " + zoned(row, 6));
    if (progress.due()) {
      form().Caption("Frm_Dsp", link.get(llink::TEXTO).substr(0, 42));
      form().Refresh("Frm_Dsp");
    }

    SheetCells cells;
    cells.text[0] = code;
    cells.text[1] = form().SheetCell("CmExcel", row, 2);
    cells.text[2] = form().SheetCell("CmExcel", row, 3);
    for (int c = 3; c < 7; ++c) cells.value[c] = form().SheetCellValue("CmExcel", row, c + 1);
    // The text of a number column counts only where the value does not tell all: a cell holding
    // text, the percent sign of a rate, the digits of a CEST.
    if (cells.value[3] == 0) cells.text[3] = form().SheetCell("CmExcel", row, 4);
    cells.text[4] = form().SheetCell("CmExcel", row, 5);
    if (cells.value[5] == 0) cells.text[5] = form().SheetCell("CmExcel", row, 6);
    cells.text[6] = form().SheetCell("CmExcel", row, 7);
    SheetRow r = readSheetRow(cells);
    if (r.refused) {
      int e = form().ListAddRow("Lv_Erros", 1, 1);
      form().SetCellNumber("Lv_Erros", e, 1, Scaled{row} * kScale);
      form().SetCellText("Lv_Erros", e, 2, r.cells[0]);
      form().SetCellText("Lv_Erros", e, 3, r.cells[1]);
      form().SetCellText("Lv_Erros", e, 4, r.reason);
      onlyLength &= r.codeTooLong;
      continue;
    }
    int n = form().ListAddRow("Lv_Produtos", 1, 1);
    for (int c = 0; c < 7; ++c) form().SetCellText("Lv_Produtos", n, c + 1, r.cells[c]);
    m_listed = '*';
  }

  form().Visible("Frm_Dsp", false);
  form().Enabled(form().name(), true);
  bool rejected = form().ListCount("Lv_Erros") != 0;
  form().Caption("CmStatic2", onlyLength ? m_rejectedTitle : kRejectedTitle);
  if (m_listed == ' ') {
    importButtons(false);
    message(kNothingFound, mb::kWarning);
  } else {
    importButtons(true);
  }
  // The rows set aside are shown whenever there are any, so a sheet refused whole says why.
  if (rejected) form().Visible("Frm_Erro", true);
}

void SheetImport::IMPORTA() {
  int count = form().ListCount("Lv_Produtos");
  ImportTally tally;
  std::set<int> kept;
  for (int row = 1; row <= count; ++row) {
    auto cell = [&](int column, size_t width) { return pad(form().GetCellText("Lv_Produtos", row, column), width); };
    std::string code = cell(1, 20);
    if (isBlank(code)) {
      ++tally.refused;
      continue;
    }
    ProductRecord r = ProductRecord::imported(code);
    r.setDescric(cell(2, 40));
    r.setUnidade(cell(3, 2));
    r.setTipoprod(zoned(form().GetCellNumber("Lv_Produtos", row, 6) / kScale % 100, 2));
    std::string ncm = cell(4, 10), icms = cell(5, 5);
    r.setCodincm(zonedValue(ncm.substr(0, 4) + ncm.substr(5, 2) + ncm.substr(8, 2)));
    r.setAliqicm(zonedValue(icms.substr(0, 2) + icms.substr(3, 2)));
    r.setCodcest(cell(7, 7));
    Status st = storeProduct(m_produtn, r);
    tally.count(st);
    if (!st.ok()) kept.insert(row);
  }
  // What was stored leaves the list; what was not stays, so Importar can try it again.
  if (kept.empty())
    form().ListClear("Lv_Produtos");
  else
    for (int row = count; row >= 1; --row)
      if (!kept.count(row)) form().ListRemoveRow("Lv_Produtos", row);
  message(tally.message("sem código"), tally.complete() ? mb::kInformation : mb::kWarning);
  if (kept.empty()) importButtons(false);
}

}  // namespace

std::unique_ptr<forms::Program> makeSheetImport() { return std::make_unique<SheetImport>(); }

}  // namespace vlm::items
