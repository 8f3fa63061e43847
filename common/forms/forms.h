// The form runtime as a form program sees it: the events it receives and the operations
// it calls on its form. Programs never touch Qt: every control is reached by its name
// (the objectName in the form's .ui file) and every text is Windows-1252 bytes.
//
// A module library registers its programs from `extern "C" void vlm_register_programs()`:
//
//   registerFormProgram("03-Units", ":/units/03-Units.ui", units::makeRegister, units::registerControls());
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/numbers.h"

namespace vlm::forms {

// One event of a form or of one of its controls. `object` is the control's name, or the form's
// own name (the objectName of the .ui's top widget, "Main.MainForm") for the form events.
// Event names: FormOpened, FormClosed, FormKeyPress, Click, DblClick, KeyDown, KeyPress,
// MouseMove, MouseUp, MenuClick, MenuBarClick, ToolbarClick, ColumnClick, ItemClick,
// GotFocus, LostFocus, Change, ComboSelect, TimerTick.
struct Event {
  std::string object;
  std::string name;
  // FormKeyPress, KeyPress: the character code (13 Enter, 9 Tab, 27 Esc), by reference: the code
  // left here is what the control receives (0 swallows the key). KeyDown: the virtual key
  // (13 Enter, 27 Esc, 38 Up, 40 Down, 112.. F1..).
  int key = 0;
  int shift = 0;     // KeyDown, MouseUp, MouseMove: 1 Shift, 2 Ctrl, 4 Alt
  int button = 0;    // MouseUp, MouseMove: 1 left, 2 right, 4 middle
  int x = 0, y = 0;  // MouseUp, MouseMove: pixels inside the control
  int row = 0;       // ItemClick: the row clicked, from 1
  int column = 0;    // ColumnClick: the column, from 1
  int index = 0;     // ToolbarClick: the button, from 1, separators counted

  bool is(std::string_view obj, std::string_view ev) const { return object == obj && name == ev; }
};

// A programming error in a form program: an unknown control, an operation the control does not
// have, a row or column out of range. Thrown by the operations below.
class FormError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Message-box styles and answers (the Windows values).
namespace mb {
inline constexpr int kStop = 16, kWarning = 48, kInformation = 64;
inline constexpr int kYesNo = 36, kYesNoDefaultNo = 292, kRetryCancel = 21;
inline constexpr int kOk = 1, kCancel = 2, kRetry = 4, kYes = 6, kNo = 7;
}  // namespace mb

// List-view extended styles accepted by SendMessageA(list, kSetExtendedListViewStyle, ...).
namespace lvs {
inline constexpr int kSetExtendedListViewStyle = 0x1036;  // LVM_SETEXTENDEDLISTVIEWSTYLE
inline constexpr int kGridLines = 0x01, kFullRowSelect = 0x20, kOneClickActivate = 0x40;
}  // namespace lvs

// The operations of one open form. Texts in and out are Windows-1252; getters return the text as
// shown (no padding: pad with vlm::pad where a program works on a fixed area), setters drop
// trailing blanks (an all-blank text empties the control). Numbers are vlm::Scaled (x 10,000).
// A name that is not a control of the form throws FormError. Where an operation also applies to
// the form itself, the form's own name addresses it.
class Form {
 public:
  struct Impl;
  explicit Form(Impl* impl) : m_impl(impl) {}

  const std::string& name() const;

  // Control values. Masked boxes: "99/99/9999" gives and takes DDMMYYYY, "99/9999" MMYYYY, other
  // digit masks ("9999.99.99", "99.999.999/9999-99") the digits shown; numeric masks ("Z9,99",
  // "Z.ZZZ.ZZ9,999999") the value; an empty box reads zero. Zero shows an empty box, or the mask's
  // zero ("000000") where the form or the control says `zeroShows` = "mask" in its .ui.
  std::string GetText(std::string_view control);
  std::string GetBoxText(std::string_view control);
  void SetText(std::string_view control, std::string_view text);
  Scaled GetNumber(std::string_view control);
  void SetNumber(std::string_view control, Scaled value);
  std::string GetDate(std::string_view control);                   // DDMMYYYY ("00000000" when empty)
  void EditMask(std::string_view control, std::string_view mask);  // EditFormat + EditMask

  void SetFocus(std::string_view control);
  bool Visible(std::string_view control);
  void Visible(std::string_view control, bool on);
  bool Enabled(std::string_view control);
  void Enabled(std::string_view control, bool on);
  std::string Caption(std::string_view control);
  void Caption(std::string_view control, std::string_view text);
  void Refresh(std::string_view control);
  void Refresh();
  int PanelLeft(std::string_view control);
  void PanelLeft(std::string_view control, int left);
  int PanelTop(std::string_view control);
  void PanelTop(std::string_view control, int top);
  int Value(std::string_view option);  // option button or check box: -1 selected, 0 not
  void Value(std::string_view option, int value);
  int CheckValue(std::string_view checkBox);  // 0 not ticked, 1 ticked
  void CheckValue(std::string_view checkBox, int value);
  void MousePointer(int pointer);  // on the form: 0 default, 99 the cursor of CursorName
  void MousePointer(std::string_view control, int pointer);
  void CursorName(std::string_view resource);

  // List views: rows and columns from 1.
  void ListClear(std::string_view list);
  int ListAddRow(std::string_view list, int = 1, int = 1);
  int ListCount(std::string_view list);
  int ListSelected(std::string_view list);  // 0 when none
  void ListSelected(std::string_view list, int row);
  void ListRemoveRow(std::string_view list, int row);
  std::string GetCellText(std::string_view list, int row, int column);
  void SetCellText(std::string_view list, int row, int column, std::string_view text);
  Scaled GetCellNumber(std::string_view list, int row, int column);
  void SetCellNumber(std::string_view list, int row, int column, Scaled value);
  // A row added with its cells from column 1 on: the list as ListAddRow and a SetCellText or
  // SetCellNumber per cell, in column order, leave it. For a load of many rows.
  struct Cell {
    Cell(std::string_view t) : text(t) {}
    Cell(const std::string& t) : text(t) {}
    Cell(const char* t) : text(t) {}
    static Cell number(Scaled v) {
      Cell c("");
      c.isNumber = true;
      c.value = v;
      return c;
    }
    std::string_view text;
    bool isNumber = false;
    Scaled value = 0;
  };
  int ListAddRow(std::string_view list, std::initializer_list<Cell> cells);
  void SortColumn(std::string_view list, int column);
  int SortColumn(std::string_view list);
  void SortOrder(std::string_view list, int order);  // 1 ascending, 2 descending
  int SortOrder(std::string_view list);
  // The Windows pair the import forms use: SendMessageA(GetFocus(), LVM_SETEXTENDEDLISTVIEWSTYLE, s, s).
  std::string GetFocus();
  void SendMessageA(std::string_view control, int message, int mask, int value);

  // Combo boxes: items from 1; ComboIndex 0 means none chosen.
  void ComboAddItem(std::string_view combo, std::string_view text);
  int ComboIndex(std::string_view combo);
  void ComboIndex(std::string_view combo, int index);
  void ComboClear(std::string_view combo);
  std::string ComboItemText(std::string_view combo, int index);
  int ComboCount(std::string_view combo);

  // Toolbar buttons by index from 1, separators counted.
  bool ButtonEnabled(int index);
  void ButtonEnabled(int index, bool on);

  bool TimerEnabled(std::string_view timer);
  void TimerEnabled(std::string_view timer, bool on);

  // Opens that program's form modally; returns after its FormClosed. A library or program that
  // cannot be loaded is reported in a message box and the call returns -1.
  int CallProgram(std::string_view program, std::string_view library = "");
  int MessageBox(std::string_view text, int style);
  // The form closes once the running event handler has ended; FormClosed is its last event.
  void CloseForm();
  // Web addresses open in the desktop's browser; the support tool "Remota.exe" starts from the
  // path in VLM_SUPPORT_TOOL. No command line is ever handed to a shell.
  void RunCommand(std::string_view commandLine, int windowMode = 1);
  void FormCaption(std::string_view text);
  // `name` in and out: true when a file was chosen (its local path is then in `name`).
  bool OpenFileDialog(std::string& name, std::string_view title, std::string_view filter, int flags = 2);
  void PopupMenu(std::string_view menu, int x, int y);

  // The spreadsheet control: the first sheet of a .xlsx or .xls workbook.
  // < 0: failed; kSheetLocked (-2) when a password protects the workbook.
  int SheetOpen(std::string_view control, std::string_view fileName, int sheet = 1);
  static constexpr int kSheetLocked = -2;
  std::string SheetCell(std::string_view control, int row, int column);
  Scaled SheetCellValue(std::string_view control, int row, int column);
  void SheetClose(std::string_view control);

 private:
  Impl* m_impl;
};

// Base class of a form program: one instance per opened form, alive from FormOpened to FormClosed.
class Program {
 public:
  virtual ~Program() = default;
  // Every event of the form and its controls; events the program does not handle are ignored.
  virtual void event(Event& e) = 0;

 protected:
  Form& form() { return *m_form; }

 private:
  friend struct Form::Impl;
  Form* m_form = nullptr;
};

using ProgramFactory = std::function<std::unique_ptr<Program>()>;

// The names of the controls a program asks its form for or handles events of: its own, each said
// once as a constant, and those of the frame it runs on. The form layout test checks every one
// against the program's .ui, so a wrong name fails there and not when a user reaches it; under a
// Driver (the module tests) a program that asks for a control outside them gets FormError, as for
// an unknown control, so a name the list leaves out fails the test that plays it.
using ControlNames = std::vector<std::string>;

// Registers a form program under its id (matched without regard to case) with its .ui resource
// and the controls it names (none given: the program's names are not checked).
void registerFormProgram(std::string_view id, std::string_view uiResource, ProgramFactory factory,
                         ControlNames controls = {});

}  // namespace vlm::forms
