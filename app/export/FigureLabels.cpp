#include "FigureLabels.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double TitlePoints = 10, CaptionPoints = 8, TickPoints = 8, AxisNamePoints = 9;
constexpr double FramePoints = 1, TickLength = 3, LabelGap = 2.5;
constexpr int WantedTicks = 5;
// Room for a title line above the view and a caption line or the u axis
// below it; on the plane room for the v axis on the left. Both pairs add up
// alike, so that a square page holds a square view.
constexpr double TitleBand = 22, BottomBand = 22, SideBand = 22;
constexpr double PlaneLeft = 40, PlaneRight = 2 * SideBand - PlaneLeft;
// Baselines from the view's edge, in points.
constexpr double TitleBaseline = 7, CaptionBaseline = 14, AxisNameBaseline = 20;
constexpr int LightGround = 128;
const char* const UName = "u";
const char* const VName = "v";

// A vector picture draws a pixel coordinate at the pixel's centre, half a
// pixel on.
const QPointF PixelCentre(0.5, 0.5);

// The part of the (u, v) rectangle the view shows, in the curve's own
// coordinates.
QRectF VisibleFrame(const TParameterFrame& plane, const QRectF& view) {
  const QPointF topLeft(plane.Scale * plane.UMin + plane.Origin.x(), plane.Origin.y() - plane.Scale * plane.VMax);
  const QPointF bottomRight(plane.Scale * plane.UMax + plane.Origin.x(), plane.Origin.y() - plane.Scale * plane.VMin);
  return QRectF(topLeft, bottomRight).normalized().translated(PixelCentre) & view.translated(PixelCentre);
}

void DrawText(QPainter& painter, const QFont& font, const QPointF& baseline, const QString& text) {
  painter.setFont(font);
  painter.drawText(baseline, text);
}

// Ticks inward from the frame's bottom and left edges at round values of u
// and v, their values outside, and the axis names beyond the values.
void DrawPlaneFrame(QPainter& painter, const QRectF& frame, const TParameterFrame& plane, double unitsPerPoint) {
  painter.drawRect(frame);
  const QFont tickFont = FigureFont(TickPoints, unitsPerPoint);
  const QFontMetricsF metrics(tickFont);
  const double tick = TickLength * unitsPerPoint, gap = LabelGap * unitsPerPoint;
  const auto uAt = [&](double x) { return (x - PixelCentre.x() - plane.Origin.x()) / plane.Scale; };
  const auto vAt = [&](double y) { return (plane.Origin.y() - (y - PixelCentre.y())) / plane.Scale; };

  const double uLow = uAt(frame.left()), uHigh = uAt(frame.right());
  const double uStep = TickStep(uHigh - uLow, WantedTicks);
  for (double u : TickValues(uLow, uHigh, uStep)) {
    const double x = plane.Scale * u + plane.Origin.x() + PixelCentre.x();
    painter.drawLine(QPointF(x, frame.bottom()), QPointF(x, frame.bottom() - tick));
    const QString label = TickLabel(u, uStep);
    DrawText(painter, tickFont, {x - metrics.horizontalAdvance(label) / 2, frame.bottom() + gap + metrics.ascent()},
             label);
  }
  const double vLow = vAt(frame.bottom()), vHigh = vAt(frame.top());
  const double vStep = TickStep(vHigh - vLow, WantedTicks);
  double widest = 0;
  for (double v : TickValues(vLow, vHigh, vStep)) {
    const double y = plane.Origin.y() - plane.Scale * v + PixelCentre.y();
    painter.drawLine(QPointF(frame.left(), y), QPointF(frame.left() + tick, y));
    const QString label = TickLabel(v, vStep);
    widest = std::max(widest, metrics.horizontalAdvance(label));
    DrawText(painter, tickFont,
             {frame.left() - gap - metrics.horizontalAdvance(label), y + (metrics.ascent() - metrics.descent()) / 2},
             label);
  }

  QFont nameFont = FigureFont(AxisNamePoints, unitsPerPoint);
  nameFont.setItalic(true);
  const QFontMetricsF nameMetrics(nameFont);
  DrawText(painter, nameFont,
           {frame.center().x() - nameMetrics.horizontalAdvance(UName) / 2,
            frame.bottom() + AxisNameBaseline * unitsPerPoint},
           UName);
  DrawText(painter, nameFont,
           {frame.left() - 2 * gap - widest - nameMetrics.horizontalAdvance(VName),
            frame.center().y() + (nameMetrics.ascent() - nameMetrics.descent()) / 2},
           VName);
}

}  // namespace

QFont FigureFont(double points, double unitsPerPoint) {
  QFont font(FigureFontFamily);
  font.setPointSizeF(points * unitsPerPoint);
  return font;
}

QColor InkOn(const QColor& ground) { return qGray(ground.rgb()) < LightGround ? Qt::white : Qt::black; }

double TickStep(double span, int wanted) {
  const double raw = span / wanted;
  const double power = std::pow(10, std::floor(std::log10(raw)));
  for (double multiple : {1.0, 2.0, 5.0})
    if (multiple * power >= raw) return multiple * power;
  return 10 * power;
}

std::vector<double> TickValues(double low, double high, double step) {
  std::vector<double> values;
  if (!(step > 0) || !(high >= low)) return values;
  // A tick that rounding puts a hair beyond an end still counts.
  const double slack = step * 1e-6;
  for (double k = std::ceil((low - slack) / step); k * step <= high + slack; ++k) values.push_back(k * step);
  return values;
}

QString TickLabel(double x, double step) { return QString::number(std::fabs(x) < step / 1e6 ? 0.0 : x, 'g', 6); }

TFigureMargins CurveFigureMargins(const TCurveFigureLabels& labels) {
  if (labels.Plane) return {PlaneLeft, TitleBand, PlaneRight, BottomBand};
  return {SideBand, TitleBand, SideBand, BottomBand};
}

void DrawCurveFigureLabels(QPainter& painter, const QRectF& view, const TCurveFigureLabels& labels,
                           const QColor& ink, double unitsPerPoint) {
  painter.save();
  painter.setPen(QPen(ink, FramePoints * unitsPerPoint, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.setBrush(Qt::NoBrush);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QFont titleFont = FigureFont(TitlePoints, unitsPerPoint);
  titleFont.setBold(true);
  DrawText(painter, titleFont, {view.left(), view.top() - TitleBaseline * unitsPerPoint}, labels.Title);
  if (!labels.Caption.isEmpty()) {
    DrawText(painter, FigureFont(CaptionPoints, unitsPerPoint),
             {view.left(), view.bottom() + CaptionBaseline * unitsPerPoint}, labels.Caption);
  }
  if (labels.Plane) {
    const QRectF frame = VisibleFrame(*labels.Plane, view);
    if (!frame.isEmpty()) DrawPlaneFrame(painter, frame, *labels.Plane, unitsPerPoint);
  }
  painter.restore();
}
