// The main window's Options menu: the legacy code page the tags' old text is read in (ID3v1, and
// ID3v2 frames stored as ISO-8859-1), kept in the settings under "text/codepage" and applied by
// a rescan when changed; and Convert Tags to Unicode, which rewrites that text as Unicode
// (core/Recode.h) after the grid has shown it and the plan dialog was answered Run.

#include <QActionGroup>
#include <QSettings>

#include "app/Unit1.h"
#include "core/Recode.h"
#include "platform/File.h"
#include "platform/Text.h"

namespace {

constexpr char kSettingsKey[] = "text/codepage";

// The window's settings: organisation "Tessaline", application "tessaline".
QSettings Settings() { return QSettings(QStringLiteral("Tessaline"), QStringLiteral("tessaline")); }

// "1251  Cyrillic", "932  Japanese (Shift_JIS)".
QString ItemText(const platform::TCodePage::TInfo& info) {
  QString text =
      QString::number(info.number) + QStringLiteral("  ") + QString::fromLatin1(info.language);
  if (info.leadBytes) text += QStringLiteral(" (") + QString::fromLatin1(info.alias) + u')';
  return text;
}

}  // namespace

void TForm1::CreateOptionsMenu() {
  OptionsMenu1 = MainMenu1->addMenu(QStringLiteral("&Options"));
  QMenu* pages = OptionsMenu1->addMenu(QStringLiteral("Legacy &Code Page"));
  pages->setObjectName(QStringLiteral("CodePageMenu"));
  CodePages1 = new QActionGroup(this);
  CodePages1->setExclusive(true);
  for (const platform::TCodePage::TInfo& info : platform::TCodePage::All()) {
    QAction* item = pages->addAction(ItemText(info));
    item->setCheckable(true);
    item->setData(info.number);
    CodePages1->addAction(item);
    connect(item, &QAction::triggered, this, [this, number = info.number] {
      SetCodePage(*platform::TCodePage::Find(std::to_string(number)), true);
    });
  }
  OptionsMenu1->addSeparator();
  ConvertTags1 = OptionsMenu1->addAction(QStringLiteral("Convert Tags to &Unicode..."));
  connect(ConvertTags1, &QAction::triggered, this,
          [this] { RunInBackground(nullptr, [this] { ConvertTags1Click(); }); });
  // Not while a command runs: the list's page is read on the worker.
  connect(OptionsMenu1, &QMenu::aboutToShow, this, [this] {
    CodePages1->setEnabled(!Busy());
    ConvertTags1->setEnabled(!Busy());
  });
  // The page kept from the last run; an unknown name falls back to Windows-1252.
  const std::string kept = Settings().value(kSettingsKey).toString().toStdString();
  SetCodePage(platform::TCodePage::Find(kept).value_or(platform::TCodePage()), false);
}

void TForm1::SetCodePage(const platform::TCodePage& page, bool chosen) {
  for (QAction* item : CodePages1->actions())
    item->setChecked(item->data().toInt() == page.Number());
  const bool changed = !(page == track_list_.CodePage());
  track_list_.SetCodePage(page);
  if (!chosen || !changed) return;
  Settings().setValue(kSettingsKey, QString::number(page.Number()));
  // The grid shows the tags as the new page reads them.
  if (platform::DirectoryExists(platform::Trim(PathText())))
    RunInBackground(Button1, [this] { scan_.Search(); });
}

void TForm1::ConvertTags1Click() {
  // The grid first shows the folder's tags as the page reads them: what the conversion writes.
  scan_.Search();
  if (track_list_.FoundCount() == 0 || StopRequested()) return;
  if (core::TRecode(track_list_, *this).Run() && !StopRequested()) scan_.Search();
}
