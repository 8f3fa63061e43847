// 02-Items-Lis: the product listing. A code range, in code or description order, of all types
// or one, printed through the report form F020000 with the settings the print entry wrote.
#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/items/runtime.h"
#include "common/print/listing.h"
#include "common/print/print.h"
#include "common/data/datafiles.h"
#include "common/text/text.h"
#include "common/data/productrecord.h"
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
const std::string kNoRecords = cp1252("Registros inexistentes !!!");
const std::string kTooManyPages = cp1252("A listagem passa de 9999 folhas: escolha uma faixa menor de códigos !!!");
const std::string kPrinting = cp1252("Aguarde, imprimindo...");
const std::string kPrintingPage = cp1252("Aguarde, imprimindo folha ");
constexpr const char* kReportForm = "F020000";
constexpr const char* kReportTitle = "F020000-Listagem de Produtos";

// The print record of IMPRESSAO (217 bytes); each field follows 5 bytes the listing never sets.
constexpr size_t kRecordLength = 217;
struct Field {
  size_t offset, width;
};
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
constexpr int kHeadingLines = 5;

class ItemsListing : public frame::ModuleProgram {
 public:
  ItemsListing() { trackFocus({kPrint, kExit}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  void IMPRIMIR();
  // One pass over the products selected: counted, or printed. false: a print file failure (shown).
  bool printRun(const std::string& ini, const std::string& fin, bool codeOrder, int type);
  // false: the pass cannot go on (page limit, print file failure).
  bool heading();
  bool printFailed(Status st);
  bool selected(const data::ProductRecord& p, bool codeOrder, const std::string& ini, const std::string& fin, int type);
  void detail(const data::ProductRecord& p);
  void put(Field f, std::string_view v) { putField(m_record, f.offset, f.width, v); }

  IndexedFile m_produtn{files::PRODUTN()};
  PrintFile m_print{kRecordLength};
  ListingPrint m_list{m_print, kPageLines};
  std::string m_record = std::string(kRecordLength, '\0');
  bool m_stopped = false;
};

void ItemsListing::handle(forms::Event& e) {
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
  form().ComboIndex(kType, 1);

  std::string d = params().datasis();
  put(CAB_DATA, d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 4));
  m_print.setFormName(kReportForm);
  put(CAB_RAZASOC, params().razasoc() + "     ");

  std::string& forms = lFormularios();
  forms.assign(lform::kSize, ' ');
  putField(forms, lform::RELATORIO.offset, lform::RELATORIO.width, kReportTitle);
  form().CallProgram("99-Lib_Formprt", "99-Lookups.DLL");
}

bool ItemsListing::selected(const data::ProductRecord& p, bool codeOrder, const std::string& ini, const std::string& fin,
                            int type) {
  std::string code = p.codiprod();
  if (!isBlank(fin)) {
    if (codeOrder && code > fin) {
      m_stopped = true;  // the rest of the file lies beyond the range
      return false;
    }
    if (!codeOrder && (code < ini || code > fin)) return false;
  }
  if (type >= 2) {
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
  std::string ncm = zoned(p.codincm(), 8);
  put(DT2_CODINCM, ncm.substr(0, 4) + "." + ncm.substr(4, 2) + "." + ncm.substr(6, 2));
  put(DT2_ALIQICM, editNumber(p.aliqicm(), 2, "Z9,99"));
}

bool ItemsListing::printFailed(Status st) {
  if (st.ok()) return false;
  m_list.discard();
  message("Erro " + st.str() + cp1252(" impressão ") + kReportForm, mb::kStop);
  return true;
}

bool ItemsListing::heading() {
  if (!m_list.headed(kHeadingLines)) return false;
  std::string t = CurrentTime();
  put(CAB_HORA, t.substr(0, 2) + "." + t.substr(2, 2));
  put(CAB_FOLHA, zoned(m_list.page(), 4));
  if (printFailed(m_list.write("CABEC", m_record, m_list.page() > 1)) ||
      printFailed(m_list.write("DET01", m_record)))
    return false;
  if (!m_list.counting()) {
    form().Caption(frame::kProgressPanel, kPrintingPage + zoned(m_list.page(), 4));
    form().Refresh(frame::kProgressPanel);
  }
  return true;
}

bool ItemsListing::printRun(const std::string& ini, const std::string& fin, bool codeOrder, int type) {
  m_stopped = false;
  data::ProductRecord p = data::ProductRecord::key(ini);
  Status positioned =
      codeOrder ? m_produtn.StartAt(p.raw, Rel::NotLess) : m_produtn.StartAt(data::ProductRecord().raw, Rel::NotLess, 1);
  if (!positioned.ok()) return true;
  if (m_list.counting()) frame::showProgress(form(), kPrinting);
  bool printed = true;
  while (m_list.more()) {
    Status st = askWhileLocked([&] { return m_produtn.ReadNext(p.raw); });
    if (m_produtn.atEnd()) break;
    if (!st.ok()) {
      m_list.stop();  // given up: the run ends here
      break;
    }
    m_produtn.UnlockRecord();
    if (!selected(p, codeOrder, ini, fin, type)) {
      if (m_stopped) break;
      continue;
    }
    detail(p);
    if (m_list.add(1)) {
      if (!heading()) break;
      m_list.add(1);
    }
    if (printFailed(m_list.write("DET02", m_record))) {
      printed = false;
      break;
    }
    m_list.record();
  }
  m_produtn.UnlockRecord();
  return printed && !m_list.overLimit();
}

void ItemsListing::IMPRIMIR() {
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

  m_list.beginCount();
  bool ok = printRun(ini, fin, codeOrder, type);
  if (m_list.beginPrint() && m_list.pagesCounted() > 0) ok = printRun(ini, fin, codeOrder, type);
  frame::hideProgress(form());
  if (m_list.overLimit()) {
    m_list.discard();
    message(kTooManyPages, mb::kWarning);
  } else if (ok && m_list.page() == 0) {
    message(kNoRecords, mb::kInformation);
  } else if (ok) {
    printFailed(m_list.close());
  }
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
       {{P::field(0, CAB_RAZASOC.offset, CAB_RAZASOC.width), P::literal(50, "Data: "),
         P::field(56, CAB_DATA.offset, CAB_DATA.width), P::literal(68, "Hora: "),
         P::field(74, CAB_HORA.offset, CAB_HORA.width), P::literal(81, "Folha: "),
         P::field(88, CAB_FOLHA.offset, CAB_FOLHA.width)},
        {P::literal(0, "Listagem de Produtos")},
        {}}},
      {"DET01",
       {{P::literal(0, cp1252("Código")), P::literal(19, cp1252("Descrição")), P::literal(60, "Un"),
         P::literal(63, "NCM"), P::literal(73, "% ICMS"), P::literal(81, "Tipo")},
        {P::literal(0, rule)}}},
      {"DET02",
       {{P::field(0, DT2_CODIPROD.offset, DT2_CODIPROD.width), P::field(19, DT2_DESCRIC.offset, DT2_DESCRIC.width),
         P::field(60, DT2_UNIDADE.offset, DT2_UNIDADE.width), P::field(63, DT2_CODINCM.offset, DT2_CODINCM.width),
         P::field(74, DT2_ALIQICM.offset, DT2_ALIQICM.width),
         P::field(81, DT2_TIPOPROD.offset, DT2_TIPOPROD.width)}}},
  };
  f.pageLines = kPageLines;
  f.columns = rule.size();
  registerReportForm(std::move(f));
}

}  // namespace vlm::items
