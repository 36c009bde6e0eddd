/*
 * Turns the curve view into an SVG or PDF picture. Both exports first have FigureOf settle the
 * style, ground, labels and margins, then give the picture writer a callback that runs DrawFigure:
 * ground first, then the view, then the labels over it. They differ in scale: the SVG keeps one
 * view unit to a point and grows its box by the margins, while the PDF has a fixed page and
 * shrinks or enlarges the view to what the margins leave.
 */
#include "CurveFigure.h"

#include <QPainter>

#include "Canvas.h"
#include "CurveView.h"
#include "SurfaceDocument.h"
#include "PrintLayout.h"
#include "SurfaceFile.h"
#include "VectorPicture.h"

namespace {

const char* const CurveTitle = "Orbicut curve view";
const char* const UntitledName = "Untitled";
constexpr int CaptionDecimals = 4;

QString Fixed(double x) { return QString::number(x, 'f', CaptionDecimals); }

// The figure: the view's square at the origin, in the view's own units, and
// the margins of its labels in points.
struct TCurveFigure {
  TCurveFigureLabels Labels;
  TFigureMargins Margins;
  bool WithLabels = false;
  TFigureStyle Style = TFigureStyle::Paper;
  QColor Ground;
};

// Without labels the margins stay zero, so the view alone fills the picture.
TCurveFigure FigureOf(const TCurveView& curveView, const TExportSettings& settings, const TBrush& viewBrush) {
  TCurveFigure figure;
  figure.Style = settings.VectorStyle();
  figure.WithLabels = settings.VectorLabels();
  // The paper look brings its own ground; the screen look has none, so the view brush's colour
  // stands in and the margins match the view.
  figure.Ground = CurveViewLook(figure.Style).Ground.value_or(viewBrush.Color);
  if (figure.WithLabels) {
    figure.Labels = CurveViewLabels(curveView);
    figure.Margins = CurveFigureMargins(figure.Labels);
  }
  return figure;
}

// Fills the figure's box with its ground, draws the view into its square and
// the labels around it, unitsPerPoint of the view's units to a point.
void DrawFigure(TCurveView& curveView, TCanvas& canvas, const TCurveFigure& figure, const QRectF& box,
                const TBrush& viewBrush, double unitsPerPoint) {
  canvas.Painter().fillRect(box, figure.Ground);
  // Set before the view is drawn, because a look without a ground keeps the canvas's brush.
  canvas.Brush = viewBrush;
  curveView.DrawCurve2D(canvas, curveView.Rect2D, CurveViewLook(figure.Style, unitsPerPoint));
  if (!figure.WithLabels) return;
  const QRectF view(0, 0, TCurveView::Size, TCurveView::Size);
  DrawCurveFigureLabels(canvas.Painter(), view, figure.Labels, InkOn(figure.Ground), unitsPerPoint);
}

}  // namespace

QString FigureTitle(const TSurfaceDocument& document) {
  const QString& name = document.File.CurrentFileName;
  return name.isEmpty() ? UntitledName : BareFileName(name, SurfaceExtension);
}

// Fills either Plane or Caption, never both; CurveFigureMargins and DrawCurveFigureLabels choose
// their layout by which one is set.
TCurveFigureLabels CurveViewLabels(const TCurveView& curveView) {
  TCurveFigureLabels labels;
  const TSurfaceDocument& document = curveView.Cut.Document;
  labels.Title = FigureTitle(document);
  if (curveView.ViewMode == TCurveView::ModeParameterPlane) {
    const TParameterPair& low = document.Surface.UVMin;
    const TParameterPair& high = document.Surface.UVMax;
    labels.Plane = TParameterFrame{low.u, high.u, low.v, high.v, curveView.PlaneScale,
                                   QPointF(curveView.PlaneOrigin.x, curveView.PlaneOrigin.y)};
  } else {
    const TSphereState& sphere = curveView.Cut.Sphere;
    labels.Caption = QString("Sphere centre (u, v) = (%1, %2), radius %3")
                         .arg(Fixed(sphere.CentreUV.u), Fixed(sphere.CentreUV.v), Fixed(sphere.Radius));
  }
  return labels;
}

QByteArray CurveSvg(TCurveView& curveView, const TExportSettings& settings, const TBrush& viewBrush) {
  const TCurveFigure figure = FigureOf(curveView, settings, viewBrush);
  const TFigureMargins& m = figure.Margins;
  const double side = TCurveView::Size;
  const QRectF box(-m.Left, -m.Top, side + m.Left + m.Right, side + m.Top + m.Bottom);
  return SvgPicture(box, CurveTitle,
                    [&](TCanvas& canvas) { DrawFigure(curveView, canvas, figure, box, viewBrush, 1); });
}

QByteArray CurvePdf(TCurveView& curveView, const TExportSettings& settings, const TBrush& viewBrush) {
  const TCurveFigure figure = FigureOf(curveView, settings, viewBrush);
  const TFigureMargins& m = figure.Margins;
  const double page = PagePoints(settings.PageCentimetres);
  // The margins add up alike both ways, so the view stays square.
  const double viewPoints = page - m.Left - m.Right;
  // With the default 10 cm page and labels, 283 - 44 leaves 239 points for the view. Pens and
  // fonts are multiplied by this ratio, which cancels the painter's scale below.
  const double unitsPerPoint = TCurveView::Size / viewPoints;
  return PdfPicture(QSizeF(page, page), CurveTitle, [&](TCanvas& canvas) {
    QPainter& painter = canvas.Painter();
    // Translating before scaling keeps the margins in points; the other way round they would be
    // scaled too.
    painter.translate(m.Left, m.Top);
    painter.scale(1 / unitsPerPoint, 1 / unitsPerPoint);
    // The whole page in view units, starting left of and above the view's origin, so that the
    // ground covers the margins as well.
    const QRectF box(-m.Left * unitsPerPoint, -m.Top * unitsPerPoint, page * unitsPerPoint, page * unitsPerPoint);
    DrawFigure(curveView, canvas, figure, box, viewBrush, unitsPerPoint);
  });
}
