// 06-Postings-Lis: the postings report. The postings of a period of dates (or of every date) and
// of one movement type (or all), in key order, printed through the report form F060000 with a
// heading of 5 lines and 35 details a page, in the settings the print entry wrote (landscape).
#include <array>

#include "common/data/datafiles.h"
#include "common/data/postingrecord.h"
#include "common/data/productrecord.h"
#include "common/frame/frame.h"
#include "common/frame/listing.h"
#include "common/items/items.h"
#include "common/print/print.h"
#include "common/register/register.h"
#include "common/text/dates.h"
#include "common/text/numbers.h"
#include "common/text/text.h"
#include "modules/postings/programs.h"
#include "services/vlmlib.h"

namespace vlm::postings {
namespace {

namespace mb = forms::mb;

const std::string kBadDate = cp1252("Data inválida !!!");
const std::string kTooManyPages = cp1252("O relatório passa de 9999 folhas: escolha um período menor !!!");
const std::string kAllTypes = cp1252("00-Todos os Tipos");
const std::string kAllTypesHeading = cp1252("Todos os Tipos");
const std::string kAllDates = cp1252("Todas as Datas");
const std::string kNoProduct = "*** Inexistente ***";
const std::string kProductLocked = "*** Sendo Acessado ***";
constexpr const char* kReportForm = "F060000";
constexpr const char* kReportTitle = "F060000-Relatório Apontamentos";
constexpr const char* kTypeCombo = "Cb_MTN-TIPOMOV";
constexpr const char* kPrint = "CmCommand4";  // "Imprimir"
constexpr const char* kExit = "CmCommand5";   // "Sair"
constexpr const char* kFirstDate = "Ed_DATAINI";
constexpr const char* kLastDate = "Ed_DATAFIN";

// The type texts of the detail line: types 04 and 05 join their halves with " - ".
constexpr std::array<std::string_view, 5> kDetailTypes = {
    "01-Movimentação Interna", "02-Itens Produzidos (OP´s)", "03-Insumos Consumidos",
    "04-Industrialização em 3º - Itens Produzidos", "05-Industrialização em 3º - Insumos Consumidos"};

// The print record IMP-REGISTRO (403 bytes); each field follows 5 bytes the report never sets.
constexpr size_t kRecordLength = 403;
using Field = PrintField;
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
  void put(Field f, std::string_view v) { m_listing.put(f, v); }

  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_movimtn{files::MOVIMTN()};
  frame::Listing m_listing{{.reportForm = kReportForm,
                            .recordLength = kRecordLength,
                            .time = CAB_HORA,
                            .sheet = CAB_PAGINA,
                            .lastLine = kLastLine}};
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
  frame::callPrintEntry(form(), {.title = cp1252(kReportTitle), .prtform = "LA"});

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

bool PostingsListing::CABECALHO() {
  // CAB-PAGINA has four digits: a longer run is refused rather than numbered wrong.
  return m_listing.heading(form(), kAfterHeading);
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
  if (m_listing.counting()) {
    const int64_t ini = from == 0 ? 0 : data::ymdToDmy(from), fin = to == 0 ? 0 : data::ymdToDmy(to);
    LLink link;
    link.set(llink::TEXTO1, slashed(ini));
    link.set(llink::TEXTO2, slashed(fin));
    put(CAB_PERIODO, fin == 0 ? kAllDates : slashed(ini) + " a " + slashed(fin));
    put(CAB_TIPO, form().ComboIndex(kTypeCombo) == 1 ? kAllTypesHeading : form().GetText(kTypeCombo));
    frame::showProgress(form(), frame::kPrinting);
  }
  Status read = st::kOk;
  while (m_listing.more()) {
    read = askWhileLocked([&] { return m_movimtn.ReadNext(m.raw); });
    m_movimtn.UnlockRecord();
    if (!read.ok()) {
      m_listing.stop();  // given up, or the file failed: the run ends here
      break;
    }
    // The keys are in date order: nothing after the end date can follow.
    if (to != 0 && m.datamov() > to) break;
    if (tipo != "00" && m.tipomov() != tipo) continue;
    // The descriptions are looked up for the lines printed; a count needs none.
    if (m_listing.counting()) {
      if (m_listing.add(1) && !CABECALHO()) break;
      m_listing.record();
      continue;
    }
    detail(m);
    if (m_listing.add(1) && !CABECALHO()) break;
    if (!m_listing.write(form(), "DET01")) break;
    m_listing.record();
  }
  return read;
}

void PostingsListing::IMPRIMIR() {
  const int64_t ini = zonedValue(form().GetDate(kFirstDate));
  const int64_t fin = zonedValue(form().GetDate(kLastDate));
  if (!CONSISTE_PERIODO(ini, fin)) return;

  const std::string tipo = pad(form().GetText(kTypeCombo), 2).substr(0, 2);
  const int64_t from = ini == 0 ? 0 : data::dmyToYmd(ini);
  const int64_t to = fin == 0 ? 0 : data::dmyToYmd(fin);
  LLink link;
  link.set(llink::DATA1, zoned(from, 8));
  link.set(llink::DATA2, zoned(to, 8));

  m_listing.beginCount();
  const Status counted = printRun(from, to, tipo);
  Status read = counted;
  if (m_listing.beginPrint() && m_listing.pagesCounted() > 0) {
    read = printRun(from, to, tipo);
    if (read.ok()) read = counted;  // the pass ended where the count was stopped
  }
  frame::hideProgress(form());
  if (m_listing.refused(form(), kTooManyPages)) return;
  if (!(read.ok() || read.atEnd() || read.locked()))
    message(reg::fileErrorText(read, reg::kReading, "MOVIMTN.VLM"), mb::kStop);
  if (!m_listing.nothingPrinted(form(), mb::kWarning)) m_listing.send(form());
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
       {headingLine({CAB_RAZASOC, 170, CAB_DATA, 188, CAB_HORA, 201, CAB_PAGINA}),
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
