#pragma once
// The track grid's view: a table view that reports the grid's key and mouse events the way the
// window's handlers expect them. Key down comes before the grid acts on the key; key press (a
// key that gives a character), key up and mouse down come after it, so a handler then sees the
// cell the grid moved to. Keys typed into a cell's editor are reported as the grid's own.

#include <QTableView>

class TStringGrid : public QTableView {
  Q_OBJECT

 public:
  explicit TStringGrid(QWidget* parent = nullptr);

  // The grid row (1 to the list's FoundCount) of the current cell; 1 when there is none.
  int Row() const;

 signals:
  void KeyDown();
  void KeyPress();
  void KeyUp();
  void MouseDown();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
};
