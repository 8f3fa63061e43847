// Dialogs and outside programs of the form runtime (message boxes are Runtime::messageBox).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/forms/formwindow.h"

namespace vlm::forms {

// The message box of a style, with the Windows buttons in pt-BR, wide enough for its title.
std::unique_ptr<class QMessageBox> makeMessageBox(QWidget* parent, const QString& title, const QString& text,
                                                  int style);

bool openFileDialog(Form::Impl* form, std::string& name, std::string_view title, std::string_view filter);

// What RunCommand makes of a Windows command line: a web page, the support tool, or nothing.
struct CommandPlan {
  enum Kind { Refused, OpenUrl, SupportTool } kind = Refused;
  std::string target;  // the address to open
};
CommandPlan planCommand(std::string_view commandLine);
void runCommand(std::string_view commandLine, int windowMode);

}  // namespace vlm::forms
