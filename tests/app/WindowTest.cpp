/*
 * Drives the main window through Qt to check its controls, grid, tab order, resizing, row
 * navigation, cell editing, Play and Help, folder search, message boxes and folder choice. Layout
 * pairs each control with the caption, position, size and boldness it is expected to have, and
 * Caption reads a widget's visible text in a way that fits its kind. AddRows puts empty rows into
 * the window's track list and then calls GridChanged, so tests can fill cells without scanning a
 * folder. Searches go through the WindowDriver helpers, which click a button and wait for the
 * worker to finish; modal boxes are answered by a polling answerer, and opened addresses are
 * caught by a URL handler.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "TagBytes.h"
#include "TestFiles.h"
#include "WindowDriver.h"
#include "app/Unit1.h"

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// One expected control: the name labels failures through SCOPED_TRACE, and geometry is relative to
// the control's parent, so a control inside a group box is placed against that box.
struct Placed {
  const char* name;
  QWidget* widget;
  QString caption;
  QRect geometry;  // in the client area or the group box; width and height -1 when free
  bool bold;
};

// Gives the window's list `count` more rows, all cells empty, as if a scan had found them.
void AddRows(TForm1& form, int count) {
  // Each row gets default-made cells. GridChanged is called once, after all rows have been added.
  for (int i = 0; i < count; ++i) form.TrackList().AddRow(core::TCellViews{});
  form.GridChanged();
}

// The casts are tried in order: check boxes are QAbstractButtons and yield their text, and a combo
// box yields its current edit text. Any other kind, such as a progress bar, yields an empty
// string, so its expected caption is "".
QString Caption(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  return QString();
}

// Built on each call from the form's own pointers. "Copy&&Rename Files" is the stored title with
// its ampersand doubled, because title() returns the raw text rather than the drawn one.
std::vector<Placed> Layout(TForm1& f) {
  return {
      {"Edit1", f.Edit1, "", {10, 12, 300, 21}, false},
      {"Button2", f.Button2, "Select Path", {320, 12, 75, 25}, true},
      {"Button1", f.Button1, "Search", {400, 12, 75, 25}, true},
      {"GroupBox6", f.GroupBox6, "Found", {481, 8, 169, 30}, true},
      {"Label5", f.Label5, "", {5, 13, -1, -1}, true},
      {"Button9", f.Button9, "Play Mp3", {658, 12, 75, 25}, true},
      {"GroupBox1", f.GroupBox1, "File", {8, 350, 40, 30}, true},
      {"Label1", f.Label1, "", {5, 13, -1, -1}, true},
      {"GroupBox2", f.GroupBox2, "Artist", {51, 350, 215, 30}, true},
      {"Label2", f.Label2, "", {5, 13, -1, -1}, true},
      {"GroupBox3", f.GroupBox3, "Title", {270, 350, 215, 30}, true},
      {"Label3", f.Label3, "", {5, 13, -1, -1}, true},
      {"GroupBox4", f.GroupBox4, "FileName", {488, 350, 492, 30}, true},
      {"Label4", f.Label4, "", {5, 13, -1, -1}, true},
      {"GroupBox5", f.GroupBox5, "ID3 TAG Update", {8, 385, 113, 152}, true},
      {"CheckBox1", f.CheckBox1, "ID3V1", {8, 18, -1, -1}, true},
      {"CheckBox2", f.CheckBox2, "ID3V2", {8, 37, -1, -1}, true},
      {"ProgressBar1", f.ProgressBar1, "", {8, 98, 94, 17}, true},
      {"Button3", f.Button3, "Update", {18, 120, 75, 25}, true},
      {"GroupBox7", f.GroupBox7, "ID3 TAG Remove", {127, 385, 113, 152}, true},
      {"CheckBox3", f.CheckBox3, "ID3V1", {8, 18, -1, -1}, true},
      {"CheckBox4", f.CheckBox4, "ID3V2", {8, 37, -1, -1}, true},
      {"ProgressBar2", f.ProgressBar2, "", {8, 98, 94, 17}, true},
      {"Button4", f.Button4, "Remove", {18, 120, 75, 25}, true},
      {"GroupBox8", f.GroupBox8, "Clear", {245, 385, 130, 152}, true},
      {"CheckBox5", f.CheckBox5, "Artist", {8, 18, -1, -1}, true},
      {"CheckBox6", f.CheckBox6, "Title", {64, 18, -1, -1}, true},
      {"CheckBox7", f.CheckBox7, "Album", {8, 37, -1, -1}, true},
      {"CheckBox8", f.CheckBox8, "Year", {64, 37, -1, -1}, true},
      {"CheckBox9", f.CheckBox9, "Genre", {8, 56, -1, -1}, true},
      {"CheckBox10", f.CheckBox10, "Track", {64, 56, -1, -1}, true},
      {"CheckBox11", f.CheckBox11, "Comment", {8, 75, -1, -1}, true},
      {"ProgressBar3", f.ProgressBar3, "", {8, 98, 113, 17}, true},
      {"Button5", f.Button5, "Clear", {23, 120, 75, 25}, true},
      {"GroupBox9", f.GroupBox9, "Restore From Backup", {380, 385, 149, 152}, true},
      {"CheckBox12", f.CheckBox12, "Artist", {8, 18, -1, -1}, true},
      {"CheckBox13", f.CheckBox13, "Title", {83, 18, -1, -1}, true},
      {"CheckBox14", f.CheckBox14, "Album", {8, 37, -1, -1}, true},
      {"CheckBox15", f.CheckBox15, "Year", {83, 37, -1, -1}, true},
      {"CheckBox16", f.CheckBox16, "Genre", {8, 56, -1, -1}, true},
      {"CheckBox17", f.CheckBox17, "Track", {83, 56, -1, -1}, true},
      {"CheckBox18", f.CheckBox18, "Comment", {8, 75, -1, -1}, true},
      {"CheckBox19", f.CheckBox19, "Paths", {83, 75, -1, -1}, true},
      {"ProgressBar4", f.ProgressBar4, "", {8, 98, 132, 17}, true},
      {"Button6", f.Button6, "Restore", {35, 120, 75, 25}, true},
      {"GroupBox10", f.GroupBox10, "Paste To All", {535, 385, 180, 152}, true},
      {"CheckBox20", f.CheckBox20, "Artist", {8, 18, -1, -1}, true},
      {"CheckBox21", f.CheckBox21, "Title", {64, 18, -1, -1}, true},
      {"CheckBox22", f.CheckBox22, "Album", {120, 18, -1, -1}, true},
      {"CheckBox23", f.CheckBox23, "Year", {8, 37, -1, -1}, true},
      {"CheckBox24", f.CheckBox24, "Genre", {64, 37, -1, -1}, true},
      {"CheckBox25", f.CheckBox25, "Track", {120, 37, -1, -1}, true},
      {"CheckBox26", f.CheckBox26, "Comment", {8, 56, -1, -1}, true},
      {"Edit2", f.Edit2, "", {8, 74, 163, 21}, true},
      {"ProgressBar5", f.ProgressBar5, "", {8, 98, 163, 17}, true},
      {"Button7", f.Button7, "Paste", {47, 120, 75, 25}, true},
      {"GroupBox11", f.GroupBox11, "Copy&&Rename Files", {720, 385, 260, 152}, true},
      {"ComboBox1", f.ComboBox1, "Copy Method", {8, 24, 245, 21}, true},
      {"ComboBox2", f.ComboBox2, "Rename", {8, 56, 245, 21}, true},
      {"ProgressBar6", f.ProgressBar6, "", {8, 98, 245, 17}, true},
      {"Button8", f.Button8, "Run", {93, 120, 75, 25}, true},
  };
}

}  // namespace

TEST(Window, ControlsHaveTheirCaptionsPositionsFontsAndInitialStates) {
  TForm1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Tessaline v.1.0.");
  // The frame geometry includes the title bar, so these are the window's outer position and its
  // outer 1000 by 600 size.
  EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(27, 100));
  EXPECT_EQ(form.frameGeometry().size(), QSize(1000, 600));
  EXPECT_FALSE(form.font().bold());

  for (const Placed& p : Layout(form)) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(Caption(p.widget), p.caption);
    EXPECT_EQ(p.widget->pos(), p.geometry.topLeft());
    // Entries with width -1 only check their position; their size is left to the font and style.
    if (p.geometry.width() >= 0) {
      EXPECT_EQ(p.widget->size(), p.geometry.size());
    }
    EXPECT_EQ(p.widget->font().bold(), p.bold);
    EXPECT_TRUE(p.widget->isVisible());
    // Every check box starts unchecked, and every bar starts at 0 with a range of 0 to 100.
    if (auto* check = qobject_cast<QCheckBox*>(p.widget)) {
      EXPECT_FALSE(check->isChecked());
    }
    if (auto* bar = qobject_cast<QProgressBar*>(p.widget)) {
      EXPECT_EQ(bar->minimum(), 0);
      EXPECT_EQ(bar->maximum(), 100);
      EXPECT_EQ(bar->value(), 0);
    }
  }
  // Inside their group boxes; the labels in blue.
  EXPECT_EQ(form.Label5->parentWidget(), form.GroupBox6);
  EXPECT_EQ(form.Button8->parentWidget(), form.GroupBox11);
  EXPECT_EQ(form.Label2->palette().color(QPalette::WindowText), QColor(Qt::blue));
  EXPECT_FALSE(form.Edit1->font().bold());

  EXPECT_EQ(form.Edit1->statusTip(), "Path to the mp3 files directory");
  EXPECT_TRUE(form.Edit1->toolTip().isEmpty());
  // ListBox1 is hidden and disabled but keeps the file mask as its only item; it still appears in
  // the tab chain expected below.
  EXPECT_FALSE(form.ListBox1->isVisible());
  EXPECT_FALSE(form.ListBox1->isEnabled());
  ASSERT_EQ(form.ListBox1->count(), 1);
  EXPECT_EQ(form.ListBox1->item(0)->text(), "*.mp3");

  for (QComboBox* combo : {form.ComboBox1, form.ComboBox2}) {
    // Neither combo starts with a selection, and both are editable, so Caption reads their edit
    // text; Layout expects that to be "Copy Method" and "Rename".
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(combo->isEditable());
  }
  EXPECT_EQ(form.ComboBox1->count(), 5);
  EXPECT_EQ(form.ComboBox1->itemText(2), "<Artist Folder/Artist-Title.mp3>");
  EXPECT_EQ(form.ComboBox2->count(), 3);
  EXPECT_EQ(form.ComboBox2->itemText(2), "<File#.mp3>");

  // Edit, then Help; Undo's text and state depend on the batches kept (BatchCommandsTest.cpp).
  const QList<QAction*> menus = form.MainMenu1->actions();
  // The top-level menus, in order, are Edit, Options and Help.
  ASSERT_EQ(menus.size(), 3);
  EXPECT_EQ(menus[0], form.EditMenu1->menuAction());
  EXPECT_EQ(menus[1], form.OptionsMenu1->menuAction());
  EXPECT_EQ(menus[2], form.Help1->menuAction());
  EXPECT_EQ(form.OptionsMenu1->title(), "&Options");
  ASSERT_EQ(form.OptionsMenu1->actions().size(), 3);  // the code pages, a separator, Convert
  EXPECT_EQ(form.OptionsMenu1->actions()[0]->text(), "Legacy &Code Page");
  EXPECT_EQ(form.OptionsMenu1->actions()[2], form.ConvertTags1);
  EXPECT_EQ(form.ConvertTags1->text(), "Convert Tags to &Unicode...");
  EXPECT_EQ(form.EditMenu1->title(), "&Edit");
  ASSERT_EQ(form.EditMenu1->actions().size(), 1);
  EXPECT_EQ(form.EditMenu1->actions()[0], form.Undo1);
  // Ctrl+Z is the primary shortcut, and the full list equals the platform's standard Undo
  // bindings.
  EXPECT_EQ(form.Undo1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(form.Undo1->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
  EXPECT_EQ(form.Help1->title(), "&Help");
  ASSERT_EQ(form.Help1->actions().size(), 1);
  EXPECT_EQ(form.Help1->actions()[0], form.Contents1);
  EXPECT_EQ(form.Contents1->text(), "Online Help");
}

TEST(Window, GridHasItsColumnsRowsAndStartsOnRowOne) {
  TForm1 form;
  form.show();
  TStringGrid* grid = form.StringGrid1;
  // The grid's geometry is relative to the client area, at the designed window size.
  EXPECT_EQ(grid->geometry(), QRect(10, 48, 960, 300));
  EXPECT_FALSE(grid->font().bold());
  EXPECT_EQ(grid->model()->rowCount(), 0);  // no file, no row
  EXPECT_EQ(grid->model()->columnCount(), 10);
  const char* titles[] = {"Artist", "Title",   "Album", "Year", "Genre",
                          "Track",  "Comment", "ID3",   "Path", "Filename"};
  const int widths[] = {200, 200, 200, 40, 70, 40, 150, 35, 250, 300};
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
    // The column index is streamed into the failure message so that a mismatched width names its
    // column.
    EXPECT_EQ(grid->columnWidth(c), widths[c]) << c;
  }
  // The vertical header holds the row numbers and is 30 pixels wide.
  EXPECT_EQ(grid->verticalHeader()->width(), 30);
  EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
  EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
  EXPECT_TRUE(grid->tabKeyNavigation());
  // Row() counts from 1, and it reports 1 even while the grid has no rows.
  EXPECT_EQ(grid->Row(), 1);

  // The first rows to come: the grid stands on their first cell.
  AddRows(form, 3);
  EXPECT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(grid->rowHeight(0), 15);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(grid->currentIndex().column(), 0);
  // The last column, Filename (model index 9), of the third row can be edited.
  EXPECT_TRUE(grid->model()->flags(grid->model()->index(2, 9)) & Qt::ItemIsEditable);

  // Row numbers up to a million fit their 30-pixel column.
  for (const char* number : {"10000", "100000", "1000000"}) {
    // SetCell takes a 1-based row, so row 3 here is vertical header section 2. A wide number there
    // gets a font whose advance fits 30 minus 2 pixels.
    form.TrackList().SetCell(core::colNumber, 3, number);
    const QVariant font = grid->model()->headerData(2, Qt::Vertical, Qt::FontRole);
    ASSERT_TRUE(font.isValid()) << number;
    EXPECT_LE(QFontMetrics(font.value<QFont>()).horizontalAdvance(number), 30 - 2) << number;
  }
  // A short number in row 2 leaves header section 1 without a font role, so it keeps the header's
  // default font.
  form.TrackList().SetCell(core::colNumber, 2, "2");
  EXPECT_FALSE(grid->model()->headerData(1, Qt::Vertical, Qt::FontRole).isValid());
}

TEST(Window, TabOrderRunsFromTheGridThroughTheGroupsToPlay) {
  TForm1 form;
  std::vector<QWidget*> chain;
  QWidget* w = form.StringGrid1;
  // The walk follows nextInFocusChain around the whole window until it returns to the grid.
  do {
    // The window's own controls: those in the client area (the grid's parent, in the scroll
    // area) or in a group box.
    QWidget* parent = w->parentWidget();
    // Only widgets that take Tab focus and sit in the client area or in a group box are kept; the
    // scroll area, its viewport and similar widgets drop out.
    if ((w->focusPolicy() & Qt::TabFocus) &&
        (parent == form.StringGrid1->parentWidget() || qobject_cast<QGroupBox*>(parent)))
      chain.push_back(w);
    w = w->nextInFocusChain();
  } while (w != form.StringGrid1);
  std::vector<QWidget*> expected = {form.StringGrid1, form.Button1,  form.Edit1,
                                    form.Button2,     form.ListBox1, form.CheckBox1,
                                    form.CheckBox2,   form.Button3,  form.CheckBox3,
                                    form.CheckBox4,   form.Button4,  form.CheckBox5};
  // Only the first twelve and the last four stops are pinned; the order of the stops in between is
  // not checked.
  ASSERT_GE(chain.size(), expected.size());
  EXPECT_EQ(std::vector<QWidget*>(chain.begin(), chain.begin() + expected.size()), expected);
  const std::vector<QWidget*> last = {form.Button8, form.ComboBox1, form.ComboBox2, form.Button9};
  EXPECT_EQ(std::vector<QWidget*>(chain.end() - last.size(), chain.end()), last);
}

TEST(Window, ResizingGivesTheGridTheExtraSizeAndScrollsBelowTheDesign) {
  TForm1 form;
  form.show();
  const QRect group = form.GroupBox11->geometry();
  // This is the frame's share of the outer size. It is subtracted so that resize() gives exactly
  // the outer size each case names.
  const QSize frame = form.frameGeometry().size() - form.size();
  auto* scroll = qobject_cast<QScrollArea*>(form.centralWidget());
  ASSERT_NE(scroll, nullptr);
  struct Case {
    QSize outer;
    QRect grid;
    int below;  // how far the controls under the grid moved down
    bool scrolls;
  };
  // The grid is always the outer width minus 30 (1200 gives 1170), and it takes any height above
  // 600 (700 adds 100, giving 400). The controls under it move down by that same extra height. At
  // 800 by 500 the grid narrows but keeps its height of 300, and the scroll area scrolls instead.
  for (const Case& c : {Case{{800, 500}, {10, 48, 770, 300}, 0, true},
                        Case{{1200, 700}, {10, 48, 1170, 400}, 100, false},
                        Case{{1280, 800}, {10, 48, 1250, 500}, 200, false},
                        Case{{1000, 600}, {10, 48, 970, 300}, 0, false}}) {
    SCOPED_TRACE(c.outer.width());
    form.resize(c.outer - frame);
    // Lets the pending resize and layout events run before the geometry is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(form.frameGeometry().size(), c.outer);
    EXPECT_EQ(form.StringGrid1->geometry(), c.grid);
    EXPECT_EQ(form.GroupBox11->geometry(), group.translated(0, c.below));
    EXPECT_EQ(form.GroupBox1->y(), 350 + c.below);
    // Below the designed size every control can be scrolled to; above it nothing scrolls.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.scrolls);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum() > 0, c.scrolls);
  }

  // A screen smaller than the design (the off-screen one is 800 by 600) gets the window whole.
  form.FitScreen();
  EXPECT_TRUE(form.screen()->availableGeometry().contains(form.frameGeometry()));
  // The screen is narrower than the 1000-pixel design, so the fitted window can still scroll
  // sideways.
  EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
}

TEST(Window, NavigationShowsTheCurrentRowAndZeroesTheBars) {
  TForm1 form;
  form.show();
  AddRows(form, 5);
  core::TTrackList& list = form.TrackList();
  list.SetCell(core::colArtist, 2, "\xd0\x97\xd0\xb2\xd0\xb5\xd0\xb7\xd0\xb4\xd0\xb0");  // Звезда
  list.SetCell(core::colTitle, 2, "\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xb5");  // 東京 🎵
  list.SetCell(core::colFilename, 2, "b\xc3\xa9.mp3");                           // UTF-8 e-acute
  form.GridChanged();
  // Every bar is set to 100 so the test can see that moving to another row zeroes all of them.
  for (int bar = 0; bar < core::ProgressBarCount; ++bar)
    form.SetProgress(static_cast<core::TProgressBar>(bar), 100);

  // Down moves from row 1 to row 2. Label1 then shows the row number, and Labels 2 to 4 show that
  // row's artist, title and file name, decoded from UTF-8.
  QTest::keyClick(form.StringGrid1, Qt::Key_Down);
  EXPECT_EQ(form.Label1->text(), "2");
  EXPECT_EQ(form.Label2->text(),
            QString::fromUtf8("\xd0\x97\xd0\xb2\xd0\xb5\xd0\xb7\xd0\xb4\xd0\xb0"));
  EXPECT_EQ(form.Label3->text(), QString::fromUtf8("\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xb5"));
  EXPECT_EQ(form.Label4->text(), QString::fromUtf8("b\xc3\xa9.mp3"));
  for (QProgressBar* bar : {form.ProgressBar1, form.ProgressBar2, form.ProgressBar3,
                            form.ProgressBar4, form.ProgressBar5, form.ProgressBar6})
    EXPECT_EQ(bar->value(), 0);

  // Clear is ProgressBar3. Moving up to row 1, whose artist is empty, zeroes it again.
  form.SetProgress(core::TProgressBar::Clear, 50);
  QTest::keyClick(form.StringGrid1, Qt::Key_Up);
  EXPECT_EQ(form.Label1->text(), "1");
  EXPECT_EQ(form.Label2->text(), "");
  EXPECT_EQ(form.ProgressBar3->value(), 0);

  form.SetProgress(core::TProgressBar::CopyRename, 50);
  // Clicking a cell of row 5 (model row 4) also moves the current row, and it zeroes the
  // CopyRename bar, ProgressBar6.
  const QRect cell = form.StringGrid1->visualRect(form.GridModel().index(4, 2));
  QTest::mouseClick(form.StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(form.Label1->text(), "5");
  EXPECT_EQ(form.ProgressBar6->value(), 0);

  // A row number too wide for the File box is drawn smaller, whole; a short one as before.
  for (const char* number : {"100000", "1000000"}) {
    form.SetLabel(core::TLabel::RowNumber, number);
    EXPECT_EQ(form.Label1->text(), number);
    EXPECT_LE(QFontMetrics(form.Label1->font()).horizontalAdvance(number), form.Label1->width());
  }
  form.SetLabel(core::TLabel::RowNumber, "5");
  // A short number gets back the File group box's own font.
  EXPECT_EQ(form.Label1->font(), form.GroupBox1->font());
}

TEST(Window, EditingACellChangesOnlyThatCellsBytes) {
  TForm1 form;
  form.show();
  AddRows(form, 2);
  core::TTrackList& list = form.TrackList();
  // Bytes with no exact text form: a tag text that is not well-formed UTF-8, a file name that is
  // not UTF-8.
  const std::string artist = "A\x81\xc3(\xed\xa0\x80\xff";
  const std::string path = "/music/\xe9t\xe9/";
  const std::string name = "caf\xe9.mp3";
  list.SetCell(core::colArtist, 1, artist);
  list.SetCell(core::colPath, 1, path);
  list.SetCell(core::colFilename, 1, name);
  list.SetCell(core::colComment, 1, "\xe2\x82\xac euro");
  form.GridChanged();
  TStringGridModel& model = form.GridModel();

  // Committing the text a cell shows leaves its bytes alone.
  for (int col : {core::colArtist, core::colPath, core::colFilename}) {
    const QModelIndex index = model.index(0, col - 1);
    // The text that a cell shows is written back unchanged. setData still reports success, yet the
    // stored bytes, which have no exact text form, stay as they were.
    ASSERT_TRUE(model.setData(index, model.data(index, Qt::EditRole), Qt::EditRole));
  }
  EXPECT_EQ(list.Cell(core::colArtist, 1), artist);
  EXPECT_EQ(list.Cell(core::colPath, 1), path);
  EXPECT_EQ(list.Cell(core::colFilename, 1), name);
  // The comment is well-formed UTF-8, so it is displayed decoded.
  EXPECT_EQ(model.data(model.index(0, core::colComment - 1), Qt::DisplayRole).toString(),
            QString::fromUtf8("\xe2\x82\xac euro"));

  // Typing into the Title cell through its editor.
  const QModelIndex title = model.index(0, core::colTitle - 1);
  form.StringGrid1->setCurrentIndex(title);
  QTest::keyClick(form.StringGrid1, Qt::Key_C);  // starts the cell's editor
  auto* editor = qobject_cast<QLineEdit*>(form.StringGrid1->indexWidget(title));
  ASSERT_NE(editor, nullptr);
  editor->setText(QString::fromUtf8("\xd0\x81\xd0\xbb\xd0\xba\xd0\xb0 \xe2\x82\xac"));  // Ёлка €
  // Tab commits the editor's text as UTF-8 bytes and moves to the next column, Album. The cells
  // that were not typed into keep their bytes.
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(list.Cell(core::colTitle, 1), "\xd0\x81\xd0\xbb\xd0\xba\xd0\xb0 \xe2\x82\xac");
  EXPECT_EQ(form.StringGrid1->currentIndex().column(), core::colAlbum - 1);
  EXPECT_EQ(list.Cell(core::colArtist, 1), artist);
  EXPECT_EQ(list.Cell(core::colPath, 1), path);
  EXPECT_EQ(list.Cell(core::colFilename, 1), name);
  EXPECT_EQ(list.Cell(core::colComment, 1), "\xe2\x82\xac euro");

  // Tag cells and file names take any character, beyond the first plane too.
  model.setData(model.index(0, core::colYear - 1),
                QString::fromUtf8("\xe2\x88\x9e\xf0\x9f\x8e\xb5"), Qt::EditRole);
  // The year cell stores its text as UTF-8, including the character outside the first plane.
  EXPECT_EQ(list.Cell(core::colYear, 1), "\xe2\x88\x9e\xf0\x9f\x8e\xb5");
  model.setData(model.index(1, core::colFilename - 1), QString::fromUtf8("\xe2\x88\x9e.mp3"),
                Qt::EditRole);
  // Model row 1 is list row 2, because the list counts rows from 1.
  EXPECT_EQ(list.Cell(core::colFilename, 2), "\xe2\x88\x9e.mp3");
  // The number cell of row 1 stays empty: AddRows gave it no text, and no edit touched it.
  EXPECT_EQ(list.Cell(core::colNumber, 1), "");
}

TEST(Window, PlayOpensOnlyAnExistingFileAndHelpOpensThePage) {
  TempDir dir;
  WriteFile(dir / "one.mp3", "x");
  WriteFile(dir / "two.mp3", "x");
  TForm1 form;
  form.show();
  // This claims the file scheme for the whole test, so Play and Help open nothing on the desktop;
  // the handler is removed when the catcher is destroyed.
  testing_support::UrlCatcher files(QStringLiteral("file"));

  form.Button9->click();  // empty grid
  EXPECT_TRUE(files.opened.empty());

  AddRows(form, 2);
  core::TTrackList& list = form.TrackList();
  // Row 1 names two.mp3 in the folder, and Row() is still 1, so Play opens that file. The Update
  // bar keeps its 70 because Play does not zero the bars.
  list.SetCell(core::colPath, 1, dir.path() + "/");
  list.SetCell(core::colFilename, 1, "two.mp3");  // edited to another file in the folder
  list.SetCell(core::colPath, 2, dir.path() + "/");
  list.SetCell(core::colFilename, 2, "");  // names the folder
  form.SetProgress(core::TProgressBar::Update, 70);
  form.Button9->click();
  ASSERT_EQ(files.opened.size(), 1u);
  EXPECT_EQ(files.opened[0], QUrl::fromLocalFile(QString::fromStdString(dir / "two.mp3")));
  EXPECT_EQ(form.ProgressBar1->value(), 70);

  // Row 2 has an empty file name, so its path names only the folder, and Play opens nothing more.
  form.StringGrid1->setCurrentIndex(form.GridModel().index(1, 0));
  form.Button9->click();
  EXPECT_EQ(files.opened.size(), 1u);

  form.Contents1->trigger();
  ASSERT_EQ(files.opened.size(), 2u);
  // Help goes through the same file handler, so the help page it opens is a local file.
  EXPECT_TRUE(files.opened[1].path().endsWith("help/index.html"));
}

TEST(Window, SearchFillsTheGridFromAFolder) {
  TempDir dir;
  const std::string tone =
      testing_support::ReadFile(std::string(TESSALINE_FIXTURES_DIR) + "/tone.mp3");
  // Only one.mp3 carries an ID3v1 trailer, with title Hello, artist Bjork and genre number 17. The
  // grid shows that genre by its name in the standard ID3v1 list.
  WriteFile(dir / "one.mp3",
            tone + testing_support::ID3v1Trailer("Hello", "Bjork", "", "", "", 0, 17));
  WriteFile(dir / "two.mp3", tone);
  TForm1 form;
  form.show();
  // The spaces around the path are trimmed off before the search, as the next check shows.
  form.Edit1->setText(QString::fromStdString(" " + dir.path() + " "));
  testing_support::Click(form, form.Button1);

  EXPECT_EQ(form.Edit1->text(), QString::fromStdString(dir.path()));
  EXPECT_EQ(form.Label5->text(), "2 mp3 files");
  // The count label is at least as wide as its text needs.
  EXPECT_GE(form.Label5->width(), form.Label5->sizeHint().width());
  const QAbstractItemModel* model = form.StringGrid1->model();
  auto text = [&](int row, int col) { return model->index(row - 1, col - 1).data().toString(); };
  EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), "1");
  EXPECT_EQ(model->headerData(1, Qt::Vertical).toString(), "2");
  // A section past the last row, and a cell past it, read as empty strings.
  EXPECT_EQ(model->headerData(2, Qt::Vertical).toString(), "");
  EXPECT_EQ(text(1, core::colArtist), "Bjork");
  EXPECT_EQ(text(1, core::colTitle), "Hello");
  EXPECT_EQ(text(1, core::colGenre), "Rock");
  EXPECT_EQ(text(1, core::colID3), "V1");
  EXPECT_EQ(text(1, core::colPath), QString::fromStdString(dir.path() + "/"));
  EXPECT_EQ(text(2, core::colFilename), "two.mp3");
  EXPECT_EQ(text(3, core::colFilename), "");
}

TEST(Window, TheGridHasARowForEveryFileFoundAndNoMore) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "empty").c_str(), 0755), 0);
  // This makes 10001 empty files in the subfolder, one more in the top folder, and an empty
  // subfolder.
  for (int i = 1; i <= 10001; ++i) WriteFile(dir / ("a/" + std::to_string(i) + ".mp3"), "");
  WriteFile(dir / "b.mp3", "");
  TForm1 form;
  form.show();
  TStringGrid* grid = form.StringGrid1;
  const QAbstractItemModel* model = grid->model();
  QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
  // Rows join the grid at its end as they are found, and leave it from its end.
  int out_of_place = 0;
  // Any insert that does not start at the current end, and any removal that does not end at the
  // last row, is counted; the total must stay at zero.
  QObject::connect(
      model, &QAbstractItemModel::rowsAboutToBeInserted,
      [&](const QModelIndex&, int first, int) { out_of_place += first != model->rowCount(); });
  QObject::connect(
      model, &QAbstractItemModel::rowsAboutToBeRemoved,
      [&](const QModelIndex&, int, int last) { out_of_place += last != model->rowCount() - 1; });

  form.Edit1->setText(QString::fromStdString(dir / "a"));
  // Click waits until the search has finished on the worker before the checks run.
  testing_support::Click(form, form.Button1);
  EXPECT_EQ(form.Label5->text(), "10001 mp3 files");
  ASSERT_EQ(model->rowCount(), 10001);
  EXPECT_GE(inserted.count(), 1);
  EXPECT_EQ(model->headerData(10000, Qt::Vertical).toString(), "10001");
  EXPECT_FALSE(model->index(10000, core::colFilename - 1).data().toString().isEmpty());
  EXPECT_EQ(grid->Row(), 1);

  // Scrolled to the end, the last row is the last file.
  grid->scrollToBottom();
  QApplication::processEvents();
  // Once the grid is scrolled to the bottom, the lowest pixel of the viewport belongs to the last
  // row, model row 10000.
  const int bottom = grid->viewport()->height() - 1;
  EXPECT_EQ(grid->verticalHeader()->logicalIndexAt(bottom), 10000);
  grid->setCurrentIndex(grid->model()->index(10000, 0));
  form.ShowCurrentRow();
  EXPECT_EQ(form.Label1->text(), "10001");

  // A smaller list: the rows past it go.
  form.Edit1->setText(QString::fromStdString(dir / "empty"));
  testing_support::Click(form, form.Button1);
  // Searching an empty folder removes every row and clears the count label.
  EXPECT_EQ(model->rowCount(), 0);
  EXPECT_GE(removed.count(), 1);
  EXPECT_EQ(form.Label5->text(), "");
  form.Edit1->setText(QString::fromStdString(dir.path()));
  testing_support::Click(form, form.Button1);
  // Searching the top folder finds the 10001 files in its subfolder plus b.mp3, so the search
  // descends into subfolders.
  EXPECT_EQ(model->rowCount(), 10002);
  EXPECT_EQ(model->headerData(10001, Qt::Vertical).toString(), "10002");
  EXPECT_EQ(out_of_place, 0);
}

TEST(Window, MessagesAreModalBoxesWithTheirButtons) {
  TForm1 form;
  form.show();
  // A blank path gives an error box. Afterwards the field is emptied and focus moves to Select
  // Path, as the checks after this block show.
  form.Edit1->setText("   ");
  {
    // Each answerer lives only in its own block, so its polling timer stops before the next
    // block's answerer starts.
    testing_support::MessageBoxAnswerer answer(QMessageBox::Ok);
    testing_support::Click(form, form.Button1);
    ASSERT_EQ(answer.seen.size(), 1u);
    EXPECT_EQ(answer.seen[0].text, "You must enter a pathname !");
    EXPECT_EQ(answer.seen[0].caption, "ERROR - Tessaline v.1.0.");
    EXPECT_EQ(answer.seen[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(answer.seen[0].icon, QMessageBox::NoIcon);
  }
  EXPECT_EQ(form.Edit1->text(), "");
  EXPECT_EQ(form.focusWidget(), form.Button2);
  {
    testing_support::MessageBoxAnswerer answer(QMessageBox::No);
    // The Yes/No box makes Yes its default. The answerer presses No, and MessageBox returns that
    // answer.
    EXPECT_EQ(form.MessageBox("Sure?", "Question", core::TButtons::YesNo, core::TIcon::None),
              core::TAnswer::No);
    ASSERT_EQ(answer.seen.size(), 1u);
    EXPECT_EQ(answer.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(answer.seen[0].default_button, QMessageBox::Yes);
    EXPECT_EQ(answer.seen[0].icon, QMessageBox::NoIcon);
  }
  {
    testing_support::MessageBoxAnswerer answer(QMessageBox::Ok);
    // The exception thrown inside Run comes out as a Critical box. Its message gets a closing
    // period, and the box uses the plain title caption.
    form.Run([] { throw std::runtime_error("File access denied"); });
    ASSERT_EQ(answer.seen.size(), 1u);
    EXPECT_EQ(answer.seen[0].text, "File access denied.");
    EXPECT_EQ(answer.seen[0].caption, "Tessaline v.1.0.");
    EXPECT_EQ(answer.seen[0].icon, QMessageBox::Critical);
  }
}

TEST(Window, SelectPathPutsTheChosenFolderIntoThePathField) {
  TempDir dir;
  TForm1 form;
  form.show();
  form.Edit1->setText("/kept");
  // The timer is scheduled before the click. It fires while the folder dialog that the click opens
  // is running modally, and it then rejects the dialog or accepts it with the given folder.
  auto choose = [](const QString& folder) {
    QTimer::singleShot(20, [folder] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Select A Folder");
      if (folder.isEmpty()) {
        dialog->reject();
      } else {
        dialog->setDirectory(folder);
        static_cast<QDialog*>(dialog)->accept();
      }
    });
  };
  choose(QString());
  form.Button2->click();
  // A cancelled dialog leaves the path field unchanged.
  EXPECT_EQ(form.Edit1->text(), "/kept");
  choose(QString::fromStdString(dir.path()));
  form.Button2->click();
  EXPECT_EQ(form.Edit1->text(), QString::fromStdString(dir.path()));
}
