// 02-Items: the product register, on the shared register machine. Shows one PRODUTN record at a
// time; besides the machine's modes it opens the listing and the import panel, and deleting the
// product shown also deletes its inventory records and its structure.
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/inventoryrecord.h"
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/items/items.h"
#include "common/register/register.h"
#include "common/text/text.h"
#include "modules/items/programs.h"

namespace vlm::items {
namespace {

namespace mb = forms::mb;

// The controls of the form (02-Items.ui) the program names.
constexpr const char* kCode = "Ed_CODIPRO";
constexpr const char* kDescription = "Ed_DESCRIC";
constexpr const char* kUnit = "Ed_UNIDADE";
constexpr const char* kNcm = "Ed_CODINCM";
constexpr const char* kIcms = "Ed_ALIQICM";
constexpr const char* kCest = "Ed_CODCEST";
constexpr const char* kType = "Cb_TIPOPRO";
constexpr const char* kFromErp = "Bt_ZEP";  // the import panel
constexpr const char* kFromSheet = "Bt_EXCEL";
constexpr const char* kNoImport = "Bt_RET";

enum Button {
  kIncluir = 1,
  kAlterar,
  kExcluir,
  kAnterior,
  kProximo,
  kPesquisa,
  kImprimir,
  kImportar,
  kSalvar,
  kCancelar,
  kSair
};

reg::RegisterSetup itemsSetup() {
  reg::RegisterSetup s;
  s.file = files::PRODUTN();
  s.fileName = "PRODUTN.VLM";
  s.keyFocus = kCode;
  s.dataFocus = kDescription;
  s.invalidKey = cp1252("Código inválido !!!");
  s.handOff = true;
  s.searchProgram = "99-Pes_Produtos";
  s.resultItem = &wPtnKey;
  s.buttons = {kIncluir,
               kAlterar,
               kExcluir,
               kAnterior,
               kProximo,
               kPesquisa,
               kSalvar,
               kCancelar,
               kSair,
               kImportar,
               {{kImprimir, "02-Items-Lis"}}};
  s.imports.buttons = {{kFromErp, "02-Items-Imp-ZEP"}, {kFromSheet, "02-Items-Imp-Excel"}, {kNoImport, ""}};
  return s;
}

class ItemsRegister : public reg::RecordRegister {
 public:
  ItemsRegister() : RecordRegister(itemsSetup()) {}

 protected:
  void ABRAR() override;

  std::string& area() override { return m_pro.raw; }
  void newRecord() override { m_pro = data::ProductRecord::fresh(""); }
  void LIMPATELA() override;
  void REGTELA() override;
  void TELAREG() override;
  std::string screenKey() override { return pad(form().GetText(kCode), data::ProductRecord::kCodeWidth); }
  bool beforeDelete() override;
  void afterDelete(bool deleted) override;

 private:
  bool cascadeLocks(const std::string& code, std::vector<std::string>& inventories, bool& structure);

  IndexedFile m_inventn{files::INVENTN()};
  IndexedFile m_estrutn{files::ESTRUTN()};
  data::ProductRecord m_pro = data::ProductRecord::fresh("");  // record area
  std::vector<std::string> m_inventories;                      // the product's inventories, taken for its delete
  bool m_structure = false;                                    // and whether it has a structure
  bool m_starting = false;
};

void ItemsRegister::ABRAR() {
  if (!openParams()) return;
  if (!openFile(dataFile(), Open::Update)) return;
  if (!openFile(m_inventn, Open::Update)) return;
  if (!openFile(m_estrutn, Open::Update)) return;
  form().PanelLeft(frame::kLockPanel, 162);
  form().PanelTop(frame::kLockPanel, 154);
  form().PanelLeft(setup().imports.panel, 199);
  form().PanelTop(setup().imports.panel, 110);
  for (std::string_view t : data::kProductTypes) form().ComboAddItem(kType, cp1252(t));
  // The form opens with no type selected until a product is shown.
  form().ComboIndex(kType, 0);
  m_starting = true;
  startRegister();
  m_starting = false;
}

void ItemsRegister::LIMPATELA() {
  for (const char* box : {kCode, kDescription, kUnit, kNcm, kIcms, kCest}) form().SetText(box, "");
  if (!m_starting) form().ComboIndex(kType, 1);
}

void ItemsRegister::REGTELA() {
  // A stored type outside the table selects nothing, so the form never claims another type.
  form().ComboIndex(kType, data::productTypeIndex(m_pro.tipoprod()) + 1);
  form().SetText(kCode, m_pro.codiprod());
  form().SetText(kDescription, m_pro.descric());
  form().SetText(kUnit, m_pro.unidade());
  form().SetNumber(kNcm, m_pro.codincm() * kScale);
  form().SetNumber(kIcms, m_pro.aliqicm() * (kScale / 100));
  form().SetText(kCest, m_pro.codcest());
}

void ItemsRegister::TELAREG() {
  // No type selected (a stored type outside the table): the stored code stays.
  int type = form().ComboIndex(kType);
  if (type >= 1) m_pro.setTipoprod(form().ComboItemText(kType, type).substr(0, 2));
  // A new record takes the typed code; a record read keeps its own, in both copies.
  if (isBlank(m_pro.codiprod())) m_pro.setCodiprod(screenKey());
  m_pro.setCodiprod2(m_pro.codiprod());
  m_pro.setDescric(form().GetText(kDescription));
  m_pro.setUnidade(form().GetText(kUnit));
  Scaled ncm = form().GetNumber(kNcm);
  m_pro.setCodincm((ncm < 0 ? -ncm : ncm) / kScale % 100000000);
  Scaled icms = form().GetNumber(kIcms);
  m_pro.setAliqicm((icms < 0 ? -icms : icms) / (kScale / 100) % 10000);
  m_pro.setCodcest(form().GetText(kCest));
}

// Reads with lock every INVENTN record of the product and its ESTRUTN record, so that the
// deletes that follow cannot half fail on a lock. false: the user gave up waiting (or a file
// failed); every lock taken is released and nothing has been deleted.
bool ItemsRegister::cascadeLocks(const std::string& code, std::vector<std::string>& inventories, bool& structure) {
  auto giveUp = [&](Status st, const char* file) {
    m_inventn.UnlockRecord();
    m_estrutn.UnlockRecord();
    if (!st.locked()) message(reg::fileErrorText(st, reg::kReading, file), mb::kStop);
    return false;
  };
  data::InventoryRecord inv = data::InventoryRecord::productKey(code);
  if (m_inventn.StartAt(inv.raw, Rel::NotLess, 1).ok()) {
    for (;;) {
      std::string rec = inv.raw;
      Status st = waitWhileLocked([&] { return m_inventn.ReadNext(rec); });
      if (m_inventn.atEnd()) break;
      if (!st.ok()) return giveUp(st, "INVENTN.VLM");
      data::InventoryRecord read;
      read.raw = rec;
      if (read.codipro() != code) break;
      inventories.push_back(rec);
    }
  }
  data::StructureRecord est = data::StructureRecord::key(code);
  Status st = waitWhileLocked([&] { return m_estrutn.ReadByKey(est.raw); });
  if (!st.ok() && !st.notFound()) return giveUp(st, "ESTRUTN.VLM");
  structure = st.ok();
  return true;
}

// Before the product shown is deleted, the records of its own that go with it are taken.
bool ItemsRegister::beforeDelete() {
  m_inventories.clear();
  m_structure = false;
  return cascadeLocks(m_pro.codiprod(), m_inventories, m_structure);
}

void ItemsRegister::afterDelete(bool deleted) {
  Status bad = st::kOk;
  const char* badFile = "";
  if (deleted) {
    for (const std::string& rec : m_inventories) {
      Status d = m_inventn.DeleteRecord(rec);
      if (!d.ok()) bad = d, badFile = "INVENTN.VLM";
    }
    if (m_structure) {
      Status d = m_estrutn.DeleteRecord(data::StructureRecord::key(m_pro.codiprod()).raw);
      if (!d.ok()) bad = d, badFile = "ESTRUTN.VLM";
    }
    if (Status c = m_inventn.Commit(); !c.ok()) bad = c, badFile = "INVENTN.VLM";
    if (Status c = m_estrutn.Commit(); !c.ok()) bad = c, badFile = "ESTRUTN.VLM";
  }
  m_inventn.UnlockRecord();
  m_estrutn.UnlockRecord();
  if (!bad.ok()) message(reg::fileErrorText(bad, reg::kDeleting, badFile), mb::kStop);
}

}  // namespace

std::unique_ptr<forms::Program> makeRegister() { return std::make_unique<ItemsRegister>(); }

forms::ControlNames registerControls() {
  forms::ControlNames names = reg::controlsOf(itemsSetup());
  names.insert(names.end(), {kCode, kDescription, kUnit, kNcm, kIcms, kCest, kType, frame::kLockPanel});
  return names;
}

}  // namespace vlm::items
