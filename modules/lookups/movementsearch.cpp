// 99-Pes_Movimentos: picks a production posting of MOVIMTN by a period of dates and a movement
// type; the posting's whole key comes back in W-MTN-KEY. The bounds of the last load stay in
// L-LINK-DATA1 and L-LINK-DATA2 (YYYYMMDD).
#include <array>

#include "common/data/datafiles.h"
#include "common/data/postingrecord.h"
#include "common/data/productrecord.h"
#include "common/items/items.h"
#include "common/text/dates.h"
#include "common/text/numbers.h"
#include "common/text/text.h"
#include "modules/lookups/programs.h"
#include "modules/lookups/searchframe.h"
#include "services/vlmlib.h"

namespace vlm::lookups {
namespace {

using data::PostingRecord;

constexpr const char* kStartBox = "Ed_DATINI";
constexpr const char* kEndBox = "Ed_DATFIN";
constexpr const char* kTypeCombo = "Cb_MTN-TIPOMOV";
constexpr int kKeyColumn = 7;
constexpr int kDateColumn = 1;
constexpr int kStoredDateColumn = 6;

// The "Tipo" column of types 01 to 05: the halves of 04 and 05 joined by " - ", not in parentheses.
constexpr std::array<std::string_view, 5> kListTypes = {
    "01-Movimentação Interna", "02-Itens Produzidos (OP´s)", "03-Insumos Consumidos",
    "04-Industrialização em 3º - Itens Produzidos", "05-Industrialização em 3º - Insumos Consumidos"};

PagedSearch::Layout layout() {
  return {.criteria = {kStartBox, kEndBox, kTypeCombo},
          .emptyText = cp1252("Lançamentos inexistentes !!!"),
          .firstFocus = kStartBox};
}

class MovementSearch : public PagedSearch {
 public:
  MovementSearch() : PagedSearch(layout()) {}

 protected:
  void ABRAR() override {
    if (!openParams() || !openFile(m_produtn, Open::Input) || !openFile(m_movimtn, Open::Input)) return;
    form().ComboClear(kTypeCombo);
    form().ComboAddItem(kTypeCombo, cp1252("00-Todos os Tipos"));
    for (std::string_view type : data::kMovementTypes) form().ComboAddItem(kTypeCombo, cp1252(type));
    form().ComboIndex(kTypeCombo, 1);
  }

  void handle(forms::Event& e) override {
    // The end date follows the start date as it is typed or cleared.
    if (e.is(kStartBox, "Change")) form().SetNumber(kEndBox, form().GetNumber(kStartBox));
    PagedSearch::handle(e);
  }

  Start startLoad() override {
    if (!datesAccepted()) return Start::Refused;
    form().ListClear(kList);
    m_type = pad(form().GetText(kTypeCombo), 2).substr(0, 2);
    const int64_t start = zonedValue(form().GetDate(kStartBox));
    const int64_t end = zonedValue(form().GetDate(kEndBox));
    LLink link;
    link.set(llink::DATA1, zoned(start == 0 ? 0 : data::dmyToYmd(start), 8));
    link.set(llink::DATA2, zoned(end == 0 ? 0 : data::dmyToYmd(end), 8));
    m_end = zonedValue(link.get(llink::DATA2));
    const PostingRecord key = PostingRecord::dateKey(zonedValue(link.get(llink::DATA1)));
    return m_movimtn.StartAt(key.raw, Rel::NotLess).ok() ? Start::Ready : Start::NoRecord;
  }

  Status readNext() override { return m_movimtn.ReadNext(m_record.raw); }
  void unlock() override { m_movimtn.UnlockRecord(); }
  std::string_view fileName() const override { return "MOVIMTN"; }

  Verdict test() override {
    // Keys are in date order: the first posting after the end date ends the load.
    if (m_end != 0 && m_record.datamov() > m_end) return Verdict::End;
    if (m_type != "00" && m_record.tipomov() != m_type) return Verdict::Skip;
    return Verdict::Pass;
  }

  void fillRow(int row) override {
    form().SetCellText(kList, row, 1, slashDate(zoned(data::ymdToDmy(m_record.datamov()), 8)));
    const std::string type = m_record.tipomov();
    for (size_t i = 0; i < kListTypes.size(); ++i)
      if (type == zoned(int64_t(i + 1), 2)) form().SetCellText(kList, row, 2, cp1252(kListTypes[i]));
    form().SetCellText(kList, row, 3, m_record.codiprod());
    form().SetCellText(kList, row, 4, description(m_record.codiprod()));
    form().SetCellText(kList, row, 5, editNumber(m_record.quantid(), 4, "Z.ZZZ.ZZ9,9999"));
    form().SetCellText(kList, row, kStoredDateColumn, m_record.datamovText());
    form().SetCellText(kList, row, kKeyColumn, m_record.chave());
  }

  void takeRow(int row) override {
    wMtnKey() = pad(form().GetCellText(kList, row, kKeyColumn), PostingRecord::kKeyWidth);
  }

  // A posting date of zeros (or blanks) is no choice.
  bool chosen() override {
    return zonedValue(getField(wMtnKey(), PostingRecord::DATAMOV.offset, PostingRecord::DATAMOV.width)) != 0;
  }

  int sortColumnOf(int column) override { return column == kDateColumn ? kStoredDateColumn : column; }

 private:
  // Both dates empty, or both calendar dates with the start not after the end.
  bool datesAccepted() {
    const std::string start = form().GetDate(kStartBox);
    const std::string end = form().GetDate(kEndBox);
    const bool noStart = zonedValue(start) == 0, noEnd = zonedValue(end) == 0;
    bool ok = noStart == noEnd;
    if (ok && !noStart) ok = vlmlib::checkDateRange(start, end);
    if (!ok) message(pad(cp1252("Data inválida !!!"), kMessageWidth), forms::mb::kWarning);
    return ok;
  }

  std::string description(const std::string& code) {
    if (isBlank(code)) return std::string(data::ProductRecord::kDescWidth, ' ');
    data::ProductRecord p = data::ProductRecord::key(code);
    Status st = m_produtn.ReadByKey(p.raw);
    m_produtn.UnlockRecord();
    if (st.ok()) return p.descric();
    if (st.notFound()) return "*** Inexistente ***";
    if (st.locked()) return "*** Sendo Acessado ***";
    return {};
  }

  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_movimtn{files::MOVIMTN()};
  PostingRecord m_record;
  std::string m_type;
  int64_t m_end = 0;
};

}  // namespace

std::unique_ptr<forms::Program> makeMovementSearch() { return std::make_unique<MovementSearch>(); }

forms::ControlNames movementSearchControls() { return PagedSearch::controlsOf(layout()); }

}  // namespace vlm::lookups
