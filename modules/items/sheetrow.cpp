#include "modules/items/sheetrow.h"

#include <optional>

#include "common/data/productrecord.h"
#include "common/text/text.h"

namespace vlm::items {
namespace {

constexpr Scaled kMaxNcm = 99999999;
constexpr Scaled kMaxIcmsHundredths = 9999;

// The number a cell stands for: its value, or the number its text spells when the cell holds
// text ("73181500", "18,00"). A rate in a percent cell counts in percent ("18%" is 18, not 0,18).
std::optional<Scaled> cellNumber(const std::string& text, Scaled value, bool rate = false) {
  std::string_view t = trim(text);
  bool percent = rate && !t.empty() && t.back() == '%';
  if (value != 0) return percent ? value * 100 : value;
  if (percent) t = trim(t.substr(0, t.size() - 1));
  if (t.empty()) return Scaled{0};
  return parseNumber(t);
}

SheetRow refuse(SheetRow r, std::string_view reasonUtf8) {
  r.refused = true;
  r.reason = cp1252(reasonUtf8);
  return r;
}

}  // namespace

SheetRow readSheetRow(const SheetCells& c) {
  SheetRow r;
  std::string code(trim(c.text[0]));
  r.cells[0] = code;
  // The list shows what the record will hold: description and unit by their width.
  r.cells[1] = std::string(trim(c.text[1]).substr(0, data::ProductRecord::kDescWidth));
  r.cells[2] = std::string(trim(c.text[2]).substr(0, 2));
  if (code.size() > data::ProductRecord::kCodeWidth) {
    r.codeTooLong = true;
    return refuse(r, "Código com mais de 20 caracteres");
  }

  std::optional<Scaled> ncm = cellNumber(c.text[3], c.value[3]);
  if (!ncm) return refuse(r, "NCM não numérico");
  Scaled ncmWhole = *ncm / kScale;
  if (*ncm < 0) return refuse(r, "NCM negativo");
  if (ncmWhole > kMaxNcm) return refuse(r, "NCM com mais de 8 dígitos");
  std::string n = zoned(ncmWhole, 8);
  r.cells[3] = n.substr(0, 4) + "." + n.substr(4, 2) + "." + n.substr(6, 2);

  std::optional<Scaled> icms = cellNumber(c.text[4], c.value[4], true);
  if (!icms) return refuse(r, "% ICMS não numérico");
  if (*icms < 0) return refuse(r, "% ICMS negativo");
  Scaled hundredths = *icms / (kScale / 100);
  if (hundredths > kMaxIcmsHundredths) return refuse(r, "% ICMS acima de 99,99");
  std::string a = zoned(hundredths, 4);
  r.cells[4] = a.substr(0, 2) + "," + a.substr(2, 2);

  std::optional<Scaled> type = cellNumber(c.text[5], c.value[5]);
  if (!type || *type < 0 || *type % kScale != 0 || *type / kScale > 99 ||
      data::productTypeIndex(zoned(*type / kScale, 2)) < 0)
    return refuse(r, "Tipo de produto inexistente");
  r.cells[5] = zoned(*type / kScale, 2);

  // A CEST is seven digits: typed with its points, or as a number that lost its leading zeros.
  std::string cest(trim(c.text[6]));
  std::string digits;
  for (char ch : cest)
    if (ch != '.') digits += ch;
  if (!digits.empty() && allDigits(digits)) {
    if (c.value[6] != 0 && digits.size() < 7) digits = padLeft(digits, 7, '0');
    cest = digits;
  }
  if (cest.size() > 7) return refuse(r, "CEST com mais de 7 dígitos");
  r.cells[6] = cest;
  return r;
}

}  // namespace vlm::items
