// The words and numbers of the vector figures: a title line, a caption, and
// the frame of a plot with its ticks and axis names. The text stays text in
// SVG and PDF, in one sans font that the PDF embeds and that every Debian
// machine with the program has (fonts-dejavu-core).
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

inline constexpr const char* FigureFontFamily = "DejaVu Sans";

// The figures' font at points on a device with unitsPerPoint units to a
// point.
QFont FigureFont(double points, double unitsPerPoint = 1);

// Black on a light ground, white on a dark one.
QColor InkOn(const QColor& ground);

// A tick every 1, 2 or 5 times a power of ten, about wanted ticks over span.
double TickStep(double span, int wanted);
// The multiples of step from low to high, ends included.
std::vector<double> TickValues(double low, double high, double step);
// x as a tick names it: short, and 0 where rounding left a trace of it.
QString TickLabel(double x, double step);

// The (u, v) rectangle in the curve view's coordinates: u at
// Scale u + Origin.x to the right, v at Origin.y - Scale v upwards.
struct TParameterFrame {
  double UMin = 0, UMax = 1, VMin = 0, VMax = 1;
  double Scale = 1;
  QPointF Origin;
};

// What the labels of a curve figure say: the title (the file's name); on the
// sphere and its projection a caption with the sphere's centre and radius;
// on the parameter plane the rectangle's frame with ticks and the axis names.
struct TCurveFigureLabels {
  QString Title;
  QString Caption;
  std::optional<TParameterFrame> Plane;
};

// The room around the view that the labels take, in points.
struct TFigureMargins {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TFigureMargins CurveFigureMargins(const TCurveFigureLabels& labels);

// Draws the labels around and on view, in ink, with unitsPerPoint of the
// painter's units to a point; the frame stays within view.
void DrawCurveFigureLabels(QPainter& painter, const QRectF& view, const TCurveFigureLabels& labels,
                           const QColor& ink, double unitsPerPoint);
