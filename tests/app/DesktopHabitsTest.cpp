// The window as a desktop program: a folder handed to it (on the command line or dropped), what
// it remembers between runs, the grid's spreadsheet keys, and Play and Help on a desktop without
// a program for them.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QSettings>
#include <QTest>

#include "TagBytes.h"
#include "TestFiles.h"
#include "WindowDriver.h"
#include "app/DesktopOpen.h"
#include "app/Unit1.h"

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Converts through QString::fromStdString, which reads the bytes as UTF-8, so the UTF-8 test
// strings below keep their characters.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A folder with two tagged files and one in a subfolder.
struct MusicFolder {
  // Three files in all, two at the top level and one in sub. The folder cases expect 3 rows, so a
  // search has to reach into subfolders. Only one.mp3 gets the ID3v1 trailer; the other two carry
  // the fixture audio alone.
  MusicFolder() {
    const std::string tone =
        testing_support::ReadFile(std::string(TESSALINE_FIXTURES_DIR) + "/tone.mp3");
    WriteFile(dir / "one.mp3",
              tone + testing_support::ID3v1Trailer("Hello", "Bjork", "", "", "", 0, 17));
    WriteFile(dir / "two.mp3", tone);
    std::filesystem::create_directory(dir / "sub");
    WriteFile(dir / "sub/three.mp3", tone);
  }
  // A fresh temporary folder for each MusicFolder, so cases never see each other's files.
  TempDir dir;
};

// Sends a drag-enter and then a drop, the way a real drag does. If the window refuses the enter,
// no drop is sent and nothing is awaited. The web-address case relies on this to leave the path
// field empty with no rows.
void Drop(TForm1& form, const QUrl& url) {
  QMimeData data;
  data.setUrls({url});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  if (!enter.isAccepted()) return;
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
  // Waits so that the search started by the drop has ended before the caller reads the path field
  // or the row count.
  testing_support::WaitForCommand(form);
}

// Gives the window's list rows with Artist and Title "a<r>" and "t<r>", as a scan would.
void AddRows(TForm1& form, int count) {
  // Track-list rows are numbered from 1, as r is here. Each row also gets Album "b<r>".
  // GridChanged comes after all rows are in, so the view shows them.
  core::TTrackList& list = form.TrackList();
  for (int r = 1; r <= count; ++r) {
    list.AddRow(core::TCellViews{});
    const std::string n = std::to_string(r);
    list.SetCell(core::colArtist, r, "a" + n);
    list.SetCell(core::colTitle, r, "t" + n);
    list.SetCell(core::colAlbum, r, "b" + n);
  }
  form.GridChanged();
}

// Copies the cell's text into a std::string so EXPECT_EQ compares contents.
std::string Cell(TForm1& form, int col, int row) {
  return std::string(form.TrackList().Cell(col, row));
}

}  // namespace

// A file argument or a dropped file opens the folder that holds it. For sub/three.mp3 that is sub
// with 1 row; for two.mp3 it is the top folder with 3 rows. A web address is not a local file, so
// the window takes nothing.
TEST(DesktopHabits, AFolderHandedToTheWindowIsPutInThePathFieldAndSearched) {
  MusicFolder music;
  const QString folder = Q(music.dir.path());
  struct Case {
    const char* how;
    std::function<void(TForm1&)> hand;
    QString path;  // the path field afterwards
    int rows;
  };
  const std::vector<Case> cases = {
      {"folder argument", [&](TForm1& f) { f.OpenFolder(folder); }, folder, 3},
      {"file argument", [&](TForm1& f) { f.OpenFolder(Q(music.dir / "sub/three.mp3")); },
       Q(music.dir / "sub"), 1},
      {"relative argument",
       [&](TForm1& f) {
         // The current directory is changed only around the call, so OpenFolder has to resolve
         // "sub/" at once. The expected path drops the trailing slash. Restoring the directory
         // keeps later cases unaffected.
         const QString before = QDir::currentPath();
         QDir::setCurrent(folder);
         f.OpenFolder(QStringLiteral("sub/"));
         QDir::setCurrent(before);
       },
       Q(music.dir / "sub"), 1},
      {"dropped folder", [&](TForm1& f) { Drop(f, QUrl::fromLocalFile(folder)); }, folder, 3},
      {"dropped file", [&](TForm1& f) { Drop(f, QUrl::fromLocalFile(Q(music.dir / "two.mp3"))); },
       folder, 3},
      {"dropped web address", [&](TForm1& f) { Drop(f, QUrl("https://example.org/a.mp3")); },
       QString(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // A new window for each case, so path and row counts never carry over.
    TForm1 form;
    form.show();
    c.hand(form);
    // For the argument cases this is the only wait; for drops it ends at once if the search is
    // already over.
    testing_support::WaitForCommand(form);
    EXPECT_EQ(form.Edit1->text(), c.path);
    EXPECT_EQ(form.TrackList().FoundCount(), c.rows);
  }

  // A folder that is not there is searched all the same, and the message says why nothing came.
  TForm1 form;
  form.show();
  // Records each message box shown while it lives, with its text and icon, and answers it with Ok.
  testing_support::MessageBoxAnswerer ok(QMessageBox::Ok);
  form.OpenFolder(Q(music.dir / "gone"));
  testing_support::WaitForCommand(form);
  ASSERT_EQ(ok.seen.size(), 1u);
  EXPECT_EQ(ok.seen[0].text,
            "Error during the search operation !\nNo such folder: " + Q(music.dir / "gone"));
}

TEST(DesktopHabits, TheWindowRemembersItsPathPlacementColumnsAndChoices) {
  QSettings(QStringLiteral("Tessaline"), QStringLiteral("tessaline")).clear();
  // First start: nothing stored, the window as created.
  const QByteArray fresh_geometry = [] {
    TForm1 form;
    form.show();
    return form.saveGeometry();
  }();
  {
    TForm1 form;
    form.RestoreSettings();
    form.show();
    EXPECT_EQ(form.saveGeometry(), fresh_geometry);
    EXPECT_EQ(form.Edit1->text(), "");
    EXPECT_FALSE(form.CheckBox2->isChecked());
    EXPECT_EQ(form.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(form.ComboBox1->currentText(), "Copy Method");
    // Grid view columns count from 0 while the core column constants count from 1, hence the -1.
    // ColumnWidths is indexed by the core constant.
    EXPECT_EQ(form.StringGrid1->columnWidth(core::colArtist - 1),
              core::ColumnWidths[core::colArtist]);

    form.Edit1->setText(QStringLiteral("/music/some where"));
    form.setGeometry(60, 80, 1100, 700);
    form.StringGrid1->setColumnWidth(core::colArtist - 1, 222);
    form.StringGrid1->setColumnWidth(core::colFilename - 1, 17);
    for (QCheckBox* box :
         {form.CheckBox2, form.CheckBox4, form.CheckBox11, form.CheckBox19, form.CheckBox26})
      box->setChecked(true);
    form.ComboBox1->setCurrentIndex(2);
    form.ComboBox2->setCurrentIndex(1);
    // The next window reads back what this one stored, so the storing has to be done by the time
    // close() returns true.
    ASSERT_TRUE(form.close());
  }
  TForm1 form;
  form.RestoreSettings();
  form.show();
  EXPECT_EQ(form.Edit1->text(), "/music/some where");
  EXPECT_EQ(form.geometry(), QRect(60, 80, 1100, 700));
  EXPECT_EQ(form.StringGrid1->columnWidth(core::colArtist - 1), 222);
  EXPECT_EQ(form.StringGrid1->columnWidth(core::colFilename - 1), 17);
  // A column that was never resized comes back at its default width.
  EXPECT_EQ(form.StringGrid1->columnWidth(core::colTitle - 1), core::ColumnWidths[core::colTitle]);
  std::vector<QCheckBox*> checked;
  // Collects every checked box in the window, not only the five, so a restore that turns on extra
  // boxes fails too. Both lists are sorted because findChildren's order need not match.
  for (QCheckBox* box : form.findChildren<QCheckBox*>())
    if (box->isChecked()) checked.push_back(box);
  std::sort(checked.begin(), checked.end());
  std::vector<QCheckBox*> expected = {form.CheckBox2, form.CheckBox4, form.CheckBox11,
                                      form.CheckBox19, form.CheckBox26};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(checked, expected);
  EXPECT_EQ(form.ComboBox1->currentIndex(), 2);
  EXPECT_EQ(form.ComboBox2->currentIndex(), 1);
  // A folder handed to the window wins over the remembered path.
  MusicFolder music;
  // OpenFolder after RestoreSettings replaces the remembered path.
  form.OpenFolder(Q(music.dir.path()));
  testing_support::WaitForCommand(form);
  EXPECT_EQ(form.Edit1->text(), Q(music.dir.path()));
  QSettings(QStringLiteral("Tessaline"), QStringLiteral("tessaline")).clear();
}

TEST(DesktopHabits, TheGridTakesASpreadsheetsKeys) {
  TForm1 form;
  form.show();
  AddRows(form, 3);
  TStringGrid* grid = form.StringGrid1;
  TStringGridModel& model = form.GridModel();
  const int artist = core::colArtist - 1, title = core::colTitle - 1, album = core::colAlbum - 1;
  // The current index is set first and the selection replaced afterwards. The selected range is
  // then exactly the given rectangle, inclusive at both ends, whatever setCurrentIndex selected.
  auto select = [&](int top, int left, int bottom, int right) {
    grid->setCurrentIndex(model.index(top, left));
    grid->selectionModel()->select(
        QItemSelection(model.index(top, left), model.index(bottom, right)),
        QItemSelectionModel::ClearAndSelect);
  };

  // Enter and Shift+Enter move down and up, staying in the column and the grid.
  grid->setCurrentIndex(model.index(0, title));
  // From model row 0: Return gives 1, keypad Enter gives 2, Return on the last row stays at 2, and
  // Shift+Return goes back to 1. Label1 then shows the 1-based row, "2".
  for (auto [key, modifiers, row] : {std::tuple{Qt::Key_Return, Qt::NoModifier, 1},
                                     std::tuple{Qt::Key_Enter, Qt::KeypadModifier, 2},
                                     std::tuple{Qt::Key_Return, Qt::NoModifier, 2},
                                     std::tuple{Qt::Key_Return, Qt::ShiftModifier, 1}}) {
    QTest::keyClick(grid, key, modifiers);
    EXPECT_EQ(grid->currentIndex(), model.index(row, title));
  }
  EXPECT_EQ(form.Label1->text(), "2");  // the current-row boxes follow

  // Typed text is committed by Enter, which moves on; F2 opens the cell's text for editing.
  QTest::keyClicks(grid, QStringLiteral("N"));
  auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(model.index(1, title)));
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("ew"));
  QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(Cell(form, core::colTitle, 2), "New");
  EXPECT_TRUE(form.TrackList().Edited());
  EXPECT_EQ(grid->currentIndex(), model.index(0, title));
  // F2 opens the editor with the old text kept, unlike typing. The Key_Eacute character is
  // appended as UTF-8, and keypad Enter commits and moves down to model row 1.
  QTest::keyClick(grid, Qt::Key_F2);
  editor = qobject_cast<QLineEdit*>(grid->indexWidget(model.index(0, title)));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "t1");
  QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_Eacute, QString::fromUtf8("\xc3\xa9"),
                      Qt::NoModifier);  // appended: F2 keeps the text
  QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(Cell(form, core::colTitle, 1), "t1\xc3\xa9");
  EXPECT_EQ(grid->currentIndex(), model.index(1, title));

  // Ctrl+C: the selected rectangle as tab-separated rows, each ended by a newline.
  select(1, artist, 2, album);
  QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "a2\tNew\tb2\na3\tt3\tb3\n");

  // Delete and Ctrl+V change exactly the cells they reach, through the cells' setter.
  struct Case {
    const char* what;
    // x and width are model columns, y and height are model rows. QRect's right and bottom are
    // inclusive, so QRect(artist, 0, 2, 2) covers rows 0 to 1 and two columns starting at Artist.
    QRect selection;  // columns and rows of the model
    QString clipboard;
    Qt::Key key;
    std::vector<std::string> artists, titles, albums;
    // A default QRect is not valid, so only cases that give a second range add one.
    QRect also = {};  // a second range, selected apart from the first (Ctrl+click)
  };
  const std::vector<Case> cases = {
      {"delete a rectangle",
       QRect(artist, 0, 2, 2),
       "",
       Qt::Key_Delete,
       {"", "", "a3"},
       {"", "", "t3"},
       {"b1", "b2", "b3"}},
      {"paste a block from a spreadsheet",
       QRect(title, 1, 1, 1),
       "p\tq\r\nr\ts\r\n",
       Qt::Key_V,
       {"a1", "a2", "a3"},
       {"t1", "p", "r"},
       {"b1", "q", "s"}},
      {"a block past the last row is cut there",
       QRect(artist, 2, 1, 1),
       "x\ny\nz\n",
       Qt::Key_V,
       {"a1", "a2", "x"},
       {"t1", "t2", "t3"},
       {"b1", "b2", "b3"}},
      {"one cell fills the selection",
       QRect(artist, 0, 3, 3),
       "\xe6\x9d\xb1\n",
       Qt::Key_V,
       {"\xe6\x9d\xb1", "\xe6\x9d\xb1", "\xe6\x9d\xb1"},
       {"\xe6\x9d\xb1", "\xe6\x9d\xb1", "\xe6\x9d\xb1"},
       {"\xe6\x9d\xb1", "\xe6\x9d\xb1", "\xe6\x9d\xb1"}},
      {"delete two cells apart leaves the cells between",
       QRect(artist, 0, 1, 1),
       "",
       Qt::Key_Delete,
       {"", "a2", "a3"},
       {"t1", "t2", "t3"},
       {"b1", "b2", ""},
       QRect(album, 2, 1, 1)},
      {"one cell fills two cells apart, not the cells between",
       QRect(artist, 0, 1, 1),
       "x",
       Qt::Key_V,
       {"x", "a2", "a3"},
       {"t1", "t2", "t3"},
       {"b1", "b2", "x"},
       QRect(album, 2, 1, 1)},
      {"an empty cell in a block empties its cell",
       QRect(artist, 0, 1, 1),
       "\tT\n",
       Qt::Key_V,
       {"", "a2", "a3"},
       {"T", "t2", "t3"},
       {"b1", "b2", "b3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case resets the cells through the model's setter, so it starts from a<r>, t<r> and b<r>
    // whatever the last case left.
    for (int r = 1; r <= 3; ++r) {
      const std::string n = std::to_string(r);
      model.setData(model.index(r - 1, artist), Q("a" + n), Qt::EditRole);
      model.setData(model.index(r - 1, title), Q("t" + n), Qt::EditRole);
      model.setData(model.index(r - 1, album), Q("b" + n), Qt::EditRole);
    }
    // Row 1's path is kept to check that neither Delete nor paste reaches a cell outside the
    // selection.
    const std::string path = Cell(form, core::colPath, 1);
    QApplication::clipboard()->setText(c.clipboard);
    select(c.selection.top(), c.selection.left(), c.selection.bottom(), c.selection.right());
    if (c.also.isValid())
      grid->selectionModel()->select(QItemSelection(model.index(c.also.top(), c.also.left()),
                                                    model.index(c.also.bottom(), c.also.right())),
                                     QItemSelectionModel::Select);
    // Only V needs Ctrl; Delete is sent bare.
    QTest::keyClick(grid, c.key, c.key == Qt::Key_V ? Qt::ControlModifier : Qt::NoModifier);
    for (int r = 1; r <= 3; ++r) {
      EXPECT_EQ(Cell(form, core::colArtist, r), c.artists[r - 1]) << r;
      EXPECT_EQ(Cell(form, core::colTitle, r), c.titles[r - 1]) << r;
      EXPECT_EQ(Cell(form, core::colAlbum, r), c.albums[r - 1]) << r;
    }
    EXPECT_EQ(Cell(form, core::colPath, 1), path);
  }
}

TEST(DesktopHabits, PlayAndHelpSayWhatIsMissingWhenTheDesktopHasNoProgram) {
  TempDir dir;
  WriteFile(dir / "one.mp3", "x");
  struct Case {
    QStringList command;
    QString why;  // empty: the program opened it, nothing to say
  };
  // The trailing "sh" becomes $0 for the -c script. By the expected texts, exit status 3 means
  // none found, 4 means the one found could not start, a missing program gets its own wording, and
  // "true" opens without complaint.
  for (const Case& c :
       {Case{{"sh", "-c", "exit 3", "sh"}, "sh found none"},
        Case{{"sh", "-c", "exit 4", "sh"}, "sh could not start the one it found"},
        Case{{"/nonexistent/xdg-open"}, "/nonexistent/xdg-open is missing"}, Case{{"true"}, ""}}) {
    SCOPED_TRACE(c.command.join(' ').toStdString());
    TForm1 form;
    form.show();
    TDesktopLauncher launcher(&form, c.command);
    launcher.Install();
    form.TrackList().AddRow(core::TCellViews{});
    // The path cell ends in a slash, and the message shows path and filename joined as
    // dir/one.mp3.
    form.TrackList().SetCell(core::colPath, 1, dir.path() + "/");
    form.TrackList().SetCell(core::colFilename, 1, "one.mp3");
    form.GridChanged();
    testing_support::MessageBoxAnswerer ok(QMessageBox::Ok);
    // Play and Help are both started before any waiting, so both launches run at the same time.
    form.Button9->click();
    form.Contents1->trigger();
    if (c.why.isEmpty()) {
      // Waits long enough for a message that should not come to show up.
      QTest::qWait(500);  // time for a message that should not come
      EXPECT_TRUE(ok.seen.empty());
      continue;
    }
    // Waits up to 5000 ms for both messages; the next assert checks that no third one came.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok.seen.size() >= 2; }, 5000));
    // Both run at once: either may end first.
    ASSERT_EQ(ok.seen.size(), 2u);
    QStringList texts = {ok.seen[0].text, ok.seen[1].text};
    // Sorted because either message may arrive first; "play" sorts before "show". Only the first
    // message's icon is checked.
    texts.sort();
    EXPECT_EQ(texts, QStringList({"No program to play MP3 files is set up on this desktop (" +
                                      c.why + "): " + Q(dir / "one.mp3"),
                                  "No program to show web pages is set up on this desktop (" +
                                      c.why + "): " + TForm1::HelpAddress().toLocalFile()}));
    EXPECT_EQ(ok.seen[0].icon, QMessageBox::Warning);
  }
}
