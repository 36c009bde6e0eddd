// Cuts with known answers that the seed cells cannot see: arcs that only
// touch the rectangle between two samples of its edge, loops between the
// samples, loops inside loops, and the torus cut through its saddles. The
// traced pieces must hold every point of a dense marching-squares reference
// within two map cells, and every node must lie on the curve.
#include "FImplicitCurveLine.h"
#include "TracerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

// On [-1, 1]^2 with 40 seed cells, sample k of an axis lies at
// -1 + (k + 1/2) / 60: -1 + k / 60 lies halfway between two samples.
constexpr double SampleSpacing = 1.0 / 60;
constexpr double BetweenSamples(int k) { return -1 + k * SampleSpacing; }

// Zero on two circles about one centre, of radii Inner and Outer, f < 0
// between them: a loop inside a loop.
TestCurve NestedLoops(double cu, double cv, double Inner, double Outer) {
  return {"nested loops",
          [=](double u, double v) {
            const double r2 = (u - cu) * (u - cu) + (v - cv) * (v - cv);
            return (r2 - Inner * Inner) * (r2 - Outer * Outer);
          },
          [=](double u, double v) {
            const double r2 = (u - cu) * (u - cu) + (v - cv) * (v - cv);
            const double k = 2 * (2 * r2 - Inner * Inner - Outer * Outer);
            return TParameterPair{k * (u - cu), k * (v - cv)};
          }};
}

struct Case {
  const char* what;
  TestCurve Curve;
  TraceSettings Settings;
  int ReferenceCells = 1000;
  // The rectangle the reference covers, when it is more than the traced one.
  std::optional<TraceSettings> Domain = std::nullopt;
};

TraceSettings Square() { return {}; }

// The torus with tube radius 1 about a circle of radius 2, seen from its
// outer equator point (3, 0, 0) at (u, v) = (0, 0): the distance from there
// has a saddle of value 2 at (0, pi) and one of value 4 at (pi, pi). The
// domain is shifted so that both lie inside it.
constexpr TParameterPair TorusLow{-std::numbers::pi / 2, -std::numbers::pi / 2};
constexpr TParameterPair TorusHigh{3 * std::numbers::pi / 2, 3 * std::numbers::pi / 2};

TraceSettings TorusDomain() {
  TraceSettings settings;
  settings.A = TorusLow;
  settings.B = TorusHigh;
  return settings;
}

// The start-up surface as the main window traces it, in the rectangle of
// the grid cells the sphere may meet, against a reference over the whole
// domain.
Case StartUpCut(const char* what, const TParameterPair& Centre, double R) {
  return {what, StartUpSurfaceCut(Centre.u, Centre.v, R),
          SphereWindow(StartUpSurface(), {-1, -1}, {1, 1}, Centre, R, 40), 1000, Square()};
}

// Waves whose cut by the sphere of radius 0.5 about their point at (0.01,
// 0.02) is some hundred loops and arcs, many of them a few seed cells wide.
Case WavesCut(const char* what, double k) {
  TraceSettings settings;
  settings.SuggestFactor = SphereStepFactor(Waves(0.5, k), {0.01, 0.02});
  return {what, SphereCut(Waves(0.5, k), {0.01, 0.02}, 0.5), settings, 2000};
}

Case TorusCut(const char* what, double R) {
  TraceSettings settings = TorusDomain();
  settings.SuggestFactor = SphereStepFactor(Torus(2, 1), {0, 0});
  return {what, SphereCut(Torus(2, 1), {0, 0}, R), settings};
}

}  // namespace

TEST(CompleteTrace, CutsTheSeedCellsCannotSeeAreTracedWhole) {
  const Case cases[] = {
      {"a thin arc whose two ends lie on the upper edge between two samples",
       Ellipse(BetweenSamples(79) + SampleSpacing / 2, 1, 0.006, 0.4), Square()},
      {"a shallow arc that dips in through the right edge between two samples",
       Circle(1.0505, BetweenSamples(45), 0.051), Square()},
      {"a long arc hugging the lower edge within half a map cell",
       Ellipse(0.1, -1.048, 0.5, 0.05), Square(), 2000},
      {"a small loop between the samples of one seed cell",
       Ellipse(BetweenSamples(70), BetweenSamples(50), 0.3 * SampleSpacing, 0.3 * SampleSpacing),
       Square()},
      {"a small loop inside a large one",
       NestedLoops(BetweenSamples(70), BetweenSamples(50), 0.25 * SampleSpacing, 0.4), Square(),
       2000},
      {"a thin loop inside a large one, turned across the samples",
       Product(Circle(0.26779, -0.32629, 0.3), Ellipse(0.26779, -0.32629, 0.00911, 0.00248, 1.0869)),
       Square(), 2000},
      {"a loop smaller than a map cell, which must be left once round",
       Ellipse(0.43633, -0.17189, 0.00367, 0.00125, 1.4930), Square(), 2000},
      {"a small loop touching the lower edge", Circle(BetweenSamples(46), -0.97, 0.03), Square()},
      StartUpCut("the start-up surface's thin arc to the upper edge", {0.3, 0.6}, 0.5),
      StartUpCut("the start-up surface's thin arc across the lower left corner", {-0.3709, -0.2985}, 0.9253),
      StartUpCut("the start-up surface's small loop near the right edge", {0.601, 0.8833}, 0.4864),
      TorusCut("the torus cut through its saddle of distance 2", 2),
      TorusCut("the torus cut just inside its saddle of distance 2", 1.999),
      TorusCut("the torus cut through its saddle of distance 4", 4),
      TorusCut("the torus cut just outside its saddle of distance 4", 4.001),
      WavesCut("dense waves, z = sin(40 u) sin(40 v) / 2, cut about a point of them", 40),
      {"the torus cut through its saddle of distance 2, in the main window's rectangle",
       SphereCut(Torus(2, 1), {0, 0}, 2), SphereWindow(Torus(2, 1), TorusLow, TorusHigh, {0, 0}, 2, 40),
       1000, TorusDomain()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectTracedWhole(RunTrace(c.Curve, c.Settings), c.Curve, c.Settings, c.ReferenceCells,
                      c.Domain ? &*c.Domain : nullptr);
  }
}
