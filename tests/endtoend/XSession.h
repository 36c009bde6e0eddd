// A real window system for end-to-end tests: a private virtual screen
// (Xvfb), the program under test running on it, the user's mouse and
// keyboard (xdotool) and what the user sees (screenshots of the whole
// screen). Every wait polls for a condition with a time limit, so the tests
// hold on a slow, loaded machine. The program runs with a home and a
// configuration folder of its own, so it never reads or writes the settings
// of the user who runs the tests.
//
// A tool that is missing or a program that does not start throws
// TSessionFailure: the test fails, it is never skipped.
#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "PixelCount.h"

class TSessionFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TXSession {
 public:
  // How long a wait for something the user would see may take.
  static constexpr std::chrono::seconds DefaultPatience{30};

  // Starts a virtual screen of the given size on a free display.
  explicit TXSession(QSize screen = {1280, 1024});
  // Stops the program and the screen.
  ~TXSession();
  TXSession(const TXSession&) = delete;
  TXSession& operator=(const TXSession&) = delete;

  // ":N", the display of the virtual screen.
  QString Display() const { return DisplayName; }

  // Starts the program on the screen with the environment of the test, less
  // anything that would keep it off the screen (an offscreen Qt platform),
  // and with the private home and configuration folder.
  void StartProgram(const QString& path, const QStringList& arguments = {});
  bool ProgramRunning() const;
  // Waits for the program to end by itself; its exit code.
  int WaitForProgramEnd(std::chrono::milliseconds patience = DefaultPatience);
  // The program's configuration folder (XDG_CONFIG_HOME).
  QString ProgramConfigFolder() const;

  // The mouse: positions are screen pixels; buttons 1 left, 2 middle,
  // 3 right.
  void MoveTo(QPoint at);
  void ButtonDown(int button);
  void ButtonUp(int button);
  void Click(QPoint at, int button = 1);
  // Moves the pointer, which is at `from`, to `to` in straight steps of at
  // most `step` pixels, with whatever buttons and keys are held.
  void DragTo(QPoint from, QPoint to, int step);
  // Presses `button` at `from`, moves by `by` in steps of at most `step`
  // pixels, which the program sees one by one, and releases it.
  void Drag(int button, QPoint from, QPoint by, int step);

  // The keyboard, with xdotool's key names ("ctrl", "shift", "End",
  // "ctrl+a"); Key presses the blank-separated keys one after the other
  // ("alt+p Down Return").
  void KeyDown(const QString& key);
  void KeyUp(const QString& key);
  void Key(const QString& keys);
  void Type(const QString& text);

  // Windows by their title, as a window manager would show it. Keys go to
  // the window that has the keyboard focus; a window that closes takes the
  // focus with it, since no window manager hands it back.
  QString FocusedWindowName();
  void WaitForFocus(const QString& name, std::chrono::milliseconds patience = DefaultPatience);
  // The place of the shown window with this title, once there is one.
  QRect WaitForWindow(const QString& name, std::chrono::milliseconds patience = DefaultPatience);
  void WaitForWindowGone(const QString& name, std::chrono::milliseconds patience = DefaultPatience);
  // The window ids of the shown windows with this title (a message box may
  // share the main window's), and of the window with the keyboard focus.
  QStringList WindowsNamed(const QString& name);
  QString FocusedWindow();

  // What the screen shows now.
  QImage Screenshot();

  // Takes screenshots until `seen` holds for one, and returns that one;
  // throws TSessionFailure naming `what` when the time runs out.
  QImage WaitForScreen(const std::function<bool(const QImage&)>& seen, const QString& what,
                       std::chrono::milliseconds patience = DefaultPatience);
  // Takes screenshots until `seen` holds for one whose region shows the same
  // picture as the screenshot before: the program has finished drawing.
  QImage WaitForSteadyScreen(const QRect& region, const std::function<bool(const QImage&)>& seen,
                             const QString& what, std::chrono::milliseconds patience = DefaultPatience);
  // Waits until the region differs from `before` and holds still.
  QImage WaitForChange(const QRect& region, const QImage& before, const QString& what,
                       std::chrono::milliseconds patience = DefaultPatience);
  // Polls `holds` until it is true; throws naming `what` when time runs out.
  void WaitUntil(const std::function<bool()>& holds, const QString& what,
                 std::chrono::milliseconds patience = DefaultPatience);

  // Runs a tool on the display to its end; its standard output, or nothing
  // when it ended with an error (whose messages go to `errors`). A tool that
  // is missing is a failure of the test.
  std::optional<QByteArray> TryTool(const QString& tool, const QStringList& arguments,
                                    QByteArray* errors = nullptr);
  // The same, where an error is a failure of the test too.
  QByteArray RunTool(const QString& tool, const QStringList& arguments);

 private:
  void XDoTool(const QStringList& arguments);
  QProcessEnvironment DisplayEnvironment() const;
  QProcessEnvironment ProgramEnvironment() const;

  std::unique_ptr<QProcess> Server;
  std::unique_ptr<QProcess> Program;
  QString DisplayName;
  QTemporaryDir ProgramHome;
};

// The top-left pixel of the first run of `colour` in reading order, or
// (-1, -1) when the picture holds no such pixel.
QPoint FirstPixelOf(const QImage& picture, QRgb colour);

// The share of pixels of `region` in `a` that differ from the same region
// moved by `shift` in `b`.
double ShareOfDifferentPixels(const QImage& a, const QImage& b, const QRect& region, QPoint shift = {});
