// The critical radii proven by interval arithmetic: the rows that grids
// miss (critical points closer together than a cell, special points
// between vertices, an edge minimum beside a corner) are there at every
// grid, the list is the same whatever the grid, and what the search cannot
// decide is said: a curve of critical points is one row per curve, flagged,
// and a search stopped by its work cap says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "DistanceCriticalPoints.h"
#include "FormulaSurface.h"

namespace {

constexpr double pi = std::numbers::pi;
using Kind = TCriticalRadiusKind;

struct ExpectedRow {
  TCriticalRadiusKind RowKind;
  double Radius;
  double Tolerance = 5e-7;  // the digits the radius is given to
};

struct Case {
  const char* Name;
  FormulaSurface Surface;
  TParameterPair Low, High, CentreUV;
  std::vector<ExpectedRow> Present;
  std::vector<double> Absent;  // radii a grid lists that are no critical radii
};

FormulaSurface Torus() { return {{"(p + q cos(v)) cos(u)", "(p + q cos(v)) sin(u)", "q sin(v)"}, {2, 1}}; }

std::vector<Case> Cases() {
  return {
      {"z = 0.1 sin(20u) sin(20v): saddles and maxima closer than a cell, and pairs of edge extrema",
       FormulaSurface({"u", "v", "0.1 sin(20u) sin(20v)"}),
       {-1, -1},
       {1, 1},
       {0.1, 0.05},
       {{Kind::Minimum, 0},
        {Kind::Saddle, 0.2222247},
        {Kind::Maximum, 0.2260969},
        {Kind::Saddle, 0.2295885},
        {Kind::Maximum, 0.2318982},
        {Kind::EdgeMinimum, 0.926044},
        {Kind::EdgeMaximum, 0.926390},
        {Kind::EdgeMinimum, 0.976085},
        {Kind::EdgeMaximum, 0.976231}},
       {}},
      {"the Roman surface: its centre, and the global maximum at a pinch point",
       FormulaSurface({"sin(2u) cos(v)^2", "sin(u) sin(2v)", "cos(u) sin(2v)"}),
       {0, -pi / 2},
       {pi, pi / 2},
       {pi / 4, 0},
       {{Kind::Singular, 0}, {Kind::Singular, 2}},
       {}},
      {"Boy's surface: the saddle within a cell of its maximum",
       FormulaSurface({"(sqrt(2) cos(v)^2 cos(2u) + cos(u) sin(2v)) / (2 - sqrt(2) sin(3u) sin(2v))",
                       "(sqrt(2) cos(v)^2 sin(2u) - sin(u) sin(2v)) / (2 - sqrt(2) sin(3u) sin(2v))",
                       "3 cos(v)^2 / (2 - sqrt(2) sin(3u) sin(2v))"}),
       {-pi / 2, 0},
       {pi / 2, pi},
       {0, 0},
       {{Kind::Saddle, 1.698533}, {Kind::Maximum, 1.699472}},
       {}},
      {"Dini's surface: a singular radius, a minimum, and the edge minimum beside a corner",
       FormulaSurface({"p cos(u) sin(v)", "p sin(u) sin(v)", "p (cos(v) + ln(tan(v/2))) + q u"}, {1, 0.2}),
       {0, 0.1},
       {4 * pi, 2},
       {pi, 1.5},
       {{Kind::Singular, 0.0025077}, {Kind::Minimum, 1.232172}, {Kind::EdgeMinimum, 1.103310238, 1e-9}},
       {1.103319237}},
      {"the cross-cap: its edge v = -pi/2, all of it the origin, is a singular point",
       FormulaSurface({"sin(u) sin(2v)/2", "sin(2u) cos(v)^2", "cos(2u) cos(v)^2"}),
       {0, -pi / 2},
       {pi, pi / 2},
       {pi / 4, pi / 4},
       {{Kind::Singular, std::sqrt(0.375)}},
       {}},
      {"the torus from its outer point: the known answers, the saddles on a seam and on the corners",
       Torus(),
       {-pi, -pi},
       {pi, pi},
       {0, 0},
       {{Kind::Minimum, 0, 1e-9}, {Kind::Saddle, 2, 1e-9}, {Kind::Saddle, 4, 1e-9}, {Kind::Maximum, 6, 1e-9}},
       {}},
  };
}

bool Has(const std::vector<TCriticalRadius>& rows, Kind kind, double radius, double tolerance) {
  return std::ranges::any_of(rows, [&](const TCriticalRadius& row) {
    return row.Kind == kind && std::fabs(row.Radius - radius) <= tolerance * std::max(1.0, radius);
  });
}

}  // namespace

TEST(CertifiedCriticalRadii, EveryGridGivesOneListHoldingTheRowsGridsMiss) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.Name);
    std::vector<TCriticalRadius> first;
    for (int grid : {20, 21, 40, 41, 127}) {
      SCOPED_TRACE(::testing::Message() << "grid " << grid);
      const TCertifiedRadii found = FindCertifiedCriticalRadii(c.Surface.Search(c.Low, c.High, c.CentreUV, grid), nullptr);
      EXPECT_EQ(found.Unresolved, 0);
      EXPECT_FALSE(found.Capped);
      EXPECT_TRUE(std::ranges::is_sorted(found.Rows, {}, &TCriticalRadius::Radius));
      for (const ExpectedRow& e : c.Present)
        EXPECT_TRUE(Has(found.Rows, e.RowKind, e.Radius, e.Tolerance))
            << "kind " << static_cast<int>(e.RowKind) << " at radius " << e.Radius;
      for (double r : c.Absent)
        EXPECT_FALSE(std::ranges::any_of(found.Rows, [&](const TCriticalRadius& row) { return std::fabs(row.Radius - r) < 1e-9; }))
            << "radius " << r;
      if (first.empty()) {
        first = found.Rows;
        continue;
      }
      ASSERT_EQ(found.Rows.size(), first.size());
      for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(found.Rows[k].Kind, first[k].Kind) << "row " << k;
        EXPECT_NEAR(found.Rows[k].Radius, first[k].Radius, 1e-9 * std::max(1.0, first[k].Radius)) << "row " << k;
      }
    }
  }
}

// z = (u^2 + v^2) - 0.1 (u^2 + v^2)^2 from the origin: d has a circle of
// maxima inside the rectangle, and a circle of minima that the rectangle's
// edges cut into four arcs. Each is one row flagged as a curve, all along it
// at its radius, and none of them counts as decided.
TEST(CertifiedCriticalRadii, ACurveOfCriticalPointsIsOneRowSaidUnresolved) {
  const FormulaSurface ring({"u", "v", "(u^2 + v^2) - 0.1 (u^2 + v^2)^2"});
  for (int grid : {20, 127}) {
    SCOPED_TRACE(::testing::Message() << "grid " << grid);
    const TCertifiedRadii found = FindCertifiedCriticalRadii(ring.Search({-3, -3}, {3, 3}, {0, 0}, grid), nullptr);
    std::vector<TCriticalRadius> curves;
    std::ranges::copy_if(found.Rows, std::back_inserter(curves), &TCriticalRadius::Curve);
    ASSERT_EQ(curves.size(), 5u);
    EXPECT_EQ(found.Unresolved, 5);
    for (const TCriticalRadius& row : curves) {
      EXPECT_TRUE(row.Unresolved);
      const bool maxima = row.Kind == Kind::Maximum;
      EXPECT_NEAR(row.Radius, maxima ? 3.4294187 : 3.1173828, 1e-6);
      const double reach = std::max({-row.ExtentLow.u, row.ExtentHigh.u, -row.ExtentLow.v, row.ExtentHigh.v});
      // The circle of maxima reaches round the centre; an arc of minima
      // stays in its quarter.
      if (maxima) {
        EXPECT_NEAR(std::min({-row.ExtentLow.u, row.ExtentHigh.u, -row.ExtentLow.v, row.ExtentHigh.v}), 2.4587, 0.01);
      }
      EXPECT_LE(reach, 3.0);
    }
    EXPECT_EQ(std::ranges::count(curves, Kind::Maximum, &TCriticalRadius::Kind), 1);
    // Nothing else lies on the circles: the rest are the centre, the edges
    // and the corners.
    for (const TCriticalRadius& row : found.Rows) {
      if (!row.Curve && (row.Kind == Kind::Saddle || row.Kind == Kind::Maximum)) ADD_FAILURE() << row.Radius;
    }
  }
}

// The torus over [-1e6, 1e6]^2 folds millions of periods into every box: the
// search ends at its cap and says that it did, with the place it left.
TEST(CertifiedCriticalRadii, TheWorkCapEndsTheSearchAndSaysSo) {
  TCriticalRadiiSearch search = Torus().Search({-1e6, -1e6}, {1e6, 1e6}, {0, 0}, 60);
  search.Cap.Boxes = 20000;
  const TCertifiedRadii found = FindCertifiedCriticalRadii(search, nullptr);
  EXPECT_TRUE(found.Capped);
  EXPECT_GE(found.Unresolved, 1);
  EXPECT_LE(found.BoxesVisited, search.Cap.Boxes);
}
