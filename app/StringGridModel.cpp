#include "app/StringGridModel.h"

#include <QFontMetrics>
#include <algorithm>

#include "app/CellText.h"

namespace {
// The text of cell (col, row). A command on a worker may change the list meanwhile.
QString TextOfCell(const core::TTrackList& cells, int col, int row) {
  const auto lock = cells.Lock();
  return CellText(core::CellEncoding(col), cells.Cell(col, row));
}
}  // namespace

TStringGridModel::TStringGridModel(core::TTrackList& cells, QObject* parent)
    : QAbstractTableModel(parent), cells_(cells), rows_(cells.FoundCount()) {}

int TStringGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TStringGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : core::ColCount - 1;
}

QVariant TStringGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
  const int col = index.column() + 1;
  return TextOfCell(cells_, col, index.row() + 1);
}

bool TStringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  const int col = index.column() + 1, row = index.row() + 1;
  const QString text = value.toString();
  // Text that reads as it did keeps its bytes, even where the bytes have no exact text form.
  if (text == TextOfCell(cells_, col, row)) return true;
  cells_.SetCell(col, row, CellBytes(core::CellEncoding(col), text));
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The row numbers' column is as wide as it is set, whatever the numbers: the header need not
  // measure 200 of them each time rows are added.
  if (role == Qt::SizeHintRole && orientation == Qt::Vertical && row_number_font_.has_value())
    return QSize(row_number_width_, 0);
  if (role == Qt::FontRole && orientation == Qt::Vertical && row_number_font_.has_value()) {
    // A row number too wide for its column is drawn in a smaller size of the same face.
    const QString number = TextOfCell(cells_, core::colNumber, section + 1);
    QFont font = *row_number_font_;
    const int width = QFontMetrics(font).horizontalAdvance(number);
    if (width > row_number_width_ && font.pixelSize() > 0) {
      font.setPixelSize(std::max(6, font.pixelSize() * row_number_width_ / width));
      return font;
    }
    return QVariant();
  }
  if (role != Qt::DisplayRole) return QVariant();
  if (orientation == Qt::Horizontal) {
    return TextOfCell(cells_, section + 1, 0);
  }
  return TextOfCell(cells_, core::colNumber, section + 1);
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

void TStringGridModel::SetRowNumberFont(const QFont& font, int width) {
  row_number_font_ = font;
  row_number_width_ = width;
}

void TStringGridModel::Refresh(bool cells) {
  int rows = 0;
  {
    const auto lock = cells_.Lock();
    rows = cells_.FoundCount();
  }
  if (rows > rows_) {
    beginInsertRows(QModelIndex(), rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  } else if (rows < rows_) {
    beginRemoveRows(QModelIndex(), rows, rows_ - 1);
    rows_ = rows;
    endRemoveRows();
  }
  if (!cells) return;
  if (rows_ > 0) {
    emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
  }
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
