/*
 * Turns toolbar and button clicks into the steps of a form that includes, alters, deletes and
 * browses the records of one data file. RegisterProgram maps button indexes to procedures and
 * switches the form between its idle and edit states; RecordRegister adds the reading, locking and
 * writing. An include runs in two stages: LERKEY writes a record that starts with its key, then
 * Salvar rewrites it with the data, or Cancelar deletes it. These steps share the mode, the record
 * area, the held key and m_incluiu, so the mode must be set before Incluir or Alterar runs.
 */
#include "common/register/register.h"

#include <algorithm>

#include "common/items/items.h"
#include "common/text/text.h"

namespace vlm::reg {

const std::string kKeyExists = cp1252("Registro já existente !!!");
const std::string kNotOnFile = cp1252("Registro inexistente !!!");
const std::string kDeleteQuestion = cp1252("Exclui Registro ?");
const std::string kBadDescription = cp1252("Descrição inválida !!!");
const std::string kSaving = cp1252("gravação");
const std::string kDeleting = cp1252("exclusão");
const std::string kReading = "leitura";

namespace {
constexpr std::string_view kStartMarker = "SPED";
}  // namespace

// With status "30", action "leitura" and file "X" the text is "Erro 30 leitura X".
std::string fileErrorText(Status status, std::string_view action, std::string_view fileName) {
  return "Erro " + status.str() + " " + std::string(action) + " " + std::string(fileName);
}

// Names left empty in the setup are skipped. The import panel counts only when the import button
// has an index above 0.
forms::ControlNames controlsOf(const RegisterSetup& setup) {
  forms::ControlNames names;
  for (const std::string* name :
       {&setup.keyFrame, &setup.dataFrame, &setup.confirmButton, &setup.keyFocus, &setup.dataFocus})
    if (!name->empty()) names.push_back(*name);
  if (setup.buttons.importar > 0) names.push_back(setup.imports.panel);
  for (const auto& [button, program] : setup.imports.buttons) names.push_back(button);
  return names;
}

// ---- what every register shares ----

RegisterProgram::RegisterProgram(RegisterSetup setup) : m_setup(std::move(setup)), m_file(m_setup.file) {
  // The parameter has been moved into m_setup by now, so from here on only m_setup may be read.
  if (!m_setup.confirmButton.empty()) trackFocus({m_setup.confirmButton});
  const Buttons& b = m_setup.buttons;
  // The mode is set before Incluir because EDIBOT, called from there, chooses what to open by it.
  onToolbar(b.incluir, [this] {
    m_mode = Mode::Include;
    Incluir();
  });
  onToolbar(b.salvar, [this] { Salvar(); });
  onToolbar(b.cancelar, [this] { Cancelar(); });
  onToolbar(b.importar, [this] { Importa(); });
  onToolbar(b.sair, [this] { form().CloseForm(); });
  // The program name is copied into the closure, which runs long after the loop's binding is gone.
  for (const auto& [index, program] : b.programs) onToolbar(index, [this, p = program] { form().CallProgram(p); });
}

// An index of 0 or less stands for a button the form does not have, and nothing is registered for
// it. A second procedure for the same index replaces the first.
void RegisterProgram::onToolbar(int index, std::function<void()> procedure) {
  if (index > 0) m_toolbar[index] = std::move(procedure);
}

void RegisterProgram::handle(forms::Event& e) {
  if (!m_setup.confirmButton.empty() && e.is(m_setup.confirmButton, "Click")) {
    LERKEY();
  } else if (e.name == "Click") {
    for (const auto& [button, program] : m_setup.imports.buttons)
      if (e.object == button) return leaveImports(program);
  } else if (e.name == "ToolbarClick") {
    auto it = m_toolbar.find(e.index);
    if (it != m_toolbar.end()) it->second();
  }
}

// Skipping indexes of 0 or less lets callers pass the whole list without testing which buttons the
// form has.
void RegisterProgram::buttons(const std::vector<int>& indexes, bool on) {
  for (int i : indexes)
    if (i > 0) form().ButtonEnabled(i, on);
}

// Every button but Salvar and Cancelar: on in the idle set, off in the edit set.
std::vector<int> RegisterProgram::idleButtons() const {
  const Buttons& b = m_setup.buttons;
  std::vector<int> out = {b.incluir, b.alterar, b.excluir, b.anterior, b.proximo, b.pesquisa, b.importar, b.sair};
  for (const auto& p : b.programs) out.push_back(p.first);
  return out;
}

// The list has fixed entries besides the programs, so it is never empty and the maximum can be
// dereferenced. Absent buttons count as their 0: with indexes 0, 3 and 12 the answer is 12.
int RegisterProgram::lastButton() const {
  std::vector<int> all = idleButtons();
  all.push_back(m_setup.buttons.salvar);
  all.push_back(m_setup.buttons.cancelar);
  return *std::max_element(all.begin(), all.end());
}

void RegisterProgram::focusKey() {
  if (!m_setup.keyFocus.empty()) form().SetFocus(m_setup.keyFocus);
}

void RegisterProgram::HABBOT() {
  buttons(idleButtons(), true);
  buttons({m_setup.buttons.salvar, m_setup.buttons.cancelar}, false);
  if (!m_setup.keyFrame.empty()) form().Enabled(m_setup.keyFrame, false);
  if (m_setup.idleClosesData) form().Enabled(m_setup.dataFrame, false);
}

// In a mode other than Include only the buttons change, and the caller opens the frames itself. An
// include without a key frame goes straight to the data.
void RegisterProgram::EDIBOT() {
  buttons(idleButtons(), false);
  buttons({m_setup.buttons.salvar, m_setup.buttons.cancelar}, true);
  if (m_mode != Mode::Include) return;
  if (m_setup.keyFrame.empty()) {
    HABDADOS();
    return;
  }
  form().Enabled(m_setup.keyFrame, true);
  // Undoes for Salvar what the edit set just did: nothing can be saved until the key is confirmed,
  // and openData then turns the button on again.
  buttons({m_setup.buttons.salvar}, false);
  if (m_setup.includeClosesData) form().Enabled(m_setup.dataFrame, false);
}

// Second stage of an include. The key frame closes because the record is already on file under
// that key.
void RegisterProgram::openData() {
  HABDADOS();
  form().Enabled(m_setup.keyFrame, false);
  buttons({m_setup.buttons.salvar}, true);
  if (!m_setup.dataFocus.empty()) form().SetFocus(m_setup.dataFocus);
}

void RegisterProgram::Incluir() {
  LIMPATELA();
  EDIBOT();
  focusKey();
}

// CONSISTE runs first, and GRAVA is not tried when it refuses. A false from either leaves mode and
// buttons as they are, so the user can go on editing. afterSave already sees Mode::None.
void RegisterProgram::Salvar() {
  if (!CONSISTE() || !GRAVA()) return;
  HABBOT();
  m_mode = Mode::None;
  afterSave();
}

void RegisterProgram::Cancelar() {
  LIMPATELA();
  HABBOT();
  m_mode = Mode::None;
}

// Salvar and Cancelar go off too, along with any unused index up to the last button. HABBOT,
// called from leaveImports, restores the idle set.
void RegisterProgram::Importa() {
  for (int i = 1; i <= lastButton(); ++i) form().ButtonEnabled(i, false);
  form().Visible(m_setup.imports.panel, true);
}

// An import button with an empty program just closes the panel.
void RegisterProgram::leaveImports(const std::string& program) {
  if (!program.empty()) form().CallProgram(program);
  form().Visible(m_setup.imports.panel, false);
  HABBOT();
}

// ---- one record at a time ----

RecordRegister::RecordRegister(RegisterSetup setup) : RegisterProgram(std::move(setup)) {
  // The parameter hides the method of the same name and has been moved from, hence this->setup().
  const Buttons& b = this->setup().buttons;
  onToolbar(b.alterar, [this] {
    setMode(Mode::Alter);
    Alterar();
  });
  onToolbar(b.excluir, [this] { Excluir(); });
  onToolbar(b.anterior, [this] { browse(Rel::Less); });
  onToolbar(b.proximo, [this] { browse(Rel::Greater); });
  onToolbar(b.pesquisa, [this] { Pesquisa(); });
}

// One item serves two uses: Cancelar finds in it the key to go back to, and Pesquisa the result
// after the search program returns.
std::string& RecordRegister::held() { return setup().resultItem(); }

// Gives a copy, which GRAVA relies on: its key must survive TELAREG changing the area.
std::string RecordRegister::areaKey() {
  const KeyDef& k = setup().file.primary;
  return area().substr(k.offset, k.length);
}

void RecordRegister::setAreaKey(std::string_view key) {
  const KeyDef& k = setup().file.primary;
  putField(area(), k.offset, k.length, key);
}

// Blanks sort before printable keys and 0xFF bytes after them, so paired with NotLess or
// NotGreater this key lands on the first or the last record.
std::string RecordRegister::startKey() const {
  return std::string(setup().file.primary.length, setup().fromTheEnd ? '\xff' : ' ');
}

// The lock is released before the message, so other users are not held up while the box waits for
// an answer.
bool RecordRegister::keyAccepted() {
  if (!screenKeyBlank()) return true;
  focusKey();
  dataFile().UnlockRecord();
  message(setup().invalidKey, forms::mb::kStop);
  return false;
}

void RecordRegister::newRecord() { area().assign(setup().file.recordLength, ' '); }

bool RecordRegister::CONSISTE() {
  if (!isBlank(form().GetText(setup().dataFocus))) return true;
  form().SetFocus(setup().dataFocus);
  message(kBadDescription, forms::mb::kWarning);
  return false;
}

void RecordRegister::startRegister() {
  form().ButtonEnabled(setup().buttons.salvar, false);
  form().ButtonEnabled(setup().buttons.cancelar, false);
  std::string key = startKey();
  if (setup().handOff) {
    // A caller outside the system hands over the key to open on.
    LLink link;
    std::string marker = link.get(llink::TEXTO1);
    // The marker must be followed by blanks alone: "SPED  " is taken, "SPEDX" is not. The compare
    // succeeds only if the text is at least as long as the marker, so substr cannot go out of
    // range.
    if (marker.compare(0, kStartMarker.size(), kStartMarker) == 0 && isBlank(marker.substr(kStartMarker.size())))
      key = pad(link.get(llink::TEXTO2), key.size());
  }
  LIMPATELA();
  if (!showAt(key, setup().fromTheEnd ? Rel::NotGreater : Rel::NotLess)) newRecord();
}

// Reads into a copy, so a failed start or read leaves both the record area and the screen as they
// were. That is why browsing past either end keeps the current record on the form. The lock goes
// once the record is shown, since showing is not editing.
bool RecordRegister::showAt(std::string_view key, Rel rel) {
  std::string rec = area();
  const KeyDef& k = setup().file.primary;
  putField(rec, k.offset, k.length, key);
  if (!(dataFile().StartAt(rec, rel).ok())) return false;
  Status s = askWhileLocked([&] { return dataFile().ReadNext(rec); });
  if (s.locked()) return false;
  if (!s.ok()) {
    dataFile().UnlockRecord();
    // A record there that could not be read is never shown as an empty form without a word.
    if (!s.atEnd() && !s.notFound()) message(fileErrorText(s, kReading, setup().fileName), forms::mb::kStop);
    return false;
  }
  area() = rec;
  LIMPATELA();
  REGTELA();
  m_shown = true;
  dataFile().UnlockRecord();
  return true;
}

// The area changes only on success. The lock is left to the caller: Alterar keeps it while the
// user edits, RETPES releases it after showing.
Status RecordRegister::readKey(std::string_view key) {
  std::string rec = area();
  const KeyDef& k = setup().file.primary;
  putField(rec, k.offset, k.length, key);
  Status s = askWhileLocked([&] { return dataFile().ReadByKey(rec); });
  if (s.ok()) area() = rec;
  return s;
}

void RecordRegister::LERKEY() {
  if (!keyAccepted()) return;
  const std::string key = screenKey();
  std::string probe(setup().file.recordLength, ' ');
  putField(probe, setup().file.primary.offset, setup().file.primary.length, key);
  // Read without askWhileLocked: a locked answer already proves that the key exists, so there is
  // no reason to wait for the record.
  Status s = dataFile().ReadByKey(probe);
  if (!s.notFound()) {  // on file, held by another user, or not readable: not a new key
    focusKey();
    dataFile().UnlockRecord();
    message(kKeyExists, setup().keyStyle);
    return;
  }
  std::string previous = area();
  newRecord();
  TELAREG();
  // Set after TELAREG, so that the record is written under the key just probed, whatever TELAREG
  // left in its place.
  setAreaKey(key);
  s = dataFile().WriteRecord(area());
  // ok() also accepts "02", so a repeated alternate key that allows duplicates does not stop the
  // include.
  if (!s.ok()) {
    // Another user added the key since the read, or the file refused it: nothing to cancel.
    area() = previous;
    focusKey();
    message(s.duplicate() ? kKeyExists : fileErrorText(s, kSaving, setup().fileName),
            s.duplicate() ? setup().keyStyle : forms::mb::kStop);
    return;
  }
  // From here Cancelar has a record to delete.
  m_incluiu = m_shown = true;
  // The new record stays with this form until Salvar or Cancelar.
  std::string hold = area();
  // A read that fails leaves the record unlocked: Salvar's rewrite then meets whoever holds it.
  static_cast<void>(dataFile().ReadByKey(hold));
  openData();
}

void RecordRegister::Incluir() {
  // Cleared first, so a Cancelar before the key is confirmed deletes nothing. The key to return to
  // is held before the base Incluir clears the screen.
  m_incluiu = false;
  hold(keyToReturnTo());
  m_shown = false;
  RegisterProgram::Incluir();
}

void RecordRegister::Alterar() {
  if (screenKeyBlank()) {
    // The toolbar procedure has already set Mode::Alter, so every early way out must put None
    // back.
    setMode(Mode::None);
    return;
  }
  const std::string key = screenKey();
  hold(key);
  Status s = readKey(key);
  if (!s.ok()) {
    // No alter without the record read and locked: the form stays as it was.
    setMode(Mode::None);
    if (!s.locked())
      message(s.notFound() ? kNotOnFile : fileErrorText(s, kReading, setup().fileName),
              s.notFound() ? setup().keyStyle : forms::mb::kStop);
    return;
  }
  EDIBOT();
  // The key stays the one read and locked: only the data can change.
  form().Enabled(setup().keyFrame, false);
  HABDADOS();
  REGTELA();
  m_shown = true;
  if (!setup().dataFocus.empty()) form().SetFocus(setup().dataFocus);
}

void RecordRegister::Excluir() {
  if (screenKeyBlank()) return;
  hold(screenKey());
  // beforeDelete is asked only after a yes, and its refusal ends the same way as a no.
  if (message(kDeleteQuestion, forms::mb::kYesNoDefaultNo) != forms::mb::kYes || !beforeDelete()) {
    dataFile().UnlockRecord();
    return;
  }
  // The record read and shown is the one deleted, never a code typed over it.
  Status s = dataFile().DeleteRecord(area());
  // The records that depend on it go only once it is gone from the file.
  if (s.ok()) s = dataFile().Commit();
  // The status is the delete's own failure or, when that went through, the commit's.
  if (!s.ok()) {
    afterDelete(false);
    message(fileErrorText(s, kDeleting, setup().fileName), forms::mb::kStop);
    return;
  }
  dataFile().UnlockRecord();
  afterDelete(true);
  showFirst();
}

// After a locked record and a yes, the loop positions again from the start key, so it sees records
// added or removed meanwhile. A no, an empty file or a failed read ends in a blank record.
void RecordRegister::showFirst() {
  for (;;) {
    LIMPATELA();
    m_shown = false;
    std::string rec(setup().file.recordLength, ' ');
    putField(rec, setup().file.primary.offset, setup().file.primary.length, startKey());
    if (!(dataFile().StartAt(rec, setup().fromTheEnd ? Rel::NotGreater : Rel::NotLess).ok())) break;
    Status s = dataFile().ReadNext(rec);
    if (s.locked()) {
      if (message(frame::kLockQuestion, forms::mb::kYesNo) == forms::mb::kNo) break;
      continue;
    }
    if (!s.ok()) break;
    area() = rec;
    REGTELA();
    m_shown = true;
    dataFile().UnlockRecord();
    return;
  }
  dataFile().UnlockRecord();
  newRecord();
}

bool RecordRegister::GRAVA() {
  // Saved under the key read and locked (or written key-only), whatever the key box holds.
  std::string key = areaKey();
  TELAREG();
  // The area key is blank when no record was read or written beforehand; the key TELAREG brought
  // in is then used.
  if (isBlank(key)) key = areaKey();
  if (isBlank(key)) {
    focusKey();
    message(setup().invalidKey, forms::mb::kStop);
    return false;
  }
  setAreaKey(key);
  // The pair serves both cases. With the key on file, the write answers "22" and the rewrite
  // stores the data; with a new key, the write stores the record and the rewrite finds the same
  // bytes.
  static_cast<void>(dataFile().WriteRecord(area()));  // a duplicate is the normal outcome for a record on file
  Status s = dataFile().RewriteRecord(area());
  // Saved only once on file: a commit that fails (a full disk) is said as the rewrite's failure.
  if (s.ok()) s = dataFile().Commit();
  if (!s.ok()) message(fileErrorText(s, kSaving, setup().fileName), forms::mb::kStop);
  dataFile().UnlockRecord();
  return true;
}

void RecordRegister::Cancelar() {
  if (mode() == Mode::Include && m_incluiu) {  // the key-only record goes, or the user is told it stays
    const Status s = dataFile().DeleteRecord(area());
    if (!s.ok()) message(fileErrorText(s, kDeleting, setup().fileName), forms::mb::kStop);
  }
  m_incluiu = false;
  dataFile().UnlockRecord();
  // Copied before the base Cancelar clears the form. If that key has since gone, NotLess shows the
  // next one: with 10 and 30 on file, 20 gives 30.
  const std::string key = held();
  m_shown = false;
  RegisterProgram::Cancelar();
  if (!showAt(key, Rel::NotLess)) newRecord();
}

// With 10, 20 and 30 on file and 20 on the screen, Less shows 10 and Greater shows 30.
void RecordRegister::browse(Rel rel) {
  const std::string key = screenKey();
  hold(key);
  showAt(key, rel);
}

void RecordRegister::Pesquisa() {
  // Emptied first, so a search that leaves no result is told from one that does, and an old key is
  // not read again.
  hold("");
  form().CallProgram(setup().searchProgram, setup().searchLibrary);
  if (!isBlank(held())) RETPES();
}

// Wants the exact key, unlike showAt, and clears the form only after the read has succeeded.
bool RecordRegister::RETPES() {
  Status s = readKey(held());
  if (!s.ok()) {
    dataFile().UnlockRecord();
    if (!s.locked())
      message(s.notFound() ? kNotOnFile : fileErrorText(s, kReading, setup().fileName),
              s.notFound() ? setup().keyStyle : forms::mb::kStop);
    return false;
  }
  LIMPATELA();
  REGTELA();
  m_shown = true;
  dataFile().UnlockRecord();
  return true;
}

}  // namespace vlm::reg
