#include "SurfaceFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char NUL = '\0';

// Line numbers of the file, counted from 1.
constexpr int SignatureLine = 1;
constexpr int KindLine = 2;
constexpr int CountLine = 3;

// The message of a line that is missing: its index counted from 0.
[[noreturn]] void ThrowMissingLine(int lineNumber) {
  throw SurfaceFileError(QStringLiteral("List index out of bounds (%1)")
                             .arg(lineNumber - 1)
                             .toStdString());
}

const QString& LineAt(const QStringList& lines, int lineNumber) {
  if (lineNumber > lines.size()) ThrowMissingLine(lineNumber);
  return lines[lineNumber - 1];
}

}  // namespace

QStringList SplitLines(const QByteArray& contents) {
  const qsizetype nul = contents.indexOf(NUL);
  const qsizetype end = nul < 0 ? contents.size() : nul;
  QStringList lines;
  qsizetype lineStart = 0;
  qsizetype i = 0;
  while (i < end) {
    const char c = contents[i];
    if (c != CR && c != LF) {
      ++i;
      continue;
    }
    lines.append(QString::fromLatin1(contents.constData() + lineStart, i - lineStart));
    // CR LF is one break; a lone CR or a lone LF is one too.
    i += (c == CR && i + 1 < end && contents[i + 1] == LF) ? 2 : 1;
    lineStart = i;
  }
  if (lineStart < end) lines.append(QString::fromLatin1(contents.constData() + lineStart, end - lineStart));
  return lines;
}

QByteArray JoinLines(const QStringList& lines) {
  QByteArray contents;
  for (const QString& line : lines) {
    contents += line.toLatin1();
    contents += CR;
    contents += LF;
  }
  return contents;
}

QStringList ReadTextFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw SurfaceFileError(QStringLiteral("Cannot open file \"%1\". %2")
                               .arg(fileName, file.errorString())
                               .toStdString());
  const QByteArray contents = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw SurfaceFileError(QStringLiteral("Cannot read file \"%1\". %2")
                               .arg(fileName, file.errorString())
                               .toStdString());
  return SplitLines(contents);
}

void WriteWholeFile(const QString& fileName, const QByteArray& contents) {
  QSaveFile file(fileName);
  // A folder that takes no new file may still hold a file the user may
  // write: that one is written in place.
  file.setDirectWriteFallback(true);
  // The explicit flush matters: commit() does not notice that the last
  // buffered bytes failed to reach the disk, and would put a cut file in
  // place of the old one. Without a commit the temporary file is discarded.
  errno = 0;
  const bool written = file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() &&
                       file.flush() && file.commit();
  if (!written) {
    const QString reason = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
    throw SurfaceFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason).toStdString());
  }
}

void WriteTextFile(const QString& fileName, const QStringList& lines) { WriteWholeFile(fileName, JoinLines(lines)); }

bool HasSurfaceExtension(const QString& fileName) {
  return QFileInfo(fileName).suffix().compare(QLatin1String(SurfaceExtension), Qt::CaseInsensitive) == 0;
}

int SurfaceLineToInt(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  if (!ok)
    throw SurfaceFileError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
  return value;
}

std::optional<TSurfaceFileTexts> ParseSurfaceLines(const QStringList& lines) {
  if (lines.isEmpty() || LineAt(lines, SignatureLine) != QLatin1String(SurfaceSignature)) return std::nullopt;
  TSurfaceFileTexts result;
  result.Kind = SurfaceLineToInt(LineAt(lines, KindLine));
  // A larger count than the window has texts takes the texts it can hold.
  const int count = std::min(SurfaceLineToInt(LineAt(lines, CountLine)), SurfaceTextCount);
  for (int text = 1; text <= count; ++text) result.Texts.append(LineAt(lines, CountLine + text));
  return result;
}

QString SavedFileCaption(const QString& fileName) {
  const QString name = QFileInfo(fileName).fileName();
  const QString suffix = QStringLiteral(".") + QLatin1String(SurfaceExtension);
  return name.endsWith(suffix, Qt::CaseSensitive) ? name.chopped(suffix.size()) : name;
}
