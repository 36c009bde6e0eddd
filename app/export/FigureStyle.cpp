/*
 * Holds the colours and line widths of the two figure styles and builds the pens for the curve
 * view and for the overlay on the surface view. Widths are kept in points and become device units
 * only in PenOf, so one table serves every scale. The style names and the page size in points are
 * worked out here too.
 */
#include "FigureStyle.h"

#include <cmath>

namespace {

struct TStyleName {
  const char* Name;
  TFigureStyle Style;
};
const TStyleName StyleNames[] = {{"screen", TFigureStyle::Screen}, {"paper", TFigureStyle::Paper}};

// The screen's colours, on the view's own ground.
const QColor ScreenCurve(0xAA, 0x00, 0xFF);
const QColor ScreenOutline(0xFF, 0xDD, 0xAA);
const QColor ScreenFront(0xFF, 0x00, 0xFF);  // fuchsia
const QColor ScreenBack(0xC0, 0xC0, 0xC0);   // silver
constexpr double ScreenWidthPoints = 1;
// Over the surface view.
const QColor ScreenSphere(0xFF, 0xAA, 0x22);
const QColor ScreenCurveOnSurface(0xFF, 0xFF, 0xFF);

// Paper: the curve a dark blue (13 : 1 on white), the far side a dashed grey
// (5.3 : 1), the outline a mid grey (3.9 : 1).
const QColor PaperGround(0xFF, 0xFF, 0xFF);
const QColor PaperCurve(0x1B, 0x2A, 0x6B);
const QColor PaperBack(0x6B, 0x6B, 0x6B);
const QColor PaperOutline(0x80, 0x80, 0x80);
constexpr double PaperCurvePoints = 1.5, PaperBackPoints = 1, PaperOutlinePoints = 1;

// An inch is 72 points and 2.54 cm.
constexpr double PointsPerCentimetre = 72 / 2.54;

TPen PenOf(const QColor& colour, double points, double unitsPerPoint, TPenStyle style = TPenStyle::Solid) {
  TPen pen;
  pen.Color = colour;
  pen.Width = points * unitsPerPoint;
  pen.Style = style;
  return pen;
}

}  // namespace

// The match is exact, case included; an unknown name gives no style, which the caller has to
// handle.
std::optional<TFigureStyle> FigureStyleNamed(const QString& name) {
  for (const TStyleName& known : StyleNames)
    if (name == known.Name) return known.Style;
  return std::nullopt;
}

TCurveViewLook CurveViewLook(TFigureStyle style, double unitsPerPoint) {
  if (style == TFigureStyle::Screen) {
    // No ground here, so the view keeps the one its caller has set.
    return {std::nullopt, PenOf(ScreenCurve, ScreenWidthPoints, unitsPerPoint),
            PenOf(ScreenFront, ScreenWidthPoints, unitsPerPoint), PenOf(ScreenBack, ScreenWidthPoints, unitsPerPoint),
            PenOf(ScreenOutline, ScreenWidthPoints, unitsPerPoint)};
  }
  // Front shares the flat curve's pen; the far side differs from it in colour, width and dashes,
  // so it can be told apart without colour.
  return {PaperGround, PenOf(PaperCurve, PaperCurvePoints, unitsPerPoint),
          PenOf(PaperCurve, PaperCurvePoints, unitsPerPoint),
          PenOf(PaperBack, PaperBackPoints, unitsPerPoint, TPenStyle::Dashed),
          PenOf(PaperOutline, PaperOutlinePoints, unitsPerPoint)};
}

TOverlayLook OverlayLook(TFigureStyle style, double unitsPerPoint) {
  if (style == TFigureStyle::Screen) {
    return {PenOf(ScreenSphere, ScreenWidthPoints, unitsPerPoint),
            PenOf(ScreenCurveOnSurface, ScreenWidthPoints, unitsPerPoint)};
  }
  return {PenOf(PaperOutline, PaperOutlinePoints, unitsPerPoint), PenOf(PaperCurve, PaperCurvePoints, unitsPerPoint)};
}

// Rounds to the nearest point: 10 cm is 283.46 points and gives 283.
double PagePoints(double centimetres) { return std::round(centimetres * PointsPerCentimetre); }
