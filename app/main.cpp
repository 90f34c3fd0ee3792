// Tessaline: start-up. The genre names are a constant table, ready before anything runs; then the
// application gets its title, the main window is created and shown, and the message loop runs
// until the window closes.

#include <QApplication>

#include "app/Unit1.h"
#include "core/TrackList.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(core::AppTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(core::AppTitle));
  TForm1 form;
  form.show();
  return QApplication::exec();
}
