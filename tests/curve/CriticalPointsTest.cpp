// The critical-point finder and the scan along a segment on functions whose
// critical points and zeros are known exactly.
#include "CriticalPoints.h"
#include "SegmentScan.h"
#include "TracerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

// Found by argument lookup where a check prints a kind.
static std::ostream& operator<<(std::ostream& out, TCriticalKind kind) {
  static const char* const names[] = {"minimum", "maximum", "saddle", "edge minimum", "edge maximum", "corner"};
  return out << names[static_cast<int>(kind)];
}

namespace {

constexpr double pi = std::numbers::pi;

TPlaneFunction FromCurve(const TestCurve& curve) {
  return {[=](const TParameterPair& P) { return curve.f(P.u, P.v); },
          [=](const TParameterPair& P) { return curve.Grad(P.u, P.v); }};
}

struct Expected {
  TParameterPair P;
  double Value;
  TCriticalKind Kind;
};

// Each expected point found once, at its place, with its value and kind,
// and nothing else found.
void ExpectPoints(const std::vector<TCriticalPoint>& found, const std::vector<Expected>& expected,
                  double placeTolerance) {
  EXPECT_EQ(found.size(), expected.size());
  for (const Expected& e : expected) {
    const auto count = std::ranges::count_if(found, [&](const TCriticalPoint& p) {
      return std::hypot(p.P.u - e.P.u, p.P.v - e.P.v) < placeTolerance;
    });
    EXPECT_EQ(count, 1) << "(" << e.P.u << ", " << e.P.v << ") " << e.Kind;
    for (const TCriticalPoint& p : found) {
      if (std::hypot(p.P.u - e.P.u, p.P.v - e.P.v) >= placeTolerance) continue;
      EXPECT_NEAR(p.Value, e.Value, 1e-9) << "(" << e.P.u << ", " << e.P.v << ")";
      EXPECT_EQ(p.Kind, e.Kind) << "(" << e.P.u << ", " << e.P.v << ")";
    }
  }
}

// f sampled on an n x n grid of the cells' middles, as the tracer samples.
struct Samples {
  std::vector<double> U, V, Values;
  Samples(const TestCurve& curve, TParameterPair low, TParameterPair high, int n) {
    for (int k = 0; k < n; ++k) {
      U.push_back(low.u + (k + 0.5) * (high.u - low.u) / n);
      V.push_back(low.v + (k + 0.5) * (high.v - low.v) / n);
    }
    for (double u : U)
      for (double v : V) Values.push_back(curve.f(u, v));
  }
  TSampleGrid Grid() const { return {U, V, Values.data(), static_cast<std::ptrdiff_t>(V.size())}; }
};

TestCurve SineProduct() {
  return {"sin u sin v", [](double u, double v) { return std::sin(u) * std::sin(v); },
          [](double u, double v) {
            return TParameterPair{std::cos(u) * std::sin(v), std::sin(u) * std::cos(v)};
          }};
}

// u^3 - 3 u v^2 about (cu, cv): one critical point, whose Hessian vanishes.
TestCurve MonkeySaddle(double cu, double cv) {
  return {"monkey saddle",
          [=](double u, double v) {
            const double x = u - cu, y = v - cv;
            return x * x * x - 3 * x * y * y;
          },
          [=](double u, double v) {
            const double x = u - cu, y = v - cv;
            return TParameterPair{3 * x * x - 3 * y * y, -6 * x * y};
          }};
}

// The distance from (a, b, h) to the plane z = 0 at (u, v, 0).
TestCurve DistanceAbovePlane(double a, double b, double h) {
  return {"distance from above the plane",
          [=](double u, double v) { return std::sqrt((u - a) * (u - a) + (v - b) * (v - b) + h * h); },
          [=](double u, double v) {
            const double d = std::sqrt((u - a) * (u - a) + (v - b) * (v - b) + h * h);
            return TParameterPair{(u - a) / d, (v - b) / d};
          }};
}

}  // namespace

// Interior points from samples 1/120 of the domain apart, as the tracer has
// them: the place to 1e-7, the value to 1e-9, the kind, each point once.
TEST(CriticalPoints, InteriorPointsOfKnownFunctions) {
  // The torus with tube radius 1 about a circle of radius 2 seen from (4, 0,
  // 0): nearest at (3, 0, 0), farthest at (-3, 0, 0), saddles at the inner
  // equator's points (1, 0, 0) and (-1, 0, 0). The domain is shifted so that
  // all four lie inside it. The sphere's centre is not on the torus, so the
  // distance is smooth.
  const TParameterPair torusLow{-pi / 2, -pi / 2}, torusHigh{3 * pi / 2, 3 * pi / 2};
  const TestCurve fromOutside{"torus from (4, 0, 0)",
                              [](double u, double v) {
                                const TVector X = Torus(2, 1).X(u, v);
                                return std::sqrt((X.x - 4) * (X.x - 4) + X.y * X.y + X.z * X.z);
                              },
                              [](double u, double v) {
                                const TestSurface s = Torus(2, 1);
                                const TVector X = s.X(u, v), Xu = s.Xu(u, v), Xv = s.Xv(u, v);
                                const TVector D{X.x - 4, X.y, X.z};
                                const double d = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
                                return TParameterPair{(D.x * Xu.x + D.y * Xu.y + D.z * Xu.z) / d,
                                                      (D.x * Xv.x + D.y * Xv.y + D.z * Xv.z) / d};
                              }};
  const struct {
    TestCurve Curve;
    TParameterPair Low, High;
    std::vector<Expected> Points;
  } cases[] = {
      {SineProduct(),
       {-2, -2},
       {2, 2},
       {{{0, 0}, 0, TCriticalKind::Saddle},
        {{pi / 2, pi / 2}, 1, TCriticalKind::Maximum},
        {{-pi / 2, -pi / 2}, 1, TCriticalKind::Maximum},
        {{pi / 2, -pi / 2}, -1, TCriticalKind::Minimum},
        {{-pi / 2, pi / 2}, -1, TCriticalKind::Minimum}}},
      {fromOutside,
       torusLow,
       torusHigh,
       {{{0, 0}, 1, TCriticalKind::Minimum},
        {{0, pi}, 3, TCriticalKind::Saddle},
        {{pi, pi}, 5, TCriticalKind::Saddle},
        {{pi, 0}, 7, TCriticalKind::Maximum}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Curve.Name);
    const TParameterPair resolution{(c.High.u - c.Low.u) / 120, (c.High.v - c.Low.v) / 120};
    const TCriticalPointFinder finder(FromCurve(c.Curve), c.Low, c.High, resolution);
    const std::vector<TCriticalPoint> found =
        finder.InteriorPoints(Samples(c.Curve, c.Low, c.High, 120).Grid());
    ExpectPoints(found, c.Points, 1e-7);
    for (const TCriticalPoint& p : found) EXPECT_FALSE(p.Degenerate);
  }
}

// A monkey saddle has a Hessian of zero: it is found once, flagged
// degenerate, and told a saddle by the values round it.
TEST(CriticalPoints, DegenerateSaddleIsFoundOnceAndToldByItsRing) {
  const TestCurve curve = MonkeySaddle(0.1234, -0.0567);
  const TParameterPair low{-1, -1}, high{1, 1}, resolution{2.0 / 120, 2.0 / 120};
  const TCriticalPointFinder finder(FromCurve(curve), low, high, resolution);
  const std::vector<TCriticalPoint> found = finder.InteriorPoints(Samples(curve, low, high, 120).Grid());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].P.u, 0.1234, 1e-5);
  EXPECT_NEAR(found[0].P.v, -0.0567, 1e-5);
  EXPECT_EQ(found[0].Kind, TCriticalKind::Saddle);
  EXPECT_TRUE(found[0].Degenerate);
}

// The distance from a point above a plane: along each edge its minimum lies
// at the foot of the perpendicular from the point's shadow, and the corners
// are listed with their values; nothing inside but the minimum below the
// point.
TEST(CriticalPoints, EdgeMinimaAndCornersOfThePlaneSeenFromAbove) {
  const double a = 0.3141, b = 0.7182, h = 0.25;
  const TestCurve curve = DistanceAbovePlane(a, b, h);
  const auto d = [&](double u, double v) { return curve.f(u, v); };
  const TParameterPair low{0, 0}, high{1, 1}, resolution{1.0 / 120, 1.0 / 120};
  const TCriticalPointFinder finder(FromCurve(curve), low, high, resolution);
  std::vector<Expected> boundary{{{0, 0}, d(0, 0), TCriticalKind::Corner},
                                 {{1, 0}, d(1, 0), TCriticalKind::Corner},
                                 {{1, 1}, d(1, 1), TCriticalKind::Corner},
                                 {{0, 1}, d(0, 1), TCriticalKind::Corner},
                                 {{a, 0}, d(a, 0), TCriticalKind::EdgeMinimum},
                                 {{1, b}, d(1, b), TCriticalKind::EdgeMinimum},
                                 {{a, 1}, d(a, 1), TCriticalKind::EdgeMinimum},
                                 {{0, b}, d(0, b), TCriticalKind::EdgeMinimum}};
  ExpectPoints(finder.BoundaryPoints(), boundary, 1e-9);
  std::vector<Expected> all = boundary;
  all.push_back({{a, b}, h, TCriticalKind::Minimum});
  ExpectPoints(finder.AllPoints(), all, 1e-7);
}

// From a minimum's candidate whose own value lies above the level, the way
// down reaches a point below it when the minimum does, and gives none when
// the minimum itself lies above; likewise up from a maximum's.
TEST(CriticalPoints, PointBeyondALevelOnTheWayToAnExtremum) {
  const TestCurve curve = SineProduct();
  const TParameterPair low{-2, -2}, high{2, 2}, resolution{4.0 / 120, 4.0 / 120};
  const TCriticalPointFinder finder(FromCurve(curve), low, high, resolution);
  const struct {
    const char* what;
    TCriticalPoint Candidate;
    double Level;
    bool Found;
  } cases[] = {
      {"down to -1 below -0.99", {{1.5, -1.5}, curve.f(1.5, -1.5), TCriticalKind::Minimum}, -0.99, true},
      {"down to -1, never below -1.01", {{1.5, -1.5}, curve.f(1.5, -1.5), TCriticalKind::Minimum}, -1.01, false},
      {"up to 1 above 0.99", {{1.5, 1.5}, curve.f(1.5, 1.5), TCriticalKind::Maximum}, 0.99, true},
      {"up to 1, never above 1.01", {{1.5, 1.5}, curve.f(1.5, 1.5), TCriticalKind::Maximum}, 1.01, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<TParameterPair> beyond = finder.PointBeyond(c.Candidate, c.Level);
    ASSERT_EQ(beyond.has_value(), c.Found);
    if (!beyond) continue;
    const double f = curve.f(beyond->u, beyond->v);
    EXPECT_TRUE(c.Candidate.Kind == TCriticalKind::Minimum ? f < c.Level : f > c.Level) << f;
  }
}

// Zeros along a segment sampled every 0.1: two zeros between two samples are
// told apart by the turn of f between them, also in the first and the last
// interval, whether the scan solves for every turn or only for those that
// may cross zero; a touch of zero is no sign change; where f is not a number
// there is no zero.
TEST(SegmentScan, ZerosCloserThanTheSamplesAreToldApart) {
  // f(t) = (t - c)^2 - r^2 along u from (0, 0) to (1, 0): zeros at c - r and
  // c + r; and its negation.
  const auto parabola = [](double c, double r, double sign) {
    return TestCurve{"parabola",
                     [=](double u, double) { return sign * ((u - c) * (u - c) - r * r); },
                     [=](double u, double) { return TParameterPair{sign * 2 * (u - c), 0}; }};
  };
  const TestCurve undefined{"not a number beyond 0.5",
                            [](double u, double) { return u > 0.5 ? NAN : u - 0.52; },
                            [](double u, double) { return TParameterPair{u > 0.5 ? NAN : 1, 0}; }};
  const struct {
    const char* what;
    TestCurve Curve;
    std::vector<double> Zeros;
  } cases[] = {
      {"a dip below zero between two samples", parabola(0.4523, 0.02, 1), {0.4323, 0.4723}},
      {"a bump above zero between two samples", parabola(0.4523, 0.02, -1), {0.4323, 0.4723}},
      {"a dip in the first interval", parabola(0.0512, 0.03, 1), {0.0212, 0.0812}},
      {"a dip in the last interval", parabola(0.9488, 0.03, 1), {0.9188, 0.9788}},
      {"a touch of zero", parabola(0.4523, 0, 1), {}},
      {"a zero where f is not a number", undefined, {}},
  };
  for (const auto& c : cases) {
    for (const TTurns turns : {TTurns::All, TTurns::AcrossZero}) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(turns == TTurns::All ? "all turns" : "turns across zero");
      const TSegmentScan scan(FromCurve(c.Curve), {0, 0}, {1, 0}, 10, turns);
      const std::vector<TLinePoint> zeros = scan.Zeros(1e-12);
      ASSERT_EQ(zeros.size(), c.Zeros.size());
      for (std::size_t k = 0; k < zeros.size(); ++k) {
        EXPECT_NEAR(zeros[k].P.u, c.Zeros[k], 1e-10);
        EXPECT_EQ(zeros[k].P.v, 0);
        EXPECT_LE(std::fabs(zeros[k].F), 1e-12);
      }
    }
  }
}
