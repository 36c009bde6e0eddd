#include "SurfacePage.h"

#include <QImage>
#include <cmath>

#include "Canvas.h"
#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "SizedPicture.h"
#include "VectorPicture.h"

namespace {

constexpr double PointsPerInch = 72;

}  // namespace

QByteArray SurfacePdf(TBasicSurfForm& form, const QString& title, TFigureStyle style, double centimetres) {
  const double points = PagePoints(centimetres);
  const int pixels = static_cast<int>(std::ceil(points / PointsPerInch * SurfacePagePixelsPerInch));
  const TSizedPicture sized(form, {0, 0, pixels, pixels}, CurveViewLook(style).Ground);
  return PdfPicture(QSizeF(points, points), title, [&](TCanvas& canvas) {
    // The picture's pixels fill the page; the overlays are drawn in the same
    // pixel coordinates, as lines.
    canvas.Painter().scale(points / pixels, points / pixels);
    canvas.Painter().drawImage(QPointF(0, 0), form.Cut.Renderer->Bitmap.Image(), QRectF(0, 0, pixels, pixels));
    const TOverlayLook look = OverlayLook(style, pixels / points);
    form.DrawSphere(canvas, look);
    form.DrawCurve3D(canvas, look);
  });
}
