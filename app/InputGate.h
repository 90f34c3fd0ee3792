#pragma once
// Input a control refuses while a command runs: keys, clicks, shortcuts, context menus, drops
// and input methods, so that nothing is queued for after the command. Scrolling and the moves
// of the pointer stay, and so does a control's look: a control behind a gate is not redrawn.
//
//   button->installEventFilter(gate);   // for the command's time
//   button->removeEventFilter(gate);

#include <QObject>

class QEvent;

// Whether `event` is input a gated control refuses.
bool IsGatedInput(const QEvent* event);

class TInputGate : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
