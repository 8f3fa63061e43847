// Starting the form runtime: the executable's main, the plug-in folder and the opening of a
// program's form without a calling form (the shell's main form, the script driver's `open`).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vlm::forms {

// The shell: program "00-Tarnel" with its form "Main.MainForm", in the library "00-Tarnel.DLL"
// (00-Tarnel.so in the plug-in folder). The script driver's `start` opens it the same way.
inline constexpr const char* kShellProgram = "00-Tarnel";
inline constexpr const char* kShellLibrary = "00-Tarnel.DLL";

// Creates the application (pt-BR translations of Qt's own texts, fonts) unless one exists.
void ensureApplication(int& argc, char** argv);

// The executable's whole main: loads `library`, opens `program`'s form as the main window and runs
// the event loop until it closes; returns the exit code.
int runMain(int& argc, char** argv, std::string_view program, std::string_view library);

// Opens a program's form (modal over the active form, if any) and returns after its FormClosed;
// -1 when the library or program cannot be loaded (reported in a message box).
int CallProgram(std::string_view program, std::string_view library = "");
// As CallProgram, as the application's main window (not modal).
int OpenMainProgram(std::string_view program, std::string_view library);

// Loads a module library ("01-Settings.DLL" names 01-Settings.so, matched without regard to case)
// once and runs its vlm_register_programs; false when it cannot be loaded (reason in *error).
bool loadLibrary(std::string_view library, std::string* error = nullptr);

// VLM_PLUGIN_DIR, or the folder of the running executable.
std::string pluginDir();

// What the shell's start does: by default OpenMainProgram(kShellProgram, kShellLibrary). The shell
// library may register its own (the script driver's `start` runs it, after loading kShellLibrary).
void setShellStart(std::function<void()> start);
void startShell();

}  // namespace vlm::forms
