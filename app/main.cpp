#include <QIcon>

#include "CommandLine.h"
#include "ErrorHandlingApplication.h"
#include "ProgramWindows.h"
#include "ResStrings.h"

int main(int argc, char** argv) {
  const TCommandLine commandLine = ParseCommandLine(argc, argv);
  int exitStatus = 0;
  if (AnswerWithoutWindow(commandLine, exitStatus)) return exitStatus;
  SelectPlatform(commandLine);
  TErrorHandlingApplication application(argc, argv);
  application.setApplicationName(ResStrings::sProgramName);
  // The installed desktop entry and icon name the program's windows.
  application.setDesktopFileName(ORBICUT_APP_ID);
  application.setWindowIcon(QIcon::fromTheme("orbicut"));
  if (commandLine.Action == TCommandAction::Export) return RunExport(commandLine);
  if (commandLine.Action == TCommandAction::Critical) return RunCritical(commandLine);
  if (commandLine.Action == TCommandAction::Diagram) return RunDiagram(commandLine);
  TProgramWindows windows;
  windows.BasicSurfForm.show();
  OpenFileAtStart(windows.BasicSurfForm, commandLine);
  return application.exec();
}
