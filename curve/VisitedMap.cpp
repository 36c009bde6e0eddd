#include "VisitedMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ParameterPairs.h"

namespace {

// Widening of every chord for the marks near it, in cell diagonals.
constexpr double RoundingAllowance = 1e-6;

// Index of the cell of width g starting at a that holds x; -1 below the
// first cell (and for a value that is not a number), at most n + 1 above.
int CellIndex(double x, double a, double g, int n) {
  const double q = (x - a) / g;
  if (!(q >= 0)) return -1;
  if (q >= n + 1) return n + 1;
  return static_cast<int>(std::floor(q));
}

}  // namespace

void TVisitedMap::Reset(const TParameterPair& Corner, const TParameterPair& CellSize, int Cells) {
  Low = Corner;
  G = CellSize;
  Diagonal = Length(G);
  nCells = Cells;
  Pass = 0;
  for (int l = 0; l <= nCells; ++l) std::fill_n(Marks[l].begin(), nCells + 1, TMark{0});
}

TVisitedMap::TCell TVisitedMap::CellOf(const TParameterPair& X) const {
  return {CellIndex(X.u, Low.u, G.u, nCells), CellIndex(X.v, Low.v, G.v, nCells)};
}

TVisitedMap::TCell TVisitedMap::MapCellOf(const TParameterPair& X) const {
  const TCell c = CellOf(X);
  return {std::clamp(c.l, 0, nCells), std::clamp(c.m, 0, nCells)};
}

bool TVisitedMap::IsNewSeedCell(TCell c) const {
  return c.l >= 0 && c.l < nCells && c.m >= 0 && c.m < nCells && Marks[c.l][c.m] == 0;
}

// Calls Visit for every cell that the segment from X0 to X1, widened by
// Width on every side, meets. Column by column: the part of the segment over
// the widened column gives the rows.
template <class TVisit>
void TVisitedMap::ForCellsAlong(const TParameterPair& X0, const TParameterPair& X1, double Width,
                                TVisit Visit) const {
  // In cell units, the left end first.
  TParameterPair p{(X0.u - Low.u) / G.u, (X0.v - Low.v) / G.v};
  TParameterPair q{(X1.u - Low.u) / G.u, (X1.v - Low.v) / G.v};
  if (q.u < p.u) std::swap(p, q);
  const double wu = Width / G.u, wv = Width / G.v;
  const double slope = q.u > p.u ? (q.v - p.v) / (q.u - p.u) : 0;
  const int lastColumn = MapIndex(q.u + wu);
  for (int l = MapIndex(p.u - wu); l <= lastColumn; ++l) {
    const double va = q.u > p.u ? p.v + slope * (std::max(p.u, l - wu) - p.u) : p.v;
    const double vb = q.u > p.u ? p.v + slope * (std::min(q.u, l + 1 + wu) - p.u) : q.v;
    const int lastRow = MapIndex(std::max(va, vb) + wv);
    for (int m = MapIndex(std::min(va, vb) - wv); m <= lastRow; ++m) Visit(TCell{l, m});
  }
}

// The map index of a coordinate in cell units, held within the map.
int TVisitedMap::MapIndex(double x) const {
  if (!(x >= 0)) return 0;
  if (x >= nCells) return nCells;
  return static_cast<int>(x);
}

TVisitedMap::TMet TVisitedMap::MarkSegment(const TParameterPair& R, const TParameterPair& Q) {
  const TCell from = MapCellOf(R);
  TMet met;
  ForCellsAlong(R, Q, 0, [&](TCell c) {
    TMark& mark = Marks[c.l][c.m];
    if (!(mark & TracedMark)) {
      mark |= TracedMark | PassMark();
      return;
    }
    if (c == from) return;
    ((mark >> PassShift) == Pass ? met.OwnPath : met.Traced) = true;
  });
  return met;
}

// The curve leaves the chord by less than a quarter of the chord times the
// sine of the larger angle between chord and tangent (a circular arc by
// about that quarter; a cubic with one tangent along the chord by 0.15 of
// it), so the chord widened by half of that holds it. A straight chord is
// widened a little all the same, so that a point on it which rounding puts in
// the next cell still finds its cell marked; and by one cell at most:
// tangents turned that far mean the step cut across a bend it did not
// follow, and wider marks would hide the seeds of the bend itself.
double TVisitedMap::MarkNear(const TParameterPair& R, const TParameterPair& TR,
                             const TParameterPair& Q, const TParameterPair& TQ) {
  const TParameterPair D = Q - R;
  const double bulge = std::max(std::fabs(Cross(D, TR)), std::fabs(Cross(D, TQ))) / 2;
  const double width = std::clamp(bulge, RoundingAllowance * Diagonal, Diagonal / 2);
  ForCellsAlong(R, Q, width, [&](TCell c) { Marks[c.l][c.m] |= NearMark; });
  return width;
}
