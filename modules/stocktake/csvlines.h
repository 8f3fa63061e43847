// The lines of the inventory export's two CSV files: the product file (40 columns, most of them
// empty) and the booked-stock file (one balance a line). Windows-1252, ";" between the fields,
// decimal comma, CR LF after every line. A ";" inside a text is written as ",", so no line ever
// holds more columns than its header.
#pragma once

#include <string>
#include <string_view>

#include "common/data/inventoryrecord.h"
#include "common/data/productrecord.h"

namespace vlm::stocktake::csv {

// "C:\VelmorInformatica\Temp\PRODUTOS_2024_03.CSV" and "...\ESTOQUE_ESCRITURADO_2024_03.CSV".
std::string productFileName(std::string_view year, std::string_view month);
std::string stockFileName(std::string_view year, std::string_view month);

std::string productHeader();
// Code and description as stored (trailing blanks kept), unit, type, NCM dddd.dd.dd, the rate.
std::string productLine(const data::ProductRecord& p);

std::string stockHeader();
// TIPO 2, the period MM/YYYY, code (18), quantity, type, owner (18, none for type 0), each cut
// at its first blank.
std::string stockLine(const data::InventoryRecord& inv, std::string_view period);

}  // namespace vlm::stocktake::csv
