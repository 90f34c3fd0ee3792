/*
 * Decides which events are gated input and swallows them for any object the gate is installed on
 * as a filter.
 */
#include "app/InputGate.h"

#include <QEvent>

bool IsGatedInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

bool TInputGate::eventFilter(QObject* watched, QEvent* event) {
  // Gated events are consumed; anything else goes to the base filter, which lets it through.
  return IsGatedInput(event) || QObject::eventFilter(watched, event);
}
