/*
 * Drives a graphical program on a private Xvfb display and watches it from outside. The
 * constructor fills DisplayName and the home folders first, since the environments of the program
 * and the tools are built from them. Mouse, keyboard, window queries and screenshots each run an
 * external tool to its end through TryTool, directly or by way of RunTool, which turns a failed
 * tool into an exception. The waits for windows, focus and pictures all rest on WaitUntil, which
 * polls a condition and gives up early once a started program has ended.
 */
#include "XSession.h"

#include <QRegularExpression>

#include <QDir>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int StartTimeoutMs = 20000;
constexpr int ToolTimeoutMs = 30000;
// StopProcess may spend this time twice, once after the polite request and once after the kill.
constexpr int StopTimeoutMs = 5000;
// The pause between two checks in WaitUntil, and the longest single wait for output while Xvfb
// starts.
constexpr unsigned long PollIntervalMs = 100;

std::string Text(const QString& text) { return text.toStdString(); }

// The program's folders inside its private home.
const char* const ConfigFolderName = "config";
const char* const CacheFolderName = "cache";
const char* const RuntimeFolderName = "runtime";

// A window title as a whole-name pattern for `xdotool search`, which reads
// POSIX extended regular expressions. The main window marks unsaved work
// with a "*" after its name, which the pattern allows.
QString WholeNamePattern(const QString& name) {
  QString pattern;
  for (const QChar c : name) {
    // Escaping keeps a title's own punctuation literal: "Cut (1)" becomes "^Cut \(1\)\*?$". The
    // same pattern also goes to QRegularExpression in WaitForFocus, so it must stay valid in both
    // dialects.
    if (QString(".[]{}()\\*+?|^$").contains(c)) pattern += '\\';
    pattern += c;
  }
  return "^" + pattern + "\\*?$";
}

// Asks first and kills only after the time limit, so a program that reacts can close down
// normally. A null pointer or a process that has already ended is left alone, which lets the
// destructor call this without checks.
void StopProcess(QProcess* process) {
  if (process == nullptr || process->state() == QProcess::NotRunning) return;
  process->terminate();
  if (!process->waitForFinished(StopTimeoutMs)) {
    process->kill();
    process->waitForFinished(StopTimeoutMs);
  }
}

// The place of a window from the lines "X=...", "Y=...", "WIDTH=..." and
// "HEIGHT=..." of `xdotool getwindowgeometry --shell`.
QRect PlaceOfWindow(const QByteArray& shell) {
  QRect place;
  for (const QString& line : QString::fromLatin1(shell).split('\n')) {
    // Lines with other keys and the empty piece after the last newline are parsed too, but match
    // none of the prefixes below.
    const int value = line.section('=', 1).toInt();
    // Moving an edge keeps the size, and setting the size keeps the left and top edges, so the
    // lines may come in any order. X=100 with WIDTH=300 gives left 100 and right 399 either way.
    if (line.startsWith("X=")) place.moveLeft(value);
    if (line.startsWith("Y=")) place.moveTop(value);
    if (line.startsWith("WIDTH=")) place.setWidth(value);
    if (line.startsWith("HEIGHT=")) place.setHeight(value);
  }
  return place;
}

}  // namespace

TXSession::TXSession(QSize screen) : Server(std::make_unique<QProcess>()) {
  // Xvfb picks a free display itself and writes its number to standard
  // output once it accepts connections.
  Server->setProcessChannelMode(QProcess::SeparateChannels);
  // The number arrives on standard output (descriptor 1), and the separate channels keep Xvfb's
  // messages out of it. Each tool run is a client that connects and leaves again; without -noreset
  // the server would reset when the last client goes.
  Server->start("Xvfb", {"-displayfd", "1", "-screen", "0",
                         QString("%1x%2x24").arg(screen.width()).arg(screen.height()), "-nolisten", "tcp",
                         "-noreset"});
  if (!Server->waitForStarted(StartTimeoutMs))
    throw TSessionFailure("Xvfb could not be started (is the package xvfb installed?): " +
                          Text(Server->errorString()));
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(StartTimeoutMs);
  QByteArray output;
  // The number may arrive in pieces, so only the newline shows that it is complete: "9" could
  // still become "99".
  while (!output.contains('\n')) {
    if (Clock::now() > deadline || Server->state() == QProcess::NotRunning)
      throw TSessionFailure("Xvfb did not report its display: " + Server->readAllStandardError().toStdString());
    Server->waitForReadyRead(static_cast<int>(PollIntervalMs));
    output += Server->readAllStandardOutput();
  }
  // The output "99\n" becomes ":99".
  DisplayName = ":" + QString::fromLatin1(output).trimmed();

  if (!ProgramHome.isValid()) throw TSessionFailure("no temporary home for the program");
  const QDir home(ProgramHome.path());
  // The runtime folder must be private to its user.
  const QFileDevice::Permissions privateFolder =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  for (const char* folder : {ConfigFolderName, CacheFolderName, RuntimeFolderName}) {
    if (!home.mkdir(folder, privateFolder))
      throw TSessionFailure(std::string("cannot make the program's folder ") + folder);
  }
}

// The program goes first because it is a client of the server and would lose its display under it.
// The temporary home is a member, so it is removed only after this body, when both processes have
// been stopped.
TXSession::~TXSession() {
  StopProcess(Program.get());
  StopProcess(Server.get());
}

// Starts from the test's own environment, so PATH and the like still work, and removes the
// variables that could steer a Qt program away from this X display. The tools use it as it is;
// ProgramEnvironment adds the private folders.
QProcessEnvironment TXSession::DisplayEnvironment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("QT_QPA_PLATFORM");
  environment.remove("WAYLAND_DISPLAY");
  environment.insert("DISPLAY", DisplayName);
  return environment;
}

QProcessEnvironment TXSession::ProgramEnvironment() const {
  QProcessEnvironment environment = DisplayEnvironment();
  const QDir home(ProgramHome.path());
  environment.insert("HOME", home.path());
  environment.insert("XDG_CONFIG_HOME", home.filePath(ConfigFolderName));
  environment.insert("XDG_CACHE_HOME", home.filePath(CacheFolderName));
  environment.insert("XDG_RUNTIME_DIR", home.filePath(RuntimeFolderName));
  return environment;
}

QString TXSession::ProgramConfigFolder() const { return QDir(ProgramHome.path()).filePath(ConfigFolderName); }

void TXSession::StartProgram(const QString& path, const QStringList& arguments) {
  Program = std::make_unique<QProcess>();
  Program->setProcessEnvironment(ProgramEnvironment());
  // The program's output goes straight to the test's own output, so nothing has to read it here.
  Program->setProcessChannelMode(QProcess::ForwardedChannels);
  Program->start(path, arguments);
  if (!Program->waitForStarted(StartTimeoutMs))
    throw TSessionFailure("the program could not be started: " + Text(path) + ": " +
                          Text(Program->errorString()));
}

bool TXSession::ProgramRunning() const { return Program && Program->state() == QProcess::Running; }

int TXSession::WaitForProgramEnd(std::chrono::milliseconds patience) {
  if (!Program) throw TSessionFailure("no program was started");
  // waitForFinished also returns false for a process that had ended before the call, so only a
  // program still running counts as late.
  if (!Program->waitForFinished(static_cast<int>(patience.count())) && ProgramRunning())
    throw TSessionFailure("the program did not end in time");
  if (Program->exitStatus() != QProcess::NormalExit) throw TSessionFailure("the program crashed");
  return Program->exitCode();
}

// Separates two kinds of trouble: a tool that cannot start or hangs throws, while one that ends
// with an error gives nothing. Callers that poll rely on the second, because a window that is not
// there yet is no failure.
std::optional<QByteArray> TXSession::TryTool(const QString& tool, const QStringList& arguments,
                                             QByteArray* errors) {
  QProcess process;
  process.setProcessEnvironment(DisplayEnvironment());
  process.start(tool, arguments);
  if (!process.waitForStarted(ToolTimeoutMs))
    throw TSessionFailure(Text(tool) + " could not be started (is it installed?): " + Text(process.errorString()));
  if (!process.waitForFinished(ToolTimeoutMs)) throw TSessionFailure(Text(tool) + " did not end in time");
  // Filled before the exit code is checked, so the messages are there on failure as well as on
  // success.
  if (errors != nullptr) *errors = process.readAllStandardError();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
  return process.readAllStandardOutput();
}

QByteArray TXSession::RunTool(const QString& tool, const QStringList& arguments) {
  QByteArray errors;
  const std::optional<QByteArray> output = TryTool(tool, arguments, &errors);
  if (!output) throw TSessionFailure(Text(tool + " " + arguments.join(' ')) + " failed: " + errors.toStdString());
  return *output;
}

void TXSession::XDoTool(const QStringList& arguments) { RunTool("xdotool", arguments); }

void TXSession::MoveTo(QPoint at) {
  XDoTool({"mousemove", QString::number(at.x()), QString::number(at.y())});
}

void TXSession::ButtonDown(int button) { XDoTool({"mousedown", QString::number(button)}); }

void TXSession::ButtonUp(int button) { XDoTool({"mouseup", QString::number(button)}); }

void TXSession::Click(QPoint at, int button) {
  MoveTo(at);
  XDoTool({"click", QString::number(button)});
}

void TXSession::DragTo(QPoint from, QPoint to, int step) {
  const QPoint delta = to - from;
  // The distance divided by `step`, rounded up: from (0, 0) to (30, 40) is 50 pixels, and steps of
  // 20 give 2.5, so 3 moves. At least one move is made even when both points are the same. `step`
  // must be positive, as it is a divisor.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(delta.x(), delta.y()) / step)));
  for (int k = 1; k <= steps; ++k) {
    // Multiplying before dividing keeps the integer rounding from adding up, and the last move
    // lands exactly on `to`. In the example the points are (10, 13), (20, 26) and (30, 40).
    MoveTo({from.x() + delta.x() * k / steps, from.y() + delta.y() * k / steps});
  }
}

void TXSession::Drag(int button, QPoint from, QPoint by, int step) {
  // The pointer must be in place before the button goes down, or the press would land wherever it
  // was last.
  MoveTo(from);
  ButtonDown(button);
  DragTo(from, from + by, step);
  ButtonUp(button);
}

void TXSession::KeyDown(const QString& key) { XDoTool({"keydown", key}); }

void TXSession::KeyUp(const QString& key) { XDoTool({"keyup", key}); }

// Each key becomes an argument of its own, and repeated blanks are skipped so that no empty key
// name is passed.
void TXSession::Key(const QString& keys) { XDoTool(QStringList{"key"} + keys.split(' ', Qt::SkipEmptyParts)); }

void TXSession::Type(const QString& text) { XDoTool({"type", "--delay", "50", text}); }

QString TXSession::FocusedWindowName() {
  // xdotool chains the two commands: the window found by the first is the one the second names. An
  // error gives an empty name, so WaitForFocus simply polls again.
  const std::optional<QByteArray> name = TryTool("xdotool", {"getwindowfocus", "getwindowname"});
  return name ? QString::fromUtf8(*name).trimmed() : QString();
}

void TXSession::WaitUntil(const std::function<bool()>& holds, const QString& what,
                          std::chrono::milliseconds patience) {
  const Clock::time_point deadline = Clock::now() + patience;
  // The condition is tested before the program and the clock, so one that already holds succeeds
  // even with no patience left or after the program has ended. The clock is read only between
  // tests, so a slow condition can overrun the limit. Sessions without a program skip the check
  // for its end.
  while (!holds()) {
    if (Program && !ProgramRunning()) throw TSessionFailure("the program ended while waiting for " + Text(what));
    if (Clock::now() > deadline) throw TSessionFailure("not seen in time: " + Text(what));
    QThread::msleep(PollIntervalMs);
  }
}

void TXSession::WaitForFocus(const QString& name, std::chrono::milliseconds patience) {
  WaitUntil([&] { return QRegularExpression(WholeNamePattern(name)).match(FocusedWindowName()).hasMatch(); },
            "the keyboard in the window \"" + name + "\"", patience);
}

QRect TXSession::WaitForWindow(const QString& name, std::chrono::milliseconds patience) {
  QStringList windows;
  // The lambda keeps the ids of its latest search, so the list is not empty once the wait returns
  // and first() is valid. With several matches, the first one reported is measured.
  WaitUntil([&] { return !(windows = WindowsNamed(name)).isEmpty(); }, "the window \"" + name + "\"", patience);
  return PlaceOfWindow(RunTool("xdotool", {"getwindowgeometry", "--shell", windows.first()}));
}

void TXSession::WaitForWindowGone(const QString& name, std::chrono::milliseconds patience) {
  WaitUntil([&] { return WindowsNamed(name).isEmpty(); }, "the window \"" + name + "\" closed", patience);
}

QStringList TXSession::WindowsNamed(const QString& name) {
  const std::optional<QByteArray> found =
      TryTool("xdotool", {"search", "--onlyvisible", "--name", WholeNamePattern(name)});
  // A search that ends with an error counts as no window, which is what WaitForWindowGone waits
  // for.
  return found ? QString::fromLatin1(*found).split('\n', Qt::SkipEmptyParts) : QStringList();
}

QString TXSession::FocusedWindow() {
  const std::optional<QByteArray> window = TryTool("xdotool", {"getwindowfocus"});
  return window ? QString::fromLatin1(*window).trimmed() : QString();
}

QImage TXSession::Screenshot() {
  const QByteArray png = RunTool("import", {"-window", "root", "png:-"});
  QImage picture;
  if (!picture.loadFromData(png, "PNG")) throw TSessionFailure("a screenshot could not be read");
  // One 32-bit format for all screenshots lets pictures be compared directly and their rows be
  // read as QRgb, as FirstPixelOf does.
  return picture.convertToFormat(QImage::Format_RGB32);
}

QImage TXSession::WaitForScreen(const std::function<bool(const QImage&)>& seen, const QString& what,
                                std::chrono::milliseconds patience) {
  // Lives outside the lambda so that the picture returned is the very one `seen` accepted, not a
  // later one.
  QImage picture;
  WaitUntil(
      [&] {
        picture = Screenshot();
        return seen(picture);
      },
      what, patience);
  return picture;
}

QImage TXSession::WaitForSteadyScreen(const QRect& region, const std::function<bool(const QImage&)>& seen,
                                      const QString& what, std::chrono::milliseconds patience) {
  QImage last;
  return WaitForScreen(
      [&](const QImage& picture) {
        const QImage now = picture.copy(region);
        // `last` starts as a null picture, so the first screenshot cannot count as steady and at
        // least two are needed. `seen` is asked only about steady pictures.
        const bool steady = now == last;
        last = now;
        return steady && seen(picture);
      },
      what, patience);
}

QImage TXSession::WaitForChange(const QRect& region, const QImage& before, const QString& what,
                                std::chrono::milliseconds patience) {
  // Only the region is compared, so changes elsewhere on the screen do not end the wait.
  const QImage old = before.copy(region);
  return WaitForSteadyScreen(
      region, [&](const QImage& picture) { return picture.copy(region) != old; }, what, patience);
}

QPoint FirstPixelOf(const QImage& picture, QRgb colour) {
  for (int y = 0; y < picture.height(); ++y) {
    // Reads rows as QRgb, so the picture must have a 32-bit format; Screenshot delivers one. The
    // masks below ignore the top byte, alpha.
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) return {x, y};
    }
  }
  return {-1, -1};
}

// The region must lie inside `a`, and inside `b` after the shift, and must not be empty, since its
// area is the divisor. A region of 10 x 10 with 25 differing pixels gives 0.25; alpha is ignored.
double ShareOfDifferentPixels(const QImage& a, const QImage& b, const QRect& region, QPoint shift) {
  int different = 0;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    for (int x = region.left(); x <= region.right(); ++x) {
      different += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x + shift.x(), y + shift.y()) & 0xFFFFFF);
    }
  }
  return static_cast<double>(different) / (region.width() * region.height());
}
