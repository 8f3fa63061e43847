// Reading a printed PDF back as text, for tests of the listings: each page's lines in the
// columns they were printed at (pdftotext of poppler-utils, told the document's character pitch).
#pragma once

#include <string>
#include <vector>

namespace vlm::print {

using PdfPage = std::vector<std::string>;  // UTF-8 lines

// The pages of a PDF written by a print file: blank lines dropped, trailing blanks cut, the left
// margin common to a page's lines removed. Empty when the file cannot be read.
std::vector<PdfPage> pdfPages(const std::string& localPath);
// A field of `pdfinfo` ("Page size", "Title", "Pages"), without the surrounding blanks.
std::string pdfInfo(const std::string& localPath, const std::string& key);
// The names of the fonts the PDF embeds, as `pdffonts` lists them.
std::string pdfFonts(const std::string& localPath);
// Every word of the PDF with its box as `pdftotext -bbox` gives it, one a line: the page, then
// xMin yMin xMax yMax in points to a thousandth, then the word.
std::vector<std::string> pdfWordBoxes(const std::string& localPath);

}  // namespace vlm::print
