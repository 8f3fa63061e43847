// 06-Postings-Imp-Excel: postings read from the first sheet of a workbook (heading in row 1, data
// from row 2 down to the first row whose column A is blank), listed for review, and written into
// MOVIMTN, adding new postings and replacing those of the same key. The closing message tells
// how many rows were stored and why the others were not; those stay in the list.
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/data/datafiles.h"
#include "common/text/numbers.h"
#include "common/text/text.h"
#include "modules/postings/importrow.h"
#include "common/data/postingrecord.h"
#include "modules/postings/programs.h"

namespace vlm::postings {
namespace {

namespace mb = forms::mb;

const std::string kNothingFound = cp1252("Nenhum movimento encontrado !!!");
const std::string kLoading = cp1252("Aguarde, carregando informações ...");
const std::string kImported = cp1252("Movimentos importados com sucesso !!!");
constexpr const char* kList = "Lv_Movimentos";
constexpr const char* kSheet = "CmExcel";

// What became of the rows of one import.
struct Tally {
  int stored = 0;
  std::map<Refusal, int> refused;
  int locked = 0;  // held by another workstation
  int failed = 0;  // not taken by the file for another reason
  Status failure = st::kOk;

  bool complete() const { return refused.empty() && locked == 0 && failed == 0; }
  std::string message() const;
};

std::string Tally::message() const {
  if (complete()) return kImported;
  std::string reasons;
  int missing = 0;
  auto add = [&](int n, const std::string& why) {
    if (n == 0) return;
    missing += n;
    if (!reasons.empty()) reasons += ", ";
    reasons += std::to_string(n) + " " + why;
  };
  auto count = [&](Refusal r) {
    auto it = refused.find(r);
    return it == refused.end() ? 0 : it->second;
  };
  add(count(Refusal::Date), cp1252("com data inválida"));
  add(count(Refusal::EndDate), cp1252("com data de finalização da OP inválida"));
  add(count(Refusal::Quantity), cp1252("com quantidade inválida"));
  add(locked, cp1252("sendo acessado(s) por outro usuário"));
  add(failed, cp1252("com erro ") + failure.str() + cp1252(" na gravação de MOVIMTN.VLM"));
  return cp1252("Movimentos importados: ") + std::to_string(stored) + cp1252(". Não importados: ") +
         std::to_string(missing) + " (" + reasons + ") !!!";
}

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

  IndexedFile m_movimtn{files::MOVIMTN()};
  std::string m_dialogName;  // the file dialog's name field, kept from one use to the next
  std::string m_fileName;    // the chosen workbook, whole (the display shows its first 200 characters)
};

void SheetImport::handle(forms::Event& e) {
  if (e.is("Bt_Pesq", "GotFocus")) {
    form().SetText("Ds_NOMEARQ", "");
    m_fileName.clear();
  }
  if (e.name != "Click") return;
  if (e.object == "Bt_Pesq") {
    chooseFile();
  } else if (e.object == "Bt_Conf") {
    CARREGA();
  } else if (e.object == "Bt_IMP") {
    IMPORTA();
  } else if (e.object == "Bt_VOL") {
    form().SetFocus(kList);
    importButtons(false);
    form().ListClear(kList);
  } else if (e.object == "Bt_Info") {
    form().Visible("Frm_Info", true);
  } else if (e.object == "Bt_VOL1") {
    form().Visible("Frm_Info", false);
  } else if (e.object == "Bt_Sair") {
    form().CloseForm();
  }
}

void SheetImport::ABRAR() {
  if (!openParams() || !openFile(m_movimtn, Open::Update)) return;
  form().PanelLeft("Frm_Info", 27);
  form().PanelTop("Frm_Info", 12);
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
    if (quantity == 0 && !isBlank(shown) && !parseNumber(shown))
      form().SetCellText(kList, n, 6, shown);
    else
      form().SetCellNumber(kList, n, 6, quantity);
    form().SetCellText(kList, n, 7, form().SheetCell(kSheet, row, 7));
    found = true;
  }
  form().SheetClose(kSheet);

  frame::hideProgress(form());
  // An empty list leaves nothing to import.
  importButtons(found);
  if (!found) message(kNothingFound, mb::kWarning);
}

void SheetImport::IMPORTA() {
  const int count = form().ListCount(kList);
  Tally tally;
  std::vector<int> kept;  // rows not stored, which stay listed
  for (int row = 1; row <= count; ++row) {
    std::array<std::string, 7> cells;
    for (int c = 1; c <= 7; ++c) cells[size_t(c - 1)] = form().GetCellText(kList, row, c);
    const ImportRow r = postingFromCells(cells, form().GetCellNumber(kList, row, 6));
    if (r.refusal != Refusal::None) {
      ++tally.refused[r.refusal];
      kept.push_back(row);
      continue;
    }
    Status st = m_movimtn.WriteRecord(r.record.raw);
    if (st == "22") st = m_movimtn.RewriteRecord(r.record.raw);
    if (st.ok()) {
      ++tally.stored;
      continue;
    }
    kept.push_back(row);
    if (st == "99") {
      ++tally.locked;
    } else {
      ++tally.failed;
      tally.failure = st;
    }
  }
  m_movimtn.UnlockRecord();
  message(tally.message(), tally.complete() ? mb::kInformation : mb::kWarning);
  if (kept.empty()) {
    // The focus leaves the buttons first: disabled, they would hand it on round to Bt_Pesq,
    // which blanks the file name.
    form().SetFocus(kList);
    importButtons(false);
    form().ListClear(kList);
    return;
  }
  for (int row = count; row >= 1; --row)
    if (std::find(kept.begin(), kept.end(), row) == kept.end()) form().ListRemoveRow(kList, row);
}

}  // namespace

std::unique_ptr<forms::Program> makeSheetImport() { return std::make_unique<SheetImport>(); }

}  // namespace vlm::postings
