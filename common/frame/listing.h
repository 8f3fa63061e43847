// The frame of the listings' print runs: the call of the print entry, and a listing's print file
// with its page counter and the steps every listing takes the same way: the heading of each page,
// a group written (a failure said once and the document dropped) and the end of a run (too many
// pages, nothing printed, the document sent). Each listing keeps its own lines: what it reads,
// what a heading and each line count, its texts.
//
//   frame::Listing m_listing{{.reportForm = "F020000", .recordLength = 217, .time = CAB_HORA, .sheet = CAB_FOLHA,
//                             .lastLine = 66}};
//   // ABRAR: frame::callPrintEntry(form(), {.title = "F020000-Listagem de Produtos"});
//   m_listing.beginCount();
//   pass();  // for each line: if (m_listing.add(1)) heading ...; m_listing.write(form(), "DET02")
//   if (m_listing.beginPrint() && m_listing.pagesCounted() > 0) pass();
//   if (!m_listing.refused(form(), kTooManyPages) && !m_listing.nothingPrinted(form(), mb::kInformation))
//     m_listing.send(form());
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/forms/forms.h"
#include "common/print/listing.h"
#include "common/print/print.h"

namespace vlm::frame {

extern const std::string kPrinting;  // "Aguarde, imprimindo..." (the progress panel of a listing's run)

// What a listing hands the print entry: its report id and title, and the settings it chooses
// itself (blank: the entry's default). Windows-1252.
struct PrintRequest {
  std::string_view title;         // L-FORM-RELATORIO: "F020000-Listagem de Produtos"
  std::string_view prtform = {};  // L-FORM-PRTFORM: "LA" for landscape
  std::string_view preview = {};  // L-FORM-PREVIEW: "3" for a PDF file
};
// L-FORMULARIOS set to blanks and the request put in it, then the print entry 99-Lib_Formprt of
// 99-Lookups.DLL, which completes the settings and writes them (FORMPRT.PRT) for the print file
// opened next.
void callPrintEntry(forms::Form& form, const PrintRequest& request);

namespace detail {
// The print file, a base of Listing before the page counter that prints to it.
struct ListingFile {
  explicit ListingFile(size_t recordLength) : file(recordLength) {}
  PrintFile file;
};
}  // namespace detail

class Listing : private detail::ListingFile, private ListingPrint {
 public:
  struct Setup {
    std::string_view reportForm;  // "F020000"
    size_t recordLength;          // of the print record IMPRESSAO
    PrintField time;              // the heading's HH.MM
    PrintField sheet;             // the heading's sheet number, four digits
    int lastLine;                 // ListingPrint: the count a line may reach on a page
    int startCount = 66;          // ListingPrint: the count before the first page
    char fill = ' ';              // the print record's bytes before anything is put in it
    // The panel that says the page being printed ("Aguarde, imprimindo folha 0001"); empty: none.
    std::string_view panel = "Frm_Dsp";
  };
  explicit Listing(const Setup& setup);

  // The page counter (common/print/listing.h).
  using ListingPrint::add;
  using ListingPrint::beginPrint;
  using ListingPrint::counting;
  using ListingPrint::discard;
  using ListingPrint::more;
  using ListingPrint::overLimit;
  using ListingPrint::page;
  using ListingPrint::pagesCounted;
  using ListingPrint::record;
  using ListingPrint::stop;
  // The counting pass of a new run.
  void beginCount();

  // Puts a field of the print record.
  void put(PrintField field, std::string_view value);

  // A page's heading: the next page (false, nothing written, past the limit of pages), the time
  // and the sheet number put, CABEC written (after a page break from the second page on), then
  // `groups`; while printing, the panel says the page. false: the pass cannot go on (the limit,
  // or a print failure, already said).
  bool heading(forms::Form& form, int countAfter, std::initializer_list<std::string_view> groups = {});
  // Writes the print record as `group` (nothing while counting). false after a failure: the
  // document dropped, "Erro NN impressão F020000" shown (style 16), and failed() true.
  bool write(forms::Form& form, std::string_view group, bool afterPage = false);
  bool failed() const { return m_failed; }

  // The end of a run, after its passes. refused(): true when the run prints nothing more: it
  // passed the limit (the document dropped, `tooManyPages` shown as a warning) or a print failed
  // (said already).
  bool refused(forms::Form& form, std::string_view tooManyPages);
  // true when the run printed no page: "Registros inexistentes !!!" shown in `style`.
  bool nothingPrinted(forms::Form& form, int style);
  // The document sent; "Erro NN impressão F020000" when that fails.
  void send(forms::Form& form);

 private:
  void printFailed(forms::Form& form, Status st);

  std::string m_reportForm;
  std::string m_record;
  PrintField m_time, m_sheet;
  std::string m_panel;
  bool m_failed = false;
};

}  // namespace vlm::frame
