// Surface files as they lie in the user's folder, written and read byte for
// byte by the tests themselves, apart from the program's own reader.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "XSession.h"

// Writes the file `name` in `folder` with the 23 texts of a definition, as
// the program writes it; its full path.
inline QString WriteSurfaceFile(const QString& folder, const QString& name, const QStringList& texts) {
  const QString path = QDir(folder).filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw TSessionFailure("cannot write " + path.toStdString());
  file.write("OrbFile\r\n0\r\n23\r\n");
  for (const QString& text : texts) file.write(text.toLatin1() + "\r\n");
  return path;
}

// The whole contents of a file the program wrote.
inline QByteArray ReadWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw TSessionFailure("cannot read " + path.toStdString());
  return file.readAll();
}
