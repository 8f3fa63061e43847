// How a document lies on paper (internal to common/print): the page size and orientation the
// settings ask for (turned to landscape when the form is too wide to read upright), and the
// fixed-pitch font sized so that the form's lines fit a page.
#pragma once

#include <QFont>
#include <QPageLayout>
#include <QString>
#include <string>
#include <string_view>

#include "common/print/print.h"

namespace vlm::print {

// What the layout depends on: the document's form.
struct DocumentShape {
  std::string title;  // Windows-1252
  int pageLines = 66;
  size_t columns = 80;
};

struct Geometry {
  QPageLayout layout;
  QFont font;
  double pitch = 12;  // points from one line to the next
  int stretch = 100;  // the glyphs' width, in percent of the font's own (QFont::setStretch)
};

Geometry geometryFor(const DocumentShape& doc, const PrintSettings& settings);

// Windows-1252 text as a QString.
QString qtext(std::string_view cp1252text);

}  // namespace vlm::print
