#pragma once
// The track grid's view: a table view that reports the grid's key and mouse events the way the
// window's handlers expect them. Key down comes before the grid acts on the key; key press (a
// key that gives a character), key up and mouse down come after it, so a handler then sees the
// cell the grid moved to. Keys typed into a cell's editor are reported as the grid's own.
//
// The grid takes a spreadsheet's keys (GridKeys.cpp): Enter commits the cell being edited and
// moves down, Shift+Enter up; F2 edits the current cell; Delete empties the selected cells;
// Ctrl+C copies the selected rectangle as tab-separated text, rows ended by newlines, and
// Ctrl+V pastes such text from the current cell (or the selection's top left) on, one copied
// cell filling the whole selection. Every cell they change is set through the model's setData,
// as typing into it is, and only cells the model lets be edited change.

#include <QTableView>

class TStringGrid : public QTableView {
  Q_OBJECT

 public:
  explicit TStringGrid(QWidget* parent = nullptr);

  // The grid row (1 to the list's FoundCount) of the current cell; 1 when there is none.
  int Row() const;

  // While a command runs the grid is locked: it can be scrolled, and still reads as it is, but it
  // takes no keys, clicks or edits (an edit under way is committed first), so nothing is queued
  // for after the command. Greying it instead would draw the whole grid twice per command.
  void SetLocked(bool locked);
  bool Locked() const { return locked_; }

 signals:
  void KeyDown();
  void KeyPress();
  void KeyUp();
  void MouseDown();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  // Whether `event`, sent to the grid or one of its parts, is input a locked grid refuses.
  bool Refused(const QEvent* event) const;

  bool locked_ = false;
  EditTriggers unlocked_triggers_;

  // The spreadsheet keys of the grid itself, and of a cell's editor: true when taken.
  bool GridKey(QKeyEvent* event);
  bool EditorKey(QWidget* editor, QKeyEvent* event);
  // Makes the cell `step` rows below (above, when negative) the current one current and
  // selected, within the grid.
  void MoveRows(int step);
  // The bounding rectangle of the selection (of the current cell when nothing is selected), in
  // model rows and columns; invalid on an empty grid.
  QRect SelectedRect() const;
  // The cells selected, or the current one when none is: what Delete clears and one copied cell
  // fills (the cells between ranges selected apart are not among them).
  QModelIndexList SelectedCells() const;
  void CopySelection() const;
  void PasteText(const QString& text);
  // Sets every cell of SelectedCells() the model lets be edited to `text` (empty: Delete).
  void FillSelection(const QString& text);
};
