// The critical radii of a sphere about a centre C cutting a parametric
// surface X(u, v) over a rectangle: the critical values of the distance
// d = |X - C|, where the cut changes shape. Inside the rectangle they are the
// minima, maxima and saddles of d, where X - C is normal to the surface;
// along its edges the minima and maxima of d on each edge; and the corners
// at which d rises, or falls, along both edges. A corner where d rises along
// one edge and falls along the other is left out: the curve's end only
// slides round it. A point of an edge or a corner where the surface itself
// has a critical point (on a periodic domain's seam, say) is named by its
// kind on the surface, as a point inside is.
//
// The points are those of f = d^2 / 2, which has the same critical points
// with the same kinds and is smooth also at the centre, where d has the
// point of a cone.
//
// Where the parametrisation itself is singular (X_u x X_v = 0, as at a
// sphere's poles in latitude and longitude, or along a line of (u, v) that
// the surface maps onto one point), d's (u, v)-gradient may vanish without
// the surface having a critical point there: such points are listed apart,
// as Singular. They still mark radii where the curve changes in the
// parameter plane.
//
// Every point of the surface comes once: points found at one (u, v), or at
// different (u, v) that the surface maps onto one point (across a periodic
// domain's seam, along a singular line), make one row. A degenerate point,
// such as a monkey saddle, which several candidates lead to, is one row too,
// flagged Degenerate, its kind read from the values round it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "CertifiedCriticalPoints.h"
#include "FImplicitCurveLine.h"
#include "Vectors.h"
#include "WorkerPool.h"

// A surface point with its partial derivatives in u and in v.
struct TSurfaceJet {
  TVector X, Xu, Xv;
};

// In the order in which one point found in several ways is named.
enum class TCriticalRadiusKind { Minimum, Maximum, Saddle, Singular, Corner, EdgeMinimum, EdgeMaximum };

struct TCriticalRadius {
  TCriticalRadiusKind Kind = TCriticalRadiusKind::Minimum;
  TParameterPair UV;
  TVector P;          // X(UV)
  double Radius = 0;  // |P - C|
  bool Degenerate = false;
  // A place the certified search could not decide: a degenerate point, or,
  // as Curve, a curve of critical points over the (u, v) extent given, all
  // at this radius, minima or maxima across the curve by Kind.
  bool Unresolved = false;
  bool Curve = false;
  TParameterPair ExtentLow{}, ExtentHigh{};
};

struct TCriticalRadiiSearch {
  // The surface point, and the point with its derivatives, which cost more.
  // Either may throw: a point that cannot be evaluated counts as not a
  // number.
  std::function<TVector(const TParameterPair& P)> Point;
  std::function<TSurfaceJet(const TParameterPair& P)> Jet;
  TVector Centre;
  TParameterPair Low, High;
  // The points are searched from the vertices of a grid of CellsU x CellsV
  // cells over the rectangle: points closer together than a cell may be
  // found as one.
  int CellsU = 0, CellsV = 0;
  // The surface point at grid vertex (i, j), at (Low.u + i (High.u - Low.u)
  // / CellsU, Low.v + j (High.v - Low.v) / CellsV), when the caller has the
  // grid at hand; empty, the grid is sampled through Point.
  std::function<TVector(int i, int j)> GridPoint;
  // The surface on a box of (u, v), for the certified search.
  TBoxJetFunction BoxJet;
  TCertificationCap Cap;
};

// The critical radii in ascending order; a radius that rounding alone keeps
// from 0, the centre's own, is 0. With workers, Point, Jet and GridPoint are
// called on their threads at once. The floating-point status flags are left
// as they were.
std::vector<TCriticalRadius> FindCriticalRadii(const TCriticalRadiiSearch& Search, WorkerPool* Workers);

// The critical point that From, a critical point of a neighbouring surface
// or centre (a member of a family next to this one), has moved to: inside
// the rectangle the one Newton's method on the gradient of the distance
// leads to from From's place, whatever From's kind, so that a point that
// has vanished leads nowhere rather than downhill to another one; on an
// edge the nearest extremum along it, within four cells; a corner stays,
// while it is one. None when the walk leaves the rectangle or does not
// settle, or the point cannot be evaluated. The caller tells whether the
// point reached is still From's. Diagonal is that of the box of the
// surface's points, which tells how much of a change of the distance is
// rounding, as in FindCriticalRadii.
std::optional<TCriticalRadius> FollowCriticalRadius(const TCriticalRadiiSearch& Search, const TCriticalRadius& From,
                                                    double Diagonal);

// The list proven by interval arithmetic (Search.BoxJet is needed): the
// grid only sizes the checks that tell rounding from change. Places left
// undecided (at the subdivision limit, or by the work cap) are rows flagged
// Unresolved, or, where the cap left them, only counted; a singular place of
// the parametrisation is a row of its kind and counts as decided.
struct TCertifiedRadii {
  std::vector<TCriticalRadius> Rows;
  int Unresolved = 0;
  bool Capped = false;
  std::size_t BoxesVisited = 0;
};
TCertifiedRadii FindCertifiedCriticalRadii(const TCriticalRadiiSearch& Search, WorkerPool* Workers);

// The places of the rows' minima and maxima and of their points of unsure
// kind (degenerate, or singular points of the parametrisation): where the
// distance may have a local extremum, which a closed piece of a cut may
// surround. Saddles and the points of the edges are left out.
std::vector<TExtremumPlace> ExtremumPlaces(const std::vector<TCriticalRadius>& Rows);
