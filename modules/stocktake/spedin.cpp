/*
 * Splits a SPED line at its bars and picks values out by position. The caller asks registerOf
 * which register a line holds, then calls product0200 or stockK200, neither of which looks at the
 * register name again. A product carries its own refusal in its problem text, while stock texts
 * stay as written for rowProblem and quantity to judge.
 */
#include "modules/stocktake/spedin.h"

#include "common/data/inventoryrecord.h"
#include "common/data/productrecord.h"
#include "common/text/numbers.h"
#include "common/text/text.h"

namespace vlm::stocktake::spedin {
namespace {

using data::ProductRecord;
constexpr size_t kCodeWidth = ProductRecord::kCodeWidth;

// A position past the end reads as empty, so a line cut short needs no length test in the callers.
std::string_view field(const std::vector<std::string_view>& f, size_t i) { return i < f.size() ? f[i] : ""; }

bool digits(std::string_view s) { return allDigits(s); }

}  // namespace

// The views point into the caller's line, which must outlive them. "|0200|A|" gives four fields,
// the last being the empty text after the closing bar.
std::vector<std::string_view> fields(std::string_view line, size_t most) {
  std::vector<std::string_view> out;
  if (line.find('|') == std::string_view::npos) return out;
  size_t start = 0;
  while (out.size() < most) {
    size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
  return out;
}

std::string_view registerOf(std::string_view line) {
  if (line.substr(0, 6) == "|0200|") return "0200";
  if (line.substr(0, 6) == "|K200|") return "K200";
  return "";
}

Product product0200(std::string_view line) {
  std::vector<std::string_view> f = fields(line, 14);  // what follows CEST is not looked at
  Product p;
  p.code = std::string(field(f, 2));
  p.description = std::string(field(f, 3).substr(0, ProductRecord::DESCRIC.width));
  p.unit = std::string(field(f, 6).substr(0, ProductRecord::UNIDADE.width));
  std::string_view type = field(f, 7), ncm = field(f, 8), rate = field(f, 12), cest = field(f, 13);
  p.cest = std::string(cest);

  // The first failed check gives the reason. Digits and width are tested before zonedValue is
  // used, and the type is looked up padded to two digits, so "4" is found as "04". An empty type
  // passes and keeps the default "00".
  if (isBlank(p.code)) {
    p.problem = "sem código";
  } else if (rtrim(p.code).size() > kCodeWidth) {
    p.problem = "com código de mais de 20 caracteres";
  } else if (!type.empty() && (!digits(type) || type.size() > ProductRecord::TIPOPROD.width ||
                               data::productTypeIndex(zoned(zonedValue(type), ProductRecord::TIPOPROD.width)) < 0)) {
    p.problem = "com tipo de item fora da tabela";
  } else if (!ncm.empty() && (!digits(ncm) || ncm.size() > ProductRecord::CODINCM.width)) {
    p.problem = "com NCM inválido";
  } else if (cest.size() > ProductRecord::CODCEST.width) {
    p.problem = "com CEST de mais de 7 caracteres";
  }
  if (!type.empty() && p.problem.empty()) p.type = zoned(zonedValue(type), ProductRecord::TIPOPROD.width);
  if (!ncm.empty() && p.problem.empty()) p.ncm = zonedValue(ncm);
  if (!isBlank(rate) && p.problem.empty()) {
    std::optional<Scaled> v = parseNumber(rate);
    // "12" is held as 120000, and dividing by 100 gives 1200 hundredths of a percent; 100 % itself
    // is refused. This check comes after type and ncm are set, so a product refused for its rate
    // has both filled.
    if (!v || *v < 0 || *v >= 100 * kScale) p.problem = "com alíquota de ICMS inválida";
    else p.rate = *v / 100;
  }
  p.code = std::string(rtrim(p.code));
  return p;
}

Stock stockK200(std::string_view line) {
  std::vector<std::string_view> f = fields(line, 7);
  return {std::string(field(f, 2)), std::string(field(f, 3)), std::string(field(f, 4)), std::string(field(f, 5)),
          std::string(field(f, 6))};
}

std::optional<int64_t> quantity(std::string_view qty) {
  if (isBlank(qty)) return 0;
  std::optional<Scaled> v = parseNumber(qty);
  if (!v || *v < 0 || *v >= Scaled{10'000'000} * kScale) return std::nullopt;
  // kScale / 1000 is 10: "1,2345", held as 12345, becomes 1234.
  return *v / (kScale / 1000);
}

std::string rowProblem(std::string_view month, std::string_view year, std::string_view code, std::string_view qty,
                       std::string_view ind, std::string_view owner) {
  // Month and year must have their full width: "03" passes and "3" does not.
  if (month.size() != 2 || !digits(month) || zonedValue(month) < 1 || zonedValue(month) > 12 || year.size() != 4 ||
      !digits(year))
    return "com data inválida";
  if (isBlank(code)) return "sem código";
  if (rtrim(code).size() > kCodeWidth) return "com código de mais de 20 caracteres";
  if (!quantity(qty)) return "com quantidade inválida";
  // The type is compared as text, so "01" is refused here, although readInventoryRow takes it as
  // 1.
  if (ind != "0" && ind != "1" && ind != "2") return "com tipo de estoque inválido";
  if (rtrim(owner).size() > data::InventoryRecord::CODPART.width) return "com proprietário de mais de 20 caracteres";
  return "";
}

}  // namespace vlm::stocktake::spedin
