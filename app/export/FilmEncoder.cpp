/*
 * Makes film.mp4 by running ffmpeg over a folder's numbered frames. MakeFilm looks the program up,
 * starts it and waits in short turns, asking the caller in between whether to go on; the helpers
 * build its arguments and reduce its error output to one line. The encoder writes under the
 * partial name, and only a normal exit with status 0 leads to the rename onto the film's name.
 */
#include "FilmEncoder.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FilmSweep.h"

namespace {

const char* const EncoderProgram = "ffmpeg";
const char* const EncoderMissingMessage =
    "ffmpeg is not installed, so there is no film.mp4; the frames are written";
const char* const EncoderFailedMessage = "ffmpeg could not make film.mp4: %1";
const char* const WriteFailedMessage = "Cannot write file \"%1\". %2";

// The longest wait between two calls of keepGoing, and so about how long a cancel can go
// unnoticed.
constexpr int PollMilliseconds = 100;

// In ffmpeg's image sequences % begins a number's place, so a % of the
// folder's own name is written twice.
QString SequenceInFolder(const QDir& dir, int frameCount) {
  // The frame pattern is added after the doubling, since its own % must stay single: 240 frames in
  // /a/50% give /a/50%%/frame-%04d.png.
  QString folder = dir.absolutePath();
  folder.replace('%', "%%");
  return folder + '/' + FrameFilePattern(frameCount);
}

// Absolute paths, which ffmpeg never reads as a protocol such as "http:".
QStringList EncoderArguments(const QDir& dir, int frameCount, const QString& output) {
  // -y overwrites a leftover partial file without asking, and -f mp4 names the format, which
  // ffmpeg cannot tell from the ending .part.
  return {"-nostdin", "-y", "-loglevel", "error",
          "-framerate", QString::number(FilmFramesPerSecond), "-start_number", "1",
          "-i", SequenceInFolder(dir, frameCount), "-frames:v", QString::number(frameCount),
          "-pix_fmt", "yuv420p", "-f", "mp4", output};
}

// ffmpeg's last word, which names what went wrong.
QString LastLine(const QByteArray& output) {
  const QStringList lines = QString::fromLocal8Bit(output).split('\n', Qt::SkipEmptyParts);
  return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// After a crash the exit code means nothing, so QProcess's own text is used instead.
QString EncoderFailure(QProcess& encoder) {
  if (encoder.exitStatus() != QProcess::NormalExit) return encoder.errorString();
  const QString said = LastLine(encoder.readAllStandardError());
  return said.isEmpty() ? QString("exit status %1").arg(encoder.exitCode()) : said;
}

TFilmOutcome Failed(const QString& reason) { return {TFilmResult::Failed, QString(EncoderFailedMessage).arg(reason)}; }

}  // namespace

TFilmOutcome MakeFilm(const QString& folder, int frameCount, const TKeepGoing& keepGoing) {
  const QString program = QStandardPaths::findExecutable(EncoderProgram);
  if (program.isEmpty()) return {TFilmResult::EncoderMissing, EncoderMissingMessage};

  // ffmpeg writes beside the old film, which the new one replaces once it is
  // whole.
  const QDir dir(folder);
  const QString partial = dir.absoluteFilePath(PartialFilmName);
  const QString film = dir.absoluteFilePath(FilmName);
  QProcess encoder;
  encoder.setProgram(program);
  encoder.setArguments(EncoderArguments(dir, frameCount, partial));
  encoder.setStandardOutputFile(QProcess::nullDevice());
  encoder.start();
  if (!encoder.waitForStarted()) return Failed(encoder.errorString());
  // waitForFinished also returns false when the process has already ended, which keepGoing's event
  // handling can bring about, so the state is tested first.
  while (encoder.state() != QProcess::NotRunning && !encoder.waitForFinished(PollMilliseconds)) {
    if (keepGoing && !keepGoing()) {
      encoder.kill();
      encoder.waitForFinished();
      QFile::remove(partial);
      return {TFilmResult::Stopped, {}};
    }
  }
  if (encoder.exitStatus() != QProcess::NormalExit || encoder.exitCode() != 0) {
    QFile::remove(partial);
    return Failed(EncoderFailure(encoder));
  }
  // QFile::rename refuses when the target exists; on POSIX systems std::rename replaces it in one
  // step.
  if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(film).constData()) != 0) {
    // Read before the remove below, which may change errno.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(partial);
    return {TFilmResult::Failed, QString(WriteFailedMessage).arg(film, reason)};
  }
  return {TFilmResult::Made, {}};
}
