// Cost of one trace: a circle with exact callbacks, and the program's
// start-up surface cut by spheres of radius 0.1 and 0.5 and a torus (tube 1
// about a circle of radius 2) cut by a sphere of radius 1, each sphere about
// the surface's point at (u0, v0) = (0, 0), evaluated by the compiled formulas
// with callbacks built as the main window builds them. Peers in the same
// run: the bare cost of the callbacks (the same calls at the same arguments,
// recorded from one trace and replayed), so trace/replay shows how much of
// the time is the tracer's own; and the trace without the searches from the
// edges' crossings and from the extrema of f, which none of these curves
// needs, so trace/without shows what those cost. The traces run with the
// seed samples shared out among the program's worker threads (pool:1, as the
// window runs) and on the caller's thread alone (pool:0), in the same run;
// the seed samples of the surfaces on the vector code (x87:0), as the window
// takes them, and on the x87 code alone (x87:1). Times are wall-clock times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "DistanceCriticalPoints.h"
#include "EvaluationPathScope.h"
#include "FImplicitCurveLine.h"
#include "OCFunctDDDoubleSafe.h"
#include "VectorEvaluation.h"
#include "WorkerPool.h"

namespace {

// The four callbacks of a trace and the rectangle, as the owner hands them in.
struct TraceCase {
  TParameterPair A, B;
  TNodeCallback AddNode;
  TGradientCallback OutOfSphereGrad;
  TValueCallback OutOfSphere;
  TStepFactorCallback SuggestFactor;
  TValuesCallback ManyValues;  // the seed samples' batches, when the case has them
};

void Trace(const TraceCase& c, WorkerPool* workers, TImplicitCurveLine& tracer = ImplicitCurveLine) {
  tracer.Workers = workers;
  tracer.ManyValues = c.ManyValues;
  const double step = std::hypot(c.B.u - c.A.u, c.B.v - c.A.v) / 500;
  tracer.TraceCurve(c.A, c.B, 0, step, 400, 40, 1e-9, c.AddNode, c.OutOfSphereGrad, c.OutOfSphere,
                    c.SuggestFactor);
}

TraceCase CircleCase() {
  TraceCase c;
  c.A = {-1, -1};
  c.B = {1, 1};
  c.OutOfSphere = [](double& F, const TParameterPair& P) { F = std::hypot(P.u, P.v) - 0.5; };
  c.OutOfSphereGrad = [](TParameterPair& Grad, double& F, const TParameterPair& P) {
    const double d = std::hypot(P.u, P.v);
    F = d - 0.5;
    Grad = d == 0 ? TParameterPair{0, 0} : TParameterPair{P.u / d, P.v / d};
  };
  c.AddNode = [](const TParameterPair& P, int Start) {
    benchmark::DoNotOptimize(P);
    benchmark::DoNotOptimize(Start);
  };
  return c;
}

// Formulas on the parameter square [-HalfSide, HalfSide]^2.
struct SurfaceFormulas {
  const char *x, *y, *z;
  double HalfSide;
};

// x = v(16u^5 - 20u^3 + 5u), y = v(128u^8 - 256u^6 + 160u^4 - 32u^2), z = v
const SurfaceFormulas StartUpSurface{"v(16 u^5 - 20 u^3 + 5 u)", "v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)",
                                     "v", 1};
// Tube radius 1 about a circle of radius 2; (0, 0) is its outermost point.
const SurfaceFormulas Torus{"(2+cos(v))cos(u)", "(2+cos(v))sin(u)", "sin(v)", std::numbers::pi};

// A surface, compiled, with the sphere about its point at (0, 0).
class SphereCut {
 public:
  SphereCut(const SurfaceFormulas& surface, double radius)
      : HalfSide(surface.HalfSide), Radius(radius), ArcStep(radius / 30) {
    Compile(FunctionX, surface.x);
    Compile(FunctionY, surface.y);
    Compile(FunctionZ, surface.z);
    Centre = SurfacePoint({0, 0});
    FindWindow();
  }

  // The search for the critical radii of the sphere about the centre over
  // the whole parameter square, on a grid of cells x cells whose points the
  // caller has at hand, as the renderer has them at a Draw.
  TCriticalRadiiSearch CriticalSearch(int cells) {
    TCriticalRadiiSearch search;
    search.Point = [this](const TParameterPair& P) { return SurfacePoint(P); };
    search.Jet = [this](const TParameterPair& P) {
      TSurfaceJet J;
      SurfaceDerivatives(P, J.X, J.Xu, J.Xv);
      return J;
    };
    search.Centre = Centre;
    search.Low = {-HalfSide, -HalfSide};
    search.High = {HalfSide, HalfSide};
    search.CellsU = search.CellsV = cells;
    const double step = 2 * HalfSide / cells;
    auto points = std::make_shared<std::vector<TVector>>();
    for (int i = 0; i <= cells; ++i)
      for (int j = 0; j <= cells; ++j) points->push_back(SurfacePoint({-HalfSide + i * step, -HalfSide + j * step}));
    search.GridPoint = [points, cells](int i, int j) { return (*points)[i * (cells + 1) + j]; };
    return search;
  }

  TraceCase Case() {
    TraceCase c;
    c.A = Low;
    c.B = High;
    c.OutOfSphere = [this](double& F, const TParameterPair& P) { F = Norm(Minus(SurfacePoint(P), Centre)) - Radius; };
    c.ManyValues = [this](std::span<const TParameterPair> P, std::span<double> F) { OutOfSphereMany(P, F); };
    c.OutOfSphereGrad = [this](TParameterPair& Grad, double& F, const TParameterPair& P) { Gradient(Grad, F, P); };
    c.SuggestFactor = [this](const TParameterPair& X, const TParameterPair& R) { return SuggestFactor(X, R); };
    c.AddNode = [this](const TParameterPair& P, int Start) {
      const TVector X = SurfacePoint(P);
      benchmark::DoNotOptimize(X);
      benchmark::DoNotOptimize(Start);
    };
    return c;
  }

 private:
  static void Compile(TOCFunctDDDoubleSafe& function, const std::string& formula) {
    std::string message;
    function.Compile(formula, "uv", message, "pqrs");
    if (!message.empty()) throw std::runtime_error(message);
    function.BuildDerivativeCode();
  }

  static TVector Minus(const TVector& a, const TVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

  TVector SurfacePoint(const TParameterPair& P) {
    const double uv[2] = {P.u, P.v};
    return {FunctionX.Evaluate(uv), FunctionY.Evaluate(uv), FunctionZ.Evaluate(uv)};
  }

  // As the main window: the coordinates of all points through the vector
  // code, then their distances.
  void OutOfSphereMany(std::span<const TParameterPair> P, std::span<double> F) {
    thread_local std::vector<double> u, v, x, y, z;
    for (auto* values : {&u, &v, &x, &y, &z}) values->resize(P.size());
    std::ranges::transform(P, u.begin(), &TParameterPair::u);
    std::ranges::transform(P, v.begin(), &TParameterPair::v);
    const double* uv[] = {u.data(), v.data()};
    EvaluateMany(FunctionX, uv, x);
    EvaluateMany(FunctionY, uv, y);
    EvaluateMany(FunctionZ, uv, z);
    for (std::size_t i = 0; i < P.size(); ++i) F[i] = Norm(Minus({x[i], y[i], z[i]}, Centre)) - Radius;
  }

  // P and its derivatives along u and along v.
  void SurfaceDerivatives(const TParameterPair& P, TVector& X, TVector& Xu, TVector& Xv) {
    const double alongU[4] = {P.u, P.v, 1, 0}, alongV[4] = {P.u, P.v, 0, 1};
    double unused;
    FunctionX.EvaluateWithDerivative(alongU, X.x, Xu.x);
    FunctionX.EvaluateWithDerivative(alongV, unused, Xv.x);
    FunctionY.EvaluateWithDerivative(alongU, X.y, Xu.y);
    FunctionY.EvaluateWithDerivative(alongV, unused, Xv.y);
    FunctionZ.EvaluateWithDerivative(alongU, X.z, Xu.z);
    FunctionZ.EvaluateWithDerivative(alongV, unused, Xv.z);
  }

  void Gradient(TParameterPair& Grad, double& F, const TParameterPair& P) {
    TVector X, Xu, Xv;
    SurfaceDerivatives(P, X, Xu, Xv);
    const TVector D = Minus(X, Centre);
    const double dist = Norm(D);
    F = dist - Radius;
    Grad = dist < 1e-14 ? TParameterPair{1e10, 1e10}
                        : TParameterPair{DotProduct(D, Xu) / dist, DotProduct(D, Xv) / dist};
  }

  double SuggestFactor(const TParameterPair& X, const TParameterPair& R) {
    const TVector A = Minus(SurfacePoint(X), Centre), B = Minus(SurfacePoint(R), Centre);
    const double c = DotProduct(A, B) / (Norm(A) * Norm(B));
    const double s = std::sqrt(std::fabs(1 - c * c));
    return s > 0 ? std::min(ArcStep / (Radius * s), 1.0) : 1.0;
  }

  // The box of the vertices of a 40 x 40 grid nearer to the centre than the
  // radius plus half the longer diagonal of the cells around them, widened
  // by one grid step and kept within the parameter square.
  void FindWindow() {
    constexpr int cells = 40;
    const double step = 2 * HalfSide / cells;
    const auto vertex = [&](int i, int j) { return SurfacePoint({-HalfSide + i * step, -HalfSide + j * step}); };
    // Half the longer diagonal of the cell between vertices a - 1, a and
    // b - 1, b; 0 beyond the grid.
    const auto halfDiagonal = [&](int a, int b) {
      if (a < 1 || a > cells || b < 1 || b > cells) return 0.0;
      return std::max(Distance(vertex(a - 1, b - 1), vertex(a, b)), Distance(vertex(a - 1, b), vertex(a, b - 1))) / 2;
    };
    Low = {1e10, 1e10};
    High = {-1e10, -1e10};
    for (int i = 0; i <= cells; ++i) {
      for (int j = 0; j <= cells; ++j) {
        const double reach =
            std::max({halfDiagonal(i, j), halfDiagonal(i + 1, j), halfDiagonal(i, j + 1), halfDiagonal(i + 1, j + 1)});
        if (!(Distance(vertex(i, j), Centre) < Radius + reach)) continue;
        const TParameterPair P{-HalfSide + i * step, -HalfSide + j * step};
        Low = {std::min(Low.u, P.u), std::min(Low.v, P.v)};
        High = {std::max(High.u, P.u), std::max(High.v, P.v)};
      }
    }
    Low = {std::max(-HalfSide, Low.u - step), std::max(-HalfSide, Low.v - step)};
    High = {std::min(HalfSide, High.u + step), std::min(HalfSide, High.v + step)};
  }

  TOCFunctDDDoubleSafe FunctionX, FunctionY, FunctionZ;
  double HalfSide, Radius, ArcStep;
  TVector Centre;
  TParameterPair Low, High;
};

// Every callback call of one trace, with its arguments.
struct CallRecord {
  std::vector<TParameterPair> Values, Gradients, Nodes;
  std::vector<std::pair<TParameterPair, TParameterPair>> Factors;
};

CallRecord Record(const TraceCase& c, TImplicitCurveLine& tracer = ImplicitCurveLine) {
  CallRecord record;
  TraceCase recording = c;
  recording.ManyValues = {};  // every value through the recorded callback
  recording.OutOfSphere = [&](double& F, const TParameterPair& P) {
    record.Values.push_back(P);
    c.OutOfSphere(F, P);
  };
  recording.OutOfSphereGrad = [&](TParameterPair& Grad, double& F, const TParameterPair& P) {
    record.Gradients.push_back(P);
    c.OutOfSphereGrad(Grad, F, P);
  };
  recording.AddNode = [&](const TParameterPair& P, int Start) {
    record.Nodes.push_back(P);
    c.AddNode(P, Start);
  };
  if (c.SuggestFactor) {
    recording.SuggestFactor = [&](const TParameterPair& X, const TParameterPair& R) {
      record.Factors.emplace_back(X, R);
      return c.SuggestFactor(X, R);
    };
  }
  Trace(recording, nullptr, tracer);  // the record is written by one thread
  return record;
}

void Replay(const TraceCase& c, const CallRecord& record) {
  for (const TParameterPair& P : record.Values) {
    double F;
    c.OutOfSphere(F, P);
    benchmark::DoNotOptimize(F);
  }
  for (const TParameterPair& P : record.Gradients) {
    TParameterPair Grad;
    double F;
    c.OutOfSphereGrad(Grad, F, P);
    benchmark::DoNotOptimize(Grad);
  }
  for (const auto& [X, R] : record.Factors) benchmark::DoNotOptimize(c.SuggestFactor(X, R));
  for (const TParameterPair& P : record.Nodes) c.AddNode(P, 0);
}

void ReportCounts(benchmark::State& state, const CallRecord& record) {
  state.counters["values"] = static_cast<double>(record.Values.size());
  state.counters["gradients"] = static_cast<double>(record.Gradients.size());
  state.counters["factors"] = static_cast<double>(record.Factors.size());
  state.counters["nodes"] = static_cast<double>(record.Nodes.size());
}

TraceCase MakeCase(int which) {
  if (which == 0) return CircleCase();
  static SphereCut small(StartUpSurface, 0.1), large(StartUpSurface, 0.5), torus(Torus, 1);
  return (which == 1 ? small : which == 2 ? large : torus).Case();
}

const char* CaseName(int which) {
  static const char* const names[] = {"circle r=0.5", "surface, sphere r=0.1", "surface, sphere r=0.5",
                                      "torus, sphere r=1"};
  return names[which];
}

WorkerPool* WorkersOf(const benchmark::State& state) { return state.range(1) ? &WorkerPool::Shared() : nullptr; }

void BM_TraceCurve(benchmark::State& state) {
  const TEvaluationPathScope path(state.range(2) != 0);
  const TraceCase c = MakeCase(static_cast<int>(state.range(0)));
  state.SetLabel(CaseName(static_cast<int>(state.range(0))));
  for (auto _ : state) Trace(c, WorkersOf(state));
  ReportCounts(state, Record(c));
}

void BM_TraceWithoutEdgeAndLoopSearches(benchmark::State& state) {
  static TImplicitCurveLine tracer({.EdgeCrossings = false, .Loops = false});
  const TraceCase c = MakeCase(static_cast<int>(state.range(0)));
  state.SetLabel(CaseName(static_cast<int>(state.range(0))));
  for (auto _ : state) Trace(c, WorkersOf(state), tracer);
  ReportCounts(state, Record(c, tracer));
}

void BM_CallbacksOnly(benchmark::State& state) {
  const TraceCase c = MakeCase(static_cast<int>(state.range(0)));
  state.SetLabel(CaseName(static_cast<int>(state.range(0))));
  const CallRecord record = Record(c);
  for (auto _ : state) Replay(c, record);
  ReportCounts(state, record);
}

// The critical radii of the sphere over the whole parameter square at grid
// 40, as a Draw finds them: with the grid's points at hand (grid:0), or with
// the grid sampled too (grid:1), for the start-up surface and the torus
// about their points at (0, 0).
void BM_FindCriticalRadii(benchmark::State& state) {
  static SphereCut startUp(StartUpSurface, 0.1), torus(Torus, 1);
  SphereCut& cut = state.range(0) == 0 ? startUp : torus;
  state.SetLabel(state.range(0) == 0 ? "start-up surface" : "torus");
  TCriticalRadiiSearch search = cut.CriticalSearch(40);
  if (state.range(2)) search.GridPoint = nullptr;
  std::size_t rows = 0;
  for (auto _ : state) rows = FindCriticalRadii(search, WorkersOf(state)).size();
  state.counters["rows"] = static_cast<double>(rows);
}

void ForCasesAndPools(benchmark::internal::Benchmark* b) {
  b->ArgNames({"case", "pool"})->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_TraceCurve)->Apply([](benchmark::internal::Benchmark* b) {
  b->ArgNames({"case", "pool", "x87"})
      ->ArgsProduct({{0, 1, 2, 3}, {1, 0}, {0, 1}})
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
});
BENCHMARK(BM_TraceWithoutEdgeAndLoopSearches)->Apply(ForCasesAndPools);
BENCHMARK(BM_CallbacksOnly)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindCriticalRadii)
    ->ArgNames({"case", "pool", "grid"})
    ->ArgsProduct({{0, 1}, {1, 0}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
