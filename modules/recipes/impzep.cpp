// 04-Recipes-Imp-ZEP: the structures of the ERP's ESTRUTU file, with every product and component
// number turned into a code through the ERP's PRODUTO file (its number, main code or bar code),
// listed one row per component and added to the structures of ESTRUTN.
#include <set>

#include "common/data/erp/zepfiles.h"
#include "common/data/erp/zepstructure.h"
#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/recipes/importing.h"
#include "modules/recipes/programs.h"
#include "modules/recipes/zeprow.h"

namespace vlm::recipes {
namespace {

namespace mb = forms::mb;

// The controls of the form (04-Recipes-Imp-ZEP.ui) the program names.
constexpr const char* kFilters = "Frm_Config";  // the code to take
constexpr const char* kShortCode = "Rbt_Reduzido";
constexpr const char* kMainCode = "Rbt_Principal";
constexpr const char* kBarcode = "Rbt_Barras";
constexpr const char* kLoad = "Bt_CARREGA";
constexpr const char* kExit = "Bt_SAIR";
constexpr const char* kListFrame = "Frm_Produtos";  // the structures found, with "Importar" and "Voltar"
constexpr const char* kList = "Lv_Produtos";
constexpr const char* kImport = "CmCommand8";
constexpr const char* kBack = "CmCommand9";

const std::string kStopped = cp1252("Carga de estruturas interrompida !!!");
const std::string kLoading = cp1252("Aguarde, carregando informações ...");

// Works in two states. In the first the code options and the load button are enabled and the list
// frame is not; a load that lists something switches to the second, where the list can be imported
// or abandoned. optionsState leads back to the first.
class ZepImport : public frame::ModuleProgram {
 public:
  ZepImport() { trackFocus({kLoad, kExit}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  // Missing skips only the structure or component concerned, while Stop ends the whole load.
  enum class Lookup { Found, Missing, Stop };
  // The ERP product of that key into m_product.
  Lookup product(std::string_view key);
  void CARREGA();
  void IMPORTA();
  void optionsState();

  IndexedFile m_estrutn{files::ESTRUTN()};
  IndexedFile m_produto{data::zep::PRODUTO(), data::zep::zepFilePath("PRODUTO")};
  IndexedFile m_estrutu{data::zep::ESTRUTU(), data::zep::zepFilePath("ESTRUTU")};
  data::zep::ZepProduct m_product;
  data::zep::CodeChoice m_code = data::zep::CodeChoice::Numero;
  // Text of a file error that stopped the load. It stays empty when the stop came from a locked
  // record, and CARREGA then shows kStopped.
  std::string m_failure;
};

void ZepImport::handle(forms::Event& e) {
  if (e.name != "Click") return;
  if (e.object == kLoad) CARREGA();
  else if (e.object == kExit) form().CloseForm();
  else if (e.object == kImport) IMPORTA();
  else if (e.object == kBack) optionsState();
}

// Gives up at the first file that does not open. ESTRUTN is opened for update because the import
// writes to it, while the two ERP files are only read.
void ZepImport::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_estrutn, Open::Update)) return;
  if (!openFile(m_produto, Open::Input)) return;
  if (!openFile(m_estrutu, Open::Input)) return;
  form().PanelLeft(frame::kProgressPanel, 176);
  form().PanelTop(frame::kProgressPanel, 264);
  frame::listViewStyles(form(), kList);
  form().Enabled(kListFrame, false);
}

ZepImport::Lookup ZepImport::product(std::string_view key) {
  Status st = askWhileLocked([&] {
    // The record is built anew inside the lambda, so every retry reads with a clean record and the
    // right key, whatever an earlier attempt left in it.
    m_product = data::zep::ZepProduct();
    m_product.setNumero(key);
    return m_produto.ReadByKey(m_product.raw);
  });
  m_produto.UnlockRecord();
  if (st.ok()) return Lookup::Found;
  if (st.notFound()) return Lookup::Missing;
  // A product the ERP holds, or a file that fails, would silently lose its structure's rows.
  if (!st.locked()) m_failure = "Erro " + st.str() + " leitura PRODUTO.VLM";
  return Lookup::Stop;
}

void ZepImport::CARREGA() {
  // Every load starts from an empty list, so a stopped load leaves nothing behind.
  form().ListClear(kList);
  m_failure.clear();
  bool listed = false, stopped = false;
  // The options are tested in this order, and Numero also applies when none of them is on.
  m_code = form().Value(kShortCode)  ? data::zep::CodeChoice::Numero
           : form().Value(kMainCode) ? data::zep::CodeChoice::Principal
           : form().Value(kBarcode)  ? data::zep::CodeChoice::Barras
                                     : data::zep::CodeChoice::Numero;
  data::zep::ZepStructure s;
  if (m_estrutu.StartAt(s.raw, Rel::NotLess).ok()) {
    form().Enabled(kLoad, false);
    form().Enabled(kExit, false);
    frame::showProgress(form(), kLoading);
    while (!stopped) {
      Status st = askWhileLocked([&] { return m_estrutu.ReadNext(s.raw); });
      // Tested before the status, because reaching the end is the normal way out and must not be
      // reported as a read error.
      if (m_estrutu.atEnd()) break;
      if (!st.ok()) {
        if (!st.locked()) m_failure = "Erro " + st.str() + " leitura ESTRUTU.VLM";
        stopped = true;
        break;
      }
      m_estrutu.UnlockRecord();
      Lookup head = product(productKey(s.numero()));
      if (head == Lookup::Stop) stopped = true;
      // Serves both other outcomes: a missing product skips its structure, and after Stop the loop
      // condition ends the load.
      if (head != Lookup::Found) continue;
      // Copied now because the component lookups below read into the same m_product and overwrite
      // the head product.
      const std::string headCode = listedCode(m_product, m_code);
      for (const ZepItem& it : structureItems(s)) {
        Lookup item = product(it.numero);
        if (item == Lookup::Stop) {
          stopped = true;
          // Leaves only the loop over the items; the flag set above ends the outer one.
          break;
        }
        if (item == Lookup::Missing) continue;
        const int row = form().ListAddRow(kList, 1, 1);
        form().SetCellText(kList, row, 1, headCode);
        form().SetCellText(kList, row, 2, listedCode(m_product, m_code));
        // 7 integer and 4 decimal digits: the form's own scale.
        form().SetCellNumber(kList, row, 3, it.quantidade);
        form().SetCellNumber(kList, row, 4, 0);
        listed = true;
      }
    }
  }
  frame::hideProgress(form());
  if (stopped) {
    // Rows listed before the stop are discarded, so an incomplete set of structures can never be
    // imported.
    form().ListClear(kList);
    message(m_failure.empty() ? kStopped : cp1252(m_failure), mb::kWarning);
    form().Enabled(kLoad, true);
    form().Enabled(kExit, true);
  } else if (!listed) {
    message(frame::kNoRecords, mb::kWarning);
    form().Enabled(kLoad, true);
    form().Enabled(kExit, true);
  } else {
    // Load and exit stay disabled from the start of the load, so the way on is through the list
    // frame: import it or go back.
    form().Enabled(kListFrame, true);
    form().Enabled(kFilters, false);
  }
}

// Sends each listed row to the store and keeps on the list only those that ended Locked or Failed.
// Rows refused for a blank code or a full structure leave the list, as another try would not help
// them.
void ZepImport::IMPORTA() {
  frame::ImportTally tally;
  StructureStore store(form(), m_estrutn);
  const int rows = form().ListCount(kList);
  std::set<int> kept;  // rows that another try may store (a lock, a file failure)
  for (int row = 1; row <= rows; ++row) {
    const std::string key = pad(form().GetCellText(kList, row, 1), data::StructureRecord::kCodeWidth);
    const std::string component = pad(form().GetCellText(kList, row, 2), data::StructureRecord::CODIPRS.width);
    if (isBlank(key) || isBlank(component)) {
      tally.refuse(kNoCode);
      continue;
    }
    const Scaled quantity = form().GetCellNumber(kList, row, 3);
    const Scaled loss = form().GetCellNumber(kList, row, 4);
    // The cell has 4 decimals and the slot 6, hence the factor 100: 12.5 is 125000 in the cell and
    // 12500000 in the slot. The remainder keeps the value within 7 integer digits.
    const int64_t quantid = (quantity < 0 ? -quantity : quantity) % 100000000000LL * 100;
    // From 4 decimals to 2, so a loss of 2.5 goes from 25000 to 250.
    const int64_t percper = (loss < 0 ? -loss : loss) / 100 % 10000;
    const auto a = store.addComponent(key, component, quantid, percper, tally, row);
    if (a == StructureStore::Added::Locked || a == StructureStore::Added::Failed) kept.insert(row);
  }
  tally.commit(m_estrutn, kept);
  // Stored rows must go, since the store does not look for an existing component and a second
  // import would add them again.
  frame::keepOnlyRows(form(), kList, kept);
  message(tally.message(kImported, kTallyWords), tally.style());
  // With rows still kept the list stays enabled, so that the import button can try them again.
  if (kept.empty()) optionsState();
}

// Shared by the back button and by an import that leaves no rows. It undoes the enabling and
// disabling done by CARREGA and empties the list.
void ZepImport::optionsState() {
  form().ListClear(kList);
  form().Enabled(kListFrame, false);
  form().Enabled(kFilters, true);
  form().Enabled(kLoad, true);
  form().Enabled(kExit, true);
}

}  // namespace

std::unique_ptr<forms::Program> makeZepImport() { return std::make_unique<ZepImport>(); }

forms::ControlNames zepImportControls() {
  return {kFilters, kShortCode,           kMainCode, kBarcode, kLoad, kExit, kListFrame, kList, kImport,
          kBack,    frame::kProgressPanel};
}

}  // namespace vlm::recipes
