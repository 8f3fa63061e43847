// 02-Items-Imp-ZEP: products picked out of the ERP's PRODUTO file by brand, class, group, cost
// centre, state and type, listed, and written into PRODUTN (added or replaced).
#include <array>
#include <set>

#include "common/data/datafiles.h"
#include "common/data/erp/zepfiles.h"
#include "common/data/productrecord.h"
#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/items/importing.h"
#include "modules/items/programs.h"
#include "modules/items/progress.h"
#include "modules/items/zeprow.h"

namespace vlm::items {
namespace {

namespace mb = forms::mb;

// The controls of the form (02-Items-Imp-ZEP.ui) the program names.
constexpr const char* kBrand = "Ed_CODIMAR";  // the four code tables: the box, what it shows, the search
constexpr const char* kBrandShown = "Dsp_MAR";
constexpr const char* kBrandSearch = "CmCommand1";
constexpr const char* kClass = "Ed_CODICLA";
constexpr const char* kClassShown = "Dsp_CLA";
constexpr const char* kClassSearch = "CmCommand3";
constexpr const char* kGroup = "Ed_CODIGRU";
constexpr const char* kGroupShown = "Dsp_GRU";
constexpr const char* kGroupSearch = "CmCommand7";
constexpr const char* kCostCentre = "Ed_CODICCU";
constexpr const char* kCostCentreShown = "Dsp_CCU";
constexpr const char* kCostCentreSearch = "Bt_PesqCec";
constexpr const char* kFilters = "Frm_Config";  // the filters
constexpr const char* kActive = "Rbt_Ativos";
constexpr const char* kInactive = "Rbt_Inativos";
constexpr const char* kBlocked = "Rbt_Bloqueados";
constexpr const char* kUnblocked = "Rbt_Desbloqueados";
constexpr const char* kType = "Cb_TIPPROD";
// These three choose which code of the ERP product fills the first list column, and so the key
// under which IMPORTA() stores it.
constexpr const char* kShortCode = "Rbt_Reduzido";
constexpr const char* kMainCode = "Rbt_Principal";
constexpr const char* kBarcode = "Rbt_Barras";
constexpr const char* kLoad = "Bt_CARREGA";
constexpr const char* kExit = "Bt_SAIR";
constexpr const char* kListFrame = "Frm_Produtos";  // the products found, with "Importar" and "Voltar"
constexpr const char* kList = "Lv_Produtos";
constexpr const char* kImport = "CmCommand8";
constexpr const char* kBack = "CmCommand9";

// Shown when a load ends because a locked record was given up; a file error shows m_failure
// instead.
const std::string kStopped = cp1252("Carga de produtos interrompida !!!");
const std::string kLoading = cp1252("Aguarde, carregando informações ...");

// One of the four ERP code tables with its box, display, search id and message.
struct CodeTable {
  // Passed to frame::searchErpTable() to say which table to search.
  const char* id;
  const char* box;
  const char* display;
  const char* invalid;  // UTF-8
  IndexedFile file;
};

using data::zep::zeroField;

class ZepImport : public frame::ModuleProgram {
 public:
  ZepImport() { trackFocus({kBrandSearch, kClassSearch, kGroupSearch, kCostCentreSearch, kLoad, kExit}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  void startUp();
  // LERMAR, LERCLA, LERGRU, LERCCU: the code in L-LINK-CODTAB looked up in its table.
  void lookup(CodeTable& t);
  // Runs when the focus leaves a code box and shows the description beside it. An unknown code
  // gives no warning here; that waits for VALIDA().
  void fieldExit(CodeTable& t);
  void search(CodeTable& t);
  void VALIDA();
  void CARREGA();
  void IMPORTA();
  void filterState();
  // The CEST of a listed row whose product has none, from its NCM in TABENCM; false when the load
  // must stop (lock given up, file failure).
  bool rowCest(int row, const data::zep::ZepProduct& p);
  bool passes(const data::zep::ZepProduct& p);

  // The only file of this program that is written to. The ERP files below are opened for input.
  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_tabencm{data::zep::TABENCM(), data::zep::zepFilePath("TABENCM")};
  IndexedFile m_produto{data::zep::PRODUTO(), data::zep::zepFilePath("PRODUTO")};
  // The order matters: handle() picks tables by index, and Filters::codes and the fields array in
  // passes() follow the same brand, class, group, cost centre sequence. Change it in one place and
  // a code is compared with the wrong field.
  CodeTable m_tables[4] = {
      {"MAR", kBrand, kBrandShown, "Marca inválida !!!", {data::zep::TABEMAR(), data::zep::zepFilePath("TABEMAR")}},
      {"CLA", kClass, kClassShown, "Classe inválida !!!", {data::zep::TABECLA(), data::zep::zepFilePath("TABECLA")}},
      {"GRU", kGroup, kGroupShown, "Grupo inválido !!!", {data::zep::TABEGRU(), data::zep::zepFilePath("TABEGRU")}},
      {"CCU",
       kCostCentre,
       kCostCentreShown,
       "Centro de Custo inválido !!!",
       {data::zep::TABECCU(), data::zep::zepFilePath("TABECCU")}},
  };
  // 'N' when the last code looked up was not read, blank otherwise. lookup() resets it on every
  // call, so it speaks for one table only.
  char m_flag = ' ';    // filter-validity flag
  // '*' once a load has listed at least one product.
  char m_listed = ' ';  // listed flag
  std::string m_description = std::string(25, ' ');
  std::string m_failure;  // why a load stopped on a file error

  // The filters of one load, read from the form when it starts (the form is disabled meanwhile).
  struct Filters {
    std::string codes[4];  // brand, class, group, cost centre: the boxes' texts
    bool ativos = false, inativos = false, bloqueados = false, desbloqueados = false;
    std::string type;  // "" or the two digits of the chosen type
    data::zep::CodeChoice code = data::zep::CodeChoice::None;
  } m_filters;
};

// The LostFocus events of the code boxes are dealt with first, as everything after them is a
// click.
void ZepImport::handle(forms::Event& e) {
  for (CodeTable& t : m_tables) {
    if (e.is(t.box, "LostFocus")) return fieldExit(t);
  }
  if (e.name != "Click") return;
  if (e.object == kBrandSearch) search(m_tables[0]);
  else if (e.object == kClassSearch) search(m_tables[1]);
  else if (e.object == kGroupSearch) search(m_tables[2]);
  else if (e.object == kCostCentreSearch) search(m_tables[3]);
  else if (e.object == kLoad) CARREGA();
  else if (e.object == kExit) form().CloseForm();
  else if (e.object == kImport) IMPORTA();
  else if (e.object == kBack) filterState();
}

// The first file that does not open ends the start, and then startUp() does not run, so the type
// list stays unfilled.
void ZepImport::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_produtn, Open::Update)) return;
  for (CodeTable& t : m_tables)
    if (!openFile(t.file, Open::Input)) return;
  if (!openFile(m_tabencm, Open::Input)) return;
  if (!openFile(m_produto, Open::Input)) return;
  startUp();
}

void ZepImport::startUp() {
  form().PanelLeft(frame::kProgressPanel, 206);
  form().PanelTop(frame::kProgressPanel, 264);
  form().ComboAddItem(kType, "Todos");
  for (std::string_view t : data::kProductTypes) form().ComboAddItem(kType, cp1252(t));
  form().ComboIndex(kType, 1);
  form().SetFocus(kList);
  frame::listViewStyles(form(), kList);
  // The list stays out of use until a load has found products; CARREGA() enables it.
  form().Enabled(kListFrame, false);
}

// Takes the code from L-LINK-CODTAB, not from the box. fieldExit() and VALIDA() put it there
// through an LLink object of their own, so those objects share one storage. The result is the
// description on the form and m_flag.
void ZepImport::lookup(CodeTable& t) {
  LLink link;
  m_flag = ' ';
  std::string code = link.get(llink::CODTAB);
  // A blank code is valid and means no filter on this table: the description is emptied and m_flag
  // stays blank.
  if (isBlank(code)) {
    m_description.assign(25, ' ');
  } else {
    data::zep::ZepCode r;
    r.setCodigo(code);
    Status st = t.file.ReadByKey(r.raw);
    if (st.ok()) m_description = r.descricao().substr(0, 25);
    else if (st.notFound()) m_description = pad("*** Inexistente ***", 25);
    else if (st.locked()) m_description = pad("*** Sendo Acessado ***", 25);
    // A locked record counts as invalid too, just like a missing one, so a load cannot start on a
    // code that could not be read.
    if (!st.ok()) m_flag = 'N';
    t.file.UnlockRecord();
  }
  form().SetText(t.display, m_description);
}

void ZepImport::fieldExit(CodeTable& t) {
  // Padded to three characters, the width in which VALIDA() passes the code as well.
  LLink().set(llink::CODTAB, pad(form().GetText(t.box), 3));
  lookup(t);
}

void ZepImport::search(CodeTable& t) {
  form().SetText(t.box, frame::searchErpTable(form(), t.id));
  lookup(t);
  form().SetFocus(t.box);
}

// Looks up all four codes again when a load is asked for, whatever the boxes showed before, and
// stops at the first invalid one with the focus in its box.
void ZepImport::VALIDA() {
  std::string text;
  m_flag = ' ';
  // CARREGA() relies on this reset: it sets m_listed only when a row is added and tests it at the
  // end.
  m_listed = ' ';
  for (CodeTable& t : m_tables) {
    LLink().set(llink::CODTAB, pad(form().GetText(t.box), 3));
    lookup(t);
    // Tested inside the loop, because the next lookup() would clear the flag and hide an invalid
    // code.
    if (m_flag == 'N') {
      text = cp1252(t.invalid);
      form().SetFocus(t.box);
      break;
    }
  }
  if (!text.empty()) {
    m_flag = 'N';
    message(text, mb::kWarning);
  }
}

// A product must meet every filter that is set; a blank code, an option not chosen or an empty
// type restricts nothing.
bool ZepImport::passes(const data::zep::ZepProduct& p) {
  const std::string fields[4] = {p.marca(), p.classe(), p.grupo(), p.ccusto()};
  for (int i = 0; i < 4; ++i)
    if (!isBlank(m_filters.codes[i]) && pad(m_filters.codes[i], 256) != pad(fields[i], 256)) return false;
  // Only "S" means inactive. Any other content, blank included, counts as active, and the blocked
  // mark below is read the same way.
  if (m_filters.ativos && p.inativo() == "S") return false;
  if (m_filters.inativos && p.inativo() != "S") return false;
  if (m_filters.bloqueados && p.bloqueado() != "S") return false;
  if (m_filters.desbloqueados && p.bloqueado() == "S") return false;
  if (!m_filters.type.empty() && p.tipo() != m_filters.type) return false;
  return true;
}

// Returns true also when there is nothing to fill in: the product has its own CEST, has no NCM, or
// its NCM is not in TABENCM. The row then stays as it is.
bool ZepImport::rowCest(int row, const data::zep::ZepProduct& p) {
  if (!zeroField(p.cest()) || zeroField(p.ncm())) return true;
  data::zep::ZepNcm n;
  n.setChave(ncmKey(p));
  Status st = askWhileLocked([&] { return m_tabencm.ReadByKey(n.raw); });
  // m_failure stays empty on this path, which is how CARREGA() knows to show kStopped and not an
  // error text.
  if (st.locked()) return false;
  // Comes before the status tests, so that no later return leaves the record locked.
  m_tabencm.UnlockRecord();
  if (st.notFound()) return true;
  if (!st.ok()) {
    m_failure = "Erro " + st.str() + " leitura TABENCM.VLM";
    return false;
  }
  if (!zeroField(n.cest())) form().SetCellText(kList, row, 7, n.cest());
  return true;
}

void ZepImport::CARREGA() {
  VALIDA();
  if (m_flag == 'N') return;
  // Every load starts from an empty list, so an earlier stopped load leaves nothing behind.
  form().ListClear(kList);
  m_failure.clear();
  // The filters are copied once, so the loop compares each product with fixed values and does not
  // ask the form again for every record.
  for (int i = 0; i < 4; ++i) m_filters.codes[i] = form().GetText(m_tables[i].box);
  m_filters.ativos = form().Value(kActive) != 0;
  m_filters.inativos = form().Value(kInactive) != 0;
  m_filters.bloqueados = form().Value(kBlocked) != 0;
  m_filters.desbloqueados = form().Value(kUnblocked) != 0;
  int typeIndex = form().ComboIndex(kType);
  // The item text starts with the two digits that are compared with the product's type.
  m_filters.type = typeIndex > 1 ? form().ComboItemText(kType, typeIndex).substr(0, 2) : "";
  m_filters.code = form().Value(kShortCode)  ? data::zep::CodeChoice::Numero
                   : form().Value(kMainCode) ? data::zep::CodeChoice::Principal
                   : form().Value(kBarcode)  ? data::zep::CodeChoice::Barras
                                             : data::zep::CodeChoice::None;

  data::zep::ZepProduct p;
  bool stopped = false;
  // When no record qualifies the loop is skipped, and m_listed, still blank, leads to the message
  // that nothing was found.
  if (m_produto.StartAt(p.raw, Rel::NotLess).ok()) {
    // Both buttons stay off during the load. A load that stops or finds nothing turns them on
    // again below; after a successful one filterState() does it.
    form().Enabled(kLoad, false);
    form().Enabled(kExit, false);
    frame::showProgress(form(), kLoading);
    LLink link;
    Progress progress;
    for (;;) {
      Status st = askWhileLocked([&] { return m_produto.ReadNext(p.raw); });
      // The end is tested before the status, since the read that meets the end is not ok either
      // and would pass for a failure.
      if (m_produto.atEnd()) break;
      if (st.locked() || !st.ok()) {
        if (!st.locked()) m_failure = "Erro " + st.str() + " leitura PRODUTO.VLM";
        stopped = true;
        break;
      }
      // Released before the filters are applied, so a product that is passed over does not stay
      // locked.
      m_produto.UnlockRecord();
      link.set(llink::TEXTO, kLoading + " " + p.numero());
      // Only the repainting is held back by due(); the link text is set for every record.
      if (progress.due()) {
        form().Caption(frame::kProgressPanel, link.get(llink::TEXTO).substr(0, 42));
        form().Refresh(frame::kProgressPanel);
      }
      if (!passes(p)) continue;

      int row = form().ListAddRow(kList, 1, 1);
      const std::array<std::string, 7> cells = zepProductCells(p, m_filters.code);
      // The cells count from 0, the list columns from 1.
      for (int c = 0; c < 7; ++c) form().SetCellText(kList, row, c + 1, cells[size_t(c)]);
      m_listed = '*';
      // Must follow the filling of the row: it writes column 7, which the loop above would
      // otherwise overwrite.
      if (!rowCest(row, p)) {
        stopped = true;
        break;
      }
    }
  }
  frame::hideProgress(form());
  if (stopped) {
    // A stopped load lists nothing to import: the rows it had read go with it.
    form().ListClear(kList);
    m_listed = ' ';
    message(m_failure.empty() ? kStopped : cp1252(m_failure), mb::kWarning);
    form().Enabled(kLoad, true);
    form().Enabled(kExit, true);
  } else if (m_listed == ' ') {
    message(frame::kNoRecords, mb::kWarning);
    form().Enabled(kLoad, true);
    form().Enabled(kExit, true);
  } else {
    // The list and the filters are never enabled together, so the filters cannot change while
    // their result is on show. kBack returns to them.
    form().Enabled(kListFrame, true);
    form().Enabled(kFilters, false);
  }
}

// Reads the products back from the list, not from the ERP file, so the columns and their widths
// must match what CARREGA() put there.
void ZepImport::IMPORTA() {
  m_listed = ' ';
  int count = form().ListCount(kList);
  frame::ImportTally tally;
  std::set<int> kept;  // rows not stored for a reason that a later try may overcome
  for (int row = 1; row <= count; ++row) {
    // The padding also guards the substr calls below, which would throw on a start beyond the end
    // of a short text.
    auto cell = [&](int column, size_t width) { return pad(form().GetCellText(kList, row, column), width); };
    std::string code = cell(1, 20);
    // Such a row is counted as refused but not put in kept, so it leaves the list: another try
    // would find the same blank code.
    if (isBlank(code)) {
      tally.refuse("sem código");  // a product without the chosen code is never stored under a blank key
      continue;
    }
    data::ProductRecord r = data::ProductRecord::imported(code);
    r.setDescric(cell(2, 40));
    r.setUnidade(cell(3, 2));
    r.setTipoprod(cell(6, 2));
    std::string ncm = cell(4, 10), icms = cell(5, 5);
    // The characters at positions 4 and 7 are separators and are skipped: "1234.56.78" becomes
    // 12345678.
    r.setCodincm(zonedValue(ncm.substr(0, 4) + ncm.substr(5, 2) + ncm.substr(8, 2)));
    // The rate loses its separator in the same way: "18,00" becomes 1800, a value in hundredths.
    r.setAliqicm(zonedValue(icms.substr(0, 2) + icms.substr(3, 2)));
    r.setCodcest(cell(7, 7));
    // A product that PRODUTN already has is replaced, so importing the same list twice is no
    // error.
    Status st = frame::addOrReplace(m_produtn, r.raw);
    tally.count(st, row);
    if (!st.ok()) kept.insert(row);
  }
  tally.commit(m_produtn, kept);
  // kept holds row numbers of the list as it stood during the loop, so no row may be removed
  // before this point.
  frame::keepOnlyRows(form(), kList, kept);
  message(tally.message(kImported, kTallyWords), tally.style());
  // With rows left over the list stays open, so that the import can be tried again or left with
  // kBack.
  if (kept.empty()) filterState();
}

// The way back to choosing filters, used by kBack and after an import that left no row. The filter
// values themselves are not touched, so the next load starts from the last choice.
void ZepImport::filterState() {
  form().ListClear(kList);
  form().Enabled(kListFrame, false);
  form().Enabled(kFilters, true);
  form().Enabled(kLoad, true);
  form().Enabled(kExit, true);
}

}  // namespace

// ZepImport is local to this source file, so other code can create the program only through this
// function.
std::unique_ptr<forms::Program> makeZepImport() { return std::make_unique<ZepImport>(); }

// The progress panel is listed as well, although the frame names it, because the code above places
// it and writes its caption. A control newly used by this program belongs in this list too.
forms::ControlNames zepImportControls() {
  return {kBrand,
          kBrandShown,
          kBrandSearch,
          kClass,
          kClassShown,
          kClassSearch,
          kGroup,
          kGroupShown,
          kGroupSearch,
          kCostCentre,
          kCostCentreShown,
          kCostCentreSearch,
          kFilters,
          kActive,
          kInactive,
          kBlocked,
          kUnblocked,
          kType,
          kShortCode,
          kMainCode,
          kBarcode,
          kLoad,
          kExit,
          kListFrame,
          kList,
          kImport,
          kBack,
          frame::kProgressPanel};
}

}  // namespace vlm::items
