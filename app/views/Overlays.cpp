// The sphere's silhouette circle and the curve over the rendered surface, as
// depth-tested 3D segments, so that the parts the surface hides stay hidden.
#include <cmath>
#include <numbers>

#include "Canvas.h"
#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "PaintBox.h"

namespace {

constexpr int CircleSegments = 60;
constexpr int SphereStep = 5, CurveStep = 4;
constexpr double VerticalLimit = 1e-6;
constexpr TFrame VerticalCircleAxes = {{1, 0, 0}, {0, 1, 0}};

}  // namespace

// The circle lies in the plane normal to the direction from the renderer's
// current eye to its centre.
void TBasicSurfForm::DrawSphere(TCanvas& canvas, const TOverlayLook& look) {
  const TVector& H = Cut.Sphere.HorizonCentre;
  const double rho = Cut.Sphere.HorizonRadius;
  TVector D = Difference(H, Cut.Renderer->Eye);
  Normalize(D);

  const TFrame axes = FrameAround(D, VerticalLimit, VerticalCircleAxes);
  const TVector &a = axes.X, &b = axes.Y;

  canvas.Pen = look.Sphere;
  TVector Q = Sum(H, Scaled(a, rho));
  for (int k = 1; k <= CircleSegments; ++k) {
    const TVector P = Q;
    const double theta = k * 2 * std::numbers::pi / CircleSegments;
    Q = Sum(H, Scaled(Sum(Scaled(a, std::cos(theta)), Scaled(b, std::sin(theta))), rho));
    Cut.Renderer->DrawSegment3D(canvas, P, Q, SphereStep, look.Sphere.Color);
  }
  Drawing3D->Canvas().Pen.Mode = TPenMode::Copy;
}

// A node that opens a branch is not joined to the node before it.
void TBasicSurfForm::DrawCurve3D(TCanvas& canvas, const TOverlayLook& look) {
  Drawing3D->Canvas().Pen.Color = OverlayLook(TFigureStyle::Screen).Curve.Color;
  if (Cut.NodeCount() < 2) return;
  canvas.Pen = look.Curve;
  for (int i = 2; i <= Cut.NodeCount(); ++i) {
    if (Cut.Curve.Nodes[i].Start == 0) {
      Cut.Renderer->DrawSegment3D(canvas, Cut.Curve.Nodes[i - 1].P, Cut.Curve.Nodes[i].P, CurveStep, look.Curve.Color);
    }
  }
}
