// The values of an .xlsx cell as the file writes them: numbers, indexes, cell references, ISO 8601
// dates, the blanks around them, and the _xHHHH_ escapes of texts. Used by the readers of the sheet
// (sheetpart.cpp) and of the shared strings (sharedstrings.cpp). Each parse is false for a value
// that is not one, so that the cell is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vlm::sheet {

// `s` without the blanks around it, as the streaming reader's trimmed() knew them: ASCII white
// space and the Unicode spaces.
std::string_view trimmed(std::string_view s);

// Texts may carry characters XML cannot hold as _xHHHH_; `scratch` holds the text when it did.
std::string_view unescaped(std::string_view s, std::string& scratch);

// "B12" as row 12, column 2; false outside the sheet's rows and columns.
bool parseReference(std::string_view ref, int& row, int& column);

// A finite number, blanks around it allowed: from_chars also takes "nan", "inf" and "infinity",
// which no cell holds.
bool parseDouble(std::string_view s, double& v);

// An index (a style, a shared text), blanks around it allowed.
bool parseIndex(std::string_view s, uint32_t& v);

// A whole signed integer, blanks around it allowed.
bool parseInt(std::string_view s, int& v);

// An ISO 8601 value of a cell of type "d" (a date, a date and time, or a time alone) as the serial
// a spreadsheet program gives it; a zone is taken away (the time is read in UTC).
bool parseIsoDate(std::string_view s, bool date1904, double& v);

}  // namespace vlm::sheet
