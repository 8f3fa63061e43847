// Cell display rules of the workbook reader: a cell value shown under its number format code
// (the codes the workbook files store, such as "#,##0.00" or "dd/mm/yyyy"), with the
// conventions of a pt-BR spreadsheet: decimal comma, thousands point, Portuguese month names.
// Texts here are UTF-8; the workbook layer converts them to Windows-1252.
#pragma once

#include <string>
#include <string_view>

#include "common/text/numbers.h"

namespace vlm::sheet {

// The code of a built-in number format id as a pt-BR spreadsheet shows it ("dd/mm/yyyy" for 14);
// "General" for ids that have none.
std::string builtinFormat(int id);

// `value` as a cell with format `code` shows it. `date1904` is the workbook's date system.
std::string formatNumber(double value, std::string_view code, bool date1904 = false);

// True when the format shows a calendar date (a day, month or year), not only a time of day.
bool showsDate(std::string_view code);

// The General format: the value as typed, up to 15 significant digits, no trailing zeros,
// scientific notation only below 1E-10 and from 1E+15 up.
std::string formatGeneral(double value);

// A cell value as a four-decimal form number: rounded half away from zero on its 15 significant
// digits; saturated at the 14 integer digits a form number holds; 0 for NaN.
Scaled toScaled(double value);

// Days of a date (and time, as a fraction of a day) in the workbook's date system.
double serialOf(int year, int month, int day, double dayFraction, bool date1904);

}  // namespace vlm::sheet
