/*
 * Stores imported records, tallies the fate of each row and drives the buttons of the spreadsheet
 * import forms. A click on Confirmar runs the module's CARREGA, which works between startLoad and
 * endLoad; Importar runs its IMPORTA, which counts statuses in an ImportTally, commits and
 * finishes with endImport. The set of kept row numbers links these steps: commit adds the rows it
 * lost, and endImport removes the others from the list. Rows past the load's limit are remembered
 * in the form until the next load or Voltar, so every import of that list can refuse them.
 */
#include "common/frame/importing.h"

#include <algorithm>

#include "common/text/text.h"

namespace vlm::frame {

// The status returned is that of the last operation tried. A write refused as duplicate and a
// rewrite answering "00" count as one stored row.
Status addOrReplace(IndexedFile& file, const std::string& record) {
  Status st = file.WriteRecord(record);
  if (st.duplicate()) st = file.RewriteRecord(record);
  return st;
}

void ImportTally::count(Status st, int row, bool changed) {
  if (st.ok()) {
    ++m_stored;
    // Only changed rows can be lost by a failing commit, so only they are remembered, in the order
    // stored.
    if (changed) m_storedRows.push_back(row);
  } else if (st.locked()) {
    ++m_locked;
  } else {
    ++m_failed;
    // One status is kept for all failures, the latest, and the closing message shows it for the
    // whole count.
    m_failure = st;
  }
}

// Moves the rows lost by a failed commit from stored to failed. With stored rows 4, 7, 9 and two
// lost changes, the loop starts at index 1, so 7 and 9 join `kept`, m_stored drops by 2 and
// m_failed rises by 2.
void ImportTally::commit(IndexedFile& file, std::set<int>& kept) {
  const Status st = file.Commit();
  if (!st.ok()) {
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
    // number. The limit to the list's size keeps the start index below from wrapping.
    const size_t lost = std::min(m_storedRows.size(), static_cast<size_t>(std::max(file.lostChanges(), 0)));
    for (size_t i = m_storedRows.size() - lost; i < m_storedRows.size(); ++i) kept.insert(m_storedRows[i]);
    m_stored -= static_cast<int>(lost);
    m_failed += static_cast<int>(lost);
    m_failure = st;
  }
  // Cleared after success and failure alike, so a later commit can take back only rows stored
  // since this one.
  m_storedRows.clear();
}

int ImportTally::notStored() const {
  int n = m_locked + m_failed;
  for (const auto& [reason, rows] : m_refused) n += rows;
  return n;
}

std::string ImportTally::shortfall(const TallyWords& words) const {
  std::string reasons;
  auto add = [&](int n, const std::string& why) {
    // Reasons without rows are left out, so locks and failures can be added below without a test.
    if (n == 0) return;
    if (!reasons.empty()) reasons += ", ";
    reasons += std::to_string(n) + " " + why;
  };
  for (std::string_view reason : words.reasons) {
    auto it = m_refused.find(std::string(reason));
    if (it != m_refused.end()) add(it->second, cp1252(reason));
  }
  // What the declared reasons did not cover follows in the map's text order, so no refused row is
  // missing from the list that explains the total.
  for (const auto& [reason, rows] : m_refused)
    if (std::find(words.reasons.begin(), words.reasons.end(), reason) == words.reasons.end()) add(rows, cp1252(reason));
  add(m_locked, cp1252(words.lockedWhy));
  add(m_failed, cp1252("com erro ") + m_failure.str() + cp1252(" na gravação de ") + std::string(words.fileName));
  return cp1252(words.done) + ": " + std::to_string(m_stored) + ". " + cp1252(words.notDone) + ": " +
         std::to_string(notStored()) + " (" + reasons + ") !!!";
}

std::string ImportTally::message(std::string_view success, const TallyWords& words) const {
  return complete() ? cp1252(success) : shortfall(words);
}

// Removes from the last row up, because each removal renumbers the rows below it. With four rows
// and `kept` {2}, rows 4, 3 and 1 go, and the old row 2 becomes row 1; the numbers in `kept` are
// then out of date.
void keepOnlyRows(forms::Form& form, std::string_view list, const std::set<int>& kept) {
  if (kept.empty()) {
    form.ListClear(list);
    return;
  }
  for (int row = form.ListCount(list); row >= 1; --row)
    if (!kept.count(row)) form.ListRemoveRow(list, row);
}

forms::ControlNames SheetImportProgram::controlsOf(const SheetImportSetup& setup) {
  forms::ControlNames names = {setup.list, kSheet, kFileName,     kChoose,      kLoad,       kImport,
                               kBack,      kExit,  kFormatButton, kFormatPanel, kFormatBack, kProgressPanel};
  // The error controls are asked for only when the setup says that the form has them; the other
  // methods test the same flag before touching them.
  if (setup.errorPanel) names.insert(names.end(), {kErrorPanel, kErrorBack, kErrorList});
  return names;
}

SheetImportProgram::SheetImportProgram(SheetImportSetup setup) : m_setup(std::move(setup)) {
  trackFocus({kLoad, kExit, kImport, kBack});
}

void SheetImportProgram::handle(forms::Event& e) {
  // Focus on the choice button forgets the earlier file, both in the box and in m_fileName, so a
  // cancelled dialog leaves no file to load.
  if (e.is(kChoose, "GotFocus")) {
    form().SetText(kFileName, "");
    m_fileName.clear();
  }
  if (e.name != "Click") return;
  if (e.object == kChoose) {
    chooseFile();
  } else if (e.object == kLoad) {
    CARREGA();
  } else if (e.object == kImport) {
    IMPORTA();
  } else if (e.object == kBack) {
    importButtons(false);
    form().ListClear(m_setup.list);
    // The count belongs to the list just cleared and must not be refused in a later import.
    m_leftOut = 0;
  } else if (e.object == kExit) {
    form().CloseForm();
  } else if (e.object == kFormatButton) {
    if (m_setup.errorPanel) form().Visible(kErrorPanel, false);
    form().Visible(kFormatPanel, true);
  } else if (e.object == kFormatBack) {
    form().Visible(kFormatPanel, false);
  } else if (e.object == kErrorBack && m_setup.errorPanel) {
    form().Visible(kErrorPanel, false);
  }
}

void SheetImportProgram::chooseFile() {
  if (m_setup.errorPanel) form().Visible(kErrorPanel, false);
  if (!form().OpenFileDialog(m_dialogName, "Abrir", "Arquivos Excel|*.xl*|", 2)) return;
  form().SetText(kFileName, m_dialogName);
  m_fileName = m_dialogName;
}

void SheetImportProgram::importButtons(bool on) {
  // The focus leaves a button before it is disabled, so that it does not pass on round to "..."
  // (whose focus blanks the chosen file).
  if (!on) {
    const std::string focus = form().GetFocus();
    if (focus == kImport || focus == kBack) form().SetFocus(m_setup.list);
  }
  form().Enabled(kImport, on);
  form().Enabled(kBack, on);
}

// The list, the error list and the left-out count are reset only after the workbook has opened, so
// a failed start leaves the earlier list as it was.
bool SheetImportProgram::startLoad(std::string_view progress) {
  if (m_setup.errorPanel) form().Visible(kErrorPanel, false);
  if (isBlank(form().GetText(kFileName)) || isBlank(m_fileName)) return false;
  if (!openWorkbook(form(), kSheet, m_fileName, m_setup.tellUnreadable)) return false;
  showProgress(form(), progress);
  form().ListClear(m_setup.list);
  if (m_setup.errorPanel) form().ListClear(kErrorList);
  m_leftOut = 0;
  return true;
}

void SheetImportProgram::countRowsLeftOut(int lastRow, const std::function<bool(const std::string&)>& ends) {
  m_lastRow = lastRow;
  m_leftOut = 0;
  // With lastRow 5 and data down to row 8, rows 6, 7 and 8 are counted and row 9 ends the loop.
  // `ends` must accept the cell after the data, or the loop does not stop.
  for (int row = lastRow + 1; !ends(form().SheetCell(kSheet, row, 1)); ++row) ++m_leftOut;
}

void SheetImportProgram::refuseRowsLeftOut(ImportTally& tally) const {
  // Entered as a refusal, the count makes complete() false even when every listed row was stored.
  if (m_leftOut > 0) tally.refuse("além da linha " + std::to_string(m_lastRow), m_leftOut);
}

void SheetImportProgram::endLoad(bool listed, std::string_view nothingFound) {
  hideProgress(form());
  importButtons(listed);
  if (!listed) {
    message(nothingFound, forms::mb::kWarning);
  } else if (m_setup.errorPanel && form().ListCount(kErrorList) != 0) {
    form().Visible(kErrorPanel, true);
  }
  // Told even when nothing was listed, since the rows past the limit may be the only ones with
  // data.
  if (m_leftOut > 0)
    message(cp1252("Linhas da planilha além da linha ") + std::to_string(m_lastRow) +
                cp1252(" que NÃO serão importadas: ") + std::to_string(m_leftOut) + " !!!",
            forms::mb::kWarning);
}

void SheetImportProgram::endImport(const std::string& text, int style, const std::set<int>& kept) {
  message(text, style);
  // `kept` must hold the row numbers of the list as imported, because the rows are removed only
  // here.
  keepOnlyRows(form(), m_setup.list, kept);
  if (kept.empty()) importButtons(false);
}

}  // namespace vlm::frame
