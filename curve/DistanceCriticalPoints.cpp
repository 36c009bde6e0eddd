#include "DistanceCriticalPoints.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

#include "CriticalPoints.h"
#include "FloatingPointFaults.h"
#include "ParameterPairs.h"
#include "SegmentScan.h"

namespace {

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// Surface points closer than this part of the grid's box diagonal are one.
constexpr double SamePlaceRatio = 1e-7;
// Along an edge f is compared with its value this part of the resolution
// away, at a corner to tell whether it rises or falls from there, at an
// extremum to tell it from rounding where f is constant along the edge.
constexpr double EdgeStepRatio = 1.0 / 4;
// Changes of f up to this part of the grid's box diagonal times the larger of
// that diagonal and the centre's distance from the origin are rounding: the
// surface's points carry rounding errors of about that size, which a level
// curve running along an edge (a sphere's pole, a meridian equidistant from
// the centre) would turn into extrema.
constexpr double FlatRatio = 1e-12;
// A point of an edge is followed along it this many cells either way, from
// samples a quarter of a cell apart.
constexpr double FollowedCells = 4;
constexpr int FollowedIntervals = 32;
// A place of the certified search wider than this many of its smallest
// boxes is a curve of critical points.
constexpr double CurveBoxes = 8;
// Certified points closer than this part of a smallest box are one.
constexpr double CertifiedSameRatio = 1.0 / 16;

// The surface's points and f at the grid's vertices, and the diagonal of
// their box.
struct TGridSamples {
  std::vector<double> U, V, F;
  double Diagonal = 0;
  TSampleGrid Grid() const { return {U, V, F.data(), static_cast<std::ptrdiff_t>(V.size())}; }
};

// Evenly from Low to High in Cells steps, High itself at the end.
std::vector<double> GridCoordinates(double Low, double High, int Cells) {
  std::vector<double> x(Cells + 1);
  for (int k = 0; k <= Cells; ++k) x[k] = k == Cells ? High : Low + (High - Low) * k / Cells;
  return x;
}

bool Finite(const TVector& X) { return std::isfinite(X.x) && std::isfinite(X.y) && std::isfinite(X.z); }

class TDistanceSearch {
 public:
  TDistanceSearch(const TCriticalRadiiSearch& Search, WorkerPool& Workers)
      : Search(Search), Workers(Workers),
        Resolution{(Search.High.u - Search.Low.u) / Search.CellsU, (Search.High.v - Search.Low.v) / Search.CellsV},
        f(HalfSquaredDistance()), Finder(f, Search.Low, Search.High, Resolution) {}

  std::vector<TCriticalRadius> Radii();
  std::optional<TCriticalRadius> Follow(const TCriticalRadius& From, double Diagonal);
  TCertifiedRadii CertifiedRadii();

 private:
  TPlaneFunction HalfSquaredDistance() const;
  std::optional<TSurfaceJet> Jet(const TParameterPair& P) const;
  TVector Point(const TParameterPair& P) const;
  TGridSamples Sample() const;
  // Certified points come decided: no sampled checks of edges and corners.
  std::optional<TCriticalRadius> Row(const TCriticalPoint& Found, bool Certified) const;
  std::optional<TCriticalRadius> PlaceRow(const TUnresolvedPlace& Place) const;
  TParameterPair SmallestBox() const;
  TParameterPair OntoTouchedEdge(const TParameterPair& P, const TUnresolvedPlace& Place) const;
  TCriticalPoint OnTheSurface(const TCriticalPoint& Found) const;
  bool FlatAlongEdge(const TParameterPair& P, double F) const;
  bool ExtremalCorner(const TParameterPair& Q, double F) const;
  // Rows at one surface point, or at (u, v) that Same holds for, are one.
  std::vector<TCriticalRadius> Distinct(std::vector<TCriticalRadius> Rows, double Diagonal,
                                        const std::function<bool(const TParameterPair&, const TParameterPair&)>& Same) const;

  const TCriticalRadiiSearch& Search;
  WorkerPool& Workers;
  TParameterPair Resolution;
  TPlaneFunction f;
  TCriticalPointFinder Finder;
  // What rounding may change f by, once the grid is sampled.
  double Flat = 0;
};

// f = |X - C|^2 / 2, with its gradient ((X - C).X_u, (X - C).X_v); not a
// number where the surface cannot be evaluated.
TPlaneFunction TDistanceSearch::HalfSquaredDistance() const {
  return {[this](const TParameterPair& P) { return SquaredDistance(Point(P), Search.Centre) / 2; },
          [this](const TParameterPair& P) {
            const std::optional<TSurfaceJet> J = Jet(P);
            if (!J) return TParameterPair{NotANumber, NotANumber};
            return TParameterPair{DotOfDifference(J->X, Search.Centre, J->Xu),
                                  DotOfDifference(J->X, Search.Centre, J->Xv)};
          }};
}

std::optional<TSurfaceJet> TDistanceSearch::Jet(const TParameterPair& P) const {
  try {
    return Search.Jet(P);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

TVector TDistanceSearch::Point(const TParameterPair& P) const {
  try {
    return Search.Point(P);
  } catch (const std::exception&) {
    return {NotANumber, NotANumber, NotANumber};
  }
}

TGridSamples TDistanceSearch::Sample() const {
  TGridSamples samples;
  samples.U = GridCoordinates(Search.Low.u, Search.High.u, Search.CellsU);
  samples.V = GridCoordinates(Search.Low.v, Search.High.v, Search.CellsV);
  const std::size_t rows = samples.V.size();
  std::vector<TVector> points(samples.U.size() * rows);
  Workers.Run(samples.U.size(), [&](std::size_t i) {
    for (std::size_t j = 0; j < rows; ++j) {
      points[i * rows + j] = Search.GridPoint ? Search.GridPoint(static_cast<int>(i), static_cast<int>(j))
                                              : Point({samples.U[i], samples.V[j]});
    }
  });
  samples.F.reserve(points.size());
  TVector low{Infinity, Infinity, Infinity}, high{-Infinity, -Infinity, -Infinity};
  for (const TVector& X : points) {
    samples.F.push_back(SquaredDistance(X, Search.Centre) / 2);
    if (!Finite(X)) continue;
    low = {std::min(low.x, X.x), std::min(low.y, X.y), std::min(low.z, X.z)};
    high = {std::max(high.x, X.x), std::max(high.y, X.y), std::max(high.z, X.z)};
  }
  if (low.x <= high.x) samples.Diagonal = Distance(low, high);
  return samples;
}

// The candidates are refined on the workers' threads while the caller's
// thread scans the edges.
std::vector<TCriticalRadius> TDistanceSearch::Radii() {
  const TGridSamples samples = Sample();
  Flat = FlatRatio * samples.Diagonal * std::max(samples.Diagonal, Norm(Search.Centre));
  const std::vector<TCriticalPoint> candidates = Finder.Candidates(samples.Grid(), true);
  std::vector<std::optional<TCriticalPoint>> refined(candidates.size());
  std::vector<TCriticalPoint> boundary;
  Workers.RunBeside(
      candidates.size(), [&](std::size_t k) { refined[k] = Finder.Refine(candidates[k]); },
      [&](const WorkerPool::TAwait&) { boundary = Finder.BoundaryPoints(); });

  std::vector<TCriticalRadius> rows;
  for (const std::optional<TCriticalPoint>& point : refined)
    if (point)
      if (std::optional<TCriticalRadius> row = Row(*point, false)) rows.push_back(*row);
  for (const TCriticalPoint& point : boundary)
    if (std::optional<TCriticalRadius> row = Row(point, false)) rows.push_back(*row);
  return Distinct(std::move(rows), samples.Diagonal,
                  [this](const TParameterPair& P, const TParameterPair& Q) { return Finder.SamePoint(P, Q); });
}

// The grid's samples give only the size of the surface, which sets what
// rounding is.
TCertifiedRadii TDistanceSearch::CertifiedRadii() {
  const TGridSamples samples = Sample();
  Flat = FlatRatio * samples.Diagonal * std::max(samples.Diagonal, Norm(Search.Centre));
  const TCertifiedPoints found =
      CertifyCriticalPoints({Search.BoxJet, Search.Centre, Search.Low, Search.High, Flat, Search.Cap}, Workers);
  TCertifiedRadii result{{}, 0, found.Capped, found.BoxesVisited};
  std::vector<TCriticalRadius> rows;
  for (TCriticalPoint point : found.Points) {
    point.Value = f.Value(point.P);
    if (std::optional<TCriticalRadius> row = Row(point, true)) rows.push_back(*row);
  }
  for (const TUnresolvedPlace& place : found.Places) {
    const std::optional<TCriticalRadius> row = PlaceRow(place);
    if (!row || row->Kind != TCriticalRadiusKind::Singular) ++result.Unresolved;
    if (row) rows.push_back(*row);
  }
  const TParameterPair same = CertifiedSameRatio * SmallestBox();
  result.Rows = Distinct(std::move(rows), samples.Diagonal, [same](const TParameterPair& P, const TParameterPair& Q) {
    return std::fabs(P.u - Q.u) <= same.u && std::fabs(P.v - Q.v) <= same.v;
  });
  return result;
}

TParameterPair TDistanceSearch::OntoTouchedEdge(const TParameterPair& P, const TUnresolvedPlace& Place) const {
  TParameterPair Q = P;
  if (Place.Low.u <= Search.Low.u) Q.u = Search.Low.u;
  if (Place.High.u >= Search.High.u) Q.u = Search.High.u;
  if (Place.Low.v <= Search.Low.v) Q.v = Search.Low.v;
  if (Place.High.v >= Search.High.v) Q.v = Search.High.v;
  return Q;
}

TParameterPair TDistanceSearch::SmallestBox() const {
  return {std::ldexp(Search.High.u - Search.Low.u, -CertificationLimitLevel),
          std::ldexp(Search.High.v - Search.Low.v, -CertificationLimitLevel)};
}

// The row of a place the certified search left: at the point Newton's
// method leads to from its middle while that stays in it. A singular place
// is a singular point; a long one, a curve of critical points; any other,
// a degenerate point. None for a place the work cap left.
std::optional<TCriticalRadius> TDistanceSearch::PlaceRow(const TUnresolvedPlace& Place) const {
  if (Place.Capped) return std::nullopt;
  const TParameterPair margin = SmallestBox();
  const auto within = [&](const TParameterPair& P) {
    return P.u >= Place.Low.u - margin.u && P.u <= Place.High.u + margin.u && P.v >= Place.Low.v - margin.v &&
           P.v <= Place.High.v + margin.v;
  };
  // Toward the kind the second derivatives lean to: a degenerate minimum
  // (maximum) is reached by going down (up).
  TParameterPair P = Place.Centre;
  const TCriticalKind toward = Place.Trace > 0 ? TCriticalKind::Minimum : TCriticalKind::Maximum;
  if (const std::optional<TCriticalPoint> point = Finder.Refine({P, f.Value(P), TCriticalKind::Saddle});
      point && within(point->P)) {
    P = point->P;
  } else if (const std::optional<TParameterPair> reached = Finder.Approach({P, f.Value(P), toward});
             reached && within(*reached)) {
    P = *reached;
  }
  // A singular place at an edge is most often the edge itself, collapsed
  // to one point (a pole): its point is taken there.
  if (Place.Singular) P = OntoTouchedEdge(P, Place);
  const std::optional<TSurfaceJet> J = Jet(P);
  const double F = f.Value(P);
  if (!J || !Finite(J->X) || !std::isfinite(F)) return std::nullopt;
  const double radius = F <= Flat ? 0 : Distance(J->X, Search.Centre);
  TCriticalRadius row{.Kind = TCriticalRadiusKind::Singular, .UV = P, .P = J->X, .Radius = radius};
  if (Place.Singular) return row;
  row.Unresolved = true;
  row.Curve = Place.High.u - Place.Low.u > CurveBoxes * margin.u || Place.High.v - Place.Low.v > CurveBoxes * margin.v;
  if (row.Curve) {
    row.Kind = Place.Trace > 0 ? TCriticalRadiusKind::Minimum : TCriticalRadiusKind::Maximum;
    row.ExtentLow = Place.Low;
    row.ExtentHigh = Place.High;
    return row;
  }
  const TCriticalPoint point = Finder.Classify(P, F);
  row.Kind = point.Kind == TCriticalKind::Minimum   ? TCriticalRadiusKind::Minimum
             : point.Kind == TCriticalKind::Maximum ? TCriticalRadiusKind::Maximum
                                                    : TCriticalRadiusKind::Saddle;
  row.Degenerate = true;
  return row;
}

// A point of the surface, inside or on an edge (as on a periodic domain's
// seam), by Newton steps alone, as toward a saddle: a minimum's or a
// maximum's walk would go on downhill or uphill once its point has
// vanished. A point of an edge, or one of the surface that Newton's method
// takes off the rectangle, as the turn of f along its edge nearest to From,
// a few cells either way; a corner stays where it is, while it is one.
std::optional<TCriticalRadius> TDistanceSearch::Follow(const TCriticalRadius& From, double Diagonal) {
  Flat = FlatRatio * Diagonal * std::max(Diagonal, Norm(Search.Centre));
  const TParameterPair& P = From.UV;
  const bool alongV = P.u == Search.Low.u || P.u == Search.High.u;
  const bool alongU = P.v == Search.Low.v || P.v == Search.High.v;
  const bool ofTheSurface = From.Kind == TCriticalRadiusKind::Minimum || From.Kind == TCriticalRadiusKind::Maximum ||
                            From.Kind == TCriticalRadiusKind::Saddle || From.Kind == TCriticalRadiusKind::Singular;
  if (ofTheSurface) {
    if (const std::optional<TCriticalPoint> point = Finder.Refine({P, f.Value(P), TCriticalKind::Saddle}))
      return Row(*point, false);
  }
  if (!alongU && !alongV) return std::nullopt;
  if (alongU && alongV) return Row({P, f.Value(P), TCriticalKind::Corner}, false);
  const TParameterPair reach = alongU ? TParameterPair{FollowedCells * Resolution.u, 0}
                                      : TParameterPair{0, FollowedCells * Resolution.v};
  const auto inside = [&](const TParameterPair& Q) {
    return TParameterPair{std::clamp(Q.u, Search.Low.u, Search.High.u), std::clamp(Q.v, Search.Low.v, Search.High.v)};
  };
  const TSegmentScan scan(f, inside(P - reach), inside(P + reach), FollowedIntervals, TTurns::All);
  const TLineExtremum* nearest = nullptr;
  for (const TLineExtremum& turn : scan.Extrema())
    if (!nearest || Length(turn.Point.P - P) < Length(nearest->Point.P - P)) nearest = &turn;
  if (!nearest) return std::nullopt;
  const TCriticalKind kind = nearest->Minimum ? TCriticalKind::EdgeMinimum : TCriticalKind::EdgeMaximum;
  return Row({nearest->Point.P, nearest->Point.F, kind}, false);
}

// The row of a point the finder found, or none for a point that cannot be
// evaluated, for an edge extremum where f is flat along the edge, and for a
// corner that is no extremum.
std::optional<TCriticalRadius> TDistanceSearch::Row(const TCriticalPoint& Found, bool Certified) const {
  const std::optional<TSurfaceJet> J = Jet(Found.P);
  if (!J || !Finite(J->X) || !std::isfinite(Found.Value)) return std::nullopt;
  TVector N;
  CrossProduct(J->Xu, J->Xv, N);
  const double size = SquaredNorm(J->Xu) + SquaredNorm(J->Xv);
  const bool singular = !(std::sqrt(SquaredNorm(N)) > ParametrisationSingularRatio * size) || Found.MaySingular;

  // At the centre itself f vanishes but for rounding.
  const double radius = Found.Value <= Flat ? 0 : Distance(J->X, Search.Centre);
  TCriticalRadius row{.Kind = TCriticalRadiusKind::Singular, .UV = Found.P, .P = J->X, .Radius = radius};
  if (singular) return row;
  const bool onEdge = Found.Kind == TCriticalKind::Corner || Found.Kind == TCriticalKind::EdgeMinimum ||
                      Found.Kind == TCriticalKind::EdgeMaximum;
  const TCriticalPoint point = onEdge && !Certified ? OnTheSurface(Found) : Found;
  switch (point.Kind) {
    case TCriticalKind::Minimum:
      row.Kind = TCriticalRadiusKind::Minimum;
      break;
    case TCriticalKind::Maximum:
      row.Kind = TCriticalRadiusKind::Maximum;
      break;
    case TCriticalKind::Saddle:
      row.Kind = TCriticalRadiusKind::Saddle;
      break;
    case TCriticalKind::EdgeMinimum:
    case TCriticalKind::EdgeMaximum:
      if (!Certified && FlatAlongEdge(Found.P, Found.Value)) return std::nullopt;
      row.Kind = Found.Kind == TCriticalKind::EdgeMinimum ? TCriticalRadiusKind::EdgeMinimum
                                                          : TCriticalRadiusKind::EdgeMaximum;
      break;
    case TCriticalKind::Corner:
      if (!Certified && !ExtremalCorner(Found.P, Found.Value)) return std::nullopt;
      row.Kind = TCriticalRadiusKind::Corner;
      break;
  }
  row.Degenerate = point.Degenerate;
  return row;
}

// A point of the edge where the surface itself has a critical point (the
// gradient of f vanishes across the edge too, as on a periodic domain's seam)
// is named by its kind on the surface; any other stays an edge point.
TCriticalPoint TDistanceSearch::OnTheSurface(const TCriticalPoint& Found) const {
  const TParameterPair g = f.Gradient(Found.P);
  const double slope = std::fabs(g.u * Resolution.u) + std::fabs(g.v * Resolution.v);
  if (!(std::isfinite(slope) && slope <= Flat)) return Found;
  return Finder.Classify(Found.P, Found.Value);
}

// f changes by no more than rounding on either side of P along its edge.
bool TDistanceSearch::FlatAlongEdge(const TParameterPair& P, double F) const {
  const bool onSide = P.u == Search.Low.u || P.u == Search.High.u;
  const TParameterPair step = onSide ? TParameterPair{0, EdgeStepRatio * Resolution.v}
                                     : TParameterPair{EdgeStepRatio * Resolution.u, 0};
  const auto inside = [&](const TParameterPair& Q) {
    return TParameterPair{std::clamp(Q.u, Search.Low.u, Search.High.u), std::clamp(Q.v, Search.Low.v, Search.High.v)};
  };
  return !(std::fabs(f.Value(inside(P + step)) - F) > Flat) && !(std::fabs(f.Value(inside(P - step)) - F) > Flat);
}

// f rises from the corner along both of its edges, or falls along both.
bool TDistanceSearch::ExtremalCorner(const TParameterPair& Q, double F) const {
  const double towardU = Q.u == Search.Low.u ? 1 : -1;
  const double towardV = Q.v == Search.Low.v ? 1 : -1;
  const double riseU = f.Value(Q + TParameterPair{towardU * EdgeStepRatio * Resolution.u, 0}) - F;
  const double riseV = f.Value(Q + TParameterPair{0, towardV * EdgeStepRatio * Resolution.v}) - F;
  return (riseU > Flat && riseV > Flat) || (riseU < -Flat && riseV < -Flat);
}

// One row per point of the surface, named by the first kind in the order of
// the kinds that it was found as; in ascending order of the radius.
std::vector<TCriticalRadius> TDistanceSearch::Distinct(
    std::vector<TCriticalRadius> Rows, double Diagonal,
    const std::function<bool(const TParameterPair&, const TParameterPair&)>& Same) const {
  std::ranges::stable_sort(Rows, {}, &TCriticalRadius::Kind);
  const double samePlace = SamePlaceRatio * Diagonal;
  std::vector<TCriticalRadius> distinct;
  for (const TCriticalRadius& row : Rows) {
    const bool known = std::ranges::any_of(distinct, [&](const TCriticalRadius& kept) {
      return Same(kept.UV, row.UV) || Distance(kept.P, row.P) <= samePlace;
    });
    if (!known) distinct.push_back(row);
  }
  std::ranges::stable_sort(distinct, {}, &TCriticalRadius::Radius);
  return distinct;
}

bool Searchable(const TCriticalRadiiSearch& Search) {
  return Search.CellsU >= 1 && Search.CellsV >= 1 && Search.Low.u < Search.High.u && Search.Low.v < Search.High.v;
}

}  // namespace

std::vector<TCriticalRadius> FindCriticalRadii(const TCriticalRadiiSearch& Search, WorkerPool* Workers) {
  if (!Searchable(Search)) return {};
  const std::fexcept_t faults = SaveFloatingPointFaults();
  std::vector<TCriticalRadius> radii = TDistanceSearch(Search, WorkerPool::OrCallerAlone(Workers)).Radii();
  RestoreFloatingPointFaults(faults);
  return radii;
}

std::optional<TCriticalRadius> FollowCriticalRadius(const TCriticalRadiiSearch& Search, const TCriticalRadius& From,
                                                    double Diagonal) {
  if (!Searchable(Search)) return std::nullopt;
  const std::fexcept_t faults = SaveFloatingPointFaults();
  std::optional<TCriticalRadius> row = TDistanceSearch(Search, WorkerPool::OrCallerAlone(nullptr)).Follow(From, Diagonal);
  RestoreFloatingPointFaults(faults);
  return row;
}

TCertifiedRadii FindCertifiedCriticalRadii(const TCriticalRadiiSearch& Search, WorkerPool* Workers) {
  if (!Search.BoxJet || Search.CellsU < 1 || Search.CellsV < 1 || !(Search.Low.u < Search.High.u) ||
      !(Search.Low.v < Search.High.v))
    return {};
  const std::fexcept_t faults = SaveFloatingPointFaults();
  TCertifiedRadii radii = TDistanceSearch(Search, WorkerPool::OrCallerAlone(Workers)).CertifiedRadii();
  RestoreFloatingPointFaults(faults);
  return radii;
}

std::vector<TExtremumPlace> ExtremumPlaces(const std::vector<TCriticalRadius>& Rows) {
  std::vector<TExtremumPlace> places;
  for (const TCriticalRadius& row : Rows) {
    const bool unsure = row.Degenerate || row.Kind == TCriticalRadiusKind::Singular;
    const bool minimum = row.Kind == TCriticalRadiusKind::Minimum, maximum = row.Kind == TCriticalRadiusKind::Maximum;
    if (unsure || minimum || maximum) places.push_back({row.UV, unsure || minimum, unsure || maximum});
  }
  return places;
}
