// The track grid's spreadsheet keys: moving with Enter, editing with F2, emptying with Delete,
// and copying and pasting tab-separated text, as a spreadsheet exchanges it.

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <algorithm>

#include "app/StringGrid.h"

namespace {

bool IsEnter(const QKeyEvent* event) {
  return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
         !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

// Tab-separated text as rows of cells: rows end at a newline ("\r\n" too), cells at a tab; the
// newline ending the last row adds no empty row.
QList<QStringList> CellsOfText(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(u'\n')) text.chop(1);
  QList<QStringList> rows;
  for (const QString& line : text.split(u'\n')) rows << line.split(u'\t');
  return rows;
}

}  // namespace

bool TStringGrid::GridKey(QKeyEvent* event) {
  if (IsEnter(event)) {
    MoveRows(event->modifiers() & Qt::ShiftModifier ? -1 : 1);
    return true;
  }
  if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
    // The cell's text opens with the cursor at its end, nothing selected, to add to it.
    if (currentIndex().isValid() && edit(currentIndex(), EditKeyPressed, event)) {
      if (auto* line = qobject_cast<QLineEdit*>(indexWidget(currentIndex()))) line->end(false);
    }
    return true;
  }
  if (event->matches(QKeySequence::Copy)) {
    CopySelection();
    return true;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteText(QApplication::clipboard()->text());
    return true;
  }
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
    FillSelection(QString());
    return true;
  }
  return false;
}

bool TStringGrid::EditorKey(QWidget* editor, QKeyEvent* event) {
  if (!editor || !IsEnter(event)) return false;
  // What was typed goes into the cell as a Tab or a click elsewhere would put it.
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  MoveRows(event->modifiers() & Qt::ShiftModifier ? -1 : 1);
  return true;
}

void TStringGrid::MoveRows(int step) {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  const int row = std::clamp(current.row() + step, 0, model()->rowCount() - 1);
  selectionModel()->setCurrentIndex(model()->index(row, current.column()),
                                    QItemSelectionModel::ClearAndSelect);
}

QRect TStringGrid::SelectedRect() const {
  QRect rect;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    rect |= QRect(QPoint(range.left(), range.top()), QPoint(range.right(), range.bottom()));
  if (rect.isValid()) return rect;
  const QModelIndex current = currentIndex();
  return current.isValid() ? QRect(current.column(), current.row(), 1, 1) : QRect();
}

QModelIndexList TStringGrid::SelectedCells() const {
  QModelIndexList cells = selectionModel()->selectedIndexes();
  if (cells.isEmpty() && currentIndex().isValid()) cells << currentIndex();
  return cells;
}

void TStringGrid::CopySelection() const {
  const QRect rect = SelectedRect();
  if (!rect.isValid()) return;
  QString text;
  for (int row = rect.top(); row <= rect.bottom(); ++row) {
    for (int col = rect.left(); col <= rect.right(); ++col) {
      if (col > rect.left()) text += u'\t';
      text += model()->index(row, col).data(Qt::EditRole).toString();
    }
    text += u'\n';
  }
  QApplication::clipboard()->setText(text);
}

void TStringGrid::PasteText(const QString& text) {
  QRect rect = SelectedRect();
  if (!rect.isValid() || text.isEmpty()) return;
  const QList<QStringList> cells = CellsOfText(text);
  // One cell fills every selected cell, and the selection stays as it is.
  if (cells.size() == 1 && cells[0].size() == 1) {
    FillSelection(cells[0][0]);
    return;
  }
  // A block goes from the selection's top left on, as far as the grid goes.
  qsizetype width = 0;
  for (const QStringList& row : cells) width = std::max(width, row.size());
  rect.setSize(QSize(static_cast<int>(width), static_cast<int>(cells.size())));
  rect &= QRect(0, 0, model()->columnCount(), model()->rowCount());
  for (int row = rect.top(); row <= rect.bottom(); ++row) {
    const QStringList& line = cells[row - rect.top()];
    for (int col = rect.left(); col <= rect.right(); ++col) {
      const int at = col - rect.left();
      if (at >= line.size()) break;
      const QModelIndex index = model()->index(row, col);
      if (model()->flags(index) & Qt::ItemIsEditable)
        model()->setData(index, line[at], Qt::EditRole);
    }
  }
  // The pasted block is left selected, as a spreadsheet leaves it.
  selectionModel()->select(QItemSelection(model()->index(rect.top(), rect.left()),
                                          model()->index(rect.bottom(), rect.right())),
                           QItemSelectionModel::ClearAndSelect);
}

void TStringGrid::FillSelection(const QString& text) {
  for (const QModelIndex& index : SelectedCells())
    if (model()->flags(index) & Qt::ItemIsEditable) model()->setData(index, text, Qt::EditRole);
}
