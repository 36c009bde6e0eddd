// The program run as a separate process, the way a script runs it: no
// display and no preset platform. ORBICUT_EXECUTABLE names the program.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct TRun {
  int ExitCode = -1;
  QString Out, Err;
};

// searchPath, when given, replaces PATH, which decides the helper programs
// the run finds.
inline TRun RunOrbicut(const QStringList& arguments, const QString& searchPath = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The export must choose its platform itself: no display, no preset platform.
  environment.remove("QT_QPA_PLATFORM");
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  // Keeps Qt's warning about a missing runtime folder out of the messages.
  static const QTemporaryDir runtimeDir;
  environment.insert("XDG_RUNTIME_DIR", runtimeDir.path());
  if (!searchPath.isEmpty()) environment.insert("PATH", searchPath);
  process.setProcessEnvironment(environment);
  process.start(ORBICUT_EXECUTABLE, arguments);
  TRun run;
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return run;
  run.ExitCode = process.exitCode();
  run.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.Err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}
