// The mode machine of the register forms. RegisterProgram is what every register shares: the
// modes, the toolbar and its two button sets (HABBOT, EDIBOT), the key frame and its confirm
// button, the import panel, the programs the toolbar opens, and the steps of Incluir, Salvar and
// Cancelar. RecordRegister adds the registers that show one record at a time (units, products,
// structures, participants, postings): the record area, include with a key-only record, alter
// under a record lock, delete, previous and next along the primary key, the search hand-off and
// the "SPED" start key of L-LINK. The inventory register, which loads the records of one key into
// a grid, is a RegisterProgram; the parameters form, one record without modes, stays on the frame.
//
// The record area is the one place of the key: it holds the record last read (or written
// key-only) and shown, so Salvar rewrites and Excluir deletes that record, never a key typed over
// it, and whatever shows another record replaces it.
//
//   class UnitsProgram : public vlm::reg::RecordRegister {
//     void ABRAR() override { if (openParams() && openFile(dataFile(), Open::Update)) startRegister(); }
//     std::string& area() override { return m_rec.raw; }
//     void LIMPATELA() override; void REGTELA() override; void TELAREG() override;
//     std::string screenKey() override;
//   };
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/frame/frame.h"

namespace vlm::reg {

// W-MODO: the mode the toolbar's Incluir or Alterar started; None outside them.
enum class Mode { None, Include, Alter };

// Toolbar indexes (from 1, separators counted) of the procedures the machine runs; 0: the
// register has no such button.
struct Buttons {
  int incluir = 1, alterar = 2, excluir = 3, anterior = 4, proximo = 5, pesquisa = 6;
  int salvar = 7, cancelar = 8, sair = 9;
  int importar = 0;  // Importa: every button off, the import panel shown
  // Buttons that open another program of the library (Imprimir, Exportar).
  std::vector<std::pair<int, std::string>> programs;
};

// The import panel's buttons, each with the program it opens ("": the button only leaves).
struct ImportPanel {
  std::string panel = "Frm_Importa";
  std::vector<std::pair<std::string, std::string>> buttons;
};

struct RegisterSetup {
  FileDef file;          // the register's data file, opened for update by ABRAR
  std::string fileName;  // "UNIDATN.VLM", as the write and delete messages name it
  // The key frame, where a new key is typed and confirmed with the confirm button; "" when the
  // key is typed with the data, so that Incluir opens the data frame at once.
  std::string keyFrame = "Frm_KEY";
  std::string dataFrame = "Frm_Dados";
  std::string confirmButton = "Bt_KEY";  // runs LERKEY; "" for none
  std::string keyFocus;                  // the box that takes the focus for a new key ("": none)
  std::string dataFocus;                 // the box that takes the focus for the data ("": none)
  bool idleClosesData = true;            // HABBOT disables the data frame
  bool includeClosesData = false;        // Incluir disables the data frame until its key is taken
  Buttons buttons;
  ImportPanel imports;

  // RecordRegister only.
  std::string invalidKey;           // Windows-1252: the message for a blank key at Confirmar
  int keyStyle = forms::mb::kStop;  // the style of "Registro já existente !!!" and "Registro inexistente !!!"
  bool handOff = false;             // ABRAR takes the "SPED" start key of L-LINK
  bool fromTheEnd = false;          // opening and a delete show the record with the highest key
  std::string searchProgram;        // "99-Pes_Unidades"
  std::string searchLibrary = "99-Lookups.DLL";
  std::function<std::string&()> resultItem;  // the search's result item (W-UTN-KEY), also the held key
};

// The controls the machine asks for or handles events of under `setup`: the key and data frames,
// the confirm button, the focus boxes and the import panel with its buttons.
forms::ControlNames controlsOf(const RegisterSetup& setup);

// The register's messages (Windows-1252).
extern const std::string kKeyExists;       // "Registro já existente !!!"
extern const std::string kNotOnFile;       // "Registro inexistente !!!"
extern const std::string kDeleteQuestion;  // "Exclui Registro ?"
extern const std::string kBadDescription;  // "Descrição inválida !!!"

// The actions the file-error messages name (Windows-1252): "gravação", "exclusão", "leitura".
extern const std::string kSaving, kDeleting, kReading;
// "Erro 22 gravação UNIDATN.VLM": "Erro", the status, the action and the file name, a blank apart.
std::string fileErrorText(Status status, std::string_view action, std::string_view fileName);

class RegisterProgram : public frame::ModuleProgram {
 public:
  explicit RegisterProgram(RegisterSetup setup);

 protected:
  // What the register supplies.
  virtual void LIMPATELA() = 0;  // the key and data frames blank
  virtual void LERKEY() = 0;     // the confirm button: the key typed is taken or refused
  // Salvar's checks: false after the register showed its message and moved the focus.
  virtual bool CONSISTE() { return true; }
  // Salvar's writes; false keeps the mode (its message shown), true ends it.
  virtual bool GRAVA() = 0;
  // After a Salvar that ended the mode (the idle set is on, the mode None).
  virtual void afterSave() {}

  // Toolbar clicks, the confirm button and the import panel; a register that handles more calls this.
  void handle(forms::Event& e) override;

  // The procedures the machine runs; a register whose own procedure differs overrides it.
  virtual void Incluir();   // LIMPATELA, the edit set, the focus to the key
  virtual void Salvar();    // CONSISTE, GRAVA, the idle set
  virtual void Cancelar();  // LIMPATELA, the idle set
  void Importa();

  // The idle set: every button on but Salvar and Cancelar; the key frame off, and the data frame
  // unless the register keeps it.
  void HABBOT();
  // The edit set: every button off but Salvar and Cancelar; in the include mode the key frame on
  // and Salvar off again (or, without a key frame, the data frame on).
  void EDIBOT();
  void HABDADOS() { form().Enabled(m_setup.dataFrame, true); }
  // The key taken: the data frame on, the key frame off, Salvar on, the focus to the data.
  void openData();

  // The procedure a toolbar button runs (registered from a constructor).
  void onToolbar(int index, std::function<void()> procedure);

  IndexedFile& dataFile() { return m_file; }
  const RegisterSetup& setup() const { return m_setup; }
  Mode mode() const { return m_mode; }
  void setMode(Mode mode) { m_mode = mode; }
  void focusKey();

 private:
  void buttons(const std::vector<int>& indexes, bool on);
  std::vector<int> idleButtons() const;
  int lastButton() const;
  void leaveImports(const std::string& program);

  RegisterSetup m_setup;
  IndexedFile m_file;
  Mode m_mode = Mode::None;
  std::map<int, std::function<void()>> m_toolbar;
};

class RecordRegister : public RegisterProgram {
 public:
  explicit RecordRegister(RegisterSetup setup);

 protected:
  // What the register supplies.
  virtual std::string& area() = 0;      // the record area (the record struct's bytes)
  virtual void REGTELA() = 0;           // the record area into the boxes
  virtual void TELAREG() = 0;           // the boxes into the record area, the key included
  virtual std::string screenKey() = 0;  // the primary key as the form shows it
  // True when the screen shows no key (Alterar and Excluir then do nothing).
  virtual bool screenKeyBlank() { return isBlank(screenKey()); }
  // Confirmar's check of the typed key before it is read: false after the register refused it
  // (its message shown). The default refuses a blank key with `invalidKey` (style 16).
  virtual bool keyAccepted();
  // The record area of a new key before TELAREG, and when no record is shown (default: blanks).
  virtual void newRecord();
  // The key Incluir keeps for Cancelar to show again (default: the key the form shows).
  virtual std::string keyToReturnTo() { return screenKey(); }
  // The default refuses a blank dataFocus box with "Descrição inválida !!!" (style 48).
  bool CONSISTE() override;
  // The default: TELAREG under the key of the record area, write, then rewrite whatever the
  // write said; a failed rewrite is shown, and the record is unlocked.
  bool GRAVA() override;
  // Excluir, once answered Yes: false stops it (what was taken released, the reason shown).
  virtual bool beforeDelete() { return true; }
  // After the delete of the record shown: the records that depend on it once it is gone
  // (`deleted`), or what beforeDelete took when the file refused the delete.
  virtual void afterDelete(bool /*deleted*/) {}

  // ABRAR's end, once the files are open: Salvar and Cancelar off, then the form shows the
  // record at or after the start key (blank, the highest, or the "SPED" hand-off of L-LINK).
  void startRegister();

  // The procedures.
  void LERKEY() override;
  void Incluir() override;
  virtual void Alterar();
  virtual void Excluir();
  void Cancelar() override;
  virtual void Pesquisa();
  // Shows the record of the held key; false when nothing was shown (its message given).
  virtual bool RETPES();

  std::string areaKey();
  void setAreaKey(std::string_view key);
  // The held key: the search's result item, also the key Cancelar shows again.
  std::string& held();
  void hold(std::string_view key) { putField(held(), 0, held().size(), key); }
  // Whether the record area holds the record the form shows.
  bool recordShown() const { return m_shown; }
  // Whether this include's key-only record is on file and neither saved nor cancelled yet.
  bool keyOnlyOnFile() const { return m_incluiu && mode() == Mode::Include; }

 private:
  // StartAt `rel` of `key`, then the read-and-show step: the record found is read (the lock
  // question while it is held) into the record area, shown and unlocked. False when nothing was
  // shown (no record in that direction, the question answered No, or a failed read, whose
  // "Erro 30 leitura ..." is shown): the form and the record area stay as they were.
  bool showAt(std::string_view key, Rel rel);
  // Reads `key` with lock into the record area, asking the lock question; the last status. The
  // record area changes only when the read succeeded.
  Status readKey(std::string_view key);
  void browse(Rel rel);
  // After a delete: the first record (the last one from the end), or an empty form.
  void showFirst();
  std::string startKey() const;

  bool m_incluiu = false;  // the key-only record of this include is on file (W-INCLUIU)
  bool m_shown = false;
};

}  // namespace vlm::reg
