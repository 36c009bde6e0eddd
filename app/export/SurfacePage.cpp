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

constexpr double CentimetresPerInch = 2.54;
constexpr double PointsPerInch = 72;
// The overlays' lines, as wide as the screen's one pixel would be on a page
// of the screen view's size.
constexpr double OverlayPoints = 1;

}  // namespace

QByteArray SurfacePdf(TCut& cut, const QString& title, double centimetres) {
  const double inches = centimetres / CentimetresPerInch;
  const int pixels = static_cast<int>(std::ceil(inches * SurfacePagePixelsPerInch));
  const double points = inches * PointsPerInch;
  const TSizedPicture sized(cut, {0, 0, pixels, pixels});
  return PdfPicture(QSizeF(points, points), title, [&](TCanvas& canvas) {
    // The picture's pixels fill the page; the overlays are drawn in the same
    // pixel coordinates, as lines.
    canvas.Painter().scale(points / pixels, points / pixels);
    canvas.Painter().drawImage(QPointF(0, 0), cut.Renderer->Bitmap.Image(), QRectF(0, 0, pixels, pixels));
    canvas.Pen.Width = OverlayPoints * pixels / points;
    DrawSphere(cut, canvas);
    DrawCurve3D(cut, canvas);
  });
}
