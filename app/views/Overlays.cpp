// The sphere's silhouette circle and the curve over the rendered surface, as
// depth-tested 3D segments, so that the parts the surface hides stay hidden.
#include "Overlays.h"

#include <cmath>
#include <numbers>

#include "Canvas.h"
#include "Cut.h"
#include "FRenderSurface.h"

namespace {

constexpr int CircleSegments = 60;
constexpr int SphereStep = 5, CurveStep = 4;
const QColor SphereColour(0xFF, 0xAA, 0x22);
const QColor CurveColour(0xFF, 0xFF, 0xFF);
constexpr double VerticalLimit = 1e-6;
constexpr TFrame VerticalCircleAxes = {{1, 0, 0}, {0, 1, 0}};

}  // namespace

// The circle lies in the plane normal to the direction from the renderer's
// current eye to its centre.
void DrawSphere(const TCut& cut, TCanvas& canvas) {
  const TVector& H = cut.Sphere.HorizonCentre;
  const double rho = cut.Sphere.HorizonRadius;
  TVector D = Difference(H, cut.Renderer->Eye);
  Normalize(D);

  const TFrame axes = FrameAround(D, VerticalLimit, VerticalCircleAxes);
  const TVector &a = axes.X, &b = axes.Y;

  TVector Q = Sum(H, Scaled(a, rho));
  for (int k = 1; k <= CircleSegments; ++k) {
    const TVector P = Q;
    const double theta = k * 2 * std::numbers::pi / CircleSegments;
    Q = Sum(H, Scaled(Sum(Scaled(a, std::cos(theta)), Scaled(b, std::sin(theta))), rho));
    cut.Renderer->DrawSegment3D(canvas, P, Q, SphereStep, SphereColour);
  }
  canvas.Pen.Mode = TPenMode::Copy;
}

// A node that opens a branch is not joined to the node before it.
void DrawCurve3D(const TCut& cut, TCanvas& canvas) {
  canvas.Pen.Color = CurveColour;
  if (cut.NodeCount() < 2) return;
  for (int i = 2; i <= cut.NodeCount(); ++i) {
    if (cut.Curve.Nodes[i].Start == 0) {
      cut.Renderer->DrawSegment3D(canvas, cut.Curve.Nodes[i - 1].P, cut.Curve.Nodes[i].P, CurveStep, CurveColour);
    }
  }
}

void DrawSurfaceView(const TCut& cut, TCanvas& canvas) {
  canvas.Draw(0, 0, cut.Renderer->Bitmap);
  DrawSphere(cut, canvas);
  DrawCurve3D(cut, canvas);
}
