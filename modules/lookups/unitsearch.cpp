// 99-Pes_Unidades: lists every unit of UNIDATN when it opens; the unit clicked or reached with
// Up or Down comes back in W-UTN-KEY, Enter or a double click takes it, Esc leaves with nothing.
#include "common/data/datafiles.h"
#include "common/data/unitrecord.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/lookups/programs.h"
#include "modules/lookups/searchframe.h"

namespace vlm::lookups {
namespace {

using data::UnitRecord;

constexpr size_t kKeyWidth = UnitRecord::CODIUNID.width;
constexpr int kUp = 38, kDown = 40, kEnter = 13, kEsc = 27;

class UnitSearch : public SearchFrame {
 public:
  // No text box: Enter keeps its meaning everywhere.
  UnitSearch() { enterAsTab(false); }

 protected:
  void ABRAR() override {
    if (!openParams() || !openFile(m_unidatn, Open::Input)) return;
    form().ListClear(kList);
    UnitRecord record;
    bool loaded = false;
    if (m_unidatn.StartAt(record.raw, Rel::NotLess).ok()) {
      for (;;) {
        const Status st = askWhileLocked([&] { return m_unidatn.ReadNext(record.raw); });
        if (st.atEnd() || st.locked()) break;
        if (!st.ok()) {
          message(pad(frame::openFailureText("UNIDATN", st), kMessageWidth), forms::mb::kStop);
          if (!loaded) form().CloseForm();
          return;
        }
        m_unidatn.UnlockRecord();
        const int row = form().ListAddRow(kList, 1, 1);
        form().SetCellText(kList, row, 1, record.codiunid());
        form().SetCellText(kList, row, 2, record.descric());
        loaded = true;
      }
    }
    if (!loaded) {
      message(pad("Registros inexistentes !!!", kMessageWidth), forms::mb::kInformation);
      form().CloseForm();
    }
  }

  void handle(forms::Event& e) override {
    if (e.object != kList) return;
    if (e.name == "ItemClick") {
      take(e.row);
    } else if (e.name == "KeyDown" && (e.key == kUp || e.key == kDown)) {
      // Runs before the list moves: work out the row the key moves to.
      int row = form().ListSelected(kList);
      row = e.key == kDown ? row + 1 : row == 0 ? 1 : row - 1;
      if (row >= 1 && row <= form().ListCount(kList)) take(row);
    } else if (e.name == "DblClick" || (e.name == "KeyPress" && e.key == kEnter)) {
      // Confirms what the last click or arrow key took; it reads no row itself.
      if (!isBlank(wUtnKey())) form().CloseForm();
    } else if (e.name == "KeyPress" && e.key == kEsc) {
      wUtnKey() = std::string(kKeyWidth, ' ');
      form().CloseForm();
    } else if (e.name == "ColumnClick") {
      form().SortColumn(kList, e.column == 2 ? 2 : 1);
    }
  }

 private:
  void take(int row) { wUtnKey() = pad(form().GetCellText(kList, row, 1), kKeyWidth); }

  IndexedFile m_unidatn{files::UNIDATN()};
};

}  // namespace

std::unique_ptr<forms::Program> makeUnitSearch() { return std::make_unique<UnitSearch>(); }

forms::ControlNames unitSearchControls() { return {kList}; }

}  // namespace vlm::lookups
