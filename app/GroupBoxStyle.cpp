#include "app/GroupBoxStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

namespace {
constexpr int kCaptionLeft = 6;     // caption's distance from the box's left edge
constexpr int kCaptionPadding = 2;  // line cut out on either side of the caption
}  // namespace

TGroupBoxStyle* TGroupBoxStyle::Instance() {
  // A base of its own, of the application's kind, whose drawing calls come back through this
  // style. Made once, it lives as long as the program.
  static TGroupBoxStyle* const style =
      new TGroupBoxStyle(QStyleFactory::create(QApplication::style()->name()));
  return style;
}

QRect TGroupBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                     SubControl part, const QWidget* widget) const {
  if (control == CC_GroupBox) {
    const int lineY = option->fontMetrics.height() / 2;
    if (part == SC_GroupBoxFrame) return option->rect.adjusted(0, lineY, 0, 0);
    if (part == SC_GroupBoxLabel) {
      const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
      const int width = box ? option->fontMetrics.horizontalAdvance(box->text) : 0;
      return QRect(option->rect.x() + kCaptionLeft, option->rect.y(), width + 2 * kCaptionPadding,
                   option->fontMetrics.height());
    }
  }
  return QProxyStyle::subControlRect(control, option, part, widget);
}

void TGroupBoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
  if (element != PE_FrameGroupBox) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // An etched line round the frame rectangle, which starts at the caption's middle.
  const QRect frame = option->rect.adjusted(0, 0, -2, -2);
  painter->save();
  painter->setBrush(Qt::NoBrush);
  painter->setPen(option->palette.color(QPalette::Mid));
  painter->drawRect(frame);
  painter->setPen(option->palette.color(QPalette::Light));
  painter->drawRect(frame.translated(1, 1));
  painter->restore();
}

void TGroupBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || !box || !(box->subControls & SC_GroupBoxLabel)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  QStyleOptionGroupBox part = *box;
  part.subControls = box->subControls & ~SC_GroupBoxLabel;
  QProxyStyle::drawComplexControl(control, &part, painter, widget);
  painter->fillRect(subControlRect(control, option, SC_GroupBoxLabel, widget),
                    option->palette.window());
  part.subControls = SC_GroupBoxLabel;
  QProxyStyle::drawComplexControl(control, &part, painter, widget);
}
