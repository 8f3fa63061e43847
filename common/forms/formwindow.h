// Inside the form runtime: one open form (its window loaded from the .ui, its controls by name,
// its program and the delivery of events to it) and the runtime that keeps the open forms,
// the registered programs and the loaded libraries.
#pragma once

#include <QCursor>
#include <QEventLoop>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/forms/forms.h"
#include "common/forms/listview.h"
#include "common/forms/masks.h"

class QWidget;
class QIODevice;
class QToolBar;
class QAction;

namespace vlm {
class Workbook;
}

namespace vlm::forms {

class Driver;

// The window of a .ui form with the pictures its controls name; nullptr with a reason on failure.
// The form runtime loads every form through it, and the layout checks too.
QWidget* loadFormWidget(QIODevice& ui, std::string* error);
// A window narrower than its toolbar grows to show every toolbar button.
void fitToolbars(QWidget* root);
// Places a called form centred over its caller's window.
void centreOver(QWidget* form, const QWidget* caller);

enum class Kind {
  Form,
  Edit,
  Label,
  Date,
  Button,
  Check,
  Option,
  Combo,
  List,
  Frame,
  Toolbar,
  MenuBar,
  Menu,
  Action,
  Timer,
  Sheet
};

struct Control {
  std::string name;
  Kind kind = Kind::Frame;
  QPointer<QObject> object;
  Mask mask;                                        // Edit, Label
  bool blankZero = true;                            // Edit, Label: SetNumber(0) empties it (else shows the mask's zero)
  std::unique_ptr<ListControl> list;                // List
  QTimer* timer = nullptr;                          // Timer
  bool timerOn = false;                             // Timer: enabled (under a Driver it only arms the timer)
  std::unique_ptr<Workbook> sheet;                  // Sheet
  QString popupFor;                                 // Menu: the control whose right click opens it
  std::chrono::steady_clock::time_point repainted;  // the last repaint Refresh made at once
  bool named = false;                               // under a driver: found among the program's names

  QWidget* widget() const;
  bool focusable() const;
  ~Control();
};

struct ProgramEntry {
  std::string id;
  std::string ui;
  ProgramFactory factory;
  std::set<std::string, std::less<>> controls;  // the controls the program names (empty: unchecked)
};

// The names of `entry.controls` that are not controls of its form, as the runtime finds them;
// false with a reason when the form does not load.
bool unknownControls(const ProgramEntry& entry, std::vector<std::string>* unknown, std::string* error);

struct Form::Impl : public QObject {
  Impl(const ProgramEntry& entry);
  ~Impl() override;

  // Loads the .ui and makes the program; false with a reason when the form cannot be loaded.
  bool load(std::string* error);
  // The window and its controls alone, without the program.
  bool loadWindow(std::string* error);
  // Shows the form, delivers FormOpened and runs its event loop until it has closed.
  int exec(bool mainWindow);

  // An event from the window: delivered now, or after the running handler when one runs.
  void deliver(Event e);
  // Runs the handler now (the caller made sure no handler runs).
  void handle(Event& e);
  bool busy() const { return m_busy > 0; }
  bool closed() const { return m_closed || m_closing; }
  void requestClose();  // CloseForm
  void closeBox();      // the window's close box

  Control& control(std::string_view name, const char* operation);
  Control* find(std::string_view name);
  // The nearest named control at or above `o` (the form itself when none).
  Control* controlOf(QObject* o);
  QToolBar* toolbar(const char* operation);
  QAction* toolbarButton(int index, const char* operation);
  // Fires one armed timer not in `fired` (adding it); false when there is none.
  bool fireArmedTimer(std::vector<const void*>& fired);
  // Ends the form whatever its program does: no more events, the window goes, its loop ends.
  void forceClose();

  const std::string& name() const { return m_name; }
  QWidget* root() const { return m_root; }

  // Values shared by several operations.
  QString textOf(Control& c);
  // `asShown`: the text is already the mask's edit of a number (SetNumber), kept as it is.
  void setTextOf(Control& c, const QString& text, bool asShown = false);
  void applyMask(Control& c);
  void applyPointer();

  std::string m_name;
  ProgramEntry m_entry;
  QWidget* m_root = nullptr;
  std::unique_ptr<Program> m_program;
  Form m_form{this};
  std::map<std::string, std::unique_ptr<Control>, std::less<>> m_controls;
  std::unordered_map<std::string_view, Control*> m_byName;  // lookups by name: every operation makes one
  Control* m_lastFound[2] = {};  // the controls find() found last (controls live as long as their form)
  std::unordered_map<QObject*, Control*> m_byObject;
  Control* m_self = nullptr;
  // Under a Driver, the controls the program names: a control outside them is refused.
  const std::set<std::string, std::less<>>* m_named = nullptr;
  QEventLoop m_loop;
  int m_busy = 0;
  std::deque<Event> m_queue;
  bool m_closeRequested = false, m_closing = false, m_closed = false;
  bool m_shown = false, m_focusSeen = false;
  bool m_focusCleared = false;  // its focused control lost the focus to no control (disabled or hidden)
  int m_pointer = 0;
  QCursor m_customCursor;
  bool m_haveCustomCursor = false;
  std::string m_cursorName;
  std::string m_openedPopup;  // under a Driver: the popup menu PopupMenu showed last
  QPoint m_openedPopupAt;     // and where, on the screen
  // Where the mouse button went up for the MouseUp being handled: a popup menu opens there.
  std::optional<QPoint> m_mouseUpAt;

 private:
  void classify(QObject* o);
  void connectSignals(Control& c);
  void afterHandler();
  void processClose();
};

// The runtime's process-wide state.
class Runtime : public QObject {
 public:
  static Runtime& get();

  void registerProgram(std::string_view id, std::string_view ui, ProgramFactory factory, ControlNames controls);
  const ProgramEntry* program(std::string_view id) const;
  const std::map<std::string, ProgramEntry>& programs() const { return m_programs; }
  bool loadLibrary(std::string_view library, std::string* error);

  int callProgram(std::string_view program, std::string_view library, bool mainWindow);
  // Whether CallProgram would find the program (the library loaded when named).
  bool resolve(std::string_view program, std::string_view library, std::string* error);

  std::vector<Form::Impl*>& stack() { return m_stack; }
  Form::Impl* active() const { return m_stack.empty() ? nullptr : m_stack.back(); }
  Form::Impl* formOf(QObject* o) const;
  void opened(Form::Impl* f);
  void closed(Form::Impl* f);

  Driver* driver() const { return m_driver; }
  void setDriver(Driver* d) { m_driver = d; }

  // Message boxes and failures, shown over `form` (or the active form).
  int messageBox(Form::Impl* form, const std::string& text, int style);
  void programFailed(Form::Impl* form, const std::string& what);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void install();

  std::function<void()> shellStart;

 private:
  Runtime() = default;
  bool keyPress(Form::Impl* f, QObject* target, class QKeyEvent* k);
  void focusChanged(QWidget* old, QWidget* now);

  std::map<std::string, ProgramEntry> m_programs;  // by upper-case id
  std::map<std::string, void*> m_libraries;        // by upper-case base name
  std::vector<Form::Impl*> m_stack;
  std::unordered_map<QObject*, Form::Impl*> m_roots;
  Driver* m_driver = nullptr;
  bool m_installed = false;
  bool m_resending = false;
  const QEvent* m_lastMouse = nullptr;
  quint64 m_lastMouseTime = 0;
  int m_lastMouseType = 0;
};

// Windows virtual-key code and character code of a Qt key event (0 when it has none).
int virtualKey(const class QKeyEvent* k);
int characterCode(const class QKeyEvent* k);

}  // namespace vlm::forms
