// What every import shares: the add-or-replace of a record, the tally of what became of the rows
// with its closing message (which never reports success over rows that were not stored), and the
// frame of the spreadsheet import forms (file choice, the buttons of the review list, the panels).
// Each module keeps its own rules for reading and checking a row in its CARREGA and IMPORTA.
//
//   class SheetImport : public vlm::frame::SheetImportProgram {
//    public:
//     SheetImport() : SheetImportProgram({.list = "Lv_Produtos", .errorPanel = true}) {}
//    protected:
//     void ABRAR() override;  // the files and the panels' places
//     void CARREGA() override;
//     void IMPORTA() override;
//   };
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/frame/frame.h"

namespace vlm::frame {

// Adds the record, or replaces the stored one of its primary key (the write answers "22").
// "00"/"02" stored; "99" held by another workstation; anything else a failure of the file.
Status addOrReplace(IndexedFile& file, const std::string& record);

// The words of an import's closing message (UTF-8).
struct TallyWords {
  std::string_view done;                       // "Produtos importados"
  std::string_view fileName;                   // "PRODUTN.VLM", named by a failed write
  std::vector<std::string_view> reasons = {};  // refusals in the order the message names them
  std::string_view notDone = "Não importados";
  std::string_view lockedWhy = "sendo acessado(s) por outro usuário";
};

class ImportTally {
 public:
  // Rows the import itself refuses, by their reason (UTF-8, "sem código").
  void refuse(std::string_view reason, int rows = 1) { m_refused[std::string(reason)] += rows; }
  // The status of storing list row `row`: stored, held by another workstation, or a failure of
  // the file. A row stored by a change of its file (not one found there already, `changed`
  // false) is stored only once the file commits (commit below).
  void count(Status st, int row = 0, bool changed = true);
  // Commits `file`, so that what the closing message says stored is on file. When the commit
  // fails, the rows whose changes it lost (the last ones stored) count as not stored, with the
  // commit's status, and join `kept`, so Importar can try them again.
  void commit(IndexedFile& file, std::set<int>& kept);

  int stored() const { return m_stored; }
  int notStored() const;
  bool complete() const { return notStored() == 0; }

  // "<done>: 3. Não importados: 2 (1 sem código, 1 sendo acessado(s) por outro usuário) !!!"
  // (Windows-1252): the declared reasons first, in their order, then any other in text order.
  std::string shortfall(const TallyWords& words) const;
  // `success` (UTF-8) when complete, the shortfall otherwise; and its message style.
  std::string message(std::string_view success, const TallyWords& words) const;
  int style() const { return complete() ? forms::mb::kInformation : forms::mb::kWarning; }

 private:
  int m_stored = 0;
  std::vector<int> m_storedRows;  // the rows stored since the last commit, in the order stored
  std::map<std::string, int> m_refused;
  int m_locked = 0;
  int m_failed = 0;
  Status m_failure = st::kOk;  // the status of the last failure of the file
};

// The review list's rows that were stored leave it; the rows in `kept` stay for another try.
void keepOnlyRows(forms::Form& form, std::string_view list, const std::set<int>& kept);

struct SheetImportSetup {
  std::string list;  // the review list, "Lv_Produtos"
  // The form has Frm_Erro with the rows the load set aside: the file choice, the load and the
  // format panel hide it.
  bool errorPanel = false;
  // A workbook that cannot be opened: "Planilha não encontrada !!!", or, when true and the file is
  // there, "Planilha danificada ou em formato não reconhecido !!!".
  bool tellUnreadable = false;
};

class SheetImportProgram : public ModuleProgram {
 public:
  explicit SheetImportProgram(SheetImportSetup setup);

  // The controls of the form that the frame asks for: the spreadsheet control, the file choice,
  // the buttons and panels below, the progress panel and the review list of `setup`.
  static forms::ControlNames controlsOf(const SheetImportSetup& setup);
  static constexpr const char* kSheet = "CmExcel";  // the spreadsheet control
  static constexpr const char* kFileName = "Ds_NOMEARQ";
  static constexpr const char* kChoose = "Bt_Pesq";
  static constexpr const char* kLoad = "Bt_Conf";  // Confirmar: CARREGA
  static constexpr const char* kImport = "Bt_IMP";
  static constexpr const char* kBack = "Bt_VOL";
  static constexpr const char* kExit = "Bt_Sair";
  static constexpr const char* kFormatButton = "Bt_Info";  // the format panel and its Voltar
  static constexpr const char* kFormatPanel = "Frm_Info";
  static constexpr const char* kFormatBack = "Bt_VOL1";
  static constexpr const char* kErrorPanel = "Frm_Erro";  // the rows set aside, with its Voltar and list
  static constexpr const char* kErrorBack = "Bt_VOL2";
  static constexpr const char* kErrorList = "Lv_Erros";

 protected:
  virtual void CARREGA() = 0;
  virtual void IMPORTA() = 0;

  // The buttons of the form: the file choice, Confirmar, Importar, Voltar, Sair and the panels.
  void handle(forms::Event& e) override;

  // CARREGA's start: false when no file is chosen or the workbook does not open (its message
  // shown). Otherwise the workbook is open in CmExcel, the progress panel shows `progress` and the
  // lists are empty.
  bool startLoad(std::string_view progress);
  // CARREGA's end: the progress panel hidden; with rows listed Importar and Voltar on (and the
  // rows set aside shown, when there are any); with none both off, since an empty list leaves
  // nothing to import, and `nothingFound` shown (style 48), the set-aside rows hidden.
  void endLoad(bool listed, std::string_view nothingFound);
  // IMPORTA's end: the closing message; the stored rows leave the list, and when none stays the
  // buttons go off.
  void endImport(const std::string& text, int style, const std::set<int>& kept);

  void importButtons(bool on);
  const std::string& fileName() const { return m_fileName; }

  // CARREGA's count, before it closes the workbook, of the data rows it leaves out past its last
  // row `lastRow` (the most its six-digit row number reaches): the rows from lastRow + 1 on until
  // one whose column A `ends` the data, as the load's own end test says. endLoad tells them, before
  // anything is stored, and refuseRowsLeftOut counts them in every import of that list, so no
  // closing message is one of success while rows were not read.
  void countRowsLeftOut(int lastRow, const std::function<bool(const std::string& columnA)>& ends);
  void refuseRowsLeftOut(ImportTally& tally) const;

 private:
  void chooseFile();

  SheetImportSetup m_setup;
  int m_lastRow = 0, m_leftOut = 0;  // of the last load
  std::string m_dialogName;          // the file dialog's name field, kept from one use to the next
  std::string m_fileName;            // the chosen workbook, whole (the box shows its first 200 characters)
};

}  // namespace vlm::frame
