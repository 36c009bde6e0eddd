#include "SurfacePage.h"

#include <QImage>
#include <cmath>

#include "Canvas.h"
#include "Cut.h"
#include "FRenderSurface.h"
#include "Overlays.h"
#include "SizedPicture.h"
#include "VectorPicture.h"

namespace {

constexpr double PointsPerInch = 72;

}  // namespace

QByteArray SurfacePdf(TCut& cut, const QString& title, TFigureStyle style, double centimetres) {
  const double points = PagePoints(centimetres);
  const int pixels = static_cast<int>(std::ceil(points / PointsPerInch * SurfacePagePixelsPerInch));
  const TSizedPicture sized(cut, {0, 0, pixels, pixels}, {}, CurveViewLook(style).Ground);
  return PdfPicture(QSizeF(points, points), title, [&](TCanvas& canvas) {
    // The picture's pixels fill the page; the overlays are drawn in the same
    // pixel coordinates, as lines.
    canvas.Painter().scale(points / pixels, points / pixels);
    canvas.Painter().drawImage(QPointF(0, 0), cut.Renderer->Bitmap.Image(), QRectF(0, 0, pixels, pixels));
    const TOverlayLook look = OverlayLook(style, pixels / points);
    DrawSphere(cut, canvas, look);
    DrawCurve3D(cut, canvas, look);
  });
}
