/*
 * Turns a QTableView into the track grid. Locking installs the grid itself as an event filter on
 * its viewport, headers and corner button, and Refused swallows their input. Key and mouse
 * handlers emit the window's signals around the table's own handling. Each editor the grid opens
 * is filtered too, so keys typed into a cell pass through EditorKey and are reported as the
 * grid's.
 */
#include "app/StringGrid.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/InputGate.h"

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent) {}

void TStringGrid::SetLocked(bool locked) {
  // Repeated calls change nothing, so the saved triggers are never overwritten with
  // NoEditTriggers.
  if (locked == locked_) return;
  locked_ = locked;
  if (locked) {
    // A cell being edited keeps what was typed.
    if (QWidget* editor = indexWidget(currentIndex()); editor && state() == EditingState) {
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Saved here and restored on unlock, so the grid gets back exactly the edit triggers it had.
    unlocked_triggers_ = editTriggers();
    setEditTriggers(NoEditTriggers);
  }
  // Clicks on the headers and the corner would select rows and columns. The corner button is
  // not disabled: that has the whole grid drawn again.
  auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* part : {viewport(), verticalHeader()->viewport(), horizontalHeader()->viewport(),
                        static_cast<QWidget*>(corner)}) {
    // The corner button is looked up among the direct children and may not be found.
    if (!part) continue;
    if (locked)
      part->installEventFilter(this);
    else
      part->removeEventFilter(this);
  }
  if (!locked) setEditTriggers(unlocked_triggers_);
}

bool TStringGrid::Refused(const QEvent* event) const {
  // The pointer's moves too: a drag would select cells.
  return locked_ && (IsGatedInput(event) || event->type() == QEvent::MouseMove);
}

bool TStringGrid::event(QEvent* event) {
  // Input sent to the grid widget itself is refused here, not by a filter.
  if (Refused(event)) return true;
  return QTableView::event(event);
}

int TStringGrid::Row() const {
  const QModelIndex current = currentIndex();
  // Model row 0 is grid row 1.
  return current.isValid() ? current.row() + 1 : 1;
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  // KeyDown goes out before the grid moves; KeyPress goes out after, and only for keys that
  // produce text.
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
    // Filtering the editor lets its keys reach EditorKey and the key signals.
    if (QWidget* editor = indexWidget(index)) editor->installEventFilter(this);
  }
  return started;
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
  if (Refused(event)) return true;
  // Only editor widgets take this path. The grid's and viewport's keys already go through
  // keyPressEvent, so handling them here would report them twice.
  if (watched != this && watched != viewport()) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      emit KeyDown();
      const bool taken = EditorKey(qobject_cast<QWidget*>(watched), key);
      if (!key->text().isEmpty()) emit KeyPress();
      // A key EditorKey takes never reaches the editor; other keys go on to it.
      if (taken) return true;
    } else if (event->type() == QEvent::KeyRelease) {
      emit KeyUp();
    }
  }
  return QTableView::eventFilter(watched, event);
}
