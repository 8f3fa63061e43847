// The ERP product's numeric fields in its list cells and its TABENCM key: every byte read by its
// low four bits, where a blank reads 0 and so does a low half over 9 (where the structure import's
// product numbers read 13 as 3).
#include <gtest/gtest.h>

#include "modules/items/zeprow.h"

namespace vlm::items {
namespace {

TEST(ZepProductCells, NumericFieldsReadByTheirLowFourBits) {
  struct Case {
    const char *ncm, *complemento, *icms, *tipo;
    const char *ncmCell, *icmsCell, *tipoCell, *key;
  } cases[] = {
      {" 7318150", "01", " 180", " 4", "0731.81.50", "01,80", "04", "0731815001"},
      {"7318150C", "  ", "18}0", "0D", "7318.15.03", "18,00", "04", "73181503  "},
      {"7318150?", "  ", "1:00", "0\x8F", "7318.15.00", "10,00", "00", "73181500  "},
  };
  for (const Case& c : cases) {
    data::zep::ZepProduct p;
    p.setNcm(c.ncm);
    p.setComplemento(c.complemento);
    p.setAliqicm(c.icms);
    p.setTipo(c.tipo);
    const auto cells = zepProductCells(p, data::zep::CodeChoice::Numero);
    EXPECT_EQ(cells[3], c.ncmCell) << c.ncm;
    EXPECT_EQ(cells[4], c.icmsCell) << c.icms;
    EXPECT_EQ(cells[5], c.tipoCell) << c.tipo;
    EXPECT_EQ(ncmKey(p), c.key) << c.ncm;
  }
}

}  // namespace
}  // namespace vlm::items
