// Pictures for papers: what a canvas draws, written as an SVG image or as a
// PDF of one page. The picture is size pixels large and a pixel is a point
// (1/72 inch); lines drawn through the canvas become paths (TLineDrawing),
// at the precision of the points they are given.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

class TCanvas;

using TCanvasDrawing = std::function<void(TCanvas& canvas)>;

QByteArray SvgPicture(const QSize& size, const QString& title, const TCanvasDrawing& draw);
// The picture of what lies in box, in the coordinates the canvas draws in:
// a box reaching left of or above the origin keeps those coordinates.
QByteArray SvgPicture(const QRectF& box, const QString& title, const TCanvasDrawing& draw);

// Images on the page keep every pixel: none is compressed with loss.
QByteArray PdfPicture(const QSizeF& size, const QString& title, const TCanvasDrawing& draw);
