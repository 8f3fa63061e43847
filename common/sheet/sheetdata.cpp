#include "common/sheet/sheetdata.h"

#include <algorithm>

#include "common/sheet/numfmt.h"
#include "common/text/text.h"

namespace vlm::sheet {

uint32_t Strings::add(std::string_view utf8) {
  m_bytes.append(utf8);
  m_ends.push_back(uint32_t(m_bytes.size()));
  return uint32_t(m_ends.size() - 1);
}

std::string_view Strings::get(uint32_t id) const {
  if (id >= m_ends.size()) return {};
  uint32_t start = id == 0 ? 0 : m_ends[id - 1];
  return std::string_view(m_bytes).substr(size_t(start), size_t(m_ends[id] - start));
}

SheetData::SheetData() { addFormat("General"); }

uint32_t SheetData::addFormat(const std::string& code) {
  // Spreadsheets keep format codes under 256 characters; a longer one is shown as General, so
  // that no cell costs more than that to show.
  static const std::string kGeneral = "General";
  const std::string& kept = code.size() > 1024 ? kGeneral : code;
  if (m_formats.size() >= kMaxFormats) {
    auto it = m_formatIds.find(kept);
    return it == m_formatIds.end() ? 0 : it->second;
  }
  auto [it, added] = m_formatIds.try_emplace(kept, uint32_t(m_formats.size()));
  if (added) {
    m_formats.push_back(kept);
    m_formatShowsDate.push_back(showsDate(kept));
  }
  return it->second;
}

bool SheetData::add(const Cell& cell) {
  if (m_cells.size() >= kMaxCells) return false;
  m_cells.push_back(cell);
  return true;
}

bool SheetData::addNumber(int row, int column, double value, uint32_t format) {
  Cell c{uint32_t(row), uint32_t(column), uint32_t(CellKind::Number), format < m_formats.size() ? format : 0, {}};
  c.number = value;
  return add(c);
}

bool SheetData::addText(int row, int column, uint32_t text) {
  Cell c{uint32_t(row), uint32_t(column), uint32_t(CellKind::Text), 0, {}};
  c.text = text;
  return add(c);
}

bool SheetData::addBoolean(int row, int column, bool value) {
  Cell c{uint32_t(row), uint32_t(column), uint32_t(CellKind::Boolean), 0, {}};
  c.flag = value;
  return add(c);
}

bool SheetData::addError(int row, int column, std::string_view code) {
  std::string text = errorText(code);
  auto it = m_errorIds.find(text);
  if (it == m_errorIds.end()) it = m_errorIds.emplace(text, strings.add(text)).first;
  Cell c{uint32_t(row), uint32_t(column), uint32_t(CellKind::Error), 0, {}};
  c.text = it->second;
  return add(c);
}

namespace {
bool before(const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; }
}  // namespace

void SheetData::finish() {
  if (!std::is_sorted(m_cells.begin(), m_cells.end(), before))
    std::stable_sort(m_cells.begin(), m_cells.end(), before);
  size_t kept = 0;
  for (size_t i = 0; i < m_cells.size(); ++i) {
    if (kept > 0 && m_cells[kept - 1].row == m_cells[i].row && m_cells[kept - 1].column == m_cells[i].column)
      m_cells[kept - 1] = m_cells[i];
    else
      m_cells[kept++] = m_cells[i];
  }
  m_cells.resize(kept);
  m_cells.shrink_to_fit();
  m_lastRow = m_cells.empty() ? 0 : int(m_cells.back().row);
  m_lastColumn = 0;
  for (const Cell& c : m_cells) m_lastColumn = std::max(m_lastColumn, int(c.column));
  // A program reads a sheet cell by cell; each find then searches one row, not the whole sheet.
  m_rowStart.assign(size_t(m_lastRow) + 2, uint32_t(m_cells.size()));
  for (size_t i = m_cells.size(); i-- > 0;) m_rowStart[m_cells[i].row] = uint32_t(i);
  for (size_t r = size_t(m_lastRow); r-- > 0;) m_rowStart[r] = std::min(m_rowStart[r], m_rowStart[r + 1]);
}

const Cell* SheetData::find(int row, int column) const {
  if (row < 1 || column < 1 || row > kMaxRow || column > kMaxColumn) return nullptr;
  if (size_t(row) + 1 >= m_rowStart.size()) return nullptr;
  Cell key{uint32_t(row), uint32_t(column), 0, 0, {}};
  auto end = m_cells.begin() + m_rowStart[size_t(row) + 1];
  auto it = std::lower_bound(m_cells.begin() + m_rowStart[size_t(row)], end, key, before);
  if (it == end || it->row != key.row || it->column != key.column) return nullptr;
  return &*it;
}

std::string SheetData::display(const Cell& cell) const {
  switch (cell.kind()) {
    case CellKind::Number: return formatNumber(cell.number, m_formats[cell.format], date1904);
    case CellKind::Text:
    case CellKind::Error: return std::string(strings.get(cell.text));
    case CellKind::Boolean: return cell.flag ? "VERDADEIRO" : "FALSO";
  }
  return {};
}

Scaled SheetData::value(const Cell& cell) const {
  switch (cell.kind()) {
    // A date of the 1904 system as days since 30/12/1899, as the programs take dates.
    case CellKind::Number: return toScaled(date1904 && m_formatShowsDate[cell.format] ? cell.number + 1462 : cell.number);
    case CellKind::Text: return parseNumber(strings.get(cell.text)).value_or(0);
    case CellKind::Boolean: return cell.flag ? kScale : 0;
    case CellKind::Error: return 0;
  }
  return 0;
}

std::string errorText(std::string_view code) {
  static const std::pair<std::string_view, std::string_view> kNames[] = {
      {"#NULL!", "#NULO!"}, {"#VALUE!", "#VALOR!"}, {"#NAME?", "#NOME?"},
      {"#NUM!", "#NÚM!"},   {"#N/A", "#N/D"},       {"#GETTING_DATA", "#OBTENDO_DADOS"}};
  for (const auto& [file, shown] : kNames)
    if (code == file) return std::string(shown);
  return std::string(code);
}

}  // namespace vlm::sheet
