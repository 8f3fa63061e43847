// The stock lines of blocks K and H (K200, H010). The file never repeats a stock key: inventory
// rows whose written key coincides (one owner typed two ways, own stock with owner texts) become
// one line with their sums, in the order of each key's first row, wherever the other rows lie.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "modules/generator/spedline.h"

namespace vlm::generator {

// K200: DT_EST, COD_ITEM, QTD, IND_EST, COD_PART; keyed by all of them but QTD.
class K200Lines {
 public:
  // A row of the period; `qtd` in thousandths.
  void add(std::string_view codItem, std::string_view indEst, std::string_view codPart, int64_t qtd);
  std::vector<sped::Line> lines(std::string_view dtEst) const;
  size_t size() const { return m_rows.size(); }

 private:
  struct Row {
    std::string codItem, indEst, codPart;
    unsigned __int128 qtd = 0;
    int count = 0;
  };
  std::vector<Row> m_rows;
  std::map<std::string, size_t, std::less<>> m_index;
};

// H010: COD_ITEM, UNID, QTD, VL_UNIT, VL_ITEM, IND_PROP, COD_PART and three empty fields; keyed
// by COD_ITEM, IND_PROP and COD_PART. A line of one row keeps the row's unit value; a line of
// several has VL_UNIT = VL_ITEM / QTD, cut after the sixth decimal (zero when QTD is zero).
class H010Lines {
 public:
  // A row whose product exists: `qtd` in thousandths, `vlUnit` in millionths, `vlItem` the
  // row's value already cut to cents (so the lines add up to H005's total).
  void add(std::string_view codItem, std::string_view unid, std::string_view indProp, std::string_view codPart,
           int64_t qtd, int64_t vlUnit, unsigned __int128 vlItem);
  std::vector<sped::Line> lines() const;
  size_t size() const { return m_rows.size(); }

 private:
  struct Row {
    std::string codItem, unid, indProp, codPart;
    unsigned __int128 qtd = 0, vlItem = 0;
    int64_t vlUnit = 0;
    int count = 0;
  };
  std::vector<Row> m_rows;
  std::map<std::string, size_t, std::less<>> m_index;
};

}  // namespace vlm::generator
