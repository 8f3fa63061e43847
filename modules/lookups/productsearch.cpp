// 99-Pes_Produtos: picks a product of PRODUTN by exact code, type and a snippet of its code,
// description or NCM; the code comes back in W-PTN-KEY and in L-LINK-TEXTO.
#include <array>

#include "common/data/datafiles.h"
#include "common/data/productrecord.h"
#include "common/items/items.h"
#include "common/text/numbers.h"
#include "common/text/text.h"
#include "modules/lookups/programs.h"
#include "modules/lookups/searchframe.h"

namespace vlm::lookups {
namespace {

using data::ProductRecord;

constexpr const char* kCodeBox = "Ed_CODIPRO";
constexpr const char* kSnippetBox = "Ed_Trecho";
constexpr const char* kTypeCombo = "Cb_TIPOPRO";

// The type code each item of Cb_TIPOPRO from the second on selects, in the order of
// items::kProductTypes.
constexpr std::array<int64_t, 12> kTypeCodes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 99};

// The "Tipo" column of a stored type, compared as a two-digit number ("  " is 00); empty for a
// type outside the table.
std::string typeName(int64_t code) {
  for (size_t i = 0; i < kTypeCodes.size(); ++i)
    if (kTypeCodes[i] == code) return cp1252(data::kProductTypes[i].substr(3));
  return {};
}

PagedSearch::Layout layout() {
  return {.criteria = {kCodeBox, kSnippetBox, kTypeCombo},
          .emptyText = "Produtos inexistentes !!!",
          .firstFocus = kCodeBox};
}

class ProductSearch : public PagedSearch {
 public:
  ProductSearch() : PagedSearch(layout()) {}

 protected:
  void ABRAR() override {
    if (!openParams() || !openFile(m_produtn, Open::Input)) return;
    form().ComboAddItem(kTypeCombo, cp1252(data::kAllProductTypes));
    for (std::string_view type : data::kProductTypes) form().ComboAddItem(kTypeCombo, cp1252(type));
    form().ComboIndex(kTypeCombo, 1);
  }

  Start startLoad() override {
    m_code = pad(form().GetText(kCodeBox), ProductRecord::kCodeWidth);
    m_snippet = Snippet(form().GetText(kSnippetBox));
    m_type = form().ComboIndex(kTypeCombo);
    const ProductRecord start = ProductRecord::key(m_code);
    return m_produtn.StartAt(start.raw, Rel::NotLess).ok() ? Start::Ready : Start::NoRecord;
  }

  Status readNext() override { return m_produtn.ReadNext(m_record.raw); }
  void unlock() override { m_produtn.UnlockRecord(); }
  std::string_view fileName() const override { return "PRODUTN"; }

  Verdict test() override {
    // The load started at the typed code: a typed code lists that one product at most.
    if (!isBlank(m_code) && m_record.codiprod() != m_code) return Verdict::End;
    if (m_type >= 2 && m_type <= 13 && zonedValue(m_record.tipoprod()) != kTypeCodes[size_t(m_type - 2)])
      return Verdict::Skip;
    if (!m_snippet.blank() && !m_snippet.foundIn(m_record.codiprod()) && !m_snippet.foundIn(m_record.descric()) &&
        !m_snippet.foundIn(m_record.codincmText(), true))
      return Verdict::Skip;
    return Verdict::Pass;
  }

  void fillRow(int row) override {
    form().SetCellText(kList, row, 1, m_record.codiprod());
    form().SetCellText(kList, row, 2, m_record.descric());
    const std::string type = typeName(zonedValue(m_record.tipoprod()));
    if (!type.empty()) form().SetCellText(kList, row, 3, type);
  }

  void takeRow(int row) override {
    const std::string code = form().GetCellText(kList, row, 1);
    wPtnKey() = pad(code, ProductRecord::kCodeWidth);
    LLink().set(llink::TEXTO, code);
  }

  bool chosen() override { return !isBlank(wPtnKey()); }

 private:
  IndexedFile m_produtn{files::PRODUTN()};
  ProductRecord m_record;
  std::string m_code;
  Snippet m_snippet;
  int m_type = 1;
};

}  // namespace

std::unique_ptr<forms::Program> makeProductSearch() { return std::make_unique<ProductSearch>(); }

forms::ControlNames productSearchControls() { return PagedSearch::controlsOf(layout()); }

}  // namespace vlm::lookups
