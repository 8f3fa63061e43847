// The frame of the search dialogs of 99-Lookups. SearchFrame opens the files as every module
// form does and gives the list its styles; PagedSearch adds the criteria band, the loading of the
// list in batches of PRM-REGPESQ rows (CARREGA, MAIS), the count frame, the column sort and the
// hand-back of the chosen row. A paged search says only what its criteria, file, tests and rows are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/frame/frame.h"

namespace vlm::lookups {

inline constexpr const char* kList = "Lv_Consulta";
// Texts of the message field are built in 120 characters, as the dialogs always did.
inline constexpr size_t kMessageWidth = 120;

// The text typed in Ed_Trecho as the searches compare it: its first 20 characters up to the last
// non-blank one (leading blanks belong to it). It is upper-cased with the same table as the
// record copies it is compared with, so a snippet in small letters finds what its capitals find.
class Snippet {
 public:
  Snippet() = default;
  explicit Snippet(std::string_view typed);
  bool blank() const { return m_text.empty(); }
  const std::string& text() const { return m_text; }
  // Whether `field` holds the snippet wholly inside its own bytes; the field is compared as an
  // upper-cased copy unless `asStored`.
  bool foundIn(std::string_view field, bool asStored = false) const;

 private:
  std::string m_text;
};

class SearchFrame : public frame::ModuleProgram {
 public:
  void event(forms::Event& e) override;

 protected:
  // The control that takes the focus when the dialog has opened; none leaves it on the list.
  void firstFocus(std::string_view control) { m_firstFocus = control; }
  // The batch size of the paged loads: PRM-REGPESQ as the opening read it.
  int64_t batchSize();

 private:
  std::string m_firstFocus;
};

class PagedSearch : public SearchFrame {
 public:
  struct Layout {
    std::vector<std::string> criteria;  // boxes whose GotFocus throws the loaded list away
    std::string okButton = "Bt_Ok";
    std::string exitButton = "Bt_Sair";
    std::string moreButton = "Bt_Mais";
    std::string emptyText;  // the end of a load that listed nothing
    std::string firstFocus;
  };

  // The controls the frame asks for under `layout`: the list, the criteria, the buttons, the count
  // frame and the wait panel.
  static forms::ControlNames controlsOf(const Layout& layout);

 protected:
  explicit PagedSearch(Layout layout);

  enum class Start { Refused, NoRecord, Ready };
  enum class Verdict { Pass, Skip, End, Stop };

  // CARREGA's own part: takes the criteria and places the file. Refused leaves everything as it
  // was; NoRecord goes straight to the end of the load, the list kept.
  virtual Start startLoad() = 0;
  // READ NEXT of the searched file into the program's record area, and its UNLOCK.
  virtual Status readNext() = 0;
  virtual void unlock() = 0;
  // The record's tests: Skip reads on, End ends the load as the end of the file would, Stop ends
  // it at once (the test has closed the dialog).
  virtual Verdict test() = 0;
  virtual void fillRow(int row) = 0;
  // The row's key into the search's result item(s), and whether a choice stands there.
  virtual void takeRow(int row) = 0;
  virtual bool chosen() = 0;
  // The column a heading click sorts on (a date column sorts on its hidden YYYYMMDD twin).
  virtual int sortColumnOf(int column) { return column; }
  // The exit button.
  virtual void leave() { form().CloseForm(); }
  // The searched file's assign name, for the message of a read that fails.
  virtual std::string_view fileName() const = 0;

  void handle(forms::Event& e) override;

  void CARREGA();
  void MAIS();

 private:
  void recordLoop();
  void pause();
  void endOfLoad(bool failed);
  void refreshList(bool now);
  void takeSelected();
  void sortOn(int column);

  Layout m_layout;
  int64_t m_rows = 0;    // rows listed since the last new load
  int64_t m_target = 0;  // the rows the current batch is to reach (shown in Dsp_REG)
  bool m_listed = false;
  long long m_lastRefresh = 0;
};

}  // namespace vlm::lookups
