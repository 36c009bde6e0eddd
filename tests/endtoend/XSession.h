// A real window system for end-to-end tests: a private virtual screen
// (Xvfb), the program under test running on it, the user's mouse and
// keyboard (xdotool) and what the user sees (screenshots of the whole
// screen). Every wait polls for a condition with a time limit, so the tests
// hold on a slow, loaded machine.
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
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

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
  // anything that would keep it off the screen (an offscreen Qt platform).
  void StartProgram(const QString& path, const QStringList& arguments = {});
  bool ProgramRunning() const;

  // The mouse: positions are screen pixels; buttons 1 left, 2 middle,
  // 3 right.
  void MoveTo(QPoint at);
  void ButtonDown(int button);
  void ButtonUp(int button);
  void Click(QPoint at, int button = 1);
  // Moves the pointer, which is at `from`, to `to` in straight steps of at
  // most `step` pixels, with whatever buttons and keys are held.
  void DragTo(QPoint from, QPoint to, int step);

  // The keyboard, with xdotool's key names ("ctrl", "shift", "End",
  // "ctrl+a").
  void KeyDown(const QString& key);
  void KeyUp(const QString& key);
  void Key(const QString& keys);
  void Type(const QString& text);

  // What the screen shows now.
  QImage Screenshot();

  // Takes screenshots until `seen` holds for one, and returns that one;
  // throws TSessionFailure naming `what` when the time runs out.
  QImage WaitForScreen(const std::function<bool(const QImage&)>& seen, const QString& what,
                       std::chrono::milliseconds patience = DefaultPatience);
  // Waits until the region differs from `before` and then shows the same
  // picture in two screenshots in a row: the program has finished drawing.
  QImage WaitForChange(const QRect& region, const QImage& before, const QString& what,
                       std::chrono::milliseconds patience = DefaultPatience);

 private:
  // Runs a tool on the display to its end; its standard output.
  QByteArray RunTool(const QString& tool, const QStringList& arguments);
  void XDoTool(const QStringList& arguments);
  QProcessEnvironment DisplayEnvironment() const;

  std::unique_ptr<QProcess> Server;
  std::unique_ptr<QProcess> Program;
  QString DisplayName;
};

// The top-left pixel of the first run of `colour` in reading order, or
// (-1, -1) when the picture holds no such pixel.
QPoint FirstPixelOf(const QImage& picture, QRgb colour);

// The share of pixels of `region` in `a` that differ from the same region
// moved by `shift` in `b`.
double ShareOfDifferentPixels(const QImage& a, const QImage& b, const QRect& region, QPoint shift = {});
