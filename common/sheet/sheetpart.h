// The reader of a worksheet part of an .xlsx: its cells, each by its type (number, shared or
// inline text, formula result, boolean, error, ISO date) and style, added to the sheet in the
// order of the file; the rest of the part after sheetData is read without being looked at. Used
// by the workbook reader (xlsx.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vlm::sheet {

class SharedCount;
class SheetData;
class ZipArchive;

// Reads the sheet part `part` into `out`: `styleFormat` gives the number format of each cell style
// (its index), `shared` the shared texts read so far. False, with the reason, when the part or a
// cell is refused.
bool readSheet(const ZipArchive& zip, const std::string& part, SheetData& out, const std::vector<uint32_t>& styleFormat,
               SharedCount& shared, std::string& error);

}  // namespace vlm::sheet
