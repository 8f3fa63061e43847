/*
 * Runs the common life of a form program and the steps its forms share. ModuleProgram::event sees
 * each event first: opening the form runs ABRAR, closing it runs closing() and then closes the
 * kept files, and other events go on to handle(). openParams and openFile report a bad status with
 * a message, ask the form to close and answer false, so ABRAR has to return at once. Reads that
 * meet a lock or a lost server go through loops that repeat the caller's read until it gets
 * through or the user gives up.
 */
#include "common/frame/frame.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "common/forms/driving.h"
#include "common/items/items.h"
#include "common/records/paths.h"
#include "common/records/seqfiles.h"
#include "common/text/text.h"

namespace vlm::frame {

const std::string kParamsLocked = cp1252("Arquivo de Parâmetros sendo acessado !!!");
const std::string kLockQuestion = cp1252("Registro sendo acessado. Tenta novamente ?");
const std::string kServerDown = cp1252("Servidor indisponível. Verifique sua rede !!!");
const std::string kLockWaitText = cp1252("Aguarde a liberação do registro !!");
const std::string kNoRecords = cp1252("Registros inexistentes !!!");
const std::string kSheetNotFound = cp1252("Planilha não encontrada !!!");
const std::string kSheetUnreadable = cp1252("Planilha danificada ou em formato não reconhecido !!!");
const std::string kSheetLocked = cp1252("Planilha protegida por senha !!!");

void listViewStyles(forms::Form& form, std::string_view list) {
  // The style is passed twice, as the mask of bits to change and as their new value, so each
  // message sets one style and leaves the others as they are.
  for (int style : {forms::lvs::kFullRowSelect, forms::lvs::kGridLines, forms::lvs::kOneClickActivate})
    form.SendMessageA(list, forms::lvs::kSetExtendedListViewStyle, style, style);
}

void showProgress(forms::Form& form, std::string_view caption, std::string_view panel) {
  form.Caption(panel, caption);
  form.Visible(panel, true);
  // Paints the panel at once, without waiting for the event loop, which the work that follows may
  // hold up.
  form.Refresh(panel);
  // The whole form stays disabled until hideProgress, so each way out of the work, failures
  // included, has to call it.
  form.Enabled(form.name(), false);
}

void hideProgress(forms::Form& form, std::string_view panel) {
  form.Visible(panel, false);
  form.Enabled(form.name(), true);
}

bool openWorkbook(forms::Form& form, std::string_view sheet, std::string_view fileName, bool tellUnreadable) {
  // A negative answer is a failure, and kSheetLocked is the one failure told apart by its value.
  const int opened = form.SheetOpen(sheet, fileName, 1);
  if (opened >= 0) return true;
  // A link, a FIFO or a device is no workbook there to be read: "não encontrada".
  const std::string& text = opened == forms::Form::kSheetLocked                    ? kSheetLocked
                            : tellUnreadable && isRegularFile(localPath(fileName)) ? kSheetUnreadable
                                                                                   : kSheetNotFound;
  form.MessageBox(text, forms::mb::kWarning);
  return false;
}

std::string searchErpTable(forms::Form& form, std::string_view table) {
  LLink link;
  link.set(llink::TABELA, table);
  // Blanked before the call, so that a code left from an earlier search is not taken for the
  // user's choice.
  link.blank(llink::CODTAB);
  form.CallProgram("99-Pes_Tabelas", "999999-Lookups.DLL");
  return link.get(llink::CODTAB);
}

namespace {

constexpr size_t kNameWidth = 7;
// The lock wait tries again every kWaitStepMs and offers the lock question after kWaitTries tries.
constexpr int kWaitStepMs = 200;
constexpr int kWaitTries = 10;

// Lets the event loop run for a moment, so the window repaints and the clock's events go on; the
// user's input waits for the lock question. Under a script driver the steps must not run inside the
// wait: it only sleeps there.
void pause(int ms) {
  if (forms::driver()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  // The timer ends this inner loop after ms. Handlers of other events can run meanwhile, so the
  // caller's state may change during the wait.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

std::string openFailureText(std::string_view assignName, Status status) {
  if (status.ok()) return {};
  std::string name = pad(assignName, kNameWidth);
  if (status.missing()) return "Arquivo " + name + " Inexistente !!!";
  return "Arquivo " + name + " Danificado !!! Erro.: " + status.str();
}

void ModuleProgram::event(forms::Event& e) {
  if (e.object == form().name()) {
    if (e.name == "FormOpened") {
      m_focusState = 'E';
      ABRAR();
      return;
    }
    if (e.name == "FormClosed") {
      closing();
      closeKeptFiles();
      return;
    }
    // The event is changed in place, so handle() already sees 9 for an Enter.
    if (e.name == "FormKeyPress" && m_enterAsTab && m_focusState == 'E' && e.key == 13) e.key = 9;
  } else if ((e.name == "GotFocus" || e.name == "LostFocus") &&
             std::find(m_tracked.begin(), m_tracked.end(), e.object) != m_tracked.end()) {
    // In state "T" Enter keeps its code 13, so it can work the button that has the focus.
    m_focusState = e.name == "GotFocus" ? 'T' : 'E';
  }
  handle(e);
}

void ModuleProgram::trackFocus(std::initializer_list<std::string_view> buttons) {
  // The names are copied, so the caller's text need not outlive the constructor.
  for (auto b : buttons) m_tracked.emplace_back(b);
}

void ModuleProgram::toolbarFrames(std::string_view keyFrame, std::string_view dataFrame) {
  m_keyFrame = keyFrame;
  m_dataFrame = dataFrame;
}

bool ModuleProgram::openParams(bool update) {
  Status st = update ? m_paramtn.OpenUpdate() : m_paramtn.OpenInput();
  // Kept before the status is checked; closeKeptFiles skips a file that did not open.
  if (update) keep(m_paramtn);
  if (!checkOpen(m_paramtn.def().assignName, st)) return false;

  m_params = data::ParamRecord::key();
  // The read works on a copy holding the key. It reaches m_params only when the read succeeds, so
  // a missing record leaves the key alone there.
  std::string area = m_params.raw;
  Status read = m_paramtn.ReadByKey(area);
  if (read.locked()) {
    m_paramtn.CloseFile();
    message(kParamsLocked, forms::mb::kStop);
    form().CloseForm();
    return false;
  }
  m_paramFound = read.ok();
  if (m_paramFound) m_params.raw = area;
  // The read of a file opened for update locks the record, and holding it would keep other users
  // out for as long as the form is open.
  if (update) m_paramtn.UnlockRecord();
  else m_paramtn.CloseFile();
  return true;
}

bool ModuleProgram::openFile(IndexedFile& file, Open mode) {
  Status st = mode == Open::Input ? file.OpenInput() : mode == Open::Update ? file.OpenUpdate() : file.OpenOutput();
  keep(file);
  return checkOpen(file.def().assignName, st);
}

bool ModuleProgram::checkOpen(std::string_view assignName, Status status) {
  std::string text = openFailureText(assignName, status);
  // An empty text is the sign of a good status.
  if (text.empty()) return true;
  message(text, forms::mb::kStop);
  form().CloseForm();
  return false;
}

Status askWhileLocked(forms::Form& form, const std::function<Status()>& read) {
  for (;;) {
    Status st = read();
    if (!st.locked()) return st;
    // Only No ends the loop; the question comes back after each try that finds the lock.
    if (form.MessageBox(kLockQuestion, forms::mb::kYesNo) == forms::mb::kNo) return st;
  }
}

Status ModuleProgram::waitWhileLocked(const std::function<Status()>& read) {
  // The first try comes before the panel is shown, so a read that meets no lock does not make it
  // flash.
  Status st = read();
  if (!st.locked()) return st;
  form().Visible(kLockPanel, true);
  form().Refresh(kLockPanel);
  for (int tries = 1;; ++tries) {
    pause(kWaitStepMs);
    st = read();
    if (!st.locked()) break;
    // With 10 tries of 200 ms the question comes at tries 10, 20, 30, about every 2 s. No leaves
    // by break and not by return, so the panel is still hidden below.
    if (tries % kWaitTries == 0 && message(kLockQuestion, forms::mb::kYesNo) == forms::mb::kNo) break;
  }
  form().Visible(kLockPanel, false);
  return st;
}

Status ModuleProgram::retryWhileUnreachable(const std::function<Status()>& read) {
  for (;;) {
    Status st = read();
    if (!st.unreachable()) return st;
    if (message(kServerDown, forms::mb::kRetryCancel) != forms::mb::kRetry) {
      form().CloseForm();
      return st;
    }
  }
}

void ModuleProgram::applyToolbar(const ToolbarState& state) {
  for (size_t i = 0; i < state.buttons.size(); ++i) {
    char c = state.buttons[i];
    // "10-1" enables button 1, disables 2, leaves 3 as it is and enables 4.
    if (c == '1' || c == '0') form().ButtonEnabled(static_cast<int>(i) + 1, c == '1');
  }
  if (!m_keyFrame.empty()) form().Enabled(m_keyFrame, state.keyFrame);
  if (!m_dataFrame.empty()) form().Enabled(m_dataFrame, state.dataFrame);
}

void ModuleProgram::keep(IndexedFile& file) {
  // A file opened twice is listed once. The list holds bare pointers, so a kept file has to live
  // until FormClosed.
  if (std::find(m_kept.begin(), m_kept.end(), &file) == m_kept.end()) m_kept.push_back(&file);
}

void ModuleProgram::closeKeptFiles() {
  for (IndexedFile* f : m_kept) {
    // Passes over files that failed to open or that the program has closed itself.
    if (!f->isOpen()) continue;
    // Changes that a failed commit lost are said, not dropped with the form.
    const Status st = f->CloseFile();
    if (!st.ok()) message("Erro " + st.str() + cp1252(" gravação ") + f->def().assignName + ".VLM", forms::mb::kStop);
  }
  // Emptied, so that a later opening of the form starts a new list.
  m_kept.clear();
}

}  // namespace vlm::frame
