// What the main window remembers between runs, in the user's settings of the application
// (QSettings with the organisation "Tessaline" and the application "tessaline"): the path
// field, the window's geometry, the grid's column widths, and the check boxes and lists of the
// batch groups. Nothing is stored until the window first closes, so a first start shows the
// window as created.

#include <QHeaderView>
#include <QSettings>
#include <utility>
#include <vector>

#include "app/Unit1.h"

namespace {

QSettings Store() { return QSettings(QStringLiteral("Tessaline"), QStringLiteral("tessaline")); }

// Each batch group's check boxes under the key of their group and caption.
std::vector<std::pair<const char*, QCheckBox*>> CheckBoxes(const TForm1& f) {
  return {
      {"update/ID3v1", f.CheckBox1},   {"update/ID3v2", f.CheckBox2},
      {"remove/ID3v1", f.CheckBox3},   {"remove/ID3v2", f.CheckBox4},
      {"clear/Artist", f.CheckBox5},   {"clear/Title", f.CheckBox6},
      {"clear/Album", f.CheckBox7},    {"clear/Year", f.CheckBox8},
      {"clear/Genre", f.CheckBox9},    {"clear/Track", f.CheckBox10},
      {"clear/Comment", f.CheckBox11}, {"restore/Artist", f.CheckBox12},
      {"restore/Title", f.CheckBox13}, {"restore/Album", f.CheckBox14},
      {"restore/Year", f.CheckBox15},  {"restore/Genre", f.CheckBox16},
      {"restore/Track", f.CheckBox17}, {"restore/Comment", f.CheckBox18},
      {"restore/Paths", f.CheckBox19}, {"paste/Artist", f.CheckBox20},
      {"paste/Title", f.CheckBox21},   {"paste/Album", f.CheckBox22},
      {"paste/Year", f.CheckBox23},    {"paste/Genre", f.CheckBox24},
      {"paste/Track", f.CheckBox25},   {"paste/Comment", f.CheckBox26},
  };
}

// The copy and rename lists by their keys. An item index is stored; -1 for the list's initial
// caption ("Copy Method", "Rename"), which is no item.
std::vector<std::pair<const char*, QComboBox*>> Lists(const TForm1& f) {
  return {{"copyRename/copy", f.ComboBox1}, {"copyRename/rename", f.ComboBox2}};
}

}  // namespace

void TForm1::RestoreSettings() {
  const QSettings settings = Store();
  const QVariant path = settings.value(QStringLiteral("window/path"));
  if (path.isValid()) Edit1->setText(path.toString());
  const QByteArray geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
  if (!geometry.isEmpty() && restoreGeometry(geometry)) placed_ = true;
  const QVariantList widths = settings.value(QStringLiteral("grid/columnWidths")).toList();
  if (widths.size() == grid_model_.columnCount()) {
    for (int c = 0; c < widths.size(); ++c) {
      const int width = widths[c].toInt();
      if (width > 0) StringGrid1->setColumnWidth(c, width);
    }
  }
  for (const auto& [key, box] : CheckBoxes(*this)) {
    const QVariant checked = settings.value(QLatin1String(key));
    if (checked.isValid()) box->setChecked(checked.toBool());
  }
  for (const auto& [key, list] : Lists(*this)) {
    bool ok = false;
    const int index = settings.value(QLatin1String(key)).toInt(&ok);
    if (ok && index >= 0 && index < list->count()) list->setCurrentIndex(index);
  }
}

void TForm1::SaveSettings() const {
  QSettings settings = Store();
  settings.setValue(QStringLiteral("window/path"), Edit1->text());
  settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
  QVariantList widths;
  for (int c = 0; c < grid_model_.columnCount(); ++c) widths << StringGrid1->columnWidth(c);
  settings.setValue(QStringLiteral("grid/columnWidths"), widths);
  for (const auto& [key, box] : CheckBoxes(*this))
    settings.setValue(QLatin1String(key), box->isChecked());
  for (const auto& [key, list] : Lists(*this))
    settings.setValue(QLatin1String(key), list->currentIndex());
}
