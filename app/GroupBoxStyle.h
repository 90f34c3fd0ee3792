#pragma once
// The look of the window's group boxes: the caption sits in the top border line, its background
// cut out of the line, so the controls placed from y = 13 on lie inside the frame even in the
// 30-pixel boxes. Set on the group boxes alone; their children keep the application's style.

#include <QProxyStyle>

class TGroupBoxStyle : public QProxyStyle {
 public:
  // The one instance every group box shares, drawn like the application's style otherwise.
  static TGroupBoxStyle* Instance();
  using QProxyStyle::QProxyStyle;

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;
};
