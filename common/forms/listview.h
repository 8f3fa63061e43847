// The list view control: a QTreeView over a flat model of our own that holds its rows in plain
// vectors, announces appended rows to the view in batches (so 100,000 ListAddRow calls stay
// cheap) and sorts by column on request. Rows and columns count from 1 at this interface.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <string>
#include <string_view>
#include <vector>

#include "common/forms/masks.h"

namespace vlm::forms {

struct ListColumn {
  QString heading;
  int width = 100;  // 0: hidden, the column keeps its texts
  Mask mask;
  Qt::Alignment align = Qt::AlignLeft;
};

class ListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ListModel(std::vector<ListColumn> columns, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const std::vector<ListColumn>& columns() const { return m_columns; }
  int rows() const { return int(m_rows.size()); }
  int addRow();  // returns the new row (from 1)
  void removeRow(int row);
  void clear();
  QString text(int row, int column) const;
  void setText(int row, int column, const QString& text);
  // The same without a QString between: GetCellText and SetCellText take and give Windows-1252.
  std::string textCp1252(int row, int column) const;
  void setTextCp1252(int row, int column, std::string_view text);
  Scaled number(int row, int column) const;
  void setNumber(int row, int column, Scaled value);
  // The cell of a row that holds the `column - 1` cells before it: as setTextCp1252 or setNumber.
  void appendTextCp1252(int row, int column, std::string_view text);
  void appendNumber(int row, int column, Scaled value);
  // Stable sort on a column (from 1), 1 ascending / 2 descending; numeric columns by value.
  // `keep` is a row (from 1) whose new position is returned.
  int sort(int column, int order, int keep);
  // Tells the view of rows appended since the last call.
  void publish();

 private:
  // A row's cells packed in one string, in column order: a tag byte per cell, then for a text
  // its length (7 bits a byte) and UTF-8 bytes, for a number its 8 bytes. A list of 100,000 rows
  // costs a string each instead of a QString per cell.
  using Row = std::string;
  struct Cell {
    enum Kind : char { Empty = 0, Text = 1, Number = 2 } kind = Empty;
    std::string_view text;  // UTF-8
    Scaled number = 0;
    size_t begin = 0, end = 0;  // where it lies in its row
  };
  static Cell parse(const Row& r, size_t at);
  static size_t skip(const Row& r, size_t at);
  void setTextUtf8(int row, int column, std::string_view text);
  // False when the row holds no such cell.
  bool cell(int row, int column, Cell& out) const;
  void store(int row, int column, std::string_view packed);
  QString shown(const Cell& c, int column) const;
  void changed(int row, int column);
  void schedulePublish();

  std::vector<ListColumn> m_columns;
  std::vector<Row> m_rows;
  int m_published = 0;  // rows the view knows of
  bool m_publishPending = false;
};

// Draws grid lines when the list asks for them (LVS_EX_GRIDLINES).
class GridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool grid = false;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ListControl {
 public:
  ListControl(QTreeView* view, std::vector<ListColumn> columns);
  QTreeView* view() const { return m_view; }
  ListModel& model() { return *m_model; }

  void checkRow(int row) const;  // throws FormError when out of range
  void checkColumn(int column) const;
  int selected() const;  // 0 when none
  void select(int row);
  void sortBy(int column, int order);
  int sortColumn() const { return m_sortColumn; }
  int sortOrder() const { return m_sortOrder; }
  void setExtendedStyle(int mask, int value);

 private:
  QPointer<QTreeView> m_view;
  ListModel* m_model;
  GridDelegate* m_delegate;
  int m_sortColumn = 0, m_sortOrder = 1;
};

// The columns a .ui declares in the list's `columns` property ("Heading|width|mask|align").
std::vector<ListColumn> parseColumns(const QStringList& entries);

}  // namespace vlm::forms
