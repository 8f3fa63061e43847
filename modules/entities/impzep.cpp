// 05-Entities-Imp-ZEP: customers and suppliers of the ERP's CLIENTE and FORNECE files, picked by
// file, blocked and inactive state, listed, and written into PARTITN (added or replaced).
#include <array>

#include "common/data/datafiles.h"
#include "common/data/erp/zepparties.h"
#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/entities/importing.h"
#include "modules/entities/programs.h"
#include "modules/entities/zeprow.h"

namespace vlm::entities {
namespace {

namespace mb = forms::mb;

// The controls of the form (05-Entities-Imp-ZEP.ui) the program names.
constexpr const char* kFilters = "Frm_Config";  // the filters
// Ambos overrides the two choices below it: with it on, CARREGA reads customers and then
// suppliers.
constexpr const char* kBoth = "Rbt_Ambos";
constexpr const char* kCustomers = "Rbt_CLI";
constexpr const char* kSuppliers = "Rbt_FOR";
constexpr const char* kActive = "Rbt_Ativos";
constexpr const char* kInactive = "Rbt_Inativos";
constexpr const char* kBlocked = "Rbt_Bloqueados";
constexpr const char* kUnblocked = "Rbt_Desbloqueados";
constexpr const char* kLoad = "Bt_CARREGA";
constexpr const char* kExit = "Bt_SAIR";
constexpr const char* kListFrame = "Frm_Participantes";  // the participants found, with "Importar" and "Voltar"
constexpr const char* kList = "Lv_Participantes";
constexpr const char* kImport = "CmCommand8";
constexpr const char* kBack = "CmCommand9";

const std::string kStopped = cp1252("Carga de participantes interrompida !!!");
const std::string kLoading = cp1252("Aguarde, carregando informações ...");

class ZepImport : public frame::ModuleProgram {
 public:
  ZepImport() { trackFocus({kLoad, kExit}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  struct Filters {
    // Each flag mirrors one radio and only excludes rows; with all four false every F or J
    // participant is listed.
    bool ativos = false, inativos = false, bloqueados = false, desbloqueados = false;
  };
  // One file's loop of CARREGA; false when the load stopped (lock given up, file failure).
  template <class Party>
  bool loadFile(IndexedFile& file, const std::string& progress, const Filters& f);
  void CARREGA();
  void IMPORTA();
  void choosing();

  IndexedFile m_partitn{files::PARTITN()};
  IndexedFile m_cliente{data::zep::CLIENTE(), data::zep::kClientePath};
  IndexedFile m_fornece{data::zep::FORNECE(), data::zep::kFornecePath};
  // '*' once a participant is listed, else ' '. Both files share it, so one match in either is
  // enough.
  char m_found = ' ';
  // Left empty when the load stopped on a lock; CARREGA then shows kStopped instead.
  std::string m_failure;  // why a load stopped on a file error
};

void ZepImport::handle(forms::Event& e) {
  if (e.name != "Click") return;
  if (e.object == kLoad) CARREGA();
  else if (e.object == kExit) form().CloseForm();
  else if (e.object == kImport) IMPORTA();
  else if (e.object == kBack) choosing();
}

void ZepImport::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_partitn, Open::Update)) return;
  if (!openFile(m_cliente, Open::Input)) return;
  if (!openFile(m_fornece, Open::Input)) return;
  form().PanelLeft(frame::kProgressPanel, 206);
  form().PanelTop(frame::kProgressPanel, 264);
  form().SetFocus(kList);
  frame::listViewStyles(form(), kList);
  // The list frame opens only after a load that found rows, so "Importar" cannot be clicked on an
  // empty list.
  form().Enabled(kListFrame, false);
}

template <class Party>
bool ZepImport::loadFile(IndexedFile& file, const std::string& progress, const Filters& f) {
  Party p;
  // A start that finds no record counts as a finished file, so an empty CLIENTE still lets FORNECE
  // be read.
  if (!file.StartAt(p.raw, Rel::NotLess).ok()) return true;
  LLink link;
  for (;;) {
    Status st = askWhileLocked([&] { return file.ReadNext(p.raw); });
    // The end is tested before the status, because the end of the file is also a status that is
    // not ok.
    if (file.atEnd()) return true;
    if (!st.ok()) {
      if (!st.locked()) m_failure = "Erro " + st.str() + " leitura " + file.def().assignName + ".VLM";
      return false;
    }
    // Released before the filters, so a record skipped by `continue` does not stay held.
    file.UnlockRecord();
    link.set(llink::TEXTO, progress + " " + p.codigo());
    // Cut to the progress text, one blank and six characters of code, which leaves out the padding
    // of L-LINK-TEXTO.
    form().Caption(frame::kProgressPanel, link.get(llink::TEXTO).substr(0, progress.size() + 7));
    form().Refresh(frame::kProgressPanel);

    const char type = upperChar(p.tipopes()[0]);
    if (type != 'F' && type != 'J') continue;
    // Only "S" means inactive; a blank or other value passes as active. The blocked mark below is
    // read the same way, and a row must pass both pairs.
    if (f.ativos && p.inativo() == "S") continue;
    if (f.inativos && p.inativo() != "S") continue;
    if (f.bloqueados && p.bloquei() != "S") continue;
    if (f.desbloqueados && p.bloquei() == "S") continue;

    const int row = form().ListAddRow(kList, 1, 1);
    const std::array<std::string, 11> cells = zepPartyCells(p);
    // Cells 0 to 10 go to columns 1 to 11, the positions importList reads back; a change of order
    // here must be made there too.
    for (int c = 0; c < 11; ++c) form().SetCellText(kList, row, c + 1, cells[size_t(c)]);
    m_found = '*';
  }
}

void ZepImport::CARREGA() {
  // Every load starts from an empty list, so a stopped load leaves nothing behind.
  form().ListClear(kList);
  m_found = ' ';
  m_failure.clear();
  // Both buttons stay off while records are read, and after a load that found rows, until
  // choosing() turns them on again.
  form().Enabled(kLoad, false);
  form().Enabled(kExit, false);
  frame::showProgress(form(), kLoading);

  const bool ambos = form().Value(kBoth) != 0;
  Filters f;
  f.ativos = form().Value(kActive) != 0;
  f.inativos = form().Value(kInactive) != 0;
  f.bloqueados = form().Value(kBlocked) != 0;
  f.desbloqueados = form().Value(kUnblocked) != 0;
  bool complete = true;
  if (ambos || form().Value(kCustomers) != 0)
    complete = loadFile<data::zep::ZepCliente>(m_cliente, cp1252("Aguarde, carregando cliente ..."), f);
  // Suppliers are read only if the customers' loop ran to its end; a stopped load does not go on
  // to the second file.
  if (complete && (ambos || form().Value(kSuppliers) != 0))
    complete = loadFile<data::zep::ZepFornece>(m_fornece, cp1252("Aguarde, carregando fornecedor ..."), f);

  frame::hideProgress(form());
  if (!complete) {
    // A stopped load lists nothing to import: the rows it had read go with it.
    form().ListClear(kList);
    // Without this reset, a load stopped after listing some rows would take the branch below that
    // opens the list frame, now with nothing in it.
    m_found = ' ';
    message(m_failure.empty() ? kStopped : m_failure, mb::kWarning);
  } else if (m_found == ' ') {
    message(frame::kNoRecords, mb::kWarning);
  }
  // Nothing listed: the filters were left enabled, so giving back the two buttons is enough for
  // another try.
  if (m_found == ' ') {
    form().Enabled(kLoad, true);
    form().Enabled(kExit, true);
  } else {
    // Rows listed: the filters close so that they keep matching what the list shows.
    form().Enabled(kListFrame, true);
    form().Enabled(kFilters, false);
  }
}

void ZepImport::IMPORTA() {
  std::set<int> kept;
  const frame::ImportTally tally = importList(form(), kList, m_partitn, kept);
  // Done before the message, so the list already shows just the rows that were not stored when the
  // user reads the count.
  frame::keepOnlyRows(form(), kList, kept);
  message(tally.message(kImported, kTallyWords), tally.style());
  // With rows left over the list stays open, and "Importar" can be clicked again for those alone.
  if (tally.complete()) choosing();
}

// Undoes the states CARREGA set. Reached from "Voltar" and after a complete import; the radios
// keep their values.
void ZepImport::choosing() {
  form().ListClear(kList);
  form().Enabled(kListFrame, false);
  form().Enabled(kFilters, true);
  form().Enabled(kLoad, true);
  form().Enabled(kExit, true);
}

}  // namespace

std::unique_ptr<forms::Program> makeZepImport() { return std::make_unique<ZepImport>(); }

forms::ControlNames zepImportControls() {
  // The progress panel is named too, since loadFile moves its caption as it reads.
  return {kFilters,   kBoth,    kCustomers, kSuppliers, kActive,
          kInactive,  kBlocked, kUnblocked, kLoad,      kExit,
          kListFrame, kList,    kImport,    kBack,      frame::kProgressPanel};
}

}  // namespace vlm::entities
