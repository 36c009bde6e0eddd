// The visited map against plain geometry: the cells a chord or a widened
// chord meets are found by sampling points along and around it, not by the
// map's own walk.
#include "VisitedMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// 7 x 7 cells of size 0.25 x 0.4 over [0.5, 2.25] x [-3, -0.2]: not square,
// not at the origin.
constexpr TParameterPair Low{0.5, -3};
constexpr TParameterPair CellSize{0.25, 0.4};
constexpr int Cells = 7;
constexpr TParameterPair High{Low.u + Cells * CellSize.u, Low.v + Cells * CellSize.v};

TVisitedMap FreshMap() {
  TVisitedMap map;
  map.Reset(Low, CellSize, Cells);
  return map;
}

TParameterPair Along(const TParameterPair& R, const TParameterPair& Q, double t) {
  return {R.u + t * (Q.u - R.u), R.v + t * (Q.v - R.v)};
}

double DistanceToChord(const TParameterPair& P, const TParameterPair& R, const TParameterPair& Q) {
  const double du = Q.u - R.u, dv = Q.v - R.v;
  const double length2 = du * du + dv * dv;
  const double t =
      length2 > 0 ? std::clamp(((P.u - R.u) * du + (P.v - R.v) * dv) / length2, 0.0, 1.0) : 0;
  const TParameterPair N = Along(R, Q, t);
  return std::hypot(P.u - N.u, P.v - N.v);
}

double DistanceToCell(const TParameterPair& P, const TParameterPair& lo, const TParameterPair& hi) {
  return std::hypot(std::max({lo.u - P.u, 0.0, P.u - hi.u}), std::max({lo.v - P.v, 0.0, P.v - hi.v}));
}

// The distance from the chord to cell (l, m): 0 when the chord, clipped to
// the cell, keeps a part; else the least distance between a corner of one
// and the other.
double ChordToCell(const TParameterPair& R, const TParameterPair& Q, int l, int m) {
  const TParameterPair lo{Low.u + l * CellSize.u, Low.v + m * CellSize.v};
  const TParameterPair hi{lo.u + CellSize.u, lo.v + CellSize.v};
  double t0 = 0, t1 = 1;
  const auto clip = [&](double p, double q) {  // keeps t where p t <= q
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    return t0 <= t1;
  };
  const double du = Q.u - R.u, dv = Q.v - R.v;
  if (clip(-du, R.u - lo.u) && clip(du, hi.u - R.u) && clip(-dv, R.v - lo.v) && clip(dv, hi.v - R.v))
    return 0;
  double nearest = std::min(DistanceToCell(R, lo, hi), DistanceToCell(Q, lo, hi));
  for (const TParameterPair& corner : {lo, hi, TParameterPair{lo.u, hi.v}, TParameterPair{hi.u, lo.v}})
    nearest = std::min(nearest, DistanceToChord(corner, R, Q));
  return nearest;
}

struct Chord {
  const char* what;
  TParameterPair R, Q;
};

const Chord Chords[] = {
    {"shallow, rightwards", {0.61, -2.9}, {2.1, -2.2}},
    {"shallow, leftwards", {2.1, -2.2}, {0.61, -2.9}},
    {"steep", {1.3, -2.95}, {1.45, -1.1}},
    {"along u inside one row", {0.55, -2.5}, {2.2, -2.5}},
    {"along v inside one column", {1.9, -2.9}, {1.9, -1.05}},
    {"through a cell corner", {0.75 - 0.2, -2.2 - 0.32}, {0.75 + 0.2, -2.2 + 0.32}},
    {"onto the upper right corner", {1.6, -2.1}, {High.u, High.v}},
    {"inside one cell", {1.05, -2.1}, {1.2, -1.9}},
    {"a point", {1.05, -2.1}, {1.05, -2.1}},
};

}  // namespace

TEST(VisitedMap, CellsHoldTheirLowerEdgesAndThePointsOutsideAreNotSeedCells) {
  const TVisitedMap map = FreshMap();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    TParameterPair P;
    TVisitedMap::TCell cell, mapCell;
    bool seedCell;
  } cases[] = {
      {"the lower corner", Low, {0, 0}, {0, 0}, true},
      {"a lower edge between cells", {Low.u + 3 * CellSize.u, -2.0}, {3, 2}, {3, 2}, true},
      {"the upper corner, in the map's extra cell", High, {Cells, Cells}, {Cells, Cells}, false},
      {"below and left of the rectangle", {Low.u - 0.01, Low.v - 0.01}, {-1, -1}, {0, 0}, false},
      {"far above the rectangle", {10, 10}, {Cells + 1, Cells + 1}, {Cells, Cells}, false},
      {"not a number", {nan, nan}, {-1, -1}, {0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(map.CellOf(c.P), c.cell);
    EXPECT_EQ(map.MapCellOf(c.P), c.mapCell);
    EXPECT_EQ(map.IsNewSeedCell(map.CellOf(c.P)), c.seedCell);
  }
}

TEST(VisitedMap, ChordsMarkEveryCellTheyPassThroughAndNoOther) {
  for (const Chord& chord : Chords) {
    SCOPED_TRACE(chord.what);
    TVisitedMap map = FreshMap();
    map.BeginPass();
    map.MarkSegment(chord.R, chord.Q);
    for (int k = 0; k <= 1000; ++k) {
      const TParameterPair P = Along(chord.R, chord.Q, k / 1000.0);
      EXPECT_TRUE(map.IsMarked(map.MapCellOf(P))) << P.u << ", " << P.v;
    }
    for (int l = 0; l < Cells; ++l)
      for (int m = 0; m < Cells; ++m)
        if (map.IsMarked({l, m})) {
          EXPECT_LT(ChordToCell(chord.R, chord.Q, l, m), 1e-9) << l << ", " << m;
        }
  }
}

// A circular arc from R to Q whose tangent turns by Turn along it, to the
// left of the chord: the tangents at its ends and its points.
struct Arc {
  TParameterPair R, Q;
  double Turn;
  // At alpha from -Turn/2 at R to Turn/2 at Q.
  TParameterPair Tangent(double alpha) const {
    const double c = std::hypot(Q.u - R.u, Q.v - R.v);
    const TParameterPair d{(Q.u - R.u) / c, (Q.v - R.v) / c}, n{-d.v, d.u};
    return {d.u * std::cos(alpha) - n.u * std::sin(alpha), d.v * std::cos(alpha) - n.v * std::sin(alpha)};
  }
  // s from 0 at R to 1 at Q.
  TParameterPair Point(double s) const {
    if (Turn == 0) return Along(R, Q, s);
    const double c = std::hypot(Q.u - R.u, Q.v - R.v);
    const TParameterPair d{(Q.u - R.u) / c, (Q.v - R.v) / c}, n{-d.v, d.u};
    const TParameterPair M = Along(R, Q, 0.5);
    const double alpha = (s - 0.5) * Turn;
    const double rho = c / (2 * std::sin(Turn / 2));
    const double x = rho * std::sin(alpha), y = rho * (std::cos(alpha) - std::cos(Turn / 2));
    return {M.u + x * d.u + y * n.u, M.v + x * d.v + y * n.v};
  }
};

TEST(VisitedMap, MarksNearAChordHoldTheCurveAndEveryPointWithinTheirWidth) {
  const double diagonal = std::hypot(CellSize.u, CellSize.v);
  const double pi = std::acos(-1.0);
  const struct {
    const char* what;
    Arc arc;
    bool clamped;  // widened by half a cell diagonal only
  } cases[] = {
      {"a straight chord", {{0.6, -2.5}, {2.0, -2.45}, 0}, false},
      {"an eighth of a turn", {{0.8, -2.6}, {1.1, -2.55}, pi / 4}, false},
      {"a sixth of a turn over two cells, leftwards", {{1.9, -1.3}, {1.1, -1.6}, pi / 3}, false},
      {"a hairpin inside one cell", {{1.36, -2.1}, {1.36, -2.05}, 5 * pi / 6}, false},
      {"a quarter turn over a long chord", {{0.6, -2.9}, {2.0, -2.9}, pi / 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TVisitedMap map = FreshMap();
    map.BeginPass();
    const Arc& arc = c.arc;
    const double width = map.MarkNear(arc.R, arc.Tangent(-arc.Turn / 2), arc.Q, arc.Tangent(arc.Turn / 2));
    EXPECT_GT(width, 0);
    if (c.clamped) {
      EXPECT_DOUBLE_EQ(width, diagonal / 2);
    }
    if (arc.Turn == 0) {
      EXPECT_LT(width, 1e-5 * diagonal);
    }
    if (!c.clamped) {
      for (int k = 0; k <= 200; ++k) {
        const TParameterPair P = arc.Point(k / 200.0);
        EXPECT_LE(DistanceToChord(P, arc.R, arc.Q), width) << "arc point " << P.u << ", " << P.v;
        EXPECT_TRUE(map.IsMarked(map.MapCellOf(P))) << "arc point " << P.u << ", " << P.v;
      }
    }
    // Points within the width of the chord, on a grid finer than the cells.
    for (double u = Low.u; u < High.u; u += CellSize.u / 17) {
      for (double v = Low.v; v < High.v; v += CellSize.v / 17) {
        if (DistanceToChord({u, v}, arc.R, arc.Q) < width) {
          EXPECT_TRUE(map.IsMarked(map.MapCellOf({u, v}))) << u << ", " << v;
        }
      }
    }
    // Marks near the curve do not count as traced: a later chord meets none.
    map.BeginPass();
    const TVisitedMap::TMet met = map.MarkSegment(arc.R, arc.Q);
    EXPECT_FALSE(met.Traced);
    EXPECT_FALSE(met.OwnPath);
  }
}

TEST(VisitedMap, ChordsTellEarlierPassesFromTheirOwnPath) {
  // The first pass runs along v = -2.2, across the fourth column.
  const TParameterPair west{0.6, -2.2}, east{2.2, -2.2};
  const struct {
    const char* what;
    bool samePass;
    TParameterPair R, Q;
    bool traced, ownPath;
  } cases[] = {
      {"a later pass crossing it", false, {1.3, -2.9}, {1.3, -1.1}, true, false},
      {"a later pass leaving from one of its cells", false, {1.3, -2.2}, {1.3, -1.1}, false, false},
      {"a later pass beside it", false, {0.6, -1.5}, {2.2, -1.5}, false, false},
      {"the same pass coming back across itself", true, {1.3, -2.9}, {1.3, -1.1}, false, true},
      {"the same pass going on from its last cell", true, {2.2, -2.2}, {2.2, -1.1}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TVisitedMap map = FreshMap();
    map.BeginPass();
    map.MarkSegment(west, east);
    if (!c.samePass) map.BeginPass();
    const TVisitedMap::TMet met = map.MarkSegment(c.R, c.Q);
    EXPECT_EQ(met.Traced, c.traced);
    EXPECT_EQ(met.OwnPath, c.ownPath);
  }
}

TEST(VisitedMap, SeedsCountOnlyInCellsNothingMarkedAndResetClearsAll) {
  TVisitedMap map = FreshMap();
  map.BeginPass();
  const TVisitedMap::TCell seed{2, 3}, edge{4, 0};
  map.MarkTraced(seed);
  map.MarkSegment({0.6, -2.9}, {2.2, -2.9});  // along the lowest row
  map.MarkSegment({0.6, High.v}, High);      // along the upper edge
  EXPECT_FALSE(map.IsNewSeedCell(seed));
  EXPECT_FALSE(map.IsNewSeedCell(edge));
  EXPECT_TRUE(map.IsNewSeedCell({2, 4}));
  map.Clear(seed);
  EXPECT_TRUE(map.IsNewSeedCell(seed));
  EXPECT_FALSE(map.IsNewSeedCell(edge));
  map.Reset(Low, CellSize, Cells);
  for (int l = 0; l <= Cells; ++l)
    for (int m = 0; m <= Cells; ++m) EXPECT_FALSE(map.IsMarked({l, m})) << l << ", " << m;
}
