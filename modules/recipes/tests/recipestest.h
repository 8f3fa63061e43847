// What the structure tests share: a drive root with the data files, records on disk, the ERP's
// files, small workbooks written with libxlsxwriter, and the steps played as a user would.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "modules/testsupport/moduletest.h"

namespace vlm::recipes::test {

using moduletest::Lines;

// A fresh drive root with the data folder, PARAMTN (company "VELMOR TESTE LTDA", date 15/03/2024,
// batches of 500), PRODUTN and ESTRUTN empty, and the work folder.
class RecipesDrive {
 public:
  RecipesDrive();
  const std::string& root() const { return m_drive.path(); }

 private:
  testing::TempDrive m_drive{true};
};

data::ProductRecord product(std::string_view code, std::string_view descric, std::string_view unidade = "UN");
void writeProducts(const std::vector<data::ProductRecord>& products);

// A component as stored: quantity in millionths, loss in hundredths.
struct Component {
  std::string code;
  int64_t quantid = 1000000;
  int64_t percper = 0;
};
data::StructureRecord structure(std::string_view code, const std::vector<Component>& components);
void writeStructures(const std::vector<data::StructureRecord>& structures);
using moduletest::recordsOnFile;
using moduletest::writeRecords;
std::vector<data::StructureRecord> structuresOnFile();
// The components of a structure as "CODE|quantid|percper", slot by slot up to the first free one;
// an empty vector when the structure is not on file. Slots after the first free one must be free.
std::vector<std::string> components(std::string_view code);

// Plays the steps and returns the transcript's lines. A step "rightclick LIST" is a right-button
// release on that list of the active form, as the mouse gives it (the driver has no such step).
Lines play(std::string_view steps);
// The same for a script that mixes C++ steps in: steps() adds step texts, play() plays them.
void steps(testing::Script& s, std::string_view text);
inline Lines play(testing::Script& s) { return moduletest::play(s); }
using moduletest::only;
using moduletest::row;

// A workbook of one sheet with a heading row and these rows; a cell is a text, a number or empty.
using moduletest::Cell;
using moduletest::num;
using moduletest::txt;
// Returns the path relative to the drive root (for the script's `file` step).
std::string writeWorkbook(const std::string& name, const std::vector<std::vector<Cell>>& rows);

}  // namespace vlm::recipes::test
