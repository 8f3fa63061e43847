// 08-Stocktake-Lis: the inventory listing. One inventory of INVENTN (month/year and type), all
// products or one product type, with or without zero balances, printed through the report form
// F080000 with the settings the print entry wrote when the form opened.
#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/items/runtime.h"
#include "common/print/listing.h"
#include "common/print/print.h"
#include "common/data/datafiles.h"
#include "common/text/dates.h"
#include "common/text/text.h"
#include "common/data/productrecord.h"
#include "common/data/inventoryrecord.h"
#include "modules/stocktake/programs.h"
#include "modules/stocktake/stocktake.h"

namespace vlm::stocktake {
namespace {

namespace mb = forms::mb;
using data::ProductRecord;

const std::string kPrinting = cp1252("Aguarde, imprimindo...");
const std::string kTooManyPages = cp1252("A listagem passa de 9999 folhas !!!");
constexpr const char* kReportForm = "F080000";
constexpr const char* kReportTitle = "F080000-Listagem de Inventário";
constexpr const char* kTotalMask = "Z.ZZZ.ZZZ.ZZ9,99";
constexpr const char* kPrint = "Bt_Imprimir";
constexpr const char* kExit = "CmCommand6";  // "Sair"
constexpr const char* kInventory = "Cb_TIPOINV";  // the month and type to list
constexpr const char* kProductType = "Cb_TIPOPRO";
constexpr const char* kZeros = "Chk_Zerado";

// The print record IMP-REGISTRO (333 bytes).
constexpr size_t kRecordLength = 333;
struct Field {
  size_t offset, width;
};
constexpr Field IMP_CODIPRO{5, 20};
constexpr Field IMP_RAZASOC{28, 40};
constexpr Field IMP_BLANKS{68, 5};
constexpr Field IMP_DATA{78, 10};
constexpr Field IMP_HORA{93, 5};
constexpr Field IMP_FOLHA{103, 4};
constexpr Field IMP_VALOUNI{112, 16};
constexpr Field IMP_TIPOPRO{133, 21};
constexpr Field IMP_DESCRIC{159, 40};
constexpr Field IMP_QUANTID{204, 13};
constexpr Field IMP_INVENTARIO{222, 70};
constexpr Field IMP_CODPART{297, 15};
constexpr Field IMP_TOTAL{317, 16};

// A sheet: the heading and the inventory line count 5 lines; items while the count stays within 60.
constexpr int kLastLine = 60;
constexpr int kHeadingLines = 5;

// The names printed for the product types, in the order of items::kProductTypes (UTF-8).
constexpr std::array<std::string_view, 12> kTypeNames = {
    "Mercadoria p/ Revenda", "Matéria-Prima",     "Embalagem",     "Produto em Processo",
    "Produto Acabado",       "SubProduto",        "Produto Intermediário", "Material Uso/Consumo",
    "Ativo Imobilizado",     "Serviços",          "Outros Insumos", "Outros"};

class InventoryListing : public frame::ModuleProgram {
 public:
  InventoryListing() { trackFocus({kPrint, kExit}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  void CARREGA_INVENTARIOS();
  void IMPRIMIR();
  // One pass over the items of the inventory chosen: counted, or printed with their total.
  void printRun(const std::string& text, const data::InventoryRecord& key, int typeChoice, bool zeros);
  // false: the pass cannot go on (sheet limit, print file failure).
  bool CABECALHO();
  bool printGroup(const char* group, bool afterPage = false);
  void put(Field f, std::string_view v) { putField(m_record, f.offset, f.width, v); }

  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_inventn{files::INVENTN()};
  PrintFile m_print{kRecordLength};
  ListingPrint m_list{m_print, kLastLine};  // W-LINHAS and IMP-FOLHA
  std::string m_record = std::string(kRecordLength, ' ');
  bool m_failed = false;
};

void InventoryListing::handle(forms::Event& e) {
  if (e.is(kPrint, "Click")) IMPRIMIR();
  else if (e.is(kExit, "Click")) form().CloseForm();
}

void InventoryListing::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_produtn, Open::Input)) return;
  if (!openFile(m_inventn, Open::Input)) return;
  form().PanelLeft(frame::kProgressPanel, 12);
  form().PanelTop(frame::kProgressPanel, 82);
  form().ComboAddItem(kProductType, cp1252(data::kAllProductTypes));
  for (std::string_view t : data::kProductTypes) form().ComboAddItem(kProductType, cp1252(t));
  form().ComboIndex(kProductType, 1);

  put(IMP_DATA, slashDate(params().datasis()));
  m_print.setFormName(kReportForm);
  put(IMP_RAZASOC, params().razasoc());
  put(IMP_BLANKS, "");

  std::string& forms = lFormularios();
  forms.assign(lform::kSize, ' ');
  putField(forms, lform::RELATORIO.offset, lform::RELATORIO.width, cp1252(kReportTitle));
  form().CallProgram("99-Lib_Formprt", "99-Lookups.DLL");
  CARREGA_INVENTARIOS();
}

void InventoryListing::CARREGA_INVENTARIOS() {
  data::InventoryRecord inv;
  bool found = false;
  if (m_inventn.StartAt(inv.raw, Rel::NotLess).ok()) {
    frame::showProgress(form(), kLoadingInv);
    LLink link;
    for (;;) {
      Status st = askWhileLocked([&] { return m_inventn.ReadNext(inv.raw); });
      if (m_inventn.atEnd()) break;
      if (!st.ok()) {
        found = false;  // given up: taken as no inventory at all
        break;
      }
      m_inventn.UnlockRecord();
      found = true;
      link.set(llink::TEXTO, periodTypeText(inv.ano(), inv.mes(), inv.tipoinv()));
      form().ComboAddItem(kInventory, link.get(llink::TEXTO));
      // Each inventory once: on to the first record of the next year, month and type.
      if (!m_inventn.StartAt(inv.raw, Rel::Greater, 0, data::InventoryRecord::INVENTARIO.width).ok()) break;
    }
    m_inventn.UnlockRecord();
  }
  frame::hideProgress(form());
  if (!found) {
    message(kNoInventories, mb::kWarning);
    form().CloseForm();
    return;
  }
  form().ComboIndex(kInventory, 1);
  form().Caption(frame::kProgressPanel, "");
  form().Refresh(frame::kProgressPanel);
}

bool InventoryListing::printGroup(const char* group, bool afterPage) {
  Status st = m_list.write(group, m_record, afterPage);
  if (st.ok()) return true;
  m_failed = true;
  m_list.discard();
  message("Erro " + st.str() + cp1252(" impressão ") + kReportForm, mb::kStop);
  return false;
}

bool InventoryListing::CABECALHO() {
  if (!m_list.headed(kHeadingLines)) return false;
  std::string t = CurrentTime();
  put(IMP_HORA, t.substr(0, 2) + "." + t.substr(2, 2));
  put(IMP_FOLHA, zoned(m_list.page(), 4));
  if (!printGroup("CABEC", m_list.page() > 1) || !printGroup("DET01")) return false;
  if (!m_list.counting()) {
    form().Caption(frame::kProgressPanel, kPrintingPage + zoned(m_list.page(), 4));
    form().Refresh(frame::kProgressPanel);
  }
  return true;
}

void InventoryListing::printRun(const std::string& text, const data::InventoryRecord& key, int typeChoice, bool zeros) {
  __int128 total = 0;  // hundredths
  data::InventoryRecord inv = key;
  if (!m_inventn.StartAt(inv.raw, Rel::NotLess).ok()) return;
  put(IMP_INVENTARIO, text.substr(0, IMP_INVENTARIO.width));
  bool ok = true;
  while (m_list.more()) {
    Status st = askWhileLocked([&] { return m_inventn.ReadNext(inv.raw); });
    if (m_inventn.atEnd()) break;
    if (!st.ok()) {
      m_list.stop();
      break;
    }
    m_inventn.UnlockRecord();
    if (!inv.sameInventory(key)) break;
    if (!zeros && inv.quantid() == 0) continue;
    ProductRecord p = ProductRecord::key(inv.codipro());
    Status ps = askWhileLocked([&] { return m_produtn.ReadByKey(p.raw); });
    if (ps.locked()) {
      m_list.stop();
      break;
    }
    m_produtn.UnlockRecord();
    if (!ps.ok()) continue;  // an item whose product is gone is neither printed nor totalled
    if (typeChoice >= 2 && typeChoice <= 13 &&
        p.tipoprod() != data::kProductTypes[size_t(typeChoice - 2)].substr(0, 2))
      continue;

    int type = data::productTypeIndex(p.tipoprod());
    // A type outside the table prints as stored, never as the line before's name.
    put(IMP_TIPOPRO, type >= 0 ? cp1252(kTypeNames[size_t(type)]) : p.tipoprod());
    put(IMP_CODIPRO, p.codiprod());
    put(IMP_DESCRIC, p.descric());
    put(IMP_CODPART, inv.codpart().substr(0, IMP_CODPART.width));
    put(IMP_QUANTID, editQuantity(inv.quantid()));
    put(IMP_VALOUNI, editValue(inv.valouni()));
    if (m_list.add(1)) {
      if (!(ok = CABECALHO())) break;
      m_list.add(1);
    }
    if (!(ok = printGroup("DET02"))) break;
    m_list.record();
    // Thousandths times millionths, cut after the second decimal.
    total += static_cast<__int128>(inv.quantid()) * inv.valouni() / 10'000'000;
  }
  if (!ok || m_list.page() == 0) return;
  // A total beyond the field's ten integer digits shows asterisks, never a cut number.
  const __int128 limit = INT64_MAX;
  put(IMP_TOTAL, editNumber(static_cast<int64_t>(total > limit ? limit : total), 2, kTotalMask));
  if (m_list.add(1) && !CABECALHO()) return;
  printGroup("DETOT");
}

void InventoryListing::IMPRIMIR() {
  m_failed = false;
  LLink link;
  std::string chosen = form().GetText(kInventory);
  link.set(llink::TEXTO, chosen);
  std::string text = link.get(llink::TEXTO);
  const std::string tipo = text.substr(9, 1);
  const data::InventoryRecord key =
      data::InventoryRecord::fresh(zonedValue(text.substr(3, 4)), zonedValue(text.substr(0, 2)), tipo, "", "");
  const int typeChoice = form().ComboIndex(kProductType);
  const bool zeros = form().CheckValue(kZeros) != 0;

  data::InventoryRecord first = key;
  if (!m_inventn.StartAt(first.raw, Rel::NotLess).ok()) return;
  frame::showProgress(form(), kPrinting);
  m_list.beginCount();
  printRun(text, key, typeChoice, zeros);
  if (m_list.beginPrint() && m_list.pagesCounted() > 0) printRun(text, key, typeChoice, zeros);
  frame::hideProgress(form());
  if (m_list.overLimit()) {
    m_list.discard();
    message(kTooManyPages, mb::kWarning);
    return;
  }
  if (m_failed) return;
  if (m_list.page() == 0) {
    message(kNoRecords, mb::kInformation);
    return;
  }
  Status st = m_list.close();
  if (!st.ok()) message("Erro " + st.str() + cp1252(" impressão ") + kReportForm, mb::kStop);
}

}  // namespace

std::unique_ptr<forms::Program> makeListing() { return std::make_unique<InventoryListing>(); }

forms::ControlNames listingControls() {
  return {kPrint, kExit, kInventory, kProductType, kZeros, frame::kProgressPanel};
}

void registerInventoryListingForm() {
  using P = PrintPiece;
  ReportForm f;
  f.name = kReportForm;
  const std::string rule(130, '-');
  f.groups = {
      {"CABEC",
       {{P::field(0, IMP_RAZASOC.offset, IMP_RAZASOC.width), P::literal(70, "Data: "),
         P::field(76, IMP_DATA.offset, IMP_DATA.width), P::literal(90, "Hora: "),
         P::field(96, IMP_HORA.offset, IMP_HORA.width), P::literal(105, "Folha: "),
         P::field(112, IMP_FOLHA.offset, IMP_FOLHA.width)},
        {P::literal(0, cp1252("Listagem de Inventário"))}}},
      {"DET01",
       {{P::literal(0, cp1252("Inventário: ")), P::field(12, IMP_INVENTARIO.offset, IMP_INVENTARIO.width)},
        {P::literal(0, cp1252("Código")), P::literal(21, cp1252("Descrição")), P::literal(62, "Tipo"),
         P::literal(87, "Quantidade"), P::literal(100, cp1252("Valor Unitário")), P::literal(115, cp1252("Proprietário"))},
        {P::literal(0, rule)}}},
      {"DET02",
       {{P::field(0, IMP_CODIPRO.offset, IMP_CODIPRO.width), P::field(21, IMP_DESCRIC.offset, IMP_DESCRIC.width),
         P::field(62, IMP_TIPOPRO.offset, IMP_TIPOPRO.width), P::field(84, IMP_QUANTID.offset, IMP_QUANTID.width),
         P::field(98, IMP_VALOUNI.offset, IMP_VALOUNI.width), P::field(115, IMP_CODPART.offset, IMP_CODPART.width)}}},
      {"DETOT", {{P::literal(80, "Valor Total:"), P::field(98, IMP_TOTAL.offset, IMP_TOTAL.width)}}},
  };
  f.columns = rule.size();
  registerReportForm(std::move(f));
}

}  // namespace vlm::stocktake
