// Tessaline: start-up. The genre names are a constant table, ready before anything runs; then the
// application gets its title, the main window is created with what it remembered from the last
// run and shown, a batch a crash cut short is taken back (and the user told), a folder named on
// the command line is searched, and the message loop runs until the window closes.
//
//   tessaline [FOLDER]

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>

#include "app/DesktopOpen.h"
#include "app/Unit1.h"
#include "core/Journal.h"
#include "core/Recovery.h"
#include "core/TrackList.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(core::AppTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(core::AppTitle));
  QCommandLineParser arguments;
  arguments.setApplicationDescription(QStringLiteral("Edits the tags of many MP3 files at once."));
  arguments.addHelpOption();
  arguments.addPositionalArgument(QStringLiteral("folder"),
                                  QStringLiteral("The folder to list (a file stands for its "
                                                 "folder); without it, the last one used."),
                                  QStringLiteral("[folder]"));
  arguments.process(application);
  TForm1 form;
  TDesktopLauncher launcher(&form);
  launcher.Install();
  form.RestoreSettings();
  form.show();
  // A window manager tells the size of its frame only once the window is on the screen: the fit
  // is checked again when it has.
  form.FitScreen();
  QTimer::singleShot(300, &form, &TForm1::FitScreen);
  // A batch a crash cut short is taken back before the user can start another.
  const auto report = core::RecoveryReport(core::RecoverJournals(core::StateFolder()));
  if (!report.empty()) {
    QStringList lines;
    for (const std::string& line : report) lines << QString::fromStdString(line);
    QMessageBox::information(&form, QString::fromLatin1(core::AppTitle), lines.join('\n'));
  }
  // The folder named wins over the remembered path.
  if (!arguments.positionalArguments().isEmpty())
    form.OpenFolder(arguments.positionalArguments().first());
  return QApplication::exec();
}
