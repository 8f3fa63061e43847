/*
 * Turns a .ui definition into a running form and feeds window events to its program. loadWindow
 * builds the widget tree and classify makes a Control record for the objects the program can name;
 * load then connects their Qt signals and creates the program, and must succeed before exec. exec
 * shows the window, delivers FormOpened and waits in the form's own event loop. Signals become
 * Events passed to deliver, which runs the program's handler at once or, while a handler runs,
 * queues them for afterHandler. Closing during a handler is put off the same way and ends in
 * processClose; m_busy, m_queue and the closing flags carry this state.
 */
#include "common/forms/formwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUiLoader>
#include <QValidator>
#include <QWindow>

#include "common/forms/driving.h"
#include "common/forms/pictures.h"
#include "common/forms/qtext.h"
#include "common/items/runtime.h"
#include "common/records/records.h"
#include "common/sheet/sheet.h"
#include "common/text/dates.h"

namespace vlm::forms {
namespace {

// Keeps what is typed into a numeric box to what its mask can show.
class NumericValidator : public QValidator {
 public:
  // Keeps its own copy of the mask, so a later change to the control's mask needs a new validator,
  // which applyMask installs.
  NumericValidator(const Mask& mask, QObject* parent) : QValidator(parent), m_mask(mask) {}
  State validate(QString& input, int&) const override {
    // Intermediate is not used: an Invalid answer makes QLineEdit refuse the keystroke, while
    // half-typed text must count as Acceptable, or editingFinished would not be emitted for it.
    return m_mask.acceptsTyping(fromQt(input)) ? Acceptable : Invalid;
  }

 private:
  Mask m_mask;
};

std::string str(const QString& s) { return s.toStdString(); }

}  // namespace

// The returned window has no parent and belongs to the caller. A missing picture is only reported
// on stderr; the form still loads.
QWidget* loadFormWidget(QIODevice& ui, std::string* error) {
  static QUiLoader* loader = new QUiLoader;  // it looks for Designer plug-ins once, not per form
  QWidget* root = loader->load(&ui);
  if (!root) {
    *error = str(loader->errorString());
    return nullptr;
  }
  // Closing the window must not delete it: Form::Impl keeps m_root and deletes it itself, so a
  // deletion by Qt would leave that pointer dangling.
  root->setAttribute(Qt::WA_DeleteOnClose, false);
  for (QWidget* w : root->findChildren<QWidget*>())
    if (!applyPicture(w))
      std::fprintf(stderr, "form %s: no picture %s for %s\n", str(root->objectName()).c_str(),
                   str(w->property("picture").toString()).c_str(), str(w->objectName()).c_str());
  return root;
}

void fitToolbars(QWidget* root) {
  // Toolbar buttons carry their captions: a window narrower than its toolbar would hide the last
  // buttons behind an extension arrow, so the window grows to show them all.
  for (QToolBar* tb : root->findChildren<QToolBar*>()) {
    // A toolbar hint of 700 in a window 600 wide gives 704. The width is read again for each
    // toolbar, so the widest one decides, and the window is not made narrower.
    const int need = tb->sizeHint().width() + 4;
    if (tb->orientation() == Qt::Horizontal && need > root->width()) root->resize(need, root->height());
  }
}

void centreOver(QWidget* form, const QWidget* caller) {
  // Without a visible caller the form stays where it is.
  if (!caller || !caller->isVisible()) return;
  const QRect over = caller->frameGeometry();
  // Uses the form's present size, so resizing such as fitToolbars has to come before this call.
  QRect r(QPoint(0, 0), form->size());
  r.moveCenter(over.center());
  // It stays on the caller's screen, its top-left corner (the title bar) always reachable.
  if (const QScreen* screen = caller->screen()) {
    const QRect avail = screen->availableGeometry();
    // The order decides for a form larger than the screen: the right and bottom edges are brought
    // in first, then left and top have the last word. On a screen spanning 0 to 1023, a form 1200
    // wide is first moved to left -176, then back to 0, and overflows on the right.
    if (r.right() > avail.right()) r.moveRight(avail.right());
    if (r.bottom() > avail.bottom()) r.moveBottom(avail.bottom());
    if (r.left() < avail.left()) r.moveLeft(avail.left());
    if (r.top() < avail.top()) r.moveTop(avail.top());
  }
  form->move(r.topLeft());
}

// Null for a menu or toolbar action, which is no widget, and for an object already destroyed,
// since the QPointer then clears itself.
QWidget* Control::widget() const { return qobject_cast<QWidget*>(object.data()); }

// Judges by kind alone; whether the widget is enabled or visible is for the caller to check.
bool Control::focusable() const {
  switch (kind) {
    case Kind::Edit:
    case Kind::Date:
    case Kind::Button:
    case Kind::Check:
    case Kind::Option:
    case Kind::Combo:
    case Kind::List: return true;
    default: return false;
  }
}

// Defined here because the header only forward-declares Workbook, and destroying the unique_ptr to
// it needs the complete type.
Control::~Control() = default;

Form::Impl::Impl(const ProgramEntry& entry) : m_entry(entry) {}

// The program goes before the window: anything a dying widget still signals reaches deliver, which
// finds no program and drops it. Timers and list models are children of their widgets and go with
// the window. After a failed load m_root may be null, which delete accepts.
Form::Impl::~Impl() {
  Runtime::get().closed(this);
  m_program.reset();
  delete m_root;
}

bool Form::Impl::load(std::string* error) {
  if (!loadWindow(error)) return false;
  // Connected after loadWindow has set the masks and dates, so those first writes raise no Change
  // event.
  for (auto& [name, c] : m_controls) connectSignals(*c);
  m_program = m_entry.factory();
  if (!m_program) {
    *error = "program " + m_entry.id + " has no factory";
    return false;
  }
  // Set after the factory returns, so a program's constructor cannot use its form yet.
  m_program->m_form = &m_form;
  // Points into this object's own copy of the entry, so it stays valid as long as the form. An
  // entry that lists no controls leaves the names unchecked.
  if (Runtime::get().driver() && !m_entry.controls.empty()) m_named = &m_entry.controls;
  return true;
}

// error must not be null, since the failure paths write through it. A window that loaded before a
// later step failed stays in m_root for the destructor.
bool Form::Impl::loadWindow(std::string* error) {
  QFile file(QString::fromStdString(m_entry.ui));
  if (!file.open(QIODevice::ReadOnly)) {
    *error = "form definition " + m_entry.ui + " not found";
    return false;
  }
  m_root = loadFormWidget(file, error);
  if (!m_root) {
    *error = "form definition " + m_entry.ui + " does not load: " + *error;
    return false;
  }
  m_name = str(m_root->objectName());
  // This name also goes out as the object of FormOpened and FormClosed, so it must not be empty.
  if (m_name.empty()) m_name = m_entry.id;
  try {
    classify(m_root);
    // The search is recursive and also returns layouts and Qt's internal objects; classify sorts
    // those out. Its FormErrors end here as a load failure, with the form's name in front.
    for (QObject* o : m_root->findChildren<QObject*>()) classify(o);
  } catch (const std::exception& e) {
    *error = "form " + m_name + ": " + e.what();
    return false;
  }
  // Tracking is set widget by widget; without it a widget reports mouse moves only while a button
  // is held down.
  for (QWidget* w : m_root->findChildren<QWidget*>()) w->setMouseTracking(true);
  m_root->setMouseTracking(true);
  return true;
}

// Builds a form without a program and without opening it, so names are judged by the same
// classification as at run time. Names are appended to what *unknown already holds. The destructor
// still calls Runtime::closed, which therefore also receives forms that were not opened.
bool unknownControls(const ProgramEntry& entry, std::vector<std::string>* unknown, std::string* error) {
  Form::Impl form(entry);
  if (!form.loadWindow(error)) return false;
  for (const std::string& name : entry.controls)
    if (!form.find(name)) unknown->push_back(name);
  return true;
}

// Makes the Control record of one object. A "kind" property decides first, then the widget's
// class, and the order of the class tests matters because some of these classes derive from
// others.
void Form::Impl::classify(QObject* o) {
  const QString qname = o->objectName();
  // Qt names its internal children this way, such as the qt_spinbox_lineedit inside a spin box.
  // Two spin boxes would otherwise fail as two controls of one name.
  if (qname.isEmpty() || qname.startsWith("qt_") || qname.startsWith('_')) return;
  if (!o->isWidgetType() && !qobject_cast<QAction*>(o)) return;  // layouts, models
  if (QAction* a = qobject_cast<QAction*>(o); a && a->isSeparator()) return;
  auto c = std::make_unique<Control>();
  c->name = str(qname);
  c->object = o;
  const QString kind = o->property("kind").toString().toLower();
  if (o == m_root) {
    c->kind = Kind::Form;
  } else if (kind == "timer") {
    c->kind = Kind::Timer;
    auto* w = static_cast<QWidget*>(o);
    w->hide();
    // The placeholder widget owns the timer; the Control only points to it. Nothing starts here:
    // exec starts the enabled timers, and under a driver fireArmedTimer fires them instead.
    c->timer = new QTimer(w);
    bool ok = false;
    int interval = o->property("interval").toInt(&ok);
    // A missing, unreadable or negative interval becomes 100 milliseconds. Zero is kept and makes
    // Qt fire whenever the event loop is idle.
    c->timer->setInterval(ok && interval >= 0 ? interval : 100);
    QVariant on = o->property("timerEnabled");
    c->timerOn = on.isValid() ? on.toBool() : true;
  } else if (kind == "sheet") {
    c->kind = Kind::Sheet;
    static_cast<QWidget*>(o)->hide();
  } else if (!kind.isEmpty()) {
    throw FormError("control " + c->name + " has an unknown kind \"" + str(kind) + "\"");
  } else if (qobject_cast<QDateTimeEdit*>(o)) {
    c->kind = Kind::Date;
    auto* d = static_cast<QDateTimeEdit*>(o);
    // The box starts at today's date, replacing whatever date the .ui gave it.
    Date t = fromDDMMYYYY(today());
    d->setDate(QDate(t.year, t.month, t.day));
    if (d->displayFormat().isEmpty()) d->setDisplayFormat("dd/MM/yyyy");
  } else if (qobject_cast<QLineEdit*>(o)) {
    c->kind = Kind::Edit;
    c->mask = Mask(fromQt(o->property("mask").toString()));
  } else if (qobject_cast<QLabel*>(o)) {
    c->kind = Kind::Label;
    c->mask = Mask(fromQt(o->property("mask").toString()));
  } else if (qobject_cast<QCheckBox*>(o)) {
    c->kind = Kind::Check;
  } else if (qobject_cast<QRadioButton*>(o)) {
    c->kind = Kind::Option;
  } else if (qobject_cast<QAbstractButton*>(o)) {
    // Check boxes and radio buttons are QAbstractButtons too, so they have to be tested before
    // this branch.
    c->kind = Kind::Button;
  } else if (qobject_cast<QComboBox*>(o)) {
    c->kind = Kind::Combo;
  } else if (auto* tv = qobject_cast<QTreeView*>(o)) {
    // A QTreeWidget passes the cast to QTreeView but insists on its own model, whereas ListControl
    // must install a ListModel.
    if (qobject_cast<QTreeWidget*>(o) || !o->property("columns").isValid())
      throw FormError("list " + c->name + " must be a QTreeView with a columns property");
    c->kind = Kind::List;
    c->list = std::make_unique<ListControl>(tv, parseColumns(o->property("columns").toStringList()));
  } else if (qobject_cast<QToolBar*>(o)) {
    c->kind = Kind::Toolbar;
  } else if (qobject_cast<QMenuBar*>(o)) {
    c->kind = Kind::MenuBar;
  } else if (qobject_cast<QMenu*>(o)) {
    c->kind = Kind::Menu;
    c->popupFor = o->property("popupFor").toString();
  } else if (qobject_cast<QAction*>(o)) {
    c->kind = Kind::Action;
  } else {
    // Any other named widget can still be found by name, but only a group box among these has a
    // text to read or set.
    c->kind = Kind::Frame;
  }
  if (c->kind == Kind::Edit || c->kind == Kind::Label) {
    // How a zero shows: the control's own `zeroShows`, else its form's; "mask" shows it through
    // the mask ("000000" in "9(06)"), anything else an empty box.
    QVariant zero = o->property("zeroShows");
    if (!zero.isValid()) zero = m_root->property("zeroShows");
    c->blankZero = zero.toString().toLower() != "mask";
    applyMask(*c);
  }
  // Taken before the move below empties c; the Control itself stays at the same heap address.
  Control* raw = c.get();
  if (c->kind == Kind::Form) m_self = raw;
  if (!m_controls.emplace(c->name, std::move(c)).second) throw FormError("two controls named " + str(qname));
  // The key is a view of the Control's own name, so that name must not change while the form
  // lives.
  m_byName.emplace(raw->name, raw);
  m_byObject[o] = raw;
}

// Also serves a mask that changes later, so it first removes what an earlier mask put on the box.
// A label returns at once: its mask works only in setTextOf.
void Form::Impl::applyMask(Control& c) {
  auto* e = qobject_cast<QLineEdit*>(c.object.data());
  if (!e) return;
  // Read before the box is reset, because changing the input mask or the maximum length can alter
  // the contents. The text goes back through the new mask at the end.
  const QString before = textOf(c);
  e->setValidator(nullptr);
  e->setInputMask(QString());
  // This is QLineEdit's own default, undoing the limit of an earlier mask.
  e->setMaxLength(32767);
  switch (c.mask.kind()) {
    case Mask::Kind::Text: e->setMaxLength(c.mask.length()); break;
    case Mask::Kind::Digits:
      e->setInputMask(QString::fromStdString(c.mask.inputMask()));
      e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      break;
    case Mask::Kind::Numeric:
      e->setMaxLength(c.mask.length() + 2);
      e->setValidator(new NumericValidator(c.mask, e));
      e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      break;
    case Mask::Kind::None: break;
  }
  setTextOf(c, before);
}

// Throws for kinds without a text, such as lists, timers, sheets and toolbars.
QString Form::Impl::textOf(Control& c) {
  switch (c.kind) {
    case Kind::Edit: {
      auto* e = static_cast<QLineEdit*>(c.object.data());
      if (c.mask.kind() == Mask::Kind::Digits) {
        // With an input mask set, text() leaves out the blanks, which would close up gaps between
        // typed digits; displayText keeps the positions. A box with nothing typed reads as empty
        // rather than as the bare mask.
        const QString shown = e->displayText();
        return c.mask.emptyText(fromQt(shown)) ? QString() : shown;
      }
      return e->text();
    }
    case Kind::Label: return static_cast<QLabel*>(c.object.data())->text();
    case Kind::Date: return static_cast<QDateTimeEdit*>(c.object.data())->text();
    case Kind::Combo: return static_cast<QComboBox*>(c.object.data())->currentText();
    case Kind::Button:
    case Kind::Check:
    case Kind::Option: return static_cast<QAbstractButton*>(c.object.data())->text();
    case Kind::Form: return m_root->windowTitle();
    case Kind::Action: return static_cast<QAction*>(c.object.data())->text();
    case Kind::Menu: return static_cast<QMenu*>(c.object.data())->title();
    case Kind::Frame:
      if (auto* g = qobject_cast<QGroupBox*>(c.object.data())) return g->title();
      break;
    default: break;
  }
  throw FormError("control " + c.name + " on form " + m_name + " has no text");
}

void Form::Impl::setTextOf(Control& c, const QString& text, bool asShown) {
  switch (c.kind) {
    case Kind::Edit: {
      auto* e = static_cast<QLineEdit*>(c.object.data());
      const QString kept = asShown ? text : toQt(c.mask.fit(fromQt(text)));
      // Either call emits textChanged when the contents change, so a program writing to its own
      // box gets a Change event, queued until its handler ends.
      if (c.mask.kind() == Mask::Kind::Digits && kept.isEmpty()) e->clear();
      else e->setText(kept);
      return;
    }
    case Kind::Label: {
      auto* l = static_cast<QLabel*>(c.object.data());
      l->setTextFormat(Qt::PlainText);  // a program's text is never markup
      l->setText(c.mask.kind() == Mask::Kind::None || asShown ? text : toQt(c.mask.fit(fromQt(text))));
      return;
    }
    case Kind::Combo: {
      auto* cb = static_cast<QComboBox*>(c.object.data());
      // A list-only combo selects the entry that equals the text, case included; with no such
      // entry findText gives -1 and the selection is cleared. Neither way emits activated, so no
      // ComboSelect follows.
      if (cb->isEditable()) cb->setEditText(text);
      else cb->setCurrentIndex(cb->findText(text));
      return;
    }
    case Kind::Button:
    case Kind::Check:
    case Kind::Option: static_cast<QAbstractButton*>(c.object.data())->setText(text); return;
    case Kind::Form: m_root->setWindowTitle(text); return;
    case Kind::Action: static_cast<QAction*>(c.object.data())->setText(text); return;
    case Kind::Menu: static_cast<QMenu*>(c.object.data())->setTitle(text); return;
    case Kind::Frame:
      if (auto* g = qobject_cast<QGroupBox*>(c.object.data())) {
        g->setTitle(text);
        return;
      }
      break;
    default: break;
  }
  throw FormError("control " + c.name + " on form " + m_name + " takes no text");
}

void Form::Impl::connectSignals(Control& c) {
  // Copied into the lambdas, which outlive this call.
  const std::string name = c.name;
  QObject* o = c.object.data();
  switch (c.kind) {
    case Kind::Edit: {
      auto* e = static_cast<QLineEdit*>(o);
      // textChanged, unlike textEdited, also reports changes made by code, so Change does not
      // prove that the user typed.
      QObject::connect(e, &QLineEdit::textChanged, this, [this, name] { deliver({name, "Change"}); });
      // Holding a reference is fine here: the Control sits in m_controls until the form is
      // destroyed.
      QObject::connect(e, &QLineEdit::editingFinished, this, [this, &c] {
        // A numeric box shows its value through the mask once the typing is done.
        if (c.mask.kind() != Mask::Kind::Numeric) return;
        auto* e = static_cast<QLineEdit*>(c.object.data());
        const QString shown = toQt(c.mask.fit(fromQt(e->text())));
        // Writes only when the text differs, because setText here raises one more Change event.
        if (shown != e->text()) e->setText(shown);
      });
      break;
    }
    case Kind::Button:
    case Kind::Check:
    case Kind::Option:
      QObject::connect(static_cast<QAbstractButton*>(o), &QAbstractButton::clicked, this, [this, name] {
        deliver({name, "Click"});
      });
      break;
    case Kind::Combo:
      // activated comes from the user's choice, also when the same entry is picked again, and not
      // from setCurrentIndex.
      QObject::connect(static_cast<QComboBox*>(o), &QComboBox::activated, this, [this, name] {
        deliver({name, "ComboSelect"});
      });
      break;
    case Kind::List: {
      auto* v = static_cast<QTreeView*>(o);
      QObject::connect(v, &QTreeView::clicked, this, [this, name](const QModelIndex& i) {
        Event e{name, "ItemClick"};
        // Events count rows from 1, so the model's row 0 arrives as 1. ItemClick goes first; if
        // its handler closes the form, the Click after it is dropped.
        e.row = i.row() + 1;
        deliver(e);
        deliver({name, "Click"});
      });
      QObject::connect(v, &QTreeView::doubleClicked, this, [this, name] { deliver({name, "DblClick"}); });
      QObject::connect(v->header(), &QHeaderView::sectionClicked, this, [this, name](int section) {
        Event e{name, "ColumnClick"};
        e.column = section + 1;
        deliver(e);
      });
      break;
    }
    case Kind::Action: {
      auto* a = static_cast<QAction*>(o);
      QObject::connect(a, &QAction::triggered, this, [this, a, name] {
        for (QToolBar* tb : m_root->findChildren<QToolBar*>()) {
          // An action on a toolbar is reported as ToolbarClick even when chosen from a menu that
          // shares it. Separators count: with New, a separator and Print, Print has index 3, the
          // numbering toolbarButton uses too.
          int i = int(tb->actions().indexOf(a));
          if (i >= 0) {
            Event e{str(tb->objectName()), "ToolbarClick"};
            e.index = i + 1;
            deliver(e);
            return;
          }
        }
        deliver({name, "MenuClick"});
      });
      break;
    }
    case Kind::Timer:
      QObject::connect(c.timer, &QTimer::timeout, this, [this, name] {
        for (const Event& q : m_queue)
          if (q.object == name && q.name == "TimerTick") return;  // one pending tick is enough
        deliver({name, "TimerTick"});
      });
      break;
    default: break;
  }
}

// Names match exactly, case included. A control whose object has been destroyed counts as not
// found although its record remains.
Control* Form::Impl::find(std::string_view name) {
  // A program loading a list from a sheet names the same two controls for every cell: the two
  // found last are looked at before the hash.
  for (Control* c : m_lastFound)
    if (c && c->name == name) return c->object ? c : nullptr;
  auto it = m_byName.find(name);
  if (it == m_byName.end()) return nullptr;
  m_lastFound[1] = m_lastFound[0];
  m_lastFound[0] = it->second;
  return it->second->object ? it->second : nullptr;
}

// Trailing blanks in the name are ignored here, not in find. operation serves only the error text.
Control& Form::Impl::control(std::string_view name, const char* operation) {
  std::string_view n = rtrim(name);
  Control* c = find(n);
  if (!c) throw FormError(std::string(operation) + ": no control " + std::string(n) + " on form " + m_name);
  // Looked up once a control: a program loading a list names the same controls for every cell.
  if (m_named && !c->named && c != m_self) {
    // Only a success is remembered in c->named, so a name outside the set fails on each use. The
    // form itself is exempt.
    if (!m_named->count(n))
      throw FormError(std::string(operation) + ": control " + std::string(n) + " is not among the controls program " +
                      m_entry.id + " names");
    c->named = true;
  }
  return *c;
}

// Climbs from an inner part to the control that contains it: a click on a list's viewport, which
// has no record of its own, leads to the list. An object outside the form also ends at the form
// itself.
Control* Form::Impl::controlOf(QObject* o) {
  for (; o; o = o->parent()) {
    auto it = m_byObject.find(o);
    if (it != m_byObject.end()) return it->second;
    if (o == m_root) break;
  }
  return m_self;
}

QToolBar* Form::Impl::toolbar(const char* operation) {
  // With several toolbars, only the first one found is served.
  QToolBar* tb = m_root->findChild<QToolBar*>();
  if (!tb) throw FormError(std::string(operation) + ": form " + m_name + " has no toolbar");
  return tb;
}

QAction* Form::Impl::toolbarButton(int index, const char* operation) {
  QToolBar* tb = toolbar(operation);
  const auto actions = tb->actions();
  if (index < 1 || index > int(actions.size()) || actions[index - 1]->isSeparator())
    throw FormError(std::string(operation) + ": no toolbar button " + std::to_string(index) + " on form " + m_name);
  return actions[index - 1];
}

// Timers come in name order, the order of the map. At most one is fired per call; calling again
// with the same vector goes on to the next, and false means none is left or the form is closing.
bool Form::Impl::fireArmedTimer(std::vector<const void*>& fired) {
  for (auto& [name, c] : m_controls) {
    if (closed()) return false;
    if (c->kind != Kind::Timer || !c->timerOn) continue;
    // A timer stays armed after its tick, so this list is what keeps a round from firing it twice.
    if (std::find(fired.begin(), fired.end(), c.get()) != fired.end()) continue;
    fired.push_back(c.get());
    deliver({name, "TimerTick"});
    return true;
  }
  return false;
}

// Unlike processClose it sends no FormClosed and does not tell the driver. With both flags set, a
// later processClose returns at once.
void Form::Impl::forceClose() {
  m_queue.clear();
  m_closing = true;
  m_closed = true;
  for (auto& [name, c] : m_controls)
    if (c->timer) c->timer->stop();
  m_root->hide();
  m_loop.quit();
}

void Form::Impl::applyPointer() {
  // Only 99 selects a special pointer: the custom cursor when one is loaded, else the pointing
  // hand. Other values give the cursor back to Qt's default.
  if (m_pointer == 99) m_root->setCursor(m_haveCustomCursor ? m_customCursor : QCursor(Qt::PointingHandCursor));
  else m_root->unsetCursor();
}

int Form::Impl::exec(bool mainWindow) {
  Runtime& rt = Runtime::get();
  // Must come first: the lines below take the entry under the top of the stack as the caller,
  // which presumes this form is already on it.
  rt.opened(this);
  if (!mainWindow) {
    m_root->setWindowModality(Qt::ApplicationModal);
    if (rt.stack().size() > 1) {
      Form::Impl* caller = rt.stack()[rt.stack().size() - 2];
      // Forces the native window into being, since windowHandle() is null before that. The
      // transient parent, set before showing, ties the form to its caller's window.
      m_root->winId();
      if (caller->m_root->windowHandle() && m_root->windowHandle())
        m_root->windowHandle()->setTransientParent(caller->m_root->windowHandle());
    }
  }
  if (Driver* d = rt.driver()) d->formOpened(m_name);
  // Comes before centring, which works from the final size.
  fitToolbars(m_root);
  if (!mainWindow && rt.stack().size() > 1) centreOver(m_root, rt.stack()[rt.stack().size() - 2]->m_root);
  m_root->show();
  if (rt.driver()) {
    QApplication::setActiveWindow(m_root);
  } else {
    m_root->raise();
    m_root->activateWindow();
  }
  m_shown = true;
  Event opened{m_name, "FormOpened"};
  // Runs the handler directly, before timers start and before the loop. It may close the form,
  // hence the checks that follow.
  handle(opened);
  if (!closed() && !rt.driver()) {
    for (auto& [name, c] : m_controls)
      if (c->kind == Kind::Timer && c->timerOn) c->timer->start();
  }
  // The caller's handler waits inside CallProgram: its writes must not stay pending meanwhile.
  flushRecordFiles();
  // If the FormOpened handler closed the form, quit() has already been called on a loop that was
  // not running, which Qt does not remember; entering the loop now would wait forever.
  if (!m_closed) m_loop.exec();
  return 0;
}

void Form::Impl::deliver(Event e) {
  if (closed() || !m_program) return;
  // A handler can run a nested event loop, for instance inside a called form, and signals then
  // arrive while it is still active.
  if (m_busy > 0) {
    m_queue.push_back(std::move(e));
    return;
  }
  handle(e);
}

void Form::Impl::handle(Event& e) {
  if (m_closed || !m_program) return;
  // Stays raised through the catch blocks, so events arriving while a failure is reported are
  // queued. Exceptions must stop here, because Qt's event loop does not support them passing
  // through.
  ++m_busy;
  try {
    m_program->event(e);
  } catch (const std::exception& ex) {
    Runtime::get().programFailed(this, std::string(ex.what()) + " (event " + e.object + " " + e.name + ")");
  } catch (...) {
    Runtime::get().programFailed(this, "unknown failure (event " + e.object + " " + e.name + ")");
  }
  // The position holds for this one handler; a later event must not find it.
  if (e.name == "MouseUp") m_mouseUpAt.reset();
  --m_busy;
  flushRecordFiles();
  if (m_busy == 0) afterHandler();
}

void Form::Impl::afterHandler() {
  // handle calls afterHandler again when it finishes, so an inner call may already have emptied
  // the queue or closed the form; the conditions are therefore tested afresh on each turn.
  while (!m_queue.empty() && !m_closeRequested && !closed()) {
    Event next = std::move(m_queue.front());
    m_queue.pop_front();
    handle(next);
  }
  if (m_closeRequested) {
    // Events still waiting are discarded: with a Click and a TimerTick queued behind a handler
    // that asks to close, neither is delivered.
    m_queue.clear();
    processClose();
  }
}

// Inside a handler this only leaves a mark: the handler runs to its end, and afterHandler then
// closes the form.
void Form::Impl::requestClose() {
  m_closeRequested = true;
  if (m_busy == 0) processClose();
}

void Form::Impl::closeBox() {
  if (m_busy > 0) {
    m_closeRequested = true;
    return;
  }
  requestClose();
}

void Form::Impl::processClose() {
  if (m_closing || m_closed) return;
  // Set before FormClosed runs, so deliver drops events raised meanwhile and a second close
  // request cannot start over.
  m_closing = true;
  m_queue.clear();
  if (m_program) {
    Event e{m_name, "FormClosed"};
    // Calls the program directly instead of through handle, so no afterHandler follows; the raised
    // count makes a CloseForm inside the handler set its flag and nothing more.
    ++m_busy;
    try {
      m_program->event(e);
    } catch (const std::exception& ex) {
      Runtime::get().programFailed(this, std::string(ex.what()) + " (event " + e.name + ")");
    } catch (...) {
      Runtime::get().programFailed(this, "unknown failure (event FormClosed)");
    }
    --m_busy;
    flushRecordFiles();
  }
  m_closed = true;
  for (auto& [name, c] : m_controls)
    if (c->timer) c->timer->stop();
  m_root->hide();
  if (Driver* d = Runtime::get().driver()) d->formClosed(m_name);
  // Comes last: it lets exec return to the caller once the handlers now on the stack have unwound.
  m_loop.quit();
}

}  // namespace vlm::forms
