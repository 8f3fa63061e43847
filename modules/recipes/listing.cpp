// 04-Recipes-Lis: the structure listing. The structures of a code range, in code or head product
// description order (sorted through the work file ARQSOR), each with its components, printed
// through the report form F040000 with the settings the print entry wrote.
#include "common/frame/listing.h"
#include "common/data/datafiles.h"
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/print/print.h"
#include "common/records/paths.h"
#include "common/records/record.h"
#include "common/text/text.h"
#include "modules/recipes/programs.h"

namespace vlm::recipes {
namespace {

namespace mb = forms::mb;

// The controls of the form (04-Recipes-Lis.ui) the program names.
constexpr const char* kPrint = "CmCommand4";  // "Imprimir"
constexpr const char* kExit = "CmCommand5";   // "Sair"
constexpr const char* kFirstCode = "Ed_PROINI";
constexpr const char* kLastCode = "Ed_PROFIN";
constexpr const char* kByName = "Rbt_Alfabetica";

const std::string kRangeError = cp1252("Código inicial superior ao código final !!!");
const std::string kSorting = cp1252("Aguarde, classificando registros...");
const std::string kTooManyPages = cp1252("A listagem passa de 9999 folhas: escolha uma faixa menor de códigos !!!");
const std::string kMissing = pad("*** Inexistente ***", 40);
constexpr const char* kReportForm = "F040000";
constexpr const char* kReportTitle = "F040000-Listagem de Estruturas";
constexpr const char* kQuantityMask = "Z.ZZZ.ZZ9,999999";

// SOR-ESTRUT, the sort record of ARQSOR: sort text and code (the key), head description and
// the structure's 99 slots as EST-ITEM lays them out.
struct SortRecord : FixedRecord<3763> {
  void setOrdem(std::string_view v) { setText(0, 40, v); }
  std::string codiprod() const { return text(40, 20); }
  void setCodiprod(std::string_view v) { setText(40, 20, v); }
  std::string descric() const { return text(60, 40); }
  void setDescric(std::string_view v) { setText(60, 40, v); }
  static constexpr size_t slotOffset(int i) { return 100 + data::StructureRecord::kSlotWidth * size_t(i - 1); }
  std::string codiprs(int i) const { return text(slotOffset(i), 20); }
  int64_t quantid(int i) const { return number(slotOffset(i) + 20, 13); }
  int64_t percper(int i) const { return number(slotOffset(i) + 33, 4); }
  void setSlot(int i, const data::StructureRecord& from) {
    setText(slotOffset(i), 20, from.codiprs(i));
    // Written again as plain digits, whatever zone the stored last digit carried.
    setNumber(slotOffset(i) + 20, 13, from.quantid(i));
    setNumber(slotOffset(i) + 33, 4, from.percper(i));
  }
};

FileDef ARQSOR() {
  FileDef d{"ARQSOR", SortRecord::kLength, {0, 60}, {}};
  d.work = true;
  return d;
}

// The print record of IMPRESSAO (269 bytes); each field follows 5 bytes the listing never sets.
constexpr size_t kRecordLength = 269;
using Field = PrintField;
constexpr Field CAB_RAZASOC{5, 45};
constexpr Field CAB_DATA{55, 10};
constexpr Field CAB_HORA{70, 5};
constexpr Field CAB_FOLHA{80, 4};
constexpr Field DT2_ITEM{89, 2};
constexpr Field DT2_CODIPRS{96, 20};
constexpr Field DT2_DESCRIC{121, 40};
constexpr Field DT2_UNIDADE{166, 2};
constexpr Field DT2_QUANTID{173, 16};
constexpr Field DT2_PERCPER{194, 5};
constexpr Field DT1_CODIPROD{204, 20};
constexpr Field DT1_DESCRIC{229, 40};

// A new page when the count passes 60; a heading counts 3 lines, a product line 3, a component 1.
constexpr int kPageLimit = 60;
constexpr int kHeadingLines = 3;
constexpr int kProductLines = 3;
constexpr int kPageLines = 66;

class RecipesListing : public frame::ModuleProgram {
 public:
  RecipesListing() { trackFocus({kPrint, kExit}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;
  void closing() override;

 private:
  enum class Read { Found, Missing, Stop, Closed };
  // The product of `code` into m_pro: the lock question, the server message.
  Read readProduct(const std::string& code);
  void IMPRIMIR();
  // Fills ARQSOR with the selected structures; false when nothing was selected (or the run ended).
  bool sort(const std::string& ini, const std::string& fin, bool alphabetic);
  // One pass over ARQSOR: counted, or printed (with the components' products read).
  void print();
  // H and P: false when the pass cannot go on (page limit, print file failure).
  bool heading();
  bool productLine();
  void endRun();
  void put(Field f, std::string_view v) { m_listing.put(f, v); }

  IndexedFile m_estrutn{files::ESTRUTN()};
  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_arqsor{ARQSOR(), std::string(kWorkFolder) + "ARQSOR.VLM"};
  data::ProductRecord m_pro;
  frame::Listing m_listing{{.reportForm = kReportForm,
                            .recordLength = kRecordLength,
                            .time = CAB_HORA,
                            .sheet = CAB_FOLHA,
                            .lastLine = kPageLimit,
                            .startCount = kPageLines,
                            .fill = '\0'}};
  bool m_closed = false;
};

void RecipesListing::handle(forms::Event& e) {
  if (e.is(kFirstCode, "Change")) {
    form().SetText(kLastCode, form().GetText(kFirstCode));
  } else if (e.is(kPrint, "Click")) {
    IMPRIMIR();
  } else if (e.is(kExit, "Click")) {
    form().CloseForm();
  }
}

void RecipesListing::closing() {
  // A run cut short by the server message leaves its work and print files here: the listing
  // is not whole, so nothing of it is printed.
  m_listing.discard();
  if (m_arqsor.isOpen()) m_arqsor.CloseFile();
}

void RecipesListing::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_estrutn, Open::Input)) return;
  if (!openFile(m_produtn, Open::Input)) return;
  form().PanelLeft(frame::kProgressPanel, 12);
  form().PanelTop(frame::kProgressPanel, 74);
  std::string d = params().datasis();
  put(CAB_DATA, d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 4));
  put(CAB_RAZASOC, params().razasoc() + "     ");
  frame::callPrintEntry(form(), {.title = kReportTitle});
}

RecipesListing::Read RecipesListing::readProduct(const std::string& code) {
  for (;;) {
    m_pro = data::ProductRecord::key(code);
    Status st = m_produtn.ReadByKey(m_pro.raw);
    if (st.unreachable()) {
      if (message(frame::kServerDown, mb::kRetryCancel) == mb::kRetry) continue;
      m_closed = true;
      form().CloseForm();
      return Read::Closed;
    }
    if (st.locked()) {
      if (message(frame::kLockQuestion, mb::kYesNo) == mb::kYes) continue;
      return Read::Stop;
    }
    m_produtn.UnlockRecord();
    return st.ok() ? Read::Found : Read::Missing;
  }
}

void RecipesListing::IMPRIMIR() {
  const std::string ini = pad(form().GetText(kFirstCode), 256);
  const std::string fin = pad(form().GetText(kLastCode), 256);
  if (ini > fin) {
    form().SetFocus(kFirstCode);
    message(kRangeError, mb::kWarning);
    return;
  }
  m_closed = false;
  bool found = sort(ini.substr(0, data::StructureRecord::kCodeWidth), fin.substr(0, data::StructureRecord::kCodeWidth),
                    form().Value(kByName) != 0);
  if (m_closed) return;
  if (!found) {
    frame::hideProgress(form());
    message(frame::kNoRecords, mb::kInformation);
    if (m_arqsor.isOpen()) m_arqsor.CloseFile();
    return;
  }
  m_listing.beginCount();
  print();
  if (m_listing.beginPrint()) print();
  if (m_closed) return;
  endRun();
}

bool RecipesListing::sort(const std::string& ini, const std::string& fin, bool alphabetic) {
  data::StructureRecord est = data::StructureRecord::key("");
  if (!m_estrutn.StartAt(est.raw, Rel::NotLess).ok()) return false;
  // A work file that cannot be made, or written, ends the listing: a stale one would print old structures.
  auto workFailed = [this](Status st) {
    frame::hideProgress(form());
    message("Erro " + st.str() + cp1252(" gravação ARQSOR.VLM"), mb::kStop);
    m_closed = true;
    return false;
  };
  Status made = m_arqsor.OpenOutput();
  if (made.ok()) {
    m_arqsor.CloseFile();
    made = m_arqsor.OpenUpdate();
  }
  if (!made.ok()) return workFailed(made);
  frame::showProgress(form(), kSorting);
  bool found = false;
  for (;;) {
    Status st = askWhileLocked([&] { return m_estrutn.ReadNext(est.raw); });
    if (m_estrutn.atEnd()) break;
    if (st.locked()) return false;
    m_estrutn.UnlockRecord();
    if (!st.ok()) break;
    const std::string code = est.codiprod();
    if (!isBlank(ini) && (code < ini || code > fin)) continue;
    Read r = readProduct(code);
    if (r == Read::Closed) return false;
    if (r == Read::Stop) return false;
    const std::string descric = r == Read::Found ? m_pro.descric() : kMissing;
    SortRecord s;
    s.setCodiprod(code);
    s.setDescric(descric);
    s.setOrdem(alphabetic ? descric : std::string());
    for (int i = 1; i <= data::StructureRecord::kSlots; ++i) s.setSlot(i, est);
    if (Status w = m_arqsor.WriteRecord(s.raw); !w.ok()) return workFailed(w);
    found = true;
  }
  return found;
}

bool RecipesListing::heading() {
  // The page number has four digits: a run past page 9999 would number it wrong.
  return m_listing.heading(form(), kHeadingLines) && productLine();
}

bool RecipesListing::productLine() {
  m_listing.add(kProductLines);
  return m_listing.write(form(), "DET01");
}

void RecipesListing::print() {
  SortRecord s;
  s.raw.assign(SortRecord::kLength, ' ');
  if (!m_arqsor.StartAt(s.raw, Rel::NotLess).ok()) return;
  for (bool going = true; going;) {
    if (!m_arqsor.ReadNext(s.raw).ok()) break;
    put(DT1_CODIPROD, s.codiprod());
    put(DT1_DESCRIC, s.descric());
    if (!(m_listing.add(kProductLines) ? heading() : productLine())) break;
    for (int i = 1; i <= data::StructureRecord::kSlots && !isBlank(s.codiprs(i)); ++i) {
      if (!m_listing.counting()) {  // the components' products change no line count
        Read r = readProduct(s.codiprs(i));
        if (r == Read::Closed) return;
        if (r == Read::Stop) {
          going = false;
          break;
        }
        put(DT2_ITEM, zoned(i, 2));
        put(DT2_CODIPRS, s.codiprs(i));
        put(DT2_DESCRIC, r == Read::Found ? m_pro.descric() : kMissing);
        put(DT2_UNIDADE, r == Read::Found ? m_pro.unidade() : "");
        put(DT2_QUANTID, editNumber(s.quantid(i), 6, kQuantityMask));
        put(DT2_PERCPER, editNumber(s.percper(i), 2, "Z9,99"));
      }
      if (m_listing.add(1)) {
        if (!heading()) {
          going = false;
          break;
        }
        m_listing.add(1);
      }
      if (!m_listing.write(form(), "DET02")) {
        going = false;
        break;
      }
    }
  }
}

void RecipesListing::endRun() {
  frame::hideProgress(form());
  if (!m_listing.refused(form(), kTooManyPages)) m_listing.send(form());
  m_arqsor.CloseFile();
}

}  // namespace

std::unique_ptr<forms::Program> makeListing() { return std::make_unique<RecipesListing>(); }

forms::ControlNames listingControls() { return {kPrint, kExit, kFirstCode, kLastCode, kByName, frame::kProgressPanel}; }

void registerStructureListingForm() {
  using P = PrintPiece;
  ReportForm f;
  f.name = kReportForm;
  const std::string rule(93, '-');
  f.groups = {
      {"CABEC",
       {headingLine({CAB_RAZASOC, 47, CAB_DATA, 65, CAB_HORA, 79, CAB_FOLHA}),
        {P::literal(0, "Listagem de Estruturas")},
        {}}},
      {"DET01",
       {{},
        {P::literal(0, "Produto: "), P::field(9, DT1_CODIPROD.offset, DT1_CODIPROD.width),
         P::field(30, DT1_DESCRIC.offset, DT1_DESCRIC.width)},
        {P::literal(0, "Item"), P::literal(5, "Componente/Insumo"), P::literal(26, cp1252("Descrição")),
         P::literal(67, "Un"), P::literal(76, "Quantidade"), P::literal(88, "Perda")}}},
      {"DET02",
       {{P::field(2, DT2_ITEM.offset, DT2_ITEM.width), P::field(5, DT2_CODIPRS.offset, DT2_CODIPRS.width),
         P::field(26, DT2_DESCRIC.offset, DT2_DESCRIC.width), P::field(67, DT2_UNIDADE.offset, DT2_UNIDADE.width),
         P::field(70, DT2_QUANTID.offset, DT2_QUANTID.width), P::field(88, DT2_PERCPER.offset, DT2_PERCPER.width)}}},
  };
  f.pageLines = kPageLines;
  f.columns = rule.size();
  registerReportForm(std::move(f));
}

}  // namespace vlm::recipes
