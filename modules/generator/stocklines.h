// The stock lines of blocks K and H (K200, H010). The file never repeats a stock key: inventory
// rows whose written key coincides (one owner typed two ways, own stock with owner texts) become
// one line with their sums, in the order of each key's first row, wherever the other rows lie.
// Given a sink, the rows come in the order of the inventory key (type, product, owner) and each
// line goes to the sink once no later row can join it, so only the lines of about one product are
// held however large the month; without one, every line is kept until lines().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modules/generator/spedout.h"

namespace vlm::generator {

using LineOut = std::function<void(const spedout::Line&)>;

inline constexpr size_t kStoredCodeWidth = 20;  // INV-CODIPRO

// The key a stock line is written under: its fields as the file carries them.
std::string writtenKey(std::initializer_list<std::string_view> fields);
// The last stored product code (of its inventory width) whose written item code is `codItem`'s:
// the rows of a line's key lie at or before it. A blank of the written code may stand for a blank,
// "|", CR or LF of the stored one, and "|" sorts last of them.
std::string lastStoredCode(std::string_view codItem);

// The lines of one register, merged per written key, in the order of each key's first row.
template <class Row>
class StockKeyLines {
 public:
  // The line of the key (COD_ITEM, indicator, COD_PART); `fresh` when the row is its first.
  Row& lineOf(std::string_view codItem, std::string_view ind, std::string_view codPart, bool& fresh) {
    std::string key = writtenKey({codItem, ind, codPart});
    auto [it, isNew] = m_index.try_emplace(key, m_first + m_open.size());
    fresh = isNew;
    if (isNew) m_open.push_back({Row{}, std::move(key), std::string(ind), lastStoredCode(codItem)});
    return m_open[it->second - m_first].row;
  }
  // Hands over, in order, the lines that no row from (ind, stored code of codItem) on can join.
  template <class Give>
  void complete(std::string_view ind, std::string_view codItem, Give give) {
    std::string stored(codItem);
    if (stored.size() < kStoredCodeWidth) stored.append(kStoredCodeWidth - stored.size(), ' ');
    using At = std::pair<std::string_view, std::string_view>;
    while (!m_open.empty() && At(ind, stored) > At(m_open.front().ind, m_open.front().last)) pop(give);
  }
  template <class Give>
  void completeAll(Give give) {
    while (!m_open.empty()) pop(give);
  }
  template <class Each>
  void forEach(Each each) const {
    for (const Open& o : m_open) each(o.row);
  }
  size_t size() const { return m_open.size(); }

 private:
  struct Open {
    Row row;
    std::string key, ind, last;
  };
  template <class Give>
  void pop(Give& give) {
    give(m_open.front().row);
    m_index.erase(m_open.front().key);
    m_open.pop_front();
    ++m_first;
  }
  std::deque<Open> m_open;
  std::map<std::string, uint64_t, std::less<>> m_index;  // key -> number of its line
  uint64_t m_first = 0;                                  // number of m_open.front()
};

// K200: DT_EST, COD_ITEM, QTD, IND_EST, COD_PART; keyed by all of them but QTD.
class K200Lines {
 public:
  K200Lines() = default;
  // Each line goes to `out` when complete; finish() gives the rest.
  K200Lines(std::string dtEst, LineOut out) : m_dtEst(std::move(dtEst)), m_out(std::move(out)) {}
  // A row of the period; `codItem` the stored product code without its trailing blanks, `qtd` in thousandths.
  void add(std::string_view codItem, std::string_view indEst, std::string_view codPart, int64_t qtd);
  std::vector<spedout::Line> lines(std::string_view dtEst) const;
  void finish();
  size_t size() const { return m_lines.size(); }

 private:
  struct Row {
    std::string codItem, indEst, codPart;
    unsigned __int128 qtd = 0;
  };
  static spedout::Line line(const Row& r, std::string_view dtEst);
  StockKeyLines<Row> m_lines;
  std::string m_dtEst;
  LineOut m_out;
};

// H010: COD_ITEM, UNID, QTD, VL_UNIT, VL_ITEM, IND_PROP, COD_PART and three empty fields; keyed
// by COD_ITEM, IND_PROP and COD_PART. A line of one row keeps the row's unit value; a line of
// several has VL_UNIT = VL_ITEM / QTD, cut after the sixth decimal (zero when QTD is zero).
class H010Lines {
 public:
  H010Lines() = default;
  // Each line goes to `out` when complete; finish() gives the rest.
  explicit H010Lines(LineOut out) : m_out(std::move(out)) {}
  // A row whose product exists: `qtd` in thousandths, `vlUnit` in millionths, `vlItem` the
  // row's value already cut to cents (so the lines add up to H005's total).
  void add(std::string_view codItem, std::string_view unid, std::string_view indProp, std::string_view codPart,
           int64_t qtd, int64_t vlUnit, unsigned __int128 vlItem);
  std::vector<spedout::Line> lines() const;
  void finish();
  size_t size() const { return m_lines.size(); }

 private:
  struct Row {
    std::string codItem, unid, indProp, codPart;
    unsigned __int128 qtd = 0, vlItem = 0;
    int64_t vlUnit = 0;
    int count = 0;
  };
  static spedout::Line line(const Row& r);
  StockKeyLines<Row> m_lines;
  LineOut m_out;
};

}  // namespace vlm::generator
