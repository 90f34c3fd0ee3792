#include "app/StringGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent) {}

int TStringGrid::Row() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() + 1 : 1;
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  emit KeyDown();
  if (!GridKey(event)) QTableView::keyPressEvent(event);
  if (!event->text().isEmpty()) emit KeyPress();
}

void TStringGrid::keyReleaseEvent(QKeyEvent* event) {
  QTableView::keyReleaseEvent(event);
  emit KeyUp();
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
  QTableView::mousePressEvent(event);
  emit MouseDown();
}

bool TStringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool started = QTableView::edit(index, trigger, event);
  if (started) {
    if (QWidget* editor = indexWidget(index)) editor->installEventFilter(this);
  }
  return started;
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched != this && watched != viewport()) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      emit KeyDown();
      const bool taken = EditorKey(qobject_cast<QWidget*>(watched), key);
      if (!key->text().isEmpty()) emit KeyPress();
      if (taken) return true;
    } else if (event->type() == QEvent::KeyRelease) {
      emit KeyUp();
    }
  }
  return QTableView::eventFilter(watched, event);
}
