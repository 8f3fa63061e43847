// Test forms of the form runtime's tests, loaded as the module library "Forms-Test.DLL".
// The programs note the events they receive in the shared item T-EVENTOS ("object:event;").
#include <memory>
#include <string>

#include "common/forms/forms.h"
#include "common/items/items.h"
#include "common/text/text.h"

namespace vlm::formstest {

using forms::Event;

// The item has a fixed width and its trailing blanks are the free space. An entry such as
// "Bt_KEY:KeyDown:13;" overwrites as many blanks as it is long, so the length never changes; one
// that does not fit is left out whole.
void note(const Event& e) {
  std::string& log = sharedItem("T-EVENTOS", 4000);
  std::string entry = e.object + ":" + e.name;
  if (e.name == "KeyDown" || e.name == "KeyPress") entry += ":" + std::to_string(e.key);
  entry += ";";
  size_t used = rtrim(log).size();
  if (used + entry.size() <= log.size()) log.replace(used, entry.size(), entry);
}

// Notes the listed events first and then reacts to them, mostly by writing into Ds_RET, where the
// outcome can be read. The order of the branches matters: the clicks of M_Remover and P01 must be
// tested before the general MenuClick.
class TestForm : public forms::Program {
 public:
  void event(Event& e) override {
    static const char* noted[] = {"FormOpened",   "FormClosed",   "GotFocus",    "LostFocus", "Click",
                                  "MenuBarClick", "MenuClick",    "ComboSelect", "TimerTick", "ItemClick",
                                  "DblClick",     "ToolbarClick", "Change",      "KeyDown",   "KeyPress"};
    for (const char* n : noted)
      if (e.name == n) note(e);
    auto& f = form();
    if (e.name == "FormOpened") {
      m_foco = 'E';
      for (const char* item : {"01-Um", "02-Dois", "03-Três"}) f.ComboAddItem("Cb_TIPO", cp1252(item));
      f.ComboIndex("Cb_TIPO", 1);
    } else if (e.name == "FormKeyPress") {
      // Enter acts as Tab while m_foco is 'E'. On Bt_KEY it is 'T', so the 13 stays and the
      // runtime presses the button.
      if (e.key == 13 && m_foco == 'E') e.key = 9;
    } else if (e.is("Bt_KEY", "GotFocus")) {
      m_foco = 'T';
    } else if (e.is("Bt_KEY", "LostFocus")) {
      m_foco = 'E';
    } else if (e.is("Bt_KEY", "Click")) {
      f.SetText("Ds_RET", "confirmou");
    } else if (e.is("Cm_Tempo", "TimerTick")) {
      // Stopped on its first tick, so the text is written by one tick and not again and again.
      f.TimerEnabled("Cm_Tempo", false);
      f.SetText("Ds_RET", "tempo");
    } else if (e.is("Bt_Filho", "Click")) {
      LLink link;
      // Cleared before the call, so that an old text is not taken for an answer. The child writes
      // "abc" into the same item and this form shows "voltou abc".
      link.blank(llink::TEXTO);
      f.CallProgram("forms-test-filho");
      f.SetText("Ds_RET", "voltou " + std::string(rtrim(link.get(llink::TEXTO))));
      f.SetFocus("Ed_TEXTO");
    } else if (e.is("Bt_Falta", "Click")) {
      // The library does not exist: callProgram() shows its message and returns -1, and the
      // program goes on to the next line.
      f.CallProgram("Nada", "Nao-Existe.DLL");
      f.SetText("Ds_RET", "continuou");
    } else if (e.is("Bt_Pergunta", "Click")) {
      f.SetText("Ds_RET", std::to_string(f.MessageBox(pad(cp1252("Confirma a operação ?"), 120), 36)));
    } else if (e.is("Bt_Arquivo", "Click")) {
      bool chosen = f.OpenFileDialog(m_arquivo, "Abrir", "Arquivos Excel|*.xl*|", 2);
      f.SetText("Ds_RET", chosen ? m_arquivo : "cancelado");
    } else if (e.is("Bt_Planilha", "Click")) {
      f.SetText("Ds_RET", f.SheetOpen("CmExcel", pad(m_arquivo, 200), 1) < 0 ? "falhou" : "aberta");
    } else if (e.is("Bt_Erro", "Click")) {
      f.GetText("Ed_NAOEXISTE");
    } else if (e.name == "ToolbarClick") {
      if (e.index == 1) f.ButtonEnabled(3, !f.ButtonEnabled(3));
      if (e.index == 3) f.SetText("Ds_RET", "salvou");
      if (e.index == 4) f.CloseForm();
    } else if (e.is("Lv_Itens", "ColumnClick")) {
      // A click on the column already sorted swaps the order between 1 and 2; another column
      // starts at 1. Two clicks on a new column therefore give 1, then 2.
      if (f.SortColumn("Lv_Itens") == e.column) {
        f.SortOrder("Lv_Itens", f.SortOrder("Lv_Itens") == 1 ? 2 : 1);
      } else {
        f.SortOrder("Lv_Itens", 1);
        f.SortColumn("Lv_Itens", e.column);
      }
    } else if (e.is("Lv_Itens", "ItemClick")) {
      f.SetText("Ds_RET", "linha " + std::to_string(e.row));
    } else if (e.is("Lv_Itens", "DblClick")) {
      f.SetText("Ds_RET", "duplo " + std::to_string(f.ListSelected("Lv_Itens")));
    } else if (e.is("Lv_Itens", "MouseUp")) {
      f.SetText("Ds_RET",
                "solto " + std::to_string(e.button) + " em " + std::to_string(e.x) + "," + std::to_string(e.y));
      // Button 2 is the right one, as mouseButton() counts them. The position is relative to the
      // list, and without a selected row no menu opens.
      if (e.button == 2 && f.ListSelected("Lv_Itens") > 0) f.PopupMenu("MenuLista", e.x, e.y);
    } else if (e.is("M_Remover", "MenuClick")) {
      // Row 0 means that nothing is selected, and then nothing is removed.
      if (int r = f.ListSelected("Lv_Itens")) f.ListRemoveRow("Lv_Itens", r);
    } else if (e.is("P01", "MenuClick")) {
      f.RunCommand("cmd /c start \"Teste\" \"https://www.exemplo.com.br\"", 3);
    } else if (e.is("Bt_KEY", "MouseMove")) {
      f.MousePointer(99);
      f.CursorName("Mao");
    } else if (e.is("Ds_RET", "MouseMove")) {
      f.MousePointer(0);
    } else if (e.name == "MenuClick") {
      f.SetText("Ds_RET", "menu " + e.object);
    } else if (e.is("Cb_TIPO", "ComboSelect")) {
      f.SetText("Ds_RET", f.ComboItemText("Cb_TIPO", f.ComboIndex("Cb_TIPO")));
    }
  }

 private:
  char m_foco = ' ';
  std::string m_arquivo;
};

class ChildForm : public forms::Program {
 public:
  void event(Event& e) override {
    if (e.name == "FormOpened" || e.name == "FormClosed") note(e);
    if (e.is("Bt_OK", "Click")) {
      // The text is handed over before the form closes; leaving by another way keeps the item as
      // the caller cleared it.
      LLink().set(llink::TEXTO, form().GetText("Ed_NOME"));
      form().CloseForm();
    }
  }
};

}  // namespace vlm::formstest

// C linkage keeps the name unmangled, which is how loadLibrary() finds it with dlsym. The
// factories are only stored here and build a program when they are called later. The ids may be
// called in any case, as TestForm does with "forms-test-filho".
extern "C" void vlm_register_programs() {
  using namespace vlm;
  forms::registerFormProgram("Forms-Test", ":/forms-test/Forms-Test.ui",
                             [] { return std::make_unique<formstest::TestForm>(); });
  forms::registerFormProgram("Forms-Test-Filho", ":/forms-test/Forms-Test-Filho.ui",
                             [] { return std::make_unique<formstest::ChildForm>(); });
}
