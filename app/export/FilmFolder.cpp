/*
 * Recognises a film's files by their names alone and deletes them, listing the folder afresh for
 * each call.
 */
#include "FilmFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "FilmEncoder.h"
#include "SurfaceFile.h"

namespace {

const QRegularExpression FramePattern("^frame-[0-9]{4,}\\.png$");
const char* const RemoveFailedMessage = "Cannot remove file \"%1\" of an earlier film";

}  // namespace

QStringList OldFilmFiles(const QString& folder) {
  QStringList old;
  const QDir dir(folder);
  // QDir::System also brings in broken symbolic links, which QDir::Files alone leaves out.
  for (const QString& name : dir.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name))
    if (FramePattern.match(name).hasMatch() || name == FilmName || name == PartialFilmName) old.append(name);
  return old;
}

void RemoveOldFilm(const QString& folder) {
  const QDir dir(folder);
  // Stops at the first file that cannot be removed; those before it are already gone.
  for (const QString& name : OldFilmFiles(folder))
    if (!QFile::remove(dir.filePath(name)))
      throw SurfaceFileError(QString(RemoveFailedMessage).arg(QDir::toNativeSeparators(dir.filePath(name))).toStdString());
}
