#pragma once
// Opening a file or a web address with the program the desktop has for it (Play Mp3, Online
// Help), and telling the user when the desktop has none, naming what is missing, instead of
// nothing happening.
//
// TDesktopLauncher is the application's handler for file, http and https addresses: it runs
// xdg-open on them and watches how it ends. QDesktopServices alone starts xdg-open and forgets
// it, so a desktop without a program for MP3 files (a bare X server, no desktop environment)
// showed nothing at all.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

// The message for an address no program could open: "No program to play MP3 files is set up on
// this desktop (xdg-open found none): /music/a.mp3". `why` is the parenthesised part.
QString NoProgramText(const QUrl& url, const QString& why);

// Opens `url` through QDesktopServices (so through TDesktopLauncher once installed); when that
// fails at once, tells the user in a message box over `window`.
void OpenOnDesktop(QWidget* window, const QUrl& url);

class TDesktopLauncher : public QObject {
  Q_OBJECT

 public:
  // Runs `command` with the address appended (xdg-open by default); messages go over `window`.
  explicit TDesktopLauncher(QWidget* window, QStringList command = {QStringLiteral("xdg-open")});
  // A launch still running (a player xdg-open waits for) is left running.
  ~TDesktopLauncher() override;

  // Makes this the handler of file, http and https addresses for QDesktopServices::openUrl,
  // until it is destroyed.
  void Install();

 public slots:
  // Starts the command on `url` and returns; if it cannot start, or ends saying it found no
  // program, the user is told.
  void Open(const QUrl& url);

 private:
  QPointer<QWidget> window_;
  QStringList command_;
  bool installed_ = false;
};
