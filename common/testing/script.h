// The test driver: plays user steps (the tarnel-script language of SCRIPTS.md) against the form
// runtime and returns the transcript. C++ tests mix script text with C++ steps:
//
//   vlm::testing::TempDrive drive;               // fresh VELMOR_DRIVE, removed afterwards
//   vlm::testing::Script s;
//   s.steps("datafolder\nanswer yes\nopen 03-Units 03-Units.DLL");
//   s.step([](vlm::forms::Form& f) { EXPECT_EQ(f.GetText("Ed_CODIUNI"), "KG"); });
//   s.steps("close");
//   auto t = s.play();                           // t.lines: the transcript; t.ok: every step done
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/forms/forms.h"

namespace vlm::testing {

struct Transcript {
  std::vector<std::string> lines;  // UTF-8, without line ends
  bool ok = true;                  // false: an "error" line ended the script
  std::string text() const;        // the lines joined, each ended by "\n"
};

class Script {
 public:
  // Appends the steps of a script text; line numbers in error lines count from the first line
  // of the first text added.
  Script& steps(std::string_view text);
  // A C++ step on the active form (a throw of std::exception fails the script with its text).
  Script& step(std::function<void(forms::Form&)> fn);
  // A C++ step that needs no form (checks of records between steps).
  Script& call(std::function<void()> fn);
  // Plays every step inside the event loop; forms still open at the end are closed, topmost first,
  // as their close box would. Needs VELMOR_DRIVE to name an existing folder.
  Transcript play();

  struct Step {
    int line;
    std::string text;
    std::function<void(forms::Form*)> fn;
  };

 private:
  std::vector<Step> m_steps;
  int m_lines = 0;
};

// Plays a script text; the transcript's lines.
Transcript runScript(std::string_view text);

// A fresh temporary folder as the drive root (VELMOR_DRIVE), removed with everything in it on
// destruction; `withDataFolder` also creates VelmorInformatica/Tarnel/Arquivos in it.
class TempDrive {
 public:
  explicit TempDrive(bool withDataFolder = false);
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  std::string m_previous;
  bool m_hadPrevious = false;
};

// The QApplication of a test process (offscreen), created once.
void ensureTestApplication();

}  // namespace vlm::testing
