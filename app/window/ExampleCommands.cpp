// The File menu's "Examples": the surfaces that come with the program. An
// example opens as an untitled definition, so that saving it asks for a name
// instead of writing over the example.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "FBasicSurfForm.h"
#include "SurfaceFile.h"

namespace {

const char* const ExamplesBesideProgram = "../share/orbicut/examples";

// "klein-bottle.oRb" is shown as "Klein bottle".
QString ExampleTitle(const QString& fileName) {
  QString title = QFileInfo(fileName).completeBaseName().replace('-', ' ');
  if (!title.isEmpty()) title[0] = title[0].toUpper();
  return title;
}

}  // namespace

void TBasicSurfForm::ConnectExamples() {
  ExamplesFolder = QDir(QCoreApplication::applicationDirPath()).filePath(ExamplesBesideProgram);
  ExamplesMenu = new QMenu("Examples", FileMenu);
  FileMenu->insertMenu(Save1, ExamplesMenu);
  // Read the folder whenever the menu opens, so the menu shows what is there.
  connect(ExamplesMenu, &QMenu::aboutToShow, this, [this] { FillExamplesMenu(); });
  FillExamplesMenu();
}

void TBasicSurfForm::FillExamplesMenu() {
  ExamplesMenu->clear();
  const QString pattern = QString("*.") + SurfaceExtension;
  for (const QFileInfo& example : QDir(ExamplesFolder).entryInfoList({pattern}, QDir::Files, QDir::Name)) {
    const QString fileName = example.absoluteFilePath();
    QAction* item = ExamplesMenu->addAction(ExampleTitle(fileName));
    connect(item, &QAction::triggered, this, [this, fileName] { OpenExample(fileName); });
  }
  ExamplesMenu->menuAction()->setEnabled(!ExamplesMenu->isEmpty());
}

void TBasicSurfForm::OpenExample(const QString& fileName) {
  if (Document.File.PrintingNow || !MayDiscardWork() || !OpenSurfaceFile(fileName)) return;
  Document.File.CurrentFileName.clear();
  ShowFileInCaption();
}
