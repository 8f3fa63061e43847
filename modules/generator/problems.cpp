// The problem list of the last run (Lv_Erro), as the writer found the problems, and its print
// under the report form FRESUMO: one heading per sheet and at most 59 problems under it.
#include "common/items/items.h"
#include "common/items/runtime.h"
#include "common/print/listing.h"
#include "common/print/print.h"
#include "common/text/text.h"
#include "common/print/fresumo.h"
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
    int row = form().ListAddRow("Lv_Erro");
    form().SetCellText("Lv_Erro", row, 1, pad(text, kTextWidth));
  }
}

void GeneratorProgram::IMPRIMIR() {
  const int rows = form().ListCount("Lv_Erro");
  std::string record(fresumo::kRecordLength, ' ');
  auto put = [&](PrintField f, std::string_view v) { putField(record, f.offset, f.width, v); };
  PrintFile print(fresumo::kRecordLength);
  print.setFormName(fresumo::kFormName);
  ListingPrint list(print, kLastLine);
  Status st = st::kOk;
  auto pass = [&] {
    for (int row = 1; row <= rows && st.ok(); ++row) {
      if (list.add(0)) {
        if (!list.headed(0)) return;
        std::string time = CurrentTime();
        put(fresumo::HORA, time.substr(0, 2) + "." + time.substr(2, 2));
        put(fresumo::FOLHA, zoned(list.page(), 4));
        st = list.write("CABEC", record, list.page() > 1);
        if (!st.ok()) return;
      }
      if (!list.counting()) put(fresumo::TEXTO, pad(form().GetCellText("Lv_Erro", row, 1), fresumo::TEXTO.width));
      st = list.write("DET01", record);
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

  std::string& forms = lFormularios();
  forms.assign(lform::kSize, ' ');
  putField(forms, lform::RELATORIO.offset, lform::RELATORIO.width, kTitle);
  putField(forms, lform::PREVIEW.offset, lform::PREVIEW.width, "3");
  form().CallProgram("99-Lib_Formprt", "99-Lookups.DLL");
  pass();
  if (st.ok()) st = list.close();
  else list.discard();
  if (!st.ok()) message("Erro " + st.str() + cp1252(" impressão ") + fresumo::kFormName, mb::kStop);
}

}  // namespace vlm::generator
