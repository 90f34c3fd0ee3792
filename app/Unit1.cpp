#include "app/Unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "app/CellText.h"
#include "app/ClientArea.h"
#include "app/DesktopOpen.h"
#include "app/GroupBoxStyle.h"
#include "core/CurrentRow.h"

#ifndef TESSALINE_HELP_URL
#define TESSALINE_HELP_URL ""
#endif

namespace {

// The window's font: a plain sans face with an 11-pixel character height (8 points on a
// 96-dpi screen), so captions fit the fixed pixel layout. Faces as narrow as the layout was made
// for come first; the font system would stand in a wide face for a missing name, so only the
// installed ones are asked for.
QFont WindowFont() {
  static const QString family = [] {
    const QStringList installed = QFontDatabase::families();
    for (const char* name : {"Liberation Sans", "Arimo", "DejaVu Sans Condensed"}) {
      if (installed.contains(QString::fromLatin1(name))) return QString::fromLatin1(name);
    }
    return QString();
  }();
  QFont font;
  if (!family.isEmpty()) font.setFamily(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setWeight(QFont::Normal);
  return font;
}

QFont BoldFont() {
  QFont font = WindowFont();
  font.setWeight(QFont::Bold);
  return font;
}

// The window's designed outer size, and the client area its controls fill: they reach x = 980
// and y = 537.
constexpr QSize kDesignOuter{1000, 600};
constexpr QSize kDesignClient{980, 537};

template <typename Widget, typename... Args>
Widget* Place(QWidget* parent, int x, int y, int w, int h, Args&&... args) {
  auto* widget = new Widget(std::forward<Args>(args)..., parent);
  widget->setGeometry(x, y, w, h);
  return widget;
}

// A group box whose caption sits in its top border line, so the controls placed below it from
// y = 13 on lie inside the frame even in the 30-pixel boxes.
QGroupBox* Group(QWidget* parent, const char* title, int x, int y, int w, int h) {
  auto* box = Place<QGroupBox>(parent, x, y, w, h, QString::fromLatin1(title));
  box->setFont(BoldFont());
  box->setStyle(TGroupBoxStyle::Instance());
  return box;
}

// A check box as wide as its caption needs, unchecked.
QCheckBox* Check(QGroupBox* box, const char* caption, int x, int y) {
  auto* check = new QCheckBox(QString::fromLatin1(caption), box);
  check->adjustSize();
  check->move(x, y);
  return check;
}

QPushButton* Button(QWidget* parent, const char* caption, int x, int y) {
  auto* button = Place<QPushButton>(parent, x, y, 75, 25, QString::fromLatin1(caption));
  button->setFont(BoldFont());
  button->setAutoDefault(false);
  return button;
}

QProgressBar* Progress(QGroupBox* box, int x, int y, int w) {
  auto* bar = Place<QProgressBar>(box, x, y, w, 17);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

// The blue current-row and count labels, empty at start. A label reaches to its box's right
// edge, where the box clips a long text, so a new text never needs a new size.
QLabel* InfoLabel(QGroupBox* box) {
  auto* label = Place<QLabel>(box, 5, 13, box->width() - 5, box->height() - 13);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  label->setPalette(palette);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QComboBox* Combo(QGroupBox* box, int x, int y, const char* initial, const QStringList& items) {
  auto* combo = Place<QComboBox>(box, x, y, 245, 21);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItems(items);
  combo->setCurrentIndex(-1);
  combo->setEditText(QString::fromLatin1(initial));
  return combo;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), scan_(track_list_, *this), grid_model_(track_list_) {
  setWindowTitle(QString::fromLatin1(core::AppTitle));
  setFont(WindowFont());
  move(27, 100);
  resize(outer_size_);
  setAcceptDrops(true);
  CreateControls();
  FormCreate();
}

void TForm1::CreateControls() {
  auto* client = client_ = new TClientArea(kDesignClient);
  setCentralWidget(client->MakeScrollArea(this));

  StringGrid1 = Place<TStringGrid>(client, 10, 48, 960, 300);
  StringGrid1->setModel(&grid_model_);
  StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
  StringGrid1->setTabKeyNavigation(true);
  StringGrid1->setShowGrid(true);
  StringGrid1->setWordWrap(false);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StringGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* rows = StringGrid1->verticalHeader();
  rows->setMinimumSectionSize(15);
  rows->setDefaultSectionSize(15);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setFixedWidth(core::ColumnWidths[core::colNumber]);
  // The text of a header cell has the style's header margin on either side.
  grid_model_.SetRowNumberFont(
      rows->font(), core::ColumnWidths[core::colNumber] -
                        2 * rows->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, rows));
  rows->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QHeaderView* columns = StringGrid1->horizontalHeader();
  columns->setMinimumSectionSize(5);
  columns->setDefaultSectionSize(30);
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  columns->setHighlightSections(false);
  columns->setFixedHeight(16);
  rows->setHighlightSections(false);

  Button1 = Button(client, "Search", 400, 12);
  Edit1 = Place<QLineEdit>(client, 10, 12, 300, 21);
  // The hint is kept but hints are not shown in this window.
  Edit1->setStatusTip(QStringLiteral("Path to the mp3 files directory"));
  Button2 = Button(client, "Select Path", 320, 12);
  ListBox1 = Place<QListWidget>(client, 936, 8, 49, 25);
  for (const std::string& mask : core::TScan::Masks())
    ListBox1->addItem(QString::fromStdString(mask));
  ListBox1->setVisible(false);
  ListBox1->setEnabled(false);

  MainMenu1 = menuBar();
  CreateEditMenu();
  CreateOptionsMenu();
  Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
  Contents1 = Help1->addAction(QStringLiteral("Online Help"));

  GroupBox1 = Group(client, "File", 8, 350, 40, 30);
  Label1 = InfoLabel(GroupBox1);
  GroupBox2 = Group(client, "Artist", 51, 350, 215, 30);
  Label2 = InfoLabel(GroupBox2);
  GroupBox3 = Group(client, "Title", 270, 350, 215, 30);
  Label3 = InfoLabel(GroupBox3);
  GroupBox4 = Group(client, "FileName", 488, 350, 492, 30);
  Label4 = InfoLabel(GroupBox4);

  GroupBox5 = Group(client, "ID3 TAG Update", 8, 385, 113, 152);
  CheckBox1 = Check(GroupBox5, "ID3V1", 8, 18);
  CheckBox2 = Check(GroupBox5, "ID3V2", 8, 37);
  Button3 = Button(GroupBox5, "Update", 18, 120);

  GroupBox6 = Group(client, "Found", 481, 8, 169, 30);
  Label5 = InfoLabel(GroupBox6);
  ProgressBar1 = Progress(GroupBox5, 8, 98, 94);

  GroupBox7 = Group(client, "ID3 TAG Remove", 127, 385, 113, 152);
  CheckBox3 = Check(GroupBox7, "ID3V1", 8, 18);
  CheckBox4 = Check(GroupBox7, "ID3V2", 8, 37);
  Button4 = Button(GroupBox7, "Remove", 18, 120);
  ProgressBar2 = Progress(GroupBox7, 8, 98, 94);

  GroupBox8 = Group(client, "Clear", 245, 385, 130, 152);
  CheckBox5 = Check(GroupBox8, "Artist", 8, 18);
  CheckBox6 = Check(GroupBox8, "Title", 64, 18);
  Button5 = Button(GroupBox8, "Clear", 23, 120);
  ProgressBar3 = Progress(GroupBox8, 8, 98, 113);
  CheckBox7 = Check(GroupBox8, "Album", 8, 37);
  CheckBox8 = Check(GroupBox8, "Year", 64, 37);
  CheckBox9 = Check(GroupBox8, "Genre", 8, 56);
  CheckBox10 = Check(GroupBox8, "Track", 64, 56);
  CheckBox11 = Check(GroupBox8, "Comment", 8, 75);

  GroupBox9 = Group(client, "Restore From Backup", 380, 385, 149, 152);
  CheckBox12 = Check(GroupBox9, "Artist", 8, 18);
  CheckBox13 = Check(GroupBox9, "Title", 83, 18);
  Button6 = Button(GroupBox9, "Restore", 35, 120);
  ProgressBar4 = Progress(GroupBox9, 8, 98, 132);
  CheckBox14 = Check(GroupBox9, "Album", 8, 37);
  CheckBox15 = Check(GroupBox9, "Year", 83, 37);
  CheckBox16 = Check(GroupBox9, "Genre", 8, 56);
  CheckBox17 = Check(GroupBox9, "Track", 83, 56);
  CheckBox18 = Check(GroupBox9, "Comment", 8, 75);
  CheckBox19 = Check(GroupBox9, "Paths", 83, 75);

  GroupBox10 = Group(client, "Paste To All", 535, 385, 180, 152);
  CheckBox20 = Check(GroupBox10, "Artist", 8, 18);
  CheckBox21 = Check(GroupBox10, "Title", 64, 18);
  Button7 = Button(GroupBox10, "Paste", 47, 120);
  ProgressBar5 = Progress(GroupBox10, 8, 98, 163);
  CheckBox22 = Check(GroupBox10, "Album", 120, 18);
  CheckBox23 = Check(GroupBox10, "Year", 8, 37);
  CheckBox24 = Check(GroupBox10, "Genre", 64, 37);
  CheckBox25 = Check(GroupBox10, "Track", 120, 37);
  CheckBox26 = Check(GroupBox10, "Comment", 8, 56);
  Edit2 = Place<QLineEdit>(GroupBox10, 8, 74, 163, 21);

  GroupBox11 = Group(client, "Copy&&Rename Files", 720, 385, 260, 152);
  Button8 = Button(GroupBox11, "Run", 93, 120);
  ProgressBar6 = Progress(GroupBox11, 8, 98, 245);
  ComboBox1 = Combo(GroupBox11, 8, 24, "Copy Method",
                    {"Copying disabled", "<Artist-Title.mp3>", "<Artist Folder/Artist-Title.mp3>",
                     "<Artist Folder/Title.mp3>", "<File#.mp3>"});
  ComboBox2 =
      Combo(GroupBox11, 8, 56, "Rename", {"Rename disabled", "<Artist-Title.mp3>", "<File#.mp3>"});

  Button9 = Button(client, "Play Mp3", 658, 12);

  client->SetStretch(StringGrid1, {GroupBox1, GroupBox2, GroupBox3, GroupBox4, GroupBox5, GroupBox7,
                                   GroupBox8, GroupBox9, GroupBox10, GroupBox11});

  StatusLine1 = new QLabel(this);
  statusBar()->addWidget(StatusLine1, 1);
  statusBar()->setSizeGripEnabled(false);

  // Tab order: the grid, Search, the path field, Select Path, then the group boxes' controls in
  // box number order, then Play Mp3.
  QList<QWidget*> order = {StringGrid1, Button1, Edit1, Button2, ListBox1};
  for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3, GroupBox4, GroupBox5, GroupBox6,
                         GroupBox7, GroupBox8, GroupBox9, GroupBox10, GroupBox11}) {
    for (QObject* child : box->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      if (widget && (widget->focusPolicy() & Qt::TabFocus) && !widget->isWindow())
        order.append(widget);
    }
  }
  order.append(Button9);
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

  connect(StringGrid1, &TStringGrid::KeyDown, this, &TForm1::StringGrid1KeyDown);
  connect(StringGrid1, &TStringGrid::KeyPress, this, &TForm1::StringGrid1KeyPress);
  connect(StringGrid1, &TStringGrid::KeyUp, this, &TForm1::StringGrid1KeyUp);
  connect(StringGrid1, &TStringGrid::MouseDown, this, &TForm1::StringGrid1MouseDown);
  EasyFileSearch1().SetOnFileFound(
      [this](TFileInformations found) { EasyFileSearch1FileFound(found); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Run([this] { Button2Click(); }); });
  connect(Button9, &QPushButton::clicked, this, [this] { Run([this] { Button9Click(); }); });
  connect(Contents1, &QAction::triggered, this, [this] { Run([this] { Contents1Click(); }); });
  ConnectBatchCommands();
}

int TForm1::OuterWidth() const { return frameGeometry().width(); }

void TForm1::FormCreate() {
  StringGrid1->resize(static_cast<int>(std::lround(OuterWidth() * 0.96)), StringGrid1->height());
  for (int c = 1; c < core::ColCount; ++c)
    StringGrid1->setColumnWidth(c - 1, core::ColumnWidths[c]);
  StringGrid1->setCurrentIndex(grid_model_.index(0, 0));
}

// The grid takes the width and the height beyond the design's outer size; the controls below it
// move down with it.
void TForm1::FormResize() {
  StringGrid1->resize(OuterWidth() - 30, StringGrid1->height());
  client_->SetExtraHeight(frameGeometry().height() - kDesignOuter.height());
}

// The window remembers its path, placement, column widths and batch choices (Settings.cpp).
void TForm1::FormClose() { SaveSettings(); }

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // A remembered placement is kept as it was.
  if (placed_) return;
  // The window's size and position are those of its outer frame: once the frame is known, take
  // its margins off.
  const QSize margins = frameGeometry().size() - size();
  if (margins.width() > 0 || margins.height() > 0) {
    resize(outer_size_ - margins);
    move(27, 100);
  }
}

void TForm1::FitScreen() {
  if (placed_) return;
  const QRect area = screen()->availableGeometry();
  if (area.contains(frameGeometry())) return;
  const QSize margins = frameGeometry().size() - size();
  resize(size().boundedTo(area.size() - margins));
  move(area.topLeft());
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  const QSize outer = frameGeometry().size();
  if (!event->oldSize().isValid() || outer == outer_size_) return;
  outer_size_ = outer;
  FormResize();
}

// Another program (the command line) may have run or undone a batch while the window was in
// the background: the Undo item names the batch it would take back now.
void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshUndoItem();
}

void TForm1::StringGrid1KeyDown() { ShowCurrentRow(); }
void TForm1::StringGrid1KeyPress() { ShowCurrentRow(); }
void TForm1::StringGrid1KeyUp() { ShowCurrentRow(); }
void TForm1::StringGrid1MouseDown() { ShowCurrentRow(); }

void TForm1::ShowCurrentRow() { core::ShowCurrentRow(track_list_, *this, StringGrid1->Row()); }

void TForm1::Button2Click() {
  const QString folder =
      QFileDialog::getExistingDirectory(this, QStringLiteral("Select A Folder"), QString());
  if (!folder.isEmpty()) Edit1->setText(folder);
}

void TForm1::Button1Click() {
  RunInBackground(Button1, [this] { scan_.Search(); });
}

void TForm1::EasyFileSearch1FileFound(const TFileInformations& found) { scan_.FileFound(found); }

void TForm1::Button9Click() { core::PlayRowFile(track_list_, *this, StringGrid1->Row()); }

void TForm1::Contents1Click() { OpenOnDesktop(this, HelpAddress()); }

QUrl TForm1::HelpAddress() {
  const QString configured = QString::fromUtf8(TESSALINE_HELP_URL);
  if (!configured.isEmpty()) return QUrl(configured);
  // The page ships beside the program: in help/ next to it in a build, in the shared data
  // folder once installed.
  const QDir programDir(QCoreApplication::applicationDirPath());
  const QString beside = programDir.filePath(QStringLiteral("help/index.html"));
  if (QFileInfo::exists(beside)) return QUrl::fromLocalFile(beside);
  return QUrl::fromLocalFile(
      QDir::cleanPath(programDir.filePath(QStringLiteral("../share/tessaline/help/index.html"))));
}
