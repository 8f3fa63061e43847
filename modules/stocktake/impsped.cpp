// 08-Stocktake-Imp-Tarnel: the import of a SPED text file's K200 stock lines into INVENTN and of
// its 0200 products into PRODUTN. The load lists the K200 lines with the descriptions of the
// file's own 0200 lines (kept in the work file ARQSOR); "Importar" adds one inventory record per
// listed line (a key already on file keeps its record) and adds or replaces every product.
#include <set>

#include "common/data/datafiles.h"
#include "common/data/inventoryrecord.h"
#include "common/data/productrecord.h"
#include "common/frame/frame.h"
#include "common/frame/importing.h"
#include "common/records/seqfiles.h"
#include "common/text/text.h"
#include "modules/stocktake/programs.h"
#include "modules/stocktake/spedin.h"
#include "modules/stocktake/stocktake.h"

namespace vlm::stocktake {
namespace {

namespace mb = forms::mb;
using data::ProductRecord;

const std::string kImported = cp1252("Inventários importados com sucesso !!!");
constexpr const char* kList = "Lv_Produtos";
constexpr const char* kFileName = "Ds_NOMEARQ";  // the file choice and the buttons
constexpr const char* kChoose = "Bt_Pesq";
constexpr const char* kLoad = "Bt_Conf";
constexpr const char* kImport = "Bt_IMP";
constexpr const char* kBack = "Bt_VOL";
constexpr const char* kExit = "Bt_Sair";
constexpr int kProblemColumn = 9;  // hidden: why the row cannot be imported

// SOR-PRODSPED: a 0200 product of the file, keyed by its code, with what keeps it from PRODUTN.
struct SortProduct : FixedRecord<127> {
  static constexpr Field CODIPROD{0, 20};
  std::string codiprod() const { return text(CODIPROD); }
  void setCodiprod(std::string_view v) { setText(CODIPROD, v); }
  std::string descric() const { return text(20, 40); }
  void setDescric(std::string_view v) { setText(20, 40, v); }
  std::string unidade() const { return text(60, 2); }
  void setUnidade(std::string_view v) { setText(60, 2, v); }
  std::string tipoprod() const { return text(62, 2); }
  void setTipoprod(std::string_view v) { setText(62, 2, v); }
  int64_t codincm() const { return number(64, 8); }
  void setCodincm(int64_t v) { setNumber(64, 8, v); }
  int64_t aliqicm() const { return number(72, 4); }
  void setAliqicm(int64_t v) { setNumber(72, 4, v); }
  std::string codcest() const { return text(76, 7); }
  void setCodcest(std::string_view v) { setText(76, 7, v); }
  std::string recusa() const { return std::string(rtrim(text(83, 44))); }  // UTF-8
  void setRecusa(std::string_view v) { setText(83, 44, v); }
};

class SpedImport : public frame::ModuleProgram {
 public:
  SpedImport() { trackFocus({kLoad, kExit, kImport, kBack}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;
  void closing() override { m_arqsor.CloseFile(); }

 private:
  void chooseFile();
  void CARREGA();
  void IMPORTA();
  void importProducts(frame::ImportTally& tally);
  void importButtons(bool on) {
    // The focus leaves a button before it is disabled, so that it does not pass on to "..."
    // (whose focus blanks the chosen file).
    std::string focus = form().GetFocus();
    if (!on && (focus == kImport || focus == kBack)) form().SetFocus(kList);
    form().Enabled(kImport, on);
    form().Enabled(kBack, on);
  }

  IndexedFile m_inventn{files::INVENTN()};
  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_arqsor{sortFileDef(SortProduct::kLength, SortProduct::CODIPROD.width), kSortFile};
  std::string m_dialogName;                   // the file dialog's name, kept from one use to the next
  std::string m_fileName;                     // the chosen file, whole
  std::map<std::string, int> m_lineRefusals;  // 0200 lines of the last load kept out of ARQSOR
};

void SpedImport::handle(forms::Event& e) {
  if (e.is(kChoose, "GotFocus")) {
    form().SetText(kFileName, "");
    m_fileName.clear();
  }
  if (e.name != "Click") return;
  if (e.object == kChoose) chooseFile();
  else if (e.object == kLoad) CARREGA();
  else if (e.object == kImport) IMPORTA();
  else if (e.object == kBack) {
    importButtons(false);
    form().ListClear(kList);
  } else if (e.object == kExit) form().CloseForm();
}

void SpedImport::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_inventn, Open::Update)) return;
  if (!openFile(m_produtn, Open::Update)) return;
  form().PanelLeft(frame::kProgressPanel, 206);
  form().PanelTop(frame::kProgressPanel, 264);
  form().SetFocus(kList);
  frame::listViewStyles(form(), kList);
}

void SpedImport::chooseFile() {
  if (form().OpenFileDialog(m_dialogName, "Abrir", "Arquivos TXT|*.txt|", 2)) {
    form().SetText(kFileName, m_dialogName);
    m_fileName = m_dialogName;
  }
}

void SpedImport::CARREGA() {
  if (isBlank(form().GetText(kFileName)) || isBlank(m_fileName)) return;
  LineFile txt(m_fileName);
  Status st = txt.OpenInput();
  if (!st.ok()) {
    std::string text = "Erro    na abertura do arquivo !!!";
    text.replace(5, 2, st.str());
    message(text, mb::kWarning);
    static_cast<void>(txt.CloseFile());  // read only
    return;
  }
  st = recreateSortFile(m_arqsor);
  if (!st.ok()) {
    message("Erro " + st.str() + cp1252(" na abertura do arquivo de trabalho ARQSOR.VLM !!!"), mb::kStop);
    static_cast<void>(txt.CloseFile());  // read only
    return;
  }
  frame::showProgress(form(), kLoadingInfo);
  form().ListClear(kList);
  m_lineRefusals.clear();

  // A read that fails before the end of the file ends the load with nothing listed, and Importar
  // off, so that no row nor product of a file read in part is imported.
  auto readFailed = [&](Status read, std::string text = "Erro    na leitura do arquivo !!!") {
    static_cast<void>(txt.CloseFile());  // read only
    frame::hideProgress(form());
    form().ListClear(kList);
    importButtons(false);
    text.replace(5, 2, read.str());
    message(text, mb::kWarning);
  };

  // First pass: the products, each code once (the first line of a code is the one kept).
  bool found = false;
  std::string line;
  Status read;
  while ((read = txt.ReadLine(line)).ok()) {
    if (spedin::registerOf(line) != "0200") continue;
    found = true;
    spedin::Product p = spedin::product0200(line);
    if (p.code.empty() || p.code.size() > ProductRecord::kCodeWidth) {
      ++m_lineRefusals[p.problem];
      continue;
    }
    SortProduct r;
    r.setCodiprod(p.code);
    r.setDescric(p.description);
    r.setUnidade(p.unit);
    r.setTipoprod(p.type);
    r.setCodincm(p.ncm);
    r.setAliqicm(p.rate);
    r.setCodcest(p.cest);
    r.setRecusa(p.problem);
    // A code already written keeps its first line ("22"); any other refusal ends the load.
    if (Status w = m_arqsor.WriteRecord(r.raw); !w.ok() && !w.duplicate()) {
      frame::hideProgress(form());
      message("Erro " + w.str() + cp1252(" na gravação do arquivo de trabalho ARQSOR.VLM !!!"), mb::kStop);
      return;
    }
  }
  if (!read.atEnd()) return readFailed(read);
  static_cast<void>(txt.CloseFile());  // read only

  // Second pass: the stock lines, in the order of the file.
  if (found) {
    found = false;
    if (Status reopen = txt.OpenInput(); !reopen.ok()) return readFailed(reopen, "Erro    na abertura do arquivo !!!");
    while ((read = txt.ReadLine(line)).ok()) {
      if (spedin::registerOf(line) != "K200") continue;
      spedin::Stock k = spedin::stockK200(line);
      SortProduct r;
      r.setCodiprod(k.code);
      std::string description;
      if (k.code.size() <= 20 && m_arqsor.ReadByKey(r.raw).ok()) description = r.descric();
      std::string month = k.date.size() >= 4 ? k.date.substr(2, 2) : "";
      std::string year = k.date.size() >= 8 ? k.date.substr(4, 4) : "";
      int row = form().ListAddRow(kList, 1, 1);
      form().SetCellText(kList, row, 1, month);
      form().SetCellText(kList, row, 2, year);
      form().SetCellText(kList, row, 3, k.code);
      form().SetCellText(kList, row, 4, description);
      form().SetCellText(kList, row, 5, k.qty);
      form().SetCellText(kList, row, 6, "");
      form().SetCellText(kList, row, 7, k.ind);
      form().SetCellText(kList, row, 8, k.owner);
      form().SetCellText(kList, row, kProblemColumn,
                         cp1252(spedin::rowProblem(month, year, k.code, k.qty, k.ind, k.owner)));
      found = true;
    }
    if (!read.atEnd()) return readFailed(read);
    static_cast<void>(txt.CloseFile());  // read only
  }
  frame::hideProgress(form());
  if (!found) message(kNothingFound, mb::kWarning);
  else importButtons(true);
}

void SpedImport::IMPORTA() {
  frame::ImportTally rows;
  std::set<int> kept;  // rows not stored for a reason a later try may overcome
  int count = form().ListCount(kList);
  for (int row = 1; row <= count; ++row) {
    auto cell = [&](int column) { return form().GetCellText(kList, row, column); };
    std::string problem = cell(kProblemColumn);
    if (!isBlank(problem)) {
      rows.refuse(utf8(problem));
      continue;
    }
    data::InventoryRecord inv =
        data::InventoryRecord::fresh(zonedValue(cell(2)), zonedValue(cell(1)), cell(7), cell(3), cell(8));
    inv.setQuantid(spedin::quantity(cell(5)).value_or(0));
    inv.setValouni(valueOfEdited(cell(6)));
    // Only added: a key already on file keeps the record it has.
    Status st = askWhileLocked([&] { return m_inventn.WriteRecord(inv.raw); });
    rows.count(st.duplicate() ? Status("00") : st, row, !st.duplicate());
    if (!st.ok() && !st.duplicate()) kept.insert(row);
  }
  rows.commit(m_inventn, kept);
  frame::ImportTally products;
  importProducts(products);

  frame::hideProgress(form());
  if (rows.complete() && products.complete()) {
    message(kImported, mb::kInformation);
  } else {
    std::string text;
    if (!rows.complete()) text = rows.shortfall({.done = "Inventários importados", .fileName = "INVENTN.VLM"});
    if (!products.complete())
      text += (text.empty() ? "" : " ") +
              products.shortfall({.done = "Produtos gravados", .fileName = "PRODUTN.VLM", .notDone = "Não gravados"});
    message(text, mb::kWarning);
  }
  // What is on file (or refused) leaves the list; rows not stored stay for another try.
  if (kept.empty()) {
    importButtons(false);
    form().ListClear(kList);
  } else {
    for (int row = count; row >= 1; --row)
      if (!kept.count(row)) form().ListRemoveRow(kList, row);
  }
}

void SpedImport::importProducts(frame::ImportTally& tally) {
  for (const auto& [reason, n] : m_lineRefusals) tally.refuse(reason, n);
  SortProduct r;
  if (!m_arqsor.StartAt(r.raw, Rel::NotLess).ok()) return;
  while (m_arqsor.ReadNext(r.raw).ok()) {
    if (!r.recusa().empty()) {
      tally.refuse(r.recusa());
      continue;
    }
    ProductRecord p = ProductRecord::imported(r.codiprod());
    p.setDescric(r.descric());
    p.setUnidade(r.unidade());
    p.setTipoprod(r.tipoprod());
    p.setCodincm(r.codincm());
    p.setAliqicm(r.aliqicm());
    p.setCodcest(r.codcest());
    tally.count(askWhileLocked([&] { return frame::addOrReplace(m_produtn, p.raw); }));
  }
  std::set<int> products;  // the products are not rows of the list
  tally.commit(m_produtn, products);
}

}  // namespace

std::unique_ptr<forms::Program> makeSpedImport() { return std::make_unique<SpedImport>(); }

forms::ControlNames spedImportControls() {
  return {kList, kFileName, kChoose, kLoad, kImport, kBack, kExit, frame::kProgressPanel};
}

}  // namespace vlm::stocktake
