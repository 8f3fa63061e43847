// Reading FORMPRT.PRT: keyword lines as the print entry writes them, a value quoted or not.
#include "common/print/print.h"
#include "common/records/paths.h"
#include "common/records/seqfiles.h"
#include "common/text/text.h"

namespace vlm {

namespace {

// The value after the keyword: between quotes when it opens with one (inner blanks kept),
// otherwise the text without its surrounding blanks.
std::string valueOf(std::string_view rest, bool& given) {
  rest = ltrim(rest);
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    size_t close = rest.find('"');
    given = true;
    return std::string(rest.substr(0, close));
  }
  std::string v(rtrim(rest));
  given = !v.empty();
  return v;
}

}  // namespace

PrintSettings readPrintSettings() {
  // Only a regular file: a FIFO or a device there would hold the listing forever. The print entry
  // writes a few short lines; a file far larger is none of its, and gives the defaults as a
  // missing one does.
  std::string text;
  if (!(readRegularFile(workFilePath("FORMPRT.PRT"), text, kMaxSettingsBytes).ok())) return PrintSettings{};
  return parsePrintSettings(text);
}

PrintSettings parsePrintSettings(std::string_view text) {
  PrintSettings s;
  struct Key {
    const char* name;
    std::string PrintSettings::*field;
  };
  static const Key keys[] = {
      {"PRTID", &PrintSettings::prtid},
      {"PRTDRV", &PrintSettings::prtdrv},
      {"PRTFORM", &PrintSettings::prtform},
      {"FORMKIND", &PrintSettings::formkind},
      {"FORMSIZE", &PrintSettings::formsize},
      {"PRTDIALG", &PrintSettings::prtdialg},
      {"SETPRTDIALOG", &PrintSettings::setprtdialog},
      {"PREVIEW", &PrintSettings::preview},
      {"FONTFACE", &PrintSettings::fontface},
  };
  for (size_t from = 0; from < text.size();) {
    size_t nl = text.find('\n', from);
    std::string_view line = text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from);
    from = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '*') continue;  // the maker's comment line
    size_t end = line.find_first_of(" \"");
    std::string keyword = upper(line.substr(0, end));
    std::string_view rest = end == std::string_view::npos ? std::string_view() : line.substr(end);
    for (const Key& k : keys) {
      if (keyword != k.name) continue;
      bool given = false;
      std::string v = valueOf(rest, given);
      if (given) s.*k.field = v;
    }
  }
  return s;
}

PrintDestination destinationFor(const PrintSettings& s) {
  if (!isBlank(s.prtdrv)) return PrintDestination::PdfFile;  // the PDF driver was asked by name
  std::string p = upper(trim(s.preview));
  if (p == "1" || p == "Y" || p == "S") return PrintDestination::Preview;
  if (p == "2" || p == "N") return PrintDestination::Printer;
  return PrintDestination::PdfFile;
}

}  // namespace vlm
