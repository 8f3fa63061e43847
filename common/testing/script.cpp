/*
 * Turns text scripts and C++ callbacks into numbered steps and plays them against the forms,
 * writing what happens into a transcript. Script collects the steps; play() installs a Player as
 * the forms driver and runs an event loop whose queued ticks yield to posted events, fire timers
 * or run the next step. Message boxes and file dialogs take their replies from queues, so an
 * answer or file step must come before the step that brings up the dialog. After the last step or
 * the first error, the forms still open are closed. TempDrive points VELMOR_DRIVE at a temporary
 * folder for its lifetime.
 */
#include "common/testing/script.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>

#include "common/forms/app.h"
#include "common/forms/driving.h"
#include "common/items/items.h"
#include "common/items/runtime.h"
#include "common/records/paths.h"
#include "common/records/records.h"
#include "common/testing/transcript.h"
#include "common/text/dates.h"
#include "common/text/numbers.h"
#include "common/text/text.h"

namespace vlm::testing {
namespace {

namespace user = forms::user;
using Failure = user::Failure;

// The seven data files, as the start-up table declares them.
struct DataFile {
  const char* name;
  size_t length;
  KeyDef primary;
  std::optional<KeyDef> alternate;
};
const DataFile kDataFiles[] = {
    {"PARAMTN", 297, {0, 1}, std::nullopt},   {"PRODUTN", 303, {0, 20}, KeyDef{20, 60, true}},
    {"ESTRUTN", 3883, {0, 20}, std::nullopt}, {"INVENTN", 270, {0, 47}, KeyDef{7, 20, true}},
    {"MOVIMTN", 276, {0, 65}, std::nullopt},  {"PARTITN", 410, {0, 26}, KeyDef{26, 60, true}},
    {"UNIDATN", 28, {0, 3}, std::nullopt},
};

// The shared items a script may write and show, with their sizes.
const std::pair<const char*, size_t> kItems[] = {
    {"L-LINK", llink::kSize}, {"L-FORMULARIOS", lform::kSize},
    {"W-PTN-KEY", 20},        {"W-ETN-KEY", 20},
    {"W-MTN-KEY", 65},        {"W-UTN-KEY", 3},
    {"W-PTC-KEY", 26},
};

// Gives the shared item itself, not a copy, so that the item step can write into it. The given
// name may be in any case, as it is raised to the table's capitals.
std::string& itemNamed(const std::string& name) {
  for (const auto& [n, size] : kItems)
    if (upper(name) == n) return sharedItem(n, size);
  throw Failure("no shared item " + name);
}

// The buttons of a message-box style and what each answer word gives.
struct Answer {
  const char* word;
  int code;
};
const Answer kAnswers[] = {{"ok", 1}, {"cancel", 2}, {"abort", 3}, {"retry", 4}, {"ignore", 5}, {"yes", 6}, {"no", 7}};

// The low four bits of the style select the buttons: 36 & 0x0F is 4, which gives 6 and 7, yes and
// no. The order matters, as messageBox() picks its fallback by position.
std::vector<int> answersOf(int style) {
  switch (style & 0x0F) {
    case 1: return {1, 2};
    case 2: return {3, 4, 5};
    case 3: return {6, 7, 2};
    case 4: return {6, 7};
    case 5: return {4, 2};
    default: return {1};
  }
}

// Lets a text end in blanks, which Script::steps() would strip: \s gives a blank and a doubled
// backslash gives one. Each pair is consumed whole, so \\s comes out as the two characters \s. A
// backslash before another character stays as written.
std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 's' || s[i + 1] == '\\')) {
      out += s[i + 1] == 's' ? ' ' : '\\';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

struct Parsed {
  std::vector<std::string> words;
  std::string rest;  // after the first `restAfter` words
};

// Splits a step into words; the last argument of set, item and file is the rest of the line.
Parsed parse(std::string_view line) {
  Parsed p;
  size_t i = 0;
  auto word = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    return std::string(line.substr(start, i - start));
  };
  p.words.push_back(word());
  const std::string& cmd = p.words[0];
  // How many words come before the free text; npos marks the commands that are split into words to
  // the end of the line.
  size_t before = cmd == "set" ? 1 : cmd == "item" ? 2 : cmd == "file" ? 0 : std::string::npos;
  if (before != std::string::npos) {
    for (size_t k = 0; k < before; ++k) p.words.push_back(word());
    if (i < line.size()) ++i;  // the blank that ends the last word
    while (before == 0 && i < line.size() && line[i] == ' ') ++i;
    // Only one blank was dropped after the last word of set and item, so a value may begin with
    // blanks of its own; file drops the further ones as well.
    p.rest = unescape(line.substr(std::min(i, line.size())));
    return p;
  }
  for (std::string w = word(); !w.empty(); w = word()) p.words.push_back(w);
  return p;
}

// Takes decimal digits only, nine at most: 999999999 still fits an int, while ten digits could
// overflow in atoi().
int number(const std::string& s, const char* what) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 9)
    throw Failure(std::string("bad ") + what + " \"" + s + "\"");
  return std::atoi(s.c_str());
}

// Works from queued ticks rather than a plain loop over the steps, so that it goes on playing
// while a modal form's own event loop runs inside a step. Each tick queues its successor until the
// run is over.
class Player : public forms::Driver {
 public:
  explicit Player(const std::vector<Script::Step>& steps) : m_steps(steps) {}

  Transcript run() {
    QEventLoop loop;
    m_loop = &loop;
    post();
    loop.exec();
    return m_t;
  }

  // ---- forms::Driver ----
  int messageBox(const std::string& text, int style) override {
    const std::vector<int> allowed = answersOf(style);
    // The fallback answer: the only button, else cancel where it is the last one, else the second
    // button, which is 7 (no) for style 4 and 4 (retry) for style 2.
    const int safe = allowed.size() == 1 ? allowed[0] : allowed.back() == 2 ? 2 : allowed[1];
    if (m_aborting) return safe;
    line("message " + std::to_string(style) + " " + quote(text));
    if (m_answers.empty()) {
      fail("message box without an answer");
      return safe;
    }
    int a = m_answers.front();
    m_answers.pop_front();
    if (std::find(allowed.begin(), allowed.end(), a) == allowed.end()) {
      fail("answer " + std::to_string(a) + " is not a button of message box style " + std::to_string(style));
      return safe;
    }
    line("answer " + std::to_string(a));
    return a;
  }

  // False stands for a cancelled dialog, which a queued nullopt asks for; with nothing queued the
  // script fails too. The name is written only when true is returned.
  bool openFileDialog(std::string& name, const std::string&, const std::string&) override {
    if (m_aborting) return false;
    if (m_files.empty()) {
      fail("open-file dialog without a file");
      return false;
    }
    std::optional<std::string> f = m_files.front();
    m_files.pop_front();
    if (!f) return false;
    name = *f;
    return true;
  }

  void formOpened(const std::string& form) override { line("form " + quote(form) + " opened"); }
  void formClosed(const std::string& form) override { line("form " + quote(form) + " closed"); }
  void formCaption(const std::string& text) override { line("caption " + quote(text)); }
  void commandRun(const std::string& cmd, int mode) override {
    line("command " + std::to_string(mode) + " " + quote(cmd));
  }
  void programFailed(const std::string& what) override { fail(what); }

 private:
  // The round between two steps: Yield and Timers alternate until no timer fires, then Step runs
  // one step.
  enum class Phase { Yield, Timers, Step };

  void post() {
    QMetaObject::invokeMethod(
        &m_ctx, [this] { tick(); }, Qt::QueuedConnection);
  }

  void line(const std::string& l) {
    if (!m_aborting) m_t.lines.push_back(l);
  }

  // Only the first error is recorded: m_aborting silences line() and later calls, so the error
  // line ends the transcript. No form is closed here; the next tick goes on to finish().
  void fail(const std::string& what) {
    if (m_aborting) return;
    m_t.lines.push_back("error " + std::to_string(m_line) + " " + quote(cp1252(what)));
    m_t.ok = false;
    m_aborting = true;
  }

  void tick() {
    // A tick queued by finish() can still arrive after an exception there has ended the run.
    if (m_done) return;
    if (m_finishing || m_aborting) {
      try {
        finish();
      } catch (const std::exception& e) {
        fail(e.what());
        m_done = true;
        m_loop->quit();
      }
      return;
    }
    if (m_phase == Phase::Yield) {
      // What the last step posted runs before anything else.
      m_phase = Phase::Timers;
      post();
      return;
    }
    if (m_phase == Phase::Timers) {
      m_phase = Phase::Yield;
      post();  // before the tick: a timer's handler may open a modal form, whose loop runs the next steps
      // A handler may have posted events of its own, so after a timer fires the round goes back to
      // Yield, set above, before the next timer is asked for.
      if (fireOneTimer()) return;
      m_phase = Phase::Step;
      return;
    }
    m_phase = Phase::Yield;
    m_fired.clear();
    if (m_next >= m_steps.size()) {
      m_finishing = true;
      post();
      return;
    }
    const Script::Step& s = m_steps[m_next++];
    m_line = s.line;
    // Queued before the step runs: a step that opens a modal form returns only after that form
    // closes, and the steps that close it are played by ticks from the form's own loop.
    post();
    try {
      execute(s);
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }

  bool fireOneTimer() { return user::fireTimer(m_fired); }

  void finish() {
    if (user::openForms() == 0) {
      m_done = true;
      m_loop->quit();
      return;
    }
    post();
    const std::string top = user::activeForm();
    // A form may refuse to close. The same name on top gets close() on four ticks, with
    // m_closeTries going 0, 1, 2, 3; on the fifth it reaches 4 and the form is forced, so the run
    // cannot hang on it.
    if (top == m_lastClosing && ++m_closeTries > 3) {
      user::forceClose();
      return;
    }
    if (top != m_lastClosing) m_closeTries = 0;
    m_lastClosing = top;
    user::close();
  }

  void execute(const Script::Step& s) {
    user::activateTopForm();  // a step acts on the topmost form, as the user at its window
    if (s.fn) {
      forms::Form* f = user::openForms() ? &user::activeFormOperations() : nullptr;
      s.fn(f);
      return;
    }
    Parsed p = parse(s.text);
    const std::string& cmd = p.words[0];
    auto arg = [&](size_t i) -> const std::string& {
      if (p.words.size() <= i) throw Failure("step " + cmd + " needs more arguments");
      return p.words[i];
    };
    auto args = [&](size_t n) {
      if (p.words.size() != n + 1) throw Failure("step " + cmd + " takes " + std::to_string(n) + " argument(s)");
    };
    if (cmd == "datafolder") {
      args(0);
      std::error_code ec;
      std::filesystem::create_directories(driveRoot() + "/VelmorInformatica/Tarnel/Arquivos", ec);
      if (ec) throw Failure("cannot create the data folder: " + ec.message());
    } else if (cmd == "today") {
      args(1);
      const std::string& d = arg(1);
      Date date{0, 0, 0};
      if (d.size() == 10 && d[2] == '/' && d[5] == '/')
        date = fromDDMMYYYY(d.substr(0, 2) + d.substr(3, 2) + d.substr(6));
      if (!isValidDate(date) || !allDigits(d.substr(0, 2) + d.substr(3, 2) + d.substr(6)))
        throw Failure("bad date " + d);
      setToday(toDDMMYYYY(date));
    } else if (cmd == "start") {
      args(0);
      std::string why;
      if (!forms::loadLibrary(forms::kShellLibrary, &why))
        throw Failure(std::string("cannot load ") + forms::kShellLibrary + ": " + why);
      forms::startShell();
    } else if (cmd == "open") {
      if (p.words.size() != 2 && p.words.size() != 3) throw Failure("step open takes a program and a library");
      const std::string lib = p.words.size() == 3 ? p.words[2] : "";
      std::string why;
      if (!user::canOpen(arg(1), lib, &why)) throw Failure("cannot open " + arg(1) + ": " + why);
      forms::CallProgram(arg(1), lib);
    } else if (cmd == "call") {
      args(1);
      if (!callByName(arg(1))) throw Failure("no program " + arg(1));
      CancelByName(arg(1));
    } else if (cmd == "menu") {
      args(1);
      user::menu(arg(1));
    } else if (cmd == "rightclick") {
      args(1);
      user::rightClick(arg(1));
    } else if (cmd == "set") {
      user::type(arg(1), cp1252(p.rest));
    } else if (cmd == "clear") {
      args(1);
      user::clear(arg(1));
    } else if (cmd == "click") {
      args(1);
      user::click(arg(1));
    } else if (cmd == "toolbar") {
      args(1);
      user::toolbar(number(arg(1), "button index"));
    } else if (cmd == "key") {
      args(2);
      user::key(arg(1), arg(2));
    } else if (cmd == "focus") {
      args(1);
      user::focus(arg(1));
    } else if (cmd == "pick" || cmd == "dblclick") {
      args(2);
      int row = number(arg(2), "row");
      cmd == "pick" ? user::pick(arg(1), row) : user::dblclick(arg(1), row);
    } else if (cmd == "heading") {
      args(2);
      user::heading(arg(1), number(arg(2), "column"));
    } else if (cmd == "combo") {
      args(2);
      user::combo(arg(1), number(arg(2), "item"));
    } else if (cmd == "answer") {
      args(1);
      for (const Answer& a : kAnswers)
        if (arg(1) == a.word) {
          m_answers.push_back(a.code);
          return;
        }
      throw Failure("unknown answer " + arg(1));
    } else if (cmd == "file") {
      if (p.rest.empty()) throw Failure("step file needs a path");
      if (p.rest == "-") {
        m_files.push_back(std::nullopt);
      } else {
        std::string path = p.rest[0] == '/' ? p.rest : driveRoot() + "/" + p.rest;
        m_files.push_back(cp1252(path));
      }
    } else if (cmd == "item") {
      std::string& item = itemNamed(arg(1));
      size_t offset = size_t(number(arg(2), "offset"));
      std::string text = cp1252(p.rest);
      // Measured after the conversion to cp1252, and written in place so that the item keeps its
      // length: in the 3 bytes of W-UTN-KEY, offset 1 takes two bytes, while three would end at 4
      // and are refused.
      if (offset + text.size() > item.size())
        throw Failure("item " + arg(1) + " holds " + std::to_string(item.size()) + " bytes");
      item.replace(offset, text.size(), text);
    } else if (cmd == "show") {
      args(1);
      std::string text;
      if (user::show(arg(1), &text)) line("show " + arg(1) + " " + quote(text));
      else line("show " + arg(1) + " " + text);
    } else if (cmd == "state") {
      args(1);
      auto st = user::state(arg(1));
      line("state " + arg(1) + (st.visible ? " visible" : " hidden") + (st.enabled ? " enabled" : " disabled"));
    } else if (cmd == "buttons") {
      args(0);
      for (const auto& b : user::buttons())
        line("button " + std::to_string(b.index) + " " + quote(b.caption) + (b.enabled ? " enabled" : " disabled"));
    } else if (cmd == "list") {
      args(1);
      int n = 0;
      for (const auto& r : user::rows(arg(1))) {
        std::string l = "row " + arg(1) + " " + std::to_string(++n);
        for (const std::string& c : r) l += " " + quote(c);
        line(l);
      }
    } else if (cmd == "itemshow") {
      args(1);
      line("item " + upper(arg(1)) + " " + quote(itemNamed(arg(1))));
    } else if (cmd == "dump") {
      args(1);
      dump(upper(arg(1)));
    } else if (cmd == "close") {
      args(0);
      user::close();
    } else if (cmd == "hover") {
      args(1);
      user::hover(arg(1));
    } else if (cmd == "pointer") {
      args(0);
      auto [kind, name] = user::pointer();
      line("pointer " + std::to_string(kind) + (kind == 99 ? " " + quote(name) : std::string()));
    } else if (cmd == "screenshot") {
      args(1);
      std::string path = arg(1)[0] == '/' ? arg(1) : driveRoot() + "/" + arg(1);
      if (!user::screenshot(path)) throw Failure("cannot write " + path);
    } else if (cmd == "wait") {
      args(0);
      for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
      m_fired.clear();
    } else {
      throw Failure("unknown step " + cmd);
    }
  }

  // Writes one line for each record from where StartAt() lands to the end of the file. A start
  // that fails gives no lines and is not an error, unlike a file that does not open.
  void dump(const std::string& name) {
    const DataFile* df = nullptr;
    for (const DataFile& d : kDataFiles)
      if (name == d.name) df = &d;
    if (!df) throw Failure("no data file " + name);
    FileDef def{df->name, df->length, df->primary, {}};
    if (df->alternate) def.alternates.push_back(*df->alternate);
    IndexedFile file(def);
    Status st = file.OpenInput();
    if (!st.ok()) throw Failure("data file " + name + " does not open: status " + st.str());
    std::string area(df->length, '\0');
    if (file.StartAt(area, Rel::NotLess).ok()) {
      for (;;) {
        st = file.ReadNext(area);
        // The end is asked about before the status, so that running off the last record is not
        // reported as a failed read.
        if (file.atEnd()) break;
        if (!st.ok()) {
          file.CloseFile();
          throw Failure("data file " + name + " reads with status " + st.str());
        }
        line("record " + name + " " + quote(area));
      }
    }
    file.CloseFile();
  }

  // Refers to the Script's own list: the Script must outlive the Player and gain no steps during
  // play, as execute() holds a reference into the vector.
  const std::vector<Script::Step>& m_steps;
  QObject m_ctx;
  QEventLoop* m_loop = nullptr;
  Transcript m_t;
  size_t m_next = 0;
  int m_line = 0;
  Phase m_phase = Phase::Yield;
  std::vector<const void*> m_fired;
  std::deque<int> m_answers;
  std::deque<std::optional<std::string>> m_files;
  bool m_aborting = false, m_finishing = false, m_done = false;
  std::string m_lastClosing;
  int m_closeTries = 0;
};

}  // namespace

std::string Transcript::text() const {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Blank lines and # comments make no step but are counted, so that an error names the line as the
// script's reader sees it. The count carries on over further calls and over step() and call(),
// which take one number each.
Script& Script::steps(std::string_view text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ++m_lines;
    std::string_view l = rtrim(raw);
    while (!l.empty() && (l.back() == '\r' || l.back() == '\t' || l.back() == ' ')) l.remove_suffix(1);
    std::string_view t = ltrim(l);
    if (!t.empty() && t[0] != '#') m_steps.push_back({m_lines, std::string(t), nullptr});
    if (end == std::string_view::npos || end + 1 == text.size()) break;  // a last line end starts no line
    start = end + 1;
  }
  return *this;
}

// The callback is wrapped to fail when no form is open, since execute() then passes null; call()
// hands no form on and so needs no check.
Script& Script::step(std::function<void(forms::Form&)> fn) {
  ++m_lines;
  m_steps.push_back({m_lines, "", [fn = std::move(fn)](forms::Form* f) {
                       if (!f) throw forms::user::Failure("no form is open");
                       fn(*f);
                     }});
  return *this;
}

Script& Script::call(std::function<void()> fn) {
  ++m_lines;
  m_steps.push_back({m_lines, "", [fn = std::move(fn)](forms::Form*) { fn(); }});
  return *this;
}

// The application has to exist before the Player runs its event loop. The driver points at a local
// Player, so the previous one is put back before that goes out of scope.
Transcript Script::play() {
  ensureTestApplication();
  forms::Driver* previous = forms::driver();
  Player player(m_steps);
  forms::setDriver(&player);
  Transcript t = player.run();
  forms::setDriver(previous);
  return t;
}

Transcript runScript(std::string_view text) {
  Script s;
  s.steps(text);
  return s.play();
}

TempDrive::TempDrive(bool withDataFolder) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vlm-drive-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary drive root");
  m_path = tmpl;
  // The old value is copied before setenv(), which may overwrite what getenv() points to.
  // m_hadPrevious tells an empty value from an unset variable.
  if (const char* prev = std::getenv("VELMOR_DRIVE")) {
    m_previous = prev;
    m_hadPrevious = true;
  }
  ::setenv("VELMOR_DRIVE", m_path.c_str(), 1);
  if (withDataFolder) std::filesystem::create_directories(m_path + "/VelmorInformatica/Tarnel/Arquivos");
}

// Each object restores the value it found, so nested ones must go in reverse order of creation.
// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDrive::~TempDrive() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
  if (m_hadPrevious) ::setenv("VELMOR_DRIVE", m_previous.c_str(), 1);
  else ::unsetenv("VELMOR_DRIVE");
}

void ensureTestApplication() {
  // Has to be set before the application is built, when Qt chooses its platform; a value already
  // in the environment wins.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Static, because Qt keeps references to argc and argv for as long as the application lives.
  static int argc = 1;
  static char name[] = "vlm-test";
  static char* argv[] = {name, nullptr};
  forms::ensureApplication(argc, argv);
}

}  // namespace vlm::testing
