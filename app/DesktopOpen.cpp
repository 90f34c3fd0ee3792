/*
 * Opens addresses with the desktop's programs and tells the user when nothing could open them.
 * OpenOnDesktop itself reports only an immediate failure of QDesktopServices::openUrl. Once
 * Install has registered a TDesktopLauncher for file, http and https, openUrl reaches its Open
 * slot. Open starts the command as a child QProcess and reports a failure from that process's
 * error or exit status. A process is deleted later once it finishes or fails to start.
 */
#include "app/DesktopOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

#include "core/UserInterface.h"

namespace {

// The schemes Install claims and the destructor gives back.
constexpr const char* kSchemes[] = {"file", "http", "https"};

// Why xdg-open ended with `status`: 3 when it found no program for the address, 4 when the one
// it found could not run (a player for a terminal on a desktop without one).
QString WhyNot(const QString& program, int status) {
  switch (status) {
    case 3:
      return program + QStringLiteral(" found none");
    case 4:
      return program + QStringLiteral(" could not start the one it found");
    default:
      return program + QStringLiteral(" ended with status %1").arg(status);
  }
}

void ShowNoProgram(QWidget* window, const QUrl& url, const QString& why) {
  QMessageBox::warning(window, QString::fromLatin1(core::AppTitle), NoProgramText(url, why));
}

}  // namespace

QString NoProgramText(const QUrl& url, const QString& why) {
  const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toString();
  // The suffix is taken from the address's path, but any address that is not a local file counts
  // as a web page whatever its suffix.
  const QString suffix = QFileInfo(url.path()).suffix().toLower();
  QString task;
  if (!url.isLocalFile() || suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
    task = QStringLiteral("show web pages");
  else if (suffix == QLatin1String("mp3"))
    task = QStringLiteral("play MP3 files");
  else
    task = QStringLiteral("open this file");
  // %1 is the task, %2 the reason, %3 the local path for a file or the whole address otherwise.
  return QStringLiteral("No program to %1 is set up on this desktop (%2): %3")
      .arg(task, why, shown);
}

void OpenOnDesktop(QWidget* window, const QUrl& url) {
  if (!QDesktopServices::openUrl(url))
    ShowNoProgram(window, url, QStringLiteral("xdg-open found none"));
}

TDesktopLauncher::TDesktopLauncher(QWidget* window, QStringList command)
    : window_(window), command_(std::move(command)) {}

TDesktopLauncher::~TDesktopLauncher() {
  // Handlers are unset only if Install ran, so a launcher never installed leaves them as they
  // were.
  if (installed_)
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
  // A QProcess destroyed while running kills its program: one still running is left to run.
  for (QProcess* process : findChildren<QProcess*>()) {
    if (process->state() == QProcess::NotRunning) continue;
    // Disconnected and without a parent, the process no longer reports to a launcher that is gone
    // and is not destroyed with it.
    process->disconnect();
    process->setParent(nullptr);
  }
}

void TDesktopLauncher::Install() {
  for (const char* scheme : kSchemes)
    QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "Open");
  installed_ = true;
}

void TDesktopLauncher::Open(const QUrl& url) {
  auto* process = new QProcess(this);
  process->setProgram(command_.first());
  QStringList arguments = command_.mid(1);
  // A local file goes to the command as a plain path, any other address fully percent-encoded.
  arguments << (url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded));
  process->setArguments(arguments);
  // The command's standard output is discarded.
  process->setStandardOutputFile(QProcess::nullDevice());
  connect(process, &QProcess::errorOccurred, this, [this, process, url](QProcess::ProcessError e) {
    // Only a program that never started is reported here; a crash ends through finished and is not
    // reported.
    if (e != QProcess::FailedToStart) return;
    process->deleteLater();
    ShowNoProgram(window_, url, command_.first() + QStringLiteral(" is missing"));
  });
  connect(process, &QProcess::finished, this,
          [this, process, url](int code, QProcess::ExitStatus status) {
            process->deleteLater();
            // Exit code 0 or a crash shows nothing; any other code is explained by WhyNot, so 3
            // gives "xdg-open found none".
            if (status != QProcess::NormalExit || code == 0) return;
            ShowNoProgram(window_, url, WhyNot(command_.first(), code));
          });
  process->start();
}
