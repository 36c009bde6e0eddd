// The program's command line: start with a surface file, or draw a surface
// file without a display and write the views and the curve into a folder.
//
//   orbicut [FILE.oRb]
//   orbicut --export DIR FILE.oRb [--view sphere|stereo|plane]
//           [--style screen|paper]
//   orbicut --sweep radius|p|q|r|s FROM TO FRAMES --export DIR FILE.oRb
//           [--view sphere|stereo|plane] [--no-caption]
//   orbicut --critical FILE.oRb
//   orbicut --diagram centre-u|centre-v|p|q|r|s FROM TO SAMPLES FILE.oRb
//           [--export DIR [--view sphere|stereo|plane]]
//   orbicut --help
//   orbicut --version
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "CriticalRadiiDiagramExport.h"
#include "FigureStyle.h"
#include "FilmSweep.h"

class TBasicSurfForm;

enum class TCommandAction { Run, Export, Critical, Diagram, Help, Version, UsageError };

struct TCommandLine {
  TCommandAction Action = TCommandAction::Run;
  // The surface file to open; may be empty for Run.
  QString FileName;
  // Export only
  QString ExportDir;
  std::uint8_t ViewMode = 1;  // the curve view's stereographic mode
  // The look of every picture; none: the PNG images as on the screen, the
  // vector pictures for paper.
  std::optional<TFigureStyle> Style;
  // Frames of a sweep in place of the pictures of one drawing.
  std::optional<TSweep> Sweep;
  // The diagram of a family of cuts: printed alone, or written beside the
  // export's pictures.
  std::optional<TDiagramSettings> Diagram;
  // Why the command line was refused (UsageError only).
  QString Error;
};

// Exit statuses of the export.
inline constexpr int ExitDrawn = 0;
inline constexpr int ExitRefused = 1;
inline constexpr int ExitUsage = 2;

// The arguments after the program's name.
TCommandLine ParseCommandLine(const QStringList& arguments);
TCommandLine ParseCommandLine(int argc, char** argv);

QString UsageText();
// The program's name and version, as --version prints them.
QString VersionText();

// Prints the help or the version (status 0) or the usage error (status 2)
// and returns true when the command line asks for nothing else.
bool AnswerWithoutWindow(const TCommandLine& commandLine, int& exitStatus);

// The export and the list of critical radii run on Qt's offscreen platform;
// call before the application object exists.
void SelectPlatform(const TCommandLine& commandLine);

// Opens the command line's file, if any, once the event loop runs, as
// File > Open does after its dialog; failures reach the general error
// handler like those of the menu command.
void OpenFileAtStart(TBasicSurfForm& form, const TCommandLine& commandLine);

// Opens and draws the file on a document and its cut, without a window, and
// writes the pictures and the curve, or the frames and the film of the
// sweep, into the export folder. Needs a GUI application object (for the
// images and the PDF pages), not a widget one. Returns the exit status.
int RunExport(const TCommandLine& commandLine);

// Opens and draws the command line's file without a window and prints the
// diagram of its family of cuts as diagram.csv holds it. Needs a GUI
// application object. Returns the exit status.
int RunDiagram(const TCommandLine& commandLine);

// Opens and draws the command line's file without a window and prints its
// critical radii to standard output as critical.csv holds them. Needs a GUI
// application object. Returns the exit status.
int RunCritical(const TCommandLine& commandLine);
