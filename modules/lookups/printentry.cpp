// 99-Lib_Formprt: completes the print settings a listing left in L-FORMULARIOS with their
// defaults, writes them as keyword lines to FORMPRT.PRT in the work folder (read by the print file
// the listing opens next) and closes at once. It asks nothing and shows nothing.
#include <cstdio>
#include <vector>

#include "common/items/items.h"
#include "common/items/runtime.h"
#include "common/records/paths.h"
#include "common/records/seqfiles.h"
#include "common/text/text.h"
#include "modules/lookups/programs.h"

namespace vlm::lookups {
namespace {

constexpr size_t kRecordWidth = 80;
constexpr const char* kSettingsFile = "C:\\VelmorInformatica\\Temp\\FORMPRT.PRT";

// A blank setting takes its default; a setting holding anything but spaces is kept as it is.
void completeSettings(std::string& item) {
  const struct {
    llink::Field field;
    const char* value;
  } defaults[] = {
      {lform::PRTFORM, "PO"},     {lform::FORMKIND, "C"}, {lform::FORMSIZE, "A4"},          {lform::PRTDIALG, "Y"},
      {lform::SETPRTDIALOG, "3"}, {lform::PREVIEW, "3"},  {lform::FONTFACE, "Courier New"},
  };
  for (const auto& d : defaults)
    if (isBlank(getField(item, d.field.offset, d.field.width))) putField(item, d.field.offset, d.field.width, d.value);
}

std::string_view field(std::string_view item, llink::Field f) { return getField(item, f.offset, f.width); }

// The title and the font name end at their first two blanks in a row (single blanks stay).
std::string_view upToDoubleBlank(std::string_view text) { return text.substr(0, text.find("  ")); }

// Keyword padded to column 13, then the value as given (a quoted value opens in column 14).
std::string line(std::string_view keyword, std::string_view value) {
  return pad(pad(keyword, 13) + std::string(value), kRecordWidth);
}
std::string quoted(std::string_view keyword, std::string_view value) {
  return line(keyword, "\"" + std::string(value) + "\"");
}
// An unquoted value starts in column 15, at its full width.
std::string plain(std::string_view keyword, std::string_view value) { return line(keyword, " " + std::string(value)); }

std::vector<std::string> settingsLines(std::string_view item) {
  std::vector<std::string> lines;
  lines.push_back(pad(cp1252("* Velmor Informática Ltda"), kRecordWidth));
  lines.push_back(quoted("PRTID", upToDoubleBlank(field(item, lform::RELATORIO))));
  if (field(item, lform::PDF) != " ") lines.push_back(quoted("PRTDRV", "PDFCREATOR"));
  lines.push_back(quoted("PRTFORM", field(item, lform::PRTFORM)));
  lines.push_back(plain("FORMKIND", field(item, lform::FORMKIND)));
  lines.push_back(plain("FORMSIZE", field(item, lform::FORMSIZE)));
  lines.push_back(plain("PRTDIALG", field(item, lform::PRTDIALG)));
  lines.push_back(plain("SETPRTDIALOG", field(item, lform::SETPRTDIALOG)));
  lines.push_back(plain("PREVIEW", field(item, lform::PREVIEW)));
  lines.push_back(quoted("FONTFACE", upToDoubleBlank(field(item, lform::FONTFACE))));
  return lines;
}

class PrintEntry : public forms::Program {
 public:
  void event(forms::Event& e) override {
    if (!e.is(form().name(), "FormOpened")) return;
    std::string& item = lFormularios();
    completeSettings(item);
    // The work folder is made at every start of the system; making it here too keeps a listing
    // from printing with the settings of an earlier run when it has gone.
    CreateFolder("C:\\VelmorInformatica");
    CreateFolder(kWorkFolder);
    LineFile out(kSettingsFile);
    bool written = out.OpenOutput().ok();
    if (written) {
      for (const std::string& l : settingsLines(item)) written = written && out.WriteLine(l).ok();
      written = out.CloseFile().ok() && written;
    }
    // An earlier run's settings, or half of these, would pass for these: without the file the
    // listing takes the defaults.
    if (!written) std::remove(localPath(kSettingsFile).c_str());
    form().CloseForm();
  }
};

}  // namespace

std::unique_ptr<forms::Program> makePrintEntry() { return std::make_unique<PrintEntry>(); }

}  // namespace vlm::lookups
