// The search of the seed cells: the samples of every cell, and from each
// cell's best sample, corrected onto the curve, a branch where no traced
// piece has been.
#include "SeedSearch.h"

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "FImplicitCurveLine.h"
#include "FloatingPointFaults.h"

namespace {

// The samples of a seed cell on each axis, as fractions of its width.
constexpr std::array<double, 3> SampleFractions{1.0 / 6, 1.0 / 2, 5.0 / 6};
constexpr double NoSampleBound = 1e30;
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

}  // namespace

void TSeedSamples::SetUp(const TParameterPair& Low, const TParameterPair& CellSize, int Cells) {
  nCells = Cells;
  for (int j = 0; j <= nCells; ++j) {
    SeedCoordinates[0][j] = Low.u + j * CellSize.u;
    SeedCoordinates[1][j] = Low.v + j * CellSize.v;
  }
  for (int k = 0; k < 3 * nCells; ++k) {
    SampleCoordinates[0][k] = SeedCoordinates[0][k / 3] + SampleFractions[k % 3] * CellSize.u;
    SampleCoordinates[1][k] = SeedCoordinates[1][k / 3] + SampleFractions[k % 3] * CellSize.v;
  }
  SetBorder();
}

void TSeedSamples::SetBorder() {
  const int n = 3 * nCells;
  for (int k = -1; k <= n; ++k) {
    SampleValue(-1, k) = SampleValue(n, k) = NotANumber;
    SampleValue(k, -1) = SampleValue(k, n) = NotANumber;
  }
}

TSampleGrid TSeedSamples::Grid() const {
  const std::size_t n = 3 * nCells;
  return {std::span(SampleCoordinates[0].data(), n), std::span(SampleCoordinates[1].data(), n),
          &SampleValue(0, 0), SampleRow};
}

// Every seed cell's samples and the first Newton step of its seed depend on
// the rectangle alone, so the columns of seed cells are prepared on the
// workers while the search, on the caller's thread, takes each column as soon
// as it is ready. Whether a step is needed depends on the residual
// tolerance, which tracing adapts: the search decides. A column stops at its
// first cell whose sampling failed.
void TImplicitCurveLine::SearchSeedCells() {
  const int n = Seeds.Cells();
  const auto prepareColumn = [&](std::size_t column) {
    const int a = static_cast<int>(column);
    const bool sampled = SampleSeedColumn(a);
    for (int b = 0; b < n; ++b) {
      PrepareSeedCell(a, b, sampled);
      if (Seeds.Cell(a, b).SamplingFailure) return;
    }
  };
  const auto search = [&](const WorkerPool::TAwait& columnReady) {
    for (int a = 0; a < n; ++a) {
      columnReady(a);
      for (int b = 0; b < n; ++b) TraceFromSeedCell(Seeds.Cell(a, b));
    }
  };
  WorkerPool::OrCallerAlone(Workers).RunBeside(n, prepareColumn, search);
}

// The samples of the seed cells of column a, all at once through
// ManyValues. False without it, or when it failed: the cells then sample
// point by point, so that the failure is met at its own cell, with the
// faults the column raised dropped.
bool TImplicitCurveLine::SampleSeedColumn(int a) {
  if (!ManyValues) return false;
  const int n = 3 * Seeds.Cells();
  thread_local std::vector<TParameterPair> points;
  thread_local std::vector<double> values;
  points.clear();
  for (int i = 3 * a; i < 3 * a + 3; ++i)
    for (int j = 0; j < n; ++j) points.push_back(Seeds.SamplePoint(i, j));
  values.assign(points.size(), NotANumber);
  const std::fexcept_t faults = SaveFloatingPointFaults();
  try {
    ManyValues(points, values);
  } catch (...) {
    RestoreFloatingPointFaults(faults);
    return false;
  }
  for (int i = 3 * a, k = 0; i < 3 * a + 3; ++i)
    for (int j = 0; j < n; ++j) Seeds.SampleValue(i, j) = values[k++];
  return true;
}

// The nine samples of seed cell (a, b), kept for the search for loops,
// unless Sampled already; the first with the smallest |f|, and the first
// Newton step from there along the gradient.
void TImplicitCurveLine::PrepareSeedCell(int a, int b, bool Sampled) {
  TSeedCell& cell = Seeds.Cell(a, b);
  cell = {};
  try {
    for (int i = 3 * a; i < 3 * a + 3 && !Sampled; ++i)
      for (int j = 3 * b; j < 3 * b + 3; ++j)
        Seeds.SampleValue(i, j) = Value(Seeds.SamplePoint(i, j));
  } catch (...) {
    cell.SamplingFailure = std::current_exception();
    return;
  }
  double best = NoSampleBound;
  for (int i = 3 * a; i < 3 * a + 3; ++i) {
    for (int j = 3 * b; j < 3 * b + 3; ++j) {
      const double F = Seeds.SampleValue(i, j);
      if (!(std::fabs(F) < best)) continue;
      best = std::fabs(F);
      cell.P = Seeds.SamplePoint(i, j);
      cell.F = F;
      cell.Found = true;
    }
  }
  if (!cell.Found) return;
  try {
    cell.FirstStep = NewtonStep(cell.P, cell.F, true, {});
  } catch (...) {
    cell.FirstStep.Failure = std::current_exception();
  }
}

// The seed of a seed cell, its best sample corrected onto the curve, starts a
// branch where no traced piece has been. A seed that took Newton steps sets
// the step length from their length even when its cell was traced already,
// and a pass from a seed that needed none starts at the step length where the
// last one left it.
void TImplicitCurveLine::TraceFromSeedCell(const TSeedCell& Cell) {
  if (Cell.SamplingFailure) std::rethrow_exception(Cell.SamplingFailure);
  if (!Cell.Found) return;
  const TCorrection seed = CorrectFrom(Cell.P, Cell.F, Cell.P, true, &Cell.FirstStep);
  if (!seed.Accepted) return;
  if (seed.Step) StepLength = *seed.Step;
  TraceIfNew(seed.X);
}
