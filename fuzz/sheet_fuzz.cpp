// libFuzzer target for the workbook readers (common/sheet). An input is written to a file and read
// as an .xlsx and as an .xls workbook, then through the public entry, which picks by content.
// An input that starts as XML (or with the byte-order mark of UTF-16) is first put into a small
// workbook, in the place its root element names (sheet, shared texts or styles): the zip's
// checksums would refuse almost every mutation of a part inside a real workbook before its XML is
// read. Built and run by scripts/fuzz-sheet.sh.
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/sheet/sheet.h"
#include "common/sheet/sheetdata.h"

namespace {

char scratch[] = "/tmp/vlm-sheet-fuzz-XXXXXX";

const char* scratchFile() {
  static const bool made = [] {
    int fd = mkstemp(scratch);
    if (fd >= 0) close(fd);
    std::atexit([] { std::remove(scratch); });
    return true;
  }();
  (void)made;
  return scratch;
}

constexpr std::string_view kRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
constexpr std::string_view kWorkbook =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";
constexpr std::string_view kWorkbookRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";
constexpr std::string_view kSheet =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>45356.5</v></c><c r="C1" s="2"><v>-1234.5678</v></c></row>)"
    R"(<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" s="3"><v>0.18</v></c><c r="C2" s="4"><v>84713012</v></c></row>)"
    R"(</sheetData></worksheet>)";
constexpr std::string_view kShared =
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>P001</t></si>)"
    R"(<si><r><t>meio </t></r><r><t>texto</t></r></si></sst>)";
constexpr std::string_view kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="2">)"
    R"(<numFmt numFmtId="164" formatCode="dd/mm/yyyy hh:mm"/><numFmt numFmtId="165" formatCode="00000000"/></numFmts>)"
    R"(<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="4"/><xf numFmtId="10"/><xf numFmtId="165"/></cellXfs>)"
    R"(</styleSheet>)";

void add(zip_t* z, const char* name, std::string_view content) {
  zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
  zip_int64_t index = zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
  if (index < 0) zip_source_free(src);
  else zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
}

// A workbook whose sheet, shared texts or styles part is `xml`, by its root element.
void writeWorkbook(const char* path, std::string_view xml) {
  int err = 0;
  zip_t* z = zip_open(path, ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return;
  bool shared = xml.find("<sst") != std::string_view::npos;
  bool styles = !shared && xml.find("<styleSheet") != std::string_view::npos;
  add(z, "_rels/.rels", kRels);
  add(z, "xl/workbook.xml", kWorkbook);
  add(z, "xl/_rels/workbook.xml.rels", kWorkbookRels);
  add(z, "xl/worksheets/sheet1.xml", shared || styles ? kSheet : xml);
  add(z, "xl/sharedStrings.xml", shared ? xml : kShared);
  add(z, "xl/styles.xml", styles ? xml : kStyles);
  if (zip_close(z) != 0) zip_discard(z);
}

// Reads the cells as the form layer would (the first 64 rows and columns, in increasing order),
// then back and about, as a program may, and the last row.
void touch(const vlm::Workbook& wb) {
  int rows = wb.lastRow(), columns = wb.lastColumn();
  for (int r = 1; r <= rows && r <= 64; ++r)
    for (int c = 1; c <= columns && c <= 64; ++c) {
      (void)wb.cellText(r, c);
      (void)wb.cellValue(r, c);
    }
  for (int r = rows < 64 ? rows : 64; r >= 1; r -= 5) (void)wb.cellText(r, 1);
  (void)wb.cellText(rows, columns);
  (void)wb.cellValue(rows / 2 + 1, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = scratchFile();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool utf16 = input.substr(0, 2) == "\xFF\xFE" || input.substr(0, 2) == "\xFE\xFF";
  if ((!input.empty() && input[0] == '<') || utf16) {
    writeWorkbook(path.c_str(), input);
  } else {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  for (int sheet : {1, 2}) {
    std::string error;
    vlm::sheet::SheetData xlsx, xls;
    vlm::sheet::readXlsx(path, sheet, xlsx, error);
    vlm::sheet::readXls(path, sheet, xls, error);
    if (auto wb = vlm::Workbook::open(path, sheet, &error)) touch(*wb);
  }
  return 0;
}
