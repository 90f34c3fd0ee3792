// window_shot FOLDER IMAGE [ROW [edit-menu]]: opens the main window, searches FOLDER as a user
// would, moves to row ROW (default 3) and saves what the screen shows to IMAGE (the window alone
// when the platform cannot grab its screen). Used for screenshots and to measure the window's
// memory with a large collection loaded. With edit-menu, it first pastes a comment into every
// row and updates the files' ID3v2 tags (a batch kept in $XDG_STATE_HOME), then opens the Edit
// menu: its Undo item names that batch.

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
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
    std::fprintf(stderr, "usage: window_shot FOLDER IMAGE [ROW [edit-menu]]\n");
    return 2;
  }
  const int row = args.size() > 3 ? args[3].toInt() : 3;

  TForm1 form;
  form.show();
  form.Edit1->setText(args[1]);
  form.Button1->click();
  form.WaitForCommand();
  QTimer closer;  // the Update's reports (a broken file in the collection) are closed unread
  if (args.size() > 4 && args[4] == "edit-menu") {
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        box->defaultButton()->click();
    });
    closer.start(50);
    form.CheckBox26->setChecked(true);
    form.Edit2->setText(QStringLiteral("Comment to undo"));
    form.Button7->click();
    form.WaitForCommand();
    form.CheckBox2->setChecked(true);
    form.Button3->click();
    form.WaitForCommand();
    closer.stop();
    QTimer::singleShot(300, [&] { form.MainMenu1->setActiveAction(form.EditMenu1->menuAction()); });
  }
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
