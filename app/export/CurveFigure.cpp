#include "CurveFigure.h"

#include <QPainter>

#include "Canvas.h"
#include "FBasicSurfForm.h"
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

TCurveFigure FigureOf(const TBasicSurfForm& form, const TExportSettings& settings, const TBrush& viewBrush) {
  TCurveFigure figure;
  figure.Style = settings.VectorStyle();
  figure.WithLabels = settings.VectorLabels();
  figure.Ground = CurveViewLook(figure.Style).Ground.value_or(viewBrush.Color);
  if (figure.WithLabels) {
    figure.Labels = CurveViewLabels(form);
    figure.Margins = CurveFigureMargins(figure.Labels);
  }
  return figure;
}

// Fills the figure's box with its ground, draws the view into its square and
// the labels around it, unitsPerPoint of the view's units to a point.
void DrawFigure(TBasicSurfForm& form, TCanvas& canvas, const TCurveFigure& figure, const QRectF& box,
                const TBrush& viewBrush, double unitsPerPoint) {
  canvas.Painter().fillRect(box, figure.Ground);
  canvas.Brush = viewBrush;
  form.DrawCurve2D(canvas, form.Rect2D, CurveViewLook(figure.Style, unitsPerPoint));
  if (!figure.WithLabels) return;
  const QRectF view(0, 0, TBasicSurfForm::View2DSize, TBasicSurfForm::View2DSize);
  DrawCurveFigureLabels(canvas.Painter(), view, figure.Labels, InkOn(figure.Ground), unitsPerPoint);
}

}  // namespace

QString FigureTitle(const TBasicSurfForm& form) {
  const QString& name = form.Document.File.CurrentFileName;
  return name.isEmpty() ? UntitledName : BareFileName(name, SurfaceExtension);
}

TCurveFigureLabels CurveViewLabels(const TBasicSurfForm& form) {
  TCurveFigureLabels labels;
  labels.Title = FigureTitle(form);
  if (form.ViewMode == TBasicSurfForm::ModeParameterPlane) {
    const TParameterPair& low = form.Document.Surface.UVMin;
    const TParameterPair& high = form.Document.Surface.UVMax;
    labels.Plane = TParameterFrame{low.u, high.u, low.v, high.v, form.CurveView.PlaneScale,
                                   QPointF(form.CurveView.PlaneOrigin.x, form.CurveView.PlaneOrigin.y)};
  } else {
    const TSphereState& sphere = form.Cut.Sphere;
    labels.Caption = QString("Sphere centre (u, v) = (%1, %2), radius %3")
                         .arg(Fixed(sphere.CentreUV.u), Fixed(sphere.CentreUV.v), Fixed(sphere.Radius));
  }
  return labels;
}

QByteArray CurveSvg(TBasicSurfForm& form, const TExportSettings& settings, const TBrush& viewBrush) {
  const TCurveFigure figure = FigureOf(form, settings, viewBrush);
  const TFigureMargins& m = figure.Margins;
  const double side = TBasicSurfForm::View2DSize;
  const QRectF box(-m.Left, -m.Top, side + m.Left + m.Right, side + m.Top + m.Bottom);
  return SvgPicture(box, CurveTitle,
                    [&](TCanvas& canvas) { DrawFigure(form, canvas, figure, box, viewBrush, 1); });
}

QByteArray CurvePdf(TBasicSurfForm& form, const TExportSettings& settings, const TBrush& viewBrush) {
  const TCurveFigure figure = FigureOf(form, settings, viewBrush);
  const TFigureMargins& m = figure.Margins;
  const double page = PagePoints(settings.PageCentimetres);
  // The margins add up alike both ways, so the view stays square.
  const double viewPoints = page - m.Left - m.Right;
  const double unitsPerPoint = TBasicSurfForm::View2DSize / viewPoints;
  return PdfPicture(QSizeF(page, page), CurveTitle, [&](TCanvas& canvas) {
    QPainter& painter = canvas.Painter();
    painter.translate(m.Left, m.Top);
    painter.scale(1 / unitsPerPoint, 1 / unitsPerPoint);
    const QRectF box(-m.Left * unitsPerPoint, -m.Top * unitsPerPoint, page * unitsPerPoint, page * unitsPerPoint);
    DrawFigure(form, canvas, figure, box, viewBrush, unitsPerPoint);
  });
}
