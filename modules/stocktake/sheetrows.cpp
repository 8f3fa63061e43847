/*
 * Turns the text cells of one workbook row into inventory fields, stopping at the first check that
 * fails. It also edits a unit value into the text that readInventoryRow later reads back through
 * valueOfEdited.
 */
#include "modules/stocktake/sheetrows.h"

#include "common/data/inventoryrecord.h"
#include "common/text/text.h"
#include "modules/stocktake/stocktake.h"

namespace vlm::stocktake {
namespace {

constexpr Scaled kLimit = Scaled{10'000'000} * kScale;

// A whole number typed or shown in a cell ("3", "03", "2024"), or nothing.
std::optional<int64_t> whole(std::string_view text) {
  // Scaled counts ten-thousandths: "03" parses to 30000 and gives 3, while two and a half is
  // 25000, leaves 5000 over and gives nothing.
  std::optional<Scaled> v = parseNumber(text);
  if (!v || *v % kScale != 0) return std::nullopt;
  return *v / kScale;
}

// A text that must fit its field whole: what stands after `width` characters is blank.
bool fits(std::string_view text, size_t width) { return rtrim(text).size() <= width; }

}  // namespace

InventoryRow readInventoryRow(const std::array<std::string, 8>& c) {
  InventoryRow r;
  std::optional<int64_t> mes = whole(c[0]), ano = whole(c[1]), tipo = whole(c[6]);
  // A blank quantity counts as zero; a text that is no number leaves qty empty and is refused
  // below.
  std::optional<Scaled> qty = isBlank(c[4]) ? Scaled{0} : parseNumber(c[4]);
  if (isBlank(c[2])) {
    r.problem = "sem código";
  } else if (!fits(c[2], data::InventoryRecord::CODIPRO.width)) {
    r.problem = "com código de mais de 20 caracteres";
    r.codeTooLong = true;
  } else if (!mes || *mes < 1 || *mes > 12 || !ano || *ano < 1000 || *ano > 9999) {
    r.problem = "com mês ou ano inválido";
  } else if (!tipo || *tipo < 0 || *tipo > 2) {
    r.problem = "com tipo de estoque inválido";
  } else if (!qty || *qty < 0 || *qty >= kLimit) {
    r.problem = "com quantidade inválida";
  } else if (!fits(c[7], data::InventoryRecord::CODPART.width)) {
    r.problem = "com proprietário de mais de 20 caracteres";
  }
  // Past this return the optionals are known to hold values; a refused row keeps its default
  // fields.
  if (!r.problem.empty()) return r;
  r.mes = *mes;
  r.ano = *ano;
  r.tipo = std::to_string(*tipo);
  r.codipro = pad(c[2], data::InventoryRecord::CODIPRO.width);
  r.codpart = pad(c[7], data::InventoryRecord::CODPART.width);
  r.quantid = *qty / (kScale / 1000);
  r.valouni = valueOfEdited(c[5]);
  return r;
}

std::optional<std::string> editedSheetValue(Scaled value) {
  if (value < 0 || value >= kLimit) return std::nullopt;
  // Ten-thousandths times 100 are the millionths editValue takes: 25000 becomes 2500000, shown as
  // 2,500000.
  return editValue(value * 100);
}

}  // namespace vlm::stocktake
