/*
 * Runs the form programs: it looks a program up by name, loading the module library first when one
 * is given, opens its form, runs it and hands the result back. A library fills the program table
 * through an entry point called when it is loaded, so loading has to come before the lookup. One
 * object for the whole process keeps that table, the loaded libraries, the stack of open forms and
 * the map from root widgets to forms. Once the application exists, its event filter and focus
 * signal turn Qt's keys, mouse and focus changes into events for the form that owns the widget.
 */
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QTranslator>
#include <algorithm>
#include <climits>
#include <clocale>
#include <cstring>

#include "common/forms/app.h"
#include "common/forms/driving.h"
#include "common/forms/formwindow.h"
#include "common/forms/qtext.h"
#include "common/records/records.h"
#include "common/text/text.h"

namespace vlm::forms {

Runtime& Runtime::get() {
  static Runtime* rt = new Runtime();  // lives as long as the process, as the loaded libraries do
  return *rt;
}

// The key is trimmed and in upper case, so "forms-test" and "Forms-Test " are one program, while
// the entry keeps the id as written. Registering an id again replaces the earlier entry.
void Runtime::registerProgram(std::string_view id, std::string_view ui, ProgramFactory factory, ControlNames controls) {
  m_programs[upper(trim(id))] =
      ProgramEntry{std::string(trim(id)), std::string(ui), std::move(factory), {controls.begin(), controls.end()}};
}

// Looks only at what is registered already and loads nothing; null when the program is unknown.
// The pointer leads into the table itself, not to a copy.
const ProgramEntry* Runtime::program(std::string_view id) const {
  auto it = m_programs.find(upper(trim(id)));
  return it == m_programs.end() ? nullptr : &it->second;
}

namespace {

// "01-Settings.DLL" -> "01-Settings"; a name without the Windows extension stays as it is.
std::string libraryBase(std::string_view library) {
  std::string base(trim(library));
  size_t slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  std::string up = upper(base);
  // The extension is looked for in the upper-case copy but cut from the original, so the name
  // keeps its case for messages. A name that is nothing but ".DLL" is left whole, since cutting it
  // would leave an empty one.
  for (const char* ext : {".DLL", ".SO"})
    if (up.size() > std::strlen(ext) && up.compare(up.size() - std::strlen(ext), std::string::npos, ext) == 0)
      return base.substr(0, base.size() - std::strlen(ext));
  return base;
}

}  // namespace

// Finds the library's file, loads it and lets it register its programs. `error` may be null and is
// written only on failure.
bool Runtime::loadLibrary(std::string_view library, std::string* error) {
  const std::string base = libraryBase(library);
  const std::string key = upper(base);
  if (base.empty()) {
    if (error) *error = "no library name";
    return false;
  }
  // A library loaded before is not registered a second time.
  if (m_libraries.count(key)) return true;
  const std::string dir = pluginDir();
  const std::string wanted = key + ".SO";
  std::string path;
  // The names come from callers that ignore case, while the file system does not, so the folder is
  // searched instead of opening a path: "forms-test.dll" becomes "FORMS-TEST.SO" and matches
  // "Forms-Test.so". Should two files differ by case alone, the first one the folder lists is
  // taken.
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (upper(e->d_name) == wanted) {
        path = dir + "/" + e->d_name;
        break;
      }
    }
    ::closedir(d);
  }
  if (path.empty()) {
    if (error) *error = base + ".so not found in " + dir;
    return false;
  }
  // RTLD_NOW makes a missing symbol fail here, with a message, and not in the middle of a program.
  // RTLD_LOCAL keeps the libraries' symbols apart, as each exports the same entry point name.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) *error = ::dlerror();
    return false;
  }
  auto reg = reinterpret_cast<void (*)()>(::dlsym(handle, "vlm_register_programs"));
  if (!reg) {
    if (error) *error = path + " has no vlm_register_programs";
    return false;  // the library stays loaded: dlclose of a library with static objects is not safe
  }
  // Recorded only once the entry point is found, so a library without one is tried again, and
  // reported again, on the next call.
  m_libraries[key] = handle;
  reg();
  return true;
}

// Answers whether a program could be called, without opening it. The library is loaded for that
// and stays loaded; a blank library name means a program that is already registered.
bool Runtime::resolve(std::string_view program, std::string_view library, std::string* error) {
  if (!isBlank(library) && !loadLibrary(library, error)) return false;
  if (!this->program(program)) {
    if (error) *error = "no program " + std::string(trim(program));
    return false;
  }
  return true;
}

// Gives the form's result, or -1 when the library, the program or the form cannot be had. The user
// gets a short message in those cases; the technical reason goes to stderr when a library or form
// fails to load.
int Runtime::callProgram(std::string_view programName, std::string_view library, bool mainWindow) {
  const std::string prog(trim(programName)), lib(trim(library));
  std::string why;
  if (!lib.empty() && !loadLibrary(lib, &why)) {
    std::fprintf(stderr, "CallProgram %s %s: %s\n", prog.c_str(), lib.c_str(), why.c_str());
    // Message texts are in Windows-1252: the literals are UTF-8 in this source and need cp1252(),
    // while the names from the caller are added as they came.
    messageBox(active(), cp1252("Não foi possível carregar a biblioteca ") + lib + " !!!", 16);
    return -1;
  }
  const ProgramEntry* entry = program(prog);
  if (!entry) {
    std::string text = cp1252("Programa ") + prog + cp1252(" não encontrado");
    if (!lib.empty()) text += " na biblioteca " + lib;
    messageBox(active(), text + " !!!", 16);
    return -1;
  }
  auto form = std::make_unique<Form::Impl>(*entry);
  if (!form->load(&why)) {
    std::fprintf(stderr, "CallProgram %s: %s\n", prog.c_str(), why.c_str());
    messageBox(active(), cp1252("Não foi possível abrir o formulário do programa ") + prog + " !!!", 16);
    return -1;
  }
  // The result is kept apart because the form is destroyed before the caller's window is brought
  // back.
  const int result = form->exec(mainWindow);
  form.reset();
  // The caller's window is the active one again, so the focus its program sets after the call holds.
  Form::Impl* caller = active();
  if (caller && !caller->closed() && caller->root()->isVisible()) {
    // With a driver, Qt is told directly which window is active; otherwise the window system has
    // to be asked.
    if (m_driver) {
      QApplication::setActiveWindow(caller->root());
    } else {
      caller->root()->raise();
      caller->root()->activateWindow();
    }
  }
  return result;
}

// Climbs from the object through its parents to the first registered root, so inner parts of a
// control, and dialogs whose parent is in the form, count as the form's own. Null in, or no root
// on the way, gives null.
Form::Impl* Runtime::formOf(QObject* o) const {
  for (; o; o = o->parent()) {
    auto it = m_roots.find(o);
    if (it != m_roots.end()) return it->second;
  }
  return nullptr;
}

void Runtime::opened(Form::Impl* f) {
  install();
  m_stack.push_back(f);
  m_roots[f->root()] = f;
}

// The form is removed wherever it is in the stack, not just at the top. Its root() must still give
// the same widget as in opened(), or the map would keep the old entry.
void Runtime::closed(Form::Impl* f) {
  m_stack.erase(std::remove(m_stack.begin(), m_stack.end(), f), m_stack.end());
  m_roots.erase(f->root());
}

// With a driver set, the failure is handed over as text and no box is opened from here.
void Runtime::programFailed(Form::Impl* form, const std::string& what) {
  std::fprintf(stderr, "form program failure: %s\n", what.c_str());
  if (m_driver) {
    m_driver->programFailed(what);
    return;
  }
  messageBox(form, cp1252("Erro interno do programa: ") + what, 16);
}

void Runtime::install() {
  // Without an application nothing is marked as done, so a later call can still install. A second
  // connection would raise each focus event twice.
  if (m_installed || !qApp) return;
  m_installed = true;
  qApp->installEventFilter(this);
  QObject::connect(qApp, &QApplication::focusChanged, this,
                   [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
}

// Either widget may be null. Widgets that belong to no focusable control are treated as no
// control, and the events then depend on whether the focus stays in one form, leaves to nothing or
// enters a form.
void Runtime::focusChanged(QWidget* old, QWidget* now) {
  Form::Impl* fo = formOf(old);
  Form::Impl* fn = formOf(now);
  Control* co = fo ? fo->controlOf(old) : nullptr;
  Control* cn = fn ? fn->controlOf(now) : nullptr;
  if (co && !co->focusable()) co = nullptr;
  if (cn && !cn->focusable()) cn = nullptr;
  if (fo && fo == fn) {
    // The focus moved between two inner widgets of one control; the program must see no change.
    if (co == cn) return;
    if (co) fo->deliver({co->name, "LostFocus"});
    if (cn) fn->deliver({cn->name, "GotFocus"});
    fn->m_focusSeen = true;
    fn->m_focusCleared = false;
    return;
  }
  // A focused control that is disabled or hidden (itself or its frame) while its window stays
  // active leaves the focus to no control: it still loses the focus, as on Windows.
  if (fo && !now && !fo->closed() && QApplication::activeWindow() == fo->root()) {
    if (co) fo->deliver({co->name, "LostFocus"});
    // Example: the focused box is disabled and gets LostFocus here. The next control to take the
    // focus arrives with `old` null, and this flag is what lets it get its GotFocus below.
    fo->m_focusCleared = true;
    return;
  }
  // Focus that moves between windows raises no events, but a form's first focus does, and so
  // does the first after its control lost the focus to none.
  if (fn && (!fn->m_focusSeen || fn->m_focusCleared)) {
    fn->m_focusSeen = true;
    fn->m_focusCleared = false;
    if (cn) fn->deliver({cn->name, "GotFocus"});
  }
}

// The Windows virtual key code of a key, so F5 gives 112 + 4 = 116. Letters give their capital's
// code whatever Shift says, as Shift is passed separately. 0 means there is none, and then no
// KeyDown is raised.
int virtualKey(const QKeyEvent* k) {
  const int key = k->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
  }
}

// The Windows-1252 code of the character a key types, or 0 when it types none. The keys in the
// switch are settled before the modifiers are looked at, so Ctrl+Enter still gives 13.
int characterCode(const QKeyEvent* k) {
  switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0;  // Tab moves the focus; it is no character
    default: break;
  }
  if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return 0;
  const QString t = k->text();
  if (t.isEmpty() || t[0].unicode() < 0x20 || t[0].unicode() == 0x7F) return 0;
  std::string b = fromQt(t.left(1));
  // Read as unsigned, or accented letters would be negative: "é" is 233. A character outside
  // Windows-1252 arrives as "?", 63.
  return b.empty() ? 0 : static_cast<unsigned char>(b[0]);
}

namespace {

// A sum of bits: Shift 1, Ctrl 2, Alt 4, so Shift with Alt is 5.
int shiftState(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int mouseButton(Qt::MouseButtons b) {
  return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

// Check boxes and radio buttons are left out on purpose of the test. Both types accepted derive
// from QAbstractButton, which the casts in keyPress() depend on.
bool pressesOnEnter(QWidget* w) { return qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w); }

void sendKey(QWidget* target, int qtKey, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

}  // namespace

// Raises KeyDown for the control, FormKeyPress for the form and KeyPress for the control, in that
// order; each of the last two may change the key for what follows, and 0 swallows it. True keeps
// the key from Qt, false lets Qt treat it as usual.
bool Runtime::keyPress(Form::Impl* f, QObject* target, QKeyEvent* k) {
  Control* c = f->controlOf(target);
  if (c == f->m_self) c = nullptr;
  const int vk = virtualKey(k);
  if (c && vk) {
    Event down{c->name, "KeyDown"};
    down.key = vk;
    down.shift = shiftState(k->modifiers());
    f->handle(down);
    // A handler may close the form. The key then stops here, after this event as after the next
    // two, so it does not reach a widget of a closed form.
    if (f->closed()) return true;
  }
  const int ch = characterCode(k);
  if (!ch) return false;
  Event press{f->name(), "FormKeyPress"};
  press.key = ch;
  f->handle(press);
  if (f->closed()) return true;
  // Example: Enter arrives as 13 and the form's handler makes it 9. The control's KeyPress then
  // sees 9, and as that differs from 13 a Tab is sent in place of the Enter.
  int code = press.key;
  if (c && code) {
    Event kp{c->name, "KeyPress"};
    kp.key = code;
    f->handle(kp);
    if (f->closed()) return true;
    code = kp.key;
  }
  // Asked for again, as the handlers may have moved the focus since the key came in.
  QWidget* focus = QApplication::focusWidget();
  if (code == 0 || !focus) return true;
  if (code == ch && focus == target) {
    if (ch == 13 && pressesOnEnter(focus)) {
      // Enter on a focused command button presses it, as on Windows.
      if (focus->isEnabled()) static_cast<QAbstractButton*>(focus)->click();
      return true;
    }
    return false;
  }
  // The handler changed the key (or moved the focus): the control with the focus gets the new key.
  m_resending = true;
  if (code == 9) {
    sendKey(focus, Qt::Key_Tab, "\t");
  } else if (code == 13) {
    if (pressesOnEnter(focus)) {
      if (focus->isEnabled()) static_cast<QAbstractButton*>(focus)->click();
    } else {
      sendKey(focus, Qt::Key_Return, "\r");
    }
  } else if (code == 27) {
    sendKey(focus, Qt::Key_Escape, QString(QChar(27)));
  } else if (code == 8) {
    sendKey(focus, Qt::Key_Backspace, QString(QChar(8)));
  } else {
    const QString text = toQt(std::string(1, char(code & 0xFF)));
    // Qt's key value for a letter is that of the capital, so code 97 goes out as key 65 with the
    // text "a".
    sendKey(focus, text.isEmpty() ? 0 : int(text[0].toUpper().unicode()), text);
  }
  m_resending = false;
  return true;
}

bool Runtime::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  // Any modal window (print preview, print dialog, one of Qt's own boxes) stops the forms: a
  // pending run of writes or a scan's snapshot must not be held while it waits.
  if (t == QEvent::WindowBlocked) {
    flushRecordFiles();
    return false;
  }
  if (t != QEvent::KeyPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove &&
      t != QEvent::MouseButtonPress && t != QEvent::Close)
    return false;
  if (m_resending || !watched->isWidgetType()) return false;
  Form::Impl* f = formOf(watched);
  if (!f || f->closed()) return false;
  // Handled before the busy check, so a busy form still hears its close box. Qt's own closing is
  // refused and closeBox() takes over.
  if (t == QEvent::Close) {
    if (watched != f->root()) return false;
    event->ignore();
    f->closeBox();
    return true;
  }
  if (f->busy()) return false;
  if (t == QEvent::KeyPress) {
    // A key that a widget does not take climbs to its parents; those between the focus and the
    // root are skipped here, or they would raise it again.
    if (watched != QApplication::focusWidget() && watched != f->root()) return false;
    return keyPress(f, watched, static_cast<QKeyEvent*>(event));
  }
  auto* m = static_cast<QMouseEvent*>(event);
  if (t == QEvent::MouseButtonPress) {
    if (auto* bar = qobject_cast<QMenuBar*>(watched)) f->deliver({bar->objectName().toStdString(), "MenuBarClick"});
    return false;
  }
  // A mouse event not taken by a widget goes on to its parents: deliver it once, for the innermost.
  if (event == m_lastMouse && m->timestamp() == m_lastMouseTime && t == m_lastMouseType) return false;
  // Time and type are kept with the address, because a later event can be built at the same
  // address.
  m_lastMouse = event;
  m_lastMouseTime = m->timestamp();
  m_lastMouseType = t;
  Control* c = f->controlOf(watched);
  QWidget* w = c ? c->widget() : nullptr;
  if (!c || !w) return false;
  // `watched` may be an inner widget with an origin of its own, so the position goes through
  // screen coordinates to the control's widget.
  const QPoint p = w->mapFromGlobal(m->globalPosition().toPoint());
  if (t == QEvent::MouseButtonRelease) f->m_mouseUpAt = m->globalPosition().toPoint();
  Event e{c->name, t == QEvent::MouseMove ? "MouseMove" : "MouseUp"};
  // A move has no button of its own, so the ones held down are given (left with right is 3). A
  // release gives the button let go, which is no longer among those held.
  e.button = t == QEvent::MouseMove ? mouseButton(m->buttons()) : mouseButton(m->button());
  e.shift = shiftState(m->modifiers());
  e.x = p.x();
  e.y = p.y();
  f->deliver(e);
  return false;
}

// ---- app.h ----

void registerFormProgram(std::string_view id, std::string_view uiResource, ProgramFactory factory,
                         ControlNames controls) {
  Runtime::get().registerProgram(id, uiResource, std::move(factory), std::move(controls));
}

namespace {

// Texts of Qt's file dialog that qtbase_pt_BR leaves in English (the type column).
class FileTypeTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;
  // No file is loaded into this translator, so the inherited answer would be that it has no texts.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override {
    // The context is checked first, so that a "File" elsewhere, in a menu for instance, is not
    // changed. An empty answer sends Qt on to the other translators.
    if (std::strcmp(context, "QAbstractFileIconProvider") != 0 && std::strcmp(context, "QFileSystemModel") != 0)
      return {};
    static const std::pair<const char*, const char*> texts[] = {
        {"Folder", "Pasta"},      {"File", "Arquivo"}, {"Drive", "Unidade"},   {"%1 File", "Arquivo %1"},
        {"File Folder", "Pasta"}, {"Alias", "Atalho"}, {"Shortcut", "Atalho"}, {"Unknown", "Desconhecido"}};
    for (const auto& [en, pt] : texts)
      if (std::strcmp(source, en) == 0) return QString::fromUtf8(pt);
    return {};
  }
};

}  // namespace

// Safe to call more than once: an application that exists is kept, and the palette and translators
// are set once. QApplication keeps the reference to argc, so that variable must live as long as it
// does.
void ensureApplication(int& argc, char** argv) {
  if (!qApp) {
    // Qt's own dialogs take dates, sizes and names from the system locale: the user is Brazilian,
    // whatever the session says. The C library keeps reading numbers with a point.
    ::setenv("LANG", "pt_BR.UTF-8", 1);
    ::setenv("LANGUAGE", "pt_BR", 1);
    // These variables win over LANG, so they have to go, and before QApplication is built, since
    // it takes the locale from the environment.
    for (const char* v : {"LC_ALL", "LC_TIME", "LC_MESSAGES", "LC_NUMERIC", "LC_MONETARY", "LC_COLLATE"}) ::unsetenv(v);
    auto* app = new QApplication(argc, argv);
    // Between one form and the next there may be no window open, which must not end the
    // application.
    app->setQuitOnLastWindowClosed(false);
    // Comes after QApplication, whose constructor sets the C locale from the environment: with a
    // decimal comma in force, strtod would read "1.5" as 1.
    std::setlocale(LC_NUMERIC, "C");
  }
  static bool translated = false;
  if (translated) return;
  translated = true;
  // Disabled boxes show their values (browsing shows every record so): a pale grey would make a
  // decimal comma read as a point, so their text stays dark enough to read.
  QPalette palette = QApplication::palette();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, QColor(0x5c, 0x5c, 0x5c));
  QApplication::setPalette(palette);
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  auto* tr = new QTranslator(qApp);
  if (tr->load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(tr);
  // Qt asks the translator installed last first, so these texts go before those of qtbase.
  QApplication::installTranslator(new FileTypeTexts(qApp));
  Runtime::get().install();
}

int runMain(int& argc, char** argv, std::string_view program, std::string_view library) {
  ensureApplication(argc, argv);
  return OpenMainProgram(program, library) < 0 ? 1 : 0;
}

int CallProgram(std::string_view program, std::string_view library) {
  return Runtime::get().callProgram(program, library, false);
}

int OpenMainProgram(std::string_view program, std::string_view library) {
  return Runtime::get().callProgram(program, library, true);
}

bool loadLibrary(std::string_view library, std::string* error) { return Runtime::get().loadLibrary(library, error); }

std::string pluginDir() {
  if (const char* d = std::getenv("VLM_PLUGIN_DIR"); d && *d) return d;
  char buf[PATH_MAX];
  // readlink adds no closing zero, so the length it returns is what ends the text.
  // "/opt/app/bin/shell" gives "/opt/app/bin"; when the link cannot be read the current folder is
  // used.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string exe(buf, size_t(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

void setShellStart(std::function<void()> start) { Runtime::get().shellStart = std::move(start); }

void startShell() {
  Runtime& rt = Runtime::get();
  if (rt.shellStart) {
    // A copy is called, so that the function may itself set another start without destroying the
    // one running.
    auto start = rt.shellStart;
    start();
    return;
  }
  OpenMainProgram(kShellProgram, kShellLibrary);
}

void setDriver(Driver* d) { Runtime::get().setDriver(d); }
Driver* driver() { return Runtime::get().driver(); }

}  // namespace vlm::forms
