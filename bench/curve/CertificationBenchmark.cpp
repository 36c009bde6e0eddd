// Cost of the certified critical radii: each example surface at its own
// grid, about its own centre, and the surface z = 0.1 sin(20u) sin(20v)
// over [-1, 1]^2 about (0.1, 0.05), whose critical points lie closer
// together than its grid's cells. Peer in the same run: the search from the
// grid's samples alone, which the certified one replaces (certified/grid).
// Counters: the boxes the certification visited, the rows, the places left
// unresolved. Both run with the work shared out among the program's worker
// threads (pool:1, as the window runs) and on the caller's thread alone
// (pool:0). Times are wall-clock times.
#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DistanceCriticalPoints.h"
#include "FormulaSurface.h"
#include "OCFunctDDDoubleSafe.h"
#include "WorkerPool.h"

namespace {

struct TExample {
  std::string Name;
  FormulaSurface Surface;
  TParameterPair Low, High, Centre;
  int Grid;
};

double Number(const std::string& text) {
  double value = 0;
  EvaluateText(text, value);
  return value;
}

// An example file: the three formulas, the rectangle, the grid, the
// parameters' minima, values and maxima, the centre and the radius.
TExample ReadExample(const std::string& name) {
  std::ifstream in(std::string(ORBICUT_EXAMPLES_DIR) + "/" + name + ".oRb");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.size() < 26) throw std::runtime_error("unreadable example " + name);
  const std::vector<double> parameters{Number(lines[12]), Number(lines[15]), Number(lines[18]), Number(lines[21])};
  return {name,
          FormulaSurface({lines[3], lines[4], lines[5]}, parameters),
          {Number(lines[6]), Number(lines[8])},
          {Number(lines[7]), Number(lines[9])},
          {Number(lines[23]), Number(lines[24])},
          static_cast<int>(Number(lines[10]))};
}

const std::vector<TExample>& Examples() {
  static const std::vector<TExample> examples = [] {
    std::vector<TExample> all;
    for (const char* name : {"boy-surface", "catenoid", "chebyshev-surface", "cross-cap", "dini-surface",
                             "enneper-surface", "helicoid", "klein-bottle", "moebius-strip", "roman-surface",
                             "sphere", "torus"})
      all.push_back(ReadExample(name));
    all.push_back({"wiggle", FormulaSurface({"u", "v", "0.1 sin(20u) sin(20v)"}), {-1, -1}, {1, 1}, {0.1, 0.05}, 20});
    return all;
  }();
  return examples;
}

WorkerPool* Pool(const benchmark::State& state) { return state.range(1) ? &WorkerPool::Shared() : nullptr; }

void BM_Certified(benchmark::State& state) {
  const TExample& e = Examples()[state.range(0)];
  const TCriticalRadiiSearch search = e.Surface.Search(e.Low, e.High, e.Centre, e.Grid);
  TCertifiedRadii found;
  for (auto _ : state) benchmark::DoNotOptimize(found = FindCertifiedCriticalRadii(search, Pool(state)));
  state.SetLabel(e.Name);
  state.counters["boxes"] = static_cast<double>(found.BoxesVisited);
  state.counters["rows"] = static_cast<double>(found.Rows.size());
  state.counters["unresolved"] = found.Unresolved;
}

void BM_Grid(benchmark::State& state) {
  const TExample& e = Examples()[state.range(0)];
  const TCriticalRadiiSearch search = e.Surface.Search(e.Low, e.High, e.Centre, e.Grid);
  std::vector<TCriticalRadius> rows;
  for (auto _ : state) benchmark::DoNotOptimize(rows = FindCriticalRadii(search, Pool(state)));
  state.SetLabel(e.Name);
  state.counters["rows"] = static_cast<double>(rows.size());
}

void AllExamples(benchmark::internal::Benchmark* b) {
  b->ArgNames({"example", "pool"})->Unit(benchmark::kMillisecond)->UseRealTime();
  for (int pool : {1, 0})
    for (int k = 0; k < 13; ++k) b->Args({k, pool});
}

}  // namespace

BENCHMARK(BM_Certified)->Apply(AllExamples);
BENCHMARK(BM_Grid)->Apply(AllExamples);
