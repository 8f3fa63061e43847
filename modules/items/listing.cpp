// 02-Items-Lis: the product listing. A code range, in code or description order, of all types
// or one, printed through the report form F020000 with the settings the print entry wrote.
#include "common/frame/listing.h"
#include "common/data/datafiles.h"
#include "common/data/productrecord.h"
#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/print/print.h"
#include "common/text/text.h"
#include "modules/items/programs.h"

namespace vlm::items {
namespace {

// The controls of the form (02-Items-Lis.ui) the program names.
constexpr const char* kPrint = "Bt_Imprimir";
constexpr const char* kExit = "CmCommand6";  // "Sair"
constexpr const char* kFirstCode = "Ed_CODINI";
constexpr const char* kLastCode = "Ed_CODFIN";
constexpr const char* kType = "Cb_TIPOPRO";
constexpr const char* kCodeOrder = "Rbt_CODI";

namespace mb = forms::mb;

const std::string kRangeError = cp1252("Código inicial superior ao código final !!!");
// The limit of 9999 comes from CAB_FOLHA, the sheet number field, which is 4 digits wide.
const std::string kTooManyPages = cp1252("A listagem passa de 9999 folhas: escolha uma faixa menor de códigos !!!");
constexpr const char* kReportForm = "F020000";
constexpr const char* kReportTitle = "F020000-Listagem de Produtos";

// The print record of IMPRESSAO (217 bytes); each field follows 5 bytes the listing never sets.
constexpr size_t kRecordLength = 217;
using Field = PrintField;
// Each pair is offset and width, and the next offset is offset + width + 5: 5 + 18 + 5 = 28 for
// CAB_RAZASOC. DT2_CODINCM ends at 207 + 10 = 217, the record length, so a changed width moves
// every field after it.
constexpr Field DT2_CODIPROD{5, 18};
constexpr Field CAB_RAZASOC{28, 45};
constexpr Field CAB_DATA{78, 10};
constexpr Field CAB_HORA{93, 5};
constexpr Field CAB_FOLHA{103, 4};
constexpr Field DT2_UNIDADE{112, 2};
constexpr Field DT2_ALIQICM{119, 5};
constexpr Field DT2_TIPOPROD{129, 28};
constexpr Field DT2_DESCRIC{162, 40};
constexpr Field DT2_CODINCM{207, 10};

// A page: the heading and its DET01 count 5 lines, then details while the count stays within 66.
constexpr int kPageLines = 66;
// CABEC prints three lines and DET01 two (see registerProductListingForm), which leaves 66 - 5 =
// 61 details to a page.
constexpr int kHeadingLines = 5;

class ItemsListing : public frame::ModuleProgram {
 public:
  ItemsListing() { trackFocus({kPrint, kExit}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  void IMPRIMIR();
  // One pass over the products selected: counted, or printed.
  void printRun(const std::string& ini, const std::string& fin, bool codeOrder, int type);
  bool selected(const data::ProductRecord& p, bool codeOrder, const std::string& ini, const std::string& fin, int type);
  void detail(const data::ProductRecord& p);
  void put(Field f, std::string_view v) { m_listing.put(f, v); }

  IndexedFile m_produtn{files::PRODUTN()};
  frame::Listing m_listing{{.reportForm = kReportForm,
                            .recordLength = kRecordLength,
                            .time = CAB_HORA,
                            .sheet = CAB_FOLHA,
                            .lastLine = kPageLines,
                            .fill = '\0'}};
  // Set by selected() once a pass in code order is past the last code; printRun() clears it before
  // each pass.
  bool m_stopped = false;
};

void ItemsListing::handle(forms::Event& e) {
  // Copying the first code into the last makes a single product one entry. A last code typed
  // earlier is overwritten.
  if (e.is(kFirstCode, "Change")) {
    form().SetText(kLastCode, form().GetText(kFirstCode));
  } else if (e.is(kPrint, "Click")) {
    IMPRIMIR();
  } else if (e.is(kExit, "Click")) {
    form().CloseForm();
  }
}

void ItemsListing::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_produtn, Open::Input)) return;
  form().PanelLeft(frame::kProgressPanel, 12);
  form().PanelTop(frame::kProgressPanel, 106);
  form().ComboAddItem(kType, cp1252(data::kAllProductTypes));
  for (std::string_view t : data::kProductTypes) form().ComboAddItem(kType, cp1252(t));
  // Combo items count from 1: item 1 is "all types" and item 2 is kProductTypes[0], which
  // selected() relies on.
  form().ComboIndex(kType, 1);

  std::string d = params().datasis();
  // Eight digits are split 2, 2 and 4, so "31122024" becomes "31/12/2024". The heading fields are
  // filled once here, since detail() writes just the DT2 ones.
  put(CAB_DATA, d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 4));
  put(CAB_RAZASOC, params().razasoc() + "     ");
  frame::callPrintEntry(form(), {.title = kReportTitle});
}

// Decides whether a record belongs in the listing. In code order printRun() has already positioned
// at ini, so the upper bound alone is tested; a blank fin means no range in either order.
bool ItemsListing::selected(const data::ProductRecord& p, bool codeOrder, const std::string& ini,
                            const std::string& fin, int type) {
  std::string code = p.codiprod();
  if (!isBlank(fin)) {
    if (codeOrder && code > fin) {
      m_stopped = true;  // the rest of the file lies beyond the range
      return false;
    }
    // In description order the codes come scattered, so one outside the range is skipped and the
    // pass goes on.
    if (!codeOrder && (code < ini || code > fin)) return false;
  }
  if (type >= 2) {
    // Item 2 gives index 0, hence the - 2. The table text begins with the two-character code that
    // the record stores.
    std::string_view item = data::kProductTypes[static_cast<size_t>(type - 2)];
    if (p.tipoprod() != item.substr(0, 2)) return false;
  }
  return true;
}

void ItemsListing::detail(const data::ProductRecord& p) {
  int type = data::productTypeIndex(p.tipoprod());
  // A type outside the table prints as stored, never as the line before's text.
  put(DT2_TIPOPROD, type >= 0 ? cp1252(data::kProductTypes[static_cast<size_t>(type)]) : p.tipoprod());
  put(DT2_CODIPROD, p.codiprod());
  put(DT2_DESCRIC, p.descric());
  put(DT2_UNIDADE, p.unidade());
  // Zero padding to 8 digits keeps the cuts in place: 1012100 becomes "01012100" and prints as
  // 0101.21.00.
  std::string ncm = zoned(p.codincm(), 8);
  put(DT2_CODINCM, ncm.substr(0, 4) + "." + ncm.substr(4, 2) + "." + ncm.substr(6, 2));
  put(DT2_ALIQICM, editNumber(p.aliqicm(), 2, "Z9,99"));
}

// Runs twice with the same arguments, to count and then to print. Both passes must choose the same
// records and breaks, or the page count would not match the sheets.
void ItemsListing::printRun(const std::string& ini, const std::string& fin, bool codeOrder, int type) {
  m_stopped = false;
  data::ProductRecord p = data::ProductRecord::key(ini);
  // Code order starts at the first code not below ini; description order starts at the beginning
  // of index 1, because ini says nothing about where its codes lie there.
  Status positioned = codeOrder ? m_produtn.StartAt(p.raw, Rel::NotLess)
                                : m_produtn.StartAt(data::ProductRecord().raw, Rel::NotLess, 1);
  if (!positioned.ok()) return;
  if (m_listing.counting()) frame::showProgress(form(), frame::kPrinting);
  while (m_listing.more()) {
    Status st = askWhileLocked([&] { return m_produtn.ReadNext(p.raw); });
    // The end of the file is tested before the status, so that a normal end is not taken for a
    // failed read and stopped.
    if (m_produtn.atEnd()) break;
    if (!st.ok()) {
      m_listing.stop();  // given up: the run ends here
      break;
    }
    m_produtn.UnlockRecord();
    if (!selected(p, codeOrder, ini, fin, type)) {
      if (m_stopped) break;
      continue;
    }
    detail(p);
    if (m_listing.add(1)) {
      if (!m_listing.heading(form(), kHeadingLines, {"DET01"})) break;
      m_listing.add(1);
    }
    if (!m_listing.write(form(), "DET02")) break;
    m_listing.record();
  }
  m_produtn.UnlockRecord();
}

void ItemsListing::IMPRIMIR() {
  // Both codes are padded alike and compared at full length before the cut to the key width. A
  // blank last code therefore passes only with a blank first one.
  std::string fin = pad(form().GetText(kLastCode), 256);
  std::string ini = pad(form().GetText(kFirstCode), 256);
  if (fin < ini) {
    form().SetFocus(kFirstCode);
    message(kRangeError, mb::kWarning);
    return;
  }
  ini.resize(data::ProductRecord::kCodeWidth);
  fin.resize(data::ProductRecord::kCodeWidth);
  const bool codeOrder = form().Value(kCodeOrder) != 0;
  const int type = form().ComboIndex(kType);

  m_listing.beginCount();
  printRun(ini, fin, codeOrder, type);
  // The print pass runs after the count has given the number of pages, so a listing that is too
  // long is turned down before a line of it is printed.
  if (m_listing.beginPrint() && m_listing.pagesCounted() > 0) printRun(ini, fin, codeOrder, type);
  frame::hideProgress(form());
  if (!m_listing.refused(form(), kTooManyPages) && !m_listing.nothingPrinted(form(), mb::kInformation))
    m_listing.send(form());
}

}  // namespace

std::unique_ptr<forms::Program> makeListing() { return std::make_unique<ItemsListing>(); }

forms::ControlNames listingControls() {
  return {kPrint, kExit, kFirstCode, kLastCode, kType, kCodeOrder, frame::kProgressPanel};
}

void registerProductListingForm() {
  using P = PrintPiece;
  ReportForm f;
  f.name = kReportForm;
  const std::string rule(110, '-');
  f.groups = {
      {"CABEC",
       {headingLine({CAB_RAZASOC, 50, CAB_DATA, 68, CAB_HORA, 81, CAB_FOLHA}),
        {P::literal(0, "Listagem de Produtos")},
        {}}},
      {"DET01",
       {{P::literal(0, cp1252("Código")), P::literal(19, cp1252("Descrição")), P::literal(60, "Un"),
         P::literal(63, "NCM"), P::literal(73, "% ICMS"), P::literal(81, "Tipo")},
        {P::literal(0, rule)}}},
      {"DET02",
       {{P::field(0, DT2_CODIPROD.offset, DT2_CODIPROD.width), P::field(19, DT2_DESCRIC.offset, DT2_DESCRIC.width),
         P::field(60, DT2_UNIDADE.offset, DT2_UNIDADE.width), P::field(63, DT2_CODINCM.offset, DT2_CODINCM.width),
         P::field(74, DT2_ALIQICM.offset, DT2_ALIQICM.width), P::field(81, DT2_TIPOPROD.offset, DT2_TIPOPROD.width)}}},
  };
  // The same constant is the last line of m_listing, so the form and the line count agree on where
  // a page ends.
  f.pageLines = kPageLines;
  // The rule sets the width: the type column starts at 81 and takes 28, ending at 109 of 110.
  f.columns = rule.size();
  registerReportForm(std::move(f));
}

}  // namespace vlm::items
