// The critical radii of a sphere cutting a surface, held against answers
// known exactly, against the Euler characteristic of the surface (Morse's
// count) and against the tracer: between two neighbouring listed radii the
// traced curve keeps its number of pieces, and across a listed radius it
// changes, except where the pieces only reconnect.
#include "DistanceCriticalPoints.h"
#include "ParameterPairs.h"
#include "TracerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>
#include <ostream>
#include <vector>

// Found by argument lookup where a check prints a kind.
static std::ostream& operator<<(std::ostream& out, TCriticalRadiusKind kind) {
  static const char* const names[] = {"minimum", "maximum",      "saddle",      "singular",
                                      "corner",  "edge minimum", "edge maximum"};
  return out << names[static_cast<int>(kind)];
}

namespace {

constexpr double pi = std::numbers::pi;
using Kind = TCriticalRadiusKind;

// The unit sphere in longitude u and latitude v: its poles are the edges
// v = -pi/2 and v = pi/2, where X_u vanishes.
TestSurface Sphere() {
  return {[](double u, double v) { return TVector{std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v)}; },
          [](double u, double v) { return TVector{-std::sin(u) * std::cos(v), std::cos(u) * std::cos(v), 0}; },
          [](double u, double v) {
            return TVector{-std::cos(u) * std::sin(v), -std::sin(u) * std::sin(v), std::cos(v)};
          }};
}

TestSurface Plane() {
  return {[](double u, double v) { return TVector{u, v, 0}; }, [](double, double) { return TVector{1, 0, 0}; },
          [](double, double) { return TVector{0, 1, 0}; }};
}

// Hills over the plane: z = 0.3 sin(3u) cos(2v).
TestSurface Hills() {
  return {[](double u, double v) { return TVector{u, v, 0.3 * std::sin(3 * u) * std::cos(2 * v)}; },
          [](double u, double v) { return TVector{1, 0, 0.9 * std::cos(3 * u) * std::cos(2 * v)}; },
          [](double u, double v) { return TVector{0, 1, -0.6 * std::sin(3 * u) * std::sin(2 * v)}; }};
}

// The distance from a point of a surface has a simple minimum there, so a
// degenerate critical point of the distance needs a surface shaped for it:
// X = (1 + m) (u, v, 1) / sqrt(1 + u^2 + v^2) with m = u^3 - 3 u v^2, whose
// distance from the origin is 1 + m, a monkey saddle at (0, 0).
TestSurface MonkeySaddleAroundOrigin() {
  // d/dw of (1 + m) a / w along u (du = 1) or v, a being u, v or 1.
  const auto component = [](double u, double v, double a, double da, bool alongU) {
    const double m = 1 + u * u * u - 3 * u * v * v;
    const double dm = alongU ? 3 * u * u - 3 * v * v : -6 * u * v;
    const double w = std::sqrt(1 + u * u + v * v), dw = (alongU ? u : v) / w;
    return (dm * a + m * da) / w - m * a * dw / (w * w);
  };
  return {[](double u, double v) {
            const double m = 1 + u * u * u - 3 * u * v * v, w = std::sqrt(1 + u * u + v * v);
            return TVector{m * u / w, m * v / w, m / w};
          },
          [=](double u, double v) {
            return TVector{component(u, v, u, 1, true), component(u, v, v, 0, true), component(u, v, 1, 0, true)};
          },
          [=](double u, double v) {
            return TVector{component(u, v, u, 0, false), component(u, v, v, 1, false), component(u, v, 1, 0, false)};
          }};
}

bool OnEdge(const TParameterPair& P, const TParameterPair& low, const TParameterPair& high) {
  return P.u == low.u || P.u == high.u || P.v == low.v || P.v == high.v;
}

bool Interior(Kind kind) { return kind == Kind::Minimum || kind == Kind::Maximum || kind == Kind::Saddle; }

struct ExpectedRow {
  TCriticalRadiusKind Kind;
  TParameterPair UV;
  double Radius;
  bool Degenerate = false;
};

}  // namespace

// Each expected row comes once, at its place, with its radius and kind; the
// radii come in ascending order; and the rows not expected are only those a
// case allows: none, or points of the rectangle's edges (where a periodic
// domain's seam cuts the curve, say).
TEST(CriticalRadii, KnownAnswers) {
  const TestSurface plane = Plane(), startUp = StartUpSurface();
  const double a = 0.3, b = 0.6;
  const double sqrt2 = std::sqrt(2.0);
  const struct {
    const char* Name;
    TCriticalRadiiSearch Search;
    std::vector<ExpectedRow> Rows;
    bool EdgeRowsBesides;
  } cases[] = {
      {"sphere from its point (1, 0, 0): the minimum there, the maximum at the antipode, the poles apart",
       SearchOn(Sphere(), {-pi / 2, -pi / 2}, {3 * pi / 2, pi / 2}, {1, 0, 0}),
       {{Kind::Minimum, {0, 0}, 0},
        {Kind::Maximum, {pi, 0}, 2},
        {Kind::Singular, {0, -pi / 2}, sqrt2},
        {Kind::Singular, {0, pi / 2}, sqrt2}},
       false},
      {"torus R = 2, r = 1 from (3, 0, 0): 0 minimum, 2 and 4 saddles, 6 maximum",
       SearchOn(Torus(2, 1), {-pi / 2, -pi / 2}, {3 * pi / 2, 3 * pi / 2}, {3, 0, 0}),
       {{Kind::Minimum, {0, 0}, 0},
        {Kind::Saddle, {0, pi}, 2},
        {Kind::Saddle, {pi, pi}, 4},
        {Kind::Maximum, {pi, 0}, 6}},
       true},
      {"the same torus on [-pi, pi]^2: the saddle on a seam and the one on the corners named as saddles",
       SearchOn(Torus(2, 1), {-pi, -pi}, {pi, pi}, {3, 0, 0}),
       {{Kind::Minimum, {0, 0}, 0},
        {Kind::Saddle, {0, -pi}, 2},
        {Kind::Saddle, {-pi, -pi}, 4},
        {Kind::Maximum, {-pi, 0}, 6}},
       false},
      {"plane from its point (0.3, 0.6): the minimum, the feet on the edges, the corners by distance",
       SearchOn(plane, {0, 0}, {1, 1}, plane.X(a, b)),
       {{Kind::Minimum, {a, b}, 0},
        {Kind::EdgeMinimum, {0, b}, a},
        {Kind::EdgeMinimum, {a, 1}, 1 - b},
        {Kind::Corner, {0, 1}, std::hypot(a, 1 - b)},
        {Kind::EdgeMinimum, {a, 0}, b},
        {Kind::Corner, {0, 0}, std::hypot(a, b)},
        {Kind::EdgeMinimum, {1, b}, 1 - a},
        {Kind::Corner, {1, 1}, std::hypot(1 - a, 1 - b)},
        {Kind::Corner, {1, 0}, std::hypot(1 - a, b)}},
       false},
      {"a monkey saddle of the distance, found from many candidates, reported once",
       SearchOn(MonkeySaddleAroundOrigin(), {-0.5, -0.5}, {0.5, 0.5}, {0, 0, 0}),
       {{Kind::Saddle, {0, 0}, 1, true}},
       true},
      {"the start-up surface from its point (0, 0): the line v = 0, all of it that point, once and apart",
       SearchOn(startUp, {-1, -1}, {1, 1}, startUp.X(0, 0)),
       {{Kind::Singular, {-1, 0}, 0}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TCriticalRadius> rows = FindCriticalRadii(c.Search, nullptr);
    EXPECT_TRUE(std::ranges::is_sorted(rows, {}, &TCriticalRadius::Radius));
    std::vector<bool> expected(rows.size(), false);
    for (const ExpectedRow& e : c.Rows) {
      SCOPED_TRACE(::testing::Message() << e.Kind << " at (" << e.UV.u << ", " << e.UV.v << ")");
      // By its point in space: one found at several (u, v) comes at one of them.
      const TVector P = c.Search.Point(e.UV);
      const auto at = std::ranges::find_if(rows, [&](const TCriticalRadius& row) { return Distance(row.P, P) < 1e-6; });
      ASSERT_NE(at, rows.end());
      EXPECT_EQ(at->Kind, e.Kind);
      EXPECT_NEAR(at->Radius, e.Radius, 1e-9);
      EXPECT_EQ(at->Degenerate, e.Degenerate);
      EXPECT_NEAR(Distance(at->P, c.Search.Point(at->UV)), 0, 1e-12);
      expected[at - rows.begin()] = true;
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (expected[k]) continue;
      EXPECT_TRUE(c.EdgeRowsBesides) << "unexpected " << rows[k].Kind << " at (" << rows[k].UV.u << ", "
                                     << rows[k].UV.v << ")";
      EXPECT_TRUE(OnEdge(rows[k].UV, c.Search.Low, c.Search.High) && !Interior(rows[k].Kind))
          << rows[k].Kind << " at (" << rows[k].UV.u << ", " << rows[k].UV.v << ")";
    }
  }
}

namespace {

// The Euler characteristic's terms of the interior points: +1 for a minimum
// or a maximum, -1 for a saddle.
int InteriorIndexSum(const std::vector<TCriticalRadius>& rows) {
  int sum = 0;
  for (const TCriticalRadius& row : rows) {
    if (row.Kind == Kind::Minimum || row.Kind == Kind::Maximum) ++sum;
    if (row.Kind == Kind::Saddle) --sum;
  }
  return sum;
}

// The gradient of f = |X - C|^2 / 2 at uv.
TParameterPair DistanceGradient(const TestSurface& surface, const TVector& C, const TParameterPair& uv) {
  const TVector X = surface.X(uv.u, uv.v), Xu = surface.Xu(uv.u, uv.v), Xv = surface.Xv(uv.u, uv.v);
  return {DotOfDifference(X, C, Xu), DotOfDifference(X, C, Xv)};
}

}  // namespace

// Centres at n x n points spread over a rectangle, none on its edges.
std::vector<TParameterPair> CentresOver(const TParameterPair& low, const TParameterPair& high, int n) {
  std::vector<TParameterPair> centres;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      centres.push_back({low.u + (high.u - low.u) * (i + 0.37) / n, low.v + (high.v - low.v) * (j + 0.61) / n});
  return centres;
}

// On a closed surface given on a periodic domain, minima - saddles + maxima
// inside the domain is the Euler characteristic, 0 for the torus and 2 for
// the sphere, from centres all over the surface (on the sphere, away from
// its poles). What else is listed are points of the seam, which the surface
// has twice, once on each side, and where it has no critical point (its
// gradient across the seam does not vanish), so they pair off; and on the
// sphere its poles, apart.
TEST(CriticalRadii, MorseCountOnClosedSurfaces) {
  const struct {
    const char* Name;
    TestSurface Surface;
    TParameterPair Low, High;
    int EulerCharacteristic;
    std::vector<TParameterPair> Centres;
  } cases[] = {
      {"torus", Torus(2, 1), {-pi, -pi}, {pi, pi}, 0, CentresOver({-pi, -pi}, {pi, pi}, 7)},
      {"torus, thin tube", Torus(3, 0.5), {-pi, -pi}, {pi, pi}, 0, CentresOver({-pi, -pi}, {pi, pi}, 5)},
      {"sphere", Sphere(), {-pi, -pi / 2}, {pi, pi / 2}, 2, CentresOver({-pi, -1.3}, {pi, 1.3}, 6)},
  };
  for (const auto& c : cases) {
    for (const TParameterPair& centre : c.Centres) {
      SCOPED_TRACE(::testing::Message() << c.Name << " from its point at (" << centre.u << ", " << centre.v << ")");
      const TVector C = c.Surface.X(centre.u, centre.v);
      const std::vector<TCriticalRadius> rows = FindCriticalRadii(SearchOn(c.Surface, c.Low, c.High, C), nullptr);
      EXPECT_EQ(InteriorIndexSum(rows), c.EulerCharacteristic);
      for (const TCriticalRadius& row : rows) {
        if (Interior(row.Kind)) continue;
        SCOPED_TRACE(::testing::Message() << row.Kind << " at (" << row.UV.u << ", " << row.UV.v << ")");
        EXPECT_TRUE(OnEdge(row.UV, c.Low, c.High));
        if (row.Kind == Kind::Singular) {
          EXPECT_NEAR(std::fabs(row.P.z), 1, 1e-12);  // a pole
        } else {
          EXPECT_GT(Length(DistanceGradient(c.Surface, C, row.UV)), 1e-3);
        }
      }
    }
  }
}

// On a rectangle (a disk, Euler characteristic 1) Morse's count takes in the
// edges: besides minima - saddles + maxima inside, +1 for an edge minimum and
// -1 for an edge maximum where f rises into the rectangle, and +1 for a
// corner that is a minimum of f on the rectangle. Points where f falls into
// the rectangle do not change the sublevel set's shape.
TEST(CriticalRadii, MorseCountOnARectangleWithItsEdgesAndCorners) {
  const struct {
    const char* Name;
    TestSurface Surface;
    std::vector<TParameterPair> Centres;
  } cases[] = {
      {"plane", Plane(), CentresOver({-1, -1}, {1, 1}, 4)},
      {"hills", Hills(), CentresOver({-1, -1}, {1, 1}, 7)},
  };
  const TParameterPair low{-1, -1}, high{1, 1};
  for (const auto& c : cases) {
    for (const TParameterPair& centre : c.Centres) {
      SCOPED_TRACE(::testing::Message() << c.Name << " from its point at (" << centre.u << ", " << centre.v << ")");
      const TVector C = c.Surface.X(centre.u, centre.v);
      const std::vector<TCriticalRadius> rows = FindCriticalRadii(SearchOn(c.Surface, low, high, C), nullptr);
      const auto f = [&](const TParameterPair& P) { return SquaredDistance(c.Surface.X(P.u, P.v), C) / 2; };
      int sum = InteriorIndexSum(rows);
      for (const TCriticalRadius& row : rows) {
        const TParameterPair inward{row.UV.u == low.u ? 1.0 : row.UV.u == high.u ? -1.0 : 0.0,
                                    row.UV.v == low.v ? 1.0 : row.UV.v == high.v ? -1.0 : 0.0};
        if (row.Kind == Kind::Corner) {
          const double h = 1e-4;
          const bool minimum = f(row.UV + TParameterPair{h * inward.u, 0}) > f(row.UV) &&
                               f(row.UV + TParameterPair{0, h * inward.v}) > f(row.UV);
          sum += minimum;
        } else if (row.Kind == Kind::EdgeMinimum || row.Kind == Kind::EdgeMaximum) {
          if (Dot(DistanceGradient(c.Surface, C, row.UV), inward) > 0) sum += row.Kind == Kind::EdgeMinimum ? 1 : -1;
        }
      }
      EXPECT_EQ(sum, 1);
    }
  }
}

namespace {

double DistanceToSegment(const TParameterPair& P, const TParameterPair& A, const TParameterPair& B) {
  const TParameterPair d = B - A;
  const double t = Dot(d, d) > 0 ? std::clamp(Dot(P - A, d) / Dot(d, d), 0.0, 1.0) : 0.0;
  return Length(P - (A + t * d));
}

bool NearPolyline(const TParameterPair& P, const Polyline& line, double tolerance) {
  if (line.size() == 1) return Length(P - line.front()) <= tolerance;
  for (std::size_t k = 1; k < line.size(); ++k)
    if (DistanceToSegment(P, line[k - 1], line[k]) <= tolerance) return true;
  return false;
}

// The connected pieces of the curve: the tracer reports a piece in several
// passes (both ways from a seed, or up to a branch traced before), so passes
// whose end lies on another pass are one piece.
int ConnectedPieces(const std::vector<Polyline>& passes, double tolerance) {
  std::vector<std::size_t> root(passes.size());
  std::iota(root.begin(), root.end(), 0);
  const auto find = [&](std::size_t k) {
    while (root[k] != k) k = root[k] = root[root[k]];
    return k;
  };
  for (std::size_t i = 0; i < passes.size(); ++i)
    for (std::size_t j = 0; j < passes.size(); ++j)
      if (i != j && (NearPolyline(passes[i].front(), passes[j], tolerance) ||
                     NearPolyline(passes[i].back(), passes[j], tolerance)))
        root[find(i)] = find(j);
  int pieces = 0;
  for (std::size_t k = 0; k < passes.size(); ++k) pieces += find(k) == k;
  return pieces;
}

// The pieces of the cut at radius R, traced as the main window traces it.
int PiecesAtRadius(const TestSurface& surface, const TParameterPair& low, const TParameterPair& high,
                   const TParameterPair& centre, double R) {
  TraceSettings settings = SphereWindow(surface, low, high, centre, R, 40);
  if (!(settings.A.u < settings.B.u && settings.A.v < settings.B.v)) return 0;
  settings.SuggestFactor = SphereStepFactor(surface, centre);
  const double step = std::hypot(settings.B.u - settings.A.u, settings.B.v - settings.A.v) / 500;
  return ConnectedPieces(RunTrace(SphereCut(surface, centre, R), settings).Pieces(), 4 * step);
}

}  // namespace

// Every listed radius is a critical value of the cut: traced at a quarter,
// a half and three quarters of the way between two neighbouring listed
// radii (and beyond the last) the curve has the same number of pieces, and
// the number differs on the two sides of a listed radius, except at the
// rows each case names, where the pieces change without their number:
//   plane, row 1 (the foot on the edge u = 0): the loop about the centre
//     opens into one arc;
//   torus, rows 2 and 5 (the saddles, radii 2 and 4): pieces reconnect;
//   torus, row 4 (the corners, one point of the torus): an arc is born at
//     one corner of the rectangle as another vanishes at the opposite one;
//   hills, row 1 (the foot on the edge v = 1): the loop opens into an arc.
TEST(CriticalRadii, PiecesOfTheTracedCurveChangeOnlyAtListedRadii) {
  const struct {
    const char* Name;
    TestSurface Surface;
    TParameterPair Low, High, Centre;
    std::size_t Rows;
    std::vector<std::size_t> Unchanged;
  } cases[] = {
      {"plane", Plane(), {0, 0}, {1, 1}, {0.3, 0.6}, 9, {1}},
      {"torus", Torus(2, 1), {-pi / 2, -pi / 2}, {3 * pi / 2, 3 * pi / 2}, {0, 0}, 9, {2, 4, 5}},
      {"hills", Hills(), {-1, -1}, {1, 1}, {0.3, 0.6}, 9, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TVector C = c.Surface.X(c.Centre.u, c.Centre.v);
    const std::vector<TCriticalRadius> rows = FindCriticalRadii(SearchOn(c.Surface, c.Low, c.High, C), nullptr);
    ASSERT_EQ(rows.size(), c.Rows);
    // Pieces between row k and the next one, and beyond the last one.
    std::vector<int> between;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const double from = rows[k].Radius;
      const double to = k + 1 < rows.size() ? rows[k + 1].Radius : 1.5 * from;
      ASSERT_GT(to - from, 1e-3) << "rows " << k << " and " << k + 1 << " are too close to trace between";
      std::vector<int> counts;
      for (double share : {0.25, 0.5, 0.75})
        counts.push_back(PiecesAtRadius(c.Surface, c.Low, c.High, c.Centre, from + share * (to - from)));
      EXPECT_EQ(counts[0], counts[1]) << "between rows " << k << " and " << k + 1;
      EXPECT_EQ(counts[1], counts[2]) << "between rows " << k << " and " << k + 1;
      between.push_back(counts[1]);
    }
    EXPECT_EQ(between.back(), 0) << "beyond the largest radius the sphere holds the whole surface";
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const int below = k == 0 ? 0 : between[k - 1];
      const bool unchanged = std::ranges::find(c.Unchanged, k) != c.Unchanged.end();
      EXPECT_EQ(below == between[k], unchanged)
          << "row " << k << ", " << rows[k].Kind << " at radius " << rows[k].Radius << ": " << below << " pieces below, "
          << between[k] << " above";
    }
  }
}
