// Print files of the listings: a program writes its whole print record as a line group of a
// report form; the runtime lays the groups out on fixed-pitch pages and sends the document where
// the print settings (FORMPRT.PRT in the work folder) say: a PDF file, the print preview or a printer.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/records/status.h"

namespace vlm {

// A field of a print record: `width` bytes from `offset`.
struct PrintField {
  size_t offset, width;
};

// One piece of a printed line, placed at a column (from 0): a literal text, `width` bytes of
// the print record from `offset`, or the document's title.
struct PrintPiece {
  size_t column = 0;
  std::string text;  // literal, Windows-1252; used when width is 0
  size_t offset = 0;
  size_t width = 0;
  bool title = false;

  static PrintPiece literal(size_t column, std::string_view cp1252text);
  static PrintPiece field(size_t column, size_t offset, size_t width);
  // The title the print entry gave the report (PRTID) after its report id and "-": "Erros Bloco K"
  // of "FRESUMO-Erros Bloco K", for a form that serves reports of several titles.
  static PrintPiece documentTitle(size_t column);
};

using PrintedLine = std::vector<PrintPiece>;  // no piece: a blank line

struct LineGroup {
  std::string name;  // "CABEC", "DET01" ...
  std::vector<PrintedLine> lines;
};

struct ReportForm {
  std::string name;  // "F020000"
  std::vector<LineGroup> groups;
  int pageLines = 66;  // printed lines a page holds; the font is sized so they fit
  size_t columns = 0;  // width of a line in characters; 0: the widest line of the groups
};

// Registers a report form under its name (case-insensitive); a form of the same name is replaced.
void registerReportForm(ReportForm form);
// The form of that name (trailing blanks ignored), or nullptr.
const ReportForm* findReportForm(std::string_view name);

// The settings of FORMPRT.PRT, as the print entry writes them.
struct PrintSettings {
  std::string prtid;           // report id and title
  std::string prtdrv;          // "PDFCREATOR" when a PDF was asked for
  std::string prtform = "PO";  // "PO" portrait, "LA" landscape
  std::string formkind = "C";
  std::string formsize = "A4";  // A4, A3, A5, LETTER, LEGAL
  std::string prtdialg = "Y";   // "Y": the print dialog comes before a printer
  std::string setprtdialog = "3";
  std::string preview = "3";  // "1" preview, "2" printer, anything else a PDF file
  std::string fontface = "Courier New";
};

// Reads "C:\VelmorInformatica\Temp\FORMPRT.PRT"; a missing file, one of more than kMaxSettingsBytes,
// or a keyword it lacks, gives the defaults above. Values are Windows-1252 as in the file.
PrintSettings readPrintSettings();
inline constexpr size_t kMaxSettingsBytes = 64 << 10;  // the print entry writes a few hundred
// The settings of that file's text (what readPrintSettings reads it with).
PrintSettings parsePrintSettings(std::string_view text);

enum class PrintDestination { PdfFile, Preview, Printer };
PrintDestination destinationFor(const PrintSettings& settings);

// The print file IMPRESSAO. The program keeps the report form name and the group name in the
// file's two 8-character items and writes the whole record with PrintLine, after one line or
// after a page break. A form or group that is not registered, or a record of another length than
// the file's, is a programming error (throws std::logic_error).
class PrintFile {
 public:
  explicit PrintFile(size_t recordLength);
  ~PrintFile();  // an open file is closed, so the pages printed are not lost
  PrintFile(const PrintFile&) = delete;
  PrintFile& operator=(const PrintFile&) = delete;

  void setFormName(std::string_view name);
  void setGroupName(std::string_view name);
  const std::string& formName() const;
  const std::string& groupName() const;

  // Starts a document of the current form with the settings FORMPRT.PRT holds now.
  // "41" already open; "30" the PDF cannot be created in the work folder.
  [[nodiscard]] Status OpenOutput();
  // Prints the current group from the record. A group that no longer fits on the page, or a page
  // break asked on a page that holds lines, starts a new page; a full page is sent on at once, so
  // a PDF takes no more memory than a page. "48" when the file is not open; "30" when a page
  // could not be written (the document then fails as a whole).
  [[nodiscard]] Status PrintLine(std::string_view record, bool afterPage = false);
  // Ends the document and sends it. A document without a line sends nothing. "42" not open;
  // "30" the PDF could not be written (a line that could not be written is also reported by
  // PrintLine); nothing of a PDF that failed is left in the work folder.
  [[nodiscard]] Status CloseFile();
  // Ends the document without sending it (a run refused or stopped by a failure): nothing is
  // printed and no part of the PDF is left. "42" not open.
  Status DiscardOutput();

  bool isOpen() const;
  int pageCount() const;  // pages of the current (or last) document
  // Where the current or last document goes, and the local path of its PDF file (set for the
  // PDF destination: "C:\VelmorInformatica\Temp\" + form name + ".PDF").
  PrintDestination destination() const;
  const std::string& pdfPath() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vlm
