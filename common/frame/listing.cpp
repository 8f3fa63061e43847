/*
 * Runs a listing in two passes over the same calls: heading() and write() are made alike while
 * counting and while printing, and a false return from either ends the pass. A print failure goes
 * through printFailed(), which sets m_failed; refused() reads that flag or the page limit once the
 * passes are over, and nothingPrinted() and send() finish the remaining cases.
 */
#include "common/frame/listing.h"

#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/items/runtime.h"
#include "common/text/text.h"

namespace vlm::frame {

const std::string kPrinting = cp1252("Aguarde, imprimindo...");

namespace {
const std::string kPrintingPage = cp1252("Aguarde, imprimindo folha ");
}  // namespace

void callPrintEntry(forms::Form& form, const PrintRequest& request) {
  std::string& settings = lFormularios();
  // The area is shared by the whole process, so blanking it first keeps an earlier listing's
  // PRTFORM or PREVIEW from reaching this one.
  settings.assign(lform::kSize, ' ');
  putField(settings, lform::RELATORIO.offset, lform::RELATORIO.width, request.title);
  if (!request.prtform.empty()) putField(settings, lform::PRTFORM.offset, lform::PRTFORM.width, request.prtform);
  if (!request.preview.empty()) putField(settings, lform::PREVIEW.offset, lform::PREVIEW.width, request.preview);
  form.CallProgram("99-Lib_Formprt", "99-Lookups.DLL");
}

Listing::Listing(const Setup& setup)
    : ListingFile(setup.recordLength),
      ListingPrint(file, setup.lastLine, setup.startCount),
      m_reportForm(setup.reportForm),
      m_record(setup.recordLength, setup.fill),
      m_time(setup.time),
      m_sheet(setup.sheet),
      m_panel(setup.panel) {
  file.setFormName(m_reportForm);
}

void Listing::beginCount() {
  // The object serves several runs; a failure left over from the last one would make refused()
  // turn this one down.
  m_failed = false;
  ListingPrint::beginCount();
}

void Listing::put(PrintField field, std::string_view value) { putField(m_record, field.offset, field.width, value); }

bool Listing::heading(forms::Form& form, int countAfter, std::initializer_list<std::string_view> groups) {
  if (!headed(countAfter)) return false;
  const std::string t = CurrentTime();
  // "14350912" becomes "14.35".
  put(m_time, t.substr(0, 2) + "." + t.substr(2, 2));
  put(m_sheet, zoned(page(), 4));
  if (!write(form, "CABEC", page() > 1)) return false;
  for (std::string_view group : groups)
    if (!write(form, group)) return false;
  if (!counting() && !m_panel.empty()) {
    form.Caption(m_panel, kPrintingPage + zoned(page(), 4));
    form.Refresh(m_panel);
  }
  return true;
}

bool Listing::write(forms::Form& form, std::string_view group, bool afterPage) {
  Status st = ListingPrint::write(group, m_record, afterPage);
  if (st.ok()) return true;
  printFailed(form, st);
  return false;
}

void Listing::printFailed(forms::Form& form, Status st) {
  m_failed = true;
  discard();
  form.MessageBox("Erro " + st.str() + cp1252(" impressão ") + m_reportForm, forms::mb::kStop);
}

bool Listing::refused(forms::Form& form, std::string_view tooManyPages) {
  // The limit ends a pass silently in heading(), so its message is shown here; a print failure has
  // had its message already, and only the flag is returned.
  if (overLimit()) {
    discard();
    form.MessageBox(tooManyPages, forms::mb::kWarning);
    return true;
  }
  return m_failed;
}

bool Listing::nothingPrinted(forms::Form& form, int style) {
  if (page() > 0) return false;
  discard();
  form.MessageBox(kNoRecords, style);
  return true;
}

void Listing::send(forms::Form& form) {
  Status st = close();
  // A document that fails on closing is dropped like one that fails on a write.
  if (!st.ok()) printFailed(form, st);
}

}  // namespace vlm::frame
