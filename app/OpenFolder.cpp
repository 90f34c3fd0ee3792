// Opening a folder from outside the window: the folder named on the command line, or a folder
// (or a file, standing for its folder) dragged from a file manager and dropped on the window.

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include "app/Unit1.h"

namespace {

// The local path of the first address a drag carries; empty when it carries none.
QString DraggedPath(const QMimeData* data) {
  if (!data || !data->hasUrls()) return QString();
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return QString();
}

}  // namespace

bool TForm1::OpenFolder(const QString& path) {
  if (Busy()) return false;
  const QFileInfo info(path);
  // A file opened from a file manager stands for its folder; a path that names nothing is
  // searched as given, so the search tells why it found nothing.
  const QString folder =
      info.exists() && !info.isDir() ? info.absolutePath() : info.absoluteFilePath();
  Edit1->setText(QDir::cleanPath(folder));
  Button1Click();
  return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  const QString path = DraggedPath(event->mimeData());
  if (!path.isEmpty() && QFileInfo::exists(path) && !Busy()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QString path = DraggedPath(event->mimeData());
  if (path.isEmpty() || !OpenFolder(path)) return;
  event->acceptProposedAction();
}
