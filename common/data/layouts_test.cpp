// The layouts of the data files and of the ERP's files as the files on disk have them: record
// length, primary key and alternate keys. A field moved in a record header changes a key or a
// length, and every file already written would then open as one of another layout ("39"); the
// tests of the modules cannot see it, since they write and read their files with the same header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/erp/zepfiles.h"
#include "common/data/erp/zephistory.h"
#include "common/data/erp/zepparties.h"
#include "common/data/erp/zepstructure.h"

namespace vlm::data {
namespace {

std::string layout(const FileDef& d) {
  std::string s = d.assignName + " " + std::to_string(d.recordLength) + " key " + std::to_string(d.primary.offset) +
                  "," + std::to_string(d.primary.length);
  for (const KeyDef& k : d.alternates)
    s += " alternate " + std::to_string(k.offset) + "," + std::to_string(k.length) + (k.duplicates ? " dups" : "");
  return s;
}

TEST(FileLayouts, AreTheOnesTheFilesOnDiskHave) {
  const std::vector<FileDef> defs = {
      files::PARAMTN(), files::PRODUTN(), files::ESTRUTN(), files::INVENTN(), files::MOVIMTN(), files::PARTITN(),
      files::UNIDATN(), zep::PRODUTO(),   zep::TABENCM(),   zep::TABEMAR(),   zep::TABECLA(),   zep::TABEGRU(),
      zep::TABECCU(),   zep::HISTMOV(),   zep::CLIENTE(),   zep::FORNECE(),   zep::ESTRUTU()};
  const std::vector<std::string> expected = {
      "PARAMTN 297 key 0,1",
      "PRODUTN 303 key 0,20 alternate 20,60 dups",
      "ESTRUTN 3883 key 0,20",
      "INVENTN 270 key 0,47 alternate 7,20 dups",
      "MOVIMTN 276 key 0,65",
      "PARTITN 410 key 0,26 alternate 26,60 dups",
      "UNIDATN 28 key 0,3",
      "PRODUTO 943 key 0,6 alternate 6,18 dups alternate 24,18 dups alternate 42,46 dups alternate 88,9 dups",
      "TABENCM 1031 key 0,10",
      "TABEMAR 31 key 0,3 alternate 3,28",
      "TABECLA 31 key 0,3 alternate 3,28",
      "TABEGRU 31 key 0,3 alternate 3,28",
      "TABECCU 31 key 0,3 alternate 3,28",
      "HISTMOV 330 key 0,21 alternate 21,56 dups",
      "CLIENTE 2039 key 0,6 alternate 6,23 alternate 29,26 dups alternate 55,66 dups",
      "FORNECE 1407 key 0,6 alternate 6,23 alternate 29,26 dups alternate 55,66 dups",
      "ESTRUTU 4606 key 0,7",
  };
  ASSERT_EQ(defs.size(), expected.size());
  for (size_t i = 0; i < defs.size(); ++i) EXPECT_EQ(layout(defs[i]), expected[i]);
}

}  // namespace
}  // namespace vlm::data
