// 06-Postings-Lis: the postings report. The postings of a period of dates (or of every date) and
// of one movement type (or all), in key order, printed through the report form F060000 with a
// heading of 5 lines and 35 details a page, in the settings the print entry wrote (landscape).
#include <array>

#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/items/runtime.h"
#include "common/print/listing.h"
#include "common/print/print.h"
#include "common/data/datafiles.h"
#include "common/register/register.h"
#include "common/text/dates.h"
#include "common/text/numbers.h"
#include "common/text/text.h"
#include "common/data/productrecord.h"
#include "common/data/postingrecord.h"
#include "modules/postings/programs.h"
#include "services/vlmlib.h"

namespace vlm::postings {
namespace {

namespace mb = forms::mb;

const std::string kBadDate = cp1252("Data inválida !!!");
const std::string kNoRecords = cp1252("Registros inexistentes !!!");
const std::string kTooManyPages =
    cp1252("O relatório passa de 9999 folhas: escolha um período menor !!!");
const std::string kPrinting = cp1252("Aguarde, imprimindo...");
const std::string kPrintingPage = cp1252("Aguarde, imprimindo folha ");
const std::string kAllTypes = cp1252("00-Todos os Tipos");
const std::string kAllTypesHeading = cp1252("Todos os Tipos");
const std::string kAllDates = cp1252("Todas as Datas");
const std::string kNoProduct = "*** Inexistente ***";
const std::string kProductLocked = "*** Sendo Acessado ***";
constexpr const char* kReportForm = "F060000";
constexpr const char* kReportTitle = "F060000-Relatório Apontamentos";
constexpr const char* kTypeCombo = "Cb_MTN-TIPOMOV";
constexpr const char* kPrint = "CmCommand4";  // "Imprimir"
constexpr const char* kExit = "CmCommand5";  // "Sair"
constexpr const char* kFirstDate = "Ed_DATAINI";
constexpr const char* kLastDate = "Ed_DATAFIN";

// The type texts of the detail line: types 04 and 05 join their halves with " - ".
constexpr std::array<std::string_view, 5> kDetailTypes = {
    "01-Movimentação Interna", "02-Itens Produzidos (OP´s)", "03-Insumos Consumidos",
    "04-Industrialização em 3º - Itens Produzidos", "05-Industrialização em 3º - Insumos Consumidos"};

// The print record IMP-REGISTRO (403 bytes); each field follows 5 bytes the report never sets.
constexpr size_t kRecordLength = 403;
struct Field {
  size_t offset, width;
};
constexpr Field CAB_RAZASOC{5, 45};
constexpr Field CAB_DATA{55, 10};
constexpr Field CAB_HORA{70, 5};
constexpr Field CAB_PAGINA{80, 4};
constexpr Field CAB_TIPO{89, 41};
constexpr Field CAB_PERIODO{135, 23};
constexpr Field DET_DATA{163, 10};
constexpr Field DET_TIPO{178, 46};
constexpr Field DET_QUANTID{229, 14};
constexpr Field DET_CODIPROD{248, 20};
constexpr Field DET_DESCPRO{273, 40};
constexpr Field DET_CODIDES{318, 20};
constexpr Field DET_DESCDES{343, 40};
constexpr Field DET_NUMEROP{388, 15};

// A heading leaves the line count at 6 and a heading comes when a detail takes it past 40: 35
// details a page under a heading of 5 printed lines.
constexpr int kAfterHeading = 6;
constexpr int kLastLine = 40;
constexpr int kHeadingLines = 5;
constexpr int kPageDetails = kLastLine - kAfterHeading + 1;

std::string slashed(int64_t ddmmyyyy) { return slashDate(zoned(ddmmyyyy, 8)); }

class PostingsListing : public frame::ModuleProgram {
 public:
  PostingsListing() { trackFocus({kPrint, kExit}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  void IMPRIMIR();
  bool CONSISTE_PERIODO(int64_t ini, int64_t fin);
  // One pass over the postings of the period and type: counted, or printed. The last read's status.
  Status printRun(int64_t from, int64_t to, const std::string& tipo);
  // false: the pass cannot go on (page limit, print file failure; a failure's message was shown).
  bool CABECALHO();
  void detail(const data::PostingRecord& m);
  std::string description(const std::string& code);
  void put(Field f, std::string_view v) { putField(m_record, f.offset, f.width, v); }
  bool printFailed(Status st);

  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_movimtn{files::MOVIMTN()};
  PrintFile m_print{kRecordLength};
  ListingPrint m_list{m_print, kLastLine};
  std::string m_record = std::string(kRecordLength, ' ');
  bool m_impresso = false;
  bool m_failed = false;
};

void PostingsListing::handle(forms::Event& e) {
  if (e.is(kFirstDate, "Change")) {
    form().SetNumber(kLastDate, form().GetNumber(kFirstDate));
  } else if (e.is(kPrint, "Click")) {
    IMPRIMIR();
  } else if (e.is(kExit, "Click")) {
    form().CloseForm();
  }
}

void PostingsListing::ABRAR() {
  if (!openParams() || !openFile(m_produtn, Open::Input) || !openFile(m_movimtn, Open::Input)) return;
  form().PanelLeft(frame::kProgressPanel, 12);
  form().PanelTop(frame::kProgressPanel, 79);
  put(CAB_DATA, slashed(zonedValue(params().datasis())));
  put(CAB_RAZASOC, params().razasoc() + "     ");
  m_print.setFormName(kReportForm);

  std::string& settings = lFormularios();
  settings.assign(lform::kSize, ' ');
  putField(settings, lform::PRTFORM.offset, lform::PRTFORM.width, "LA");
  putField(settings, lform::RELATORIO.offset, lform::RELATORIO.width, cp1252(kReportTitle));
  form().CallProgram("99-Lib_Formprt", "99-Lookups.DLL");

  form().ComboClear(kTypeCombo);
  form().ComboAddItem(kTypeCombo, kAllTypes);
  for (std::string_view t : data::kMovementTypes) form().ComboAddItem(kTypeCombo, cp1252(t));
  form().ComboIndex(kTypeCombo, 1);
  form().SetFocus(kTypeCombo);
}

bool PostingsListing::CONSISTE_PERIODO(int64_t ini, int64_t fin) {
  bool ok = true;
  if ((ini == 0) != (fin == 0)) {
    ok = false;
  } else if (ini != 0) {
    ok = vlmlib::checkDateRange(zoned(ini, 8), zoned(fin, 8));
  }
  if (!ok) message(kBadDate, mb::kWarning);
  return ok;
}

bool PostingsListing::printFailed(Status st) {
  if (st.ok()) return false;
  m_failed = true;
  m_list.discard();
  message("Erro " + st.str() + cp1252(" impressão ") + kReportForm, mb::kStop);
  return true;
}

bool PostingsListing::CABECALHO() {
  // CAB-PAGINA has four digits: a longer run is refused rather than numbered wrong.
  if (!m_list.headed(kAfterHeading)) return false;
  const std::string t = CurrentTime();
  put(CAB_HORA, t.substr(0, 2) + "." + t.substr(2, 2));
  put(CAB_PAGINA, zoned(m_list.page(), 4));
  if (printFailed(m_list.write("CABEC", m_record, m_list.page() > 1))) return false;
  if (!m_list.counting()) {
    form().Caption(frame::kProgressPanel, kPrintingPage + zoned(m_list.page(), 4));
    form().Refresh(frame::kProgressPanel);
  }
  return true;
}

std::string PostingsListing::description(const std::string& code) {
  if (isBlank(code)) return {};
  data::ProductRecord p = data::ProductRecord::key(code);
  Status st = m_produtn.ReadByKey(p.raw);
  m_produtn.UnlockRecord();
  if (st.ok()) return p.descric();
  if (st.notFound()) return kNoProduct;
  if (st.locked()) return kProductLocked;
  return {};
}

void PostingsListing::detail(const data::PostingRecord& m) {
  put(DET_DATA, slashed(data::ymdToDmy(m.datamov())));
  put(DET_QUANTID, editNumber(m.quantid(), 4, "Z.ZZZ.ZZ9,9999"));
  put(DET_NUMEROP, m.numerop());
  // A type outside the table prints as stored, never as the line before's text.
  const std::string type = m.tipomov();
  std::string text = type;
  for (size_t i = 0; i < kDetailTypes.size(); ++i)
    if (type == zoned(int64_t(i + 1), 2)) text = cp1252(kDetailTypes[i]);
  put(DET_TIPO, text);
  put(DET_CODIPROD, m.codiprod());
  put(DET_DESCPRO, description(m.codiprod()));
  put(DET_CODIDES, m.codides());
  put(DET_DESCDES, description(m.codides()));
}

Status PostingsListing::printRun(int64_t from, int64_t to, const std::string& tipo) {
  data::PostingRecord m = data::PostingRecord::dateKey(from);
  if (!m_movimtn.StartAt(m.raw, Rel::NotLess).ok()) return st::kOk;
  if (m_list.counting()) {
    const int64_t ini = from == 0 ? 0 : data::ymdToDmy(from), fin = to == 0 ? 0 : data::ymdToDmy(to);
    LLink link;
    link.set(llink::TEXTO1, slashed(ini));
    link.set(llink::TEXTO2, slashed(fin));
    put(CAB_PERIODO, fin == 0 ? kAllDates : slashed(ini) + " a " + slashed(fin));
    put(CAB_TIPO, form().ComboIndex(kTypeCombo) == 1 ? kAllTypesHeading : form().GetText(kTypeCombo));
    frame::showProgress(form(), kPrinting);
  }
  Status read = st::kOk;
  while (m_list.more()) {
    read = askWhileLocked([&] { return m_movimtn.ReadNext(m.raw); });
    m_movimtn.UnlockRecord();
    if (!read.ok()) {
      m_list.stop();  // given up, or the file failed: the run ends here
      break;
    }
    // The keys are in date order: nothing after the end date can follow.
    if (to != 0 && m.datamov() > to) break;
    if (tipo != "00" && m.tipomov() != tipo) continue;
    // The descriptions are looked up for the lines printed; a count needs none.
    if (m_list.counting()) {
      if (m_list.add(1) && !CABECALHO()) break;
      m_list.record();
      continue;
    }
    detail(m);
    if (m_list.add(1) && !CABECALHO()) break;
    if (printFailed(m_list.write("DET01", m_record))) break;
    m_impresso = true;
    m_list.record();
  }
  return read;
}

void PostingsListing::IMPRIMIR() {
  m_impresso = false;
  m_failed = false;
  const int64_t ini = zonedValue(form().GetDate(kFirstDate));
  const int64_t fin = zonedValue(form().GetDate(kLastDate));
  if (!CONSISTE_PERIODO(ini, fin)) return;

  const std::string tipo = pad(form().GetText(kTypeCombo), 2).substr(0, 2);
  const int64_t from = ini == 0 ? 0 : data::dmyToYmd(ini);
  const int64_t to = fin == 0 ? 0 : data::dmyToYmd(fin);
  LLink link;
  link.set(llink::DATA1, zoned(from, 8));
  link.set(llink::DATA2, zoned(to, 8));

  m_list.beginCount();
  const Status counted = printRun(from, to, tipo);
  Status read = counted;
  if (m_list.beginPrint() && m_list.pagesCounted() > 0) {
    read = printRun(from, to, tipo);
    if (read.ok()) read = counted;  // the pass ended where the count was stopped
  }
  frame::hideProgress(form());
  if (m_list.overLimit()) {
    m_list.discard();
    message(kTooManyPages, mb::kWarning);
    return;
  }
  if (m_failed) return;
  if (!(read.ok() || read.atEnd() || read.locked()))
    message(reg::fileErrorText(read, reg::kReading, "MOVIMTN.VLM"), mb::kStop);
  if (!m_impresso) {
    m_list.discard();
    message(kNoRecords, mb::kWarning);
  } else {
    printFailed(m_list.close());
  }
}

}  // namespace

std::unique_ptr<forms::Program> makeListing() { return std::make_unique<PostingsListing>(); }

forms::ControlNames listingControls() {
  return {kTypeCombo, kPrint, kExit, kFirstDate, kLastDate, frame::kProgressPanel};
}

void registerPostingsReportForm() {
  using P = PrintPiece;
  auto field = [](size_t column, Field f) { return P::field(column, f.offset, f.width); };
  ReportForm f;
  f.name = kReportForm;
  const std::string rule(212, '-');
  f.groups = {
      {"CABEC",
       {{field(0, CAB_RAZASOC), P::literal(170, "Data: "), field(176, CAB_DATA), P::literal(188, "Hora: "),
         field(194, CAB_HORA), P::literal(201, "Folha: "), field(208, CAB_PAGINA)},
        {P::literal(0, cp1252("Relatório de Apontamentos")), P::literal(60, "Tipo: "), field(66, CAB_TIPO),
         P::literal(120, cp1252("Período: ")), field(129, CAB_PERIODO)},
        {},
        {P::literal(0, "Data"), P::literal(11, "Tipo"), P::literal(62, "Quantidade"), P::literal(73, "Produto"),
         P::literal(94, cp1252("Descrição")), P::literal(135, "Destino"), P::literal(156, cp1252("Descrição")),
         P::literal(197, "OP")},
        {P::literal(0, rule)}}},
      {"DET01",
       {{field(0, DET_DATA), field(11, DET_TIPO), field(58, DET_QUANTID), field(73, DET_CODIPROD),
         field(94, DET_DESCPRO), field(135, DET_CODIDES), field(156, DET_DESCDES), field(197, DET_NUMEROP)}}},
  };
  static_assert(kHeadingLines + kPageDetails == 40);
  f.pageLines = kHeadingLines + kPageDetails;
  f.columns = rule.size();
  registerReportForm(std::move(f));
}

}  // namespace vlm::postings
