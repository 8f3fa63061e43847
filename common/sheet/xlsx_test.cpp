// The .xlsx reader finding its parts through the package's relationships: targets relative,
// absolute and climbing, relationship ids under any prefix, external targets left out, and the
// reasons of a package that does not hold together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sheet/relationships.h"
#include "common/sheet/sheet.h"
#include "common/sheet/sheetdata.h"
#include "common/sheet/tests/builders.h"
#include "common/sheet/tests/tempfolder.h"

namespace vlm::sheet {
namespace {

using namespace sheet::test;

const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string relationships(const std::string& list) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + list +
         "</Relationships>";
}
std::string relationship(const std::string& id, const std::string& type, const std::string& target,
                         const std::string& mode = "") {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRel + "/" + type + "\" Target=\"" + target + "\"" +
         (mode.empty() ? "" : " TargetMode=\"" + mode + "\"") + "/>";
}

class XlsxTest : public TempFolderTest {
 protected:
  // The package's cell A1 and B1 as shown, or "refused: <reason>", through the public face (the
  // two big parts side by side) and through readXlsx on the file's name (one after the other).
  std::string open(const std::vector<std::pair<std::string, std::string>>& parts, int sheet = 1) {
    const std::string path = writeZip(root + "/book" + std::to_string(++m_books) + ".xlsx", parts);
    std::string error;
    auto wb = Workbook::open(path, sheet, &error);
    std::string shown = wb ? wb->cellText(1, 1) + "|" + wb->cellText(1, 2) : "refused: " + error;
    SheetData data;
    std::string alone;
    bool ok = readXlsx(path, sheet, data, alone);
    EXPECT_EQ(ok, wb != nullptr) << alone;
    if (!ok) {
      EXPECT_EQ("refused: " + alone, shown);
    }
    return shown;
  }

  int m_books = 0;
};

const std::string kSheet =
    kSheetHead + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" s=\"1\"><v>2</v></c></row>" + kSheetTail;
const std::string kShared = "<sst xmlns=\"" + kMain + "\"><si><t>zero</t></si><si><t>um</t></si></sst>";
const std::string kStyles =
    "<styleSheet xmlns=\"" + kMain + "\"><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"2\"/></cellXfs></styleSheet>";

TEST_F(XlsxTest, FindsItsPartsWhereverTheRelationshipsPointThem) {
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"_rels/.rels", relationships(relationship("rId1", "officeDocument", "/pasta/livro.xml"))},
      // Ids under another prefix, the sheet climbing out of the workbook's folder, an external
      // target of the same type ahead of the package's own.
      {"pasta/livro.xml", "<workbook xmlns=\"" + kMain + "\" xmlns:x=\"" + kRel +
                              "\"><sheets><sheet name=\"A\" sheetId=\"9\" x:id=\"rId7\"/></sheets></workbook>"},
      {"pasta/_rels/livro.xml.rels",
       relationships(relationship("rId7", "worksheet", "../folhas/./um.xml") +
                     relationship("rId0", "sharedStrings", "http://example.com/texts.xml", "External") +
                     relationship("rId2", "sharedStrings", "/pasta/textos.xml") +
                     relationship("rId3", "styles", "estilos.xml"))},
      {"folhas/um.xml", kSheet},
      {"pasta/textos.xml", kShared},
      {"pasta/estilos.xml", kStyles},
  };
  EXPECT_EQ(open(parts), "um|2,00");
  EXPECT_EQ(open(parts, 2), "refused: the workbook has no sheet 2");
  // Without the package's relationships, the workbook is where writers put it.
  EXPECT_EQ(open(workbookParts(kSheet, kShared)), "um|2");
  auto bare = workbookParts(kSheet, kShared);
  bare.erase(bare.begin());
  EXPECT_EQ(open(bare), "um|2");
}

TEST_F(XlsxTest, SaysWhyAPackageDoesNotHoldTogether) {
  auto withRels = [](const std::string& rels) {
    auto parts = workbookParts(kSheet, kShared);
    parts[2].second = relationships(rels);
    return parts;
  };
  const std::pair<std::vector<std::pair<std::string, std::string>>, std::string> cases[] = {
      {withRels(relationship("rId9", "worksheet", "worksheets/sheet1.xml")), "refused: sheet 1 has no part"},
      {withRels(relationship("rId1", "worksheet", "http://example.com/sheet1.xml", "External")),
       "refused: sheet 1 has no part"},
      {withRels(relationship("rId1", "worksheet", "worksheets/none.xml")),
       "refused: part xl/worksheets/none.xml missing"},
      {withRels(relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                relationship("rId2", "sharedStrings", "none.xml")),
       "refused: part xl/none.xml missing"},
      {{{"_rels/.rels", relationships(relationship("rId1", "officeDocument", "book.xml"))}, {"xl/sheet.xml", kSheet}},
       "refused: not a workbook"},
      {{{"_rels/.rels", "<Relationships>"}}, "refused: part _rels/.rels: Premature end of document."},
  };
  for (const auto& [parts, why] : cases) {
    SCOPED_TRACE(why);
    EXPECT_EQ(open(parts), why);
  }
}

TEST(Relationships, ResolvesTargetsAsPartNames) {
  const struct {
    const char* base;
    const char* target;
    const char* part;
  } cases[] = {
      {"xl", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl", "/xl/worksheets/s.xml", "xl/worksheets/s.xml"},
      {"xl/worksheets", "../sharedStrings.xml", "xl/sharedStrings.xml"},
      {"", "xl/workbook.xml", "xl/workbook.xml"},
      {"xl", "./a//b.xml", "xl/a/b.xml"},
      {"xl", "../../../a.xml", "a.xml"},
      {"xl", "", "xl"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.base, c.target), c.part) << c.base << " + " << c.target;
}

}  // namespace
}  // namespace vlm::sheet
