// 08-Stocktake-Lis: the inventory listing. One inventory of INVENTN (month/year and type), all
// products or one product type, with or without zero balances, printed through the report form
// F080000 with the settings the print entry wrote when the form opened.
#include "common/frame/listing.h"
#include "common/data/datafiles.h"
#include "common/data/inventoryrecord.h"
#include "common/data/productrecord.h"
#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/print/print.h"
#include "common/text/dates.h"
#include "common/text/text.h"
#include "modules/stocktake/programs.h"
#include "modules/stocktake/stocktake.h"

namespace vlm::stocktake {
namespace {

namespace mb = forms::mb;
using data::ProductRecord;

const std::string kTooManyPages = cp1252("A listagem passa de 9999 folhas !!!");
constexpr const char* kReportForm = "F080000";
constexpr const char* kReportTitle = "F080000-Listagem de Inventário";
// Sixteen characters, the width of IMP_TOTAL; the mask and the field have to change together.
constexpr const char* kTotalMask = "Z.ZZZ.ZZZ.ZZ9,99";
constexpr const char* kPrint = "Bt_Imprimir";
constexpr const char* kExit = "CmCommand6";       // "Sair"
constexpr const char* kInventory = "Cb_TIPOINV";  // the month and type to list
constexpr const char* kProductType = "Cb_TIPOPRO";
constexpr const char* kZeros = "Chk_Zerado";

// The print record IMP-REGISTRO (333 bytes).
constexpr size_t kRecordLength = 333;
using Field = PrintField;
// Each field is an offset counted from zero and a width. The last, IMP_TOTAL, starts at 317 and
// its 16 characters end at 333, the record length. The report form takes its pieces from these
// same offsets.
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
// Two lines of the group CABEC and three of DET01. With 60 as the limit, a full sheet holds 55
// items.
constexpr int kHeadingLines = 5;

// The names printed for the product types, in the order of items::kProductTypes (UTF-8).
constexpr std::array<std::string_view, 12> kTypeNames = {"Mercadoria p/ Revenda",
                                                         "Matéria-Prima",
                                                         "Embalagem",
                                                         "Produto em Processo",
                                                         "Produto Acabado",
                                                         "SubProduto",
                                                         "Produto Intermediário",
                                                         "Material Uso/Consumo",
                                                         "Ativo Imobilizado",
                                                         "Serviços",
                                                         "Outros Insumos",
                                                         "Outros"};

// The print record lives in m_listing and is filled by put(). ABRAR sets the fields that are the
// same on every sheet, printRun those of the inventory, its items and the total; the time and the
// sheet number are left to m_listing.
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
  void put(Field f, std::string_view v) { m_listing.put(f, v); }

  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_inventn{files::INVENTN()};
  // W-LINHAS and IMP-FOLHA
  frame::Listing m_listing{{.reportForm = kReportForm,
                            .recordLength = kRecordLength,
                            .time = IMP_HORA,
                            .sheet = IMP_FOLHA,
                            .lastLine = kLastLine}};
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
  // The entry for all types comes first, so it has index 1 and the types follow from 2. printRun
  // depends on this order when it turns the index into a type.
  form().ComboAddItem(kProductType, cp1252(data::kAllProductTypes));
  for (std::string_view t : data::kProductTypes) form().ComboAddItem(kProductType, cp1252(t));
  form().ComboIndex(kProductType, 1);

  // Set once, since the company name and the date do not change between lines or between listings
  // of the same open form.
  put(IMP_DATA, slashDate(params().datasis()));
  put(IMP_RAZASOC, params().razasoc());
  put(IMP_BLANKS, "");
  frame::callPrintEntry(form(), {.title = cp1252(kReportTitle)});
  CARREGA_INVENTARIOS();
}

// The text built for each choice is later taken apart by position in IMPRIMIR, so a change to the
// layout of periodTypeText must be followed there.
void InventoryListing::CARREGA_INVENTARIOS() {
  const bool found = loadInventoryChoices(
      form(), m_inventn, data::InventoryRecord::INVENTARIO.width,
      [](const data::InventoryRecord& inv) { return periodTypeText(inv.ano(), inv.mes(), inv.tipoinv()); });
  if (found) form().Refresh(frame::kProgressPanel);
}

bool InventoryListing::CABECALHO() { return m_listing.heading(form(), kHeadingLines, {"DET01"}); }

// Runs once to count the sheets and once to print them. Both passes take the same path through the
// same tests, which keeps the counted and the printed sheets in step.
void InventoryListing::printRun(const std::string& text, const data::InventoryRecord& key, int typeChoice, bool zeros) {
  // Wide enough for a product of two 64-bit numbers. Each item is cut to hundredths before it is
  // added: 2.5 units at 3.333333 are 2500 times 3333333, or 8333332500, and divided by 10,000,000
  // they add 833, that is 8,33.
  __int128 total = 0;  // hundredths
  data::InventoryRecord inv = key;
  // The key has a blank product and owner, so "not less" finds the first item of the inventory.
  if (!m_inventn.StartAt(inv.raw, Rel::NotLess).ok()) return;
  put(IMP_INVENTARIO, text.substr(0, IMP_INVENTARIO.width));
  bool ok = true;
  while (m_listing.more()) {
    Status st = askWhileLocked([&] { return m_inventn.ReadNext(inv.raw); });
    // Tested before the status, because reaching the end is a normal finish and must not stop the
    // listing as a read failure does.
    if (m_inventn.atEnd()) break;
    if (!st.ok()) {
      m_listing.stop();
      break;
    }
    m_inventn.UnlockRecord();
    // Records are read in key order, so the first one of another month or type means the inventory
    // is finished.
    if (!inv.sameInventory(key)) break;
    if (!zeros && inv.quantid() == 0) continue;
    ProductRecord p = ProductRecord::key(inv.codipro());
    Status ps = askWhileLocked([&] { return m_produtn.ReadByKey(p.raw); });
    // A product still locked after asking stops the whole listing; skipping it would print a total
    // that silently lacks an item.
    if (ps.locked()) {
      m_listing.stop();
      break;
    }
    m_produtn.UnlockRecord();
    if (!ps.ok()) continue;  // an item whose product is gone is neither printed nor totalled
    // Index 1 means all types and skips this test. From 2 to 13 the choice maps to entries 0 to 11
    // of the table, whose first two characters are the stored code: choice 4 is compared with
    // entry 2.
    if (typeChoice >= 2 && typeChoice <= 13 && p.tipoprod() != data::kProductTypes[size_t(typeChoice - 2)].substr(0, 2))
      continue;

    int type = data::productTypeIndex(p.tipoprod());
    // A type outside the table prints as stored, never as the line before's name.
    put(IMP_TIPOPRO, type >= 0 ? cp1252(kTypeNames[size_t(type)]) : p.tipoprod());
    put(IMP_CODIPRO, p.codiprod());
    put(IMP_DESCRIC, p.descric());
    // Cut to the 15 characters the print record has for the owner.
    put(IMP_CODPART, inv.codpart().substr(0, IMP_CODPART.width));
    put(IMP_QUANTID, editQuantity(inv.quantid()));
    put(IMP_VALOUNI, editValue(inv.valouni()));
    // When the line no longer fits, the heading opens a new sheet and the item is counted again
    // there, after the heading's own lines.
    if (m_listing.add(1)) {
      if (!(ok = CABECALHO())) break;
      m_listing.add(1);
    }
    if (!(ok = m_listing.write(form(), "DET02"))) break;
    // Counted only once the line has been written.
    m_listing.record();
    // Thousandths times millionths, cut after the second decimal.
    total += static_cast<__int128>(inv.quantid()) * inv.valouni() / 10'000'000;
  }
  // A failed heading or write, or a pass that never opened a sheet, gets no total line.
  if (!ok || m_listing.page() == 0) return;
  // A total beyond the field's ten integer digits shows asterisks, never a cut number.
  const __int128 limit = INT64_MAX;
  // The total is held at the largest 64-bit number before the cast, which could otherwise turn a
  // huge total into a wrong, even negative, one.
  put(IMP_TOTAL, editNumber(static_cast<int64_t>(total > limit ? limit : total), 2, kTotalMask));
  // The total takes a line like any item, and if the sheet is full it goes under a heading of its
  // own.
  if (m_listing.add(1) && !CABECALHO()) return;
  m_listing.write(form(), "DETOT");
}

// Turns the choices on the form into a key, counts, prints and then either explains why there is
// no listing or sends it.
void InventoryListing::IMPRIMIR() {
  LLink link;
  std::string chosen = form().GetText(kInventory);
  link.set(llink::TEXTO, chosen);
  std::string text = link.get(llink::TEXTO);
  // The choice is read by position: month in characters 0 and 1, year in 3 to 6, type in 9. A text
  // starting "01/2024" gives month 1 and year 2024.
  const std::string tipo = text.substr(9, 1);
  const data::InventoryRecord key =
      data::InventoryRecord::fresh(zonedValue(text.substr(3, 4)), zonedValue(text.substr(0, 2)), tipo, "", "");
  const int typeChoice = form().ComboIndex(kProductType);
  const bool zeros = form().CheckValue(kZeros) != 0;

  data::InventoryRecord first = key;
  // Tried on a copy so that the key stays as built for both passes. If no record lies at or after
  // it, the method ends before the progress panel is shown.
  if (!m_inventn.StartAt(first.raw, Rel::NotLess).ok()) return;
  frame::showProgress(form(), frame::kPrinting);
  m_listing.beginCount();
  printRun(text, key, typeChoice, zeros);
  // The printing pass runs only if the listing accepts the count and there is at least one sheet.
  if (m_listing.beginPrint() && m_listing.pagesCounted() > 0) printRun(text, key, typeChoice, zeros);
  frame::hideProgress(form());
  // The order matters: too many sheets is reported first, then an empty result, and only a listing
  // that passes both is sent.
  if (!m_listing.refused(form(), kTooManyPages) && !m_listing.nothingPrinted(form(), mb::kInformation))
    m_listing.send(form());
}

}  // namespace

std::unique_ptr<forms::Program> makeListing() { return std::make_unique<InventoryListing>(); }

forms::ControlNames listingControls() {
  return {kPrint, kExit, kInventory, kProductType, kZeros, frame::kProgressPanel};
}

// Must run before the listing is printed, since the listing refers to the form by name only.
void registerInventoryListingForm() {
  using P = PrintPiece;
  ReportForm f;
  f.name = kReportForm;
  // The rule sets the width of the sheet: the owner column starts at 115 and is 15 wide, ending
  // exactly at 130. Widening a column means moving those to its right and lengthening the rule.
  const std::string rule(130, '-');
  f.groups = {
      {"CABEC",
       {headingLine({IMP_RAZASOC, 70, IMP_DATA, 90, IMP_HORA, 105, IMP_FOLHA}),
        {P::literal(0, cp1252("Listagem de Inventário"))}}},
      {"DET01",
       {{P::literal(0, cp1252("Inventário: ")), P::field(12, IMP_INVENTARIO.offset, IMP_INVENTARIO.width)},
        {P::literal(0, cp1252("Código")), P::literal(21, cp1252("Descrição")), P::literal(62, "Tipo"),
         P::literal(87, "Quantidade"), P::literal(100, cp1252("Valor Unitário")),
         P::literal(115, cp1252("Proprietário"))},
        {P::literal(0, rule)}}},
      {"DET02",
       {{P::field(0, IMP_CODIPRO.offset, IMP_CODIPRO.width), P::field(21, IMP_DESCRIC.offset, IMP_DESCRIC.width),
         P::field(62, IMP_TIPOPRO.offset, IMP_TIPOPRO.width), P::field(84, IMP_QUANTID.offset, IMP_QUANTID.width),
         P::field(98, IMP_VALOUNI.offset, IMP_VALOUNI.width), P::field(115, IMP_CODPART.offset, IMP_CODPART.width)}}},
      {"DETOT", {{P::literal(80, "Valor Total:"), P::field(98, IMP_TOTAL.offset, IMP_TOTAL.width)}}},
  };
  // Taken from the rule, so the form's width follows it.
  f.columns = rule.size();
  registerReportForm(std::move(f));
}

}  // namespace vlm::stocktake
