#pragma once
// The main window's client area: the controls at their designed pixel positions, inside a
// scroll area that scrolls them into reach when the window is smaller than the design. The
// window's height beyond the design's goes to one stretched widget (the grid), and the widgets
// below it move down by as much, keeping their designed distance from its bottom edge.

#include <QList>
#include <QScrollArea>
#include <QSize>
#include <QWidget>

class TClientArea : public QWidget {
 public:
  // `design`: the size the designed layout needs; the area never gets smaller.
  explicit TClientArea(QSize design, QWidget* parent = nullptr);

  // The scroll area that shows the client area: no frame, no focus of its own.
  QScrollArea* MakeScrollArea(QWidget* parent);

  // Names the widget that takes the extra height and those that move with its bottom edge;
  // their positions and heights as they are now are the designed ones.
  void SetStretch(QWidget* stretched, const QList<QWidget*>& below);
  // Gives the stretched widget `extra` pixels (0 or more) above its designed height.
  void SetExtraHeight(int extra);

 private:
  QSize design_;
  QWidget* stretched_ = nullptr;
  int stretched_height_ = 0;
  QList<QWidget*> below_;
  QList<int> below_y_;
};
