// Run-time services of the program runtime: programs called by name that keep state
// (CancelByName), the time of day, today's date (settable by tests) and folder creation.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vlm {

// A program without a form, called by name (VLMLIB). `reset` returns it to its initial state.
void registerProgram(std::string_view name, std::function<void()> entry, std::function<void()> reset);
// Runs the program of that name (case-insensitive); false when no such program is registered.
bool callByName(std::string_view name);
// The next call of that program starts from its initial state. Unknown names are ignored.
void CancelByName(std::string_view name);

// Eight digits HHMMSSss.
std::string CurrentTime();
// Today as DDMMYYYY: the clock's date, or the date set by setToday (tests, the script driver).
std::string today();
// Takes DDMMYYYY; an empty text returns to the clock.
void setToday(std::string_view ddmmyyyy);

// Creates the folder of a system path ("C:\VelmorInformatica\Temp"); an existing folder is no error.
bool CreateFolder(std::string_view path);

}  // namespace vlm
