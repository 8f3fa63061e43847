#include "shell/tarnel.h"

#include <algorithm>
#include <array>
#include <memory>

#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/forms/app.h"
#include "common/items/items.h"
#include "common/items/runtime.h"
#include "common/text/numbers.h"
#include "common/text/text.h"
#include "shell/site.h"

namespace vlm::shell {
namespace {

struct Module {
  const char* program;
  const char* library;
};

// CHAMADA's table: entry Pnn opens module nn.
constexpr std::array<Module, 9> kModules{{
    {"01-Settings", "01-Settings.DLL"},
    {"02-Items", "02-Items.DLL"},
    {"03-Units", "03-Units.DLL"},
    {"04-Recipes", "04-Recipes.DLL"},
    {"05-Entities", "05-Entities.DLL"},
    {"06-Postings", "06-Postings.DLL"},
    {"07-Consumption", "07-Consumption.DLL"},
    {"08-Stocktake", "08-Stocktake.DLL"},
    {"09-Generator", "09-Generator.DLL"},
}};

constexpr const char* kCaptionLabel = " Empresa: ";
constexpr size_t kMessageWidth = 120;

// The controls of Main.MainForm that the program names.
constexpr const char* kStartTimer = "Cm_Inicio";
constexpr const char* kExitPanel = "Frm_Sair";  // the backup notice shown at "Sair"
constexpr const char* kMenuBar = "MENU";
constexpr const char* kExitItem = "Sair";
constexpr const char* kRemoteItem = "Menu5";
constexpr const char* kSiteLink = "Bt_Link";
constexpr const char* kMakerLink = "Bt_Link1";
constexpr const char* kBackground = "Cm_Fundo";
constexpr const char* kExitButton = "Bt_Atualiza2";
constexpr const char* kSystemDate = "Ed_DTSIS";
// Menu item Pnn opens module nn.
constexpr std::array<const char*, 9> kModuleItems{"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08", "P09"};
static_assert(kModuleItems.size() == kModules.size());

}  // namespace

TarnelProgram::TarnelProgram() : m_paramtn(files::PARAMTN()) {}

void TarnelProgram::event(forms::Event& e) {
  forms::Form& f = form();
  if (e.is(kStartTimer, "TimerTick")) {
    f.TimerEnabled(kStartTimer, false);
    m_focusState = 'E';
    ABRAR();
  } else if (e.object == f.name()) {
    if (e.name == "FormKeyPress") {
      if (e.key == 13 && m_focusState == 'E') e.key = 9;
    } else if (e.name == "FormClosed") {
      if (!f.Visible(kExitPanel)) f.Visible(kExitPanel, true);
      if (m_paramtn.isOpen()) m_paramtn.CloseFile();
    }
  } else if (e.is(kMenuBar, "MenuBarClick")) {
    f.Visible(kExitPanel, false);
    f.Refresh();
  } else if (e.name == "MenuClick") {
    if (auto item = std::find(kModuleItems.begin(), kModuleItems.end(), e.object); item != kModuleItems.end()) {
      m_module = int(item - kModuleItems.begin()) + 1;
      CHAMADA();
    } else if (e.object == kExitItem) {
      f.Visible(kExitPanel, true);
    } else if (e.object == kRemoteItem) {
      f.RunCommand("cmd /c Remota.exe", 0);
    }
  } else if (e.is(kSiteLink, "Click")) {
    f.RunCommand(std::string("C:\\Arquivos de Programas\\Internet Explorer\\IEXPLORE.EXE ") + site::kHost, 3);
  } else if (e.is(kMakerLink, "Click")) {
    f.RunCommand("cmd /c start \"" + cp1252(site::kMakerTitle) + "\" \"" + site::kAddress + "\"");
  } else if (e.is(kSiteLink, "MouseMove") || e.is(kMakerLink, "MouseMove")) {
    handPointer();
  } else if (e.is(kBackground, "MouseMove")) {
    f.MousePointer(0);
  } else if (e.is(kExitButton, "Click")) {
    f.CloseForm();
  }
}

void TarnelProgram::handPointer() {
  form().MousePointer(99);
  form().CursorName("Mao");
}

void TarnelProgram::CHAMADA() {
  if (m_module < 1 || m_module > int(kModules.size())) return;
  const Module& m = kModules[size_t(m_module - 1)];
  m_called = form().CallProgram(m.program, m.library);
}

void TarnelProgram::ABRAR() {
  if (!openParameters()) return;
  checkDataFiles();
}

bool TarnelProgram::openParameters() {
  forms::Form& f = form();
  for (bool created = false;;) {
    CreateFolder("C:\\VelmorInformatica");
    CreateFolder("C:\\VelmorInformatica\\Temp");
    f.PanelLeft(kExitPanel, 19);
    f.PanelTop(kExitPanel, 45);
    Status st = m_paramtn.OpenUpdate();
    if (st.ok()) break;
    if (st.missing() && !created) {
      // A new parameters file starts with the default record; the next open tells whether that worked.
      m_paramtn.CloseFile();
      if (m_paramtn.OpenOutput().ok()) static_cast<void>(m_paramtn.WriteRecord(data::ParamRecord::defaults().raw));
      m_paramtn.CloseFile();
      created = true;
      continue;
    }
    f.MessageBox("Erro " + st.str() + " na abertura do arquivo PARAMTN.VLM !!!", forms::mb::kInformation);
    f.CloseForm();
    return false;
  }

  data::ParamRecord prm = data::ParamRecord::key();
  Status read = m_paramtn.ReadByKey(prm.raw);
  if (read.locked()) {
    f.MessageBox(cp1252("Arquivo de Parâmetros sendo acessado !!!"), forms::mb::kInformation);
    m_paramtn.CloseFile();
    f.CloseForm();
    return false;
  }

  LLink link;
  link.blank(llink::TEXTO);
  link.set(llink::TEXTO, kCaptionLabel + prm.razasoc());
  f.FormCaption(link.get(llink::TEXTO));

  link.set(llink::DATA1, f.GetDate(kSystemDate));
  // Only a record that was read is rewritten: without record 1 there is nothing to keep the date in.
  if (read.ok() && zonedValue(link.get(llink::DATA1)) != zonedValue(prm.datasis())) {
    prm.setDatasis(link.get(llink::DATA1));
    // A date that cannot be stored leaves the last one; the listings print it, nothing else needs it.
    static_cast<void>(m_paramtn.RewriteRecord(prm.raw));
  }
  m_paramtn.CloseFile();
  return true;
}

void TarnelProgram::checkDataFiles() {
  forms::Form& f = form();
  LLink link;
  for (FileDef def :
       {files::PRODUTN(), files::ESTRUTN(), files::INVENTN(), files::MOVIMTN(), files::PARTITN(), files::UNIDATN()}) {
    IndexedFile file(def);
    Status st = file.OpenInput();
    link.blank(llink::TEXTO);
    link.set(llink::TEXTO, def.assignName + ".VLM");
    bool create = false;
    if (st.missing()) {
      std::string text = "Arquivo " + std::string(firstWord(link.get(llink::TEXTO))) +
                         cp1252(" inexistente. Deseja criar o arquivo ?");
      if (text.size() > kMessageWidth) text.resize(kMessageWidth);
      create = f.MessageBox(text, forms::mb::kYesNo) == forms::mb::kYes;
    }
    if (create) {
      file.CloseFile();
      // A file that could not be made is said missing by the module that opens it.
      static_cast<void>(file.OpenOutput());
    }
    file.CloseFile();
  }
}

forms::ControlNames TarnelProgram::controls() {
  forms::ControlNames names{kStartTimer, kExitPanel, kMenuBar,    kExitItem,   kRemoteItem,
                            kSiteLink,   kMakerLink, kBackground, kExitButton, kSystemDate};
  names.insert(names.end(), kModuleItems.begin(), kModuleItems.end());
  return names;
}

}  // namespace vlm::shell

extern "C" void vlm_register_programs() {
  vlm::forms::registerFormProgram(
      vlm::forms::kShellProgram, ":/shell/Main.MainForm.ui",
      [] { return std::make_unique<vlm::shell::TarnelProgram>(); }, vlm::shell::TarnelProgram::controls());
}
