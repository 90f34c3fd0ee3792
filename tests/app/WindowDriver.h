#pragma once
// Helpers for the window tests: run a command to its end, answer the next modal message box, and
// catch the addresses the window hands to the desktop.

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "app/Unit1.h"

namespace testing_support {

// Waits until the command the window runs on its worker (if any) has ended; the window's event
// loop runs meanwhile, so boxes are answered and the grid is drawn.
inline bool WaitForCommand(const TForm1& form, int ms = 120000) {
  return QTest::qWaitFor([&] { return !form.Busy(); }, ms);
}

// Clicks a button of the window (or triggers an item) and waits for the command it starts.
inline void Click(const TForm1& form, QAbstractButton* button) {
  button->click();
  WaitForCommand(form);
}
inline void Trigger(const TForm1& form, QAction* item) {
  item->trigger();
  WaitForCommand(form);
}

struct SeenMessage {
  QString text;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
};

// Presses `button` in every message box that opens while the object lives, recording each box.
class MessageBoxAnswerer : public QObject {
  Q_OBJECT
 public:
  explicit MessageBoxAnswerer(QMessageBox::StandardButton button) : button_(button) {
    connect(&timer_, &QTimer::timeout, this, &MessageBoxAnswerer::Poll);
    timer_.start(5);
  }
  std::vector<SeenMessage> seen;

 private slots:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    SeenMessage m;
    m.text = box->text();
    m.caption = box->windowTitle();
    m.icon = box->icon();
    m.buttons = box->standardButtons();
    if (box->defaultButton()) m.default_button = box->standardButton(box->defaultButton());
    seen.push_back(m);
    box->button(button_)->click();
  }

 private:
  QMessageBox::StandardButton button_;
  QTimer timer_;
};

// Catches every address opened through the desktop with the given scheme while it lives.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  explicit UrlCatcher(const QString& scheme) : scheme_(scheme) {
    QDesktopServices::setUrlHandler(scheme_, this, "Open");
  }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(scheme_); }
  std::vector<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }

 private:
  QString scheme_;
};

}  // namespace testing_support
