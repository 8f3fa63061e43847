// The user's actions as the script driver plays them on the active form.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeView>

#include "common/forms/driving.h"
#include "common/forms/formwindow.h"
#include "common/forms/qtext.h"

namespace vlm::forms::user {
namespace {

// The topmost form that has not closed (a closed form stays on the stack until its loop has ended).
Form::Impl* topOrNull() {
  // With forms A, B and C on the stack and C closed, the walk from the back skips C and answers B.
  const auto& stack = Runtime::get().stack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (!(*it)->closed()) return *it;
  return nullptr;
}

// For actions that make no sense without a form. activateTopForm calls topOrNull itself, because
// having no form is no failure there.
Form::Impl& top() {
  Form::Impl* f = topOrNull();
  if (!f) throw Failure("no form is open");
  return *f;
}

// Turns the null of an unknown name into a Failure, so callers use the reference without a check
// of their own.
Control& named(Form::Impl& f, const std::string& name) {
  Control* c = f.find(name);
  if (!c) throw Failure("no control " + name + " on form " + f.name());
  return *c;
}

// The gate for actions that need a widget the user could reach. It checks only the moment of the
// call: takeFocus runs the program's handlers afterwards, and these may disable the control or
// close the form.
QWidget* usable(Form::Impl& f, Control& c) {
  QWidget* w = c.widget();
  if (!w) throw Failure("control " + c.name + " on form " + f.name() + " cannot be used so");
  // isVisibleTo looks only at the widgets up to the root and answers true even while the form
  // itself is hidden, so the root's own visibility is asked as well.
  if (!w->isVisibleTo(f.root()) || !f.root()->isVisible())
    throw Failure("control " + c.name + " on form " + f.name() + " is not visible");
  // Qt counts a widget as disabled when a parent is disabled, so a control in a disabled frame or
  // form is refused here too.
  if (!w->isEnabled()) throw Failure("control " + c.name + " on form " + f.name() + " is disabled");
  return w;
}

// Gives the widget the focus as a click or Tab would; focus events run.
void takeFocus(QWidget* w) {
  // A widget that takes no focus is skipped without an error: the focus stays where it was and the
  // caller goes on with its action.
  if (w->focusPolicy() == Qt::NoFocus) return;
  // In a window that is not active Qt puts setFocus off until the window becomes active, so the
  // window is activated first and the focus handlers run now.
  if (!w->window()->isActiveWindow()) QApplication::setActiveWindow(w->window());
  w->setFocus(Qt::MouseFocusReason);
}

// A date box keeps its text in a child line edit, and selecting or emptying the old text has to be
// done on that child.
QWidget* typingTarget(QWidget* w) {
  if (auto* d = qobject_cast<QDateTimeEdit*>(w)) return d->findChild<QLineEdit*>();
  return w;
}

void press(QWidget* target, int qtKey, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent down(QEvent::KeyPress, qtKey, mods, text);
  QApplication::sendEvent(target, &down);
  // sendEvent returns after the handlers have run, and the key press may have moved the focus, as
  // Tab does. The release goes to the widget that has the focus by then, as from a real keyboard.
  QWidget* now = QApplication::focusWidget() ? QApplication::focusWidget() : target;
  QKeyEvent up(QEvent::KeyRelease, qtKey, mods, text);
  QApplication::sendEvent(now, &up);
}

// The kind is checked before the cast to QTreeView, which is valid for list controls only. The
// view is set only when the list is also visible and enabled; otherwise a Failure leaves it
// untouched.
ListControl& listNamed(Form::Impl& f, const std::string& name, QTreeView** view) {
  Control& c = named(f, name);
  if (c.kind != Kind::List) throw Failure("control " + name + " on form " + f.name() + " is not a list view");
  *view = static_cast<QTreeView*>(usable(f, c));
  return *c.list;
}

}  // namespace

int openForms() {
  int n = 0;
  // A closed form whose loop has not ended is still on the stack and counts 0.
  for (Form::Impl* f : Runtime::get().stack()) n += f->closed() ? 0 : 1;
  return n;
}

std::string activeForm() { return top().name(); }

Form& activeFormOperations() { return top().m_form; }

bool fireTimer(std::vector<const void*>& fired) {
  // Works on a copy of the stack: a timer's handler may open or close forms, which would upset a
  // loop over the live stack. The forms are asked from the bottom up and the first timer that
  // fires ends the call, so one call fires one timer at most.
  std::vector<Form::Impl*> forms = Runtime::get().stack();
  for (Form::Impl* f : forms)
    if (f->fireArmedTimer(fired)) return true;
  return false;
}

bool canOpen(const std::string& program, const std::string& library, std::string* why) {
  return Runtime::get().resolve(program, library, why);
}

void forceClose() { top().forceClose(); }

void activateTopForm() {
  Form::Impl* f = topOrNull();
  // A hidden form is left alone, and one that is already active is not activated again.
  if (f && f->root()->isVisible() && QApplication::activeWindow() != f->root())
    QApplication::setActiveWindow(f->root());
}

// Replaces the whole content of the box and sends the text one key at a time, so that the
// program's key handlers and the box's mask see each character.
void type(const std::string& control, const std::string& text) {
  Form::Impl& f = top();
  Control& c = named(f, control);
  if (c.kind != Kind::Edit && c.kind != Kind::Date)
    throw Failure("control " + control + " on form " + f.name() + " takes no typing");
  QWidget* w = usable(f, c);
  takeFocus(w);
  QWidget* target = typingTarget(w);
  if (auto* e = qobject_cast<QLineEdit*>(target)) {
    // Asked after the focus is taken, so a focus handler that changes the read-only state is taken
    // into account.
    if (e->isReadOnly()) throw Failure("control " + control + " on form " + f.name() + " is read-only");
    e->selectAll();
    if (e->hasSelectedText() && c.mask.kind() != Mask::Kind::Digits) e->del();
    // A box with a digit mask is emptied by clear and its cursor put at position 0, so the first
    // digit typed lands at the start of the mask. Other boxes have their selected text deleted
    // instead.
    if (c.mask.kind() == Mask::Kind::Digits) {
      e->clear();
      e->home(false);
    }
  }
  for (QChar ch : toQt(text)) {
    // Asked again for each character: a handler may move the focus in the middle of the text, and
    // the remaining characters then go to the new widget, as they would for a user.
    QWidget* now = QApplication::focusWidget();
    if (!now) now = target;
    // Qt's key codes for Latin letters and digits are their upper-case character codes: "a" is
    // sent as key 0x41 (Qt::Key_A) with the text "a", so the case survives in the text.
    press(now, int(ch.toUpper().unicode()), QString(ch));
  }
}

// Empties the box in one step with no key events, unlike type. The focus is taken first, so the
// focus handlers run as they would for a user.
void clear(const std::string& control) {
  Form::Impl& f = top();
  Control& c = named(f, control);
  if (c.kind != Kind::Edit) throw Failure("control " + control + " on form " + f.name() + " is not a text box");
  QWidget* w = usable(f, c);
  takeFocus(w);
  static_cast<QLineEdit*>(w)->clear();
}

void click(const std::string& control) {
  Form::Impl& f = top();
  Control& c = named(f, control);
  // These three kinds are the ones whose widget may be cast to QAbstractButton below.
  if (c.kind != Kind::Button && c.kind != Kind::Check && c.kind != Kind::Option)
    throw Failure("control " + control + " on form " + f.name() + " is not a button");
  QWidget* w = usable(f, c);
  takeFocus(w);
  if (!w->isEnabled() || f.closed()) return;  // a focus handler may have disabled it or closed the form
  // Works as a mouse click does: a check box changes its state, an option becomes the chosen one.
  static_cast<QAbstractButton*>(w)->click();
}

void toolbar(int index) {
  Form::Impl& f = top();
  QToolBar* tb = f.root()->findChild<QToolBar*>();
  if (!tb) throw Failure("form " + f.name() + " has no toolbar");
  const auto actions = tb->actions();
  // The index counts separators. With the actions button, separator, button, the second button is
  // 3, and 2 is refused.
  if (index < 1 || index > int(actions.size()) || actions[index - 1]->isSeparator())
    throw Failure("no toolbar button " + std::to_string(index) + " on form " + f.name());
  QAction* a = actions[index - 1];
  if (!a->isVisible()) throw Failure("toolbar button " + std::to_string(index) + " is not visible");
  // The action's own flag does not tell whether the toolbar widget is disabled, so both are asked.
  if (!a->isEnabled() || !tb->isEnabled()) throw Failure("toolbar button " + std::to_string(index) + " is disabled");
  a->trigger();
}

void key(const std::string& control, const std::string& keyName) {
  Form::Impl& f = top();
  Control& c = named(f, control);
  QWidget* w = usable(f, c);
  takeFocus(w);
  // A focus handler may have passed the focus on; the key then goes where a real one would.
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
  // The names must match exactly, case included. Up and Down carry no text because these keys
  // produce no character.
  static const std::pair<const char*, std::pair<int, const char*>> keys[] = {{"Enter", {Qt::Key_Return, "\r"}},
                                                                             {"Tab", {Qt::Key_Tab, "\t"}},
                                                                             {"Esc", {Qt::Key_Escape, "\x1b"}},
                                                                             {"Up", {Qt::Key_Up, ""}},
                                                                             {"Down", {Qt::Key_Down, ""}}};
  for (const auto& [name, k] : keys) {
    if (keyName == name) {
      press(target, k.first, QString::fromLatin1(k.second));
      return;
    }
  }
  if (keyName.size() >= 2 && keyName[0] == 'F') {
    int n = std::atoi(keyName.c_str() + 1);
    // atoi stops at the first character that is no digit, so "F5x" gives 5. Building the name
    // again from the number refuses it, and "F05" as well.
    if (n >= 1 && n <= 12 && keyName == "F" + std::to_string(n)) {
      // Qt numbers the function keys in sequence: F5 is Key_F1 + 4.
      press(target, Qt::Key_F1 + (n - 1), QString());
      return;
    }
  }
  throw Failure("unknown key " + keyName);
}

void focus(const std::string& control) {
  Form::Impl& f = top();
  Control& c = named(f, control);
  QWidget* w = usable(f, c);
  // takeFocus would pass over such a widget silently, which here would look like success.
  if (w->focusPolicy() == Qt::NoFocus) throw Failure("control " + control + " takes no focus");
  takeFocus(w);
}

void pick(const std::string& list, int row) {
  Form::Impl& f = top();
  QTreeView* view = nullptr;
  ListControl& l = listNamed(f, list, &view);
  // Rows count from 1 for the script and from 0 in the model's index: row 3 is index 2. An empty
  // list refuses every row.
  if (row < 1 || row > l.model().rows())
    throw Failure("no row " + std::to_string(row) + " on list " + list + " (" + std::to_string(l.model().rows()) +
                  " rows)");
  takeFocus(view);
  // Taking the focus may have run a handler that closed the form.
  if (f.closed()) return;
  // The row is selected before the signal is raised, so the program's click handlers already find
  // it selected.
  l.select(row);
  // As a click on the row: the list's signal raises ItemClick and Click.
  emit view->clicked(l.model().index(row - 1, 0));
}

void dblclick(const std::string& list, int row) {
  // A double click starts with a click, so the program first gets everything pick raises.
  pick(list, row);
  // The click's handlers may have opened or closed a form, so the form and the list are looked up
  // again and not carried over from before the click.
  Form::Impl& f = top();
  QTreeView* view = nullptr;
  ListControl& l = listNamed(f, list, &view);
  emit view->doubleClicked(l.model().index(row - 1, 0));
}

void heading(const std::string& list, int column) {
  Form::Impl& f = top();
  QTreeView* view = nullptr;
  ListControl& l = listNamed(f, list, &view);
  if (column < 1 || column > int(l.model().columns().size()))
    throw Failure("no column " + std::to_string(column) + " on list " + list);
  // Raises the header's own signal, as a click on the heading would. Column 1 is section 0.
  emit view->header()->sectionClicked(column - 1);
}

void combo(const std::string& control, int item) {
  Form::Impl& f = top();
  Control& c = named(f, control);
  if (c.kind != Kind::Combo) throw Failure("control " + control + " on form " + f.name() + " is not a combo box");
  auto* cb = static_cast<QComboBox*>(usable(f, c));
  if (item < 1 || item > cb->count())
    throw Failure("no item " + std::to_string(item) + " in combo box " + control + " (" + std::to_string(cb->count()) +
                  " items)");
  takeFocus(cb);
  if (f.closed()) return;
  // setCurrentIndex does not raise activated, which Qt keeps for a choice by the user, so it is
  // raised by hand. This also makes choosing the item that is already current count as a choice.
  cb->setCurrentIndex(item - 1);
  emit cb->activated(item - 1);
}

// Plays the opening of the menu first and only then looks at the item, because the program may
// show, hide, enable or disable items when the menu opens.
void menu(const std::string& item) {
  Form::Impl& f = top();
  Control& c = named(f, item);
  auto* a = qobject_cast<QAction*>(c.object.data());
  if (!a) throw Failure(item + " on form " + f.name() + " is not a menu item");
  // The menu that holds it: in the menu bar, or a popup menu.
  QMenu* owner = nullptr;
  QMenuBar* bar = nullptr;
  // An action does not know one single owner; it lists the objects it was added to, and the menu
  // or bar is picked out of these.
  for (QObject* o : a->associatedObjects()) {
    if (auto* m = qobject_cast<QMenu*>(o)) owner = m;
    if (auto* b = qobject_cast<QMenuBar*>(o)) bar = b;
  }
  if (!owner && !bar) throw Failure(item + " on form " + f.name() + " is in no menu");
  if (owner) {
    // Climbs the parents from the menu towards the form. Meeting a menu bar on the way means that
    // the item belongs to the bar, even from a nested submenu; otherwise the menu is a popup.
    for (QObject* o = owner; o && o != f.root(); o = o->parent())
      if (auto* b = qobject_cast<QMenuBar*>(o)) bar = b;
  }
  if (bar) {
    if (!bar->isVisibleTo(f.root()) || !bar->isEnabled())
      throw Failure("the menu bar of form " + f.name() + " is not usable");
    // Delivered before the item's state is checked below, so that the handler can still set it.
    f.deliver({bar->objectName().toStdString(), "MenuBarClick"});
  } else {
    // A popup menu: the right click on its control makes the program open it.
    const std::string holder = owner->property("popupFor").toString().toStdString();
    if (holder.empty())
      throw Failure("popup menu " + owner->objectName().toStdString() + " names no control (popupFor)");
    Control& hc = named(f, holder);
    QWidget* hw = usable(f, hc);
    takeFocus(hw);
    // Emptied first, so that a name found after the click can only come from this click.
    f.m_openedPopup.clear();
    Event up{hc.name, "MouseUp"};
    up.button = 2;
    // The click lands in the middle of the control: 200 by 100 pixels gives 100, 50.
    up.x = hw->width() / 2;
    up.y = hw->height() / 2;
    // Set before the event is delivered, so the handler that opens the popup finds the point, in
    // screen coordinates.
    f.m_mouseUpAt = hw->mapToGlobal(QPoint(up.x, up.y));
    f.deliver(up);
    if (f.closed()) return;
    if (f.m_openedPopup != owner->objectName().toStdString())
      throw Failure("a right click on " + holder + " did not open the menu " + owner->objectName().toStdString());
    f.m_openedPopup.clear();
  }
  // The menu bar's handler may have closed the form; the item is then not triggered.
  if (f.closed()) return;
  if (!a->isVisible()) throw Failure("menu item " + item + " is not visible");
  if (!a->isEnabled()) throw Failure("menu item " + item + " is disabled");
  a->trigger();
}

// Plays only the click. Unlike menu, it does not ask that a popup opens.
void rightClick(const std::string& control) {
  Form::Impl& f = top();
  Control& c = named(f, control);
  QWidget* w = usable(f, c);
  takeFocus(w);
  if (f.closed()) return;
  Event up{c.name, "MouseUp"};
  up.button = 2;
  up.x = w->width() / 2;
  up.y = w->height() / 2;
  f.m_mouseUpAt = w->mapToGlobal(QPoint(up.x, up.y));
  f.deliver(up);
  // A popup menu the program opens here is not chosen from: nothing shows under the driver.
  f.m_openedPopup.clear();
}

void close() {
  Form::Impl& f = top();
  f.closeBox();
}

void hover(const std::string& control) {
  Form::Impl& f = top();
  Control& c = named(f, control);
  QWidget* w = c.widget();
  // Does not go through usable, because the pointer can also rest on a disabled control. No focus
  // is taken either.
  if (!w || !w->isVisibleTo(f.root())) throw Failure("control " + control + " on form " + f.name() + " is not visible");
  Event e{c.name, "MouseMove"};
  e.x = w->width() / 2;
  e.y = w->height() / 2;
  f.deliver(e);
}

std::pair<int, std::string> pointer() {
  Form::Impl& f = top();
  // The cursor name goes along only with pointer 99; for other values the second part is empty.
  return {f.m_pointer, f.m_pointer == 99 ? f.m_cursorName : std::string()};
}

bool screenshot(const std::string& localPath) {
  Form::Impl& f = top();
  // The list models publish before the picture is taken, so that it is not grabbed ahead of them.
  for (auto& [name, c] : f.m_controls)
    if (c->list) c->list->model().publish();
  return f.root()->grab().save(QString::fromStdString(localPath), "PNG");
}

// Answers true when the text is what the control displays and false when it is the state "on" or
// "off". Hidden and disabled controls can be read too.
bool show(const std::string& control, std::string* text) {
  Form::Impl& f = top();
  Control& c = named(f, control);
  if (c.kind == Kind::Check || c.kind == Kind::Option) {
    *text = static_cast<QAbstractButton*>(c.object.data())->isChecked() ? "on" : "off";
    return false;
  }
  if (c.kind == Kind::List || c.kind == Kind::Timer || c.kind == Kind::Sheet || c.kind == Kind::Toolbar ||
      c.kind == Kind::MenuBar)
    throw Failure("control " + control + " on form " + f.name() + " shows no text");
  // The text the control shows: a box's own display (an empty digit box, showing only its
  // separators, reports "", as GetText does).
  if (c.kind == Kind::Edit) {
    // displayText gives what is on the screen, mask characters included, where text() would leave
    // out the mask's blanks.
    const QString shown = static_cast<QLineEdit*>(c.object.data())->displayText();
    *text = c.mask.kind() == Mask::Kind::Digits && c.mask.emptyText(fromQt(shown)) ? "" : fromQt(shown);
    return true;
  }
  *text = fromQt(f.textOf(c));
  return true;
}

ControlState state(const std::string& control) {
  Form::Impl& f = top();
  Control& c = named(f, control);
  // Menu items are actions and not widgets, so they are answered before the widget is touched.
  if (auto* a = qobject_cast<QAction*>(c.object.data())) return {a->isVisible(), a->isEnabled()};
  // A timer has no visible part; its enabled flag tells whether it is on.
  if (c.kind == Kind::Timer) return {false, c.timerOn};
  QWidget* w = c.widget();
  if (c.kind == Kind::Form) return {w->isVisible(), w->isEnabled()};
  return {w->isVisibleTo(f.root()) && f.root()->isVisible(), w->isEnabled()};
}

std::vector<ToolbarButton> buttons() {
  Form::Impl& f = top();
  QToolBar* tb = f.root()->findChild<QToolBar*>();
  if (!tb) throw Failure("form " + f.name() + " has no toolbar");
  std::vector<ToolbarButton> out;
  const auto actions = tb->actions();
  for (int i = 0; i < int(actions.size()); ++i) {
    if (actions[i]->isSeparator()) continue;
    // The number counts the skipped separators, so it can be handed to toolbar as it stands: with
    // a separator in second place the buttons are 1 and 3.
    out.push_back({i + 1, fromQt(actions[i]->text()), actions[i]->isEnabled() && tb->isEnabled()});
  }
  return out;
}

// Reads the model and not the view, so a hidden or disabled list can be read as well. An empty
// list gives no rows.
std::vector<std::vector<std::string>> rows(const std::string& list) {
  Form::Impl& f = top();
  Control& c = named(f, list);
  if (c.kind != Kind::List) throw Failure("control " + list + " on form " + f.name() + " is not a list view");
  ListModel& m = c.list->model();
  std::vector<std::vector<std::string>> out;
  for (int r = 1; r <= m.rows(); ++r) {
    std::vector<std::string> row;
    for (int col = 1; col <= int(m.columns().size()); ++col) row.push_back(fromQt(m.text(r, col)));
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace vlm::forms::user
