// The frame every module form program follows: Enter acting as Tab, the opening procedure ABRAR
// with the parameters file check, the file-status check and its messages, the lock question and
// the lock wait after reads, the server message, the toolbar state tables of the registers and
// the closing of the kept files when the form closes; and the runtime steps the import and listing
// forms all take: the list-view styles, the progress panel and the opening of a workbook.
//
//   class UnitsProgram : public vlm::frame::ModuleProgram {
//    public:
//     UnitsProgram() { trackFocus({"Bt_Ok", "Bt_Cancela"}); toolbarFrames("Frm_Chave", "Frm_Dados"); }
//    protected:
//     void ABRAR() override {
//       if (!openParams() || !openFile(m_unidatn, Open::Update)) return;
//       ...  // the program's own start
//     }
//     void handle(vlm::forms::Event& e) override { ... }
//     vlm::IndexedFile m_unidatn{vlm::files::UNIDATN()};
//   };
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/forms/forms.h"
#include "common/records/records.h"

namespace vlm::frame {

// The message texts of the frame (Windows-1252).
extern const std::string kParamsLocked;  // "Arquivo de Parâmetros sendo acessado !!!"
extern const std::string kLockQuestion;  // "Registro sendo acessado. Tenta novamente ?"
extern const std::string kServerDown;    // "Servidor indisponível. Verifique sua rede !!!"
extern const std::string kLockWaitText;  // "Aguarde a liberação do registro !!" (Frm_Bloq's label)
extern const std::string kNoRecords;     // "Registros inexistentes !!!" (a listing or a load that found nothing)

// The text the file-status check builds for `status` after opening the file of that assign name
// ("" for "00"): " Inexistente !!!" for "35", " Danificado !!! Erro.: " + status otherwise. The
// name enters padded to 7 characters.
std::string openFailureText(std::string_view assignName, Status status);

// The controls the frame asks for itself: the panel of the lock wait (waitWhileLocked) and the
// progress panel of the import and listing forms. A program that runs those steps names them
// among its controls.
inline constexpr const char* kLockPanel = "Frm_Bloq";
inline constexpr const char* kProgressPanel = "Frm_Dsp";

// The import and listing forms' runtime steps on a list view and on the progress panel.
// The three extended styles every list of the modules gets: full-row select, grid lines, one-click activate.
void listViewStyles(forms::Form& form, std::string_view list);
// The progress panel: caption set, shown and painted, the form disabled until hideProgress.
void showProgress(forms::Form& form, std::string_view caption, std::string_view panel = kProgressPanel);
void hideProgress(forms::Form& form, std::string_view panel = kProgressPanel);

extern const std::string kSheetNotFound;    // "Planilha não encontrada !!!"
extern const std::string kSheetUnreadable;  // "Planilha danificada ou em formato não reconhecido !!!"
extern const std::string kSheetLocked;      // "Planilha protegida por senha !!!"
// Opens the first sheet of the workbook into the sheet control. false: the warning was shown:
// "Planilha protegida por senha !!!" for a workbook a password protects; otherwise "Planilha não
// encontrada !!!", or, with `tellUnreadable` and the file there, "Planilha danificada ou em
// formato não reconhecido !!!" (a workbook the reader does not know).
bool openWorkbook(forms::Form& form, std::string_view sheet, std::string_view fileName, bool tellUnreadable = true);

// The ERP's table search (99-Pes_Tabelas) on the code table `table` ("MAR", "CLA", "GRU", "CCU"):
// the code the user chose, blanks when none.
std::string searchErpTable(forms::Form& form, std::string_view table);

// One state of a register's toolbar: per button index (from 1, separators counted) '1' enabled,
// '0' disabled, any other character (a separator) left alone; and the Enabled of the key frame
// and the data frame.
struct ToolbarState {
  std::string_view buttons;
  bool keyFrame = true;
  bool dataFrame = false;
};

// The lock question on `form`: repeats `read` while it answers "99" and the user answers Yes to
// "Registro sendo acessado. Tenta novamente ?" (style 36). Returns the last status: "99" when the
// user gave up.
Status askWhileLocked(forms::Form& form, const std::function<Status()>& read);

class ModuleProgram : public forms::Program {
 public:
  enum class Open { Input, Update, Output };

  // FormOpened: focus state "E", then ABRAR. FormKeyPress: 13 becomes 9 while the state is "E".
  // GotFocus/LostFocus of the tracked buttons: "T"/"E". FormClosed: closing(), then CloseFile of
  // every kept file. Every event (FormOpened and FormClosed excepted) then reaches handle().
  void event(forms::Event& e) override;

 protected:
  // The program's opening: openParams(), openFile() for each data file, then its own start.
  virtual void ABRAR() = 0;
  // The program's own events.
  virtual void handle(forms::Event&) {}
  // FormClosed work of the program, before the kept files are closed.
  virtual void closing() {}

  // Set-up, from the constructor.
  // Command buttons whose focus handlers leave Enter alone while they have the focus.
  void trackFocus(std::initializer_list<std::string_view> buttons);
  // false: the program handles no FormKeyPress (Enter is never turned into Tab).
  void enterAsTab(bool on) { m_enterAsTab = on; }
  // The key frame and the data frame that applyToolbar enables.
  void toolbarFrames(std::string_view keyFrame, std::string_view dataFrame);

  char focusState() const { return m_focusState; }
  void focusState(char state) { m_focusState = state; }

  // ABRAR's first step: opens PARAMTN (for update when `update`), checks the open status and reads
  // record "1" into params(). A locked record 1 gives "Arquivo de Parâmetros sendo acessado !!!"
  // after PARAMTN is closed. Without `update` PARAMTN is closed again; with it record 1 is
  // unlocked and the file stays open until the form closes (paramFile()). false: the message was
  // shown and the form closes, so ABRAR must stop. A missing record 1 is no failure: paramFound()
  // is false and params() holds the key only.
  bool openParams(bool update = false);
  data::ParamRecord& params() { return m_params; }
  bool paramFound() const { return m_paramFound; }
  IndexedFile& paramFile() { return m_paramtn; }

  // Opens `file` in `mode` and checks the status: "Arquivo PRODUTN Inexistente !!!" ("35") or
  // "Arquivo PRODUTN Danificado !!! Erro.: 39" (style 16), then CloseForm and false. The file is
  // kept (closed at FormClosed) whether or not the open succeeded.
  bool openFile(IndexedFile& file, Open mode);
  // The check alone, for a file the program opened itself; false: message shown, form closing.
  bool checkOpen(std::string_view assignName, Status status);

  // The lock question on this form (frame::askWhileLocked).
  Status askWhileLocked(const std::function<Status()>& read) { return frame::askWhileLocked(form(), read); }
  // The lock wait of the registers: Frm_Bloq shows while `read` answers "99"; the event loop runs
  // between tries (every 0.2 s; the user's input waits) and, each time the lock has stood for
  // 2 s more, the lock question is offered (No gives up: "99" returned). The panel is hidden
  // again before returning. The form needs a control Frm_Bloq.
  Status waitWhileLocked(const std::function<Status()>& read);
  // The server message: while `read` answers "30", "Servidor indisponível. Verifique sua rede !!!"
  // (style 21); Retry repeats the read, any other answer closes the form ("30" returned).
  Status retryWhileUnreachable(const std::function<Status()>& read);

  // Applies one state of the toolbar table (ButtonEnabled per index, Enabled on the frames).
  void applyToolbar(const ToolbarState& state);

  // MessageBox of a Windows-1252 text.
  int message(std::string_view text, int style) { return form().MessageBox(text, style); }

 private:
  void closeKeptFiles();
  void keep(IndexedFile& file);

  char m_focusState = 'E';
  bool m_enterAsTab = true;
  std::vector<std::string> m_tracked;
  std::string m_keyFrame, m_dataFrame;
  IndexedFile m_paramtn{files::PARAMTN()};
  data::ParamRecord m_params = data::ParamRecord::key();
  bool m_paramFound = false;
  std::vector<IndexedFile*> m_kept;
};

}  // namespace vlm::frame
