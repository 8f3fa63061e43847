// The paper side of the print files (internal to common/print): lays the composed pages of a
// document on the page size, orientation and font that the settings and the form's width call for,
// and sends them to a PDF file, the print preview or a printer.
#pragma once

#include <string>
#include <vector>

#include "common/print/print.h"

namespace vlm::print {

struct Document {
  std::string title;  // Windows-1252
  std::vector<std::vector<std::string>> pages;  // printed lines of each page, Windows-1252
  int pageLines = 66;
  size_t columns = 80;
};

// Where the document really goes: a preview or a printer needs a widget application and a
// person in front of it; unattended runs (VLM_NO_VIEWER, offscreen platforms) write the PDF.
PrintDestination effectiveDestination(PrintDestination asked);

// Writes the PDF to `localPath`: "00", or "30" when it could not be written.
Status writePdf(const Document& doc, const PrintSettings& settings, const std::string& localPath);
// Asks the desktop to show a PDF written, unless the run is unattended.
void showPdf(const std::string& localPath);
// The print preview dialog, or the printer (through the print dialog when the settings ask).
Status sendToScreenOrPrinter(const Document& doc, const PrintSettings& settings, PrintDestination dest);

}  // namespace vlm::print
