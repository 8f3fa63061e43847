// The operations a form program calls on its form (forms.h), on top of the form window.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeView>

#include "common/forms/dialogs.h"
#include "common/forms/driving.h"
#include "common/forms/formwindow.h"
#include "common/forms/qtext.h"
#include "common/records/paths.h"
#include "common/sheet/sheet.h"
#include "common/text/dates.h"

namespace vlm::forms {
namespace {

// Being [[noreturn]], this lets the helpers below use a control straight after their kind test,
// and lets GetDate end on a call to it without returning a value.
[[noreturn]] void wrongKind(const Control& c, const Form::Impl& f, const char* operation) {
  throw FormError(std::string(operation) + ": control " + c.name + " on form " + f.name() + " does not take it");
}

// Trims the Windows-1252 bytes before the conversion and only at the end: "  12  " becomes "  12",
// since leading blanks may be there for alignment on the form.
QString setterText(std::string_view text) { return toQt(rtrim(text)); }

// The kind test has to come before c.list is dereferenced. Code that accepts controls of other
// kinds, such as Refresh, tests the pointer itself instead.
ListControl& listOf(Form::Impl& f, std::string_view name, const char* operation) {
  Control& c = f.control(name, operation);
  if (c.kind != Kind::List) wrongKind(c, f, operation);
  return *c.list;
}

// The static_cast checks nothing at run time, so the kind test before it is what keeps another
// control's object from being used as a combo box.
QComboBox* comboOf(Form::Impl& f, std::string_view name, const char* operation) {
  Control& c = f.control(name, operation);
  if (c.kind != Kind::Combo) wrongKind(c, f, operation);
  return static_cast<QComboBox*>(c.object.data());
}

// Returns the control and not its timer object, because callers need the timerOn flag as well:
// under a Driver the flag is all that changes.
Control& timerOf(Form::Impl& f, std::string_view name, const char* operation) {
  Control& c = f.control(name, operation);
  if (c.kind != Kind::Timer) wrongKind(c, f, operation);
  return c;
}

// Says only that the control is a sheet, not that a workbook is open in it. A caller that reads
// cells must still test c.sheet.
Control& sheetOf(Form::Impl& f, std::string_view name, const char* operation) {
  Control& c = f.control(name, operation);
  if (c.kind != Kind::Sheet) wrongKind(c, f, operation);
  return c;
}

// A control with no widget behind it ends in FormError, so callers use the result without a null
// test. Visible and Enabled deal with actions before coming here, as a QAction is not a QWidget.
QWidget* widgetOf(Form::Impl& f, Control& c, const char* operation) {
  QWidget* w = c.widget();
  if (!w) wrongKind(c, f, operation);
  return w;
}

}  // namespace

const std::string& Form::name() const { return m_impl->name(); }

std::string Form::GetText(std::string_view control) {
  Control& c = m_impl->control(control, "GetText");
  return fromQt(m_impl->textOf(c));
}

std::string Form::GetBoxText(std::string_view control) {
  Control& c = m_impl->control(control, "GetBoxText");
  // Narrower than GetText, which passes a control of any kind on to textOf: here only the four
  // kinds that hold or show a value are accepted.
  if (c.kind != Kind::Edit && c.kind != Kind::Label && c.kind != Kind::Combo && c.kind != Kind::Date)
    wrongKind(c, *m_impl, "GetBoxText");
  return fromQt(m_impl->textOf(c));
}

void Form::SetText(std::string_view control, std::string_view text) {
  Control& c = m_impl->control(control, "SetText");
  m_impl->setTextOf(c, setterText(text));
}

Scaled Form::GetNumber(std::string_view control) {
  Control& c = m_impl->control(control, "GetNumber");
  // The date is read as one whole number DDMMYYYY: 1 March 2024 gives "01032024", then 1032024,
  // then 10320240000 once scaled. An empty date gives "00000000" and so zero.
  if (c.kind == Kind::Date) return std::stoll(GetDate(control)) * kScale;
  if (c.kind != Kind::Edit && c.kind != Kind::Label && c.kind != Kind::Combo) wrongKind(c, *m_impl, "GetNumber");
  return c.mask.value(fromQt(m_impl->textOf(c)));
}

void Form::SetNumber(std::string_view control, Scaled value) {
  Control& c = m_impl->control(control, "SetNumber");
  if (c.kind != Kind::Edit && c.kind != Kind::Label) wrongKind(c, *m_impl, "SetNumber");
  // The control's mask writes the number out, with blankZero deciding how a zero looks. GetNumber
  // reads the text back through the same mask, so both depend on the mask last set by EditMask.
  m_impl->setTextOf(c, toQt(c.mask.show(value, c.blankZero)), true);
}

// Works from two sources: a date control gives its date directly, while a box or label must have a
// digits mask, whose value is turned back into eight digits. Anything else throws.
std::string Form::GetDate(std::string_view control) {
  Control& c = m_impl->control(control, "GetDate");
  if (c.kind == Kind::Date) {
    QDate d = static_cast<QDateTimeEdit*>(c.object.data())->date();
    if (!d.isValid()) return "00000000";
    return toDDMMYYYY(Date{d.year(), d.month(), d.day()});
  }
  // The value loses its leading zero and zoned puts it back: a box showing 05/03/2024 has the
  // value 50320240000, which divided by kScale is 5032024 and comes out as "05032024". An empty
  // box reads zero and gives "00000000".
  if ((c.kind == Kind::Edit || c.kind == Kind::Label) && c.mask.kind() == Mask::Kind::Digits)
    return zoned(c.mask.value(fromQt(m_impl->textOf(c))) / kScale, 8);
  wrongKind(c, *m_impl, "GetDate");
}

void Form::EditMask(std::string_view control, std::string_view mask) {
  Control& c = m_impl->control(control, "EditMask");
  if (c.kind != Kind::Edit && c.kind != Kind::Label) wrongKind(c, *m_impl, "EditMask");
  // The mask is stored first because applyMask is handed only the control and has to find the new
  // mask there. From here on GetNumber, SetNumber and GetDate go by it too.
  c.mask = Mask(mask);
  m_impl->applyMask(c);
}

void Form::SetFocus(std::string_view control) {
  Control& c = m_impl->control(control, "SetFocus");
  QWidget* w = widgetOf(*m_impl, c, "SetFocus");
  w->setFocus(Qt::OtherFocusReason);
}

bool Form::Visible(std::string_view control) {
  Control& c = m_impl->control(control, "Visible");
  // Some names stand for a QAction rather than a widget. qobject_cast gives null for any other
  // object, so the kinds below are reached only when this is not an action.
  if (auto* a = qobject_cast<QAction*>(c.object.data())) return a->isVisible();
  if (c.kind == Kind::Form) return m_impl->root()->isVisible();
  // isHidden() tells the control's own setting, where isVisible() would also be false while a
  // parent is hidden. A control on a hidden panel thus still answers true unless it was hidden
  // itself.
  return !widgetOf(*m_impl, c, "Visible")->isHidden();
}

void Form::Visible(std::string_view control, bool on) {
  Control& c = m_impl->control(control, "Visible");
  if (auto* a = qobject_cast<QAction*>(c.object.data())) {
    a->setVisible(on);
    return;
  }
  if (c.kind == Kind::Form) return;                            // the form shows while it is open
  if (c.kind == Kind::Timer || c.kind == Kind::Sheet) return;  // never shown
  widgetOf(*m_impl, c, "Visible")->setVisible(on);
}

bool Form::Enabled(std::string_view control) {
  Control& c = m_impl->control(control, "Enabled");
  if (auto* a = qobject_cast<QAction*>(c.object.data())) return a->isEnabled();
  if (c.kind == Kind::Timer) return c.timerOn;
  QWidget* w = widgetOf(*m_impl, c, "Enabled");
  // WA_ForceDisabled is set when the widget itself was disabled. isEnabled() would also be false
  // because of a disabled parent, and the program would read back something it never set on this
  // control.
  return !w->testAttribute(Qt::WA_ForceDisabled);
}

void Form::Enabled(std::string_view control, bool on) {
  Control& c = m_impl->control(control, "Enabled");
  if (auto* a = qobject_cast<QAction*>(c.object.data())) {
    a->setEnabled(on);
    return;
  }
  if (c.kind == Kind::Timer) {
    // Goes through TimerEnabled so that the flag and the running timer change together, and so
    // that the Driver's rule for timers holds here as well.
    TimerEnabled(control, on);
    return;
  }
  QWidget* w = widgetOf(*m_impl, c, "Enabled");
  if (!on) {
    // As on Windows the focus goes to no control; Qt would hand it on to the next one and raise
    // that control's GotFocus.
    QWidget* focused = m_impl->root()->focusWidget();
    // The focus may sit on a child of the control, such as a box on a panel being disabled, and
    // isAncestorOf is false for the widget itself, hence both tests. This must run before
    // setEnabled(false), which is when Qt would move the focus.
    if (focused && (focused == w || w->isAncestorOf(focused))) focused->clearFocus();
  }
  w->setEnabled(on);
}

std::string Form::Caption(std::string_view control) {
  Control& c = m_impl->control(control, "Caption");
  return fromQt(m_impl->textOf(c));
}

void Form::Caption(std::string_view control, std::string_view text) {
  Control& c = m_impl->control(control, "Caption");
  // Boxes and combos hold a value and not a caption, so they are refused here; their text is set
  // with SetText or, for a combo, chosen with ComboIndex.
  if (c.kind == Kind::Edit || c.kind == Kind::Combo) wrongKind(c, *m_impl, "Caption");
  m_impl->setTextOf(c, setterText(text));
  if (c.kind == Kind::Form)
    if (Driver* d = Runtime::get().driver()) d->formCaption(std::string(rtrim(text)));
}

// A program that refreshes a progress panel on every row of a long run repaints it at most every
// 40 ms, as often as an eye can tell: the other refreshes leave the repaint to the event loop, and
// the next one in time paints what the panel holds then.
void Form::Refresh(std::string_view control) {
  constexpr std::chrono::milliseconds kRepaintEvery{40};
  Control& c = m_impl->control(control, "Refresh");
  // Done before either return below, so a list's model is published on every call, even when the
  // repaint is put off.
  if (c.list) c.list->model().publish();
  QWidget* w = c.widget();
  if (!w) return;
  const auto now = std::chrono::steady_clock::now();
  // After a repaint at 0 ms, calls at 10 and 30 ms only ask for an update and one at 45 ms
  // repaints at once. The put-off calls leave c.repainted alone; if they moved it, a steady stream
  // of refreshes would never repaint directly.
  if (now - c.repainted < kRepaintEvery) {
    w->update();
    return;
  }
  c.repainted = now;
  w->repaint();
}

// The whole form is painted at once on every call, without the 40 ms limit, after all its lists
// have been published.
void Form::Refresh() {
  for (auto& [name, c] : m_impl->m_controls)
    if (c->list) c->list->model().publish();
  m_impl->root()->repaint();
}

int Form::PanelLeft(std::string_view control) {
  Control& c = m_impl->control(control, "PanelLeft");
  // The position is counted from the parent widget, so for a control on a panel it is the place
  // within that panel and not within the form.
  return widgetOf(*m_impl, c, "PanelLeft")->x();
}

void Form::PanelLeft(std::string_view control, int left) {
  Control& c = m_impl->control(control, "PanelLeft");
  QWidget* w = widgetOf(*m_impl, c, "PanelLeft");
  w->move(left, w->y());
}

int Form::PanelTop(std::string_view control) {
  Control& c = m_impl->control(control, "PanelTop");
  return widgetOf(*m_impl, c, "PanelTop")->y();
}

void Form::PanelTop(std::string_view control, int top) {
  Control& c = m_impl->control(control, "PanelTop");
  QWidget* w = widgetOf(*m_impl, c, "PanelTop");
  w->move(w->x(), top);
}

int Form::Value(std::string_view option) {
  Control& c = m_impl->control(option, "Value");
  if (c.kind != Kind::Option && c.kind != Kind::Check) wrongKind(c, *m_impl, "Value");
  // Selected is -1 here but 1 in CheckValue, for the same check box. The setters take any value
  // other than zero as selected, so Value(box, 1) reads back as -1.
  return static_cast<QAbstractButton*>(c.object.data())->isChecked() ? -1 : 0;
}

void Form::Value(std::string_view option, int value) {
  Control& c = m_impl->control(option, "Value");
  if (c.kind != Kind::Option && c.kind != Kind::Check) wrongKind(c, *m_impl, "Value");
  static_cast<QAbstractButton*>(c.object.data())->setChecked(value != 0);
}

int Form::CheckValue(std::string_view checkBox) {
  Control& c = m_impl->control(checkBox, "CheckValue");
  if (c.kind != Kind::Check) wrongKind(c, *m_impl, "CheckValue");
  return static_cast<QCheckBox*>(c.object.data())->isChecked() ? 1 : 0;
}

void Form::CheckValue(std::string_view checkBox, int value) {
  Control& c = m_impl->control(checkBox, "CheckValue");
  if (c.kind != Kind::Check) wrongKind(c, *m_impl, "CheckValue");
  static_cast<QCheckBox*>(c.object.data())->setChecked(value != 0);
}

void Form::MousePointer(int pointer) {
  m_impl->m_pointer = pointer;
  m_impl->applyPointer();
}

void Form::MousePointer(std::string_view control, int pointer) {
  Control& c = m_impl->control(control, "MousePointer");
  if (c.kind == Kind::Form) {
    MousePointer(pointer);
    return;
  }
  QWidget* w = widgetOf(*m_impl, c, "MousePointer");
  // The widget takes the cursor as it stands at this call, or the platform's hand when CursorName
  // has not been called. Any pointer other than 99 removes the control's own cursor, and it shows
  // its parent's again.
  if (pointer == 99)
    w->setCursor(m_impl->m_haveCustomCursor ? m_impl->m_customCursor : QCursor(Qt::PointingHandCursor));
  else w->unsetCursor();
}

void Form::CursorName(std::string_view resource) {
  m_impl->m_cursorName = std::string(trim(resource));
  const QString name = toQt(trim(resource));
  // Resource paths are case-sensitive, so the name is tried as given, in upper and in lower case,
  // each with three endings. "Hand" starts with Hand.png, Hand.cur, Hand.PNG, then HAND.png. A
  // file that exists but does not load as a picture is passed over for the next candidate.
  for (const QString& candidate : {name, name.toUpper(), name.toLower()}) {
    for (const char* ext : {".png", ".cur", ".PNG"}) {
      const QString path = ":/cursors/" + candidate + ext;
      if (QFile::exists(path)) {
        QPixmap pm(path);
        if (!pm.isNull()) {
          m_impl->m_customCursor = QCursor(pm, 0, 0);
          m_impl->m_haveCustomCursor = true;
          m_impl->applyPointer();
          return;
        }
      }
    }
  }
  // No such resource: the hand of the platform serves for the hand cursor.
  m_impl->m_customCursor = QCursor(Qt::PointingHandCursor);
  // Set for the fallback too, so the custom pointer has a cursor to show whether or not the
  // resource was found.
  m_impl->m_haveCustomCursor = true;
  m_impl->applyPointer();
}

// ---- list views ----

void Form::ListClear(std::string_view list) { listOf(*m_impl, list, "ListClear").model().clear(); }

int Form::ListAddRow(std::string_view list, int, int) { return listOf(*m_impl, list, "ListAddRow").model().addRow(); }

int Form::ListCount(std::string_view list) { return listOf(*m_impl, list, "ListCount").model().rows(); }

int Form::ListSelected(std::string_view list) { return listOf(*m_impl, list, "ListSelected").selected(); }

void Form::ListSelected(std::string_view list, int row) {
  ListControl& l = listOf(*m_impl, list, "ListSelected");
  // Row 0 means no selection, the same value the getter returns for it, so it skips the range
  // check and goes on to select().
  if (row != 0) l.checkRow(row);
  l.select(row);
}

void Form::ListRemoveRow(std::string_view list, int row) {
  ListControl& l = listOf(*m_impl, list, "ListRemoveRow");
  l.checkRow(row);
  l.model().removeRow(row);
}

std::string Form::GetCellText(std::string_view list, int row, int column) {
  ListControl& l = listOf(*m_impl, list, "GetCellText");
  l.checkRow(row);
  l.checkColumn(column);
  return l.model().textCp1252(row, column);
}

void Form::SetCellText(std::string_view list, int row, int column, std::string_view text) {
  ListControl& l = listOf(*m_impl, list, "SetCellText");
  l.checkRow(row);
  l.checkColumn(column);
  // The model takes Windows-1252 bytes, so the text is trimmed directly and does not pass through
  // setterText, which would turn it into a QString.
  l.model().setTextCp1252(row, column, rtrim(text));
}

int Form::ListAddRow(std::string_view list, std::initializer_list<Cell> cells) {
  ListControl& l = listOf(*m_impl, list, "ListAddRow");
  // Checking the count checks the last column and so all of them. It comes before addRow: five
  // cells for a list of four columns throw without leaving a half-filled row. With no cells there
  // is no column to check, and an empty row is added.
  if (cells.size() > 0) l.checkColumn(int(cells.size()));
  ListModel& m = l.model();
  const int row = m.addRow();
  int column = 0;
  // A Cell only views its text, so the strings must live until this call returns; temporaries
  // written in the argument list do.
  for (const Cell& c : cells) {
    ++column;
    if (c.isNumber) m.appendNumber(row, column, c.value);
    else m.appendTextCp1252(row, column, rtrim(c.text));
  }
  return row;
}

Scaled Form::GetCellNumber(std::string_view list, int row, int column) {
  ListControl& l = listOf(*m_impl, list, "GetCellNumber");
  l.checkRow(row);
  l.checkColumn(column);
  return l.model().number(row, column);
}

void Form::SetCellNumber(std::string_view list, int row, int column, Scaled value) {
  ListControl& l = listOf(*m_impl, list, "SetCellNumber");
  l.checkRow(row);
  l.checkColumn(column);
  l.model().setNumber(row, column, value);
}

void Form::SortColumn(std::string_view list, int column) {
  ListControl& l = listOf(*m_impl, list, "SortColumn");
  // Column and order are set by separate calls, but sortBy takes both, so each setter passes the
  // current value of the other.
  l.sortBy(column, l.sortOrder());
}

int Form::SortColumn(std::string_view list) { return listOf(*m_impl, list, "SortColumn").sortColumn(); }

void Form::SortOrder(std::string_view list, int order) {
  ListControl& l = listOf(*m_impl, list, "SortOrder");
  l.sortBy(l.sortColumn(), order);
}

int Form::SortOrder(std::string_view list) { return listOf(*m_impl, list, "SortOrder").sortOrder(); }

std::string Form::GetFocus() {
  QWidget* w = QApplication::focusWidget();
  // The focus widget is the application's, and may belong to another open form. That case, like no
  // focus at all or focus on the form itself, gives an empty name.
  if (!w || Runtime::get().formOf(w) != m_impl) return "";
  Control* c = m_impl->controlOf(w);
  return c && c->kind != Kind::Form ? c->name : "";
}

void Form::SendMessageA(std::string_view control, int message, int mask, int value) {
  ListControl& l = listOf(*m_impl, control, "SendMessageA");
  if (message != lvs::kSetExtendedListViewStyle)
    throw FormError("SendMessageA: message " + std::to_string(message) + " is not supported");
  // In the Windows message, the mask picks the style bits to change and the value gives their new
  // state, which is why programs pass the same number twice to switch a style on.
  l.setExtendedStyle(mask, value);
}

// ---- combo boxes ----

void Form::ComboAddItem(std::string_view combo, std::string_view text) {
  comboOf(*m_impl, combo, "ComboAddItem")->addItem(setterText(text));
}

// Qt counts items from 0 and gives -1 for none, so adding 1 yields both the item number and the 0
// for none.
int Form::ComboIndex(std::string_view combo) { return comboOf(*m_impl, combo, "ComboIndex")->currentIndex() + 1; }

void Form::ComboIndex(std::string_view combo, int index) {
  QComboBox* cb = comboOf(*m_impl, combo, "ComboIndex");
  // With three items, 0 to 3 are accepted: 0 becomes Qt's -1 and clears the choice, 3 becomes the
  // last index, 2. ComboItemText refuses 0, as no item stands behind it.
  if (index < 0 || index > cb->count())
    throw FormError("ComboIndex: item " + std::to_string(index) + " out of range on " + std::string(combo));
  cb->setCurrentIndex(index - 1);
}

void Form::ComboClear(std::string_view combo) { comboOf(*m_impl, combo, "ComboClear")->clear(); }

std::string Form::ComboItemText(std::string_view combo, int index) {
  QComboBox* cb = comboOf(*m_impl, combo, "ComboItemText");
  if (index < 1 || index > cb->count())
    throw FormError("ComboItemText: item " + std::to_string(index) + " out of range on " + std::string(combo));
  return fromQt(cb->itemText(index - 1));
}

int Form::ComboCount(std::string_view combo) { return comboOf(*m_impl, combo, "ComboCount")->count(); }

// ---- toolbar, timers ----

bool Form::ButtonEnabled(int index) { return m_impl->toolbarButton(index, "ButtonEnabled")->isEnabled(); }

void Form::ButtonEnabled(int index, bool on) { m_impl->toolbarButton(index, "ButtonEnabled")->setEnabled(on); }

bool Form::TimerEnabled(std::string_view timer) { return timerOf(*m_impl, timer, "TimerEnabled").timerOn; }

void Form::TimerEnabled(std::string_view timer, bool on) {
  Control& c = timerOf(*m_impl, timer, "TimerEnabled");
  // The flag is set first and in every case: it is what the getter returns and what remains when
  // the timer is not started, either under a Driver or because the form is not shown yet.
  c.timerOn = on;
  if (Runtime::get().driver()) return;  // the driver fires armed timers itself
  if (on && m_impl->m_shown) c.timer->start();
  else c.timer->stop();
}

// ---- the form ----

int Form::CallProgram(std::string_view program, std::string_view library) {
  return Runtime::get().callProgram(program, library, false);
}

int Form::MessageBox(std::string_view text, int style) {
  return Runtime::get().messageBox(m_impl, std::string(text), style);
}

void Form::CloseForm() { m_impl->requestClose(); }

void Form::RunCommand(std::string_view commandLine, int windowMode) { runCommand(commandLine, windowMode); }

void Form::FormCaption(std::string_view text) {
  m_impl->root()->setWindowTitle(setterText(text));
  // A Driver hears of the new title here just as it does from Caption with the form's own name, so
  // scripts see both ways of changing it.
  if (Driver* d = Runtime::get().driver()) d->formCaption(std::string(rtrim(text)));
}

bool Form::OpenFileDialog(std::string& name, std::string_view title, std::string_view filter, int) {
  return openFileDialog(m_impl, name, title, filter);
}

void Form::PopupMenu(std::string_view menu, int x, int y) {
  Control& c = m_impl->control(menu, "PopupMenu");
  if (c.kind != Kind::Menu) wrongKind(c, *m_impl, "PopupMenu");
  // Opened from a right click, the menu opens where the pointer is: the programs' own offsets were
  // counted in the original form's units and would place it away from the click.
  const QPoint at = m_impl->m_mouseUpAt ? *m_impl->m_mouseUpAt : m_impl->root()->mapToGlobal(QPoint(x, y));
  // Under a Driver no menu is shown. Its name and place are kept on the form instead, so that an
  // item can be picked from it later.
  if (Runtime::get().driver()) {
    m_impl->m_openedPopup = c.name;
    m_impl->m_openedPopupAt = at;
    return;
  }
  // popup() returns at once, unlike exec(): the calling handler goes on to its end, and must not
  // expect the user's choice to be known when PopupMenu returns.
  static_cast<QMenu*>(c.object.data())->popup(at);
}

// ---- the spreadsheet control ----

int Form::SheetOpen(std::string_view control, std::string_view fileName, int sheet) {
  Control& c = sheetOf(*m_impl, control, "SheetOpen");
  // The previous workbook is dropped before anything can fail, so after a blank name or a failed
  // open SheetCell throws instead of reading cells of the old file.
  c.sheet.reset();
  std::string_view name = trim(fileName);
  if (name.empty()) return -1;
  std::string error;
  c.sheet = Workbook::open(localPath(name), sheet, &error);
  if (!c.sheet) {
    std::fprintf(stderr, "SheetOpen %s: %s\n", utf8(name).c_str(), error.c_str());
    // A password is told apart by the error text that Workbook::open leaves, giving -2; other
    // failures give -1. A program that tests for a result below zero catches both.
    return error == kPasswordProtected ? kSheetLocked : -1;
  }
  return 0;
}

std::string Form::SheetCell(std::string_view control, int row, int column) {
  Control& c = sheetOf(*m_impl, control, "SheetCell");
  // Reached when SheetOpen failed or was not called, or after SheetClose. Programs must look at
  // SheetOpen's result before they read cells.
  if (!c.sheet) throw FormError("SheetCell: no workbook open on " + c.name);
  return c.sheet->cellText(row, column);
}

Scaled Form::SheetCellValue(std::string_view control, int row, int column) {
  Control& c = sheetOf(*m_impl, control, "SheetCellValue");
  if (!c.sheet) throw FormError("SheetCellValue: no workbook open on " + c.name);
  return c.sheet->cellValue(row, column);
}

// Closing a control that has no workbook open does nothing, so a program can call this on every
// way out.
void Form::SheetClose(std::string_view control) { sheetOf(*m_impl, control, "SheetClose").sheet.reset(); }

}  // namespace vlm::forms
