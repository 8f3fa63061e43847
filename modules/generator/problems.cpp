// The problem list of the last run (Lv_Erro), as the writer found the problems, and its print
// under the report form FRESUMO: one heading per sheet and at most 59 problems under it.
#include "common/frame/listing.h"
#include "common/print/fresumo.h"
#include "common/text/text.h"
#include "modules/generator/generator.h"

namespace vlm::generator {
namespace {

namespace mb = forms::mb;

constexpr const char* kTitle = "FRESUMO-Erros Bloco K";
constexpr size_t kTextWidth = 100;
// A heading when the count is past 58 before a row; the heading leaves it at 0.
constexpr int kLastLine = 58;
const std::string kTooManySheets = cp1252("A lista de problemas passa de 9999 folhas !!!");

}  // namespace

void GeneratorProgram::listProblems(const std::vector<std::string>& problems) {
  for (const std::string& text : problems) {
    int row = form().ListAddRow(kProblems);
    form().SetCellText(kProblems, row, 1, pad(text, kTextWidth));
  }
}

void GeneratorProgram::IMPRIMIR() {
  const int rows = form().ListCount(kProblems);
  frame::Listing list({.reportForm = fresumo::kFormName,
                       .recordLength = fresumo::kRecordLength,
                       .time = fresumo::HORA,
                       .sheet = fresumo::FOLHA,
                       .lastLine = kLastLine,
                       .panel = ""});
  auto pass = [&] {
    for (int row = 1; row <= rows; ++row) {
      if (list.add(0) && !list.heading(form(), 0)) return;
      if (!list.counting()) list.put(fresumo::TEXTO, pad(form().GetCellText(kProblems, row, 1), fresumo::TEXTO.width));
      if (!list.write(form(), "DET01")) return;
      list.add(1);
    }
  };
  // Counted first: the sheet number has four digits.
  list.beginCount();
  pass();
  if (!list.beginPrint()) {
    message(kTooManySheets, mb::kWarning);
    return;
  }
  frame::callPrintEntry(form(), {.title = kTitle, .preview = "3"});
  pass();
  if (!list.refused(form(), kTooManySheets)) list.send(form());
}

}  // namespace vlm::generator
