// Driving the form runtime without a user: the script driver (common/testing) plays the user's
// actions on the active (topmost) form through these calls and answers the runtime's dialogs
// through a Driver. Under a Driver, form timers do not run on the clock: settle() fires them.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/forms/forms.h"

namespace vlm::forms {

// What the runtime asks of whoever plays the user. All texts Windows-1252.
class Driver {
 public:
  virtual ~Driver() = default;
  // Returns the answer (mb::kYes ...). Called instead of showing a message box.
  virtual int messageBox(const std::string& text, int style) = 0;
  // Called instead of showing the open-file dialog; sets `name` and returns true when a file is chosen.
  virtual bool openFileDialog(std::string& name, const std::string& title, const std::string& filter) = 0;
  virtual void formOpened(const std::string& form) = 0;
  virtual void formClosed(const std::string& form) = 0;
  virtual void formCaption(const std::string& text) = 0;
  // RunCommand never starts anything under a Driver.
  virtual void commandRun(const std::string& commandLine, int windowMode) = 0;
  // An exception escaped a program's event handler (a FormError, or any other).
  virtual void programFailed(const std::string& what) = 0;
};

// nullptr: a user at the screen.
void setDriver(Driver* driver);
Driver* driver();

namespace user {

// A user action that cannot be carried out (no form, unknown or disabled control, row out of range).
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

int openForms();
// The active form's name; throws Failure when none is open.
std::string activeForm();
// The program-side operations of the active form (for C++ steps).
Form& activeFormOperations();

// Fires one enabled timer of the open forms that is not in `fired` yet (and adds it there); false
// when none is left. Its handler may open a modal form, in which case this returns after it closed.
bool fireTimer(std::vector<const void*>& fired);
// Whether `open PROGRAM LIBRARY` would find the program (the library is loaded when named).
bool canOpen(const std::string& program, const std::string& library, std::string* why);
// Closes the active form without waiting for its program (a form whose close does not end).
void forceClose();
// Makes the topmost open form the active window again, where a late window-system event (the
// activation of a called form that closed before its loop ran) left none active.
void activateTopForm();

void type(const std::string& control, const std::string& text);  // focus, select all, type
void clear(const std::string& control);
void click(const std::string& control);
void toolbar(int index);
// Keys: Enter, Tab, Esc, Up, Down, F1..F12.
void key(const std::string& control, const std::string& keyName);
void focus(const std::string& control);
void pick(const std::string& list, int row);
void dblclick(const std::string& list, int row);
void heading(const std::string& list, int column);
void combo(const std::string& control, int item);
void menu(const std::string& item);
// A right click at the control's middle: the focus moves to it, then its MouseUp with button 2.
void rightClick(const std::string& control);
void close();  // as the window's close box
// Moves the mouse over the control (its MouseMove event, no button).
void hover(const std::string& control);
// The active form's mouse pointer (0 default, 99 custom) and the cursor name last given.
std::pair<int, std::string> pointer();
// Saves a picture of the active form's window as PNG; false when it cannot be written.
bool screenshot(const std::string& localPath);

// What a control shows: its text or caption in *text (true), or "on"/"off" for a check box or
// option button (false).
bool show(const std::string& control, std::string* text);
struct ControlState {
  bool visible = false, enabled = false;
};
ControlState state(const std::string& control);
struct ToolbarButton {
  int index;
  std::string caption;
  bool enabled;
};
std::vector<ToolbarButton> buttons();
// Every row of a list view with every column, hidden ones included.
std::vector<std::vector<std::string>> rows(const std::string& list);

}  // namespace user
}  // namespace vlm::forms
