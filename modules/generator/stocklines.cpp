#include "modules/generator/stocklines.h"

namespace vlm::generator {
namespace {

// The key as the file writes it: fields are cleaned before they are written, so two texts that
// differ only in a separator are the same field; "|" cannot occur inside a cleaned field.
std::string writtenKey(std::initializer_list<std::string_view> fields) {
  std::string key;
  for (std::string_view f : fields) key += "|" + sped::clean(f);
  return key;
}

template <class Row>
Row& rowOf(std::vector<Row>& rows, std::map<std::string, size_t, std::less<>>& index, std::string key) {
  auto [it, fresh] = index.try_emplace(std::move(key), rows.size());
  if (fresh) rows.emplace_back();
  return rows[it->second];
}

}  // namespace

void K200Lines::add(std::string_view codItem, std::string_view indEst, std::string_view codPart, int64_t qtd) {
  Row& r = rowOf(m_rows, m_index, writtenKey({codItem, indEst, codPart}));
  if (r.count++ == 0) {
    r.codItem = codItem;
    r.indEst = indEst;
    r.codPart = codPart;
  }
  r.qtd += static_cast<uint64_t>(qtd);
}

std::vector<sped::Line> K200Lines::lines(std::string_view dtEst) const {
  std::vector<sped::Line> out;
  out.reserve(m_rows.size());
  for (const Row& r : m_rows) {
    sped::Line l("K200");
    l.field(dtEst).field(r.codItem).field(sped::number(r.qtd, 3)).field(r.indEst).field(r.codPart);
    out.push_back(std::move(l));
  }
  return out;
}

void H010Lines::add(std::string_view codItem, std::string_view unid, std::string_view indProp,
                    std::string_view codPart, int64_t qtd, int64_t vlUnit, unsigned __int128 vlItem) {
  Row& r = rowOf(m_rows, m_index, writtenKey({codItem, indProp, codPart}));
  if (r.count++ == 0) {
    r.codItem = codItem;
    r.unid = unid;
    r.indProp = indProp;
    r.codPart = codPart;
    r.vlUnit = vlUnit;
  }
  r.qtd += static_cast<uint64_t>(qtd);
  r.vlItem += vlItem;
}

std::vector<sped::Line> H010Lines::lines() const {
  std::vector<sped::Line> out;
  out.reserve(m_rows.size());
  for (const Row& r : m_rows) {
    // Cents over thousandths in millionths: VL_ITEM / QTD = 10 * cents / thousandths.
    unsigned __int128 vlUnit = r.count == 1 ? static_cast<unsigned __int128>(r.vlUnit)
                               : r.qtd == 0 ? 0
                                            : r.vlItem * 10000000 / r.qtd;
    sped::Line l("H010");
    l.field(r.codItem).field(r.unid).field(sped::number(r.qtd, 3)).field(sped::number(vlUnit, 6));
    l.field(sped::number(r.vlItem, 2)).field(r.indProp).field(r.codPart).empty(3);  // TXT_COMPL, COD_CTA, VL_ITEM_IR
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace vlm::generator
