#include "FImplicitCurveLine.h"
#include "TracerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ostream>
#include <limits>
#include <numbers>

namespace {

// Lemniscate: a figure eight whose two lobes cross at the origin.
TestCurve FigureEight(double a) {
  return {"figure eight",
          [=](double u, double v) {
            const double r2 = u * u + v * v;
            return r2 * r2 - a * a * (u * u - v * v);
          },
          [=](double u, double v) {
            const double r2 = u * u + v * v;
            return TParameterPair{4 * r2 * u - 2 * a * a * u, 4 * r2 * v + 2 * a * a * v};
          }};
}

// A ring whose radius swings seven times round: 0.5 + 0.1 cos 7t.
TestCurve WavyRing() {
  return {"wavy ring",
          [](double u, double v) {
            return std::hypot(u, v) - 0.5 - 0.1 * std::cos(7 * std::atan2(v, u));
          },
          [](double u, double v) {
            const double r = std::hypot(u, v), swing = 0.7 * std::sin(7 * std::atan2(v, u));
            return TParameterPair{u / r - swing * v / (r * r), v / r + swing * u / (r * r)};
          }};
}

struct CircleShape {
  double cu, cv, r;
  TestCurve Curve() const { return Circle(cu, cv, r); }
};

TestCurve TwoCircles(const CircleShape& first, const CircleShape& second) {
  const TestCurve a = first.Curve(), b = second.Curve();
  return {"two circles",
          [=](double u, double v) { return std::min(a.f(u, v), b.f(u, v)); },
          [=](double u, double v) { return a.f(u, v) < b.f(u, v) ? a.Grad(u, v) : b.Grad(u, v); }};
}

// f = ||X - c| - r| - d: zero on the two circles of radius r - d and r + d,
// negative between them.
TestCurve ConcentricCircles(double cu, double cv, double r, double d) {
  return {"concentric circles",
          [=](double u, double v) { return std::fabs(std::hypot(u - cu, v - cv) - r) - d; },
          [=](double u, double v) {
            const double e = std::hypot(u - cu, v - cv);
            const double side = e < r ? -1 : 1;
            return TParameterPair{side * (u - cu) / e, side * (v - cv) / e};
          }};
}

constexpr CircleShape LeftCircle{-0.43, 0.31, 0.3};
constexpr CircleShape RightCircle{0.415, -0.347, 0.34};

struct SeedCell {
  int a, b;
  bool operator==(const SeedCell&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SeedCell& c) {
  return out << "(" << c.a << ", " << c.b << ")";
}

double SeedCellWidth(const TraceSettings& settings, bool alongU) {
  const double size = alongU ? settings.B.u - settings.A.u : settings.B.v - settings.A.v;
  return size / std::min(settings.SeedCells, TImplicitCurveLine::MaxSeedCells);
}

SeedCell SeedCellOf(const TParameterPair& P, const TraceSettings& settings) {
  return {static_cast<int>(std::floor((P.u - settings.A.u) / SeedCellWidth(settings, true))),
          static_cast<int>(std::floor((P.v - settings.A.v) / SeedCellWidth(settings, false)))};
}

// The first seed cell, u-major, that the circle passes through.
SeedCell FirstSeedCellMeeting(const CircleShape& circle, const TraceSettings& settings) {
  const double su = SeedCellWidth(settings, true), sv = SeedCellWidth(settings, false);
  const int n = std::min(settings.SeedCells, TImplicitCurveLine::MaxSeedCells);
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      const double u0 = settings.A.u + a * su, v0 = settings.A.v + b * sv;
      const double nearest = std::hypot(std::clamp(circle.cu, u0, u0 + su) - circle.cu,
                                        std::clamp(circle.cv, v0, v0 + sv) - circle.cv);
      const double farthest =
          std::hypot(std::max(std::fabs(u0 - circle.cu), std::fabs(u0 + su - circle.cu)),
                     std::max(std::fabs(v0 - circle.cv), std::fabs(v0 + sv - circle.cv)));
      if (nearest <= circle.r && circle.r <= farthest) return {a, b};
    }
  }
  return {-1, -1};
}

TestCurve WithoutGradient(TestCurve curve) {
  curve.Name += " (difference gradient)";
  curve.Grad = nullptr;
  return curve;
}

// Points of the ellipse about (cu, cv) with semi-axes a and b.
std::vector<TParameterPair> EllipsePoints(double cu, double cv, double a, double b, int count) {
  std::vector<TParameterPair> points;
  for (int k = 0; k < count; ++k) {
    const double t = 2 * std::numbers::pi * k / count;
    points.push_back({cu + a * std::cos(t), cv + b * std::sin(t)});
  }
  return points;
}

double PieceLength(const Polyline& piece) {
  double length = 0;
  for (size_t i = 1; i < piece.size(); ++i)
    length += std::hypot(piece[i].u - piece[i - 1].u, piece[i].v - piece[i - 1].v);
  return length;
}

std::vector<Polyline> PiecesStartingOn(const CircleShape& circle,
                                       const std::vector<Polyline>& pieces) {
  std::vector<Polyline> on;
  std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(on), [&](const Polyline& piece) {
    const TParameterPair P = piece.front();
    return std::fabs(std::hypot(P.u - circle.cu, P.v - circle.cv) - circle.r) < OnCurveResidual;
  });
  return on;
}

// A closed curve traced from one seed: a first piece round it, then a short
// second piece from the same seed the other way.
void ExpectLoopAndShortPiece(const Polyline& loop, const Polyline& rest, double circumference,
                             const TraceSettings& settings) {
  const double maximumStep =
      10 * std::hypot(settings.B.u - settings.A.u, settings.B.v - settings.A.v) / 500;
  EXPECT_EQ(rest.front().u, loop.front().u);
  EXPECT_EQ(rest.front().v, loop.front().v);
  EXPECT_GT(PieceLength(loop), circumference - 2 * maximumStep);
  EXPECT_LT(PieceLength(loop), circumference + 2 * maximumStep);
  EXPECT_LT(PieceLength(rest), 3 * maximumStep);
}

}  // namespace

// Every component of the curve larger than a seed cell is traced, and nothing
// is traced off the curve: traced polylines and a dense marching-squares
// reference lie within two map cells of each other both ways.
TEST(ImplicitCurveLine, TracedPolylinesFollowTheWholeCurve) {
  const TestCurve curves[] = {
      Circle(0.13, -0.07, 0.5),
      Circle(0.3, 0.4, 0.04),  // high curvature
      Ellipse(0.05, 0.1, 0.8, 0.3),
      Ellipse(-0.1, 0.2, 0.7, 0.06),  // tips with a radius of curvature of a map cell
      FigureEight(0.9),
      Circle(0.5, 0.02, 0.5),  // touches the right edge from inside
      Circle(0.6, 0.6, 0.4),   // touches the right and the upper edge
      WavyRing(),
      TwoCircles(LeftCircle, RightCircle),
      WithoutGradient(Ellipse(0.05, 0.1, 0.8, 0.3)),
      WithoutGradient(FigureEight(0.9)),
  };
  const TraceSettings settings;
  const double cell = MapCellSize(settings);
  for (const TestCurve& curve : curves) {
    const TraceResult trace = RunTrace(curve, settings);
    ASSERT_FALSE(trace.Nodes.empty()) << curve.Name;
    ExpectInsideAndOnCurve(trace, curve, settings);

    const std::vector<TParameterPair> reference = MarchingSquaresPoints(curve, settings, 1000);
    const std::vector<TParameterPair> traced = Densify(trace.Pieces(), cell / 4);
    const auto missed = PointsFartherThan(reference, traced, 2 * cell);
    const auto stray = PointsFartherThan(traced, reference, 2 * cell);
    EXPECT_TRUE(missed.empty()) << curve.Name << ": " << missed.size()
                                << " reference points untraced, first at ("
                                << (missed.empty() ? 0 : missed[0].u) << ", "
                                << (missed.empty() ? 0 : missed[0].v) << ")";
    EXPECT_TRUE(stray.empty()) << curve.Name << ": " << stray.size()
                               << " traced points off the curve, first at ("
                               << (stray.empty() ? 0 : stray[0].u) << ", "
                               << (stray.empty() ? 0 : stray[0].v) << ")";
  }
}

// The start-up surface cut by spheres whose curves leave the rectangle near
// its corners, bend sharply or pass other branches closely: every point of a
// dense marching-squares reference lies within two map cells of the traced
// pieces.
TEST(ImplicitCurveLine, StartUpSurfaceCutsAreTracedWhole) {
  const struct {
    double cu, cv, R;
    const char* what;
  } cases[] = {
      {-0.9, 0.2, 0.6, "pieces that end on the left and lower edges"},
      {0.45, 0.85, 0.8, "pieces that end on the upper edge"},
      {-0.3, -0.35, 0.8, "pieces that end near the lower corners"},
      {0.3, -0.2, 0.8, "a hairpin bend beside the right edge"},
      {0, 0, 1, "hairpin bends"},
      {0.7, -0.6, 0.6, "a first step that cuts across a bend traced from another seed"},
  };
  const TraceSettings settings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TestCurve curve = StartUpSurfaceCut(c.cu, c.cv, c.R);
    ExpectTracedWhole(RunTrace(curve, settings), curve, settings);
  }
}

// A closed curve inside the rectangle: one piece from the first seed cell that
// meets it round the loop, then a short second piece from the same seed the
// other way, and no seed cell on the curve starts anything else.
TEST(ImplicitCurveLine, ClosedCurveIsOneLoopAndAShortSecondPiece) {
  const CircleShape circle{0.13, -0.07, 0.5};
  const TraceSettings settings;
  const TraceResult trace = RunTrace(circle.Curve(), settings);
  const std::vector<Polyline> pieces = trace.Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(SeedCellOf(pieces[0].front(), settings), FirstSeedCellMeeting(circle, settings));
  ExpectLoopAndShortPiece(pieces[0], pieces[1], 2 * std::numbers::pi * circle.r, settings);
}

// Two concentric circles 1.5 map cells apart pass through no common cell:
// each is found and traced whole, as one loop and a short second piece, and
// every point of each lies within a quarter of a map cell of the traced
// pieces.
TEST(ImplicitCurveLine, CirclesCloseTogetherAreBothTracedWhole) {
  const TraceSettings settings;
  const double cell = MapCellSize(settings);
  const double halfGap = 0.75 * cell;
  const CircleShape inner{0.013, -0.021, 0.5 - halfGap}, outer{0.013, -0.021, 0.5 + halfGap};
  const TestCurve curve = ConcentricCircles(0.013, -0.021, 0.5, halfGap);
  const TraceResult trace = RunTrace(curve, settings);
  ExpectInsideAndOnCurve(trace, curve, settings);
  const std::vector<Polyline> pieces = trace.Pieces();
  ASSERT_EQ(pieces.size(), 4u);
  const std::vector<TParameterPair> traced = Densify(pieces, cell / 16);
  for (const CircleShape& circle : {inner, outer}) {
    SCOPED_TRACE(circle.r);
    const auto untraced = PointsFartherThan(
        EllipsePoints(circle.cu, circle.cv, circle.r, circle.r, 2000), traced, cell / 4);
    EXPECT_TRUE(untraced.empty()) << untraced.size() << " points untraced";
    const std::vector<Polyline> on = PiecesStartingOn(circle, pieces);
    ASSERT_EQ(on.size(), 2u);
    ExpectLoopAndShortPiece(on[0], on[1], 2 * std::numbers::pi * circle.r, settings);
  }
}

// One map cell apart the circles share cells where they run across the map's
// diagonals, and a seed there counts as traced; the inner circle is still
// found where they do not, in pieces.
TEST(ImplicitCurveLine, CirclesOneMapCellApartAreBothFound) {
  const TraceSettings settings;
  const double halfGap = 0.5 * MapCellSize(settings);
  const CircleShape inner{0.013, -0.021, 0.5 - halfGap}, outer{0.013, -0.021, 0.5 + halfGap};
  const TraceResult trace = RunTrace(ConcentricCircles(0.013, -0.021, 0.5, halfGap), settings);
  const std::vector<Polyline> pieces = trace.Pieces();
  EXPECT_FALSE(PiecesStartingOn(inner, pieces).empty());
  EXPECT_FALSE(PiecesStartingOn(outer, pieces).empty());
}

// An oval a tenth of a seed cell wide, as a sphere just touching a fold of
// the surface cuts, lies between the seed samples, where |f| only dips; or
// about the middle sample of a seed cell, where the gradient vanishes, so that
// the seed cell's own seed fails, and too far from the samples of the other
// seed cells for theirs. It is found all the same, from the extremum of f
// inside it, and its first piece goes
// round it and closes, although its two sides pass through the same map
// cells: no point of the oval lies farther than a quarter of a map cell from
// that piece.
TEST(ImplicitCurveLine, ThinOvalInsideASeedCellIsTracedRound) {
  const TraceSettings settings;
  const double seedCell = 2.0 / 40, sample = seedCell / 3;
  const double a = seedCell / 20, b = seedCell / 5;  // semi-axes along u and v
  // Sample k of an axis lies at -1 + (k + 1/2) sample; 70 and 49 are the
  // middle samples of seed cells 23 and 16.
  const struct {
    const char* where;
    TParameterPair centre;
  } cases[] = {
      {"between four samples", {-1 + 70 * sample, -1 + 50 * sample}},
      {"about the middle sample of a seed cell", {-1 + 70.5 * sample, -1 + 49.5 * sample}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const TestCurve oval = Ellipse(c.centre.u, c.centre.v, a, b);
    const TraceResult trace = RunTrace(oval, settings);
    ExpectInsideAndOnCurve(trace, oval, settings);
    const std::vector<Polyline> pieces = trace.Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].front().u, pieces[0].front().u);
    EXPECT_EQ(pieces[1].front().v, pieces[0].front().v);
    const double cell = MapCellSize(settings);
    const auto untraced = PointsFartherThan(EllipsePoints(c.centre.u, c.centre.v, a, b, 400),
                                            Densify({pieces[0]}, cell / 16), cell / 4);
    EXPECT_TRUE(untraced.empty()) << untraced.size() << " points of the oval untraced";
  }
}

// The tips of a long thin ellipse turn tighter than the steps along its sides
// (a radius of curvature of 0.075 map cells against steps of several cells):
// where a step fails there, a second round from a shorter step goes on, and
// the first piece goes round the whole ellipse.
TEST(ImplicitCurveLine, TightBendsAreFollowedWithShorterSteps) {
  const TraceSettings settings;
  const double cell = MapCellSize(settings);
  const double cu = 0.031, cv = -0.047, a = 0.6, b = 0.015;
  const TestCurve ellipse = Ellipse(cu, cv, a, b);
  const TraceResult trace = RunTrace(ellipse, settings);
  ExpectInsideAndOnCurve(trace, ellipse, settings);
  const std::vector<Polyline> pieces = trace.Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  const auto untraced = PointsFartherThan(EllipsePoints(cu, cv, a, b, 4000),
                                          Densify({pieces[0]}, cell / 16), cell / 4);
  EXPECT_TRUE(untraced.empty()) << untraced.size() << " points of the ellipse untraced";
}

// Two separate curves: each is traced, as a loop and its short second piece,
// from the first seed cell that meets it.
TEST(ImplicitCurveLine, SeparateCurvesStartAtTheirFirstSeedCells) {
  const TraceSettings settings;
  const TraceResult trace = RunTrace(TwoCircles(LeftCircle, RightCircle), settings);
  const std::vector<Polyline> pieces = trace.Pieces();
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(SeedCellOf(pieces[0].front(), settings), FirstSeedCellMeeting(LeftCircle, settings));
  EXPECT_EQ(SeedCellOf(pieces[2].front(), settings), FirstSeedCellMeeting(RightCircle, settings));
  for (const int first : {0, 2}) {
    EXPECT_EQ(pieces[first + 1].front().u, pieces[first].front().u);
    EXPECT_EQ(pieces[first + 1].front().v, pieces[first].front().v);
  }
}

// A curve crossing the rectangle is traced from its first seed in both
// directions, and each of the two pieces ends on the point where the curve
// meets the edge.
TEST(ImplicitCurveLine, CrossingCurveEndsOnTheEdges) {
  const double rise = std::sqrt(0.6 * 0.6 - 0.2 * 0.2);
  const struct {
    TestCurve Curve;
    TParameterPair End1, End2;
  } cases[] = {
      {Line(1, 0.3, 0.2), {-0.1, 1}, {0.5, -1}},       // through the upper and lower edges
      {Line(0.2, 1, -0.1), {-1, 0.1}, {1, -0.3}},      // through the left and right edges
      {Line(1, -1, 0.05), {1, 0.95}, {-0.95, -1}},     // diagonal
      {Circle(1.2, 0.1, 0.6), {1, 0.1 + rise}, {1, 0.1 - rise}},  // an arc through the right edge
  };
  const TraceSettings settings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Curve.Name);
    const TraceResult trace = RunTrace(c.Curve, settings);
    ExpectInsideAndOnCurve(trace, c.Curve, settings);
    const std::vector<Polyline> pieces = trace.Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].front().u, pieces[0].front().u);
    EXPECT_EQ(pieces[1].front().v, pieces[0].front().v);
    const auto distance = [](const TParameterPair& P, const TParameterPair& Q) {
      return std::hypot(P.u - Q.u, P.v - Q.v);
    };
    const TParameterPair first = pieces[0].back(), second = pieces[1].back();
    const bool inOrder = distance(first, c.End1) < distance(first, c.End2);
    EXPECT_LT(distance(first, inOrder ? c.End1 : c.End2), 1e-9);
    EXPECT_LT(distance(second, inOrder ? c.End2 : c.End1), 1e-9);
  }
}

// Where the curve's point on the edge line cannot be solved for (here the
// gradient vanishes on the edge lines), a pass ends at its last step inside,
// within half a step of the edge.
TEST(ImplicitCurveLine, UnsolvedEdgePointEndsThePassAtItsLastStepInside) {
  const TestCurve arc = Circle(1.2, 0.1, 0.6);  // crosses the right edge twice
  const TestCurve curve{"arc with no gradient on the edge lines", arc.f,
                        [arc](double u, double v) {
                          return std::fabs(u) == 1 ? TParameterPair{0, 0} : arc.Grad(u, v);
                        }};
  const TraceSettings settings;
  const TraceResult trace = RunTrace(curve, settings);
  ExpectInsideAndOnCurve(trace, curve, settings);
  const std::vector<Polyline> pieces = trace.Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  const double maximumStep = 10 * std::hypot(2.0, 2.0) / 500;
  for (const Polyline& piece : pieces) {
    EXPECT_GT(InsideMargin(piece.back(), settings), 0);
    EXPECT_LT(InsideMargin(piece.back(), settings), maximumStep / 2);
  }
}

TEST(ImplicitCurveLine, CurveMissingTheRectangleReportsNothing) {
  const TestCurve curves[] = {
      Circle(5, 5, 1),
      Circle(1.3, 0, 0.295),  // a map cell beyond the right edge
      {"no zero", [](double u, double v) { return u * u + v * v + 1; },
       [](double u, double v) { return TParameterPair{2 * u, 2 * v}; }},
  };
  for (const TestCurve& curve : curves)
    EXPECT_TRUE(RunTrace(curve).Nodes.empty()) << curve.Name;
}

// More seed or map cells than the map holds behave as the most it holds, and
// a second call with the same arguments repeats the first exactly.
TEST(ImplicitCurveLine, CellCountsAreCappedAndTracesRepeat) {
  const TestCurve curve = FigureEight(0.9);
  const TraceResult baseline = RunTrace(curve);
  ASSERT_FALSE(baseline.Nodes.empty());
  const struct {
    int GridCells, SeedCells;
  } cases[] = {{400, 40}, {400, 100}, {1000, 40}, {1000, 100}};
  for (const auto& c : cases) {
    TraceSettings settings;
    settings.GridCells = c.GridCells;
    settings.SeedCells = c.SeedCells;
    const TraceResult trace = RunTrace(curve, settings);
    ASSERT_EQ(trace.Nodes.size(), baseline.Nodes.size()) << c.GridCells << " " << c.SeedCells;
    for (size_t i = 0; i < trace.Nodes.size(); ++i) {
      EXPECT_EQ(trace.Nodes[i].P.u, baseline.Nodes[i].P.u);
      EXPECT_EQ(trace.Nodes[i].P.v, baseline.Nodes[i].P.v);
      EXPECT_EQ(trace.Nodes[i].Start, baseline.Nodes[i].Start);
    }
  }
}

// Callbacks that describe the curve badly give fewer points or none, but the
// trace ends, and whatever it reports lies inside, on the curve.
TEST(ImplicitCurveLine, MisbehavingCallbacksNeverHangOrStray) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const TestCurve circle = Circle(0.1, 0.05, 0.6);
  const auto withValue = [&](const char* name, std::function<double(double, double)> f) {
    return TestCurve{name, std::move(f), circle.Grad};
  };
  const auto withGradient = [&](const char* name,
                                std::function<TParameterPair(double, double)> grad) {
    return TestCurve{name, circle.f, std::move(grad)};
  };
  // Where f is sound on part of the rectangle, that part is still traced.
  const struct {
    TestCurve Curve;
    bool TracesSoundPart;
  } cases[] = {
      {withValue("value NaN everywhere", [](double, double) { return nan; }), false},
      {withValue("value NaN for u > 0",
                 [&](double u, double v) { return u > 0 ? nan : circle.f(u, v); }),
       true},
      {withValue("value infinite for v > 0.2",
                 [&](double u, double v) { return v > 0.2 ? inf : circle.f(u, v); }),
       true},
      {withValue("value -infinite in a band",
                 [&](double u, double v) {
                   return std::fabs(u - 0.3) < 0.05 ? -inf : circle.f(u, v);
                 }),
       true},
      {{"value never set", [](double, double) { return nan; }, nullptr}, false},
      {withGradient("gradient vanishing", [](double, double) { return TParameterPair{0, 0}; }),
       false},
      {withGradient("gradient NaN", [](double, double) { return TParameterPair{nan, nan}; }),
       false},
      {withGradient("gradient NaN for u > 0",
                    [&](double u, double v) {
                      return u > 0 ? TParameterPair{nan, nan} : circle.Grad(u, v);
                    }),
       true},
      {withGradient("gradient infinite", [](double, double) { return TParameterPair{inf, -inf}; }),
       false},
      {withGradient("gradient overflowing the Newton denominator",
                    [](double, double) { return TParameterPair{1e308, 1e308}; }),
       false},
      {withGradient("gradient turned a right angle",
                    [&](double u, double v) {
                      const TParameterPair g = circle.Grad(u, v);
                      return TParameterPair{-g.v, g.u};
                    }),
       false},
      {withGradient("gradient of the wrong sign",
                    [&](double u, double v) {
                      const TParameterPair g = circle.Grad(u, v);
                      return TParameterPair{-g.u, -g.v};
                    }),
       false},
      {withGradient("gradient a thousand times too small",
                    [&](double u, double v) {
                      const TParameterPair g = circle.Grad(u, v);
                      return TParameterPair{g.u / 1000, g.v / 1000};
                    }),
       false},
  };
  const TraceSettings settings;
  for (const auto& c : cases) {
    TraceResult trace;
    EXPECT_NO_THROW(trace = RunTrace(c.Curve, settings)) << c.Curve.Name << " runs away";
    ExpectInsideAndOnCurve(trace, c.Curve, settings);
    for (const TracedNode& node : trace.Nodes)
      EXPECT_LT(std::fabs(circle.f(node.P.u, node.P.v)), OnCurveResidual) << c.Curve.Name;
    if (c.TracesSoundPart) {
      EXPECT_GT(trace.Nodes.size(), 10u) << c.Curve.Name;
    }
  }
}

// Waves a seed cell apart, cut by a sphere: loops of a few map cells lie so
// close to other branches that a step can carry a pass from its own branch
// onto one of them, where it goes round a loop that never brings it back past
// its seed. It ends all the same, and every node lies on the curve.
TEST(ImplicitCurveLine, PassesCarriedOntoASmallLoopEnd) {
  const TestCurve curve = SphereCut(Waves(0.5, 120), {0.01, 0.02}, 0.5);
  TraceSettings settings;
  settings.SuggestFactor = SphereStepFactor(Waves(0.5, 120), {0.01, 0.02});
  TraceResult trace;
  EXPECT_NO_THROW(trace = RunTrace(curve, settings));
  EXPECT_FALSE(trace.Nodes.empty());
  ExpectInsideAndOnCurve(trace, curve, settings);
}

// A seed where the gradient vanishes is reported as a piece of one point.
// The rectangle puts the middle sample of a seed cell exactly on the isolated
// zero of u^2 + v^2.
TEST(ImplicitCurveLine, SeedWithVanishingGradientIsASinglePoint) {
  const TestCurve point{"isolated zero", [](double u, double v) { return u * u + v * v; },
                        [](double u, double v) { return TParameterPair{2 * u, 2 * v}; }};
  TraceSettings settings;
  settings.A = {-0.640625, -0.640625};  // 20.5 seed cells of 1/32 below 0
  settings.B = {0.609375, 0.609375};
  const TraceResult trace = RunTrace(point, settings);
  const std::vector<Polyline> pieces = trace.Pieces();
  const auto origin = std::find_if(pieces.begin(), pieces.end(), [](const Polyline& piece) {
    return piece.front().u == 0 && piece.front().v == 0;
  });
  ASSERT_NE(origin, pieces.end());
  EXPECT_EQ(origin->size(), 1u);
}

// With a minimum spacing the same points are computed but only those farther
// than the spacing along the curve from the last reported one are reported;
// every piece keeps its first and its last point.
TEST(ImplicitCurveLine, MinimumSpacingThinsThePieces) {
  const TestCurve curve = FigureEight(0.9);
  TraceSettings dense, sparse;
  sparse.MinSpacing = 0.15;
  const std::vector<Polyline> all = RunTrace(curve, dense).Pieces();
  const std::vector<Polyline> thinned = RunTrace(curve, sparse).Pieces();
  ASSERT_EQ(thinned.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    const Polyline& full = all[i];
    const Polyline& kept = thinned[i];
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front().u, full.front().u);
    EXPECT_EQ(kept.back().u, full.back().u);
    EXPECT_EQ(kept.back().v, full.back().v);
    // Walk the full piece: every kept point must be one of its points, in
    // order, and the path between kept points longer than the spacing (but
    // for the last stretch).
    size_t j = 0;
    double path = 0;
    for (size_t k = 1; k < kept.size(); ++k) {
      path = 0;
      do {
        ++j;
        ASSERT_LT(j, full.size()) << "piece " << i << " point " << k << " not in the full piece";
        path += std::hypot(full[j].u - full[j - 1].u, full[j].v - full[j - 1].v);
      } while (full[j].u != kept[k].u || full[j].v != kept[k].v);
      if (k + 1 < kept.size()) {
        EXPECT_GT(path, sparse.MinSpacing) << "piece " << i;
      }
    }
    EXPECT_LT(kept.size(), full.size() / 2 + 2);
  }
}

// The owner's factor refuses a step below 0.2 and otherwise scales the next
// step length.
TEST(ImplicitCurveLine, OwnerStepFactorRefusesOrScalesSteps) {
  const TestCurve curve = Circle(0.13, -0.07, 0.5);
  const auto withFactor = [&](double k) {
    TraceSettings settings;
    settings.SuggestFactor = [k](const TParameterPair&, const TParameterPair&) { return k; };
    return RunTrace(curve, settings);
  };
  const TraceResult refused = withFactor(0.1);
  ASSERT_FALSE(refused.Nodes.empty());
  for (const Polyline& piece : refused.Pieces()) EXPECT_EQ(piece.size(), 1u);

  const TraceResult full = withFactor(1);
  const TraceResult halved = withFactor(0.5);
  ExpectInsideAndOnCurve(halved, curve, {});
  EXPECT_GT(halved.Nodes.size(), 6 * full.Nodes.size() / 5);
}
