#include "CriticalPoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <span>
#include <utility>

#include "ParameterPairs.h"

namespace {

constexpr int MaxWalkSteps = 100;
constexpr int MaxHalvings = 40;
// A step this short, in resolutions, ends the walk: the point is found.
constexpr double SettledStep = 1e-11;
// Second differences of gradients are taken over this part of the
// resolution, and a degenerate point's kind is read on a ring of this radius.
constexpr double HessianStepRatio = 1.0 / 8;
constexpr double RingRatio = 1.0 / 4;
constexpr int RingPoints = 16;
// A Hessian whose determinant is below this part of its squared size counts
// as singular.
constexpr double SingularRatio = 1e-8;
// A point is degenerate when its second derivatives miss f on the ring by
// more than this part of f's largest change there.
constexpr double PredictionShare = 0.5;
// Two points found closer than this part of the resolution are one.
constexpr double DuplicateRatio = 1.0 / 16;

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

bool Definite(double determinant, double size2) { return determinant > SingularRatio * size2; }

// The eight neighbours of a sample in turn round it; the first three and the
// last come before it in grid order.
struct TNeighbour {
  int di, dj;
  bool Earlier;
};
constexpr std::array<TNeighbour, 8> Neighbours{{{-1, -1, true},
                                                {-1, 0, true},
                                                {-1, 1, true},
                                                {0, 1, false},
                                                {1, 1, false},
                                                {1, 0, false},
                                                {1, -1, false},
                                                {0, -1, true}}};

// F lies below the neighbours before it and not above those after it;
// neighbours that are not numbers do not count.
bool Lowest(double F, const std::array<double, 8>& around) {
  for (std::size_t k = 0; k < Neighbours.size(); ++k) {
    const bool lower = Neighbours[k].Earlier ? !(around[k] <= F) : !(around[k] < F);
    if (!lower) return false;
  }
  return true;
}

std::array<double, 8> Negated(std::array<double, 8> values) {
  for (double& x : values) x = -x;
  return values;
}

// The slope at sample k of f(0), f(1), ... taken at x[0], x[1], ... evenly
// spaced, per unit of x: from the samples on both sides inside, and at
// either end from the two samples next to it, so that it is the slope at
// the end sample itself.
template <class Sample>
double SlopeAt(std::span<const double> x, int k, Sample f) {
  const int last = static_cast<int>(x.size()) - 1;
  if (k > 0 && k < last) return (f(k + 1) - f(k - 1)) / (x[k + 1] - x[k - 1]);
  if (last < 2) return (f(last) - f(0)) / (x[last] - x[0]);
  if (k == 0) return (-3 * f(0) + 4 * f(1) - f(2)) / (x[2] - x[0]);
  return (3 * f(last) - 4 * f(last - 1) + f(last - 2)) / (x[last] - x[last - 2]);
}

// The four values hold both signs, or a zero among others.
bool ChangesSign(const std::array<double, 4>& values) {
  const auto [low, high] = std::ranges::minmax(values);
  return low <= 0 && high >= 0 && low < high;
}

}  // namespace

bool TCriticalPointFinder::THessian::Singular() const {
  return !(std::fabs(Determinant()) > SingularRatio * Size2());
}

TCriticalPointFinder::TCriticalPointFinder(TPlaneFunction f, const TParameterPair& Low,
                                           const TParameterPair& High,
                                           const TParameterPair& Resolution)
    : Function(std::move(f)), Low(Low), High(High), Resolution(Resolution) {}

std::vector<TCriticalPoint> TCriticalPointFinder::Candidates(const TSampleGrid& Samples,
                                                             bool WithSaddles) const {
  const int columns = static_cast<int>(Samples.U.size());
  const int rows = static_cast<int>(Samples.V.size());
  const auto at = [&](int i, int j) {
    return i >= 0 && i < columns && j >= 0 && j < rows ? Samples.At(i, j) : NotANumber;
  };
  std::vector<TCriticalPoint> candidates;
  const auto consider = [&](int i, int j) {
    const double F = Samples.At(i, j);
    const double below = at(i, j - 1), above = at(i, j + 1);
    const bool mayBeLowest = !(below <= F) && !(above < F);
    const bool mayBeHighest = !(below >= F) && !(above > F);
    if (!(mayBeLowest || mayBeHighest) || !std::isfinite(F)) return;
    std::array<double, 8> around;
    for (std::size_t k = 0; k < Neighbours.size(); ++k)
      around[k] = at(i + Neighbours[k].di, j + Neighbours[k].dj);
    const TParameterPair P{Samples.U[i], Samples.V[j]};
    if (mayBeLowest && Lowest(F, around)) {
      candidates.push_back({P, F, TCriticalKind::Minimum});
    } else if (mayBeHighest && Lowest(-F, Negated(around))) {
      candidates.push_back({P, F, TCriticalKind::Maximum});
    }
  };
  for (int i = 0; i < columns; ++i) {
    const double* row = Samples.Row(i);
    consider(i, 0);
    // Most samples f rises or falls through along v: they are passed over
    // at the cost of a product.
    for (int j = 1; j + 1 < rows; ++j)
      if (!((row[j - 1] - row[j]) * (row[j + 1] - row[j]) < 0)) consider(i, j);
    if (rows > 1) consider(i, rows - 1);
  }
  if (WithSaddles) AddSaddleCandidates(Samples, candidates);
  return candidates;
}

// Where both differences of f, along u and along v, change sign over the
// four corners of a cell of samples, the gradient vanishes in or near it:
// the corner where the differences are smallest is a candidate. A minimum
// or a maximum lies in such a cell too and so comes twice; a saddle comes
// only this way. The cells along the grid's border count too, so that a
// saddle between the last samples and the edge is found.
void TCriticalPointFinder::AddSaddleCandidates(const TSampleGrid& Samples,
                                               std::vector<TCriticalPoint>& candidates) const {
  const int columns = static_cast<int>(Samples.U.size());
  const int rows = static_cast<int>(Samples.V.size());
  // The differences at every sample, (i, j) at i * rows + j, once.
  std::vector<TParameterPair> differences;
  differences.reserve(static_cast<std::size_t>(columns) * rows);
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j)
      differences.push_back({SlopeAt(Samples.U, i, [&](int k) { return Samples.At(k, j); }),
                             SlopeAt(Samples.V, j, [&](int k) { return Samples.At(i, k); })});
  for (int i = 0; i + 1 < columns; ++i) {
    for (int j = 0; j + 1 < rows; ++j) {
      const std::array<std::pair<int, int>, 4> corners{{{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}}};
      std::array<TParameterPair, 4> g;
      for (std::size_t k = 0; k < corners.size(); ++k)
        g[k] = differences[corners[k].first * rows + corners[k].second];
      const bool alongU = ChangesSign({g[0].u, g[1].u, g[2].u, g[3].u});
      const bool alongV = ChangesSign({g[0].v, g[1].v, g[2].v, g[3].v});
      if (!alongU || !alongV) continue;
      std::size_t best = 0;
      for (std::size_t k = 1; k < corners.size(); ++k)
        if (Dot(g[k], g[k]) < Dot(g[best], g[best])) best = k;
      const auto [a, b] = corners[best];
      candidates.push_back({{Samples.U[a], Samples.V[b]}, Samples.At(a, b), TCriticalKind::Saddle});
    }
  }
}

std::optional<TCriticalPoint> TCriticalPointFinder::Refine(const TCriticalPoint& Candidate) const {
  const TWalk walk = Walk(Candidate, std::nullopt);
  if (walk.End != TWalkEnd::Settled) return std::nullopt;
  return Classify(walk.P, walk.F);
}

std::optional<TParameterPair> TCriticalPointFinder::Approach(const TCriticalPoint& Candidate) const {
  const TWalk walk = Walk(Candidate, std::nullopt);
  if (walk.End != TWalkEnd::Settled && walk.End != TWalkEnd::Unsettled) return std::nullopt;
  return walk.P;
}

std::optional<TParameterPair> TCriticalPointFinder::PointBeyond(const TCriticalPoint& Candidate,
                                                                double Level) const {
  const TWalk walk = Walk(Candidate, Level);
  if (walk.End != TWalkEnd::Beyond) return std::nullopt;
  return walk.P;
}

// Newton steps from the candidate, each no longer than the trust length.
// Toward a minimum (maximum) a step must lower (raise) f: where the Hessian
// is not definite the way it should be, the step goes down (up) the
// gradient instead, halved until f falls (rises), and the trust length
// shrinks to the step taken. A saddle is approached by Newton steps alone.
TCriticalPointFinder::TWalk TCriticalPointFinder::Walk(const TCriticalPoint& Candidate,
                                                       std::optional<double> Level) const {
  const TCriticalKind kind = Candidate.Kind;
  const double sense = kind == TCriticalKind::Maximum ? -1 : 1;  // lowers sense * f
  const auto beyond = [&](double F) { return Level && sense * (F - *Level) < 0; };
  TWalk walk{TWalkEnd::Failed, Candidate.P, Candidate.Value};
  if (beyond(walk.F)) return {TWalkEnd::Beyond, walk.P, walk.F};
  double trust = Length(Resolution);
  const double settled = SettledStep * trust;
  for (int step = 0; step < MaxWalkSteps; ++step) {
    const TParameterPair g = Function.Gradient(walk.P);
    if (!std::isfinite(g.u) || !std::isfinite(g.v)) return {};
    if (g.u == 0 && g.v == 0) return {TWalkEnd::Settled, walk.P, walk.F};
    TParameterPair s = Step(g, Hessian(walk.P), kind, trust);
    double F = Function.Value(walk.P + s);
    if (kind != TCriticalKind::Saddle) {
      bool halved = false;
      for (int halving = 0; !(sense * (F - walk.F) < 0); ++halving) {
        // No step lowers f any more: the walk is at the bottom.
        if (halving == MaxHalvings || Length(s) <= settled) return {TWalkEnd::Settled, walk.P, walk.F};
        s = s / 2;
        F = Function.Value(walk.P + s);
        halved = true;
      }
      trust = halved ? Length(s) : std::min(2 * trust, Length(Resolution));
    }
    walk.P = walk.P + s;
    walk.F = F;
    if (!Inside(walk.P) || !std::isfinite(F)) return {};
    if (beyond(F)) return {TWalkEnd::Beyond, walk.P, F};
    if (Length(s) <= settled) return {TWalkEnd::Settled, walk.P, F};
  }
  return {TWalkEnd::Unsettled, walk.P, walk.F};
}

// The Newton step -H^-1 g, or, toward an extremum where H is not definite
// the right way, the step down (up) the gradient; no longer than Trust.
TParameterPair TCriticalPointFinder::Step(const TParameterPair& g, const THessian& H,
                                          TCriticalKind Kind, double Trust) const {
  const double det = H.Determinant();
  const bool towardExtremum = Kind != TCriticalKind::Saddle;
  const double sense = Kind == TCriticalKind::Maximum ? -1 : 1;
  const bool newton = towardExtremum ? Definite(det, H.Size2()) && sense * H.Trace() > 0
                                     : !H.Singular();
  TParameterPair s;
  if (newton) {
    s = TParameterPair{-(H.vv * g.u - H.uv * g.v) / det, -(H.uu * g.v - H.uv * g.u) / det};
  } else {
    s = (-sense * Trust / Length(g)) * g;
  }
  const double length = Length(s);
  return length > Trust ? (Trust / length) * s : s;
}

// Second derivatives from central differences of the gradient, made
// symmetric.
TCriticalPointFinder::THessian TCriticalPointFinder::Hessian(const TParameterPair& P) const {
  const TParameterPair du{HessianStepRatio * Resolution.u, 0};
  const TParameterPair dv{0, HessianStepRatio * Resolution.v};
  const TParameterPair gu = (Function.Gradient(P + du) - Function.Gradient(P - du)) / (2 * du.u);
  const TParameterPair gv = (Function.Gradient(P + dv) - Function.Gradient(P - dv)) / (2 * dv.v);
  return {gu.u, (gu.v + gv.u) / 2, gv.v};
}

// On a small ring about P, f - F is what the second derivatives predict,
// (1/2) d^T H d, unless the point is degenerate: then the ring itself tells
// the kind. f above F all round is a minimum, below all round a maximum, on
// both sides a saddle.
TCriticalPoint TCriticalPointFinder::Classify(const TParameterPair& P, double F) const {
  const THessian H = Hessian(P);
  bool above = false, below = false;
  double largest = 0, largestMiss = 0;
  for (int k = 0; k < RingPoints; ++k) {
    const double angle = 2 * std::numbers::pi * k / RingPoints;
    const TParameterPair d{RingRatio * Resolution.u * std::cos(angle),
                           RingRatio * Resolution.v * std::sin(angle)};
    const double difference = Function.Value(P + d) - F;
    const double predicted = (H.uu * d.u * d.u + 2 * H.uv * d.u * d.v + H.vv * d.v * d.v) / 2;
    above = above || difference > 0;
    below = below || difference < 0;
    largest = std::max(largest, std::fabs(difference));
    largestMiss = std::max(largestMiss, std::fabs(difference - predicted));
  }
  TCriticalPoint point{P, F, TCriticalKind::Minimum, !(largestMiss < PredictionShare * largest)};
  if (point.Degenerate) {
    point.Kind = above && below ? TCriticalKind::Saddle
                 : below        ? TCriticalKind::Maximum
                                : TCriticalKind::Minimum;
  } else if (H.Determinant() < 0) {
    point.Kind = TCriticalKind::Saddle;
  } else {
    point.Kind = H.Trace() > 0 ? TCriticalKind::Minimum : TCriticalKind::Maximum;
  }
  return point;
}

std::vector<TCriticalPoint> TCriticalPointFinder::InteriorPoints(const TSampleGrid& Samples) const {
  std::vector<TCriticalPoint> points;
  for (const TCriticalPoint& candidate : Candidates(Samples, true)) {
    const std::optional<TCriticalPoint> point = Refine(candidate);
    if (!point) continue;
    const bool known = std::ranges::any_of(
        points, [&](const TCriticalPoint& q) { return SamePoint(q.P, point->P); });
    if (!known) points.push_back(*point);
  }
  return points;
}

std::vector<TCriticalPoint> TCriticalPointFinder::BoundaryPoints() const {
  const std::array<TParameterPair, 4> corners{
      {{Low.u, Low.v}, {High.u, Low.v}, {High.u, High.v}, {Low.u, High.v}}};
  std::vector<TCriticalPoint> points;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    const TParameterPair& from = corners[k];
    const TParameterPair& to = corners[(k + 1) % corners.size()];
    points.push_back({from, Function.Value(from), TCriticalKind::Corner});
    const bool alongU = from.v == to.v;
    const int intervals = alongU ? Intervals(High.u - Low.u, Resolution.u)
                                 : Intervals(High.v - Low.v, Resolution.v);
    const TSegmentScan scan(Function, from, to, intervals, TTurns::All);
    for (const TLineExtremum& turn : scan.Extrema()) {
      points.push_back({turn.Point.P, turn.Point.F,
                        turn.Minimum ? TCriticalKind::EdgeMinimum : TCriticalKind::EdgeMaximum});
    }
  }
  return points;
}

std::vector<TCriticalPoint> TCriticalPointFinder::AllPoints() const {
  const int columns = Intervals(High.u - Low.u, Resolution.u);
  const int rows = Intervals(High.v - Low.v, Resolution.v);
  std::vector<double> U(columns + 1), V(rows + 1), values;
  for (int i = 0; i <= columns; ++i) U[i] = Low.u + (High.u - Low.u) * i / columns;
  for (int j = 0; j <= rows; ++j) V[j] = Low.v + (High.v - Low.v) * j / rows;
  values.reserve(U.size() * V.size());
  for (double u : U)
    for (double v : V) values.push_back(Function.Value({u, v}));
  std::vector<TCriticalPoint> points =
      InteriorPoints({U, V, values.data(), static_cast<std::ptrdiff_t>(V.size())});
  std::ranges::copy(BoundaryPoints(), std::back_inserter(points));
  return points;
}

bool TCriticalPointFinder::Inside(const TParameterPair& P) const {
  return P.u > Low.u && P.u < High.u && P.v > Low.v && P.v < High.v;
}

bool TCriticalPointFinder::SamePoint(const TParameterPair& P, const TParameterPair& Q) const {
  return std::fabs(P.u - Q.u) <= DuplicateRatio * Resolution.u &&
         std::fabs(P.v - Q.v) <= DuplicateRatio * Resolution.v;
}

// Intervals of at most Spacing over Width, at least one.
int TCriticalPointFinder::Intervals(double Width, double Spacing) const {
  return std::max(1, static_cast<int>(std::ceil(Width / Spacing)));
}
