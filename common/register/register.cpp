#include "common/register/register.h"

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
constexpr std::string_view kModeInclude = "Incluir";
constexpr std::string_view kModeAlter = "Alterar";
constexpr std::string_view kStartMarker = "SPED";
}  // namespace

std::string fileErrorText(Status status, std::string_view action, std::string_view fileName) {
  return "Erro " + status.str() + " " + std::string(action) + " " + std::string(fileName);
}

RegisterProgram::RegisterProgram(RegisterSpec setup) : m_spec(std::move(setup)), m_file(m_spec.file) {
  trackFocus({m_spec.confirmButton});
  toolbarFrames(m_spec.keyFrame, m_spec.dataFrame);
}

std::string RegisterProgram::areaKey() {
  const KeyDef& k = m_spec.file.primary;
  return area().substr(k.offset, k.length);
}

void RegisterProgram::setAreaKey(std::string_view key) {
  const KeyDef& k = m_spec.file.primary;
  putField(area(), k.offset, k.length, key);
}

bool RegisterProgram::keyAccepted() {
  if (!screenKeyBlank()) return true;
  form().SetFocus(m_spec.keyFocus);
  m_file.UnlockRecord();
  message(m_spec.invalidKey, forms::mb::kStop);
  return false;
}

void RegisterProgram::newRecord() { area().assign(m_spec.file.recordLength, ' '); }

bool RegisterProgram::dataValid() {
  if (!isBlank(form().GetText(m_spec.dataFocus))) return true;
  form().SetFocus(m_spec.dataFocus);
  message(kBadDescription, forms::mb::kWarning);
  return false;
}

void RegisterProgram::handle(forms::Event& e) {
  if (e.is(m_spec.confirmButton, "Click")) {
    LERKEY();
    return;
  }
  if (e.name != "ToolbarClick") return;
  const Buttons& b = m_spec.buttons;
  int i = e.index;
  if (i == b.incluir) {
    m_modo = kModeInclude;
    Incluir();
  } else if (i == b.alterar) {
    m_modo = kModeAlter;
    Alterar();
  } else if (i == b.excluir) {
    Excluir();
  } else if (i == b.anterior) {
    Anterior();
  } else if (i == b.proximo) {
    Proximo();
  } else if (i == b.pesquisa) {
    Pesquisa();
  } else if (i == b.salvar) {
    Salvar();
  } else if (i == b.cancelar) {
    Cancelar();
  } else if (i == b.sair) {
    form().CloseForm();
  } else {
    toolbarOther(i);
  }
}

void RegisterProgram::buttons(const std::vector<int>& indexes, bool on) {
  for (int i : indexes)
    if (i > 0) form().ButtonEnabled(i, on);
}

void RegisterProgram::idleSet() {
  const Buttons& b = m_spec.buttons;
  buttons({b.incluir, b.alterar, b.excluir, b.anterior, b.proximo, b.pesquisa, b.sair}, true);
  buttons(b.others, true);
  buttons({b.salvar, b.cancelar}, false);
  form().Enabled(m_spec.keyFrame, false);
  form().Enabled(m_spec.dataFrame, false);
}

void RegisterProgram::editSet(bool include) {
  const Buttons& b = m_spec.buttons;
  buttons({b.incluir, b.alterar, b.excluir, b.anterior, b.proximo, b.pesquisa, b.sair}, false);
  buttons(b.others, false);
  buttons({b.salvar, b.cancelar}, true);
  if (include) {
    form().Enabled(m_spec.keyFrame, true);
    buttons({b.salvar}, false);
  }
}

void RegisterProgram::startRegister() {
  buttons({m_spec.buttons.salvar, m_spec.buttons.cancelar}, false);
  // A caller outside the system hands over the key to open on.
  std::string key = blankKey();
  LLink link;
  std::string marker = link.get(llink::TEXTO1);
  if (marker.compare(0, kStartMarker.size(), kStartMarker) == 0 && isBlank(marker.substr(kStartMarker.size())))
    key = pad(link.get(llink::TEXTO2), key.size());
  clearForm();
  if (!showAt(key, Rel::NotLess)) newRecord();
}

bool RegisterProgram::showAt(std::string_view key, Rel rel) {
  std::string rec = area();
  const KeyDef& k = m_spec.file.primary;
  putField(rec, k.offset, k.length, key);
  if (!(m_file.StartAt(rec, rel) == "00")) return false;
  Status s = askWhileLocked([&] { return m_file.ReadNext(rec); });
  if (s == "99") return false;
  if (!s.ok()) {
    m_file.UnlockRecord();
    return false;
  }
  area() = rec;
  clearForm();
  showRecord();
  m_file.UnlockRecord();
  return true;
}

Status RegisterProgram::readKey(std::string_view key) {
  std::string rec = area();
  const KeyDef& k = m_spec.file.primary;
  putField(rec, k.offset, k.length, key);
  Status s = askWhileLocked([&] { return m_file.ReadByKey(rec); });
  if (s.ok()) area() = rec;
  return s;
}

void RegisterProgram::LERKEY() {
  if (!keyAccepted()) return;
  std::string key = screenKey();
  std::string probe(m_spec.file.recordLength, ' ');
  putField(probe, m_spec.file.primary.offset, m_spec.file.primary.length, key);
  Status s = m_file.ReadByKey(probe);
  if (!(s == "23")) {  // on file, or held by another user
    form().SetFocus(m_spec.keyFocus);
    m_file.UnlockRecord();
    message(kKeyExists, forms::mb::kStop);
    return;
  }
  std::string previous = area();
  newRecord();
  takeForm();
  s = m_file.WriteRecord(area());
  if (!(s == "00")) {
    // Another user added the code since the read, or the file refused it: nothing to cancel.
    area() = previous;
    form().SetFocus(m_spec.keyFocus);
    message(s == "22" ? kKeyExists : fileErrorText(s, kSaving, m_spec.fileName), forms::mb::kStop);
    return;
  }
  m_incluiu = true;
  m_newKey = areaKey();
  // The new record stays with this form until Salvar or Cancelar.
  std::string hold = area();
  m_file.ReadByKey(hold);
  form().Enabled(m_spec.dataFrame, true);
  form().Enabled(m_spec.keyFrame, false);
  buttons({m_spec.buttons.salvar}, true);
  form().SetFocus(m_spec.dataFocus);
}

void RegisterProgram::Incluir() {
  m_incluiu = false;
  putField(held(), 0, held().size(), screenKey());
  clearForm();
  editSet(true);
  form().SetFocus(m_spec.keyFocus);
}

void RegisterProgram::Alterar() {
  if (screenKeyBlank()) return;
  std::string key = screenKey();
  putField(held(), 0, held().size(), key);
  Status s = readKey(key);
  if (s == "99") return;
  if (!s.ok()) {
    message(s == "23" ? kNotOnFile : fileErrorText(s, kReading, m_spec.fileName), forms::mb::kStop);
    return;
  }
  editSet(false);
  // The key stays the one read and locked: only the data can change.
  form().Enabled(m_spec.keyFrame, false);
  form().Enabled(m_spec.dataFrame, true);
  showRecord();
  form().SetFocus(m_spec.dataFocus);
}

void RegisterProgram::Excluir() {
  if (screenKeyBlank()) return;
  std::string key = screenKey();
  putField(held(), 0, held().size(), key);
  if (message(kDeleteQuestion, forms::mb::kYesNoDefaultNo) == forms::mb::kNo) {
    m_file.UnlockRecord();
    return;
  }
  if (!beforeDelete()) {
    m_file.UnlockRecord();
    return;
  }
  // The record read and shown is the one deleted, never a code typed over it.
  Status s = m_file.DeleteRecord(area());
  if (!(s == "00")) {
    afterDelete(false);
    message(fileErrorText(s, kDeleting, m_spec.fileName), forms::mb::kStop);
    return;
  }
  m_file.UnlockRecord();
  afterDelete(true);
  for (;;) {
    clearForm();
    std::string rec(m_spec.file.recordLength, ' ');
    if (!(m_file.StartAt(rec, Rel::NotLess) == "00")) break;
    s = m_file.ReadNext(rec);
    if (s == "99") {
      if (message(frame::kLockQuestion, forms::mb::kYesNo) == forms::mb::kNo) break;
      continue;
    }
    if (!s.ok()) break;
    area() = rec;
    showRecord();
    m_file.UnlockRecord();
    return;
  }
  m_file.UnlockRecord();
  newRecord();
}

void RegisterProgram::Salvar() {
  if (!dataValid()) return;
  // Saved under the key read and locked (or written key-only), whatever the key box holds.
  std::string key = areaKey();
  takeForm();
  if (isBlank(key)) key = areaKey();
  if (isBlank(key)) {
    form().SetFocus(m_spec.keyFocus);
    message(m_spec.invalidKey, forms::mb::kStop);
    return;
  }
  setAreaKey(key);
  m_file.WriteRecord(area());
  Status s = m_file.RewriteRecord(area());
  if (!s.ok()) message(fileErrorText(s, kSaving, m_spec.fileName), forms::mb::kStop);
  m_file.UnlockRecord();
  idleSet();
}

void RegisterProgram::Cancelar() {
  if (m_modo == kModeInclude && m_incluiu) {
    std::string target(m_spec.file.recordLength, ' ');
    putField(target, m_spec.file.primary.offset, m_spec.file.primary.length, m_newKey);
    m_file.DeleteRecord(target);
  }
  m_file.UnlockRecord();
  std::string key = held();
  clearForm();
  idleSet();
  if (!showAt(key, Rel::NotLess)) newRecord();
  m_modo.clear();
}

void RegisterProgram::browse(Rel rel) {
  std::string key = screenKey();
  putField(held(), 0, held().size(), key);
  showAt(key, rel);
}

void RegisterProgram::Pesquisa() {
  putField(held(), 0, held().size(), "");
  form().CallProgram(m_spec.searchProgram, m_spec.searchLibrary);
  if (!isBlank(held())) RETPES();
}

void RegisterProgram::RETPES() {
  Status s = readKey(held());
  if (s == "99") return;
  if (!s.ok()) {
    message(s == "23" ? kNotOnFile : fileErrorText(s, kReading, m_spec.fileName), forms::mb::kStop);
    return;
  }
  clearForm();
  showRecord();
  m_file.UnlockRecord();
}

}  // namespace vlm::reg
