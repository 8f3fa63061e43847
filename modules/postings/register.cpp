// 06-Postings: the register of production postings over MOVIMTN, on the shared register machine.
// It shows one posting at a time and has no alteration: the include mode takes the whole posting,
// key included, in the data frame, and saving adds it or replaces the posting of the same key,
// then clears the screen for the next one. W-MTN-KEY, the search's result item, is also the
// browse position. It also opens the report, the workbook import and the searches.
#include <array>

#include "common/data/datafiles.h"
#include "common/data/postingrecord.h"
#include "common/data/productrecord.h"
#include "common/items/items.h"
#include "common/register/register.h"
#include "common/text/numbers.h"
#include "common/text/text.h"
#include "modules/postings/programs.h"
#include "services/vlmlib.h"

namespace vlm::postings {
namespace {

namespace mb = forms::mb;

enum Button { kIncluir = 1, kExcluir, kAnterior, kProximo, kPesquisa, kImprimir, kImportar, kSalvar, kCancelar, kSair };

const std::string kBadDate = cp1252("Data inválida !!!");
const std::string kBadCode = cp1252("Código inválido !!!");
const std::string kBadOp = cp1252("Número de OP inválida !!!");
const std::string kBadEndDate = cp1252("Data da Finalização da OP inválida !!!");
const std::string kBadQuantity = cp1252("Quantidade inválida !!!");
const std::string kNoProduct = "*** Inexistente ***";
const std::string kProductLocked = "*** Sendo Acessado ***";
constexpr const char* kFileName = "MOVIMTN.VLM";

constexpr const char* kType = "Cb_MTN-TIPOMOV";
constexpr const char* kDate = "Ed_MTN-DATAMOV";
constexpr const char* kCode = "Ed_MTN-CODIPRO";
constexpr const char* kCodeDesc = "Ds_MTN-DESCPRO";
constexpr const char* kDest = "Ed_MTN-CODIDES";
constexpr const char* kDestDesc = "Ds_MTN-DESCDES";
constexpr const char* kOp = "Ed_MTN-NUMEROP";
constexpr const char* kQty = "Ed_MTN-QUANTID";
constexpr const char* kEnd = "Ed_MTN-DATAFIN";
constexpr const char* kFindProduct = "Bt_PesqPro";  // the product searches
constexpr const char* kFindDestination = "Bt_PesqPro1";
constexpr const char* kProductFrame = "Frm_CODIPRO";
constexpr const char* kDestinationFrame = "Frm_CODIDES";
constexpr const char* kOpFrame = "Frm_NUMEROP";
constexpr const char* kEndFrame = "Frm_DATAFIN";
constexpr const char* kFromSheet = "Bt_EXCEL";  // the import panel
constexpr const char* kFromErp = "Bt_ZEP";
constexpr const char* kNoImport = "Bt_RET";

// The caption of Frm_CODIPRO for type items 1 to 5.
constexpr std::array<const char*, 5> kProductCaptions = {" Produto (Origem)", " Item Produzido", " Componente/Insumo",
                                                         " Item Produzido", " Insumo"};

// Which boxes a movement type uses (item n of the type list is type "0n").
bool usesDestination(int type) { return type == 1; }
bool usesOp(int type) { return type >= 2 && type <= 5; }
bool usesEndDate(int type) { return type == 2 || type == 4; }

reg::RegisterSetup postingsSetup() {
  reg::RegisterSetup s;
  s.file = files::MOVIMTN();
  s.fileName = kFileName;
  s.keyFrame = "";  // the key is typed with the data
  s.confirmButton = "";
  s.keyFocus = kDate;
  s.fromTheEnd = true;
  s.searchProgram = "99-Pes_Movimentos";
  s.resultItem = &wMtnKey;
  s.buttons = {kIncluir,
               0,
               kExcluir,
               kAnterior,
               kProximo,
               kPesquisa,
               kSalvar,
               kCancelar,
               kSair,
               kImportar,
               {{kImprimir, "06-Postings-Lis"}}};
  s.imports.buttons = {{kFromSheet, "06-Postings-Imp-Excel"}, {kFromErp, ""}, {kNoImport, ""}};
  return s;
}

class PostingsRegister : public reg::RecordRegister {
 public:
  PostingsRegister() : RecordRegister(postingsSetup()) { trackFocus({kFindProduct, kFindDestination}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

  std::string& area() override { return m_rec.raw; }
  // The record area keeps the posting last read or saved: the browse position starts from it.
  void newRecord() override {}
  void LIMPATELA() override;
  void REGTELA() override;
  void TELAREG() override;
  // The key of the posting shown, as the browse position holds it.
  std::string screenKey() override { return wMtnKey(); }
  bool screenKeyBlank() override { return form().GetNumber(kDate) == 0 || !recordShown(); }
  std::string keyToReturnTo() override { return areaKey(); }
  bool CONSISTE() override;
  bool GRAVA() override;
  // Salvar is on only in the include mode: straight back into it for the next posting.
  void afterSave() override {
    setMode(reg::Mode::Include);
    Incluir();
  }
  void Pesquisa() override;

 private:
  void typeRules(int item);
  void productSearch(const char* box, const char* description);
  void LERPRO(const char* box, const char* description);
  bool productOnFile(const char* box);

  IndexedFile m_produtn{files::PRODUTN()};
  data::PostingRecord m_rec = data::PostingRecord::fresh();  // record area: the posting last read or saved
};

void PostingsRegister::ABRAR() {
  if (!openParams() || !openFile(m_produtn, Open::Input) || !openFile(dataFile(), Open::Update)) return;
  form().PanelLeft(frame::kLockPanel, 205);
  form().PanelTop(frame::kLockPanel, 122);
  form().PanelLeft(setup().imports.panel, 257);
  form().PanelTop(setup().imports.panel, 79);
  form().ComboClear(kType);
  for (std::string_view t : data::kMovementTypes) form().ComboAddItem(kType, cp1252(t));
  // Opens on the posting with the highest key, that is the latest date; the browse position is
  // that posting, or the end of the file when there is none.
  m_rec.setChave(std::string(data::PostingRecord::kKeyWidth, '\xff'));
  startRegister();
  wMtnKey() = m_rec.chave();
}

void PostingsRegister::handle(forms::Event& e) {
  if (e.is(kType, "ComboSelect")) {
    typeRules(form().ComboIndex(kType));
  } else if (e.is(kCode, "LostFocus")) {
    LERPRO(kCode, kCodeDesc);
  } else if (e.is(kDest, "LostFocus")) {
    LERPRO(kDest, kDestDesc);
  } else if (e.is(kFindProduct, "Click")) {
    productSearch(kCode, kCodeDesc);
  } else if (e.is(kFindDestination, "Click")) {
    productSearch(kDest, kDestDesc);
  } else {
    RecordRegister::handle(e);
  }
}

// The fields a movement type does not use are cleared and their frames disabled. Run after every
// selection of the type, the program's own included, so the frames always match the type.
void PostingsRegister::typeRules(int item) {
  form().Enabled(kDestinationFrame, false);
  form().Enabled(kOpFrame, false);
  if (item >= 2 && item <= 5) {
    form().SetText(kDest, "");
    form().SetText(kDestDesc, "");
  }
  if (usesEndDate(item)) {
    form().Enabled(kEndFrame, true);
  } else {
    form().SetText(kEnd, "");
    form().Enabled(kEndFrame, false);
  }
  if (item == 1) form().SetText(kOp, "");
  else form().Enabled(kOpFrame, true);
  if (item >= 1 && item <= 5) form().Caption(kProductFrame, kProductCaptions[size_t(item - 1)]);
  if (item == 1) form().Enabled(kDestinationFrame, true);
}

void PostingsRegister::productSearch(const char* box, const char* description) {
  LLink link;
  link.blank(llink::TEXTO);
  form().CallProgram("99-Pes_Produtos", "99-Lookups.dll");
  const std::string code = link.get(llink::TEXTO);
  if (isBlank(code)) return;
  form().SetText(box, code.substr(0, data::ProductRecord::kCodeWidth));
  LERPRO(box, description);
}

// The postings search starts from a zero date and hands back the posting chosen, if any.
void PostingsRegister::Pesquisa() {
  wMtnKey() = data::PostingRecord::dateKey(0).chave();
  form().CallProgram(setup().searchProgram, setup().searchLibrary);
  if (zonedValue(getField(wMtnKey(), data::PostingRecord::DATAMOV.offset, data::PostingRecord::DATAMOV.width)) == 0)
    return;
  // A posting that cannot be shown leaves the browse position on the one shown.
  if (!RETPES()) wMtnKey() = m_rec.chave();
}

void PostingsRegister::LIMPATELA() {
  form().ComboIndex(kType, 1);
  typeRules(1);
  for (const char* box : {kDate, kCode, kCodeDesc, kDest, kDestDesc, kOp, kQty, kEnd}) form().SetText(box, "");
}

void PostingsRegister::REGTELA() {
  const std::string type = m_rec.tipomov();
  for (int item = 1; item <= 5; ++item)
    if (type == zoned(item, 2)) {
      form().ComboIndex(kType, item);
      typeRules(item);
    }
  form().SetNumber(kDate, data::ymdToDmy(m_rec.datamov()) * kScale);
  form().SetText(kCode, m_rec.codiprod());
  LERPRO(kCode, kCodeDesc);
  form().SetText(kDest, m_rec.codides());
  LERPRO(kDest, kDestDesc);
  form().SetText(kOp, m_rec.numerop());
  form().SetNumber(kQty, m_rec.quantid());
  form().SetNumber(kEnd, m_rec.datafin() * kScale);
  wMtnKey() = m_rec.chave();
}

void PostingsRegister::LERPRO(const char* box, const char* description) {
  std::string text;
  const std::string code = form().GetText(box);
  if (!isBlank(code)) {
    data::ProductRecord p = data::ProductRecord::key(pad(code, data::ProductRecord::kCodeWidth));
    Status st = m_produtn.ReadByKey(p.raw);
    if (st.ok()) text = p.descric();
    else if (st.notFound()) text = kNoProduct;
    else if (st.locked()) text = kProductLocked;
  }
  form().SetText(description, text);
  m_produtn.UnlockRecord();
}

// ---- saving and deleting ----

bool PostingsRegister::productOnFile(const char* box) {
  const std::string code = form().GetText(box);
  if (isBlank(code)) return false;
  data::ProductRecord p = data::ProductRecord::key(pad(code, data::ProductRecord::kCodeWidth));
  Status st = m_produtn.ReadByKey(p.raw);
  m_produtn.UnlockRecord();
  return st.ok();
}

// The save checks, in order; the first that fails puts the focus in its field and says why. The
// checks of the destination, the OP and its end date follow the type selected.
bool PostingsRegister::CONSISTE() {
  const int type = form().ComboIndex(kType);
  const std::string* text = nullptr;
  const char* focus = nullptr;
  auto fail = [&](const std::string& t, const char* f) {
    text = &t;
    focus = f;
  };
  if (!vlmlib::checkDate(form().GetDate(kDate))) {
    fail(kBadDate, kDate);
  } else if (!productOnFile(kCode)) {
    fail(kBadCode, kCode);
  } else if (usesDestination(type) && !productOnFile(kDest)) {
    fail(kBadCode, kDest);
  } else if (usesOp(type) && isBlank(form().GetText(kOp))) {
    fail(kBadOp, kOp);
  } else if (usesEndDate(type) && (form().GetNumber(kEnd) == 0 || !vlmlib::checkDate(form().GetDate(kEnd)))) {
    fail(kBadEndDate, kEnd);
  } else {
    // A negative quantity would lose its sign in the unsigned field.
    const Scaled q = form().GetNumber(kQty);
    if (q <= 0 || q > data::PostingRecord::kMaxQuantid) fail(kBadQuantity, kQty);
  }
  if (!text) return true;
  form().SetFocus(focus);
  message(*text, mb::kWarning);
  return false;
}

void PostingsRegister::TELAREG() {
  const int item = form().ComboIndex(kType);
  if (item >= 1 && item <= 5) m_rec.setTipomov(zoned(item, 2));
  const int type = static_cast<int>(zonedValue(m_rec.tipomov()));
  m_rec.setDatamov(data::dmyToYmd(zonedValue(form().GetDate(kDate))));
  m_rec.setCodiprod(form().GetText(kCode));
  // What the type does not use is stored blank, whatever a box may hold.
  m_rec.setCodides(usesDestination(type) ? form().GetText(kDest) : "");
  m_rec.setNumerop(usesOp(type) ? form().GetText(kOp) : "");
  m_rec.setQuantid(form().GetNumber(kQty));
  m_rec.setDatafin(usesEndDate(type) ? zonedValue(form().GetDate(kEnd)) : 0);
}

// The posting typed, key included, is added, or replaces the posting of its key.
bool PostingsRegister::GRAVA() {
  TELAREG();
  m_rec.setReservaN(std::string(data::PostingRecord::RESERVAN.width, '0'));
  m_rec.setReservaX("");
  Status st = dataFile().WriteRecord(m_rec.raw);
  if (st.duplicate()) st = dataFile().RewriteRecord(m_rec.raw);
  // Saved only once on file: a commit that fails (a full disk) is said as the write's failure.
  if (st.ok()) st = dataFile().Commit();
  if (!st.ok()) message(reg::fileErrorText(st, reg::kSaving, kFileName), mb::kStop);
  dataFile().UnlockRecord();
  return true;
}

}  // namespace

std::unique_ptr<forms::Program> makeRegister() { return std::make_unique<PostingsRegister>(); }

forms::ControlNames registerControls() {
  forms::ControlNames names = reg::controlsOf(postingsSetup());
  names.insert(names.end(),
               {kType, kDate, kCode, kCodeDesc, kDest, kDestDesc, kOp, kQty, kEnd, kFindProduct, kFindDestination,
                kProductFrame, kDestinationFrame, kOpFrame, kEndFrame, frame::kLockPanel});
  return names;
}

}  // namespace vlm::postings
