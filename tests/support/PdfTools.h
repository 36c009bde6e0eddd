// Reading PDF files back with poppler's tools, as a reader's program would.
#pragma once

#include <QProcess>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The standard output of a tool run on its own.
inline QString ToolOutput(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  process.waitForFinished(60000);
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The size of a PDF's first page in points, as pdfinfo reads it; a PDF page
// is a whole number of points. Empty when pdfinfo cannot read it.
inline QSizeF PdfPageSize(const QString& pdf) {
  const QString pageSize = ToolOutput("pdfinfo", {pdf}).split('\n').filter("Page size").value(0);
  const QStringList sides = pageSize.split(' ', Qt::SkipEmptyParts);
  if (sides.size() < 5) return {};
  return {sides[2].toDouble(), sides[4].toDouble()};
}

// The rows of pdffonts: a font a row, its name first and "yes" in the fifth
// column when it is embedded.
inline QStringList PdfFontRows(const QString& pdf) {
  return ToolOutput("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
}
