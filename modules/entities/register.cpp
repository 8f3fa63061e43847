// 05-Entities: the participants register over PARTITN, on the shared register machine. The key is
// the person type of the two radios and the CPF or CNPJ of the document box; the key frame opens
// only to include, and a new key has its check digits verified by the service library.
#include <memory>

#include "common/data/datafiles.h"
#include "common/data/participantrecord.h"
#include "common/items/items.h"
#include "common/register/register.h"
#include "common/text/text.h"
#include "modules/entities/programs.h"
#include "services/vlmlib.h"

namespace vlm::entities {
namespace {

namespace mb = forms::mb;

enum Button { kIncluir = 1, kAlterar, kExcluir, kAnterior, kProximo, kPesquisa, kImportar, kSalvar, kCancelar, kSair };

constexpr const char* kDocument = "Ed_DOCUMEN";
constexpr const char* kName = "Ed_RAZASOC";
constexpr const char* kJuridica = "Rbt_JUR";
constexpr const char* kFisica = "Rbt_FIS";
constexpr const char* kDocumentCaption = "Cm_CNPJ";  // " CNPJ" or " CPF"
constexpr const char* kAddress = "Ed_ENDEREC";
constexpr const char* kNumber = "Ed_NNUMERO";
constexpr const char* kComplement = "Ed_COMPLEM";
constexpr const char* kDistrict = "Ed_NBAIRRO";
constexpr const char* kStateId = "Ed_INSCRIC";
constexpr const char* kIbgeCode = "Ed_CODIBGE";
constexpr const char* kCountry = "Ed_CODPAIS";
constexpr const char* kSuframa = "Ed_CODISUF";
constexpr const char* kIbgeLink = "Bt_KEY4";  // the municipality codes' page
constexpr const char* kFromErp = "Bt_ZEP";    // the import panel
constexpr const char* kFromSheet = "Bt_EXCEL";
constexpr const char* kNoImport = "Bt_RET";

constexpr const char* kCnpjMask = "99.999.999/9999.99";
constexpr const char* kCpfMask = "999.999.999.99";
constexpr int64_t kCpfRange = 100000000000;      // 10^11
constexpr int64_t kCnpjRange = 100000000000000;  // 10^14

const std::string kCnpjZero = cp1252("CNPJ inválido !!!");
const std::string kCpfZero = cp1252("CPF inválido !!!");
const std::string kCnpjAsk = cp1252("CNPJ Inválido. Aceita ?");
const std::string kCpfAsk = cp1252("CPF Inválido. Aceita ?");
const std::string kBadName = cp1252("Razão Social inválida !!!");

// The maker's page of municipality codes, opened in the desktop's browser.
const std::string kIbgeCommand = cp1252(
    "cmd /c start \"Códigos de Municípios - IBGE\" \"https://www.ibge.gov.br/explica/codigos-dos-municipios.php\"");

reg::RegisterSetup entitiesSetup() {
  reg::RegisterSetup s;
  s.file = files::PARTITN();
  s.fileName = "PARTITN.VLM";
  s.keyFocus = kDocument;
  s.dataFocus = kName;
  s.handOff = true;
  s.searchProgram = "99-Pes_Participantes";
  s.resultItem = &wPtcKey;
  s.buttons = {kIncluir, kAlterar, kExcluir, kAnterior, kProximo, kPesquisa, kSalvar, kCancelar, kSair, kImportar, {}};
  s.imports.buttons = {{kFromErp, "05-Entities-Imp-ZEP"}, {kFromSheet, "05-Entities-Imp-Excel"}, {kNoImport, ""}};
  return s;
}

class EntitiesRegister : public reg::RecordRegister {
 public:
  EntitiesRegister() : RecordRegister(entitiesSetup()) {}

 protected:
  void ABRAR() override {
    if (!openParams() || !openFile(dataFile(), Open::Update)) return;
    form().PanelLeft(frame::kLockPanel, 263);
    form().PanelTop(frame::kLockPanel, 150);
    form().PanelLeft(setup().imports.panel, 300);
    form().PanelTop(setup().imports.panel, 110);
    startRegister();
  }

  void handle(forms::Event& e) override {
    if (e.is(kJuridica, "GotFocus")) {
      personType('J');
    } else if (e.is(kFisica, "GotFocus")) {
      personType('F');
    } else if (e.is(kIbgeLink, "Click")) {
      form().RunCommand(kIbgeCommand);
    } else {
      RecordRegister::handle(e);
    }
  }

  std::string& area() override { return m_rec.raw; }
  void newRecord() override { m_rec = data::ParticipantRecord::fresh(); }
  void LIMPATELA() override;
  void REGTELA() override;
  void TELAREG() override;
  std::string screenKey() override { return data::ParticipantRecord::keyOf(screenType(), document()); }
  bool screenKeyBlank() override { return document() == 0; }
  bool keyAccepted() override;
  bool CONSISTE() override;
  void Incluir() override;
  void LERKEY() override;
  void closing() override;

 private:
  // The radio selected: 'J', 'F', or ' ' when neither is.
  char screenType() {
    if (form().Value(kJuridica) != 0) return 'J';
    return form().Value(kFisica) != 0 ? 'F' : ' ';
  }
  // The whole-number part of the document box as 14 digits.
  int64_t document() { return form().GetNumber(kDocument) / kScale % kCnpjRange; }

  void personType(char type);

  data::ParticipantRecord m_rec = data::ParticipantRecord::fresh();  // record area
  char m_docType = 'J';  // the person type the document box's mask and caption follow
};

void EntitiesRegister::personType(char type) {
  form().EditMask(kDocument, type == 'F' ? kCpfMask : kCnpjMask);
  form().Caption(kDocumentCaption, type == 'F' ? " CPF" : " CNPJ");
  form().SetText(kDocument, "");
  m_docType = type;
}

void EntitiesRegister::LIMPATELA() {
  form().Value(kJuridica, -1);
  for (const char* box : {kName, kAddress, kNumber, kComplement, kDistrict, kStateId, kIbgeCode, kCountry, kSuframa})
    form().SetText(box, "");
}

void EntitiesRegister::REGTELA() {
  const std::string type = m_rec.tipopes();
  if (type == "F" || type == "J") {
    const bool fisica = type == "F";
    form().Value(fisica ? kFisica : kJuridica, -1);
    form().Caption(kDocumentCaption, fisica ? " CPF" : " CNPJ");
    form().EditMask(kDocument, fisica ? kCpfMask : kCnpjMask);
    form().SetNumber(kDocument, (fisica ? m_rec.codicpf() : m_rec.codcnpj()) * kScale);
    m_docType = type[0];
  }
  form().SetText(kName, m_rec.razasoc());
  form().SetText(kAddress, m_rec.enderec());
  form().SetText(kNumber, m_rec.nnumero());
  form().SetText(kComplement, m_rec.complem());
  form().SetText(kDistrict, m_rec.nbairro());
  form().SetText(kStateId, m_rec.inscric());
  form().SetNumber(kIbgeCode, m_rec.codibge() * kScale);
  form().SetNumber(kCountry, m_rec.codpais() * kScale);
  form().SetText(kSuframa, m_rec.codisuf());
}

void EntitiesRegister::TELAREG() {
  m_rec.setCodcnpj(0);
  m_rec.setCodicpf(0);
  const char type = screenType();
  if (type == 'J') {
    m_rec.setTipopes("J");
    m_rec.setCodcnpj(document());
  } else if (type == 'F') {
    m_rec.setTipopes("F");
    m_rec.setCodicpf(document() % kCpfRange);
  }
  m_rec.setRazasoc(form().GetText(kName));
  m_rec.setEnderec(form().GetText(kAddress));
  m_rec.setNnumero(form().GetText(kNumber));
  m_rec.setComplem(form().GetText(kComplement));
  m_rec.setNbairro(form().GetText(kDistrict));
  m_rec.setInscric(form().GetText(kStateId));
  m_rec.setCodibge(form().GetNumber(kIbgeCode) / kScale);
  m_rec.setCodpais(form().GetNumber(kCountry) / kScale);
  m_rec.setCodisuf(form().GetText(kSuframa));
  // PTC-RESERVA keeps what the record area holds.
}

bool EntitiesRegister::keyAccepted() {
  const bool juridica = screenType() == 'J';
  const int64_t doc = document();
  if (doc == 0) {
    form().SetFocus(kDocument);
    dataFile().UnlockRecord();
    message(juridica ? kCnpjZero : kCpfZero, mb::kStop);
    return false;
  }
  const bool valid =
      juridica ? vlmlib::checkDocument('J', zoned(doc, 14)) : vlmlib::checkDocument('F', zoned(doc % kCpfRange, 11));
  // A number that fails the check digits may still be the participant's: the user decides.
  return valid || message(juridica ? kCnpjAsk : kCpfAsk, mb::kYesNoDefaultNo) == mb::kYes;
}

bool EntitiesRegister::CONSISTE() {
  if (!isBlank(form().GetText(kName))) return true;
  form().SetFocus(kName);
  message(kBadName, mb::kWarning);
  return false;
}

void EntitiesRegister::Incluir() {
  RecordRegister::Incluir();
  // The include starts on "Jurídica": the box must not keep the CPF mask of a natural person shown.
  if (m_docType != 'J') personType('J');
}

void EntitiesRegister::LERKEY() {
  RecordRegister::LERKEY();
  // The confirm button may have lost the focus by being disabled, which raises no focus event.
  if (form().GetFocus() != setup().confirmButton) focusState('E');
}

void EntitiesRegister::closing() {
  // A window closed in the middle of an include leaves no participant without a name behind.
  if (!keyOnlyOnFile()) return;
  const Status s = dataFile().DeleteRecord(m_rec.raw);
  if (!s.ok()) message(reg::fileErrorText(s, reg::kDeleting, "PARTITN.VLM"), mb::kStop);
}

}  // namespace

std::unique_ptr<forms::Program> makeRegister() { return std::make_unique<EntitiesRegister>(); }

forms::ControlNames registerControls() {
  forms::ControlNames names = reg::controlsOf(entitiesSetup());
  names.insert(names.end(), {kDocument, kName, kJuridica, kFisica, kDocumentCaption, kAddress, kNumber, kComplement,
                             kDistrict, kStateId, kIbgeCode, kCountry, kSuframa, kIbgeLink, frame::kLockPanel});
  return names;
}

}  // namespace vlm::entities
