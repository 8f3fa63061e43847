#include "modules/lookups/searchframe.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "common/frame/frame.h"
#include "common/text/text.h"

namespace vlm::lookups {
namespace {

using forms::Event;

constexpr const char* kCountFrame = "Frm_REG";
constexpr const char* kCount = "Dsp_REG";
constexpr const char* kWait = "Frm_Aguarde";
constexpr size_t kSnippetWidth = 20;
// The batch size when record "1" of PARAMTN could not be read: that of the default record.
constexpr int64_t kDefaultBatch = 500;
// Repainting the list after every row costs more than reading the row; a few times a second
// keeps the rows coming into view while the wait panel shows.
constexpr long long kRefreshMs = 100;

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The last column sorted in each search, kept while the library stays loaded: the dialogs never
// reset it when they open again.
int& lastSorted(const std::string& search) {
  static std::map<std::string, int, std::less<>> columns;
  return columns[search];
}

}  // namespace

Snippet::Snippet(std::string_view typed) : m_text(upper(rtrim(pad(typed, kSnippetWidth)))) {}

bool Snippet::foundIn(std::string_view field, bool asStored) const {
  if (m_text.empty() || m_text.size() > field.size()) return false;
  const std::string copy = asStored ? std::string(field) : upper(field);
  return copy.find(m_text) != std::string::npos;
}

// ---- SearchFrame ----

void SearchFrame::event(Event& e) {
  ModuleProgram::event(e);
  if (!e.is(form().name(), "FormOpened")) return;
  // Also after a failed opening, as the dialog always did before it closed.
  form().SetFocus(kList);
  frame::listViewStyles(form(), kList);
  if (!m_firstFocus.empty()) form().SetFocus(m_firstFocus);
}

int64_t SearchFrame::batchSize() { return paramFound() ? params().regpesq() : kDefaultBatch; }

// ---- PagedSearch ----

forms::ControlNames PagedSearch::controlsOf(const Layout& layout) {
  forms::ControlNames names(layout.criteria.begin(), layout.criteria.end());
  names.insert(names.end(), {kList, layout.okButton, layout.exitButton, layout.moreButton, kCountFrame, kCount, kWait});
  if (!layout.firstFocus.empty()) names.push_back(layout.firstFocus);
  return names;
}

PagedSearch::PagedSearch(Layout layout) : m_layout(std::move(layout)) {
  trackFocus({m_layout.okButton, m_layout.exitButton, m_layout.moreButton, kList});
  firstFocus(m_layout.firstFocus);
}

void PagedSearch::handle(Event& e) {
  const auto& criteria = m_layout.criteria;
  if (e.name == "GotFocus" && std::find(criteria.begin(), criteria.end(), e.object) != criteria.end()) {
    // Back to the criteria: the rows on screen would no longer answer them.
    form().Visible(kCountFrame, false);
    form().ListClear(kList);
    return;
  }
  if (e.name == "Click") {
    if (e.object == m_layout.okButton) {
      CARREGA();
    } else if (e.object == m_layout.moreButton) {
      m_target += batchSize();
      form().SetNumber(kCount, m_target * kScale);
      form().Visible(kWait, true);
      form().Refresh(kWait);
      MAIS();
    } else if (e.object == m_layout.exitButton) {
      leave();
    }
    return;
  }
  if (e.object != kList) return;
  if (e.name == "ItemClick") {
    takeRow(e.row);
  } else if (e.name == "DblClick") {
    // The click before it has taken the row.
    if (chosen()) form().CloseForm();
  } else if (e.name == "KeyDown" && e.key == 13) {
    takeSelected();
  } else if (e.name == "ColumnClick") {
    sortOn(e.column);
  }
}

void PagedSearch::CARREGA() {
  const Start start = startLoad();
  if (start == Start::Refused) return;
  m_rows = 0;
  m_listed = false;
  if (start == Start::NoRecord) {
    endOfLoad(false);
    return;
  }
  form().ListClear(kList);
  m_target = batchSize();
  form().SetNumber(kCount, m_target * kScale);
  form().Visible(kCountFrame, false);
  form().Visible(kWait, true);
  form().Refresh();
  recordLoop();
}

void PagedSearch::MAIS() { recordLoop(); }

void PagedSearch::recordLoop() {
  m_lastRefresh = nowMs();
  for (;;) {
    const Status st = askWhileLocked([this] { return readNext(); });
    if (st.atEnd() || st.locked()) break;  // the end of the file, or the user gave up on a lock
    if (!st.ok()) {
      message(pad(frame::openFailureText(fileName(), st), kMessageWidth), forms::mb::kStop);
      endOfLoad(true);
      return;
    }
    unlock();
    const Verdict verdict = test();
    if (verdict == Verdict::Skip) continue;
    if (verdict == Verdict::Stop) return;
    if (verdict == Verdict::End) break;
    const int row = form().ListAddRow(kList, 1, 1);
    m_listed = true;
    fillRow(row);
    ++m_rows;
    refreshList(false);
    if (m_rows == m_target) {
      pause();
      return;
    }
  }
  endOfLoad(false);
}

void PagedSearch::pause() {
  form().Visible(kCountFrame, true);
  form().Visible(m_layout.moreButton, true);
  form().Visible(kWait, false);
  refreshList(true);
}

void PagedSearch::endOfLoad(bool failed) {
  form().SetFocus(m_layout.okButton);
  form().SetNumber(kCount, m_rows * kScale);
  form().Visible(kWait, false);
  form().Visible(kCountFrame, true);
  form().Visible(m_layout.moreButton, false);
  form().Refresh();
  // A read that failed has said so already.
  if (!m_listed && !failed) message(pad(m_layout.emptyText, kMessageWidth), forms::mb::kInformation);
}

void PagedSearch::refreshList(bool now) {
  const long long t = nowMs();
  if (!now && t - m_lastRefresh < kRefreshMs) return;
  form().Refresh(kList);
  m_lastRefresh = t;
}

void PagedSearch::takeSelected() {
  const int selected = form().ListSelected(kList);
  if (selected == 0 || selected > form().ListCount(kList)) return;
  takeRow(selected);
  if (chosen()) form().CloseForm();
}

void PagedSearch::sortOn(int column) {
  column = sortColumnOf(column);
  int& last = lastSorted(form().name());
  // A second click on the column sorted ascending reverses it; any other click sorts ascending.
  const int order = column == last && form().SortOrder(kList) == 1 ? 2 : 1;
  form().SortOrder(kList, order);
  form().SortColumn(kList, column);
  last = column;
}

}  // namespace vlm::lookups
