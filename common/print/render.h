// The paper side of the print files (internal to common/print): where the composed pages of a
// document go as each is complete. A PDF is written page by page (our own writer, or Qt's when
// the font cannot be embedded by ours); the preview and the printer need the whole document, so
// their sink keeps the pages and shows or prints them when the document ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/print/layout.h"
#include "common/print/print.h"

namespace vlm::print {

using Page = std::vector<std::string>;  // printed lines, Windows-1252

class PageSink {
 public:
  virtual ~PageSink() = default;
  // "30" when the page could not be written.
  virtual Status page(const Page& lines) = 0;
  // Ends the document and sends it: "00", or "30" when it could not be written.
  virtual Status finish() = 0;
  // Ends the document without sending anything; a PDF begun is removed.
  virtual void discard() = 0;
};

// Where the document really goes: a preview or a printer needs a widget application and a
// person in front of it; unattended runs (VLM_NO_VIEWER, offscreen platforms) write the PDF.
PrintDestination effectiveDestination(PrintDestination asked);

// A PDF written at `localPath`, created at once (nothing when it cannot be created).
std::unique_ptr<PageSink> pdfSink(const DocumentShape& doc, const PrintSettings& settings,
                                  const std::string& localPath);
// Qt's PDF writer, painting page by page: what pdfSink takes when our writer cannot embed the font.
std::unique_ptr<PageSink> qtPdfSink(const DocumentShape& doc, const PrintSettings& settings,
                                    const std::string& localPath);
// The print preview dialog, or the printer (through the print dialog when the settings ask).
std::unique_ptr<PageSink> screenOrPrinterSink(const DocumentShape& doc, const PrintSettings& settings,
                                              PrintDestination dest);
// Asks the desktop to show a PDF written, unless the run is unattended.
void showPdf(const std::string& localPath);

}  // namespace vlm::print
