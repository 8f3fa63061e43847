// 08-Stocktake-Imp-ZEP: the stock balances the ERP ZEP wrote on one day (HISTMOV records of type
// "004"), narrowed by brand, class, group and cost centre, listed under the product code chosen
// (reduced, main or bar code) and written into INVENTN as the own-stock inventory of a month.
#include <set>

#include "common/data/datafiles.h"
#include "common/data/erp/zepfiles.h"
#include "common/data/erp/zephistory.h"
#include "common/data/inventoryrecord.h"
#include "common/frame/frame.h"
#include "common/frame/importing.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/stocktake/programs.h"
#include "modules/stocktake/stocktake.h"
#include "modules/stocktake/zeprow.h"
#include "services/vlmlib.h"

namespace vlm::stocktake {
namespace {

namespace mb = forms::mb;

// The messages and the list's texts go to the form in cp1252, so a literal with accents has to
// pass through cp1252() first.
const std::string kBadDate = cp1252("Data inválida !!!");
const std::string kBadMonth = cp1252("Mês/Ano de referência inválido !!!");
const std::string kImported = cp1252("Saldos importados com sucesso !!!");
const std::string kStopped = cp1252("Carga de saldos interrompida !!!");
constexpr const char* kList = "Lv_Produtos";
constexpr const char* kInventoryDate = "Ed_DATAINV";  // the date and month of the balances
constexpr const char* kMonth = "Ed_MESANOR";
constexpr const char* kBrand = "Ed_CODIMAR";  // the four filters: the box, what it shows, the search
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
constexpr const char* kFilters = "Frm_Config";  // the code to take
constexpr const char* kShortCode = "Rbt_Reduzido";
constexpr const char* kMainCode = "Rbt_Principal";
constexpr const char* kBarcode = "Rbt_Barras";
constexpr const char* kLoad = "Bt_Carrega";
constexpr const char* kExit = "Bt_Sair";
constexpr const char* kListFrame = "Frm_Produtos";  // the balances found, with "Importar" and "Voltar"
constexpr const char* kImport = "CmCommand8";
constexpr const char* kBack = "CmCommand9";

constexpr const char* kBalanceType = "004";

// One filter: the ERP code table, its box, its display and the id its search takes.
struct Filter {
  // Goes to searchErpTable to say which table to search; the file itself is opened in ABRAR and
  // read by key in describe.
  const char* id;
  const char* box;
  const char* display;
  IndexedFile file;
};

using data::zep::zeroField;

// Works in two states. While filters are being chosen, Frm_Config and the load button are enabled;
// once a load has found rows, the list frame takes over until selection() hands control back. The
// list itself carries the data between the two: CARREGA fills its cells and IMPORTA reads them
// again.
class ZepImport : public frame::ModuleProgram {
 public:
  ZepImport() { trackFocus({kLoad, kExit, kBrandSearch, kClassSearch, kGroupSearch, kCostCentreSearch}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  // LERMAR, LERCLA, LERGRU, LERCCU: the code in L-LINK-CODTAB described from its table.
  void describe(Filter& f);
  void search(Filter& f);
  bool checks();
  void CARREGA();
  void IMPORTA();
  void selection();
  bool passes(const data::zep::ZepProduct& p);

  // The only file written here, hence opened for update; the ERP's files are opened for input.
  IndexedFile m_inventn{files::INVENTN()};
  IndexedFile m_produto{data::zep::PRODUTO(), data::zep::zepFilePath("PRODUTO")};
  IndexedFile m_histmov{data::zep::HISTMOV(), data::zep::zepFilePath("HISTMOV")};
  // Brand, class, group and cost centre, in the order the load tests them.
  Filter m_filters[4] = {
      {"MAR", kBrand, kBrandShown, {data::zep::TABEMAR(), data::zep::zepFilePath("TABEMAR")}},
      {"CLA", kClass, kClassShown, {data::zep::TABECLA(), data::zep::zepFilePath("TABECLA")}},
      {"GRU", kGroup, kGroupShown, {data::zep::TABEGRU(), data::zep::zepFilePath("TABEGRU")}},
      {"CCU", kCostCentre, kCostCentreShown, {data::zep::TABECCU(), data::zep::zepFilePath("TABECCU")}},
  };
  int64_t m_ano = 0, m_mes = 0;  // the reference month of the last load
};

// A filter's code travels through L-LINK-CODTAB because describe reads the link and not the box.
// Leaving a box therefore copies its text there first.
void ZepImport::handle(forms::Event& e) {
  for (Filter& f : m_filters)
    if (e.is(f.box, "LostFocus")) {
      LLink().set(llink::CODTAB, form().GetText(f.box));
      return describe(f);
    }
  // Each time the month box gets the focus it is refilled from the inventory date, replacing what
  // was typed before. Zoning to eight digits restores the leading zero of the day: 5032024 becomes
  // "05032024", its last six digits "032024", and the box receives 32024.
  if (e.is(kMonth, "GotFocus")) {
    std::string date = zoned(form().GetNumber(kInventoryDate) / kScale, 8);
    form().SetNumber(kMonth, zonedValue(date.substr(2, 6)) * kScale);
    return;
  }
  if (e.name != "Click") return;
  if (e.object == kLoad) CARREGA();
  else if (e.object == kExit) form().CloseForm();
  else if (e.object == kImport) IMPORTA();
  else if (e.object == kBack) selection();
  else if (e.object == kBrandSearch) search(m_filters[0]);
  else if (e.object == kClassSearch) search(m_filters[1]);
  else if (e.object == kGroupSearch) search(m_filters[2]);
  else if (e.object == kCostCentreSearch) search(m_filters[3]);
}

// Any file that fails to open ends the opening at once, before the panel is placed and the list is
// prepared. The list frame starts disabled because there is nothing to import until a load
// succeeds.
void ZepImport::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_inventn, Open::Update)) return;
  if (!openFile(m_produto, Open::Input)) return;
  for (Filter& f : m_filters)
    if (!openFile(f.file, Open::Input)) return;
  if (!openFile(m_histmov, Open::Input)) return;
  form().PanelLeft(frame::kProgressPanel, 206);
  form().PanelTop(frame::kProgressPanel, 264);
  form().SetFocus(kList);
  frame::listViewStyles(form(), kList);
  form().Enabled(kListFrame, false);
}

// A blank code clears the display. A status other than found, not found or locked leaves it blank
// as well.
void ZepImport::describe(Filter& f) {
  std::string code = LLink().get(llink::CODTAB);
  std::string text;
  if (!isBlank(code)) {
    data::zep::ZepCode r;
    r.setCodigo(code);
    Status st = f.file.ReadByKey(r.raw);
    if (st.ok()) text = r.descricao().substr(0, 25);
    else if (st.notFound()) text = "*** Inexistente ***";
    else if (st.locked()) text = "*** Sendo Acessado ***";
    f.file.UnlockRecord();
  }
  form().SetText(f.display, text);
}

// The box is not copied into the link here, so describe shows the text for whatever code the link
// holds after the search.
void ZepImport::search(Filter& f) {
  form().SetText(f.box, frame::searchErpTable(form(), f.id));
  describe(f);
  form().SetFocus(f.box);
}

// Leaves the focus on the box at fault, so CARREGA only has to return on false. It runs before the
// list is cleared, and a refused date leaves the list as it was.
bool ZepImport::checks() {
  if (!vlmlib::checkDate(zoned(form().GetNumber(kInventoryDate) / kScale, 8))) {
    form().SetFocus(kInventoryDate);
    message(kBadDate, mb::kWarning);
    return false;
  }
  // The month has no day of its own, so "01" is put in front to make a full date: 132024 is tested
  // as "01132024" and fails on month 13.
  if (!vlmlib::checkDate("01" + zoned(form().GetNumber(kMonth) / kScale, 6))) {
    form().SetFocus(kMonth);
    message(kBadMonth, mb::kWarning);
    return false;
  }
  return true;
}

// The filters combine: a product must match each box that is filled in, and with all four blank
// every product passes.
bool ZepImport::passes(const data::zep::ZepProduct& p) {
  // These must stay in the order of m_filters, since the box and the product's code are paired by
  // index.
  const std::string codes[4] = {p.marca(), p.classe(), p.grupo(), p.ccusto()};
  for (int i = 0; i < 4; ++i) {
    std::string typed = form().GetText(m_filters[i].box);
    // The typed code is padded to the table's code width before the comparison, so a short entry
    // is not refused merely for lacking trailing blanks.
    if (!isBlank(typed) && pad(typed, data::zep::ZepCode::CODIGO.width) != codes[i]) return false;
  }
  return true;
}

// Reads the history from the chosen day on, keeps the balances that pass the tests and leaves
// either a complete list or an empty one.
void ZepImport::CARREGA() {
  if (!checks()) return;
  // Every load starts from an empty list, so rows of a load given up never reach another.
  form().ListClear(kList);
  // Month and year are kept in members so that IMPORTA stores under the month the rows were loaded
  // for: "012024" gives month 1 and year 2024.
  std::string mesano = zoned(form().GetNumber(kMonth) / kScale, 6);
  m_mes = zonedValue(mesano.substr(0, 2));
  m_ano = zonedValue(mesano.substr(2, 4));
  std::string date = zoned(form().GetNumber(kInventoryDate) / kScale, 8);
  // The box holds day, month, year, while the history holds year first: "31012024" becomes
  // "20240131". The same text serves as part of the start key and as the test on each record.
  const std::string day = date.substr(4, 4) + date.substr(2, 2) + date.substr(0, 2);

  // The start key: the date between the blank and zero parts of a balance record's key.
  data::zep::ZepHistory h;
  h.setChave1(" ");
  h.setChave2("000000");
  h.setChave3("");
  h.setData(day);
  h.setChave4(std::string(data::zep::ZepHistory::CHAVE4.width, '0'));
  h.setTipo("");
  h.setChave5(std::string(data::zep::ZepHistory::CHAVE5.width, '0'));
  h.setChave6("");
  h.setChave7(std::string(data::zep::ZepHistory::CHAVE7.width, '0'));
  // With no option chosen the choice is None, and the load still runs.
  const data::zep::CodeChoice code = form().Value(kShortCode)  ? data::zep::CodeChoice::Numero
                                     : form().Value(kMainCode) ? data::zep::CodeChoice::Principal
                                     : form().Value(kBarcode)  ? data::zep::CodeChoice::Barras
                                                               : data::zep::CodeChoice::None;
  bool listed = false, stopped = false;
  // The start is "not less" because the key built above need not exist itself. If nothing follows
  // it, listed stays false and the user is told there are no records.
  if (m_histmov.StartAt(h.raw, Rel::NotLess, 1).ok()) {
    // Load and exit stay disabled after a successful load too; selection() enables them again. A
    // load that stops or finds nothing enables them itself below.
    form().Enabled(kLoad, false);
    form().Enabled(kExit, false);
    frame::showProgress(form(), kLoadingInfo);
    for (;;) {
      Status st = askWhileLocked([&] { return m_histmov.ReadNext(h.raw); });
      // The end of the file is tested before the status, so that a normal end is not taken for a
      // failed read, which would throw the list away.
      if (m_histmov.atEnd()) break;
      if (!st.ok()) {
        stopped = true;
        break;
      }
      m_histmov.UnlockRecord();
      // The balance records lie together under blank and zero leading key parts; the first record
      // with anything else there ends the scan.
      if (!isBlank(h.chave1()) || !zeroField(h.chave2()) || !isBlank(h.chave3())) break;
      // A record of another day or type, or one with a zero or negative quantity, is passed over
      // without ending the scan.
      if (h.data() != day || h.tipo() != kBalanceType || h.quantidade() <= 0) continue;
      data::zep::ZepProduct p;
      // Brand, class, group and cost centre are held by the product, so it has to be read before
      // the filters can be tested. A balance whose product read fails is not listed.
      p.setNumero(productKey(h.numero()));
      Status ps = m_produto.ReadByKey(p.raw);
      if (!ps.ok()) continue;
      m_produto.UnlockRecord();
      if (!passes(p)) continue;
      // The row is added only after all the tests, so the list never holds an empty row. IMPORTA
      // reads columns 1, 3 and 4 back, and their order must agree with it.
      int row = form().ListAddRow(kList, 1, 1);
      const BalanceRow b = balanceRow(h, p, code);
      form().SetCellText(kList, row, 1, b.code);
      form().SetCellText(kList, row, 2, b.descricao);
      form().SetCellNumber(kList, row, 3, b.quantidade);
      form().SetCellNumber(kList, row, 4, b.valor);
      listed = true;
    }
  }
  frame::hideProgress(form());
  // A scan broken off by a failed read drops the rows already found, so that part of a day is not
  // imported as if it were the whole.
  if (stopped || !listed) {
    form().ListClear(kList);
    message(stopped ? kStopped : frame::kNoRecords, mb::kWarning);
    form().Enabled(kLoad, true);
    form().Enabled(kExit, true);
    return;
  }
  form().Enabled(kListFrame, true);
  form().Enabled(kFilters, false);
}

// Stores the listed rows one by one, commits them together and then keeps in the list only those
// worth another try.
void ZepImport::IMPORTA() {
  frame::ImportTally tally;
  std::set<int> kept;  // rows not stored for a reason a later try may overcome
  int count = form().ListCount(kList);
  for (int row = 1; row <= count; ++row) {
    std::string code = pad(form().GetCellText(kList, row, 1), data::InventoryRecord::CODIPRO.width);
    if (isBlank(code)) {
      tally.refuse("sem código");  // a product without the chosen code is never stored under a blank key
      continue;
    }
    // Type "0" is own stock, and the owner is therefore left blank.
    data::InventoryRecord inv = data::InventoryRecord::fresh(m_ano, m_mes, "0", code, "");
    // Cells hold numbers scaled by kScale and the record holds thousandths: 2.5 is stored as 2500
    // whatever the scale is.
    inv.setQuantid(form().GetCellNumber(kList, row, 3) / (kScale / 1000));
    // Brings the cell's scaled number to the millionths in which the record holds unit values.
    inv.setValouni(form().GetCellNumber(kList, row, 4) * 100);
    inv.setReservaN(std::string(data::InventoryRecord::RESERVAN.width, '0'));
    Status st = askWhileLocked([&] { return frame::addOrReplace(m_inventn, inv.raw); });
    tally.count(st, row);
    if (!st.ok()) kept.insert(row);
  }
  // The set goes to the commit as well, so whether anything is kept may be decided only after it.
  tally.commit(m_inventn, kept);
  if (tally.complete()) message(kImported, mb::kInformation);
  else message(tally.shortfall({.done = "Saldos importados", .fileName = "INVENTN.VLM"}), mb::kWarning);
  // Rows refused for a blank code are not in the set: they do not hold the list open, and they go
  // when other rows stay.
  if (kept.empty()) {
    selection();
  } else {
    // Removal runs from the bottom because taking out a row renumbers those below it. With three
    // rows and only row 2 kept, 3 goes first and then 1; the survivor becomes row 1 and can be
    // imported again.
    for (int row = count; row >= 1; --row)
      if (!kept.count(row)) form().ListRemoveRow(kList, row);
  }
}

// The way back to the filters, used by "Voltar" and after an import that leaves no row to retry.
// The filter boxes keep their contents.
void ZepImport::selection() {
  form().ListClear(kList);
  form().Enabled(kListFrame, false);
  form().Enabled(kFilters, true);
  form().Enabled(kLoad, true);
  form().Enabled(kExit, true);
}

}  // namespace

std::unique_ptr<forms::Program> makeZepImport() { return std::make_unique<ZepImport>(); }

// A control the program starts to use must be added here too, as this list is what is registered
// with the form.
forms::ControlNames zepImportControls() {
  return {kInventoryDate,
          kMonth,
          kBrand,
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

}  // namespace vlm::stocktake
