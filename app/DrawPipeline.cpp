// The road of "Draw": read the form, render the surface, place the sphere,
// trace the intersection curve and show it on both views; and the callbacks
// through which the renderer and the tracer see the surface and the sphere.
#include <QAction>
#include <algorithm>
#include <cmath>

#include "FBasicSurfForm.h"
#include "FImplicitCurveLine.h"
#include "FloatingPointFaults.h"
#include "FRenderSurface.h"
#include "OCFunctDDDoubleSafe.h"
#include "PaintBox.h"
#include "VectorEvaluation.h"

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

// Tracer settings: step = window diagonal / StepsPerDiagonal.
constexpr double StepsPerDiagonal = 500;
constexpr int TraceGridCells = 400;
constexpr int TraceSeedCells = 40;
constexpr double TraceTolerance = 1e-9;
constexpr double CentreHitDistance = 1e-14;
constexpr double CentreHitGradient = 1e10;

constexpr int NodeGrowth = 200;

// A value beyond the range of double is the compiled code's overflow, raised
// here as the code itself would. The common case costs one test.
inline void ThrowUnlessFiniteSurfacePoint(const TVector& P) {
  if (std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z)) [[likely]]
    return;
  for (double component : {P.x, P.y, P.z}) ThrowUnlessFinite(component);
}

}  // namespace

void TBasicSurfForm::SurfacePoint(TVector& P, double u, double v) {
  const double uv[2] = {u, v};
  P.x = FunctionX->Evaluate(uv);
  P.y = FunctionY->Evaluate(uv);
  P.z = FunctionZ->Evaluate(uv);
  ThrowUnlessFiniteSurfacePoint(P);
}

// The coordinates of every point first, through the vector code, then the
// points in order: the first that is not finite fails as SurfacePoint would
// there.
void TBasicSurfForm::SurfacePoints(std::span<const double> U, std::span<const double> V, std::span<TVector> P) {
  thread_local std::vector<double> x, y, z;
  for (auto* coordinate : {&x, &y, &z}) coordinate->resize(P.size());
  const double* uv[] = {U.data(), V.data()};
  EvaluateMany(*FunctionX, uv, x);
  EvaluateMany(*FunctionY, uv, y);
  EvaluateMany(*FunctionZ, uv, z);
  for (std::size_t i = 0; i < P.size(); ++i) {
    P[i] = {x[i], y[i], z[i]};
    ThrowUnlessFiniteSurfacePoint(P[i]);
  }
}

void TBasicSurfForm::SurfaceDerivatives(TVector& P, TVector& Pu, TVector& Pv, double u, double v) {
  const double alongU[4] = {u, v, 1, 0};
  const double alongV[4] = {u, v, 0, 1};
  double unused = 0;
  FunctionX->EvaluateWithDerivative(alongU, P.x, Pu.x);
  FunctionX->EvaluateWithDerivative(alongV, unused, Pv.x);
  FunctionY->EvaluateWithDerivative(alongU, P.y, Pu.y);
  FunctionY->EvaluateWithDerivative(alongV, unused, Pv.y);
  FunctionZ->EvaluateWithDerivative(alongU, P.z, Pu.z);
  FunctionZ->EvaluateWithDerivative(alongV, unused, Pv.z);
  ThrowUnlessFiniteSurfacePoint(P);
}

void TBasicSurfForm::OnDrawIt() {
  const std::uint8_t read = ReadForm();
  Curve.Nodes[0].Start = 0;
  Sphere.HorizonRadius = 0;
  drawing2D->Canvas().FillRect(Rect2D);
  if (read != 1) {
    // The old picture stays on the screen until it is painted again, but
    // the functions behind it failed: there is no drawn surface to print.
    for (QAction* item : {Print3D, Print2D}) item->setEnabled(false);
    return;
  }

  std::string errorText;
  RenderFormSurface(errorText);
  SurfaceReady = errorText.empty();
  if (!SurfaceReady) {
    Inform(QString::fromStdString(errorText));
    for (QAction* item : {Save1, SaveAs1, Print3D, Print2D}) item->setEnabled(false);
    return;
  }
  Save1->setEnabled(true);
  SaveAs1->setEnabled(true);
  SetDrawingParameters();
  Drawing3D->Canvas().Draw(0, 0, Renderer->Bitmap);
  CurveView.SphereEye = Renderer->Eye;
  SurfacePoint(Sphere.Centre, Sphere.CentreUV.u, Sphere.CentreUV.v);
  Renderer->MeasureDistances(Sphere.Centre);
  Sphere.ArcStep = Sphere.Radius / ArcStepsPerRadius;
  SetDrawButtonColour(DrawnCaptionColour);
  if (ComputeSphereData()) {
    TraceAndShow();
  } else {
    ShowCriticalRadii();
  }
  Print3D->setEnabled(true);
  Print2D->setEnabled(true);
}

void TBasicSurfForm::RenderDefinedSurface(bool newView, std::string& errorText) {
  Renderer->RenderSurface(
      Rect3D, Surface.UVMin, [this](TVector& P, double u, double v) { SurfacePoint(P, u, v); }, Surface.UVMax,
      Surface.GridSize, Surface.GridSize, 0, newView, newView, errorText,
      [this](std::span<const double> U, std::span<const double> V, std::span<TVector> P) { SurfacePoints(U, V, P); });
}

// The u range fills the curve view; u and v share one scale.
void TBasicSurfForm::SetDrawingParameters() {
  CurveView.StereoScale = DrawnStereoScale;
  CurveView.StereoCentre = {View2DMiddle, View2DMiddle};
  CurveView.PlaneScale = View2DSize / (Surface.UVMax.u - Surface.UVMin.u);
  CurveView.PlaneOrigin = {-Surface.UVMin.u * CurveView.PlaneScale, Surface.UVMax.v * CurveView.PlaneScale};
}

// The silhouette circle seen from the renderer's eye, and the camera of the
// sphere view looking from SphereEye at the centre. False for a sphere too
// small for the surface or one holding either eye: the views are left as they
// are, and no curve is traced until a sphere is accepted again.
bool TBasicSurfForm::ComputeSphereData() {
  Sphere.Accepted = false;
  const TVector& E = Renderer->Eye;
  const TVector& C = Sphere.Centre;
  const double R = Sphere.Radius;
  if (!(Renderer->BoxDiagonal * SmallestSphereRatio < R)) return false;

  const double d2 = SquaredDistance(C, E);
  const TVector W = Difference(C, CurveView.SphereEye);
  const double eyeDistance = Norm(W);
  if (!(std::sqrt(d2) > R && eyeDistance > R)) return false;

  // Horizon: the circle along which the cone of sight lines from E touches
  // the sphere.
  const double d = std::sqrt(d2);
  Sphere.Radius2 = R * R;
  const double t = std::sqrt(std::abs(d2 - Sphere.Radius2));
  Sphere.HorizonRadius = t * R / d;
  Sphere.HorizonCentre = Sum(Scaled(C, 1 - Sphere.Radius2 / d2), Scaled(E, Sphere.Radius2 / d2));

  CurveView.EyeDistance = eyeDistance;
  CurveView.EyeDistance2 = CurveView.EyeDistance * CurveView.EyeDistance;
  CurveView.TangentLength = std::sqrt(std::abs(CurveView.EyeDistance2 - Sphere.Radius2));
  CurveView.ViewDir = Scaled(W, 1 / CurveView.EyeDistance);

  const TFrame axes = FrameAround(CurveView.ViewDir, VerticalViewLimit, VerticalSphereView);
  CurveView.ViewRight = axes.X;
  CurveView.ViewUp = axes.Y;  // ViewDir x ViewRight
  CurveView.EyeInFrame = {DotProduct(CurveView.SphereEye, CurveView.ViewRight),
                          DotProduct(CurveView.SphereEye, CurveView.ViewUp),
                          DotProduct(CurveView.SphereEye, CurveView.ViewDir)};
  CurveView.ViewCentre = {View2DMiddle, View2DMiddle};
  CurveView.SphereScale = std::sqrt(CurveView.EyeDistance2 - Sphere.Radius2) * SilhouettePixels / R;
  CurveView.SphereScale2 = CurveView.SphereScale * CurveView.SphereScale;
  Sphere.Accepted = true;
  return true;
}

// Traces the curve in the parameter window of the grid cells the sphere may
// meet and redraws both views. A window that holds no cell comes back
// inverted; then there is no curve, and none while the sphere is refused:
// the tracer would measure against a sphere that is not the one shown.
void TBasicSurfForm::TraceAndShow() {
  Curve.Nodes[0].Start = 0;
  Renderer->ParameterWindow(Curve.TraceLow, Curve.TraceHigh, Sphere.Radius);
  if (Sphere.Accepted && Curve.TraceLow.u < Curve.TraceHigh.u && Curve.TraceLow.v < Curve.TraceHigh.v) {
    const double step =
        std::hypot(Curve.TraceHigh.u - Curve.TraceLow.u, Curve.TraceHigh.v - Curve.TraceLow.v) /
        StepsPerDiagonal;
    // The seed search shares its work among the renderer's threads:
    // OutOfSphere and OutOfSphereGrad only read the window's state and run
    // compiled code, which any number of threads may run at once.
    ImplicitCurveLine.Workers = Renderer->Workers;
    ImplicitCurveLine.ManyValues = [this](std::span<const TParameterPair> uv, std::span<double> values) {
      OutOfSphereMany(uv, values);
    };
    ImplicitCurveLine.TraceCurve(
        Curve.TraceLow, Curve.TraceHigh, 0, step, TraceGridCells, TraceSeedCells, TraceTolerance,
        [this](const TParameterPair& uv, int start) { AddNode(uv, start); },
        [this](TParameterPair& grad, double& value, const TParameterPair& uv) {
          OutOfSphereGrad(grad, value, uv);
        },
        [this](double& value, const TParameterPair& uv) { OutOfSphere(value, uv); },
        [this](const TParameterPair& uvA, const TParameterPair& uvB) { return SuggestFactor(uvA, uvB); });
  }
  ShowViews();
}

// The renderer's picture with the sphere, the curve and the marks of the
// critical points over it, which also erases the old overlays, and the curve
// view.
void TBasicSurfForm::ShowViews() {
  TCanvas& canvas3D = Drawing3D->Canvas();
  canvas3D.Draw(0, 0, Renderer->Bitmap);
  DrawSphere(canvas3D);
  DrawCurve3D(canvas3D);
  ShowCriticalRadii();
  DrawCurve2D(drawing2D->Canvas(), Rect2D);
}

// The point is evaluated before the count grows, so a failing evaluation
// leaves the curve as it was.
void TBasicSurfForm::AddNode(const TParameterPair& uv, int start) {
  TVector P;
  SurfacePoint(P, uv.u, uv.v);
  const int count = Curve.Nodes[0].Start + 1;
  Curve.Nodes[0].Start = count;
  if (count > static_cast<int>(Curve.Nodes.size()) - 1) Curve.Nodes.resize(count + NodeGrowth);
  Curve.Nodes[count] = {uv, P, start};
}

void TBasicSurfForm::OutOfSphere(double& value, const TParameterPair& uv) {
  TVector P;
  SurfacePoint(P, uv.u, uv.v);
  value = Distance(P, Sphere.Centre) - Sphere.Radius;
}

void TBasicSurfForm::OutOfSphereMany(std::span<const TParameterPair> uv, std::span<double> values) {
  thread_local std::vector<double> u, v;
  thread_local std::vector<TVector> points;
  u.resize(uv.size());
  v.resize(uv.size());
  points.resize(uv.size());
  std::ranges::transform(uv, u.begin(), &TParameterPair::u);
  std::ranges::transform(uv, v.begin(), &TParameterPair::v);
  SurfacePoints(u, v, points);
  std::ranges::transform(points, values.begin(),
                         [this](const TVector& P) { return Distance(P, Sphere.Centre) - Sphere.Radius; });
}

void TBasicSurfForm::OutOfSphereGrad(TParameterPair& grad, double& value, const TParameterPair& uv) {
  TVector P, Pu, Pv;
  SurfaceDerivatives(P, Pu, Pv, uv.u, uv.v);
  const TVector D = Difference(P, Sphere.Centre);
  const double dist = Norm(D);
  value = dist - Sphere.Radius;
  if (dist < CentreHitDistance) {
    grad = {CentreHitGradient, CentreHitGradient};
  } else {
    grad = {DotProduct(D, Pu) / dist, DotProduct(D, Pv) / dist};
  }
}

// Keeps the angle a step spans at the centre below ArcStep / Radius radians
// (1/30): s is the sine of that angle, so the bound is on the angle itself and
// the same for a sphere of any size. The cosine comes from the two points'
// own distances, not the radius, so that it stays a cosine for points a
// little off the sphere.
double TBasicSurfForm::SuggestFactor(const TParameterPair& uvA, const TParameterPair& uvB) {
  TVector A, B;
  SurfacePoint(A, uvA.u, uvA.v);
  SurfacePoint(B, uvB.u, uvB.v);
  A = Difference(A, Sphere.Centre);
  B = Difference(B, Sphere.Centre);
  const double c = DotProduct(A, B) / (Norm(A) * Norm(B));
  const double s = std::sqrt(std::abs(1 - c * c));
  return s > 0 ? std::min(Sphere.ArcStep / (Sphere.Radius * s), 1.0) : 1.0;
}
