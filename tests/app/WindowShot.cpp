// window_shot FOLDER IMAGE [ROW]: opens the main window, searches FOLDER as a user would, moves
// to row ROW (default 3) and saves what the screen shows to IMAGE (the window alone when the
// platform cannot grab its screen). Used for screenshots and to measure the window's memory
// with a large collection loaded.

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/Unit1.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(core::AppTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(core::AppTitle));
  const QStringList args = QApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: window_shot FOLDER IMAGE [ROW]\n");
    return 2;
  }
  const int row = args.size() > 3 ? args[3].toInt() : 3;

  TForm1 form;
  form.show();
  form.Edit1->setText(args[1]);
  form.Button1->click();
  form.StringGrid1->setCurrentIndex(form.GridModel().index(row - 1, 1));
  form.ShowCurrentRow();

  QTimer::singleShot(700, [&] {
    QPixmap shot;
    if (QScreen* screen = QGuiApplication::primaryScreen()) shot = screen->grabWindow(0);
    if (shot.isNull() || QGuiApplication::platformName() == "offscreen") shot = form.grab();
    const bool saved = shot.save(args[2]);
    std::printf("%s: %d rows found, %s\n", qPrintable(args[2]), form.TrackList().FoundCount(),
                saved ? "saved" : "NOT saved");
    QApplication::exit(saved ? 0 : 1);
  });
  return QApplication::exec();
}
