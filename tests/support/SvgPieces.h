// The pieces of line in an SVG image as Qt's SVG generator writes them: each
// polyline with the stroke colour of the group it stands in.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QStringList>
#include <QXmlStreamReader>
#include <vector>

struct TSvgPiece {
  QColor Stroke;
  std::vector<QPointF> Points;
};

struct TSvgContents {
  bool WellFormed = false;
  std::vector<TSvgPiece> Pieces;
  int Circles = 0;
};

inline TSvgContents ReadSvg(const QByteArray& svg) {
  TSvgContents contents;
  std::vector<QColor> strokes{QColor()};
  QXmlStreamReader reader(svg);
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isEndElement() && reader.name() == u"g") strokes.pop_back();
    if (!reader.isStartElement()) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    if (reader.name() == u"g") {
      strokes.push_back(attributes.hasAttribute("stroke") ? QColor(attributes.value("stroke").toString())
                                                          : strokes.back());
    } else if (reader.name() == u"circle") {
      ++contents.Circles;
    } else if (reader.name() == u"polyline") {
      TSvgPiece piece{strokes.back(), {}};
      for (const QString& pair : attributes.value("points").toString().split(' ', Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(',');
        piece.Points.emplace_back(xy.value(0).toDouble(), xy.value(1).toDouble());
      }
      contents.Pieces.push_back(piece);
    }
  }
  contents.WellFormed = !reader.hasError();
  return contents;
}
