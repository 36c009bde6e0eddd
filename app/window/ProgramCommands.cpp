// The File menu's About and Quit.
#include <QAction>
#include <QCoreApplication>
#include <memory>

#include "DialogSeams.h"
#include "FAbout.h"
#include "FBasicSurfForm.h"

void TBasicSurfForm::ConnectProgramCommands() {
  connect(AboutOrbicut, &QAction::triggered, this, [this] { OnAbout(); });
  connect(Quit1, &QAction::triggered, this, [this] { OnCloseQuery(); });
}

// A window of its own each time, with no owner, released once it has closed,
// also when showing it failed.
void TBasicSurfForm::OnAbout() {
  const auto about = std::make_unique<TAbout>();
  RunModalDialog(*about);
}

// Ends the program once the window has closed, which asks about unsaved
// work first; refused while a print command runs.
void TBasicSurfForm::OnCloseQuery() {
  if (Document.File.PrintingNow) return;
  if (close()) QCoreApplication::quit();
}
