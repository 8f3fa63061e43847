// 00-TARNEL: the program of the main menu form Main.MainForm. Its start-up (ABRAR) prepares the
// work folders, the parameters file, the caption and the working date and offers to create the
// missing data files; the menu opens one module at a time (CHAMADA) and "Sair" shows the backup
// notice whose button ends the program.
#pragma once

#include "common/forms/forms.h"
#include "common/records/records.h"

namespace vlm::shell {

class TarnelProgram : public forms::Program {
 public:
  TarnelProgram();
  void event(forms::Event& e) override;
  static forms::ControlNames controls();  // the controls of its form it names

 private:
  void ABRAR();
  void CHAMADA();
  // ABRAR steps 3 to 8: the parameters file; false when the start-up ends there.
  bool openParameters();
  void checkDataFiles();
  void handPointer();

  IndexedFile m_paramtn;
  char m_focusState = ' ';  // "E": Enter acts as Tab (set by the start-up)
  int m_module = 0;
  int m_called = 0;  // CallProgram's result, kept and never looked at
};

}  // namespace vlm::shell
