// window_shot FOLDER IMAGE [ROW [edit-menu|copy-plan|update|copy]]: opens the main window,
// searches FOLDER as a user would, moves to row ROW (default 3) and saves what the screen shows to
// IMAGE (the window alone when the platform cannot grab its screen). Used for screenshots and to
// measure the window's memory with a large collection loaded. With edit-menu, it first pastes a
// comment into every row and updates the files' ID3v2 tags (a batch kept in $XDG_STATE_HOME),
// then opens the Edit menu: its Undo item names that batch. With copy-plan, it gives the first
// four rows titles no FAT disk takes (two of them the same), presses Run for a copy by artist and
// title, answers Yes and shoots the plan dialog, then cancels it: nothing is copied. With update
// (a new comment in every row, both tags) or copy (Copy&Rename as <File#.mp3> into FOLDER), it
// starts that command and saves IMAGE-during1.png and IMAGE-during2.png while it runs (the Stop
// button, the bar, the status line), then IMAGE once it has ended; every question is answered Yes
// and a copy's plan is run.

#include <QAbstractItemModel>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/Unit1.h"

namespace {

int ShootPlan(TForm1& form, const QString& image) {
  const char* const cells[][2] = {{"AC/DC", "Who Made Who?"},
                                  {"Bj\xc3\xb6rk", "J\xc3\xb3ga: Live"},
                                  {"AC/DC", "Who Made Who?"},
                                  {"", "\"Quoted\" <x>"}};
  for (int r = 0; r < 4 && r < form.TrackList().FoundCount(); ++r) {
    form.GridModel().setData(form.GridModel().index(r, core::colArtist - 1),
                             QString::fromUtf8(cells[r][0]), Qt::EditRole);
    form.GridModel().setData(form.GridModel().index(r, core::colTitle - 1),
                             QString::fromUtf8(cells[r][1]), Qt::EditRole);
  }
  form.ComboBox1->setCurrentIndex(1);  // <Artist-Title.mp3>
  bool saved = false;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      box->defaultButton()->click();
    } else if (modal && modal->objectName() == "PlanDialog" && !modal->property("shot").toBool()) {
      modal->setProperty("shot", true);
      QTimer::singleShot(700, [&saved, modal, image] {
        QPixmap shot;
        if (QScreen* screen = QGuiApplication::primaryScreen()) shot = screen->grabWindow(0);
        if (shot.isNull() || QGuiApplication::platformName() == "offscreen") shot = modal->grab();
        saved = shot.save(image);
        modal->findChild<QPushButton*>("PlanCancel")->click();
      });
    }
  });
  answerer.start(50);
  form.Button8->click();
  // The copy runs on the window's worker: its plan dialog opens while the events are served.
  while (form.Busy()) QApplication::processEvents(QEventLoop::AllEvents, 50);
  std::printf("%s: plan dialog %s\n", qPrintable(image), saved ? "saved" : "NOT saved");
  return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(core::AppTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(core::AppTitle));
  const QStringList args = QApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: window_shot FOLDER IMAGE [ROW [edit-menu|update|copy]]\n");
    return 2;
  }
  const QString mode = args.size() > 4 ? args[4] : QString();
  const int row = args.size() > 3 ? args[3].toInt() : 3;

  TForm1 form;
  form.show();
  form.Edit1->setText(args[1]);
  form.Button1->click();
  form.WaitForCommand();
  // The command's questions are answered Yes, its plan is run, and its reports (a broken file in
  // the collection) are closed unread.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      box->defaultButton()->click();
    else if (modal && modal->objectName() == "PlanDialog")
      modal->findChild<QPushButton*>("PlanRun")->click();
  });
  auto save = [&](const QString& image) {
    QPixmap shot;
    if (QScreen* screen = QGuiApplication::primaryScreen()) shot = screen->grabWindow(0);
    if (shot.isNull() || QGuiApplication::platformName() == "offscreen") shot = form.grab();
    const bool saved = shot.save(image);
    std::printf("%s: %d rows found, %s; status line: %s\n", qPrintable(image),
                form.TrackList().FoundCount(), saved ? "saved" : "NOT saved",
                qPrintable(form.StatusLine1->text()));
    return saved;
  };
  if (mode == "update" || mode == "copy") {
    closer.start(50);
    if (mode == "update") {
      form.CheckBox26->setChecked(true);
      form.Edit2->setText(QStringLiteral("A comment written while the window was watched"));
      form.Button7->click();
      form.WaitForCommand();
      form.CheckBox1->setChecked(true);
      form.CheckBox2->setChecked(true);
      form.Button3->click();
    } else {
      form.ComboBox1->setCurrentIndex(4);  // <File#.mp3>
      form.Button8->click();
    }
    const QString stem = args[2].endsWith(".png") ? args[2].chopped(4) : args[2];
    bool saved = true;
    QTimer::singleShot(400, [&] { saved &= save(stem + "-during1.png"); });
    QTimer::singleShot(1200, [&] { saved &= save(stem + "-during2.png"); });
    QObject::connect(&form, &TForm1::CommandEnded, [&] {
      QTimer::singleShot(300, [&] { QApplication::exit(save(args[2]) && saved ? 0 : 1); });
    });
    return QApplication::exec();
  }
  if (mode == "edit-menu") {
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
  if (args.size() > 4 && args[4] == "copy-plan") return ShootPlan(form, args[2]);

  QTimer::singleShot(700, [&] { QApplication::exit(save(args[2]) ? 0 : 1); });
  return QApplication::exec();
}
