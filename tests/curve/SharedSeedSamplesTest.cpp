// The seed samples and the first Newton steps of the seeds shared out among
// worker threads: the trace reports the same nodes as on the caller's thread
// alone, and a callback that throws ends it with the same failure after the
// same nodes, as if every sample and step had been taken in the search's own
// order.
#include "FImplicitCurveLine.h"
#include "TracerFixture.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// More threads than cores, so that the columns of seed cells end out of order.
constexpr unsigned SharingThreads = 5;

// f or its gradient undefined in a region: the callback throws, naming the
// region.
struct UndefinedRegion {
  std::string Name;
  TParameterPair Low, High;
  bool Holds(const TParameterPair& P) const {
    return P.u > Low.u && P.u < High.u && P.v > Low.v && P.v < High.v;
  }
};

struct Outcome {
  std::vector<TracedNode> Nodes;
  std::string Failure;  // what() of the exception that ended the trace, if any
};

// A trace of curve as the main window runs one, with workers or without.
// AddNode throws once it has taken NodeLimit nodes.
struct Undefined {
  std::vector<UndefinedRegion> Value, Gradient;
};

void ThrowIfUndefined(const std::vector<UndefinedRegion>& regions, const char* what, const TParameterPair& P) {
  for (const UndefinedRegion& region : regions)
    if (region.Holds(P)) throw std::runtime_error(what + (" undefined " + region.Name));
}

Outcome Trace(WorkerPool* workers, const TestCurve& curve, const Undefined& undefined, std::size_t NodeLimit) {
  Outcome outcome;
  const TValueCallback value = [&](double& F, const TParameterPair& P) {
    ThrowIfUndefined(undefined.Value, "f", P);
    F = curve.f(P.u, P.v);
  };
  const TGradientCallback gradient = [&](TParameterPair& Grad, double& F, const TParameterPair& P) {
    ThrowIfUndefined(undefined.Gradient, "gradient", P);
    Grad = curve.Grad(P.u, P.v);
    F = curve.f(P.u, P.v);
  };
  const TNodeCallback addNode = [&](const TParameterPair& P, int Start) {
    if (outcome.Nodes.size() == NodeLimit) throw std::runtime_error("no room for more nodes");
    outcome.Nodes.push_back({P, Start});
  };
  const TraceSettings settings;
  ImplicitCurveLine.Workers = workers;
  try {
    ImplicitCurveLine.TraceCurve(settings.A, settings.B, 0, std::hypot(2.0, 2.0) / 500, 400, 40, 1e-9, addNode,
                                 gradient, value);
  } catch (const std::exception& failure) {
    outcome.Failure = failure.what();
  }
  ImplicitCurveLine.Workers = nullptr;
  return outcome;
}

void ExpectSameNodes(const std::vector<TracedNode>& shared, const std::vector<TracedNode>& alone) {
  ASSERT_EQ(shared.size(), alone.size());
  for (std::size_t k = 0; k < alone.size(); ++k) {
    EXPECT_EQ(shared[k].P.u, alone[k].P.u) << "node " << k;
    EXPECT_EQ(shared[k].P.v, alone[k].P.v) << "node " << k;
    EXPECT_EQ(shared[k].Start, alone[k].Start) << "node " << k;
  }
}

// A circle left of the middle and an oval too thin for the seed cells' own
// samples, which only the search from the extrema of all samples finds.
TestCurve CircleAndThinOval() {
  const TestCurve circle = Circle(-0.4, 0.1, 0.35);
  const double cu = 0.52, cv = -0.31, a = 0.0025, b = 0.01;
  const auto oval = [=](double u, double v) {
    const double x = (u - cu) / a, y = (v - cv) / b;
    return x * x + y * y - 1;
  };
  return {"circle and thin oval",
          [=](double u, double v) { return std::min(circle.f(u, v), oval(u, v)); },
          [=](double u, double v) {
            if (circle.f(u, v) < oval(u, v)) return circle.Grad(u, v);
            return TParameterPair{2 * (u - cu) / (a * a), 2 * (v - cv) / (b * b)};
          }};
}

TEST(SharedSeedSamples, NodesAndFailuresAreThoseOfTheCallersThreadAlone) {
  // Seed cells of 0.05 by 0.05.
  const UndefinedRegion lastCellOfFirstColumn{"in the first column's last cell", {-1.0, 0.95}, {-0.95, 1.0}};
  const UndefinedRegion firstCellOfLastColumn{"in the last column's first cell", {0.95, -1.0}, {1.0, -0.95}};
  // A band right of the circle, between the points at which the residual
  // scale is sampled (u = -0.9, -0.7, ..., 0.9).
  const UndefinedRegion band{"right of the circle", {0.12, -1.0}, {0.28, 1.0}};
  const struct Case {
    const char* what;
    Undefined undefined;
    std::size_t nodeLimit;
    const char* failure;  // the trace's failure, "" for none
    bool nodesBeforeFailure;
  } cases[] = {
      {"f defined everywhere", {}, 100000, "", true},
      {"f undefined in two corners: the first in the search's order counts",
       {{firstCellOfLastColumn, lastCellOfFirstColumn}, {}}, 100000, "f undefined in the first column's last cell",
       false},
      {"f undefined right of the circle: the circle is traced first", {{band}, {}}, 100000,
       "f undefined right of the circle", true},
      {"the gradient undefined right of the circle: the circle is traced first", {{}, {band}}, 100000,
       "gradient undefined right of the circle", true},
      {"the gradient undefined in two corners: the first in the search's order counts",
       {{}, {firstCellOfLastColumn, lastCellOfFirstColumn}}, 100000,
       "gradient undefined in the first column's last cell", false},
      {"the nodes failing while the first branch is traced", {}, 40, "no room for more nodes", true},
  };
  const TestCurve curve = CircleAndThinOval();
  WorkerPool pool(SharingThreads);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome alone = Trace(nullptr, curve, c.undefined, c.nodeLimit);
    const Outcome shared = Trace(&pool, curve, c.undefined, c.nodeLimit);
    EXPECT_EQ(alone.Failure, c.failure);
    EXPECT_EQ(shared.Failure, alone.Failure);
    EXPECT_EQ(alone.Nodes.empty(), !c.nodesBeforeFailure);
    ExpectSameNodes(shared.Nodes, alone.Nodes);
  }
}

}  // namespace
