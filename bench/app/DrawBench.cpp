// Cost of "Draw" for the default surface, and of its stages, so that the
// stages can be read as parts of the whole measured in the same run; the
// draws and their stages on the vector code (x87:0), as the window runs,
// and on the x87 code alone (x87:1).
#include <benchmark/benchmark.h>

#include <QLineEdit>

#include "EvaluationPathScope.h"
#include "FBasicSurfForm.h"
#include "FImplicitCurveLine.h"
#include "FRenderSurface.h"
#include "OffscreenApplication.h"
#include "PaintBox.h"

namespace {

TBasicSurfForm& DrawnForm(int grid, double radius) {
  EnsureOffscreenApplication();
  static TBasicSurfForm form;
  form.gridEdit->setText(QString::number(grid));
  form.radiusEdit->setText(QString::number(radius));
  form.OnDrawIt();
  return form;
}

void FullDraw(benchmark::State& state) {
  const TEvaluationPathScope path(state.range(1) != 0);
  TBasicSurfForm& form = DrawnForm(static_cast<int>(state.range(0)), 0.1);
  for (auto _ : state) {
    // Placing the light again, where it is, touches the camera: the draw
    // renders again.
    form.Cut.Renderer->PlaceLight();
    form.OnDrawIt();
  }
  state.counters["nodes"] = form.Cut.NodeCount();
}
BENCHMARK(FullDraw)->ArgNames({"grid", "x87"})->ArgsProduct({{40, 127}, {0, 1}})->Unit(benchmark::kMillisecond);

// A draw of the surface the renderer shows already, as after typing a radius.
void DrawOfTheSurfaceShown(benchmark::State& state) {
  const TEvaluationPathScope path(state.range(1) != 0);
  TBasicSurfForm& form = DrawnForm(static_cast<int>(state.range(0)), 0.1);
  for (auto _ : state) form.OnDrawIt();
  state.counters["nodes"] = form.Cut.NodeCount();
}
BENCHMARK(DrawOfTheSurfaceShown)->ArgNames({"grid", "x87"})->ArgsProduct({{40, 127}, {0, 1}})->Unit(benchmark::kMillisecond);

// Stages of the full draw

void ReadAndCompile(benchmark::State& state) {
  TBasicSurfForm& form = DrawnForm(static_cast<int>(state.range(0)), 0.1);
  for (auto _ : state) benchmark::DoNotOptimize(form.ReadForm());
  form.OnDrawIt();
}
BENCHMARK(ReadAndCompile)->Arg(40)->Unit(benchmark::kMillisecond);

void RenderOnly(benchmark::State& state) {
  const TEvaluationPathScope path(state.range(1) != 0);
  TBasicSurfForm& form = DrawnForm(static_cast<int>(state.range(0)), 0.1);
  std::string errorText;
  for (auto _ : state) {
    form.Cut.Renderer->RenderSurface(
        form.Cut.Rect3D, form.Document.Surface.UVMin,
        [&form](TVector& P, double u, double v) { form.Document.SurfacePoint(P, u, v); }, form.Document.Surface.UVMax,
        form.Document.Surface.GridSize, form.Document.Surface.GridSize, 0, true, true, errorText,
        [&form](std::span<const double> U, std::span<const double> V, std::span<TVector> P) {
          form.Document.SurfacePoints(U, V, P);
        });
  }
}
BENCHMARK(RenderOnly)->ArgNames({"grid", "x87"})->ArgsProduct({{40, 127}, {0, 1}})->Unit(benchmark::kMillisecond);

void TraceAndShow(benchmark::State& state) {
  const TEvaluationPathScope path(state.range(1) != 0);
  TBasicSurfForm& form = DrawnForm(40, state.range(0) / 10.0);
  for (auto _ : state) form.TraceAndShow();
  state.counters["nodes"] = form.Cut.NodeCount();
}
BENCHMARK(TraceAndShow)->ArgNames({"radius", "x87"})->ArgsProduct({{1, 5}, {0, 1}})->Unit(benchmark::kMillisecond);

// The tracing alone, without drawing the views.
void TraceOnly(benchmark::State& state) {
  const TEvaluationPathScope path(state.range(1) != 0);
  TBasicSurfForm& form = DrawnForm(40, state.range(0) / 10.0);
  for (auto _ : state) {
    form.Cut.Curve.Nodes[0].Start = 0;
    ImplicitCurveLine.TraceCurve(
        form.Cut.Curve.TraceLow, form.Cut.Curve.TraceHigh, 0,
        std::hypot(form.Cut.Curve.TraceHigh.u - form.Cut.Curve.TraceLow.u,
                   form.Cut.Curve.TraceHigh.v - form.Cut.Curve.TraceLow.v) /
            500,
        400, 40, 1e-9, [&form](const TParameterPair& uv, int start) { form.Cut.AddNode(uv, start); },
        [&form](TParameterPair& g, double& f, const TParameterPair& uv) { form.Cut.OutOfSphereGrad(g, f, uv); },
        [&form](double& f, const TParameterPair& uv) { form.Cut.OutOfSphere(f, uv); },
        [&form](const TParameterPair& a, const TParameterPair& b) { return form.Cut.SuggestFactor(a, b); });
  }
}
BENCHMARK(TraceOnly)->ArgNames({"radius", "x87"})->ArgsProduct({{1, 5}, {0, 1}})->Unit(benchmark::kMillisecond);

// Both views redrawn from the finished picture and the nodes.
void RedrawViews(benchmark::State& state) {
  TBasicSurfForm& form = DrawnForm(40, 0.1);
  for (auto _ : state) {
    form.PaintBox3D();
    form.PaintBox2D();
    benchmark::DoNotOptimize(form.Drawing3D->Surface());
    benchmark::DoNotOptimize(form.drawing2D->Surface());
  }
}
BENCHMARK(RedrawViews)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// One surface point and one gradient of the sphere function: the units the
// renderer and the tracer pay for.
void SurfacePointCall(benchmark::State& state) {
  TBasicSurfForm& form = DrawnForm(40, 0.1);
  TVector P;
  double u = 0.1;
  for (auto _ : state) {
    form.Document.SurfacePoint(P, u, 0.2);
    benchmark::DoNotOptimize(P);
  }
}
BENCHMARK(SurfacePointCall);

void SphereGradientCall(benchmark::State& state) {
  TBasicSurfForm& form = DrawnForm(40, 0.1);
  TParameterPair grad;
  double value = 0;
  for (auto _ : state) {
    form.Cut.OutOfSphereGrad(grad, value, {0.1, 0.2});
    benchmark::DoNotOptimize(grad);
  }
}
BENCHMARK(SphereGradientCall);

}  // namespace
