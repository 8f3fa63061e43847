/*
 * Merges inventory rows into K200 and H010 lines: each row is added to the line of its written
 * key, and the register text is built from the sums. With a sink, add() first hands over the lines
 * the new row has passed and only then looks up its own, so rows must come in key order or a key
 * already given away would open a second line. finish() must end such a run; without a sink,
 * lines() reads what was kept.
 */
#include "modules/generator/stocklines.h"

namespace vlm::generator {

// Fields are cleaned before they are written, so two texts that differ only in a separator are
// the same field; "|" cannot occur inside a cleaned field.
std::string writtenKey(std::initializer_list<std::string_view> fields) {
  std::string key;
  for (std::string_view f : fields) {
    // The leading bar keeps the fields apart: A and B give "|A|B", while AB and an empty text give
    // "|AB|".
    key += '|';
    key += spedout::clean(f);
  }
  return key;
}

std::string lastStoredCode(std::string_view codItem) {
  std::string last = spedout::clean(codItem);
  // Only blanks inside the code change, as the padding is added afterwards: "A B" gives "A|B" and
  // 17 blanks.
  for (char& c : last)
    if (c == ' ') c = '|';
  if (last.size() < kStoredCodeWidth) last.append(kStoredCodeWidth - last.size(), ' ');
  return last;
}

void K200Lines::add(std::string_view codItem, std::string_view indEst, std::string_view codPart, int64_t qtd) {
  if (m_out) m_lines.complete(indEst, codItem, [&](const Row& r) { m_out(line(r, m_dtEst)); });
  bool fresh = false;
  Row& r = m_lines.lineOf(codItem, indEst, codPart, fresh);
  if (fresh) {
    r.codItem = codItem;
    r.indEst = indEst;
    r.codPart = codPart;
  }
  r.qtd += static_cast<uint64_t>(qtd);
}

spedout::Line K200Lines::line(const Row& r, std::string_view dtEst) {
  spedout::Line l("K200");
  l.field(dtEst).field(r.codItem).number(r.qtd, 3).field(r.indEst).field(r.codPart);
  return l;
}

std::vector<spedout::Line> K200Lines::lines(std::string_view dtEst) const {
  std::vector<spedout::Line> out;
  out.reserve(m_lines.size());
  m_lines.forEach([&](const Row& r) { out.push_back(line(r, dtEst)); });
  return out;
}

void K200Lines::finish() {
  m_lines.completeAll([&](const Row& r) { m_out(line(r, m_dtEst)); });
}

void H010Lines::add(std::string_view codItem, std::string_view unid, std::string_view indProp, std::string_view codPart,
                    int64_t qtd, int64_t vlUnit, unsigned __int128 vlItem) {
  if (m_out) m_lines.complete(indProp, codItem, [&](const Row& r) { m_out(line(r)); });
  bool fresh = false;
  Row& r = m_lines.lineOf(codItem, indProp, codPart, fresh);
  if (fresh) {
    r.codItem = codItem;
    r.unid = unid;
    r.indProp = indProp;
    r.codPart = codPart;
    r.vlUnit = vlUnit;
  }
  ++r.count;
  r.qtd += static_cast<uint64_t>(qtd);
  r.vlItem += vlItem;
}

// Rows worth 2,00 in all over 3,000 give 200 * 10000000 / 3000 = 666666, written 0,666666. The
// zero quantity is tested before the division.
spedout::Line H010Lines::line(const Row& r) {
  // Cents over thousandths in millionths: VL_ITEM / QTD = 10 * cents / thousandths.
  unsigned __int128 vlUnit = r.count == 1 ? static_cast<unsigned __int128>(r.vlUnit)
                             : r.qtd == 0 ? 0
                                          : r.vlItem * 10000000 / r.qtd;
  spedout::Line l("H010");
  l.field(r.codItem).field(r.unid).number(r.qtd, 3).number(vlUnit, 6);
  l.number(r.vlItem, 2).field(r.indProp).field(r.codPart).empty(3);  // TXT_COMPL, COD_CTA, VL_ITEM_IR
  return l;
}

std::vector<spedout::Line> H010Lines::lines() const {
  std::vector<spedout::Line> out;
  out.reserve(m_lines.size());
  m_lines.forEach([&](const Row& r) { out.push_back(line(r)); });
  return out;
}

void H010Lines::finish() {
  m_lines.completeAll([&](const Row& r) { m_out(line(r)); });
}

}  // namespace vlm::generator
