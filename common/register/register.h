// The mode machine of the register forms (units, products, structures, participants): a key
// frame where a new code is typed and confirmed, include with a key-only record written at once,
// alter under a record lock, delete, previous and next along the primary key, the search
// hand-off and the "SPED" start key of L-LINK.
//
// A register derives from RegisterProgram, names its controls and toolbar in a RegisterSpec and
// supplies the moves between its record area and its boxes. The record area is the record last
// read (or written key-only) and shown: saves rewrite and deletes remove that record, never a key
// typed over it.
//
//   class UnitsProgram : public vlm::reg::RegisterProgram {
//     void ABRAR() override { if (openParams() && openFile(dataFile(), Open::Update)) startRegister(); }
//     std::string& area() override { return m_rec.raw; }
//     void clearForm() override; void showRecord() override; void takeForm() override;
//     std::string screenKey() override;
//   };
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/frame/frame.h"

namespace vlm::reg {

// Toolbar indexes (from 1, separators counted) of the buttons the machine serves; 0: none.
struct Buttons {
  int incluir = 1, alterar = 2, excluir = 3, anterior = 4, proximo = 5, pesquisa = 6;
  int salvar = 7, cancelar = 8, sair = 9;
  // The register's other buttons (Imprimir, Importar): on in the idle set, off in the edit set.
  std::vector<int> others;
};

struct RegisterSpec {
  FileDef file;                 // the register's data file, opened for update by ABRAR
  std::string fileName;         // "UNIDATN.VLM", as the write and delete messages name it
  std::string keyFrame = "Frm_KEY";
  std::string dataFrame = "Frm_Dados";
  std::string confirmButton = "Bt_KEY";
  std::string keyFocus;         // the box that takes the focus for a new key
  std::string dataFocus;        // the box that takes the focus for the data
  std::string invalidKey;       // Windows-1252: the message for a blank key at Confirmar
  std::string searchProgram;    // "99-Pes_Unidades"
  std::string searchLibrary;    // "99-Lookups.DLL"
  std::function<std::string&()> resultItem;  // the search's result item (W-UTN-KEY)
  Buttons buttons;
};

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
  explicit RegisterProgram(RegisterSpec setup);

 protected:
  // What the register supplies.
  virtual std::string& area() = 0;       // the record area (the record struct's bytes)
  virtual void clearForm() = 0;          // every box of the key and data frames blank
  virtual void showRecord() = 0;         // the record area into the boxes
  virtual void takeForm() = 0;           // the boxes into the record area, the key included
  virtual std::string screenKey() = 0;   // the primary key as the key boxes show it
  // True when the screen shows no key (Alterar and Excluir then do nothing).
  virtual bool screenKeyBlank() { return isBlank(screenKey()); }
  // Confirmar's check of the typed key before it is read: false after the register refused it
  // (its message shown). The default refuses a blank key with `invalidKey` (style 16).
  virtual bool keyAccepted();
  // The record area of a new key before takeForm (default: all blanks).
  virtual void newRecord();
  // Salvar's checks: false after the register showed its message and moved the focus. The
  // default refuses a blank dataFocus box with "Descrição inválida !!!" (style 48).
  virtual bool dataValid();
  // Excluir, once answered Yes: false stops it (what was taken released, the reason shown).
  virtual bool beforeDelete() { return true; }
  // After the delete of the record shown: the records that depend on it once it is gone
  // (`deleted`), or what beforeDelete took when the file refused the delete.
  virtual void afterDelete(bool /*deleted*/) {}
  // A toolbar button the machine does not serve.
  virtual void toolbarOther(int /*index*/) {}

  // ABRAR's end, once the files are open: Salvar and Cancelar off, then the form shows the
  // record at or after the start key (blank, or the "SPED" hand-off of L-LINK).
  void startRegister();

  // Toolbar clicks and the confirm button; a register that handles more calls this.
  void handle(forms::Event& e) override;

  // The procedures; a register whose own procedure differs overrides it.
  virtual void LERKEY();
  virtual void Incluir();
  virtual void Alterar();
  virtual void Excluir();
  virtual void Salvar();
  virtual void Cancelar();
  virtual void Anterior() { browse(Rel::Less); }
  virtual void Proximo() { browse(Rel::Greater); }
  virtual void Pesquisa();
  virtual void RETPES();

  // The idle set: every button on but Salvar and Cancelar; both frames off.
  void idleSet();
  // The edit set: every button off but Salvar and Cancelar; for an include the key frame on and
  // Salvar off again. The frames are otherwise left as they are.
  void editSet(bool include);

  IndexedFile& dataFile() { return m_file; }
  const RegisterSpec& setup() const { return m_spec; }
  std::string areaKey();
  void setAreaKey(std::string_view key);
  std::string blankKey() const { return std::string(m_spec.file.primary.length, ' '); }
  const std::string& mode() const { return m_modo; }

  // StartAt `rel` of `key`, then the record found is read (the lock question while it is held)
  // into the record area, shown and unlocked. False when nothing was shown (no record in that
  // direction, or the question answered No): the form and the record area stay as they were.
  bool showAt(std::string_view key, Rel rel);
  // Reads `key` with lock into the record area, asking the lock question; the last status. The
  // record area changes only when the read succeeded.
  Status readKey(std::string_view key);

 private:
  void browse(Rel rel);
  std::string& held() { return m_spec.resultItem(); }
  void buttons(const std::vector<int>& indexes, bool on);

  RegisterSpec m_spec;
  IndexedFile m_file;
  std::string m_modo;       // "Incluir", "Alterar" or blank (W-MODO)
  bool m_incluiu = false;   // the key-only record of this include is on file (W-INCLUIU)
  std::string m_newKey;     // its key
};

}  // namespace vlm::reg
