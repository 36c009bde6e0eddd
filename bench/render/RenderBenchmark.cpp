// Costs of the renderer on the program's start-up surface, evaluated through
// the compiled formulas, at the default grid and at a fine one, each on the
// caller's thread alone (pool:0) and shared out among the program's worker
// threads (pool:1), both in the same run. The cases that sample the surface
// run on the vector code (x87:0), as the program does, and on the x87 code
// alone (x87:1). A further peer is the bare evaluation of the points a
// render samples, point by point on the x87 code. Times are wall-clock times.
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "FRenderSurface.h"
#include "EvaluationPathScope.h"
#include "OCFunctDDDoubleSafe.h"
#include "VectorEvaluation.h"
#include "WorkerPool.h"

namespace {

constexpr TRectangle ScreenView = {0, 0, 400, 400};
constexpr TRectangle PrinterView = {0, 0, 1026, 1026};
constexpr TParameterPair DomainMin = {-1, -1}, DomainMax = {1, 1};

// The start-up surface through the compiled formulas, as the main window
// evaluates it.
class TStartSurface {
 public:
  TStartSurface() {
    const char* formulas[3] = {"v(16 u^5 - 20 u^3 + 5 u)", "v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)", "v"};
    for (int k = 0; k < 3; ++k) {
      std::string message;
      Functions[k].Compile(formulas[k], "uv", message, "pqrs");
      if (!message.empty()) throw std::runtime_error(message);
    }
  }
  void operator()(TVector& P, double u, double v) {
    const double uv[2] = {u, v};
    P = {Functions[0].Evaluate(uv), Functions[1].Evaluate(uv), Functions[2].Evaluate(uv)};
  }
  void operator()(std::span<const double> U, std::span<const double> V, std::span<TVector> P) {
    thread_local std::vector<double> coordinates[3];
    const double* uv[] = {U.data(), V.data()};
    for (int k = 0; k < 3; ++k) {
      coordinates[k].resize(P.size());
      EvaluateMany(Functions[k], uv, coordinates[k]);
    }
    for (std::size_t i = 0; i < P.size(); ++i) P[i] = {coordinates[0][i], coordinates[1][i], coordinates[2][i]};
  }

 private:
  TOCFunctDDDoubleSafe Functions[3];
};

TStartSurface& StartSurfaceFunctions() {
  static TStartSurface surface;
  return surface;
}

void StartSurface(TVector& P, double u, double v) { StartSurfaceFunctions()(P, u, v); }
void StartSurfacePoints(std::span<const double> U, std::span<const double> V, std::span<TVector> P) {
  StartSurfaceFunctions()(U, V, P);
}

// The workers a case runs with: none, or the program's pool.
WorkerPool* WorkersOf(const benchmark::State& state) { return state.range(1) ? &WorkerPool::Shared() : nullptr; }

TRenderSurface& RenderedAt(const benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  static TRenderSurface renderer(ScreenView);
  renderer.Workers = WorkersOf(state);
  std::string error;
  renderer.RandomSeed = 1;
  renderer.RenderSurface(ScreenView, DomainMin, StartSurface, DomainMax, cells, cells, 0, true, true, error,
                         StartSurfacePoints);
  if (!error.empty()) throw std::runtime_error(error);
  return renderer;
}

void CheckError(benchmark::State& state, const std::string& error) {
  if (!error.empty()) state.SkipWithError(error.c_str());
}

// Peer: one point and four normal neighbours per vertex, plus the box samples.
void BM_EvaluateSamples(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const double step = 2.0 / cells, h = 2.0 / 400;
  for (auto _ : state) {
    TVector P;
    for (int i = 0; i <= 16; ++i)
      for (int j = 0; j <= 16; ++j) StartSurface(P, -1 + i / 8.0, -1 + j / 8.0), benchmark::DoNotOptimize(P);
    for (int i = 0; i <= cells; ++i) {
      for (int j = 0; j <= cells; ++j) {
        const double u = -1 + i * step, v = -1 + j * step;
        StartSurface(P, u, v), benchmark::DoNotOptimize(P);
        StartSurface(P, u - h, v), benchmark::DoNotOptimize(P);
        StartSurface(P, u + h, v), benchmark::DoNotOptimize(P);
        StartSurface(P, u, v - h), benchmark::DoNotOptimize(P);
        StartSurface(P, u, v + h), benchmark::DoNotOptimize(P);
      }
    }
  }
}

void BM_RenderSurface(benchmark::State& state) {
  const TEvaluationPathScope path(state.range(2) != 0);
  const int cells = static_cast<int>(state.range(0));
  TRenderSurface renderer(ScreenView);
  renderer.RandomSeed = 1;
  renderer.Workers = WorkersOf(state);
  std::string error;
  for (auto _ : state)
    renderer.RenderSurface(ScreenView, DomainMin, StartSurface, DomainMax, cells, cells, 0, true, true, error,
                           StartSurfacePoints);
  CheckError(state, error);
}

void BM_SampleGrid(benchmark::State& state) {
  const TEvaluationPathScope path(state.range(2) != 0);
  TRenderSurface& renderer = RenderedAt(state);
  for (auto _ : state) renderer.SampleGrid();
}

// One rotation step of the mouse with its fast redraw; the steps go back and
// forth so the view stays put.
void BM_DragViewRotate(benchmark::State& state) {
  TRenderSurface& renderer = RenderedAt(state);
  std::string error;
  bool back = false;
  for (auto _ : state) {
    const TPixelPoint a = {200, 200}, b = {206, 203};
    renderer.DragView(back ? b : a, back ? a : b, 0, error);
    back = !back;
  }
  CheckError(state, error);
}

void BM_RasteriseMeshFull(benchmark::State& state) {
  TRenderSurface& renderer = RenderedAt(state);
  std::string error;
  for (auto _ : state) renderer.RasteriseMesh(true, error);
  CheckError(state, error);
}

void BM_RasteriseMeshFast(benchmark::State& state) {
  TRenderSurface& renderer = RenderedAt(state);
  std::string error;
  for (auto _ : state) renderer.RasteriseMesh(false, error);
  CheckError(state, error);
}

void BM_ApplyPalette(benchmark::State& state) {
  TRenderSurface& renderer = RenderedAt(state);
  for (auto _ : state) renderer.ApplyPalette(0);
}

// To printer size; the return to the screen size is not timed.
void BM_RenderToSize(benchmark::State& state) {
  TRenderSurface& renderer = RenderedAt(state);
  std::string error;
  for (auto _ : state) {
    renderer.RenderToSize(PrinterView, error);
    state.PauseTiming();
    renderer.RenderToSize(ScreenView, error);
    state.ResumeTiming();
  }
  CheckError(state, error);
}

}  // namespace

void ForGridsAndPools(benchmark::internal::Benchmark* b) {
  b->ArgNames({"grid", "pool"})->ArgsProduct({{40, 127}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_EvaluateSamples)->Arg(40)->Arg(127)->Unit(benchmark::kMicrosecond);
void ForGridsPoolsAndPaths(benchmark::internal::Benchmark* b) {
  b->ArgNames({"grid", "pool", "x87"})
      ->ArgsProduct({{40, 127}, {0, 1}, {0, 1}})
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

BENCHMARK(BM_RenderSurface)->Apply(ForGridsPoolsAndPaths);
BENCHMARK(BM_SampleGrid)->Apply(ForGridsPoolsAndPaths);
BENCHMARK(BM_DragViewRotate)->Apply(ForGridsAndPools);
BENCHMARK(BM_RasteriseMeshFull)->Apply(ForGridsAndPools);
BENCHMARK(BM_RasteriseMeshFast)->Apply(ForGridsAndPools);
BENCHMARK(BM_ApplyPalette)->ArgNames({"grid", "pool"})->Args({40, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderToSize)->Apply(ForGridsAndPools);
