#include "XSession.h"

#include <QThread>
#include <algorithm>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int StartTimeoutMs = 20000;
constexpr int ToolTimeoutMs = 30000;
constexpr int StopTimeoutMs = 5000;
constexpr unsigned long PollIntervalMs = 100;

std::string Text(const QString& text) { return text.toStdString(); }

void StopProcess(QProcess* process) {
  if (process == nullptr || process->state() == QProcess::NotRunning) return;
  process->terminate();
  if (!process->waitForFinished(StopTimeoutMs)) {
    process->kill();
    process->waitForFinished(StopTimeoutMs);
  }
}

}  // namespace

TXSession::TXSession(QSize screen) : Server(std::make_unique<QProcess>()) {
  // Xvfb picks a free display itself and writes its number to standard
  // output once it accepts connections.
  Server->setProcessChannelMode(QProcess::SeparateChannels);
  Server->start("Xvfb", {"-displayfd", "1", "-screen", "0",
                         QString("%1x%2x24").arg(screen.width()).arg(screen.height()), "-nolisten", "tcp",
                         "-noreset"});
  if (!Server->waitForStarted(StartTimeoutMs))
    throw TSessionFailure("Xvfb could not be started (is the package xvfb installed?): " +
                          Text(Server->errorString()));
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(StartTimeoutMs);
  QByteArray output;
  while (!output.contains('\n')) {
    if (Clock::now() > deadline || Server->state() == QProcess::NotRunning)
      throw TSessionFailure("Xvfb did not report its display: " + Server->readAllStandardError().toStdString());
    Server->waitForReadyRead(static_cast<int>(PollIntervalMs));
    output += Server->readAllStandardOutput();
  }
  DisplayName = ":" + QString::fromLatin1(output).trimmed();
}

TXSession::~TXSession() {
  StopProcess(Program.get());
  StopProcess(Server.get());
}

QProcessEnvironment TXSession::DisplayEnvironment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("QT_QPA_PLATFORM");
  environment.remove("WAYLAND_DISPLAY");
  environment.insert("DISPLAY", DisplayName);
  return environment;
}

void TXSession::StartProgram(const QString& path, const QStringList& arguments) {
  Program = std::make_unique<QProcess>();
  Program->setProcessEnvironment(DisplayEnvironment());
  Program->setProcessChannelMode(QProcess::ForwardedChannels);
  Program->start(path, arguments);
  if (!Program->waitForStarted(StartTimeoutMs))
    throw TSessionFailure("the program could not be started: " + Text(path) + ": " +
                          Text(Program->errorString()));
}

bool TXSession::ProgramRunning() const { return Program && Program->state() == QProcess::Running; }

QByteArray TXSession::RunTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.setProcessEnvironment(DisplayEnvironment());
  process.start(tool, arguments);
  if (!process.waitForStarted(ToolTimeoutMs))
    throw TSessionFailure(Text(tool) + " could not be started (is it installed?): " + Text(process.errorString()));
  if (!process.waitForFinished(ToolTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    throw TSessionFailure(Text(tool + " " + arguments.join(' ')) + " failed: " +
                          process.readAllStandardError().toStdString());
  return process.readAllStandardOutput();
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
  const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(delta.x(), delta.y()) / step)));
  for (int k = 1; k <= steps; ++k) {
    MoveTo({from.x() + delta.x() * k / steps, from.y() + delta.y() * k / steps});
  }
}

void TXSession::KeyDown(const QString& key) { XDoTool({"keydown", key}); }

void TXSession::KeyUp(const QString& key) { XDoTool({"keyup", key}); }

void TXSession::Key(const QString& keys) { XDoTool({"key", keys}); }

void TXSession::Type(const QString& text) { XDoTool({"type", "--delay", "50", text}); }

QImage TXSession::Screenshot() {
  const QByteArray png = RunTool("import", {"-window", "root", "png:-"});
  QImage picture;
  if (!picture.loadFromData(png, "PNG")) throw TSessionFailure("a screenshot could not be read");
  return picture.convertToFormat(QImage::Format_RGB32);
}

QImage TXSession::WaitForScreen(const std::function<bool(const QImage&)>& seen, const QString& what,
                                std::chrono::milliseconds patience) {
  const Clock::time_point deadline = Clock::now() + patience;
  while (true) {
    if (Program && !ProgramRunning()) throw TSessionFailure("the program ended while waiting for " + Text(what));
    QImage picture = Screenshot();
    if (seen(picture)) return picture;
    if (Clock::now() > deadline) throw TSessionFailure("not seen in time: " + Text(what));
    QThread::msleep(PollIntervalMs);
  }
}

QImage TXSession::WaitForChange(const QRect& region, const QImage& before, const QString& what,
                                std::chrono::milliseconds patience) {
  const QImage old = before.copy(region);
  QImage last;
  return WaitForScreen(
      [&](const QImage& picture) {
        const QImage now = picture.copy(region);
        const bool settled = now != old && now == last;
        last = now;
        return settled;
      },
      what, patience);
}

QPoint FirstPixelOf(const QImage& picture, QRgb colour) {
  for (int y = 0; y < picture.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) return {x, y};
    }
  }
  return {-1, -1};
}

double ShareOfDifferentPixels(const QImage& a, const QImage& b, const QRect& region, QPoint shift) {
  int different = 0;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    for (int x = region.left(); x <= region.right(); ++x) {
      different += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x + shift.x(), y + shift.y()) & 0xFFFFFF);
    }
  }
  return static_cast<double>(different) / (region.width() * region.height());
}
