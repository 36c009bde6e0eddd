/*
 * Turns the program's arguments into one TCommandLine record and carries out the modes that need
 * no window: picture export, film of a sweep, table of critical radii and diagram. Parsing opens
 * no file; it checks the options and how they go together, and a fault comes back as a UsageError
 * record. A headless run then builds its own THeadlessCut, draws the file through
 * DrawWithoutDisplay, and only afterwards checks a sweep or diagram against the opened document.
 * Tables go to standard output, pictures into the folder and failures to standard error, and the
 * run returns the exit status.
 */
#include "CommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "CriticalRadii.h"
#include "CurveView.h"
#include "Cut.h"
#include "FBasicSurfForm.h"
#include "ResStrings.h"
#include "FilmEncoder.h"
#include "FilmFolder.h"
#include "FRenderSurface.h"
#include "SurfaceDocument.h"
#include "SurfaceFile.h"
#include "ViewExport.h"

namespace {

const QString ExportOption = "--export";
const QString ViewOption = "--view";
const QString StyleOption = "--style";
const QString SweepOption = "--sweep";
const QString CriticalOption = "--critical";
const QString NoCaptionOption = "--no-caption";
const QString DiagramOption = "--diagram";
// The parser uses this count three times: to check that enough arguments follow, to cut them out
// and to step over them. ReadDiagram relies on it when it indexes the values.
constexpr int DiagramValueCount = 4;  // WHAT FROM TO SAMPLES
constexpr int SweepValueCount = 4;  // WHAT FROM TO FRAMES
const QStringList HelpOptions = {"--help", "-h"};
const QString VersionOption = "--version";

// Ties a word accepted after --view to the mode the curve view is set to. A new view needs a row
// here and its word in UsageText.
struct TViewName {
  const char* Name;
  std::uint8_t Mode;
};
const TViewName ViewNames[] = {
    {"sphere", TCurveView::ModeSphere},
    {"stereo", TCurveView::ModeStereographic},
    {"plane", TCurveView::ModeParameterPlane},
};


// Starts from a fresh record, so that nothing parsed before the fault, such as a file name or a
// sweep, reaches the caller along with the error.
TCommandLine Refuse(const QString& error) {
  TCommandLine refused;
  refused.Action = TCommandAction::UsageError;
  refused.Error = error;
  return refused;
}

void PrintLine(FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fputc('\n', stream);
}

// FROM, TO and a count after an option, as FROM TO COUNT: the ends may be
// constant formulas, the count a whole number from least to most. An empty
// text when they are sound, else why not.
QString ReadSteps(const QString& option, const QStringList& values, const char* counted, int least, int most,
                  double& from, double& to, int& count) {
  // The pairs hold pointers to the caller's variables, so FROM is already stored when TO turns out
  // to be faulty. The order of the two ends is not checked here, nor their range against the
  // document, which is not open yet.
  for (auto [text, end] : {std::pair{values[0], &from}, std::pair{values[1], &to}}) {
    try {
      *end = EvaluateFieldText(text);
    } catch (const std::exception&) {
      // EvaluateFieldText throws for a text that is no constant formula. The compiler's own
      // message is dropped in favour of one that names the option and the text.
      return option + " needs numbers for FROM and TO, not '" + text + "'";
    }
  }
  // toInt takes a whole decimal number only, so 10.5 and 1e3 are refused although FROM and TO may
  // be formulas. The limits themselves are allowed: with 1 and 9999, both 1 and 9999 pass.
  bool whole = false;
  count = values[2].toInt(&whole);
  if (!whole || count < least || count > most) {
    // The user's text is filled in last, because each further arg call searches the text built so
    // far: a %4 typed by the user would otherwise be taken for a place to fill.
    return QString("%1 needs a whole number of %2 from %3 to %4, not '%5'")
        .arg(option, counted)
        .arg(least)
        .arg(most)
        .arg(values[2]);
  }
  return {};
}

// The values after --sweep; an empty text when they are sound, else why not.
QString ReadSweep(const QStringList& values, TSweep& sweep) {
  // values holds WHAT FROM TO FRAMES, its length already checked by the parser. For p 0 pi/2 10
  // the subject is p, and mid(1) hands 0, pi/2 and 10 to ReadSteps, which stores 0, about 1.5708
  // and 10.
  const std::optional<TSweepSubject> subject = SweepSubjectNamed(values[0]);
  if (!subject) return "Unknown sweep '" + values[0] + "': choose radius, p, q, r or s";
  sweep.Subject = *subject;
  return ReadSteps(SweepOption, values.mid(1), "frames", 1, MaxSweepFrames, sweep.From, sweep.To, sweep.Frames);
}

// The values after --diagram; an empty text when they are sound, else why
// not.
QString ReadDiagram(const QStringList& values, TDiagramSettings& settings) {
  // Works as ReadSweep does, with its own set of subjects and a lower limit taken from
  // MinDiagramSamples. The settings may be partly filled when an error text is returned, so the
  // caller keeps them only after an empty one.
  const std::optional<TDiagramSubject> subject = DiagramSubjectNamed(values[0]);
  if (!subject) return "Unknown family '" + values[0] + "': choose centre-u, centre-v, p, q, r or s";
  settings.Subject = *subject;
  return ReadSteps(DiagramOption, values.mid(1), "samples", MinDiagramSamples, MaxDiagramSamples, settings.From,
                   settings.To, settings.Samples);
}

// A surface file's document, its cut and the curve view, drawn without a
// window.
struct THeadlessCut {
  // The order of these members matters: Cut is built from Document and CurveView from Cut, and
  // members are constructed in the order of declaration and destroyed in reverse. The document
  // cannot be copied, so the whole is handed on by reference.
  TSurfaceDocument Document;
  TCut Cut{Document, {0, 0, TCut::ViewSize, TCut::ViewSize}};
  TCurveView CurveView{Cut};
};

// The frames of the sweep and its film, in place of those of an earlier film;
// a failure goes to standard error.
int WriteSweep(THeadlessCut& drawn, const TSweep& sweep, const QString& folder) {
  // Without this, a sweep of 10 frames written over one of 20 would leave frames 11 to 20 of the
  // old film among the new ones. It also means that a sweep which fails later has already cost the
  // folder its earlier film.
  RemoveOldFilm(folder);
  const TSweepOutcome frames =
      WriteSweepFrames(CutSweep(drawn.Document, drawn.Cut, drawn.CurveView), sweep, folder, {});
  // A step that could not be drawn ends the run before any film is made, and the report tells the
  // user about the frames and the folder.
  if (!frames.Failure.isEmpty()) {
    PrintLine(stderr, StepFailureReport(frames, QDir::toNativeSeparators(folder)));
    return ExitRefused;
  }
  // The number of frames comes from the outcome and not from sweep.Frames, since critical values
  // found between the steps get frames of their own.
  const TFilmOutcome film = MakeFilm(folder, frames.FramesWritten, {});
  // A message alone is no failure: without ffmpeg the frames still count as the result, so the
  // message is printed and the status stays ExitDrawn. Only the result Failed changes it.
  if (!film.Message.isEmpty()) PrintLine(stderr, film.Message);
  return film.Result == TFilmResult::Failed ? ExitRefused : ExitDrawn;
}

// The file's texts read and drawn as File > Open draws them; a refusal or
// the failure of the reading or the drawing goes to standard error.
std::optional<QString> OpenAndDraw(THeadlessCut& drawn, const QString& fileName) {
  // Open only puts the file's texts into the document. Read must follow to turn them into numbers
  // and compiled formulas, and Draw after that, since it works from what Read left.
  if (std::optional<QString> refusal = drawn.Document.Open(fileName)) return refusal;
  // Read expects the texts as a window would hand them over, indexed by Tag from 1, so they are
  // copied out of the document first. Element 0 stays empty and unused.
  TFieldTexts fields;
  for (int tag = 1; tag <= SurfaceTextCount; ++tag) fields[tag] = drawn.Document.EditFStrings[tag];
  if (std::optional<QString> failure = drawn.Document.Read(fields)) return failure;
  const TCutStep step = drawn.Cut.Draw();
  if (!step.Succeeded()) return QString::fromStdString(*step.Failure);
  // The curve view takes over the definition and the renderer's eye only after a successful draw,
  // so that it shows the same cut as the surface view.
  drawn.CurveView.SetDrawingParameters(drawn.Document.Surface);
  drawn.CurveView.SphereEye = drawn.Cut.Renderer->Eye;
  if (step.NewSphere) drawn.CurveView.AimSphereView();
  return std::nullopt;
}

// True when the surface was drawn.
bool DrawWithoutDisplay(THeadlessCut& drawn, const QString& fileName) {
  // Failures arrive in two ways, as a returned text from a refusal, reading or drawing, and as an
  // exception, for example from a broken file. Both end as one line on standard error and false,
  // so the callers need a single test.
  try {
    const std::optional<QString> failure = OpenAndDraw(drawn, fileName);
    if (!failure) return true;
    PrintLine(stderr, *failure);
  } catch (const std::exception& error) {
    PrintLine(stderr, QString::fromLocal8Bit(error.what()));
  }
  return false;
}

// The outermost folder on the way to path that does not exist yet; empty
// when path exists.
QString FirstMissingFolder(const QString& path) {
  // Climbs from path towards the root and remembers the last folder that was missing. If only /a
  // exists, /a/b/c gives first /a/b/c, then /a/b, and stops at /a, so the result is /a/b.
  QString missing;
  for (QString at = QDir::cleanPath(path); !QFileInfo::exists(at);) {
    missing = at;
    const QString parent = QFileInfo(at).absolutePath();
    // The root is its own parent, so without this test a root that does not exist, such as an
    // absent drive, would keep the loop running for ever.
    if (parent == at) break;
    at = parent;
  }
  return missing;
}

// Makes the folder with those on the way to it; a folder that cannot be made
// leaves none of them behind.
bool MakeFolder(const QString& path) {
  // Must be found before mkpath runs, because afterwards the folders it made cannot be told from
  // those that were there before. path should be absolute, as RunExport gives it, since the
  // clean-up compares folders as text.
  const QString top = FirstMissingFolder(path);
  if (QDir().mkpath(path)) return true;
  // Nothing was missing, so nothing was made: path exists but is not a folder that can be used,
  // for example because a file has that name.
  if (top.isEmpty()) return false;
  // Goes from the innermost folder outwards, because rmdir removes only empty folders. For those
  // that mkpath did not get to, rmdir simply fails and the climb goes on.
  for (QString at = QDir::cleanPath(path); at.startsWith(top); at = QFileInfo(at).absolutePath()) {
    QDir().rmdir(at);
    // top is the last folder that may be removed; its parent was there before and has to stay.
    if (at == top) break;
  }
  return false;
}

}  // namespace

// Reads the arguments once from left to right, then checks the combinations, so that options and
// the file may come in any order. The first fault found is the one reported.
TCommandLine ParseCommandLine(const QStringList& arguments) {
  TCommandLine commandLine;
  bool exporting = false, viewGiven = false, critical = false, noCaption = false;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // Help and version end the parsing at once, whatever follows them. A fault further left has
    // already been reported by then, and a --help standing where an option expects its value is
    // taken as that value.
    if (HelpOptions.contains(argument)) {
      commandLine.Action = TCommandAction::Help;
      return commandLine;
    }
    if (argument == VersionOption) {
      commandLine.Action = TCommandAction::Version;
      return commandLine;
    }
    if (argument == ExportOption || argument == ViewOption) {
      if (i + 1 >= arguments.size()) return Refuse(argument + " needs a value");
      // Moves i onto the value, so the loop goes on behind it. argument still refers to the
      // option, as it is bound to the list's element and not to the index.
      const QString& value = arguments[++i];
      if (argument == ExportOption) {
        // A flag of its own records that the option was given, because the folder may be an empty
        // text. That case counts as given here and is refused at the end with its own message.
        if (exporting) return Refuse(ExportOption + " is given twice");
        exporting = true;
        commandLine.ExportDir = value;
        continue;
      }
      if (viewGiven) return Refuse(ViewOption + " is given twice");
      viewGiven = true;
      // The comparison is exact, so Sphere with a capital is unknown. Without --view the record
      // keeps its default mode.
      const auto known = std::find_if(std::begin(ViewNames), std::end(ViewNames),
                                      [&](const TViewName& view) { return value == view.Name; });
      if (known == std::end(ViewNames)) return Refuse("Unknown view '" + value + "'");
      commandLine.ViewMode = known->Mode;
      continue;
    }
    if (argument == StyleOption) {
      if (i + 1 >= arguments.size()) return Refuse(argument + " needs a value");
      if (commandLine.Style) return Refuse(StyleOption + " is given twice");
      const QString& value = arguments[++i];
      // FigureStyleNamed gives no value for an unknown word. The optional thus serves both as the
      // result and as the sign that --style was already seen.
      commandLine.Style = FigureStyleNamed(value);
      if (!commandLine.Style) return Refuse("Unknown style '" + value + "': choose screen or paper");
      continue;
    }
    if (argument == NoCaptionOption) {
      if (noCaption) return Refuse(NoCaptionOption + " is given twice");
      noCaption = true;
      continue;
    }
    if (argument == CriticalOption) {
      if (critical) return Refuse(CriticalOption + " is given twice");
      critical = true;
      continue;
    }
    if (argument == SweepOption) {
      if (commandLine.Sweep) return Refuse(SweepOption + " is given twice");
      // The last value sits at i + 4 and must lie inside the list. With --sweep p 0 1 10 as the
      // only arguments, i is 0 and the size 5, so 4 >= 5 is false and it passes; with one value
      // fewer, 4 >= 4 refuses it.
      if (i + SweepValueCount >= arguments.size()) return Refuse(SweepOption + " needs WHAT FROM TO FRAMES");
      TSweep sweep;
      const QString error = ReadSweep(arguments.mid(i + 1, SweepValueCount), sweep);
      if (!error.isEmpty()) return Refuse(error);
      commandLine.Sweep = sweep;
      // Steps over the values, so that a negative FROM such as -1 does not reach the test for
      // unknown options below.
      i += SweepValueCount;
      continue;
    }
    if (argument == DiagramOption) {
      if (commandLine.Diagram) return Refuse(DiagramOption + " is given twice");
      if (i + DiagramValueCount >= arguments.size()) return Refuse(DiagramOption + " needs WHAT FROM TO SAMPLES");
      TDiagramSettings settings;
      const QString error = ReadDiagram(arguments.mid(i + 1, DiagramValueCount), settings);
      if (!error.isEmpty()) return Refuse(error);
      commandLine.Diagram = settings;
      i += DiagramValueCount;
      continue;
    }
    // A dash alone is let through and taken as a file name.
    if (argument.startsWith('-') && argument.size() > 1) return Refuse("Unknown option '" + argument + "'");
    if (!commandLine.FileName.isEmpty()) return Refuse("Only one file can be given");
    commandLine.FileName = argument;
  }
  // Settled before the other combinations, since --critical allows none of the other options and
  // needs only the file.
  if (critical) {
    if (exporting || viewGiven || commandLine.Sweep || commandLine.Diagram || commandLine.Style || noCaption)
      return Refuse(CriticalOption + " is given with a file alone, without " + ExportOption + ", " + SweepOption +
                    ", " + DiagramOption + ", " + ViewOption + ", " + StyleOption + " or " + NoCaptionOption);
    if (commandLine.FileName.isEmpty()) return Refuse(CriticalOption + " needs a file to draw");
    commandLine.Action = TCommandAction::Critical;
    return commandLine;
  }
  if (commandLine.Diagram && commandLine.Sweep) return Refuse(DiagramOption + " and " + SweepOption + " go apart");
  // A diagram without --export becomes an action of its own, which prints to standard output. With
  // --export it passes on to the checks below and ends as Export, and RunExport finds the settings
  // in the record.
  if (commandLine.Diagram && !exporting) {
    if (viewGiven) return Refuse(ViewOption + " belongs to " + ExportOption);
    if (commandLine.Style) return Refuse(StyleOption + " belongs to " + ExportOption);
    if (noCaption) return Refuse(NoCaptionOption + " belongs to " + SweepOption);
    if (commandLine.FileName.isEmpty()) return Refuse(DiagramOption + " needs a file to draw");
    commandLine.Action = TCommandAction::Diagram;
    return commandLine;
  }
  if (viewGiven && !exporting) return Refuse(ViewOption + " belongs to " + ExportOption);
  if (commandLine.Style && !exporting) return Refuse(StyleOption + " belongs to " + ExportOption);
  if (commandLine.Sweep && !exporting) return Refuse(SweepOption + " belongs to " + ExportOption);
  // Has to stand before the next line, which reaches into the optional sweep. The setting is
  // applied only here, after the loop, because --no-caption may come before --sweep.
  if (noCaption && !commandLine.Sweep) return Refuse(NoCaptionOption + " belongs to " + SweepOption);
  if (noCaption) commandLine.Sweep->Captions = false;
  // A file is required only for an export at this point. Otherwise Action keeps its default, and
  // the name, if there is one, is left for OpenFileAtStart.
  if (exporting && commandLine.FileName.isEmpty()) return Refuse(ExportOption + " needs a file to draw");
  if (exporting && commandLine.ExportDir.isEmpty()) return Refuse(ExportOption + " needs a folder");
  if (exporting) commandLine.Action = TCommandAction::Export;
  return commandLine;
}

// Skips argv[0], the program's own name, and decodes the rest as file names, so that a path with
// letters beyond ASCII still leads to the same file.
TCommandLine ParseCommandLine(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QFile::decodeName(argv[i]));
  return ParseCommandLine(arguments);
}

// The limits and sizes in this text, such as 1 to 9999 frames, are written out by hand and do not
// follow MaxSweepFrames, MinDiagramSamples and the like. A change to those, or to an option, has
// to be made here too.
QString UsageText() {
  return QStringLiteral(
      "Usage:\n"
      "  orbicut [FILE.oRb]\n"
      "      Starts Orbicut. With FILE, opens that surface file as File > Open\n"
      "      does and draws it.\n"
      "\n"
      "  orbicut --export DIR FILE.oRb [--view sphere|stereo|plane]\n"
      "          [--style screen|paper]\n"
      "      Opens and draws FILE without a display, and writes into DIR:\n"
      "        surface.png  the 400 x 400 surface view with the sphere and the curve\n"
      "        surface.pdf  the same picture on a page of its size\n"
      "        curve.png    the 492 x 492 curve view: on the sphere, on its\n"
      "                     stereographic projection (stereo, the default) or on\n"
      "                     the parameter plane\n"
      "        curve.svg    the curve view as vector graphics, and as a page of\n"
      "        curve.pdf    its size\n"
      "        nodes.csv    the curve nodes in order, one a line, under the header\n"
      "                     u,v,x,y,z,start (start is 1 where a branch begins)\n"
      "        critical.csv the critical radii, as --critical prints them\n"
      "      The vector pictures are drawn for paper (white ground, a dark curve\n"
      "      1.5 pt wide, the far side dashed), the PNG images in the screen's\n"
      "      colours; --style paper or --style screen draws every picture so.\n"
      "      The status-line message, if any, goes to standard error.\n"
      "      Exit status: 0 when the surface was drawn; 1 when the file or the\n"
      "      definition was refused or drawing failed; 2 for a wrong command line.\n"
      "\n"
      "  orbicut --sweep radius|p|q|r|s FROM TO FRAMES --export DIR FILE.oRb\n"
      "          [--view sphere|stereo|plane] [--no-caption]\n"
      "      Opens and draws FILE without a display, then takes the sphere's\n"
      "      radius, or the parameter p, q, r or s, from FROM to TO in FRAMES\n"
      "      even steps (1 to 9999), each as dragging the radius or the\n"
      "      parameter's marker takes it, and writes into DIR:\n"
      "        frame-0001.png ...  the surface view and the curve view side by side,\n"
      "                            over a caption such as \"r = 1.9500\" (and the\n"
      "                            kind of a critical radius), left out with\n"
      "                            --no-caption\n"
      "        film.mp4            the frames as a film, 24 a second, made by\n"
      "                            ffmpeg when it is installed\n"
      "      A radius sweep also shows every critical radius between FROM and TO\n"
      "      in a frame of its own, at its place among the steps; a parameter's\n"
      "      sweep every value between them where the radius becomes critical.\n"
      "      The frames and the film of an earlier sweep in DIR are removed first,\n"
      "      so that DIR holds one film only.\n"
      "      FROM and TO may be constant formulas such as pi/2; a parameter stays\n"
      "      between its min and its max, and a radius is not negative.\n"
      "      Exit status: 0 when the frames were written (without ffmpeg, with a\n"
      "      message); 1 when the file was refused, a step could not be drawn or\n"
      "      ffmpeg failed; 2 for a wrong command line or sweep.\n"
      "\n"
      "  orbicut --critical FILE.oRb\n"
      "      Opens and draws FILE without a display and prints the critical radii\n"
      "      of its sphere, the radii at which the cut changes shape, as CSV: the\n"
      "      header kind,u,v,x,y,z,radius, then one line per critical point in\n"
      "      ascending order of the radius. The kind is minimum, maximum, saddle,\n"
      "      edge minimum, edge maximum, corner, or singular point of the\n"
      "      parametrisation; a degenerate point's kind begins with degenerate.\n"
      "      Exit status: 0 when the radii were printed; 1 when the file or the\n"
      "      definition was refused or drawing failed; 2 for a wrong command line.\n"
      "\n"
      "  orbicut --diagram centre-u|centre-v|p|q|r|s FROM TO SAMPLES FILE.oRb\n"
      "          [--export DIR [--view sphere|stereo|plane]]\n"
      "      Opens and draws FILE without a display and prints the diagram of the\n"
      "      critical radii over a family of cuts as CSV: the centre's u (its v\n"
      "      kept) or its v (its u kept), or the parameter p, q, r or s (the\n"
      "      sphere's centre kept in space), taken from FROM to TO in SAMPLES even\n"
      "      steps (2 to 9999). The header is curve,kind,value,u,v,x,y,z,radius,\n"
      "      then one line per critical point per sample: value is the family's\n"
      "      value there and curve a number that follows one point through the\n"
      "      family; the kind is named as --critical names it. Lines starting with\n"
      "      # are notes: the family, the samples that could not be searched (a\n"
      "      gap, with its message), and where pairs of points are born or die and\n"
      "      where a point changes kind. The centre's u and v stay in the\n"
      "      rectangle, a parameter between its min and its max.\n"
      "      With --export, writes diagram.csv, and the diagram as a picture,\n"
      "      diagram.svg and diagram.pdf, into DIR besides the export's files.\n"
      "      Exit status: 0 when the diagram was made; 1 when the file or the\n"
      "      definition was refused or drawing failed; 2 for a wrong command line\n"
      "      or family.\n"
      "\n"
      "  orbicut --help\n"
      "      Shows this text.\n"
      "\n"
      "  orbicut --version\n"
      "      Prints the program's name and version.\n");
}

QString VersionText() { return QString(ResStrings::sProgramName) + ' ' + ResStrings::sProgramVersion; }

// Returns true when the command line is fully answered and the program should end with exitStatus.
// When it returns false, exitStatus has not been touched. Requested help goes to standard output,
// but after a wrong command line it follows the error on standard error, which keeps redirected
// output free of it.
bool AnswerWithoutWindow(const TCommandLine& commandLine, int& exitStatus) {
  if (commandLine.Action == TCommandAction::Help) {
    std::fputs(UsageText().toLocal8Bit().constData(), stdout);
    exitStatus = 0;
    return true;
  }
  if (commandLine.Action == TCommandAction::Version) {
    PrintLine(stdout, VersionText());
    exitStatus = 0;
    return true;
  }
  if (commandLine.Action == TCommandAction::UsageError) {
    PrintLine(stderr, "orbicut: " + commandLine.Error);
    std::fputs(UsageText().toLocal8Bit().constData(), stderr);
    exitStatus = ExitUsage;
    return true;
  }
  return false;
}

// Qt reads this variable when the application object is constructed, so the call must come before
// that. It replaces a platform the user may have set, and lets these actions run where there is no
// display.
void SelectPlatform(const TCommandLine& commandLine) {
  if (commandLine.Action == TCommandAction::Export || commandLine.Action == TCommandAction::Critical ||
      commandLine.Action == TCommandAction::Diagram)
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

void OpenFileAtStart(TBasicSurfForm& form, const TCommandLine& commandLine) {
  if (commandLine.FileName.isEmpty()) return;
  const QString fileName = commandLine.FileName;
  // The zero timer puts off the opening until the event loop runs. The lambda holds its own copy
  // of the name, since the command line may be gone by then, and with form as the context the call
  // is dropped if the form is destroyed first.
  QTimer::singleShot(0, &form, [&form, fileName] { form.OpenAndRemember(fileName); });
}

// The steps go from the file to the folder on purpose: a file that cannot be drawn, or a sweep or
// diagram that does not suit it, ends the run before any folder is made.
int RunExport(const TCommandLine& commandLine) {
  THeadlessCut drawn;
  drawn.CurveView.SetViewMode(commandLine.ViewMode);
  if (!DrawWithoutDisplay(drawn, commandLine.FileName)) return ExitRefused;

  // The parser has refused a sweep together with a diagram, so at most one of the two is checked.
  // A fault found here counts as a wrong command line and not as a refused file, hence ExitUsage.
  const QString fault = commandLine.Sweep     ? SweepFault(drawn.Document, *commandLine.Sweep)
                        : commandLine.Diagram ? DiagramFault(drawn.Document, *commandLine.Diagram)
                                              : QString();
  if (!fault.isEmpty()) {
    PrintLine(stderr, "orbicut: " + fault);
    return ExitUsage;
  }

  const QDir dir(commandLine.ExportDir);
  if (!MakeFolder(dir.absolutePath())) {
    PrintLine(stderr, "Cannot create folder \"" + commandLine.ExportDir + "\"");
    return ExitRefused;
  }
  try {
    // A sweep writes its frames and film instead of the single pictures, so it returns before
    // them.
    if (commandLine.Sweep) return WriteSweep(drawn, *commandLine.Sweep, dir.path());
    // When --style was not given, Style is empty, and the vector pictures are then drawn for paper
    // and the PNG images in the screen's colours.
    WriteViewExport(drawn.Cut, drawn.CurveView, DrawnViews(drawn.Cut, drawn.CurveView), dir.path(),
                    commandLine.Style);
    if (commandLine.Diagram) {
      const TCriticalRadiiDiagram diagram = FormDiagram(drawn.Cut, *commandLine.Diagram);
      WriteDiagramExport(diagram, *commandLine.Diagram, dir.path());
    }
  } catch (const SurfaceFileError& error) {
    PrintLine(stderr, QString::fromLocal8Bit(error.what()));
    return ExitRefused;
  }
  return ExitDrawn;
}

// Needs commandLine.Diagram to hold a value, which the parser ensures whenever it sets the Diagram
// action.
int RunDiagram(const TCommandLine& commandLine) {
  THeadlessCut drawn;
  if (!DrawWithoutDisplay(drawn, commandLine.FileName)) return ExitRefused;
  const QString fault = DiagramFault(drawn.Document, *commandLine.Diagram);
  if (!fault.isEmpty()) {
    PrintLine(stderr, "orbicut: " + fault);
    return ExitUsage;
  }
  const QByteArray table = DiagramTable(FormDiagram(drawn.Cut, *commandLine.Diagram), *commandLine.Diagram);
  // The table is written byte for byte with its own length, without the recoding and the added
  // line end that PrintLine would bring.
  std::fwrite(table.constData(), 1, static_cast<std::size_t>(table.size()), stdout);
  return ExitDrawn;
}

int RunCritical(const TCommandLine& commandLine) {
  THeadlessCut drawn;
  if (!DrawWithoutDisplay(drawn, commandLine.FileName)) return ExitRefused;
  // The radii are taken from the cut as the drawing left it, so this may run only after
  // DrawWithoutDisplay has succeeded. The search's state goes into the table function along with
  // the radii.
  const QByteArray table =
      CriticalRadiiTable(drawn.Cut.CriticalRadii->Current(), drawn.Cut.CriticalRadii->State());
  std::fwrite(table.constData(), 1, static_cast<std::size_t>(table.size()), stdout);
  return ExitDrawn;
}
