#include "Cut.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CriticalRadii.h"
#include "FImplicitCurveLine.h"
#include "FRenderSurface.h"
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

// A window that holds no cell comes back inverted; then there is no curve,
// and none while the sphere is refused: the tracer would measure against a
// sphere that is not the one shown.
void TCut::TraceCurve() {
  TTracedCurve traced;
  traced.Nodes.assign(Curve.Nodes.size(), Node3D{});
  Renderer->ParameterWindow(traced.TraceLow, traced.TraceHigh, Sphere.Radius);
  if (Sphere.Accepted && traced.TraceLow.u < traced.TraceHigh.u && traced.TraceLow.v < traced.TraceHigh.v) {
    const double step =
        std::hypot(traced.TraceHigh.u - traced.TraceLow.u, traced.TraceHigh.v - traced.TraceLow.v) /
        StepsPerDiagonal;
    // The seed search shares its work among the renderer's threads:
    // OutOfSphere and OutOfSphereGrad only read the cut's state and run
    // compiled code, which any number of threads may run at once.
    ImplicitCurveLine.Workers = Renderer->Workers;
    ImplicitCurveLine.ManyValues = [this](std::span<const TParameterPair> uv, std::span<double> values) {
      OutOfSphereMany(uv, values);
    };
    ImplicitCurveLine.TraceCurve(
        traced.TraceLow, traced.TraceHigh, 0, step, TraceGridCells, TraceSeedCells, TraceTolerance,
        [this, &traced](const TParameterPair& uv, int start) { AddNode(traced, uv, start); },
        [this](TParameterPair& grad, double& value, const TParameterPair& uv) {
          OutOfSphereGrad(grad, value, uv);
        },
        [this](double& value, const TParameterPair& uv) { OutOfSphere(value, uv); },
        [this](const TParameterPair& uvA, const TParameterPair& uvB) { return SuggestFactor(uvA, uvB); });
  }
  Curve = std::move(traced);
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

void TCut::OutOfSphere(double& value, const TParameterPair& uv) const {
  TVector P;
  Document.SurfacePoint(P, uv.u, uv.v);
  value = Distance(P, Sphere.Centre) - Sphere.Radius;
}

void TCut::OutOfSphereMany(std::span<const TParameterPair> uv, std::span<double> values) const {
  thread_local std::vector<double> u, v;
  thread_local std::vector<TVector> points;
  u.resize(uv.size());
  v.resize(uv.size());
  points.resize(uv.size());
  std::ranges::transform(uv, u.begin(), &TParameterPair::u);
  std::ranges::transform(uv, v.begin(), &TParameterPair::v);
  Document.SurfacePoints(u, v, points);
  std::ranges::transform(points, values.begin(),
                         [this](const TVector& P) { return Distance(P, Sphere.Centre) - Sphere.Radius; });
}

void TCut::OutOfSphereGrad(TParameterPair& grad, double& value, const TParameterPair& uv) const {
  TVector P, Pu, Pv;
  Document.SurfaceDerivatives(P, Pu, Pv, uv.u, uv.v);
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
double TCut::SuggestFactor(const TParameterPair& uvA, const TParameterPair& uvB) const {
  TVector A, B;
  Document.SurfacePoint(A, uvA.u, uvA.v);
  Document.SurfacePoint(B, uvB.u, uvB.v);
  A = Difference(A, Sphere.Centre);
  B = Difference(B, Sphere.Centre);
  const double c = DotProduct(A, B) / (Norm(A) * Norm(B));
  const double s = std::sqrt(std::abs(1 - c * c));
  return s > 0 ? std::min(Sphere.ArcStep / (Sphere.Radius * s), 1.0) : 1.0;
}
