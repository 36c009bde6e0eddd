// The road of "Draw": read the form, render the surface, place the sphere,
// trace the intersection curve and show it on both views.
#include <QAction>
#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "FBasicSurfForm.h"
#include "CriticalRadii.h"
#include "FRenderSurface.h"
#include "PaintBox.h"

namespace {

constexpr double DrawnStereoScale = 147.6;
const QColor DrawnCaptionColour(0x00, 0x00, 0x80);  // navy

// The sphere must be larger than this part of the box diagonal.
constexpr double SmallestSphereRatio = 1.0 / 100;

// Radius in pixels of the silhouette circle in the curve view.
constexpr double SilhouettePixels = TBasicSurfForm::View2DMiddle * TBasicSurfForm::SilhouetteShare;
constexpr double VerticalViewLimit = 1e-8;
// The sphere view's axes when it looks straight down or up.
constexpr TFrame VerticalSphereView = {{1, 0, 0}, {0, -1, 0}};

}  // namespace

void TBasicSurfForm::OnDrawIt() {
  const std::uint8_t read = ReadForm();
  Cut.Curve.Nodes[0].Start = 0;
  Cut.Sphere.HorizonRadius = 0;
  drawing2D->Canvas().FillRect(Rect2D);
  if (read != 1) {
    // The old picture stays on the screen until it is painted again, but
    // the functions behind it failed: there is no drawn surface to print.
    for (QAction* item : {Print3D, Print2D}) item->setEnabled(false);
    FollowCriticalRadii();
    return;
  }

  std::string errorText;
  Cut.RenderFormSurface(errorText);
  // The centre and the curve are evaluated where the grid was not: a
  // failure there leaves no surface drawn, as a failed render does.
  try {
    if (!errorText.empty()) throw std::runtime_error(errorText);
    ShowDrawnSurface();
  } catch (const std::exception& failure) {
    for (QAction* item : {Save1, SaveAs1}) item->setEnabled(false);
    ShowNoSurface(QString::fromStdString(failure.what()));
  }
}

void TBasicSurfForm::ShowDrawnSurface() {
  ClearMessage();
  TVector centre;
  Document.SurfacePoint(centre, Cut.Sphere.CentreUV.u, Cut.Sphere.CentreUV.v);
  Cut.SurfaceReady = true;
  Save1->setEnabled(true);
  SaveAs1->setEnabled(true);
  SetDrawingParameters();
  Drawing3D->Canvas().Draw(0, 0, Cut.Renderer->Bitmap);
  CurveView.SphereEye = Cut.Renderer->Eye;
  Cut.Sphere.Centre = centre;
  Cut.Renderer->MeasureDistances(Cut.Sphere.Centre);
  Cut.Sphere.ArcStep = Cut.Sphere.Radius / TCut::ArcStepsPerRadius;
  SetDrawButtonColour(DrawnCaptionColour);
  if (ComputeSphereData()) {
    TraceAndShow();
  } else {
    ShowCriticalRadii();
  }
  Print3D->setEnabled(true);
  Print2D->setEnabled(true);
  TakeUndoStep();
}

// Nothing that needs the surface runs until the next Draw succeeds, and the
// critical radii window says so rather than keeping the rows of the old one.
void TBasicSurfForm::ShowNoSurface(const QString& message) {
  Cut.SurfaceReady = false;
  Cut.Sphere.Accepted = false;
  Cut.Sphere.HorizonRadius = 0;
  Cut.Curve.Nodes[0].Start = 0;
  for (QAction* item : {Print3D, Print2D}) item->setEnabled(false);
  Inform(message);
  FollowCriticalRadii();
  Drawing3D->Invalidate();
  drawing2D->Invalidate();
}

// The sphere, its view's camera and the curve are those of the last step
// that succeeded: a step that fails takes them back, measures the grid's
// distances to the centre kept, and names its failure in the status line.
bool TBasicSurfForm::TakeCutStep(const std::function<void()>& step) {
  const TSphereState sphere = Cut.Sphere;
  const TCurveViewCamera camera = CurveView;
  try {
    step();
    return true;
  } catch (const std::exception& failure) {
    Cut.Sphere = sphere;
    CurveView = camera;
    Cut.Renderer->MeasureDistances(Cut.Sphere.Centre);
    Inform(QString::fromStdString(failure.what()));
    ShowViews();
    return false;
  }
}

// The u range fills the curve view; u and v share one scale.
void TBasicSurfForm::SetDrawingParameters() {
  CurveView.StereoScale = DrawnStereoScale;
  CurveView.StereoCentre = {View2DMiddle, View2DMiddle};
  CurveView.PlaneScale = View2DSize / (Document.Surface.UVMax.u - Document.Surface.UVMin.u);
  CurveView.PlaneOrigin = {-Document.Surface.UVMin.u * CurveView.PlaneScale, Document.Surface.UVMax.v * CurveView.PlaneScale};
}

// The silhouette circle seen from the renderer's eye, and the camera of the
// sphere view looking from SphereEye at the centre. False for a sphere too
// small for the surface or one holding either eye: the views are left as they
// are, and no curve is traced until a sphere is accepted again.
bool TBasicSurfForm::ComputeSphereData() {
  Cut.Sphere.Accepted = false;
  const TVector& E = Cut.Renderer->Eye;
  const TVector& C = Cut.Sphere.Centre;
  const double R = Cut.Sphere.Radius;
  if (!(Cut.Renderer->BoxDiagonal * SmallestSphereRatio < R)) return false;

  const double d2 = SquaredDistance(C, E);
  const TVector W = Difference(C, CurveView.SphereEye);
  const double eyeDistance = Norm(W);
  if (!(std::sqrt(d2) > R && eyeDistance > R)) return false;

  // Horizon: the circle along which the cone of sight lines from E touches
  // the sphere.
  const double d = std::sqrt(d2);
  Cut.Sphere.Radius2 = R * R;
  const double t = std::sqrt(std::abs(d2 - Cut.Sphere.Radius2));
  Cut.Sphere.HorizonRadius = t * R / d;
  Cut.Sphere.HorizonCentre = Sum(Scaled(C, 1 - Cut.Sphere.Radius2 / d2), Scaled(E, Cut.Sphere.Radius2 / d2));

  CurveView.EyeDistance = eyeDistance;
  CurveView.EyeDistance2 = CurveView.EyeDistance * CurveView.EyeDistance;
  CurveView.TangentLength = std::sqrt(std::abs(CurveView.EyeDistance2 - Cut.Sphere.Radius2));
  CurveView.ViewDir = Scaled(W, 1 / CurveView.EyeDistance);

  const TFrame axes = FrameAround(CurveView.ViewDir, VerticalViewLimit, VerticalSphereView);
  CurveView.ViewRight = axes.X;
  CurveView.ViewUp = axes.Y;  // ViewDir x ViewRight
  CurveView.EyeInFrame = {DotProduct(CurveView.SphereEye, CurveView.ViewRight),
                          DotProduct(CurveView.SphereEye, CurveView.ViewUp),
                          DotProduct(CurveView.SphereEye, CurveView.ViewDir)};
  CurveView.ViewCentre = {View2DMiddle, View2DMiddle};
  CurveView.SphereScale = std::sqrt(CurveView.EyeDistance2 - Cut.Sphere.Radius2) * SilhouettePixels / R;
  CurveView.SphereScale2 = CurveView.SphereScale * CurveView.SphereScale;
  Cut.Sphere.Accepted = true;
  return true;
}

// The curve of the sphere held, traced again, and both views.
void TBasicSurfForm::TraceAndShow() {
  Cut.TraceCurve();
  ShowViews();
}

// The renderer's picture with the sphere, the curve and the marks of the
// critical points over it, which also erases the old overlays, and the curve
// view.
void TBasicSurfForm::ShowViews() {
  TCanvas& canvas3D = Drawing3D->Canvas();
  canvas3D.Draw(0, 0, Cut.Renderer->Bitmap);
  DrawSphere(canvas3D);
  DrawCurve3D(canvas3D);
  ShowCriticalRadii();
  DrawCurve2D(drawing2D->Canvas(), Rect2D);
}
