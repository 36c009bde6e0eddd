// The mouse in the curve view: on the sphere a left drag turns the sphere
// like a trackball; on the stereographic projection and the parameter plane
// it zooms, or with Ctrl held moves the picture. Both flat views share their
// pan and zoom.
#include "Canvas.h"
#include "FBasicSurfForm.h"
#include "MouseInput.h"
#include "PaintBox.h"

void TBasicSurfForm::ConnectCurveViewMouse() {
  ConnectMouse(
      drawing2D, [this](TShiftState shift, int X, int Y) { OnMouseDown2D(shift, X, Y); },
      [this](TShiftState shift, int X, int Y) { OnMouseMove2D(shift, X, Y); }, [this] { OnMouseUp2D(); });
}

void TBasicSurfForm::OnMouseDown2D(TShiftState shift, int X, int Y) {
  if (!(shift & ssLeft)) return;
  DownPt = LastPt = CurrentPt = {X, Y};
  LeftDrag = true;
}

void TBasicSurfForm::OnMouseUp2D() { LeftDrag = false; }

void TBasicSurfForm::OnMouseMove2D(TShiftState shift, int X, int Y) {
  EndGesturesWithoutButton(shift);
  CurrentPt = {X, Y};
  if (!(LeftDrag && MovedBeyondThreshold(LastPt, CurrentPt))) return;
  const int dx = LastPt.x - X, dy = LastPt.y - Y;
  if (ViewMode == ModeSphere) {
    MoveSphere(LastPt, CurrentPt);
  } else if (shift & ssCtrl) {
    StereoCentre = {StereoCentre.x - dx, StereoCentre.y - dy};
    PlaneOrigin = {PlaneOrigin.x - dx, PlaneOrigin.y - dy};
    DrawCurve2D(drawing2D->Canvas(), Rect2D);
  } else {
    // Moving up by n pixels enlarges by (492 + 2n)/492, about the projection
    // centre and the point u = 0, v = 0. A move down by half the view or
    // more in one event would give a factor of zero or less, which would
    // collapse or mirror both views for good: such a step is refused.
    const int stretched = 2 * dy + View2DSize;
    if (stretched > 0) {
      const double f = static_cast<double>(stretched) / View2DSize;
      StereoScale *= f;
      PlaneScale *= f;
      DrawCurve2D(drawing2D->Canvas(), Rect2D);
    }
  }
  LastPt = CurrentPt;
}

// Turns the sphere view's camera about the centre so that the sphere point
// shown at from is shown at to. Without a sphere set up for the surface drawn
// (one too small, say) there is no camera to turn: its frame would collapse
// the eye onto the origin for every later sphere.
void TBasicSurfForm::MoveSphere(const TPixelPoint& from, const TPixelPoint& to) {
  const bool sphereSetUp = HorizonRadius > 0;
  TVector a, b;
  if (!sphereSetUp || !DefineUnitVector(from, a) || !DefineUnitVector(to, b)) return;
  const TVector sum = Sum(a, b);
  const TVector m = Scaled(sum, 1 / Norm(sum));
  const double c = DotProduct(b, m);
  // Reflect in the plane normal to b, then in the plane normal to m: the
  // rotation that carries b onto a.
  for (TVector* X : {&ViewRight, &ViewUp, &ViewDir}) {
    const double bX = DotProduct(b, *X);
    *X = Sum(Difference(*X, Scaled(b, 2 * bX)), Scaled(m, 2 * (2 * bX * c - DotProduct(m, *X))));
  }
  // The eye turns about the centre at its old distance.
  EyeInFrame = {DotProduct(Centre, ViewRight), DotProduct(Centre, ViewUp),
                DotProduct(Centre, ViewDir) - EyeDistance};
  SphereEye = Sum(Sum(Scaled(ViewRight, EyeInFrame.x), Scaled(ViewUp, EyeInFrame.y)),
                  Scaled(ViewDir, EyeInFrame.z));
  TCanvas& canvas = drawing2D->Canvas();
  canvas.FillRect(Rect2D);
  DrawOnSphere(canvas, Rect2D);
}
