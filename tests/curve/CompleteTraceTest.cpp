// Cuts with known answers that the seed cells cannot see: arcs that only
// touch the rectangle between two samples of its edge, loops between the
// samples, loops inside loops, and the torus cut through its saddles. The
// traced pieces must hold every point of a dense marching-squares reference
// within two map cells, and every node must lie on the curve. With a proof
// (f's sign on boxes and the extrema of f), so must the pieces that lie
// closer together than the samples of 20 seed cells.
#include "CriticalPoints.h"
#include "FImplicitCurveLine.h"
#include "FormulaSurface.h"
#include "TracerFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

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

namespace {

// z = 0.1 sin(20 u) sin(20 v): as formulas for the proof, and as functions
// for the trace.
const std::array<std::string, 3> WiggleFormulas{"u", "v", "0.1 sin(20u) sin(20v)"};
TestSurface Wiggle() {
  return {[](double u, double v) { return TVector{u, v, 0.1 * std::sin(20 * u) * std::sin(20 * v)}; },
          [](double u, double v) { return TVector{1, 0, 2 * std::cos(20 * u) * std::sin(20 * v)}; },
          [](double u, double v) { return TVector{0, 1, 2 * std::sin(20 * u) * std::cos(20 * v)}; }};
}
constexpr int CoarseGrid = 20;

struct ProvenCase {
  const char* what;
  TestCurve Curve;
  TraceSettings Settings;  // the proof included
  TraceSettings Domain;
  // The searches from samples miss a piece.
  bool SamplesMissAPiece = false;
};

// The wiggle surface's cut as the main window traces it at grid 20, in the
// rectangle of the grid cells the sphere may meet, with the proof it makes:
// the sign of the distance's excess on boxes, and the extrema of the list of
// critical radii, certified complete.
ProvenCase WiggleCut(const char* what, double R) {
  const TParameterPair low{-1, -1}, high{1, 1}, centre{0.1, 0.05};
  TraceSettings settings = SphereWindow(Wiggle(), low, high, centre, R, CoarseGrid);
  settings.SuggestFactor = SphereStepFactor(Wiggle(), centre);
  const TCriticalRadiiSearch search = FormulaSurface(WiggleFormulas).Search(low, high, centre, CoarseGrid);
  const TCertifiedRadii radii = FindCertifiedCriticalRadii(search, nullptr);
  EXPECT_EQ(radii.Unresolved, 0);
  settings.Proof = {OutOfSphereOnBoxes(search.BoxJet, search.Centre, R), ExtremumPlaces(radii.Rows)};
  return {what, SphereCut(Wiggle(), centre, R), settings, Square()};
}

// The line v = 0 and, beside it, a small loop round a narrow dip of f,
// both between two rows of the samples of 20 seed cells (at v = +-1/60):
// no sample is lower than its neighbours near the dip, and each seed near it
// is corrected onto the line. f is typed as a surface's z, so that its boxes
// come from the formulas' interval jets; the dip's bottom, from Newton's
// method on f's gradient, stands for a proven list of its extrema.
ProvenCase LoopInADipBesideALine() {
  constexpr double u0 = 0.1, v0 = 0.01, depth = 0.02, width = 0.004;
  const auto dip = [=](double u, double v) {
    return depth * std::exp(-((u - u0) * (u - u0) + (v - v0) * (v - v0)) / (width * width));
  };
  const TestCurve curve{"a line and a loop round a dip", [=](double u, double v) { return v - dip(u, v); },
                        [=](double u, double v) {
                          const double k = 2 * dip(u, v) / (width * width);
                          return TParameterPair{k * (u - u0), 1 + k * (v - v0)};
                        }};
  const FormulaSurface formula({"u", "v", "v - 0.02 exp(-((u - 0.1)^2 + (v - 0.01)^2)/0.004^2)"});
  const TBoxJetFunction boxes = formula.Search({-1, -1}, {1, 1}, {0, 0}, CoarseGrid).BoxJet;
  const TPlaneFunction f{[curve](const TParameterPair& P) { return curve.f(P.u, P.v); },
                         [curve](const TParameterPair& P) { return curve.Grad(P.u, P.v); }};
  const TCriticalPointFinder finder(f, {-1, -1}, {1, 1}, {width / 4, width / 4});
  const std::optional<TCriticalPoint> bottom = finder.Refine({{u0, v0}, f.Value({u0, v0}), TCriticalKind::Minimum});
  EXPECT_TRUE(bottom && bottom->Value < 0);
  TraceSettings settings;
  settings.SeedCells = CoarseGrid;
  settings.Proof = {[boxes](const interval::TInterval& u, const interval::TInterval& v) -> std::optional<TPlaneBoxJet> {
                      const std::optional<interval::TSurfaceBoxJet> J = boxes(u, v);
                      if (!J) return std::nullopt;
                      return TPlaneBoxJet{J->X.z, J->Xu.z, J->Xv.z};
                    },
                    std::vector<TExtremumPlace>{}};
  if (bottom) settings.Proof.Extrema->push_back({bottom->P, true, false});
  return {"a small loop round a dip beside a line, between two rows of samples", curve, settings, Square(), true};
}

}  // namespace

// Loops closer to another branch, or to a saddle, than the samples of a
// coarse grid: with the proof, the segments start from the extrema of f
// instead of the samples, and their crossings and the edges' are isolated
// by interval arithmetic. The samples alone miss the loop in the dip.
TEST(CompleteTrace, WithAProofTheLoopsBetweenTheSamplesOfACoarseGridAreTracedWhole) {
  const ProvenCase cases[] = {
      LoopInADipBesideALine(),
      WiggleCut("the wiggle surface's one loop at R = 0.200", 0.200),
      WiggleCut("the wiggle surface's two loops at R = 0.224", 0.224),
      WiggleCut("the wiggle surface's loop at R = 0.228", 0.228),
      WiggleCut("the wiggle surface's loops beside the saddle at R = 0.2296", 0.2296),
  };
  for (const ProvenCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectTracedWhole(RunTrace(c.Curve, c.Settings), c.Curve, c.Settings, 2000, &c.Domain);
    if (!c.SamplesMissAPiece) continue;
    TraceSettings sampled = c.Settings;
    sampled.Proof = {};
    const double cell = MapCellSize(sampled);
    EXPECT_FALSE(PointsFartherThan(MarchingSquaresPoints(c.Curve, c.Domain, 2000),
                                   Densify(RunTrace(c.Curve, sampled).Pieces(), cell / 4), 2 * cell)
                     .empty())
        << "the samples alone find every piece: the case proves nothing";
  }
}
