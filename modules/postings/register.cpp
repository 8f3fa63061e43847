// 06-Postings: the register of production postings over MOVIMTN. It shows one posting at a time
// and has no alteration: the include mode takes the whole posting, key included, and saving adds
// it or replaces the posting of the same key, then clears the screen for the next one. It also
// opens the report, the workbook import and the searches.
#include <array>

#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/data/datafiles.h"
#include "common/register/register.h"
#include "common/text/numbers.h"
#include "common/text/text.h"
#include "common/data/productrecord.h"
#include "common/data/postingrecord.h"
#include "modules/postings/programs.h"
#include "services/vlmlib.h"

namespace vlm::postings {
namespace {

namespace mb = forms::mb;

enum Button { kIncluir = 1, kExcluir, kAnterior, kProximo, kPesquisa, kImprimir, kImportar, kSalvar, kCancelar, kSair };
constexpr int kButtons = 10;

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

// The caption of Frm_CODIPRO for type items 1 to 5.
constexpr std::array<const char*, 5> kProductCaptions = {" Produto (Origem)", " Item Produzido", " Componente/Insumo",
                                                         " Item Produzido", " Insumo"};
constexpr std::array<const char*, kButtons> kActions = {"Incluir",  "Excluir", "Anterior", "Proximo", "Pesquisa",
                                                        "Imprimir", "Importa", "Salvar",   "Cancelar", "Sair"};

// Which boxes a movement type uses (item n of the type list is type "0n").
bool usesDestination(int type) { return type == 1; }
bool usesOp(int type) { return type >= 2 && type <= 5; }
bool usesEndDate(int type) { return type == 2 || type == 4; }

class PostingsRegister : public frame::ModuleProgram {
 public:
  PostingsRegister() {
    trackFocus({"Bt_PesqPro", "Bt_PesqPro1"});
    toolbarFrames("", "Frm_Dados");
  }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  void toolbar(int index);
  void typeRules(int item);
  void productSearch(const char* box, const char* description);
  void postingSearch();

  void Incluir();
  void AnteriorProximo();
  void RETPES();
  void Importa();
  void Cancelar();
  void Salvar();
  void Excluir();
  void HABBOT() { applyToolbar({"1111111001", true, false}); }
  void HABEDIT();
  void LIMPATELA();
  void REGTELA();
  void LERPROX(Status start);
  void LERPRO(const char* box, const char* description);
  bool CONSISTE();
  bool productOnFile(const char* box);
  void TELAREG();
  void GRAVA();

  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_movimtn{files::MOVIMTN()};
  PostingRecord m_rec = PostingRecord::fresh();  // record area: the posting last read or saved
  std::string m_shown;                           // key of the posting on screen; empty when none
  char m_direcao = 'P';
  std::string m_acao;
  std::string m_modo;
};

void PostingsRegister::ABRAR() {
  if (!openParams() || !openFile(m_produtn, Open::Input) || !openFile(m_movimtn, Open::Update)) return;
  form().PanelLeft("Frm_Bloq", 205);
  form().PanelTop("Frm_Bloq", 122);
  form().PanelLeft("Frm_Importa", 257);
  form().PanelTop("Frm_Importa", 79);
  form().ComboClear(kType);
  for (std::string_view t : kMovementTypes) form().ComboAddItem(kType, cp1252(t));
  form().ButtonEnabled(kSalvar, false);
  form().ButtonEnabled(kCancelar, false);
  // Opens on the posting with the highest key, that is the latest date.
  m_rec.setChave(std::string(PostingRecord::kKeyWidth, '\xff'));
  m_direcao = 'P';
  Status st = m_movimtn.StartAt(m_rec.raw, Rel::NotGreater);
  LIMPATELA();
  LERPROX(st);
  wMtnKey() = m_rec.chave();
}

void PostingsRegister::handle(forms::Event& e) {
  if (e.name == "ToolbarClick") {
    toolbar(e.index);
  } else if (e.is(kType, "ComboSelect")) {
    typeRules(form().ComboIndex(kType));
  } else if (e.is(kCode, "LostFocus")) {
    LERPRO(kCode, kCodeDesc);
  } else if (e.is(kDest, "LostFocus")) {
    LERPRO(kDest, kDestDesc);
  } else if (e.is("Bt_PesqPro", "Click")) {
    productSearch(kCode, kCodeDesc);
  } else if (e.is("Bt_PesqPro1", "Click")) {
    productSearch(kDest, kDestDesc);
  } else if (e.is("Bt_EXCEL", "Click")) {
    form().CallProgram("06-Postings-Imp-Excel");
    form().Visible("Frm_Importa", false);
    HABBOT();
  } else if (e.is("Bt_ZEP", "Click") || e.is("Bt_RET", "Click")) {
    form().Visible("Frm_Importa", false);
    HABBOT();
  }
}

void PostingsRegister::toolbar(int index) {
  if (index < 1 || index > kButtons) return;
  m_acao = kActions[size_t(index - 1)];
  switch (index) {
    case kIncluir:
      m_modo = "Incluir";
      Incluir();
      break;
    case kExcluir: Excluir(); break;
    case kAnterior: case kProximo: AnteriorProximo(); break;
    case kPesquisa: postingSearch(); break;
    case kImprimir: form().CallProgram("06-Postings-Lis"); break;
    case kImportar: Importa(); break;
    case kSalvar: Salvar(); break;
    case kCancelar: Cancelar(); break;
    case kSair: form().CloseForm(); break;
  }
  m_acao.clear();
}

// The fields a movement type does not use are cleared and their frames disabled. Run after every
// selection of the type, the program's own included, so the frames always match the type.
void PostingsRegister::typeRules(int item) {
  form().Enabled("Frm_CODIDES", false);
  form().Enabled("Frm_NUMEROP", false);
  if (item >= 2 && item <= 5) {
    form().SetText(kDest, "");
    form().SetText(kDestDesc, "");
  }
  if (usesEndDate(item)) {
    form().Enabled("Frm_DATAFIN", true);
  } else {
    form().SetText(kEnd, "");
    form().Enabled("Frm_DATAFIN", false);
  }
  if (item == 1)
    form().SetText(kOp, "");
  else
    form().Enabled("Frm_NUMEROP", true);
  if (item >= 1 && item <= 5) form().Caption("Frm_CODIPRO", kProductCaptions[size_t(item - 1)]);
  if (item == 1) form().Enabled("Frm_CODIDES", true);
}

void PostingsRegister::productSearch(const char* box, const char* description) {
  LLink link;
  link.blank(llink::TEXTO);
  form().CallProgram("99-Pes_Produtos", "99-Lookups.dll");
  const std::string code = link.get(llink::TEXTO);
  if (isBlank(code)) return;
  form().SetText(box, code.substr(0, items::ProductRecord::kCodeWidth));
  LERPRO(box, description);
}

void PostingsRegister::postingSearch() {
  wMtnKey() = pad("00000000", PostingRecord::kKeyWidth);
  form().CallProgram("99-Pes_Movimentos", "99-Lookups.DLL");
  if (zonedValue(wMtnKey().substr(0, 8)) == 0) return;
  RETPES();
}

void PostingsRegister::Incluir() {
  wMtnKey() = m_rec.chave();
  LIMPATELA();
  HABEDIT();
  form().SetFocus(kDate);
}

void PostingsRegister::AnteriorProximo() {
  PostingRecord key;
  key.setChave(wMtnKey());
  m_direcao = 'N';
  LERPROX(m_movimtn.StartAt(key.raw, m_acao == "Anterior" ? Rel::Less : Rel::Greater));
}

void PostingsRegister::RETPES() {
  PostingRecord r;
  r.setChave(wMtnKey());
  Status st = askWhileLocked([&] { return m_movimtn.ReadByKey(r.raw); });
  if (st.ok()) {
    m_rec = r;
    LIMPATELA();
    REGTELA();
    m_movimtn.UnlockRecord();
    return;
  }
  m_movimtn.UnlockRecord();
  // The posting on screen stays, and so does the browse position on it.
  wMtnKey() = m_rec.chave();
  if (st == "23")
    message(reg::kNotOnFile, mb::kStop);  // deleted by another workstation since the search listed it
  else if (!(st == "99"))
    message(reg::fileErrorText(st, reg::kReading, kFileName), mb::kStop);
}

void PostingsRegister::Importa() {
  for (int i = 1; i <= kButtons; ++i) form().ButtonEnabled(i, false);
  form().Visible("Frm_Importa", true);
}

void PostingsRegister::Cancelar() {
  PostingRecord key;
  key.setChave(wMtnKey());
  LIMPATELA();
  HABBOT();
  m_direcao = 'N';
  LERPROX(m_movimtn.StartAt(key.raw, Rel::NotLess));
  m_modo.clear();
}

void PostingsRegister::HABEDIT() {
  for (int i = 1; i <= kButtons; ++i) form().ButtonEnabled(i, i == kSalvar || i == kCancelar);
  if (m_acao == "Incluir") form().Enabled("Frm_Dados", true);
}

void PostingsRegister::LIMPATELA() {
  form().ComboIndex(kType, 1);
  typeRules(1);
  for (const char* box : {kDate, kCode, kCodeDesc, kDest, kDestDesc, kOp, kQty, kEnd}) form().SetText(box, "");
  m_shown.clear();
}

void PostingsRegister::REGTELA() {
  const std::string type = m_rec.tipomov();
  for (int item = 1; item <= 5; ++item)
    if (type == zoned(item, 2)) {
      form().ComboIndex(kType, item);
      typeRules(item);
    }
  form().SetNumber(kDate, ymdToDmy(m_rec.datamov()) * kScale);
  form().SetText(kCode, m_rec.codiprod());
  LERPRO(kCode, kCodeDesc);
  form().SetText(kDest, m_rec.codides());
  LERPRO(kDest, kDestDesc);
  form().SetText(kOp, m_rec.numerop());
  form().SetNumber(kQty, m_rec.quantid());
  form().SetNumber(kEnd, m_rec.datafin() * kScale);
  wMtnKey() = m_rec.chave();
  m_shown = m_rec.chave();
}

// After a START: reads the posting it found, in the direction of m_direcao, and shows it. A START
// that found nothing, or a read given up or failed, leaves the screen and the record area as they were.
void PostingsRegister::LERPROX(Status start) {
  if (!start.ok()) return;
  PostingRecord r = m_rec;
  Status st = askWhileLocked([&] { return m_direcao == 'N' ? m_movimtn.ReadNext(r.raw) : m_movimtn.ReadPrevious(r.raw); });
  m_movimtn.UnlockRecord();
  if (!st.ok()) {
    if (!(st == "99") && !(st == "10")) message(reg::fileErrorText(st, reg::kReading, kFileName), mb::kStop);
    return;
  }
  m_rec = r;
  LIMPATELA();
  REGTELA();
}

void PostingsRegister::LERPRO(const char* box, const char* description) {
  std::string text;
  const std::string code = form().GetText(box);
  if (!isBlank(code)) {
    items::ProductRecord p = items::ProductRecord::key(pad(code, items::ProductRecord::kCodeWidth));
    Status st = m_produtn.ReadByKey(p.raw);
    if (st == "00") text = p.descric();
    else if (st == "23") text = kNoProduct;
    else if (st == "99") text = kProductLocked;
  }
  form().SetText(description, text);
  m_produtn.UnlockRecord();
}

// ---- saving and deleting ----

bool PostingsRegister::productOnFile(const char* box) {
  const std::string code = form().GetText(box);
  if (isBlank(code)) return false;
  items::ProductRecord p = items::ProductRecord::key(pad(code, items::ProductRecord::kCodeWidth));
  Status st = m_produtn.ReadByKey(p.raw);
  m_produtn.UnlockRecord();
  return st == "00";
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
    if (q <= 0 || q > PostingRecord::kMaxQuantid) fail(kBadQuantity, kQty);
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
  m_rec.setDatamov(dmyToYmd(zonedValue(form().GetDate(kDate))));
  m_rec.setCodiprod(form().GetText(kCode));
  // What the type does not use is stored blank, whatever a box may hold.
  m_rec.setCodides(usesDestination(type) ? form().GetText(kDest) : "");
  m_rec.setNumerop(usesOp(type) ? form().GetText(kOp) : "");
  m_rec.setQuantid(form().GetNumber(kQty));
  m_rec.setDatafin(usesEndDate(type) ? zonedValue(form().GetDate(kEnd)) : 0);
}

void PostingsRegister::GRAVA() {
  m_rec.setReservaN(std::string(92, '0'));
  m_rec.setReservaX("");
  Status st = m_movimtn.WriteRecord(m_rec.raw);
  if (st == "22") st = m_movimtn.RewriteRecord(m_rec.raw);
  if (!st.ok()) message(reg::fileErrorText(st, reg::kSaving, kFileName), mb::kStop);
  m_movimtn.UnlockRecord();
}

void PostingsRegister::Salvar() {
  if (!CONSISTE()) return;
  TELAREG();
  GRAVA();
  HABBOT();
  if (m_modo != "Incluir") return;
  // Straight back into the include mode for the next posting.
  m_acao = "Incluir";
  wMtnKey() = m_rec.chave();
  LIMPATELA();
  HABEDIT();
  form().SetFocus(kDate);
}

void PostingsRegister::Excluir() {
  if (form().GetNumber(kDate) == 0) return;
  // Only the posting read and shown is deleted, never a key left in the record area by a move.
  if (m_shown.empty()) return;
  if (message(reg::kDeleteQuestion, mb::kYesNoDefaultNo) != mb::kYes) {
    m_movimtn.UnlockRecord();
    return;
  }
  PostingRecord shown;
  shown.setChave(m_shown);
  Status st = m_movimtn.DeleteRecord(shown.raw);
  if (!(st == "00")) {
    message(reg::fileErrorText(st, reg::kDeleting, kFileName), mb::kStop);
    return;
  }
  m_movimtn.UnlockRecord();
  // Then the last posting of the file is shown.
  LIMPATELA();
  for (;;) {
    PostingRecord r;
    r.setChave(std::string(PostingRecord::kKeyWidth, '\xff'));
    if (!m_movimtn.StartAt(r.raw, Rel::NotGreater).ok()) break;
    Status read = m_movimtn.ReadPrevious(r.raw);
    if (read == "99") {
      if (message(frame::kLockQuestion, mb::kYesNo) == mb::kYes) continue;
      break;
    }
    m_movimtn.UnlockRecord();
    if (read.ok()) {
      m_rec = r;
      REGTELA();
    }
    break;
  }
  m_movimtn.UnlockRecord();
}

}  // namespace

std::unique_ptr<forms::Program> makeRegister() { return std::make_unique<PostingsRegister>(); }

}  // namespace vlm::postings
