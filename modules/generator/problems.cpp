// The problem list of the last run (Lv_Erro), as the writer found the problems, and its print
// under the report form FRESUMO: one heading per sheet and at most 59 problems under it.
#include "common/items/items.h"
#include "common/items/runtime.h"
#include "common/print/print.h"
#include "common/text/text.h"
#include "common/data/fresumo.h"
#include "modules/generator/generator.h"

namespace vlm::generator {
namespace {

namespace mb = forms::mb;

constexpr const char* kTitle = "FRESUMO-Erros Bloco K";
constexpr size_t kTextWidth = 100;
constexpr int kSheetRows = 59;
constexpr int kMaxSheets = 9999;
const std::string kTooManySheets = cp1252("A lista de problemas passa de 9999 folhas !!!");

}  // namespace

void GeneratorProgram::listProblems(const std::vector<std::string>& problems) {
  for (const std::string& text : problems) {
    int row = form().ListAddRow("Lv_Erro");
    form().SetCellText("Lv_Erro", row, 1, pad(text, kTextWidth));
  }
}

void GeneratorProgram::IMPRIMIR() {
  int rows = form().ListCount("Lv_Erro");
  // The sheet number has four digits.
  if (rows > kMaxSheets * kSheetRows) {
    message(kTooManySheets, mb::kWarning);
    return;
  }
  std::string& forms = lFormularios();
  forms.assign(lform::kSize, ' ');
  putField(forms, lform::RELATORIO.offset, lform::RELATORIO.width, kTitle);
  putField(forms, lform::PREVIEW.offset, lform::PREVIEW.width, "3");
  form().CallProgram("99-Lib_Formprt", "99-Lookups.DLL");

  using fresumo::Field;
  std::string record(fresumo::kRecordLength, ' ');
  auto put = [&](Field f, std::string_view v) { putField(record, f.offset, f.width, v); };
  PrintFile print(fresumo::kRecordLength);
  print.setFormName(fresumo::kFormName);
  Status st = print.OpenOutput();
  int sheet = 0;
  int lines = kSheetRows;
  for (int row = 1; row <= rows && st.ok(); ++row) {
    if (lines >= kSheetRows) {
      std::string time = CurrentTime();
      put(fresumo::HORA, time.substr(0, 2) + "." + time.substr(2, 2));
      put(fresumo::FOLHA, zoned(++sheet, 4));
      print.setGroupName("CABEC");
      st = print.PrintLine(record, sheet > 1);
      lines = 0;
      if (!st.ok()) break;
    }
    put(fresumo::TEXTO, pad(form().GetCellText("Lv_Erro", row, 1), fresumo::TEXTO.width));
    print.setGroupName("DET01");
    st = print.PrintLine(record, false);
    ++lines;
  }
  Status closed = print.isOpen() ? print.CloseFile() : Status("00");
  if (st.ok()) st = closed;
  if (!st.ok()) message("Erro " + st.str() + cp1252(" impressão ") + fresumo::kFormName, mb::kStop);
}

}  // namespace vlm::generator
