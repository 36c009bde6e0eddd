#include "CurveView.h"

#include <algorithm>
#include <cmath>

#include "Canvas.h"
#include "FRenderSurface.h"
#include "SurfaceDocument.h"

namespace {

// Denominators closer to 0 than this put a node at the far pole.
constexpr double PoleLimit = 1e-6;
constexpr double FarAway = 65535;
constexpr double DrawnStereoScale = 147.6;
// Radius in pixels of the silhouette circle in the sphere view.
constexpr double SilhouettePixels = TCurveView::Middle * TCurveView::SilhouetteShare;
constexpr double VerticalViewLimit = 1e-8;
// The sphere view's axes when it looks straight down or up.
constexpr TFrame VerticalSphereView = {{1, 0, 0}, {0, -1, 0}};

bool InRect(const TRectangle& rect, const TPixelPoint& p) {
  return p.x >= rect.Left && p.x < rect.Right && p.y >= rect.Top && p.y < rect.Bottom;
}

QPointF QtPoint(const TRealPoint& p) { return {p.x, p.y}; }

}  // namespace

TCurveView::TCurveView(const TCut& cut) : Cut(cut) {}

void TCurveView::SetViewMode(std::uint8_t mode) {
  ViewMode = mode;
  switch (ViewMode) {
    case ModeSphere:
      Projector = nullptr;
      break;
    case ModeStereographic:
      Projector = &TCurveView::StereoProj;
      break;
    case ModeParameterPlane:
      Projector = &TCurveView::ParamProj;
      break;
    default:
      break;
  }
}

void TCurveView::SetDrawingParameters(const TSurfaceDefinition& surface) {
  StereoScale = DrawnStereoScale;
  StereoCentre = {Middle, Middle};
  PlaneScale = Size / (surface.UVMax.u - surface.UVMin.u);
  PlaneOrigin = {-surface.UVMin.u * PlaneScale, surface.UVMax.v * PlaneScale};
}

void TCurveView::AimSphereView() {
  const TVector W = Difference(Cut.Sphere.Centre, SphereEye);
  const double R = Cut.Sphere.Radius;
  EyeDistance = Norm(W);
  EyeDistance2 = EyeDistance * EyeDistance;
  TangentLength = std::sqrt(std::abs(EyeDistance2 - Cut.Sphere.Radius2));
  ViewDir = Scaled(W, 1 / EyeDistance);

  const TFrame axes = FrameAround(ViewDir, VerticalViewLimit, VerticalSphereView);
  ViewRight = axes.X;
  ViewUp = axes.Y;  // ViewDir x ViewRight
  EyeInFrame = {DotProduct(SphereEye, ViewRight), DotProduct(SphereEye, ViewUp), DotProduct(SphereEye, ViewDir)};
  ViewCentre = {Middle, Middle};
  SphereScale = std::sqrt(EyeDistance2 - Cut.Sphere.Radius2) * SilhouettePixels / R;
  SphereScale2 = SphereScale * SphereScale;
}

void TCurveView::ProjectToPane(const TVector& P, TRealPoint& point) const {
  const double k = SphereScale / (DotProduct(ViewDir, P) - EyeInFrame.z);
  point = {(DotProduct(ViewRight, P) - EyeInFrame.x) * k + ViewCentre.x,
           (DotProduct(ViewUp, P) - EyeInFrame.y) * k + ViewCentre.y};
}

void TCurveView::ProjectToPaneInt(const TVector& P, TPixelPoint& pixel) const {
  TRealPoint point;
  ProjectToPane(P, point);
  pixel = NearestPixel(point.x, point.y);
}

// On a sphere point: true exactly on the cap visible from the eye.
bool TCurveView::InFront(const TVector& P) const {
  return Distance(P, SphereEye) < TangentLength;
}

// Stereographic projection from the sphere point farthest from the eye onto
// the plane through the centre normal to the line of sight.
void TCurveView::StereoProj(TRealPoint& point, const Node3D& node) {
  const TVector D = Difference(node.P, Cut.Sphere.Centre);
  const double a = DotProduct(D, ViewRight);
  const double b = DotProduct(D, ViewUp);
  const double c = DotProduct(D, ViewDir);
  const double den = Cut.Sphere.Radius - c;
  if (std::abs(den) > PoleLimit) {
    point = {StereoScale * a / den + StereoCentre.x,
             StereoScale * b / den + StereoCentre.y};
  } else {
    point = {FarAway, FarAway};
  }
}

// u grows to the right, v upwards.
void TCurveView::ParamProj(TRealPoint& point, const Node3D& node) {
  point = {PlaneScale * node.UV.u + PlaneOrigin.x,
           PlaneOrigin.y - PlaneScale * node.UV.v};
}

void TCurveView::DrawCurve2D(TCanvas& canvas, const TRectangle& rect, const TCurveViewLook& look) {
  if (look.Ground) canvas.Brush = {*look.Ground, TBrushStyle::Solid};
  canvas.Pen = look.Curve;
  canvas.FillRect(rect);
  if (Cut.NodeCount() < 2) return;
  if (ViewMode == ModeSphere) {
    DrawOnSphere(canvas, rect, look);
    return;
  }

  // Scale the flat view to rect for this drawing only.
  const double f = static_cast<double>(rect.Right - rect.Left) / Size;
  const double keptStereoScale = StereoScale, keptPlaneScale = PlaneScale;
  const TRealPoint keptStereoCentre = StereoCentre, keptPlaneOrigin = PlaneOrigin;
  if (ViewMode == ModeStereographic) {
    StereoScale *= f;
    StereoCentre = {StereoCentre.x * f + rect.Left,
                              StereoCentre.y * f + rect.Top};
  } else if (ViewMode == ModeParameterPlane) {
    PlaneScale *= f;
    PlaneOrigin = {PlaneOrigin.x * f + rect.Left, PlaneOrigin.y * f + rect.Top};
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

  StereoScale = keptStereoScale;
  StereoCentre = keptStereoCentre;
  PlaneScale = keptPlaneScale;
  PlaneOrigin = keptPlaneOrigin;
}

void TCurveView::DrawOnSphere(TCanvas& canvas, const TRectangle& rect, const TCurveViewLook& look) {
  if (Cut.NodeCount() < 2) return;
  canvas.Pen = look.Outline;
  const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  const double keptSphereScale = SphereScale;
  const TRealPoint keptViewCentre = ViewCentre;

  ViewCentre = {static_cast<double>(rect.Left + w / 2), static_cast<double>(rect.Top + h / 2)};
  const int m = std::min(w, h);
  SphereScale = SphereScale * m / Size;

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

  SphereScale = keptSphereScale;
  ViewCentre = keptViewCentre;
}

// The sphere point seen at a pixel of the full-size sphere view, as the unit
// vector from it to the centre; false when the sight line misses the sphere.
bool TCurveView::DefineUnitVector(const TPixelPoint& pixel, TVector& n) const {
  const double dx = pixel.x - ViewCentre.x, dy = pixel.y - ViewCentre.y;
  const double k = SphereScale;
  const double a = dx * dx + dy * dy + SphereScale2;
  const double disc =
      EyeDistance2 * SphereScale2 - (EyeDistance2 - Cut.Sphere.Radius2) * a;
  if (disc < 0) return false;
  const double s = (EyeDistance * k - std::sqrt(disc)) / a;  // the nearer intersection
  const TVector sight = Sum(Sum(Scaled(ViewRight, dx), Scaled(ViewUp, dy)),
                            Scaled(ViewDir, k));
  const TVector X = Sum(SphereEye, Scaled(sight, s));
  const TVector toCentre = Difference(Cut.Sphere.Centre, X);
  n = Scaled(toCentre, 1 / Norm(toCentre));
  return true;
}
