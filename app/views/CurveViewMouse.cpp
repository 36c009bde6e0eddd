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
  Drag.DownPt = Drag.LastPt = Drag.CurrentPt = {X, Y};
  Drag.LeftDrag = true;
}

void TBasicSurfForm::OnMouseUp2D() { Drag.LeftDrag = false; }

void TBasicSurfForm::OnMouseMove2D(TShiftState shift, int X, int Y) {
  EndGesturesWithoutButton(shift);
  Drag.CurrentPt = {X, Y};
  if (!(Drag.LeftDrag && MovedBeyondThreshold(Drag.LastPt, Drag.CurrentPt))) return;
  const int dx = Drag.LastPt.x - X, dy = Drag.LastPt.y - Y;
  if (CurveView.ViewMode == ModeSphere) {
    MoveSphere(Drag.LastPt, Drag.CurrentPt);
  } else if (shift & ssCtrl) {
    CurveView.StereoCentre = {CurveView.StereoCentre.x - dx, CurveView.StereoCentre.y - dy};
    CurveView.PlaneOrigin = {CurveView.PlaneOrigin.x - dx, CurveView.PlaneOrigin.y - dy};
    CurveView.DrawCurve2D(drawing2D->Canvas(), CurveView.Rect2D);
  } else {
    // Moving up by n pixels enlarges by (492 + 2n)/492, about the projection
    // centre and the point u = 0, v = 0. A move down by half the view or
    // more in one event would give a factor of zero or less, which would
    // collapse or mirror both views for good: such a step is refused.
    const int stretched = 2 * dy + View2DSize;
    if (stretched > 0) {
      const double f = static_cast<double>(stretched) / View2DSize;
      CurveView.StereoScale *= f;
      CurveView.PlaneScale *= f;
      CurveView.DrawCurve2D(drawing2D->Canvas(), CurveView.Rect2D);
    }
  }
  Drag.LastPt = Drag.CurrentPt;
}

// Turns the sphere view's camera about the centre so that the sphere point
// shown at from is shown at to. Without a sphere set up for the surface drawn
// (one too small, say) there is no camera to turn: its frame would collapse
// the eye onto the origin for every later sphere.
void TBasicSurfForm::MoveSphere(const TPixelPoint& from, const TPixelPoint& to) {
  const bool sphereSetUp = Cut.Sphere.HorizonRadius > 0;
  TVector a, b;
  if (!sphereSetUp || !CurveView.DefineUnitVector(from, a) || !CurveView.DefineUnitVector(to, b)) return;
  const TVector sum = Sum(a, b);
  const TVector m = Scaled(sum, 1 / Norm(sum));
  const double c = DotProduct(b, m);
  // Reflect in the plane normal to b, then in the plane normal to m: the
  // rotation that carries b onto a.
  for (TVector* X : {&CurveView.ViewRight, &CurveView.ViewUp, &CurveView.ViewDir}) {
    const double bX = DotProduct(b, *X);
    *X = Sum(Difference(*X, Scaled(b, 2 * bX)), Scaled(m, 2 * (2 * bX * c - DotProduct(m, *X))));
  }
  // The eye turns about the centre at its old distance.
  CurveView.EyeInFrame = {DotProduct(Cut.Sphere.Centre, CurveView.ViewRight),
                          DotProduct(Cut.Sphere.Centre, CurveView.ViewUp),
                          DotProduct(Cut.Sphere.Centre, CurveView.ViewDir) - CurveView.EyeDistance};
  CurveView.SphereEye = Sum(Sum(Scaled(CurveView.ViewRight, CurveView.EyeInFrame.x),
                                Scaled(CurveView.ViewUp, CurveView.EyeInFrame.y)),
                            Scaled(CurveView.ViewDir, CurveView.EyeInFrame.z));
  TCanvas& canvas = drawing2D->Canvas();
  canvas.FillRect(CurveView.Rect2D);
  CurveView.DrawOnSphere(canvas, CurveView.Rect2D);
}
