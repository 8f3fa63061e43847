// 99-Pes_Estruturas: picks a structure of ESTRUTN by a snippet of its product's code or
// description; each structure is listed with its product read from PRODUTN, and the chosen
// product code comes back in W-ETN-KEY.
#include "common/data/datafiles.h"
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/lookups/programs.h"
#include "modules/lookups/searchframe.h"

namespace vlm::lookups {
namespace {

using data::ProductRecord;
using data::StructureRecord;

constexpr const char* kSnippetBox = "Ed_Trecho";

PagedSearch::Layout layout() {
  return {.criteria = {},
          .okButton = "Bt_OK",
          .exitButton = "Bt_LSair",
          .emptyText = "Estruturas inexistentes !!!",
          .firstFocus = {}};
}

class StructureSearch : public PagedSearch {
 public:
  StructureSearch() : PagedSearch(layout()) {}

 protected:
  void ABRAR() override {
    if (!openParams() || !openFile(m_produtn, Open::Input)) return;
    openFile(m_estrutn, Open::Input);
  }

  Start startLoad() override {
    // Every new load starts at the lowest structure key.
    const StructureRecord start = StructureRecord::key("");
    if (!m_estrutn.StartAt(start.raw, Rel::NotLess).ok()) return Start::NoRecord;
    m_snippet = Snippet(form().GetText(kSnippetBox));
    return Start::Ready;
  }

  Status readNext() override { return m_estrutn.ReadNext(m_record.raw); }
  void unlock() override { m_estrutn.UnlockRecord(); }
  std::string_view fileName() const override { return "ESTRUTN"; }

  Verdict test() override {
    Status st = retryWhileUnreachable([this] {
      m_product = ProductRecord::key(m_record.codiprod());
      return askWhileLocked([this] { return m_produtn.ReadByKey(m_product.raw); });
    });
    if (st.unreachable()) return Verdict::Stop;  // Cancel closed the dialog
    if (st.locked()) return Verdict::End;
    // A structure whose product is missing (or unreadable) is not listed.
    if (!st.ok()) return Verdict::Skip;
    m_produtn.UnlockRecord();
    if (!m_snippet.blank() && !m_snippet.foundIn(m_product.codiprod()) && !m_snippet.foundIn(m_product.descric()))
      return Verdict::Skip;
    return Verdict::Pass;
  }

  void fillRow(int row) override {
    form().SetCellText(kList, row, 1, m_product.codiprod());
    form().SetCellText(kList, row, 2, m_product.descric());
  }

  void takeRow(int row) override { wEtnKey() = pad(form().GetCellText(kList, row, 1), StructureRecord::kCodeWidth); }
  bool chosen() override { return !isBlank(wEtnKey()); }

  void leave() override {
    wEtnKey().assign(StructureRecord::kCodeWidth, ' ');
    form().CloseForm();
  }

 private:
  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_estrutn{files::ESTRUTN()};
  StructureRecord m_record;
  ProductRecord m_product;
  Snippet m_snippet;
};

}  // namespace

std::unique_ptr<forms::Program> makeStructureSearch() { return std::make_unique<StructureSearch>(); }

forms::ControlNames structureSearchControls() {
  forms::ControlNames names = PagedSearch::controlsOf(layout());
  names.push_back(kSnippetBox);
  return names;
}

}  // namespace vlm::lookups
