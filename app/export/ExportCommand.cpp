// The File menu's "Export Pictures and Curve...": the same files as the
// command line's export, into a folder the user chooses.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QStatusBar>
#include <utility>

#include "DialogSeams.h"
#include "ExportStyleDialog.h"
#include "FBasicSurfForm.h"
#include "PaintBox.h"
#include "ViewExport.h"

namespace {

const char* const ExportCaption = "Export Pictures and Curve";
const char* const ExportedMessage = "Wrote %1 and %2 into %3";
const char* const NoFolderMessage = "Cannot create folder \"%1\"";

}  // namespace

// A File-menu command before Quit that only a drawn surface can serve: it is
// enabled as the menu opens while a surface is drawn.
QAction* TBasicSurfForm::AddDrawnSurfaceCommand(const char* text, void (TBasicSurfForm::*command)()) {
  QAction* action = new QAction(text, FileMenu);
  FileMenu->insertAction(Quit1, action);
  connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
  connect(FileMenu, &QMenu::aboutToShow, this, [this, action] { action->setEnabled(Cut.SurfaceReady); });
  return action;
}

void TBasicSurfForm::ConnectExportCommand() {
  ExportViews1 = AddDrawnSurfaceCommand("Export Pictures and Curve...", &TBasicSurfForm::OnExportViews);
}

// A failed write reaches the general error handler; every file it did not
// finish keeps what it held before. A folder named that does not exist yet
// is made, as the command line's export makes it.
void TBasicSurfForm::OnExportViews() {
  if (Document.File.PrintingNow || !Cut.SurfaceReady) return;
  TExportStyleDialog styleDialog(this);
  if (RunModalDialog(styleDialog) != QDialog::Accepted) return;
  const std::optional<QString> folder = ChooseFolder(this, ExportCaption);
  if (!folder) return;
  if (!QDir(*folder).mkpath(".")) throw SurfaceFileError(QString(NoFolderMessage).arg(*folder).toStdString());
  const QStringList written = WriteViewExport(Cut, CurveView, RepaintedViews(*this), *folder, styleDialog.Style());
  // The surface PDF rendered the picture at another size for a while.
  Drawing3D->Invalidate();
  InfoBar->showMessage(QString(ExportedMessage)
                           .arg(written.mid(0, written.size() - 1).join(", "), written.last(),
                                QDir::toNativeSeparators(*folder)));
}
