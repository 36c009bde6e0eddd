// The mouse in the 3D view: hovering names the surface point under the
// pointer in the status line, a right drag turns, moves or zooms the view,
// and a left press on the surface places the sphere's centre there, whose
// radius a left drag then sets, with the curve traced again at every move.
#include <QLineEdit>
#include <exception>

#include "Canvas.h"
#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "MouseInput.h"
#include "Overlays.h"
#include "PaintBox.h"

namespace {

constexpr int HoverDigits = 6;

QString HoverNumber(double x) { return QString::fromStdString(FixedText(HoverDigits, x)); }

QString HoverText(const TParameterPair& uv, const TVector& P) {
  return "u = " + HoverNumber(uv.u) + ",  v = " + HoverNumber(uv.v) + ";    x = " +
         HoverNumber(P.x) + ",  y = " + HoverNumber(P.y) + ",  z = " + HoverNumber(P.z);
}

}  // namespace

void TBasicSurfForm::ConnectMouse3D() {
  ConnectMouse(
      Drawing3D, [this](TShiftState shift, int X, int Y) { OnMouseDown3D(shift, X, Y); },
      [this](TShiftState shift, int X, int Y) { OnMouseMove3D(shift, X, Y); }, [this] { OnMouseUp3D(); });
}

// Only a drawn surface is picked: after a "Draw" that stopped at a formula
// which does not compile, the renderer still holds the old picture, but
// the compiled functions must not be evaluated.
bool TBasicSurfForm::PickSurface(const TPixelPoint& pixel, TParameterPair& uv, TVector& P) {
  return Cut.SurfaceReady && Cut.Renderer->PickPoint(pixel, uv, P);
}

// Hovering is passive: a point that cannot be evaluated is named by its
// failure in the status line, where the point would be, and opens no box.
void TBasicSurfForm::ShowPointUnderMouse(const TPixelPoint& pixel) {
  TParameterPair uv;
  TVector P;
  try {
    if (PickSurface(pixel, uv, P)) {
      ShowHover(HoverText(uv, P));
    } else {
      EndHover();
    }
  } catch (const std::exception& failure) {
    ShowHover(QString::fromStdString(failure.what()));
  }
}

// The buttons are read from the shift state: a left press on the background
// starts a view drag when the right button is held too.
void TBasicSurfForm::OnMouseDown3D(TShiftState shift, int X, int Y) {
  const TPixelPoint pixel{X, Y};
  const bool picked = PickSurface(pixel, Drag.PickedUV, Drag.PickedP);
  if (picked && (shift & ssLeft)) {
    Drag.DownPt = Drag.LastPt = Drag.CurrentPt = pixel;
    Drag.LeftDrag = true;
    if (ShowCutStep(Cut.MoveCentre(Drag.PickedUV, Drag.PickedP, CurveView.SphereEye))) {
      WriteNumberField(TagCentreU, Cut.Sphere.CentreUV.u);
      WriteNumberField(TagCentreV, Cut.Sphere.CentreUV.v);
    }
  } else if (shift & ssRight) {
    Drag.DownPt = Drag.LastPt = Drag.CurrentPt = pixel;
    Drag.RightDrag = true;
  }
}

// While no surface is drawn a view drag turns and shows nothing: the
// renderer holds the grid of an earlier or a failed render, which the view
// no longer shows.
void TBasicSurfForm::OnMouseMove3D(TShiftState shift, int X, int Y) {
  EndGesturesWithoutButton(shift);
  Drag.CurrentPt = {X, Y};
  ShowPointUnderMouse(Drag.CurrentPt);
  if (Drag.RightDrag && Cut.SurfaceReady && MovedBeyondThreshold(Drag.LastPt, Drag.CurrentPt)) {
    Cut.DragView(Drag.LastPt, Drag.CurrentPt, shift);
    Drag.LastPt = Drag.CurrentPt;
    ShowViews();
  } else if (Drag.LeftDrag && Cut.SurfaceReady) {
    // The centre is picked again at the pixel of the press; the radius is its
    // distance to the sight line through the pointer.
    Drag.LastPt = Drag.CurrentPt;
    if (ShowCutStep(Cut.SpanSphere(Drag.DownPt, Drag.CurrentPt, CurveView.SphereEye)))
      WriteNumberField(TagRadius, Cut.Sphere.Radius);
  }
}

// A view drag ends with the picture rasterised at full quality, which also
// makes picking work again; without a drawn surface it ends with nothing.
void TBasicSurfForm::OnMouseUp3D() {
  if (Drag.RightDrag && Cut.SurfaceReady) {
    std::string errorText;
    Cut.FinishView(errorText);
    Inform(QString::fromStdString(errorText));
    ShowViews();
  } else if (Drag.LeftDrag) {
    TCanvas& canvas = Drawing3D->Canvas();
    DrawSphere(Cut, canvas);
    DrawCurve3D(Cut, canvas);
    TakeUndoStep();
  }
  Drag.LeftDrag = false;
  Drag.RightDrag = false;
}
