/*
 * Keeps the designed layout reachable by scrolling and gives any extra window height to one
 * widget. SetStretch records the stretched widget's height and each lower widget's y as the
 * designed values. SetExtraHeight places them at those values plus the offset, so a call replaces
 * the last one rather than adding to it.
 */
#include "app/ClientArea.h"

#include <algorithm>

TClientArea::TClientArea(QSize design, QWidget* parent) : QWidget(parent), design_(design) {
  setMinimumSize(design_);
}

QScrollArea* TClientArea::MakeScrollArea(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setWidget(this);
  return scroll;
}

void TClientArea::SetStretch(QWidget* stretched, const QList<QWidget*>& below) {
  stretched_ = stretched;
  stretched_height_ = stretched->height();
  below_ = below;
  below_y_.clear();
  for (QWidget* widget : below_) below_y_ << widget->y();
}

void TClientArea::SetExtraHeight(int extra) {
  // Before SetStretch has named a widget, nothing is resized.
  if (!stretched_) return;
  // A negative extra, as from a window shorter than the design, counts as 0.
  extra = std::max(0, extra);
  // Room for the moved widgets, so the area scrolls only below the designed size.
  setMinimumHeight(design_.height() + extra);
  stretched_->resize(stretched_->width(), stretched_height_ + extra);
  for (qsizetype i = 0; i < below_.size(); ++i)
    below_[i]->move(below_[i]->x(), below_y_[i] + extra);
}
