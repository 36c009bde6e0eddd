// The curve view in its three modes (on the sphere, its stereographic
// projection, the parameter plane), drawn into any rectangle, and the sphere
// geometry the mouse handlers need.
#include <QAction>
#include <algorithm>
#include <cmath>

#include "Canvas.h"
#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "PaintBox.h"

namespace {

// Denominators closer to 0 than this put a node at the far pole.
constexpr double PoleLimit = 1e-6;
constexpr double FarAway = 65535;
bool InRect(const TRectangle& rect, const TPixelPoint& p) {
  return p.x >= rect.Left && p.x < rect.Right && p.y >= rect.Top && p.y < rect.Bottom;
}

QPointF QtPoint(const TRealPoint& p) { return {p.x, p.y}; }

}  // namespace

void TBasicSurfForm::ProjectToPane(const TVector& P, TRealPoint& point) const {
  const double k = CurveView.SphereScale / (DotProduct(CurveView.ViewDir, P) - CurveView.EyeInFrame.z);
  point = {(DotProduct(CurveView.ViewRight, P) - CurveView.EyeInFrame.x) * k + CurveView.ViewCentre.x,
           (DotProduct(CurveView.ViewUp, P) - CurveView.EyeInFrame.y) * k + CurveView.ViewCentre.y};
}

void TBasicSurfForm::ProjectToPaneInt(const TVector& P, TPixelPoint& pixel) const {
  TRealPoint point;
  ProjectToPane(P, point);
  pixel = NearestPixel(point.x, point.y);
}

// On a sphere point: true exactly on the cap visible from the eye.
bool TBasicSurfForm::InFront(const TVector& P) const {
  return Distance(P, CurveView.SphereEye) < CurveView.TangentLength;
}

// Stereographic projection from the sphere point farthest from the eye onto
// the plane through the centre normal to the line of sight.
void TBasicSurfForm::StereoProj(TRealPoint& point, const Node3D& node) {
  const TVector D = Difference(node.P, Cut.Sphere.Centre);
  const double a = DotProduct(D, CurveView.ViewRight);
  const double b = DotProduct(D, CurveView.ViewUp);
  const double c = DotProduct(D, CurveView.ViewDir);
  const double den = Cut.Sphere.Radius - c;
  if (std::abs(den) > PoleLimit) {
    point = {CurveView.StereoScale * a / den + CurveView.StereoCentre.x,
             CurveView.StereoScale * b / den + CurveView.StereoCentre.y};
  } else {
    point = {FarAway, FarAway};
  }
}

// u grows to the right, v upwards.
void TBasicSurfForm::ParamProj(TRealPoint& point, const Node3D& node) {
  point = {CurveView.PlaneScale * node.UV.u + CurveView.PlaneOrigin.x,
           CurveView.PlaneOrigin.y - CurveView.PlaneScale * node.UV.v};
}

void TBasicSurfForm::DrawCurve2D(TCanvas& canvas, const TRectangle& rect, const TCurveViewLook& look) {
  if (look.Ground) canvas.Brush = {*look.Ground, TBrushStyle::Solid};
  canvas.Pen = look.Curve;
  canvas.FillRect(rect);
  if (Cut.NodeCount() < 2) return;
  if (ViewMode == ModeSphere) {
    DrawOnSphere(canvas, rect, look);
    return;
  }

  // Scale the flat view to rect for this drawing only.
  const double f = static_cast<double>(rect.Right - rect.Left) / View2DSize;
  const double keptStereoScale = CurveView.StereoScale, keptPlaneScale = CurveView.PlaneScale;
  const TRealPoint keptStereoCentre = CurveView.StereoCentre, keptPlaneOrigin = CurveView.PlaneOrigin;
  if (ViewMode == ModeStereographic) {
    CurveView.StereoScale *= f;
    CurveView.StereoCentre = {CurveView.StereoCentre.x * f + rect.Left,
                              CurveView.StereoCentre.y * f + rect.Top};
  } else if (ViewMode == ModeParameterPlane) {
    CurveView.PlaneScale *= f;
    CurveView.PlaneOrigin = {CurveView.PlaneOrigin.x * f + rect.Left, CurveView.PlaneOrigin.y * f + rect.Top};
  }

  // A segment is drawn only between two points whose pixels lie inside rect:
  // a node that leaves the view, or sits at the far pole, breaks the line.
  bool previousInside = false;
  for (int i = 1; i <= Cut.NodeCount(); ++i) {
    TRealPoint point;
    (this->*Projector)(point, Cut.Curve.Nodes[i]);
    const bool inside = InRect(rect, NearestPixel(point.x, point.y));
    if (Cut.Curve.Nodes[i].Start == 0 && inside && previousInside) {
      canvas.LineTo(QtPoint(point));
    } else {
      canvas.MoveTo(QtPoint(point));
    }
    previousInside = inside;
  }

  CurveView.StereoScale = keptStereoScale;
  CurveView.StereoCentre = keptStereoCentre;
  CurveView.PlaneScale = keptPlaneScale;
  CurveView.PlaneOrigin = keptPlaneOrigin;
}

void TBasicSurfForm::DrawOnSphere(TCanvas& canvas, const TRectangle& rect, const TCurveViewLook& look) {
  if (Cut.NodeCount() < 2) return;
  canvas.Pen = look.Outline;
  const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  const double keptSphereScale = CurveView.SphereScale;
  const TRealPoint keptViewCentre = CurveView.ViewCentre;

  CurveView.ViewCentre = {static_cast<double>(rect.Left + w / 2), static_cast<double>(rect.Top + h / 2)};
  const int m = std::min(w, h);
  CurveView.SphereScale = CurveView.SphereScale * m / View2DSize;

  // The outline coincides with the projected silhouette circle.
  const int b = static_cast<int>(std::nearbyint(m * SilhouetteShare));
  canvas.Ellipse(rect.Left + (w - b) / 2, rect.Top + (h - b) / 2, rect.Right - (w - b) / 2,
                 rect.Bottom - (h - b) / 2);

  // The side of a segment is decided by its end point.
  TRealPoint p;
  ProjectToPane(Cut.Curve.Nodes[1].P, p);
  canvas.MoveTo(QtPoint(p));
  for (int i = 2; i <= Cut.NodeCount(); ++i) {
    ProjectToPane(Cut.Curve.Nodes[i].P, p);
    if (Cut.Curve.Nodes[i].Start == 1) {
      canvas.MoveTo(QtPoint(p));
    } else {
      canvas.Pen = InFront(Cut.Curve.Nodes[i].P) ? look.Front : look.Back;
      canvas.LineTo(QtPoint(p));
    }
  }

  CurveView.SphereScale = keptSphereScale;
  CurveView.ViewCentre = keptViewCentre;
}

void TBasicSurfForm::OnDrawUpon(QAction* item) {
  item->setChecked(true);
  if (item == CheckedUponItem) return;
  CheckedUponItem = item;
  ViewMode = static_cast<std::uint8_t>(item->data().toInt());
  switch (ViewMode) {
    case ModeSphere:
      Projector = nullptr;
      break;
    case ModeStereographic:
      Projector = &TBasicSurfForm::StereoProj;
      break;
    case ModeParameterPlane:
      Projector = &TBasicSurfForm::ParamProj;
      break;
    default:
      break;
  }
  DrawCurve2D(drawing2D->Canvas(), Rect2D);
}

// The sphere point seen at a pixel of the full-size sphere view, as the unit
// vector from it to the centre; false when the sight line misses the sphere.
bool TBasicSurfForm::DefineUnitVector(const TPixelPoint& pixel, TVector& n) const {
  const double dx = pixel.x - CurveView.ViewCentre.x, dy = pixel.y - CurveView.ViewCentre.y;
  const double k = CurveView.SphereScale;
  const double a = dx * dx + dy * dy + CurveView.SphereScale2;
  const double disc =
      CurveView.EyeDistance2 * CurveView.SphereScale2 - (CurveView.EyeDistance2 - Cut.Sphere.Radius2) * a;
  if (disc < 0) return false;
  const double s = (CurveView.EyeDistance * k - std::sqrt(disc)) / a;  // the nearer intersection
  const TVector sight = Sum(Sum(Scaled(CurveView.ViewRight, dx), Scaled(CurveView.ViewUp, dy)),
                            Scaled(CurveView.ViewDir, k));
  const TVector X = Sum(CurveView.SphereEye, Scaled(sight, s));
  const TVector toCentre = Difference(Cut.Sphere.Centre, X);
  n = Scaled(toCentre, 1 / Norm(toCentre));
  return true;
}

// Centre picked at pixelA of the 3D view; radius the distance from it to the
// view ray through pixelB.
bool TBasicSurfForm::ComputeSphCenterAndRadius(const TPixelPoint& pixelA,
                                               const TPixelPoint& pixelB) {
  if (!Cut.Renderer->PickPoint(pixelA, Cut.Sphere.CentreUV, Cut.Sphere.Centre)) return false;
  TVector dir;
  Cut.Renderer->PixelRay(dir, pixelB);
  if (!Normalize(dir)) return false;
  const TVector A = Difference(Cut.Sphere.Centre, Cut.Renderer->Eye);
  const double along = DotProduct(A, dir);
  Cut.Sphere.Radius2 = std::abs(SquaredNorm(A) - along * along);
  Cut.Sphere.Radius = std::sqrt(Cut.Sphere.Radius2);
  Cut.Sphere.ArcStep = Cut.Sphere.Radius / TCut::ArcStepsPerRadius;
  return true;
}
