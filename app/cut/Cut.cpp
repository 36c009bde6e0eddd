#include "Cut.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "CriticalRadii.h"
#include "FImplicitCurveLine.h"
#include "FRenderSurface.h"
#include "IntervalEvaluation.h"
#include "SurfaceDocument.h"
#include "WorkerPool.h"
#include "picker/GammaRamps.h"

namespace {

constexpr int DefaultNodeCapacity = 1000;
constexpr int NodeGrowth = 200;

// Tracer settings: step = window diagonal / StepsPerDiagonal.
constexpr double StepsPerDiagonal = 500;
constexpr int TraceGridCells = 400;
constexpr int TraceSeedCells = 40;
constexpr double TraceTolerance = 1e-9;
constexpr double CentreHitDistance = 1e-14;
constexpr double CentreHitGradient = 1e10;

// The sphere must be larger than this part of the box diagonal.
constexpr double SmallestSphereRatio = 1.0 / 100;

TCutStep Taken(bool newSphere) {
  TCutStep step;
  step.NewSphere = newSphere;
  return step;
}

TCutStep Failed(const std::exception& failure) {
  TCutStep step;
  step.Failure = failure.what();
  return step;
}

std::vector<std::uint32_t> CurrentPalettes() {
  const std::uint32_t* palettes = &SidePalettes[0][0];
  return {palettes, palettes + SideCount * PaletteSize};
}

}  // namespace

TCut::TCut(const TSurfaceDocument& document, const TRectangle& rect)
    : Document(document), Rect3D(rect), Renderer(std::make_unique<TRenderSurface>(rect)),
      CriticalRadii(std::make_unique<TCriticalRadiiList>(*this)) {
  // SurfacePoint only runs the value code, which any number of threads may
  // run at once.
  Renderer->Workers = &WorkerPool::Shared();
  Curve.Nodes.assign(DefaultNodeCapacity, Node3D{});
  Curve.Nodes[0].Start = 0;
}

TCut::~TCut() = default;

TRenderedDefinition TCut::DefinitionToRender() const {
  TRenderedDefinition definition;
  definition.Surface = Document.SurfaceKey();
  definition.View = {Rect3D.Left, Rect3D.Top, Rect3D.Right, Rect3D.Bottom};
  definition.Palettes = CurrentPalettes();
  definition.RendererRevision = Renderer->Revision();
  return definition;
}

// A full draw renders the surface only when the picture would change: typing
// in the radius or the centre fields, or pressing "Draw" again, redraws the
// sphere and the curve over the picture the renderer holds, from the camera
// the user turned to. A camera the user chose is kept for new values of the
// parameters too, as their edge cursors keep it; new formulas, a new
// rectangle or grid place a new one.
void TCut::RenderFormSurface(std::string& errorText) {
  errorText.clear();
  const TRenderedDefinition definition = DefinitionToRender();
  if (LastFullRender == definition) return;
  if (!KeepsChosenView(definition)) {
    RenderDefinedSurface(true, errorText);
  } else if (LastFullRender->Surface != definition.Surface) {
    RenderDefinedSurface(false, errorText);
  } else {
    RedrawGrid(errorText);
  }
}

// The renderer's grid, seen from a camera the user chose, is of the
// definition's shape, in the same view and palettes.
bool TCut::KeepsChosenView(const TRenderedDefinition& definition) const {
  if (!LastFullRender || !ViewChosen || !Renderer->Rendered) return false;
  const TRenderedDefinition& held = *LastFullRender;
  const TRectangle& view = Renderer->ViewRect;
  return held.Surface.SameShape(definition.Surface) && held.View == definition.View &&
         held.Palettes == definition.Palettes &&
         std::array{view.Left, view.Top, view.Right, view.Bottom} == definition.View;
}

void TCut::RenderDefinedSurface(bool newView, std::string& errorText) {
  const TSurfaceDefinition& surface = Document.Surface;
  LastFullRender.reset();
  Renderer->RenderSurface(
      Rect3D, surface.UVMin, [this](TVector& P, double u, double v) { Document.SurfacePoint(P, u, v); },
      surface.UVMax, surface.GridSize, surface.GridSize, 0, newView, newView, errorText,
      [this](std::span<const double> U, std::span<const double> V, std::span<TVector> P) {
        Document.SurfacePoints(U, V, P);
      });
  if (!errorText.empty()) return;
  LastFullRender = DefinitionToRender();
  ViewChosen = !newView;
}

void TCut::DragView(const TPixelPoint& from, const TPixelPoint& to, std::uint8_t shift) {
  std::string unusedErrorText;
  Renderer->DragView(from, to, shift, unusedErrorText);
  ViewChosen = true;
}

void TCut::FinishView(std::string& errorText) { RedrawGrid(errorText); }

// The grid stays that of the surface drawn; only the record's revision
// follows the new picture.
void TCut::RedrawGrid(std::string& errorText) {
  Renderer->RasteriseMesh(true, errorText);
  if (LastFullRender && errorText.empty()) LastFullRender->RendererRevision = Renderer->Revision();
}

// Recolouring changes no geometry: a picture that was kept is, once
// recoloured, the picture of the same surface in the new palettes, and the
// next draw keeps it instead of rendering it again.
void TCut::RecolourPicture(int side) {
  const bool kept = LastFullRender && LastFullRender->RendererRevision == Renderer->Revision();
  Renderer->ApplyPalette(side);
  if (!kept) return;
  LastFullRender->Palettes = CurrentPalettes();
  LastFullRender->RendererRevision = Renderer->Revision();
}

TCutStep TCut::Draw() {
  std::string errorText;
  RenderFormSurface(errorText);
  // The centre and the curve are evaluated where the grid was not: a
  // failure there leaves no surface drawn, as a failed render does.
  try {
    if (!errorText.empty()) throw std::runtime_error(errorText);
    TSphereState sphere;
    sphere.CentreUV = Document.Surface.CentreUV;
    sphere.Radius = Document.Surface.Radius;
    sphere.ArcStep = sphere.Radius / ArcStepsPerRadius;
    Document.SurfacePoint(sphere.Centre, sphere.CentreUV.u, sphere.CentreUV.v);
    Renderer->MeasureDistances(sphere.Centre);
    const bool accepted = ComputeSphereData(sphere, Renderer->Eye);
    TTracedCurve curve = TraceCurve(sphere);
    Sphere = sphere;
    Curve = std::move(curve);
    SurfaceReady = true;
    return Taken(accepted);
  } catch (const std::exception& failure) {
    return Dropped(failure);
  }
}

void TCut::DropSurface() {
  SurfaceReady = false;
  Sphere.Accepted = false;
  Sphere.HorizonRadius = 0;
  Curve.Nodes[0].Start = 0;
}

TCutStep TCut::Dropped(const std::exception& failure) {
  DropSurface();
  return Failed(failure);
}

TCutStep TCut::TakeStep(const std::function<bool(TSphereState&)>& placeSphere, bool setsUpSphere) {
  TSphereState sphere = Sphere;
  try {
    if (!placeSphere(sphere)) {
      TCutStep unchanged;
      unchanged.Changed = false;
      return unchanged;
    }
    TTracedCurve curve = TraceCurve(sphere);
    Sphere = sphere;
    Curve = std::move(curve);
    return Taken(setsUpSphere && sphere.Accepted);
  } catch (const std::exception& failure) {
    Renderer->MeasureDistances(Sphere.Centre);
    return Failed(failure);
  }
}

TCutStep TCut::MoveCentre(const TParameterPair& uv, const TVector& P, const TVector& sphereEye) {
  return TakeStep([&](TSphereState& sphere) {
    sphere.CentreUV = uv;
    sphere.Centre = P;
    Renderer->MeasureDistances(sphere.Centre);
    ComputeSphereData(sphere, sphereEye);
    return true;
  }, true);
}

TCutStep TCut::SetRadius(double radius, const TVector& sphereEye) {
  return TakeStep([&](TSphereState& sphere) {
    sphere.Radius = radius;
    sphere.Radius2 = radius * radius;
    sphere.ArcStep = radius / ArcStepsPerRadius;
    ComputeSphereData(sphere, sphereEye);
    return true;
  }, true);
}

// A sphere refused keeps the one held, which the radius field still shows.
TCutStep TCut::SpanSphere(const TPixelPoint& pixelA, const TPixelPoint& pixelB, const TVector& sphereEye) {
  return TakeStep([&](TSphereState& sphere) {
    return ComputeSphCenterAndRadius(sphere, pixelA, pixelB) && ComputeSphereData(sphere, sphereEye);
  }, true);
}

TCutStep TCut::Retrace() {
  return TakeStep([](TSphereState&) { return true; }, false);
}

TCutStep TCut::RenderKeptView() {
  std::string errorText;
  RenderDefinedSurface(false, errorText);
  try {
    if (!errorText.empty()) throw std::runtime_error(errorText);
    // The renderer holds the new surface already: a curve that fails leaves
    // none drawn.
    Curve = TraceCurve(Sphere);
    return Taken(false);
  } catch (const std::exception& failure) {
    return Dropped(failure);
  }
}

// The horizon is the circle along which the cone of sight lines from the
// renderer's eye touches the sphere.
bool TCut::ComputeSphereData(TSphereState& sphere, const TVector& sphereEye) const {
  sphere.Accepted = false;
  sphere.HorizonRadius = 0;
  const TVector& E = Renderer->Eye;
  const TVector& C = sphere.Centre;
  const double R = sphere.Radius;
  if (!(Renderer->BoxDiagonal * SmallestSphereRatio < R)) return false;
  const double d2 = SquaredDistance(C, E);
  if (!(std::sqrt(d2) > R && Distance(C, sphereEye) > R)) return false;

  const double d = std::sqrt(d2);
  sphere.Radius2 = R * R;
  const double t = std::sqrt(std::abs(d2 - sphere.Radius2));
  sphere.HorizonRadius = t * R / d;
  sphere.HorizonCentre = Sum(Scaled(C, 1 - sphere.Radius2 / d2), Scaled(E, sphere.Radius2 / d2));
  sphere.Accepted = true;
  return true;
}

bool TCut::ComputeSphCenterAndRadius(TSphereState& sphere, const TPixelPoint& pixelA,
                                     const TPixelPoint& pixelB) const {
  if (!Renderer->PickPoint(pixelA, sphere.CentreUV, sphere.Centre)) return false;
  TVector dir;
  Renderer->PixelRay(dir, pixelB);
  if (!Normalize(dir)) return false;
  const TVector A = Difference(sphere.Centre, Renderer->Eye);
  const double along = DotProduct(A, dir);
  sphere.Radius2 = std::abs(SquaredNorm(A) - along * along);
  sphere.Radius = std::sqrt(sphere.Radius2);
  sphere.ArcStep = sphere.Radius / ArcStepsPerRadius;
  return true;
}

// A window that holds no cell comes back inverted; then there is no curve,
// and none while the sphere is refused: the tracer would measure against a
// sphere that is not the one shown.
TTracedCurve TCut::TraceCurve(const TSphereState& sphere) const {
  TTracedCurve traced;
  traced.Nodes.assign(Curve.Nodes.size(), Node3D{});
  Renderer->ParameterWindow(traced.TraceLow, traced.TraceHigh, sphere.Radius);
  if (sphere.Accepted && traced.TraceLow.u < traced.TraceHigh.u && traced.TraceLow.v < traced.TraceHigh.v) {
    const double step =
        std::hypot(traced.TraceHigh.u - traced.TraceLow.u, traced.TraceHigh.v - traced.TraceLow.v) /
        StepsPerDiagonal;
    // The seed search shares its work among the renderer's threads:
    // OutOfSphere and OutOfSphereGrad only read the cut's state and run
    // compiled code, which any number of threads may run at once.
    ImplicitCurveLine.Workers = Renderer->Workers;
    ImplicitCurveLine.ManyValues = [this, &sphere](std::span<const TParameterPair> uv, std::span<double> values) {
      OutOfSphereMany(sphere, uv, values);
    };
    ImplicitCurveLine.TraceCurve(
        traced.TraceLow, traced.TraceHigh, 0, step, TraceGridCells, TraceSeedCells, TraceTolerance,
        [this, &traced](const TParameterPair& uv, int start) { AddNode(traced, uv, start); },
        [this, &sphere](TParameterPair& grad, double& value, const TParameterPair& uv) {
          OutOfSphereGrad(sphere, grad, value, uv);
        },
        [this, &sphere](double& value, const TParameterPair& uv) { OutOfSphere(sphere, value, uv); },
        [this, &sphere](const TParameterPair& uvA, const TParameterPair& uvB) {
          return SuggestFactor(sphere, uvA, uvB);
        },
        {OutOfSphereOnBoxes(formula::TIntervalSurface(*Document.FunctionX, *Document.FunctionY, *Document.FunctionZ),
                            sphere.Centre, sphere.Radius),
         CriticalRadii->ProvenExtrema(sphere)});
  }
  return traced;
}

void TCut::AddNode(const TParameterPair& uv, int start) { AddNode(Curve, uv, start); }

// The point is evaluated before the count grows, so a failing evaluation
// leaves the curve as it was.
void TCut::AddNode(TTracedCurve& curve, const TParameterPair& uv, int start) const {
  TVector P;
  Document.SurfacePoint(P, uv.u, uv.v);
  const int count = curve.Nodes[0].Start + 1;
  curve.Nodes[0].Start = count;
  if (count > static_cast<int>(curve.Nodes.size()) - 1) curve.Nodes.resize(count + NodeGrowth);
  curve.Nodes[count] = {uv, P, start};
}

void TCut::OutOfSphere(const TSphereState& sphere, double& value, const TParameterPair& uv) const {
  TVector P;
  Document.SurfacePoint(P, uv.u, uv.v);
  value = Distance(P, sphere.Centre) - sphere.Radius;
}

void TCut::OutOfSphereMany(const TSphereState& sphere, std::span<const TParameterPair> uv,
                           std::span<double> values) const {
  thread_local std::vector<double> u, v;
  thread_local std::vector<TVector> points;
  u.resize(uv.size());
  v.resize(uv.size());
  points.resize(uv.size());
  std::ranges::transform(uv, u.begin(), &TParameterPair::u);
  std::ranges::transform(uv, v.begin(), &TParameterPair::v);
  Document.SurfacePoints(u, v, points);
  std::ranges::transform(points, values.begin(),
                         [&sphere](const TVector& P) { return Distance(P, sphere.Centre) - sphere.Radius; });
}

void TCut::OutOfSphereGrad(const TSphereState& sphere, TParameterPair& grad, double& value,
                           const TParameterPair& uv) const {
  TVector P, Pu, Pv;
  Document.SurfaceDerivatives(P, Pu, Pv, uv.u, uv.v);
  const TVector D = Difference(P, sphere.Centre);
  const double dist = Norm(D);
  value = dist - sphere.Radius;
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
double TCut::SuggestFactor(const TSphereState& sphere, const TParameterPair& uvA,
                           const TParameterPair& uvB) const {
  TVector A, B;
  Document.SurfacePoint(A, uvA.u, uvA.v);
  Document.SurfacePoint(B, uvB.u, uvB.v);
  A = Difference(A, sphere.Centre);
  B = Difference(B, sphere.Centre);
  const double c = DotProduct(A, B) / (Norm(A) * Norm(B));
  const double s = std::sqrt(std::abs(1 - c * c));
  return s > 0 ? std::min(sphere.ArcStep / (sphere.Radius * s), 1.0) : 1.0;
}
