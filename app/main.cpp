// Tessaline: start-up. The genre names are a constant table, ready before anything runs; then the
// application gets its title, the main window is created and shown, a batch a crash cut short is
// taken back (and the user told), and the message loop runs until the window closes.

#include <QApplication>
#include <QMessageBox>

#include "app/Unit1.h"
#include "core/Journal.h"
#include "core/Recovery.h"
#include "core/TrackList.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(core::AppTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(core::AppTitle));
  TForm1 form;
  form.show();
  // A batch a crash cut short is taken back before the user can start another.
  const auto report = core::RecoveryReport(core::RecoverJournals(core::StateFolder()));
  if (!report.empty()) {
    QStringList lines;
    for (const std::string& line : report) lines << QString::fromStdString(line);
    QMessageBox::information(&form, QString::fromLatin1(core::AppTitle), lines.join('\n'));
  }
  return QApplication::exec();
}
