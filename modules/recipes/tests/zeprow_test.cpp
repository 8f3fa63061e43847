// PRODUTO's key of an ESTRUTU product number: a sign zone in the last digit, a blank, or a byte
// whose low half is over 9 still reads as a digit, so such a number finds its product.
#include <gtest/gtest.h>

#include "modules/recipes/zeprow.h"

namespace vlm::recipes {
namespace {

TEST(ZepStructureKey, EveryByteReadsAsADigit) {
  const struct {
    const char *numero, *key;
  } cases[] = {{"000123", "000123"}, {"00012C", "000123"}, {"00012S", "000123"},
               {"   123", "000123"}, {"00012}", "000123"}, {"00012?", "000125"}};
  for (const auto& c : cases) EXPECT_EQ(productKey(c.numero), c.key) << c.numero;
}

}  // namespace
}  // namespace vlm::recipes
