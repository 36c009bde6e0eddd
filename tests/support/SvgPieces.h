// The pieces of line in an SVG image as Qt's SVG generator writes them: each
// polyline, and each circle's outline, with the stroke of the group it
// stands in; and its texts.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QStringList>
#include <QXmlStreamReader>
#include <vector>

// The pen a group hands down to the shapes inside it; the width of 1 holds until a group with a
// stroke sets another.
struct TSvgStroke {
  QColor Colour;
  double Width = 1;
  bool Dashed = false;
};

// One polyline with its points in document order, carrying its own copy of the group's stroke.
struct TSvgPiece {
  QColor Stroke;
  std::vector<QPointF> Points;
  double Width = 1;
  bool Dashed = false;
};

struct TSvgText {
  QString Text;
  QPointF At;  // the baseline's left end
  QString Family;
};

// Pieces holds polylines only; each circle adds one to Circles and one entry to CircleStrokes.
struct TSvgContents {
  bool WellFormed = false;
  std::vector<TSvgPiece> Pieces;
  int Circles = 0;
  std::vector<TSvgStroke> CircleStrokes;
  std::vector<TSvgText> Texts;
};

inline TSvgContents ReadSvg(const QByteArray& svg) {
  TSvgContents contents;
  // A stack with one entry per open group above a default one, so a shape outside any group still
  // finds a stroke at the back.
  std::vector<TSvgStroke> strokes{TSvgStroke()};
  QXmlStreamReader reader(svg);
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isEndElement() && reader.name() == u"g") strokes.pop_back();
    if (!reader.isStartElement()) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    if (reader.name() == u"g") {
      // Starts from the enclosing group's stroke and is pushed even when unchanged, since every
      // closing g pops one entry.
      TSvgStroke stroke = strokes.back();
      if (attributes.hasAttribute("stroke")) {
        stroke.Colour = QColor(attributes.value("stroke").toString());
        stroke.Width = attributes.value("stroke-width").toDouble();
        // A group that names a stroke without a dash array turns dashing off again for its
        // contents.
        stroke.Dashed = attributes.hasAttribute("stroke-dasharray");
      }
      strokes.push_back(stroke);
    } else if (reader.name() == u"circle") {
      ++contents.Circles;
      contents.CircleStrokes.push_back(strokes.back());
    } else if (reader.name() == u"text") {
      const QPointF at(attributes.value("x").toDouble(), attributes.value("y").toDouble());
      const QString family = attributes.value("font-family").toString();
      // Reads on to the closing tag of the text element; a child element inside would raise a
      // reader error.
      contents.Texts.push_back({reader.readElementText().trimmed(), at, family});
    } else if (reader.name() == u"polyline") {
      TSvgPiece piece{strokes.back().Colour, {}, strokes.back().Width, strokes.back().Dashed};
      for (const QString& pair : attributes.value("points").toString().split(' ', Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(',');
        // "1,2 3,4" gives (1,2) and (3,4); a missing coordinate becomes 0.
        piece.Points.emplace_back(xy.value(0).toDouble(), xy.value(1).toDouble());
      }
      contents.Pieces.push_back(piece);
    }
  }
  // An error also ends the loop, so whatever was read before it stays in the result.
  contents.WellFormed = !reader.hasError();
  return contents;
}
