#include <QGuiApplication>
#include <QIcon>

#include "CommandLine.h"
#include "ErrorHandlingApplication.h"
#include "ProgramWindows.h"
#include "ResStrings.h"

namespace {

// The export, the critical radii and the diagram draw into images and PDF
// pages alone: a GUI application, which creates no widget.
int RunWithoutWindow(int argc, char** argv, const TCommandLine& commandLine) {
  QGuiApplication application(argc, argv);
  application.setApplicationName(ResStrings::sProgramName);
  if (commandLine.Action == TCommandAction::Export) return RunExport(commandLine);
  if (commandLine.Action == TCommandAction::Critical) return RunCritical(commandLine);
  return RunDiagram(commandLine);
}

}  // namespace

int main(int argc, char** argv) {
  const TCommandLine commandLine = ParseCommandLine(argc, argv);
  int exitStatus = 0;
  if (AnswerWithoutWindow(commandLine, exitStatus)) return exitStatus;
  SelectPlatform(commandLine);
  if (commandLine.Action != TCommandAction::Run) return RunWithoutWindow(argc, argv, commandLine);
  TErrorHandlingApplication application(argc, argv);
  application.setApplicationName(ResStrings::sProgramName);
  // The installed desktop entry and icon name the program's windows.
  application.setDesktopFileName(ORBICUT_APP_ID);
  application.setWindowIcon(QIcon::fromTheme("orbicut"));
  TProgramWindows windows;
  windows.BasicSurfForm.show();
  OpenFileAtStart(windows.BasicSurfForm, commandLine);
  return application.exec();
}
