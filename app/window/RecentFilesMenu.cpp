// The window's side of the recent files: the File menu's "Recent Files",
// filled newest first.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "FBasicSurfForm.h"
#include "ResStrings.h"

void TBasicSurfForm::ConnectRecentFiles() {
  RecentFilesMenu = new QMenu("Recent Files", FileMenu);
  FileMenu->insertMenu(Save1, RecentFilesMenu);
  RefreshRecentFilesMenu();
}

void TBasicSurfForm::RefreshRecentFilesMenu() {
  RecentFilesMenu->clear();
  int number = 0;
  for (const QString& fileName : Document.RecentFiles.Names()) {
    QString caption = QDir::toNativeSeparators(fileName);
    caption.replace('&', "&&");
    QAction* item = RecentFilesMenu->addAction(QString("&%1  %2").arg(++number).arg(caption));
    connect(item, &QAction::triggered, this, [this, fileName] { OpenRecentFile(fileName); });
  }
  RecentFilesMenu->menuAction()->setEnabled(!Document.RecentFiles.Names().isEmpty());
}

void TBasicSurfForm::RememberFile(const QString& fileName) {
  Document.RecentFiles.Add(fileName);
  RefreshRecentFilesMenu();
}

void TBasicSurfForm::OpenAndRemember(const QString& fileName) {
  if (OpenSurfaceFile(fileName)) RememberFile(Document.File.CurrentFileName);
}

// A file that has gone since it was used leaves the list with a message.
void TBasicSurfForm::OpenRecentFile(const QString& fileName) {
  if (Document.File.PrintingNow) return;
  if (!QFileInfo::exists(fileName)) {
    Document.RecentFiles.Remove(fileName);
    RefreshRecentFilesMenu();
    Inform(QString(ResStrings::sRecentFileMissing).arg(QDir::toNativeSeparators(fileName)));
    return;
  }
  if (MayDiscardWork()) OpenAndRemember(fileName);
}
