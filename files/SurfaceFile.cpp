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

// A file that ends before its last line, which `expected` numbers.
[[noreturn]] void ThrowIncompleteFile(const QString& fileName, qsizetype lineCount, int expected) {
  throw SurfaceFileError(QStringLiteral("\"%1\" is not a complete surface file: it ends after line %2 of %3")
                             .arg(QFileInfo(fileName).fileName())
                             .arg(lineCount)
                             .arg(expected)
                             .toStdString());
}

// The kind and the count are whole numbers.
int NumberLine(const QStringList& lines, int lineNumber, const QString& fileName) {
  if (lineNumber > lines.size()) ThrowIncompleteFile(fileName, lines.size(), SurfaceLineCount);
  try {
    return SurfaceLineToInt(lines[lineNumber - 1]);
  } catch (const SurfaceFileError& error) {
    throw SurfaceFileError(QStringLiteral("\"%1\" is not a surface file: line %2: %3")
                               .arg(QFileInfo(fileName).fileName())
                               .arg(lineNumber)
                               .arg(QString::fromStdString(error.what()))
                               .toStdString());
  }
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

std::optional<TSurfaceFileTexts> ParseSurfaceLines(const QStringList& lines, const QString& fileName) {
  if (lines.isEmpty() || lines[SignatureLine - 1] != QLatin1String(SurfaceSignature)) return std::nullopt;
  TSurfaceFileTexts result;
  result.Kind = NumberLine(lines, KindLine, fileName);
  // A larger count than the window has texts takes the texts it can hold.
  const int count = std::min(NumberLine(lines, CountLine, fileName), SurfaceTextCount);
  if (CountLine + count > lines.size()) ThrowIncompleteFile(fileName, lines.size(), CountLine + count);
  for (int text = 1; text <= count; ++text) result.Texts.append(lines[CountLine + text - 1]);
  return result;
}

QString SavedFileCaption(const QString& fileName) {
  const QString name = QFileInfo(fileName).fileName();
  const QString suffix = QStringLiteral(".") + QLatin1String(SurfaceExtension);
  return name.endsWith(suffix, Qt::CaseSensitive) ? name.chopped(suffix.size()) : name;
}
