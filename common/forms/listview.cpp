/*
 * Stores a list's rows as packed bytes and shows them in a QTreeView. ListModel keeps a row as one
 * string of cells, a kind byte followed by the value, which its setters write and its readers step
 * through. New rows enter m_rows at once, but the view learns of them in publish, on a later turn
 * of the event loop or earlier when selecting, sorting or removing needs both sides to agree.
 * ListControl sets up the view, checks ranges and keeps the selection across a sort; the model's
 * cell methods count rows and columns from 1 and do not check them.
 */
#include "common/forms/listview.h"

#include <QHeaderView>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <numeric>

#include "common/forms/forms.h"
#include "common/forms/qtext.h"
#include "common/text/text.h"

namespace vlm::forms {

ListModel::ListModel(std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

// Reports only published rows: Qt requires the count to change between beginInsertRows and
// endInsertRows, while m_rows may already be longer. Cells have no children, hence 0 under a valid
// parent.
int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_published; }

int ListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

namespace {

// Writes seven bits per byte, lowest first, with the high bit set when more follow. Lengths up to
// 127 take one byte; 300 becomes AC 02, as 300 & 7F is 2C and 300 >> 7 is 2.
void putLength(std::string& to, size_t n) {
  while (n >= 0x80) {
    to += char(0x80 | (n & 0x7F));
    n >>= 7;
  }
  to += char(n);
}

}  // namespace

// The text returned is a view into the row, so it holds only until that row is changed or moved.
ListModel::Cell ListModel::parse(const Row& r, size_t at) {
  Cell e;
  e.begin = at;
  e.kind = Cell::Kind(r[at++]);
  if (e.kind == Cell::Text) {
    size_t n = 0;
    for (int shift = 0;; shift += 7) {
      uint8_t b = uint8_t(r[at++]);
      // Undoes putLength: AC 02 gives 2C plus 2 << 7, that is 44 + 256 = 300.
      n |= size_t(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    e.text = std::string_view(r).substr(at, n);
    at += n;
  } else if (e.kind == Cell::Number) {
    // Copied bytewise because the number can start at any offset, not just an aligned one.
    std::memcpy(&e.number, r.data() + at, sizeof e.number);
    at += sizeof e.number;
  }
  e.end = at;
  return e;
}

// Where the cell packed at `at` ends: the cells before the one asked for are only stepped over.
size_t ListModel::skip(const Row& r, size_t at) {
  // Must follow the same layout as parse: a new kind of cell has to be added to both, or the cells
  // after it are misread.
  const auto kind = Cell::Kind(r[at++]);
  if (kind == Cell::Text) {
    size_t n = 0;
    for (int shift = 0;; shift += 7) {
      uint8_t b = uint8_t(r[at++]);
      n |= size_t(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    return at + n;
  }
  return kind == Cell::Number ? at + sizeof(Scaled) : at;
}

// False means the row ends before this column, because nothing was written that far; callers show
// that as empty text or 0. The cost grows with the column, since earlier cells have to be stepped
// over.
bool ListModel::cell(int row, int column, Cell& out) const {
  const Row& r = m_rows[size_t(row - 1)];
  size_t at = 0;
  for (int c = 1; at < r.size(); ++c) {
    if (c == column) {
      out = parse(r, at);
      return true;
    }
    at = skip(r, at);
  }
  return false;
}

void ListModel::store(int row, int column, std::string_view packed) {
  Row& r = m_rows[size_t(row - 1)];
  size_t at = 0;
  int c = 1;
  for (; at < r.size(); ++c) {
    const size_t end = skip(r, at);
    if (c == column) {
      // The new cell may be longer or shorter than the old one; the cells behind it move along
      // within the string.
      r.replace(at, end - at, packed);
      return;
    }
    at = end;
  }
  // Here c is one past the last cell. Storing column 5 in a row of two cells leaves c at 3, so two
  // empty cells fill columns 3 and 4 before the new one.
  r.append(size_t(column - c), char(Cell::Empty));
  r.append(packed);
}

void ListModel::changed(int row, int column) {
  // The view does not know unpublished rows yet and must get no signal about them; publish brings
  // them in with their contents of that moment.
  if (row <= m_published) emit dataChanged(index(row - 1, column - 1), index(row - 1, column - 1));
}

QString ListModel::shown(const Cell& c, int column) const {
  // Numbers are stored bare and formatted on each display through the column's mask.
  if (c.kind == Cell::Number) return toQt(m_columns[size_t(column - 1)].mask.show(c.number, false));
  return QString::fromUtf8(c.text.data(), qsizetype(c.text.size()));
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_published) return {};
  // The tooltip repeats the cell's text, so one cut off by a narrow column can still be read
  // whole.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    Cell c;
    return cell(index.row() + 1, index.column() + 1, c) ? shown(c, index.column() + 1) : QString();
  }
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(m_columns[size_t(index.column())].align | Qt::AlignVCenter);
  return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= m_columns.size()) return {};
  if (role == Qt::DisplayRole) return m_columns[size_t(section)].heading;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(m_columns[size_t(section)].align | Qt::AlignVCenter);
  return {};
}

void ListModel::schedulePublish() {
  if (m_publishPending) return;
  m_publishPending = true;
  // Runs once control is back in the event loop, so 1,000 rows added by one handler cost the view
  // a single insertion. With this as context, the call lapses if the model is destroyed first.
  QTimer::singleShot(0, this, [this] { publish(); });
}

void ListModel::publish() {
  m_publishPending = false;
  // Also covers the delayed call arriving after an earlier publish has done the work, or after
  // clear.
  if (int(m_rows.size()) <= m_published) return;
  // Must precede the change of m_published, as views may still ask for the old count. With 3 rows
  // published and 10 stored, it announces rows 3 to 9.
  beginInsertRows({}, m_published, int(m_rows.size()) - 1);
  m_published = int(m_rows.size());
  endInsertRows();
}

int ListModel::addRow() {
  // Rows of one list are mostly alike in length: room for the last one's cells saves the new
  // row's growing step by step as they come.
  const size_t room = m_rows.empty() ? 0 : m_rows.back().size();
  m_rows.emplace_back();
  // A new string already has a little room of its own, so short rows need no reservation.
  if (room > m_rows.back().capacity()) m_rows.back().reserve(room + 8);
  schedulePublish();
  return int(m_rows.size());
}

void ListModel::removeRow(int row) {
  // The row to remove may not be published yet, and Qt can only remove rows it was told about. It
  // also makes m_published equal to the stored count before the erase.
  publish();
  beginRemoveRows({}, row - 1, row - 1);
  m_rows.erase(m_rows.begin() + (row - 1));
  m_published = int(m_rows.size());
  endRemoveRows();
}

void ListModel::clear() {
  beginResetModel();
  m_rows.clear();
  // A delayed publish may still be pending; it finds nothing new, or picks up rows added since.
  m_published = 0;
  endResetModel();
}

QString ListModel::text(int row, int column) const {
  Cell c;
  return cell(row, column, c) ? shown(c, column) : QString();
}

void ListModel::setText(int row, int column, const QString& text) {
  bool ascii = true;
  // Pure ASCII takes one byte per character, so text.size() is also the byte length and the cell
  // can be packed without an intermediate UTF-8 copy.
  for (QChar c : text) ascii &= c.unicode() < 0x80;
  if (!ascii) {
    QByteArray bytes = text.toUtf8();
    setTextUtf8(row, column, std::string_view(bytes.constData(), size_t(bytes.size())));
    return;
  }
  std::string packed;
  if (text.isEmpty()) {
    packed += char(Cell::Empty);
  } else {
    // The extra 4 bytes hold the kind byte and a length of up to three bytes, enough for texts of
    // 2,097,151 bytes.
    packed.reserve(size_t(text.size()) + 4);
    packed += char(Cell::Text);
    putLength(packed, size_t(text.size()));
    for (QChar c : text) packed += char(c.unicode());
  }
  store(row, column, packed);
  changed(row, column);
}

// The text must not be a view into the same row: the append path changes the row before it copies
// the text.
void ListModel::setTextUtf8(int row, int column, std::string_view text) {
  // A list being loaded gets its cells in column order: each lands at the end of its row, packed
  // there directly.
  Row& r = m_rows[size_t(row - 1)];
  int cells = 0;
  // Stops after stepping over the wanted cell or at the end of the row. Ending with fewer cells
  // than column means the cell does not exist yet, and it can be appended without the second walk
  // that store makes.
  for (size_t at = 0; at < r.size() && cells < column; ++cells) at = skip(r, at);
  if (cells < column) {
    r.append(size_t(column - 1 - cells), char(Cell::Empty));
    if (text.empty()) {
      r += char(Cell::Empty);
    } else {
      r += char(Cell::Text);
      putLength(r, text.size());
      r.append(text);
    }
    changed(row, column);
    return;
  }
  std::string packed;
  if (text.empty()) {
    packed += char(Cell::Empty);
  } else {
    packed.reserve(text.size() + 4);
    packed += char(Cell::Text);
    putLength(packed, text.size());
    packed.append(text);
  }
  store(row, column, packed);
  changed(row, column);
}

namespace {

bool ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

// Plain ASCII is the same in UTF-8 and Windows-1252: most cells need no conversion.
std::string ListModel::textCp1252(int row, int column) const {
  Cell c;
  if (!cell(row, column, c)) return {};
  if (c.kind == Cell::Number) return m_columns[size_t(column - 1)].mask.show(c.number, false);
  return ascii(c.text) ? std::string(c.text) : cp1252(c.text);
}

void ListModel::setTextCp1252(int row, int column, std::string_view text) {
  if (ascii(text)) setTextUtf8(row, column, text);
  else setTextUtf8(row, column, utf8(text));
}

// A cell that is missing or whose text is not a number counts as 0, so a caller cannot tell these
// from a stored zero.
Scaled ListModel::number(int row, int column) const {
  Cell c;
  if (!cell(row, column, c)) return 0;
  if (c.kind == Cell::Number) return c.number;
  auto v = parseNumber(cp1252(c.text));
  return v ? *v : 0;
}

void ListModel::setNumber(int row, int column, Scaled value) {
  char packed[1 + sizeof value];
  packed[0] = char(Cell::Number);
  // The bytes are in the machine's own order, which is enough because they are read back only by
  // this process.
  std::memcpy(packed + 1, &value, sizeof value);
  store(row, column, std::string_view(packed, sizeof packed));
  changed(row, column);
}

// The packing of setTextUtf8 and setNumber past the row's last cell, without stepping over
// the cells before.
void ListModel::appendTextCp1252(int row, int column, std::string_view text) {
  // column does not place the cell; it only tells the view which one changed. The caller has to
  // pass the next free column, 3 for a row that has two cells, or the text lands elsewhere than
  // stated.
  Row& r = m_rows[size_t(row - 1)];
  if (text.empty()) {
    r += char(Cell::Empty);
  } else if (ascii(text)) {
    r += char(Cell::Text);
    putLength(r, text.size());
    r.append(text);
  } else {
    const std::string u = utf8(text);
    r += char(Cell::Text);
    putLength(r, u.size());
    r.append(u);
  }
  changed(row, column);
}

void ListModel::appendNumber(int row, int column, Scaled value) {
  // Same condition as for appended texts: column must be the one after the row's last cell.
  Row& r = m_rows[size_t(row - 1)];
  r += char(Cell::Number);
  r.append(reinterpret_cast<const char*>(&value), sizeof value);
  changed(row, column);
}

// Sorts the stored rows themselves; order 2 is descending, anything else ascending. Returns the
// new place of row keep, or 0 when keep names no row.
int ListModel::sort(int column, int order, int keep) {
  // All stored rows take part, and the index mapping below needs the view to know them too.
  publish();
  const bool byNumber = m_columns[size_t(column - 1)].mask.numeric();
  const size_t n = m_rows.size();
  std::vector<size_t> perm(n);
  std::iota(perm.begin(), perm.end(), size_t(0));
  // Keys taken once: a 100,000-row sort must not convert texts per comparison.
  std::vector<Scaled> numbers;
  std::vector<QString> texts;
  if (byNumber) {
    numbers.resize(n);
    for (size_t i = 0; i < n; ++i) numbers[i] = number(int(i) + 1, column);
  } else {
    texts.resize(n);
    // Folding makes upper and lower case equal. The comparison then goes by character code, not by
    // the rules of a language.
    for (size_t i = 0; i < n; ++i) texts[i] = text(int(i) + 1, column).toCaseFolded();
  }
  // Descending swaps the comparison instead of negating it: equal keys must compare false both
  // ways, as std::stable_sort demands, and so keep their present order.
  auto less = [&](size_t a, size_t b) {
    if (byNumber) return order == 2 ? numbers[b] < numbers[a] : numbers[a] < numbers[b];
    int c = texts[a].compare(texts[b]);
    return order == 2 ? c > 0 : c < 0;
  };
  // perm[i] is then the old place of the row that goes to i. Ascending 30, 10, 20 gives perm 1, 2,
  // 0; with keep 1, the row holding 30, the result is 3.
  std::stable_sort(perm.begin(), perm.end(), less);
  // Has to be sent before any row moves, so that views can note their positions while the old
  // order still stands.
  emit layoutAboutToBeChanged();
  std::vector<Row> sorted;
  sorted.reserve(m_rows.size());
  int kept = 0;
  for (size_t i = 0; i < perm.size(); ++i) {
    sorted.push_back(std::move(m_rows[perm[i]]));
    if (int(perm[i]) + 1 == keep) kept = int(i) + 1;
  }
  m_rows = std::move(sorted);
  // Persistent indexes (the view's current row) follow their rows.
  const QModelIndexList old = persistentIndexList();
  std::vector<int> where(perm.size());
  // The inverse of perm, from old place to new: perm 1, 2, 0 gives where 2, 0, 1.
  for (size_t i = 0; i < perm.size(); ++i) where[perm[i]] = int(i);
  QModelIndexList moved;
  for (const QModelIndex& i : old) moved << index(where[size_t(i.row())], i.column());
  changePersistentIndexList(old, moved);
  emit layoutChanged();
  return kept;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The cell is painted first, or its background would cover the lines. Only the right and bottom
  // edges are drawn, so neighbouring cells share one line.
  QStyledItemDelegate::paint(painter, option, index);
  if (!grid) return;
  painter->save();
  painter->setPen(QColor(0xd4, 0xd4, 0xd4));
  painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}

ListControl::ListControl(QTreeView* view, std::vector<ListColumn> columns) : m_view(view) {
  // The view is the parent of model and delegate and deletes them; the pointers kept here are
  // valid only as long as the view.
  m_model = new ListModel(std::move(columns), view);
  m_delegate = new GridDelegate(view);
  view->setModel(m_model);
  view->setItemDelegate(m_delegate);
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  // Lets the view measure one row and take that height for the rest, which matters for long lists.
  view->setUniformRowHeights(true);
  view->setAllColumnsShowFocus(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A click on a heading must not sort by itself: it only reaches the program as an event, and the
  // order changes through sortBy.
  view->setSortingEnabled(false);
  QHeaderView* h = view->header();
  h->setSectionsClickable(true);
  h->setStretchLastSection(false);
  h->setSectionsMovable(false);
  const auto& cols = m_model->columns();
  for (size_t i = 0; i < cols.size(); ++i) {
    // Width 0 hides a column from the user, while its cells remain readable and writable under the
    // same number.
    if (cols[i].width == 0) view->setColumnHidden(int(i), true);
    else h->resizeSection(int(i), cols[i].width);
  }
}

void ListControl::checkRow(int row) const {
  if (row < 1 || row > m_model->rows())
    throw FormError("row " + std::to_string(row) + " out of range on list " + m_view->objectName().toStdString() +
                    " (" + std::to_string(m_model->rows()) + " rows)");
}

void ListControl::checkColumn(int column) const {
  if (column < 1 || column > int(m_model->columns().size()))
    throw FormError("column " + std::to_string(column) + " out of range on list " + m_view->objectName().toStdString());
}

int ListControl::selected() const {
  // Brings the view up to date with the stored rows before its selection is read. A result of 0
  // means no row is selected.
  m_model->publish();
  const QModelIndexList rows = m_view->selectionModel()->selectedRows();
  if (rows.isEmpty()) return 0;
  return rows.first().row() + 1;
}

void ListControl::select(int row) {
  // Without this a row just added would have no valid index, and it could be neither selected nor
  // scrolled to.
  m_model->publish();
  if (row == 0) {
    // Clears the highlight only; the view's current index stays where it was.
    m_view->selectionModel()->clearSelection();
    return;
  }
  QModelIndex i = m_model->index(row - 1, 0);
  m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  m_view->scrollTo(i);
}

void ListControl::sortBy(int column, int order) {
  // A column below 1 means no sorting: it is recorded, and the rows keep the order they have.
  if (column >= 1) checkColumn(column);
  m_sortColumn = column;
  m_sortOrder = order == 2 ? 2 : 1;
  if (m_sortColumn < 1) return;
  // Read before sorting, since the row number means another row afterwards.
  int sel = selected();
  int now = m_model->sort(m_sortColumn, m_sortOrder, sel);
  m_view->header()->setSortIndicatorShown(true);
  m_view->header()->setSortIndicator(m_sortColumn - 1, m_sortOrder == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
  // Selects the same record at its new place and scrolls it into view.
  if (now) select(now);
}

// mask says which styles to change and value their new state: mask 0x41 with value 0x01 turns the
// grid on and hot tracking off. Styles outside the mask stay as they are.
void ListControl::setExtendedStyle(int mask, int value) {
  constexpr int kGrid = 0x01, kOneClick = 0x40;
  if (mask & kGrid) {
    m_delegate->grid = (value & kGrid) != 0;
    // The delegate's flag alone causes no repaint; this redraws the visible cells with or without
    // lines.
    m_view->viewport()->update();
  }
  // Rows are always selected whole (kFullRow): a list that selects one cell is no use to these forms.
  if (mask & kOneClick) {
    // Hot tracking: the row under the pointer is highlighted.
    m_view->setMouseTracking((value & kOneClick) != 0);
    m_view->setAttribute(Qt::WA_Hover, (value & kOneClick) != 0);
  }
}

// An entry reads heading|width|mask|alignment, and parts missing at the end keep the defaults:
// "Total|80|9(06)" sets a heading, a width of 80 and a mask. A bad width or alignment throws,
// which makes the form fail to load.
std::vector<ListColumn> parseColumns(const QStringList& entries) {
  std::vector<ListColumn> out;
  for (const QString& entry : entries) {
    const QStringList parts = entry.split('|');
    ListColumn c;
    c.heading = parts.value(0);
    bool ok = true;
    // ok stays true for a blank width, so only text that is no number, or a negative one, is
    // refused.
    if (parts.size() > 1 && !parts[1].trimmed().isEmpty()) c.width = parts[1].trimmed().toInt(&ok);
    if (!ok || c.width < 0) throw FormError("bad column width in \"" + entry.toStdString() + "\"");
    if (parts.size() > 2) c.mask = Mask(fromQt(parts[2].trimmed()));
    // Numbers go to the right by default; an alignment in the fourth part, read next, overrides
    // this.
    if (c.mask.kind() == Mask::Kind::Numeric || c.mask.kind() == Mask::Kind::Digits) c.align = Qt::AlignRight;
    const QString align = parts.value(3).trimmed().toLower();
    if (align == "right") c.align = Qt::AlignRight;
    else if (align == "center") c.align = Qt::AlignHCenter;
    else if (align == "left") c.align = Qt::AlignLeft;
    else if (!align.isEmpty()) throw FormError("bad column alignment in \"" + entry.toStdString() + "\"");
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace vlm::forms
