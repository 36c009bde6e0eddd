// The stroke colours a PDF's pages set, read from its content streams as
// Qt's PDF writer writes them: Flate-compressed, each colour as
// "r g b SCN" (or "r g b RG") in an RGB colour space.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QRegularExpression>
#include <QtEndian>
#include <vector>

inline std::vector<QColor> PdfStrokeColours(const QByteArray& pdf) {
  std::vector<QColor> colours;
  static const QRegularExpression strokeColour(R"((?:^|\s)([\d.]+) ([\d.]+) ([\d.]+) (?:SCN|RG)\b)");
  const QByteArray opening = "stream", closing = "endstream";
  for (qsizetype at = pdf.indexOf(opening); at >= 0; at = pdf.indexOf(opening, at)) {
    qsizetype begin = at + opening.size();
    if (pdf.mid(begin, 1) == "\r") ++begin;
    if (pdf.mid(begin, 1) != "\n") {
      at = begin;
      continue;
    }
    ++begin;
    const qsizetype end = pdf.indexOf(closing, begin);
    if (end < 0) break;
    // qUncompress takes a zlib stream behind its expected size, and grows
    // its buffer when that is too small.
    QByteArray zlib(4, 0);
    qToBigEndian<quint32>(static_cast<quint32>(end - begin), zlib.data());
    const QByteArray content = qUncompress(zlib + pdf.mid(begin, end - begin));
    auto matches = strokeColour.globalMatch(QString::fromLatin1(content));
    while (matches.hasNext()) {
      const auto match = matches.next();
      colours.push_back(QColor::fromRgbF(match.captured(1).toFloat(), match.captured(2).toFloat(),
                                         match.captured(3).toFloat()));
    }
    at = end + closing.size();
  }
  return colours;
}
