// 03-Units: the units-of-measure register over UNIDATN, on the shared register machine.
#include <memory>

#include "common/data/datafiles.h"
#include "common/data/unitrecord.h"
#include "common/forms/forms.h"
#include "common/items/items.h"
#include "common/register/register.h"
#include "common/text/text.h"
#include "modules/units/programs.h"

namespace vlm::units {
namespace {

const std::string kInvalidUnit = cp1252("Unidade inválida !!!");
constexpr const char* kCode = "Ed_CODIUNI";
constexpr const char* kDescription = "Ed_DESCRIC";

reg::RegisterSetup unitsSetup() {
  reg::RegisterSetup s;
  s.file = files::UNIDATN();
  s.fileName = "UNIDATN.VLM";
  s.keyFocus = kCode;
  s.dataFocus = kDescription;
  s.invalidKey = kInvalidUnit;
  s.handOff = true;
  s.searchProgram = "99-Pes_Unidades";
  // The search leaves the chosen code in this item, and the register takes it from there.
  s.resultItem = &wUtnKey;
  return s;
}

class UnitsProgram : public reg::RecordRegister {
 public:
  UnitsProgram() : RecordRegister(unitsSetup()) {}

 protected:
  // The parameters come first, then the file, then the form; when either open fails the register
  // is not started.
  void ABRAR() override {
    if (!openParams() || !openFile(dataFile(), Open::Update)) return;
    form().PanelLeft(frame::kLockPanel, 128);
    form().PanelTop(frame::kLockPanel, 91);
    startRegister();
  }

  // The record's own buffer serves as the register's area, so what is read from the file is at
  // once there for REGTELA, and what TELAREG sets is what gets written.
  std::string& area() override { return m_rec.raw; }

  void LIMPATELA() override {
    form().SetText(kCode, "");
    form().SetText(kDescription, "");
  }

  void REGTELA() override {
    form().SetText(kCode, m_rec.codiunid());
    form().SetText(kDescription, m_rec.descric());
  }

  void TELAREG() override {
    m_rec.setCodiunid(screenKey());
    m_rec.setDescric(pad(form().GetText(kDescription), data::UnitRecord::DESCRIC.width));
  }

  // Codes are matched at full field width: "KG" typed becomes "KG" and a space, as it stands on
  // file.
  std::string screenKey() override { return pad(form().GetText(kCode), data::UnitRecord::CODIUNID.width); }

 private:
  data::UnitRecord m_rec;
};

}  // namespace
std::unique_ptr<forms::Program> makeRegister() { return std::make_unique<UnitsProgram>(); }

// Takes the controls from the same setup the program runs on, then adds the ones this code names
// directly.
forms::ControlNames registerControls() {
  forms::ControlNames names = reg::controlsOf(unitsSetup());
  names.insert(names.end(), {kCode, kDescription, frame::kLockPanel});
  return names;
}

}  // namespace vlm::units
