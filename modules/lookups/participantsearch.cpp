// 99-Pes_Participantes: lists the participants of PARTITN in key order, narrowed by a snippet of
// their CPF or CNPJ digits or of their name; the key of the row clicked comes back in W-PTC-KEY.
#include "common/data/datafiles.h"
#include "common/data/participantrecord.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/lookups/programs.h"
#include "modules/lookups/searchframe.h"

namespace vlm::lookups {
namespace {

using data::ParticipantRecord;

constexpr const char* kSnippetBox = "Ed_Trecho";
constexpr size_t kDocumentWidth = 20;
constexpr int kEsc = 27;

// "12345678909" as "123.456.789.09"; "12345678000195" as "12.345.678/0001.95".
std::string editedCpf(const std::string& d) {
  return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "." + d.substr(9, 2);
}
std::string editedCnpj(const std::string& d) {
  return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "." + d.substr(12, 2);
}

PagedSearch::Layout layout() {
  return {.criteria = {kSnippetBox}, .emptyText = "Registros inexistentes !!!", .firstFocus = kSnippetBox};
}

class ParticipantSearch : public PagedSearch {
 public:
  ParticipantSearch() : PagedSearch(layout()) {}

 protected:
  void ABRAR() override {
    if (!openParams()) return;
    openFile(m_partitn, Open::Input);
  }

  void handle(forms::Event& e) override {
    if (e.is(kSnippetBox, "KeyPress") && e.key == kEsc) {
      // W-PTC-KEY keeps what the last row click put there.
      LLink().set(llink::DIAS, "000000");
      form().CloseForm();
      return;
    }
    PagedSearch::handle(e);
  }

  Start startLoad() override {
    m_snippet = Snippet(form().GetText(kSnippetBox));
    const ParticipantRecord start;  // the blank key: before the first participant
    return m_partitn.StartAt(start.raw, Rel::NotLess).ok() ? Start::Ready : Start::NoRecord;
  }

  Status readNext() override { return m_partitn.ReadNext(m_record.raw); }
  void unlock() override { m_partitn.UnlockRecord(); }
  std::string_view fileName() const override { return "PARTITN"; }

  Verdict test() override {
    if (m_snippet.blank()) return Verdict::Pass;
    // A participant of another type has no document to search: only its name counts.
    const std::string type = m_record.tipopes();
    if (type == "F" && m_snippet.foundIn(pad(m_record.codicpfText(), kDocumentWidth))) return Verdict::Pass;
    if (type == "J" && m_snippet.foundIn(pad(m_record.codcnpjText(), kDocumentWidth))) return Verdict::Pass;
    return m_snippet.foundIn(m_record.razasoc()) ? Verdict::Pass : Verdict::Skip;
  }

  void fillRow(int row) override {
    form().SetCellText(kList, row, 1, m_record.razasoc());
    const std::string type = m_record.tipopes();
    if (type == "F") form().SetCellText(kList, row, 2, editedCpf(m_record.codicpfText()));
    if (type == "J") form().SetCellText(kList, row, 2, editedCnpj(m_record.codcnpjText()));
    form().SetCellText(kList, row, 3, m_record.chave());
  }

  void takeRow(int row) override { wPtcKey() = pad(form().GetCellText(kList, row, 3), ParticipantRecord::kKeyWidth); }

  bool chosen() override { return !isBlank(wPtcKey()); }

 private:
  IndexedFile m_partitn{files::PARTITN()};
  ParticipantRecord m_record;
  Snippet m_snippet;
};

}  // namespace

std::unique_ptr<forms::Program> makeParticipantSearch() { return std::make_unique<ParticipantSearch>(); }

forms::ControlNames participantSearchControls() { return PagedSearch::controlsOf(layout()); }

}  // namespace vlm::lookups
