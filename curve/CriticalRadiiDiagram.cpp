#include "CriticalRadiiDiagram.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "FloatingPointFaults.h"
#include "ParameterPairs.h"

namespace {

using Kind = TCriticalRadiusKind;

// The step in which a pair is born or dies is halved this often: the value
// where it meets is then known to a millionth of a step, or as closely as
// Newton's method still tells the two points apart.
constexpr int MeetingHalvings = 20;
// A point followed by Newton's method and one the search found afresh, or
// two points of a pair, closer than this part of a grid cell are one.
constexpr double SamePointCells = 1.0 / 16;
// Points closer in space than this part of the surface's box diagonal are
// one, as the search finds them.
constexpr double SamePlaceRatio = 1e-7;
// A step that a point cannot be followed across at once is halved up to
// this many times.
constexpr int StepHalvings = 3;
// The step in which a curve's radius crosses a given one is halved this
// often: to a millionth of it, or as closely as the point is still found.
constexpr int CrossingHalvings = 20;
// Two curves that end (or start) at one sample at most this many grid cells
// apart may be a pair that dies (or is born) there.
constexpr double PairCells = 4;

// A minimum and a saddle, a saddle and a maximum, or an edge minimum and an
// edge maximum: the pairs that are born and die together.
bool Partners(Kind a, Kind b) {
  const auto either = [&](Kind x, Kind y) { return (a == x && b == y) || (a == y && b == x); };
  return either(Kind::Minimum, Kind::Saddle) || either(Kind::Saddle, Kind::Maximum) ||
         either(Kind::EdgeMinimum, Kind::EdgeMaximum);
}

bool IsEdgeKind(Kind kind) { return kind == Kind::EdgeMinimum || kind == Kind::EdgeMaximum || kind == Kind::Corner; }

bool Finite(const TVector& X) { return std::isfinite(X.x) && std::isfinite(X.y) && std::isfinite(X.z); }

struct TSampledGrid {
  std::vector<TVector> Points;  // vertex (i, j) at i (CellsV + 1) + j
  double Diagonal = 0;          // of the points' box
};

// The surface at the vertices of the search's grid, and their box.
TSampledGrid SampledPoints(const TCriticalRadiiSearch& search) {
  TSampledGrid grid;
  grid.Points.reserve(static_cast<std::size_t>(search.CellsU + 1) * (search.CellsV + 1));
  TVector low = search.Point(search.Low), high = low;
  for (int i = 0; i <= search.CellsU; ++i) {
    const double u = i == search.CellsU ? search.High.u : search.Low.u + (search.High.u - search.Low.u) * i / search.CellsU;
    for (int j = 0; j <= search.CellsV; ++j) {
      const double v =
          j == search.CellsV ? search.High.v : search.Low.v + (search.High.v - search.Low.v) * j / search.CellsV;
      const TVector X = search.Point({u, v});
      if (!Finite(X)) {
        char message[120];
        std::snprintf(message, sizeof message, "The surface is not finite at u = %.6g, v = %.6g", u, v);
        throw std::runtime_error(message);
      }
      low = {std::min(low.x, X.x), std::min(low.y, X.y), std::min(low.z, X.z)};
      high = {std::max(high.x, X.x), std::max(high.y, X.y), std::max(high.z, X.z)};
      grid.Points.push_back(X);
    }
  }
  grid.Diagonal = Distance(low, high);
  return grid;
}

// The member's surface at the vertices of its grid, where the search reads
// it; a vertex that cannot be evaluated, or an arithmetic fault on the way,
// fails the member, as it fails drawing the surface.
TSampledGrid SampledGrid(const TCriticalRadiiSearch& search) {
  const std::fexcept_t faults = SaveFloatingPointFaults();
  ClearFloatingPointFaults();
  try {
    TSampledGrid grid = SampledPoints(search);
    ThrowOnFloatingPointFault();
    RestoreFloatingPointFaults(faults);
    return grid;
  } catch (...) {
    RestoreFloatingPointFaults(faults);
    throw;
  }
}

struct TMember {
  std::vector<TCriticalRadius> Rows;
  double Diagonal = 0;
  bool Failed = false;
  std::string Message;
};

// The critical radii of one member, or why it has none.
TMember SearchMember(const TCriticalRadiiFamily& family, double value, unsigned lane, WorkerPool* workers) {
  TMember member;
  try {
    TCriticalRadiiSearch search = family.SearchAt(value, lane);
    auto grid = std::make_shared<const TSampledGrid>(SampledGrid(search));
    const std::size_t rows = static_cast<std::size_t>(search.CellsV) + 1;
    search.GridPoint = [grid, rows](int i, int j) { return grid->Points[static_cast<std::size_t>(i) * rows + j]; };
    member.Diagonal = grid->Diagonal;
    member.Rows = FindCriticalRadii(search, workers);
  } catch (const std::exception& error) {
    member.Failed = true;
    member.Message = error.what();
  }
  return member;
}

// Distance in grid cells of the parameter plane.
double Cells(const TParameterPair& P, const TParameterPair& Q, const TParameterPair& resolution) {
  return std::hypot((P.u - Q.u) / resolution.u, (P.v - Q.v) / resolution.v);
}

class TLinker {
 public:
  TLinker(const TCriticalRadiiFamily& family, std::vector<TMember>& members, TCriticalRadiiDiagram& diagram)
      : Family(family), Members(members), Diagram(diagram) {}

  void Link();

 private:
  struct TClaim {
    int Curve = 0;
    std::size_t Row = 0;
    double Distance = 0;
  };
  std::optional<TCriticalRadiiSearch> SearchAt(double value) const;
  void StepTo(int sample, const TCriticalRadiiSearch& search);
  std::optional<TClaim> Claim(int curve, int sample, const TCriticalRadiiSearch& search,
                              std::vector<TCriticalRadius>& rows, std::vector<bool>& followedOnly) const;
  std::size_t SameRowAs(const TCriticalRadius& q, double diagonal, std::vector<TCriticalRadius>& rows,
                        std::vector<bool>& followedOnly) const;
  std::optional<TCriticalRadius> FollowAcross(int curve, const TCriticalRadius& From, double from, double to,
                                              const TCriticalRadiiSearch& toSearch, double diagonal,
                                              int halvings) const;
  bool NearestLastPoint(int curve, const TCriticalRadius& From, const TVector& P) const;
  bool OnSeam(const TCriticalRadius& row, const TCriticalRadiiSearch& search, double diagonal) const;
  void StartCurve(int sample, const TCriticalRadius& row);
  void MarkPairs(bool births);
  void MarkMeeting(int curve, int partner, bool birth);
  const TDiagramPoint& PointAt(int curve, int sample) const;

  const TCriticalRadiiFamily& Family;
  std::vector<TMember>& Members;
  TCriticalRadiiDiagram& Diagram;
  std::vector<int> Live;  // the curves that reach the sample before
  TParameterPair Resolution{1, 1};
};

std::optional<TCriticalRadiiSearch> TLinker::SearchAt(double value) const {
  try {
    return Family.SearchAt(value, 0);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void TLinker::Link() {
  const int samples = static_cast<int>(Members.size());
  for (int k = 0; k < samples; ++k) {
    std::optional<TCriticalRadiiSearch> search;
    if (!Members[k].Failed) search = SearchAt(Diagram.Values[k]);
    if (!search) {
      if (!Members[k].Failed) Members[k] = {{}, 0, true, "The surface could not be evaluated"};
      Diagram.Gaps.push_back({k, Members[k].Message});
      Live.clear();
      continue;
    }
    Resolution = {(search->High.u - search->Low.u) / search->CellsU, (search->High.v - search->Low.v) / search->CellsV};
    StepTo(k, *search);
  }
  MarkPairs(false);
  MarkPairs(true);
  std::ranges::stable_sort(Diagram.Events, {}, &TDiagramEvent::Value);
}

// The curves alive at the sample before take the points of this sample that
// their points lead to; a point no curve takes starts a curve of its own.
void TLinker::StepTo(int sample, const TCriticalRadiiSearch& search) {
  std::vector<TCriticalRadius> rows = Members[sample].Rows;
  // Points reached by following alone, which the fresh search missed: kept
  // only when a curve takes them.
  std::vector<bool> followedOnly(rows.size(), false);
  std::vector<TClaim> claims;
  for (int curve : Live)
    if (std::optional<TClaim> claim = Claim(curve, sample, search, rows, followedOnly)) claims.push_back(*claim);
  // Where two curves lead to one point, the nearer one takes it.
  std::ranges::stable_sort(claims, {}, &TClaim::Distance);
  std::vector<bool> taken(rows.size(), false);
  std::vector<int> next;
  for (const TClaim& claim : claims) {
    if (taken[claim.Row]) continue;
    taken[claim.Row] = true;
    TDiagramCurve& curve = Diagram.Curves[claim.Curve];
    const Kind before = curve.Points.back().Row.Kind;
    curve.Points.push_back({sample, rows[claim.Row]});
    const bool renamed = rows[claim.Row].Kind != before;
    const bool seamName = (IsEdgeKind(before) || IsEdgeKind(rows[claim.Row].Kind)) &&
                          OnSeam(rows[claim.Row], search, Members[sample].Diagonal);
    if (renamed && !seamName) {
      const double value = (Diagram.Values[sample - 1] + Diagram.Values[sample]) / 2;
      Diagram.Events.push_back({TDiagramEventKind::KindChange, value, rows[claim.Row].Radius, claim.Curve, -1});
    }
    next.push_back(claim.Curve);
  }
  Live = std::move(next);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (taken[k] || followedOnly[k]) continue;
    Live.push_back(static_cast<int>(Diagram.Curves.size()));
    StartCurve(sample, rows[k]);
  }
}

// The row lies on an edge of the rectangle, or within rounding of it, where
// the surface goes on across the edge: the edge's point and the opposite
// edge's are one point of space. There the search names one point by the
// surface's kind or the edge's, as it finds it inside or on the edge.
bool TLinker::OnSeam(const TCriticalRadius& row, const TCriticalRadiiSearch& search, double diagonal) const {
  const auto seam = [&](const TParameterPair& A, const TParameterPair& B) {
    try {
      return Distance(search.Point(A), search.Point(B)) <= SamePlaceRatio * diagonal;
    } catch (const std::exception&) {
      return false;
    }
  };
  const TParameterPair& P = row.UV;
  const auto near = [&](double a, double b, double cell) { return std::fabs(a - b) <= SamePointCells * cell; };
  const bool onEdgeU = near(P.u, search.Low.u, Resolution.u) || near(P.u, search.High.u, Resolution.u);
  const bool onEdgeV = near(P.v, search.Low.v, Resolution.v) || near(P.v, search.High.v, Resolution.v);
  return (onEdgeU && seam({search.Low.u, P.v}, {search.High.u, P.v})) ||
         (onEdgeV && seam({P.u, search.Low.v}, {P.u, search.High.v}));
}

void TLinker::StartCurve(int sample, const TCriticalRadius& row) {
  TDiagramCurve curve;
  curve.Points.push_back({sample, row});
  Diagram.Curves.push_back(std::move(curve));
}

// The point of this sample that a curve's last point leads to, followed
// from its last place, when that reaches a point nearer to it than to any
// other curve's last point. A point that is lost has vanished or left the
// rectangle: its curve takes none, rather than jumping to a point of its
// kind elsewhere.
std::optional<TLinker::TClaim> TLinker::Claim(int curve, int sample, const TCriticalRadiiSearch& search,
                                              std::vector<TCriticalRadius>& rows,
                                              std::vector<bool>& followedOnly) const {
  const TCriticalRadius& last = Diagram.Curves[curve].Points.back().Row;
  const std::optional<TCriticalRadius> q = FollowAcross(curve, last, Diagram.Values[sample - 1], Diagram.Values[sample],
                                                        search, Members[sample].Diagonal, StepHalvings);
  if (!q) return std::nullopt;
  return TClaim{curve, SameRowAs(*q, Members[sample].Diagonal, rows, followedOnly), Distance(q->P, last.P)};
}

// The point that From, of the curve's point at value From, has moved to at
// value To (whose search is given): at once, or, where the point moves too
// far for Newton's method or toward another curve's, in two halves, each of
// them again in halves up to Halvings times, as a continuation shortens its
// step where it fails.
std::optional<TCriticalRadius> TLinker::FollowAcross(int curve, const TCriticalRadius& From, double from, double to,
                                                     const TCriticalRadiiSearch& toSearch, double diagonal,
                                                     int halvings) const {
  const std::optional<TCriticalRadius> q = FollowCriticalRadius(toSearch, From, diagonal);
  if (q && NearestLastPoint(curve, From, q->P)) return q;
  if (halvings == 0) return std::nullopt;
  const double middle = (from + to) / 2;
  const std::optional<TCriticalRadiiSearch> middleSearch = SearchAt(middle);
  if (!middleSearch) return std::nullopt;
  const std::optional<TCriticalRadius> half = FollowAcross(curve, From, from, middle, *middleSearch, diagonal, halvings - 1);
  if (!half) return std::nullopt;
  return FollowAcross(curve, *half, middle, to, toSearch, diagonal, halvings - 1);
}

// The row of q among the sample's, by its place in the parameter plane or
// in space (across a periodic domain's seam), added when the search missed
// it.
std::size_t TLinker::SameRowAs(const TCriticalRadius& q, double diagonal, std::vector<TCriticalRadius>& rows,
                               std::vector<bool>& followedOnly) const {
  for (std::size_t k = 0; k < rows.size(); ++k)
    if (Cells(rows[k].UV, q.UV, Resolution) <= SamePointCells || Distance(rows[k].P, q.P) <= SamePlaceRatio * diagonal)
      return k;
  rows.push_back(q);
  followedOnly.push_back(true);
  return rows.size() - 1;
}

// P lies nearer to From, where the curve's point was, than to the last
// point of any other live curve.
bool TLinker::NearestLastPoint(int curve, const TCriticalRadius& From, const TVector& P) const {
  const double own = Distance(From.P, P);
  return std::ranges::none_of(Live, [&](int other) {
    return other != curve && Distance(Diagram.Curves[other].Points.back().Row.P, P) < own;
  });
}

// Curves that end (start) at one sample, or at two neighbouring ones (the
// fresh search and Newton's method may lose one point of a pair a sample
// before the other, where the two lie within a cell), before (after) a
// sample that was searched, pair off when their kinds are partners and
// their points lie close: nearest first.
void TLinker::MarkPairs(bool births) {
  const int last = static_cast<int>(Members.size()) - 1;
  const int inward = births ? 1 : -1;  // from a curve's end into it
  const auto end = [&](int curve) -> const TDiagramPoint& {
    const auto& points = Diagram.Curves[curve].Points;
    return births ? points.front() : points.back();
  };
  struct TPair {
    int A, B;  // A's end lies inside B's curve, or at its end
    double Cells;
  };
  std::vector<TPair> pairs;
  const int count = static_cast<int>(Diagram.Curves.size());
  for (int a = 0; a < count; ++a) {
    const int s = end(a).Sample;
    for (int b = 0; b < count; ++b) {
      const int t = end(b).Sample;
      if (b == a || !(t == s - inward || (t == s && b > a))) continue;
      const int beyond = t - inward;
      if (beyond < 0 || beyond > last || Members[beyond].Failed) continue;
      if (!Partners(end(a).Row.Kind, end(b).Row.Kind)) continue;
      const TDiagramPoint& beside = PointAt(b, s);
      const double cells = Cells(end(a).Row.UV, beside.Row.UV, Resolution);
      if (cells <= PairCells) pairs.push_back({a, b, cells});
    }
  }
  std::ranges::stable_sort(pairs, {}, &TPair::Cells);
  std::vector<bool> paired(Diagram.Curves.size(), false);
  for (const TPair& pair : pairs) {
    if (paired[pair.A] || paired[pair.B]) continue;
    paired[pair.A] = paired[pair.B] = true;
    MarkMeeting(pair.A, pair.B, births);
  }
}

const TDiagramPoint& TLinker::PointAt(int curve, int sample) const {
  const auto& points = Diagram.Curves[curve].Points;
  return points[sample - points.front().Sample];
}

// The value where the pair meets lies between the last sample where both
// points are and the one beyond, where neither is: it is halved while the
// two points, followed from their last places, are still found apart. Near
// the meeting the square of their distance falls linearly with the value
// (the points of a fold part as the square root), so the last two places
// where both were found tell the value more closely than the halving can,
// which loses them once they come within the finder's differences: where
// they are lost is not yet where they meet.
void TLinker::MarkMeeting(int curve, int partner, bool birth) {
  const TDiagramPoint& a0 = birth ? Diagram.Curves[curve].Points.front() : Diagram.Curves[curve].Points.back();
  const TDiagramPoint& b0 = PointAt(partner, a0.Sample);
  const TDiagramPoint& partnerEnd =
      birth ? Diagram.Curves[partner].Points.front() : Diagram.Curves[partner].Points.back();
  const double diagonal = Members[a0.Sample].Diagonal;
  double exists = Diagram.Values[a0.Sample];
  const double beyond = Diagram.Values[birth ? partnerEnd.Sample - 1 : partnerEnd.Sample + 1];
  double gone = beyond;
  TCriticalRadius a = a0.Row, b = b0.Row;
  struct TApart {
    double Value, Squared;
  };
  std::vector<TApart> apart{{exists, std::pow(Cells(a.UV, b.UV, Resolution), 2)}};
  for (int halving = 0; halving < MeetingHalvings; ++halving) {
    const double middle = (exists + gone) / 2;
    const std::optional<TCriticalRadiiSearch> search = SearchAt(middle);
    std::optional<TCriticalRadius> qa, qb;
    if (search) {
      qa = FollowCriticalRadius(*search, a, diagonal);
      qb = FollowCriticalRadius(*search, b, diagonal);
    }
    const bool found = qa && qb && Cells(qa->UV, qb->UV, Resolution) > SamePointCells &&
                       Distance(qa->P, a.P) < Distance(qa->P, b.P) && Distance(qb->P, b.P) < Distance(qb->P, a.P);
    if (found) {
      exists = middle;
      a = *qa;
      b = *qb;
      apart.push_back({middle, std::pow(Cells(a.UV, b.UV, Resolution), 2)});
    } else {
      gone = middle;
    }
  }
  double meeting = (exists + gone) / 2;
  if (apart.size() >= 2) {
    const TApart& p = apart[apart.size() - 2];
    const TApart& q = apart.back();
    const double extrapolated = q.Value + (q.Value - p.Value) * q.Squared / (p.Squared - q.Squared);
    if (p.Squared > q.Squared && (extrapolated - exists) * (beyond - extrapolated) >= 0) meeting = extrapolated;
  }
  const TDiagramEventKind kind = birth ? TDiagramEventKind::Birth : TDiagramEventKind::Death;
  Diagram.Events.push_back({kind, meeting, (a.Radius + b.Radius) / 2, curve, partner});
}

}  // namespace

double FamilyValue(const TCriticalRadiiFamily& Family, int k) {
  const int steps = Family.Samples - 1;
  if (k == 0) return Family.From;
  if (k == steps) return Family.To;
  return Family.From + (Family.To - Family.From) * k / steps;
}

TCriticalRadiiDiagram BuildCriticalRadiiDiagram(const TCriticalRadiiFamily& Family, WorkerPool* Workers,
                                                const TDiagramProgress& Progress) {
  TCriticalRadiiDiagram diagram;
  const int samples = std::max(Family.Samples, 0);
  for (int k = 0; k < samples; ++k) diagram.Values.push_back(FamilyValue(Family, k));

  std::vector<TMember> members(samples);
  std::atomic<int> done = 0;
  std::atomic<bool> cancelled = false;
  const auto searchSample = [&](int k, unsigned lane, WorkerPool* inner) {
    if (cancelled) return;
    members[k] = SearchMember(Family, diagram.Values[k], lane, inner);
    if (Progress && !Progress(++done, samples)) cancelled = true;
  };
  WorkerPool& pool = WorkerPool::OrCallerAlone(Workers);
  const unsigned lanes = std::min(std::max(Family.Lanes, 1u), pool.Threads());
  if (lanes == 1) {
    // One member at a time, each search shared out among the threads.
    for (int k = 0; k < samples; ++k) searchSample(k, 0, Workers);
  } else {
    pool.Run(lanes, [&](std::size_t lane) {
      for (std::size_t k = lane; k < static_cast<std::size_t>(samples); k += lanes)
        searchSample(static_cast<int>(k), static_cast<unsigned>(lane), nullptr);
    });
  }
  if (cancelled) {
    diagram.Cancelled = true;
    return diagram;
  }
  for (const TMember& member : members) diagram.Diagonals.push_back(member.Diagonal);
  TLinker(Family, members, diagram).Link();
  return diagram;
}

// Halving the step between a point below (above) the radius and one above
// (below) it, following the point from the side it is known on.
std::vector<double> RadiusCrossings(const TCriticalRadiiFamily& Family, const TCriticalRadiiDiagram& Diagram,
                                    double Radius) {
  std::vector<double> crossings;
  const auto side = [Radius](const TCriticalRadius& row) { return row.Radius < Radius ? -1 : row.Radius > Radius ? 1 : 0; };
  for (const TDiagramCurve& curve : Diagram.Curves) {
    for (std::size_t k = 0; k < curve.Points.size(); ++k) {
      const TDiagramPoint& here = curve.Points[k];
      if (side(here.Row) == 0) crossings.push_back(Diagram.Values[here.Sample]);
      if (k == 0 || side(curve.Points[k - 1].Row) * side(here.Row) >= 0) continue;
      TCriticalRadius known = curve.Points[k - 1].Row;
      const int knownSide = side(known);
      double from = Diagram.Values[curve.Points[k - 1].Sample], to = Diagram.Values[here.Sample];
      for (int halving = 0; halving < CrossingHalvings; ++halving) {
        const double middle = (from + to) / 2;
        std::optional<TCriticalRadius> q;
        try {
          q = FollowCriticalRadius(Family.SearchAt(middle, 0), known, Diagram.Diagonals[here.Sample]);
        } catch (const std::exception&) {
        }
        if (!q) break;
        if (side(*q) == knownSide) {
          from = middle;
          known = *q;
        } else {
          to = middle;
        }
      }
      crossings.push_back((from + to) / 2);
    }
  }
  std::ranges::sort(crossings);
  const auto [first, last] = std::ranges::unique(crossings);
  crossings.erase(first, last);
  return crossings;
}

namespace {

using TKindCount = std::map<TCriticalRadiusKind, int>;

// Points of the rectangle's edges count as one kind: where an edge is a
// seam of the surface, the searches may name one point a corner or an edge
// maximum, as they find it at one end of the edge or the other.
TCriticalRadiusKind CountedKind(TCriticalRadiusKind kind) { return IsEdgeKind(kind) ? Kind::Corner : kind; }

TKindCount KindsAtSample(const TCriticalRadiiDiagram& diagram, int sample) {
  TKindCount kinds;
  for (const TDiagramCurve& curve : diagram.Curves) {
    const int first = curve.Points.front().Sample;
    if (sample >= first && sample <= curve.Points.back().Sample)
      ++kinds[CountedKind(curve.Points[sample - first].Row.Kind)];
  }
  return kinds;
}

bool IsGap(const TCriticalRadiiDiagram& diagram, int sample) {
  return std::ranges::any_of(diagram.Gaps, [&](const TDiagramGap& gap) { return gap.Sample == sample; });
}

std::optional<TKindCount> CertifiedKinds(const TCertifiedRadii& certified) {
  if (certified.Unresolved > 0 || certified.Capped) return std::nullopt;
  TKindCount kinds;
  for (const TCriticalRadius& row : certified.Rows) ++kinds[CountedKind(row.Kind)];
  return kinds;
}

// The member's kinds against the diagram's at a sample.
bool SampleHolds(const TCriticalRadiiDiagram& diagram, int sample, const std::optional<TKindCount>& kinds) {
  if (sample < 0 || sample >= static_cast<int>(diagram.Values.size()) || IsGap(diagram, sample)) return false;
  return kinds && *kinds == KindsAtSample(diagram, sample);
}

class TConfirmer {
 public:
  TConfirmer(const TCriticalRadiiDiagram& diagram, const TMemberCertifier& certify) : Diagram(diagram), Certify(certify) {}

  // The member at value against the diagram's sample.
  bool Agrees(double value, int sample) {
    if (sample < 0 || sample >= static_cast<int>(Diagram.Values.size()) || IsGap(Diagram, sample)) return false;
    return SampleHolds(Diagram, sample, KindsOfMember(value));
  }

  bool SampleAgrees(int sample) {
    if (const auto known = Samples.find(sample); known != Samples.end()) return known->second;
    const bool agrees = sample >= 0 && sample < static_cast<int>(Diagram.Values.size()) &&
                        Agrees(Diagram.Values[sample], sample);
    Samples[sample] = agrees;
    return agrees;
  }

 private:
  std::optional<TKindCount> KindsOfMember(double value) const {
    try {
      return CertifiedKinds(Certify(value));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  const TCriticalRadiiDiagram& Diagram;
  const TMemberCertifier& Certify;
  std::map<int, bool> Samples;
};

// The samples where the pair of a birth or a death is, and where it is not:
// its two curves may start (end) a sample apart.
std::pair<int, int> PairSamples(const TCriticalRadiiDiagram& diagram, const TDiagramEvent& event) {
  const auto& a = diagram.Curves[event.Curve].Points;
  const auto& b = diagram.Curves[event.Partner].Points;
  if (event.Kind == TDiagramEventKind::Birth)
    return {std::max(a.front().Sample, b.front().Sample), std::min(a.front().Sample, b.front().Sample) - 1};
  return {std::min(a.back().Sample, b.back().Sample), std::max(a.back().Sample, b.back().Sample) + 1};
}

// The sample beside value, of the two around it, that no event separates
// from it; -1 when both are.
int SampleBeside(const TCriticalRadiiDiagram& diagram, double value) {
  const auto& values = diagram.Values;
  const auto separated = [&](int k) {
    const double low = std::min(values[k], value), high = std::max(values[k], value);
    return std::ranges::any_of(diagram.Events, [&](const TDiagramEvent& event) {
      return event.Value >= low && event.Value <= high && event.Kind != TDiagramEventKind::KindChange;
    });
  };
  int nearest = 0;
  for (int k = 1; k < static_cast<int>(values.size()); ++k)
    if (std::fabs(values[k] - value) < std::fabs(values[nearest] - value)) nearest = k;
  for (int k : {nearest, nearest - 1, nearest + 1})
    if (k >= 0 && k < static_cast<int>(values.size()) && !separated(k)) return k;
  return -1;
}

}  // namespace

bool CertifiedListAgrees(const TCriticalRadiiDiagram& Diagram, double Value, const TCertifiedRadii& Certified) {
  return !Diagram.Values.empty() && SampleHolds(Diagram, SampleBeside(Diagram, Value), CertifiedKinds(Certified));
}

TDiagramConfirmation ConfirmCriticalRadiiDiagram(const TCriticalRadiiDiagram& Diagram, double CutValue,
                                                 const TMemberCertifier& Certify,
                                                 const std::function<bool()>& Cancelled) {
  TDiagramConfirmation confirmation;
  if (Diagram.Values.empty()) return confirmation;
  TConfirmer confirmer(Diagram, Certify);
  const auto stopped = [&] { return Cancelled && Cancelled(); };
  for (const TDiagramEvent& event : Diagram.Events) {
    if (event.Kind == TDiagramEventKind::KindChange) continue;
    ++confirmation.Events;
    if (stopped()) continue;
    const auto [with, without] = PairSamples(Diagram, event);
    confirmation.Confirmed += confirmer.SampleAgrees(with) && confirmer.SampleAgrees(without);
  }
  if (!stopped()) confirmation.CutConfirmed = confirmer.Agrees(CutValue, SampleBeside(Diagram, CutValue));
  return confirmation;
}
