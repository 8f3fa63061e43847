#include "common/sheet/sheetdata.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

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

void Strings::clear() {
  m_bytes.clear();
  m_ends.clear();
}

namespace {

template <typename T>
void put(std::string& to, T v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  to.append(b, sizeof v);
}

template <typename T>
T take(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// How a cell lies in the spool: row (4 bytes), column (2), kind (1), then by kind a format (2) and
// a number (8), a text's length (4) and bytes, a flag (1), or a shared text's index (4).
enum SpoolKind : uint8_t { kNumber, kText, kBoolean, kError, kShared };
constexpr size_t kHead = 7;
constexpr uint32_t kIndexEvery = 256;  // rows between two entries of the row index
constexpr uint32_t kWindowRows = 64;   // rows a window takes at least ...
constexpr size_t kWindowCells = 4096;  // ... until it holds this many cells
constexpr uint32_t kPastTheEnd = UINT32_MAX;

bool before(const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; }

// The spool written when the workbook opened can no longer be read (the temporary folder failed
// under us): no cell may be answered as empty for that, so the program's event fails loudly.
[[noreturn]] void unreadable() { throw std::runtime_error("the workbook's temporary copy can no longer be read"); }

}  // namespace

void SharedTexts::add(std::string_view utf8) {
  // Plain ASCII is the same in Windows-1252: most texts go in without a converted copy.
  bool ascii = true;
  for (char c : utf8) ascii &= static_cast<unsigned char>(c) < 0x80;
  if (ascii) m_bytes.append(utf8);
  else m_bytes.append(cp1252(utf8));
  char end[8];
  uint64_t size = m_bytes.size();
  std::memcpy(end, &size, sizeof end);
  m_ends.append(std::string_view(end, sizeof end));
}

std::string_view SharedTexts::get(uint32_t id) const {
  if (id >= size()) return {};
  char ends[16];
  uint64_t from = 0, to = 0;
  if (id == 0) {
    if (!m_ends.read(0, 8, ends)) unreadable();
    to = take<uint64_t>(ends);
  } else {
    if (!m_ends.read(uint64_t(id - 1) * 8, 16, ends)) unreadable();
    from = take<uint64_t>(ends);
    to = take<uint64_t>(ends + 8);
  }
  std::string_view out;
  if (to < from || !m_bytes.view(from, size_t(to - from), m_scratch, out)) unreadable();
  return out;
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
    m_formatShowsDate.push_back(-1);
  }
  return it->second;
}

bool SheetData::add(int row, int column, uint8_t kind, uint32_t format, std::string_view payload, bool counted) {
  if (m_count >= kMaxCells) return false;
  ++m_count;
  uint32_t r = uint32_t(row), c = uint32_t(column);
  if (r != m_lastRowAdded || m_rowsAdded == 0) {
    if (m_rowsAdded % kIndexEvery == 0) m_rowIndex.emplace_back(r, m_spool.size());
    ++m_rowsAdded;
  }
  if (r < m_lastRowAdded || (r == m_lastRowAdded && c <= m_lastColumnAdded)) m_inOrder = false;
  m_lastRowAdded = r;
  m_lastColumnAdded = c;
  m_lastRow = std::max(m_lastRow, row);
  m_lastColumn = std::max(m_lastColumn, column);
  std::string& rec = m_record;
  rec.clear();
  put<uint32_t>(rec, r);
  put<uint16_t>(rec, uint16_t(c));
  rec += char(kind);
  if (kind == kNumber) put<uint16_t>(rec, uint16_t(format));
  if (counted) put<uint32_t>(rec, uint32_t(payload.size()));
  rec.append(payload);
  m_spool.append(rec);
  return true;
}

bool SheetData::addNumber(int row, int column, double value, uint32_t format) {
  char p[sizeof value];
  std::memcpy(p, &value, sizeof value);
  return add(row, column, kNumber, format < m_formats.size() ? format : 0, std::string_view(p, sizeof p));
}

bool SheetData::addText(int row, int column, std::string_view utf8) {
  if (m_count >= kMaxCells) return false;
  return add(row, column, kText, 0, cp1252(utf8), true);
}

bool SheetData::addShared(int row, int column, uint32_t index) {
  char p[sizeof index];
  std::memcpy(p, &index, sizeof index);
  return add(row, column, kShared, 0, std::string_view(p, sizeof p));
}

bool SheetData::addBoolean(int row, int column, bool value) {
  return add(row, column, kBoolean, 0, std::string_view(value ? "\1" : "\0", 1));
}

bool SheetData::addError(int row, int column, std::string_view code) {
  if (m_count >= kMaxCells) return false;
  return add(row, column, kError, 0, cp1252(errorText(code)), true);
}

// The cell at `at` of the spool, its text (if any) in `text`; `at` moves past it.
bool SheetData::decode(uint64_t& at, Cell& cell, std::string& text) const {
  char head[kHead + 8];
  if (!m_spool.read(at, kHead, head)) return false;
  cell = Cell{take<uint32_t>(head), take<uint16_t>(head + 4), 0, 0, {}};
  uint8_t kind = uint8_t(head[6]);
  at += kHead;
  switch (kind) {
    case kNumber:
      if (!m_spool.read(at, 10, head)) return false;
      cell.kindBits = uint32_t(CellKind::Number);
      cell.format = take<uint16_t>(head);
      cell.number = take<double>(head + 2);
      at += 10;
      return true;
    case kBoolean:
      if (!m_spool.read(at, 1, head)) return false;
      cell.kindBits = uint32_t(CellKind::Boolean);
      cell.flag = head[0] != 0;
      at += 1;
      return true;
    case kShared:
      if (!m_spool.read(at, 4, head)) return false;
      cell.kindBits = uint32_t(CellKind::Text);
      cell.format = 1;
      cell.text = take<uint32_t>(head);
      at += 4;
      return true;
    case kText:
    case kError: {
      if (!m_spool.read(at, 4, head)) return false;
      uint32_t n = take<uint32_t>(head);
      text.resize(n);
      if (!m_spool.read(at + 4, n, text.data())) return false;
      cell.kindBits = uint32_t(kind == kText ? CellKind::Text : CellKind::Error);
      at += 4 + n;
      return true;
    }
    default: return false;
  }
}

bool SheetData::finish() {
  if (!m_spool.finish() || !shared.finish()) return false;
  if (!m_inOrder) holdWhole();
  return true;
}

// A sheet whose cells are not in order: all of them, sorted, the last of a cell given twice kept.
void SheetData::holdWhole() const {
  m_window.clear();
  m_texts.clear();
  std::string text;
  Cell c;
  for (uint64_t at = 0; at < m_spool.size();) {
    if (!decode(at, c, text)) unreadable();
    if (c.kind() == CellKind::Error || (c.kind() == CellKind::Text && c.format == 0)) c.text = m_texts.add(text);
    m_window.push_back(c);
  }
  std::stable_sort(m_window.begin(), m_window.end(), before);
  size_t kept = 0;
  for (size_t i = 0; i < m_window.size(); ++i) {
    if (kept > 0 && m_window[kept - 1].row == m_window[i].row && m_window[kept - 1].column == m_window[i].column)
      m_window[kept - 1] = m_window[i];
    else m_window[kept++] = m_window[i];
  }
  m_window.resize(kept);
  m_window.shrink_to_fit();
  m_from = 0;
  m_to = kPastTheEnd;
  m_whole = true;
  indexWindow();
}

// Where each row of the window starts, so that a find looks at one row's cells only.
void SheetData::indexWindow() const {
  size_t span = m_window.empty() ? 0 : size_t(m_window.back().row - m_from) + 1;
  m_rowStart.assign(span + 1, uint32_t(m_window.size()));
  for (size_t i = m_window.size(); i-- > 0;) m_rowStart[m_window[i].row - m_from] = uint32_t(i);
  for (size_t r = span; r-- > 0;) m_rowStart[r] = std::min(m_rowStart[r], m_rowStart[r + 1]);
}

void SheetData::load(uint32_t row) const {
  // Start at the last indexed row not after `row`, or where the window ended when that is nearer.
  auto it = std::upper_bound(m_rowIndex.begin(), m_rowIndex.end(), row,
                             [](uint32_t r, const std::pair<uint32_t, uint64_t>& e) { return r < e.first; });
  uint64_t at = it == m_rowIndex.begin() ? 0 : std::prev(it)->second;
  if (m_to != 0 && m_to <= row && m_next > at) at = m_next;
  m_window.clear();
  m_texts.clear();
  std::string text;
  Cell c;
  uint32_t limit = row + kWindowRows < row ? kPastTheEnd : row + kWindowRows;
  m_from = row;
  m_to = kPastTheEnd;
  m_next = m_spool.size();
  while (at < m_spool.size()) {
    uint64_t here = at;
    if (!decode(at, c, text)) unreadable();
    if (c.row < row) continue;
    bool full = c.row >= limit || (m_window.size() >= kWindowCells && c.row != m_window.back().row);
    if (full) {
      m_to = c.row;
      m_next = here;
      break;
    }
    if (c.kind() == CellKind::Error || (c.kind() == CellKind::Text && c.format == 0)) c.text = m_texts.add(text);
    m_window.push_back(c);
  }
  indexWindow();
}

const Cell* SheetData::find(int row, int column) const {
  if (row < 1 || column < 1 || row > kMaxRow || column > kMaxColumn || row > m_lastRow) return nullptr;
  uint32_t r = uint32_t(row);
  if (!m_whole && (r < m_from || r >= m_to)) load(r);
  size_t at = r - m_from;
  if (at + 1 >= m_rowStart.size()) return nullptr;
  Cell key{r, uint32_t(column), 0, 0, {}};
  auto end = m_window.begin() + m_rowStart[at + 1];
  auto it = std::lower_bound(m_window.begin() + m_rowStart[at], end, key, before);
  if (it == end || it->column != key.column) return nullptr;
  return &*it;
}

std::string SheetData::display(const Cell& cell) const {
  switch (cell.kind()) {
    case CellKind::Number: return cp1252(formatNumber(cell.number, m_formats[cell.format], date1904));
    case CellKind::Text: return std::string(cell.format == 1 ? shared.get(cell.text) : m_texts.get(cell.text));
    case CellKind::Error: return std::string(m_texts.get(cell.text));
    case CellKind::Boolean: return cell.flag ? "VERDADEIRO" : "FALSO";
  }
  return {};
}

Scaled SheetData::value(const Cell& cell) const {
  switch (cell.kind()) {
    // A date of the 1904 system as days since 30/12/1899, as the programs take dates.
    case CellKind::Number: {
      int8_t& date = m_formatShowsDate[cell.format];
      if (date1904 && date < 0) date = showsDate(m_formats[cell.format]) ? 1 : 0;
      return toScaled(date1904 && date == 1 ? cell.number + 1462 : cell.number);
    }
    case CellKind::Text:
      return parseNumber(cell.format == 1 ? shared.get(cell.text) : m_texts.get(cell.text)).value_or(0);
    case CellKind::Boolean: return cell.flag ? kScale : 0;
    case CellKind::Error: return 0;
  }
  return 0;
}

bool finishSheet(SheetData& out, std::string& error) {
  if (out.finish()) return true;
  error = "no room in the temporary folder for the sheet";
  return false;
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
