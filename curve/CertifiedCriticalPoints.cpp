#include "CertifiedCriticalPoints.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

using interval::TInterval;
using interval::TIntervalVector;
using interval::TSurfaceBoxJet;

namespace {

// The search begins with 2^StartLevel x 2^StartLevel boxes, shared among the
// workers, and each edge with 2^EdgeStartLevel pieces; no box is cut below
// 2^-LimitLevel of the rectangle's side.
constexpr int StartLevel = 3;
constexpr int EdgeStartLevel = 6;
constexpr int LimitLevel = CertificationLimitLevel;
// A box may be cut this many times more along one side where f changes
// much faster across it; pieces of an edge, which cost little, as many.
constexpr int ExtraLevels = 6;
constexpr int EdgeLimitLevel = LimitLevel + ExtraLevels;
// Where X_u x X_v may vanish, boxes are not cut below this level: a line
// the surface collapses to one point has critical points all along it.
constexpr int SingularLimitLevel = 8;
// A corner's signs are first read over this part of its edges.
constexpr int CornerStartLevel = 4;
// The Newton step is taken over the box widened by this part of its width
// on each side: a point on the box's border, or on the rectangle's edge,
// then lies inside the box the step is taken over.
constexpr double WideningRatio = 1.0 / 8;
// Steps that close in on a proven point, while each shrinks the box.
constexpr int TighteningSteps = 12;
constexpr double UsefulShrink = 0.9;
// Undecided boxes that lie within 2^-PlaceLevel of the rectangle's side of
// each other make one place.
constexpr int PlaceLevel = 9;
// The clock is read once in this many boxes.
constexpr std::size_t BoxesPerClockReading = 64;

bool HasZero(const TInterval& x) { return x.lower() <= 0 && x.upper() >= 0; }
double Middle(const TInterval& x) { return boost::numeric::median(x); }
double Magnitude(const TInterval& x) { return std::max(std::fabs(x.lower()), std::fabs(x.upper())); }
bool InsideOpen(const TInterval& inner, const TInterval& outer) {
  return inner.lower() > outer.lower() && inner.upper() < outer.upper();
}
TInterval Widened(const TInterval& x) {
  const double margin = WideningRatio * boost::numeric::width(x);
  return {x.lower() - margin, x.upper() + margin};
}

TInterval Dot(const TIntervalVector& a, const TIntervalVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TInterval SquaredNorm(const TIntervalVector& a) {
  using boost::numeric::square;
  return square(a.x) + square(a.y) + square(a.z);
}
TIntervalVector Cross(const TIntervalVector& a, const TIntervalVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// x over a box, narrowed by its centred form: x at the box's middle plus
// the ranges of its derivatives over the box times the way from there. The
// formulas' own ranges swell with every term of a polynomial that cancels
// another; the centred form's shrink with the box.
TInterval Centred(const TInterval& x, const TInterval& atMiddle, const TInterval& alongU, const TInterval& alongV,
                  const TInterval& du, const TInterval& dv) {
  const TInterval centred = atMiddle + alongU * du + alongV * dv;
  return boost::numeric::overlap(x, centred) ? boost::numeric::intersect(x, centred) : x;
}
TIntervalVector Centred(const TIntervalVector& x, const TIntervalVector& atMiddle, const TIntervalVector& alongU,
                        const TIntervalVector& alongV, const TInterval& du, const TInterval& dv) {
  return {Centred(x.x, atMiddle.x, alongU.x, alongV.x, du, dv), Centred(x.y, atMiddle.y, alongU.y, alongV.y, du, dv),
          Centred(x.z, atMiddle.z, alongU.z, alongV.z, du, dv)};
}
// The surface's point and first derivatives over the box U x V narrowed so,
// from the jet M at the point (mu, mv) inside it.
TSurfaceBoxJet Narrowed(TSurfaceBoxJet J, const TSurfaceBoxJet& M, const TInterval& du, const TInterval& dv) {
  J.X = Centred(J.X, M.X, J.Xu, J.Xv, du, dv);
  J.Xu = Centred(J.Xu, M.Xu, J.Xuu, J.Xuv, du, dv);
  J.Xv = Centred(J.Xv, M.Xv, J.Xuv, J.Xvv, du, dv);
  return J;
}

// f's gradient g = (D.X_u, D.X_v), D = X - C, and its second derivatives
// H = (X_u.X_u + D.X_uu, X_u.X_v + D.X_uv, X_v.X_v + D.X_vv).
struct TDistanceJet {
  TInterval gu, gv, huu, huv, hvv;
};

TDistanceJet DistanceJet(const TSurfaceBoxJet& J, const TVector& C) {
  const TIntervalVector D{J.X.x - C.x, J.X.y - C.y, J.X.z - C.z};
  return {Dot(D, J.Xu), Dot(D, J.Xv), SquaredNorm(J.Xu) + Dot(D, J.Xuu), Dot(J.Xu, J.Xv) + Dot(D, J.Xuv),
          SquaredNorm(J.Xv) + Dot(D, J.Xvv)};
}

// The least |x| over x.
double Mignitude(const TInterval& x) { return HasZero(x) ? 0 : std::min(std::fabs(x.lower()), std::fabs(x.upper())); }

// Somewhere in the box |X_u x X_v| may be as small as the point test of a
// singular parametrisation takes.
bool MaySingular(const TSurfaceBoxJet& J) {
  const TIntervalVector N = Cross(J.Xu, J.Xv);
  const double least = std::hypot(Mignitude(N.x), Mignitude(N.y), Mignitude(N.z));
  return !(least > ParametrisationSingularRatio * (SquaredNorm(J.Xu) + SquaredNorm(J.Xv)).upper());
}

// A box of the rectangle, cut Level times along each side.
struct TBox {
  TInterval u, v;
  int LevelU = 0, LevelV = 0;
};

// An undecided box, as the places are made of.
struct TPlaceBox {
  TInterval u, v;
  double GradientSize = 0;  // how far the gradient's range reaches from 0
  double Trace = 0;
  bool Singular = false;
  bool Capped = false;
};

struct TPartFound {
  std::vector<TCriticalPoint> Points;
  std::vector<TPlaceBox> Boxes;
};

// The box count and the clock, shared by the workers.
class TWorkCap {
 public:
  explicit TWorkCap(const TCertificationCap& Cap)
      : Cap(Cap), Deadline(std::chrono::steady_clock::now() + Cap.Time) {}
  // False once the cap is reached: the box is left undecided.
  bool Take() {
    if (Stopped.load(std::memory_order_relaxed)) return false;
    const std::size_t n = ++Boxes;
    if (n > Cap.Boxes || (n % BoxesPerClockReading == 0 && (std::chrono::steady_clock::now() > Deadline ||
                                                            (Cap.Cancelled && Cap.Cancelled->load())))) {
      Stopped = true;
      return false;
    }
    return true;
  }
  bool Reached() const { return Stopped; }
  std::size_t Visited() const { return std::min<std::size_t>(Boxes, Cap.Boxes); }

 private:
  const TCertificationCap Cap;
  const std::chrono::steady_clock::time_point Deadline;
  std::atomic<std::size_t> Boxes{0};
  std::atomic<bool> Stopped{false};
};

enum class TOutcome { None, One, Undecided };

// Krawczyk's step over a box X with a point m inside: K = m - Y g(m) + (I -
// Y H(X)) (X - m), Y the inverse of H's middle. K outside X: no zero of g in
// X; K inside X's interior: exactly one, and it lies in K.
struct TStep {
  TOutcome Outcome = TOutcome::Undecided;
  TInterval u, v;  // K
};

class TCertifier {
 public:
  TCertifier(const TCertificationTask& Task, WorkerPool& Workers) : Task(Task), Workers(Workers), Work(Task.Cap) {}

  TCertifiedPoints Run();

 private:
  struct TEdge {
    bool AlongU;   // the edge runs along u, at v = Fixed
    double Fixed;
  };

  std::optional<TDistanceJet> JetOn(const TInterval& u, const TInterval& v) const;
  // The jet over a box, narrowed about its middle, and the jet there.
  struct TNarrowedJet {
    TDistanceJet Box;
    std::optional<TDistanceJet> AtMiddle;
  };
  std::optional<TNarrowedJet> NarrowedJetOn(const TInterval& u, const TInterval& v,
                                            bool (*Decided)(const TDistanceJet&) = Undecided) const;
  static bool Undecided(const TDistanceJet&) { return false; }
  TStep Krawczyk(const TInterval& U, const TInterval& V, const TDistanceJet& d,
                 const std::optional<TDistanceJet>& atMiddle) const;
  TStep KrawczykAlong(const TEdge& e, const TInterval& T, const TDistanceJet& d,
                      const std::optional<TDistanceJet>& atMiddle) const;
  void SearchInterior(const TBox& start, TPartFound& out);
  void DecideBox(const TBox& b, std::vector<TBox>& stack, TPartFound& out);
  void AcceptInterior(TInterval U, TInterval V, const TBox& b, TPartFound& out) const;
  void SearchEdge(const TEdge& e, TPartFound& out);
  void AcceptEdgePoint(const TEdge& e, TInterval T, const TInterval& within, TPartFound& out) const;
  void DecideCorner(const TParameterPair& Q, TPartFound& out);
  std::optional<int> SignAwayFromCorner(const TParameterPair& Q, bool AlongU) const;
  TPlaceBox PlaceBoxOf(const TInterval& u, const TInterval& v, bool Capped) const;
  bool AtLimit(const TBox& b, bool MaySingular) const {
    const int limit = MaySingular ? SingularLimitLevel : LimitLevel;
    return b.LevelU >= limit && b.LevelV >= limit;
  }
  void Cut(const TBox& b, const TDistanceJet* d, std::vector<TBox>& stack) const;
  std::vector<TUnresolvedPlace> JoinPlaces(const std::vector<TPlaceBox>& boxes) const;
  TParameterPair Clamped(const TParameterPair& P) const;
  bool Inside(const TParameterPair& P) const;

  const TCertificationTask& Task;
  WorkerPool& Workers;
  TWorkCap Work;
};

std::optional<TDistanceJet> TCertifier::JetOn(const TInterval& u, const TInterval& v) const {
  const std::optional<TSurfaceBoxJet> J = Task.Surface(u, v);
  if (!J) return std::nullopt;
  return DistanceJet(*J, Task.Centre);
}

// A box that the formulas' own ranges decide (Decided) needs no narrowing.
std::optional<TCertifier::TNarrowedJet> TCertifier::NarrowedJetOn(const TInterval& u, const TInterval& v,
                                                                  bool (*Decided)(const TDistanceJet&)) const {
  const std::optional<TSurfaceBoxJet> J = Task.Surface(u, v);
  if (!J) return std::nullopt;
  const TDistanceJet own = DistanceJet(*J, Task.Centre);
  if (Decided(own)) return TNarrowedJet{own, std::nullopt};
  const double mu = Middle(u), mv = Middle(v);
  const std::optional<TSurfaceBoxJet> M = Task.Surface(TInterval(mu), TInterval(mv));
  if (!M) return TNarrowedJet{own, std::nullopt};
  return TNarrowedJet{DistanceJet(Narrowed(*J, *M, u - mu, v - mv), Task.Centre), DistanceJet(*M, Task.Centre)};
}

// atMiddle: f's jet at the middle of U x V.
TStep TCertifier::Krawczyk(const TInterval& U, const TInterval& V, const TDistanceJet& d,
                           const std::optional<TDistanceJet>& atMiddle) const {
  const double mu = Middle(U), mv = Middle(V);
  const std::optional<TDistanceJet>& at = atMiddle;
  if (!at) return {};
  const TInterval du = U - mu, dv = V - mv;
  // The mean-value form g(m) + H(X)(X - m) holds g over X too, and is much
  // the narrower where the formulas' terms cancel.
  if (!HasZero(at->gu + d.huu * du + d.huv * dv) || !HasZero(at->gv + d.huv * du + d.hvv * dv)) {
    return {TOutcome::None, U, V};
  }
  const double a = Middle(d.huu), b = Middle(d.huv), c = Middle(d.hvv);
  const double det = a * c - b * b;
  if (!std::isfinite(det) || det == 0) return {};
  // Any Y makes a valid step; the inverse of H's middle makes it contract.
  const double y11 = c / det, y12 = -b / det, y22 = a / det;
  const TInterval m11 = 1.0 - (y11 * d.huu + y12 * d.huv), m12 = -(y11 * d.huv + y12 * d.hvv);
  const TInterval m21 = -(y12 * d.huu + y22 * d.huv), m22 = 1.0 - (y12 * d.huv + y22 * d.hvv);
  const TInterval Ku = mu - (y11 * at->gu + y12 * at->gv) + m11 * du + m12 * dv;
  const TInterval Kv = mv - (y12 * at->gu + y22 * at->gv) + m21 * du + m22 * dv;
  if (!boost::numeric::overlap(Ku, U) || !boost::numeric::overlap(Kv, V)) return {TOutcome::None, Ku, Kv};
  if (InsideOpen(Ku, U) && InsideOpen(Kv, V)) return {TOutcome::One, Ku, Kv};
  return {TOutcome::Undecided, Ku, Kv};
}

// The same in one dimension along an edge: K = m - g(m)/y + (1 - h(T)/y)(T - m).
TStep TCertifier::KrawczykAlong(const TEdge& e, const TInterval& T, const TDistanceJet& d,
                                const std::optional<TDistanceJet>& atMiddle) const {
  const double m = Middle(T);
  const std::optional<TDistanceJet>& at = atMiddle;
  const TInterval& h = e.AlongU ? d.huu : d.hvv;
  if (!at) return {};
  const TInterval gm = e.AlongU ? at->gu : at->gv;
  if (!HasZero(gm + h * (T - m))) return {TOutcome::None, T, T};
  const double y = Middle(h);
  if (!std::isfinite(y) || y == 0) return {};
  const TInterval K = m - gm / y + (1.0 - h / y) * (T - m);
  if (!boost::numeric::overlap(K, T)) return {TOutcome::None, K, K};
  if (InsideOpen(K, T)) return {TOutcome::One, K, K};
  return {TOutcome::Undecided, K, K};
}

void TCertifier::SearchInterior(const TBox& start, TPartFound& out) {
  const interval::TRoundingScope upward;
  std::vector<TBox> stack{start};
  while (!stack.empty()) {
    const TBox b = stack.back();
    stack.pop_back();
    if (!Work.Take()) {
      out.Boxes.push_back(PlaceBoxOf(b.u, b.v, true));
      continue;
    }
    DecideBox(b, stack, out);
  }
}

// Cleared, proven to hold one point, or cut in two; at the limit, left as a
// place.
void TCertifier::DecideBox(const TBox& b, std::vector<TBox>& stack, TPartFound& out) {
  const TInterval U = Widened(b.u), V = Widened(b.v);
  // Cleared where the gradient's range excludes 0.
  const auto cleared = [](const TDistanceJet& d) { return !HasZero(d.gu) || !HasZero(d.gv); };
  std::optional<TNarrowedJet> n = NarrowedJetOn(U, V, cleared);
  const bool widened = n.has_value();
  if (!n) n = NarrowedJetOn(b.u, b.v, cleared);
  const std::optional<TDistanceJet> d = n ? std::optional(n->Box) : std::nullopt;
  if (d) {
    if (!HasZero(d->gu) || !HasZero(d->gv)) return;
    if (widened) {
      const TStep step = Krawczyk(U, V, *d, n->AtMiddle);
      if (step.Outcome == TOutcome::None) return;
      if (step.Outcome == TOutcome::One) return AcceptInterior(step.u, step.v, b, out);
    }
  }
  const std::optional<TSurfaceBoxJet> J = b.LevelU >= SingularLimitLevel && b.LevelV >= SingularLimitLevel
                                              ? Task.Surface(b.u, b.v)
                                              : std::nullopt;
  if (AtLimit(b, J && MaySingular(*J))) {
    out.Boxes.push_back(PlaceBoxOf(b.u, b.v, false));
    return;
  }
  Cut(b, d ? &*d : nullptr, stack);
}

// In two across the side along which the gradient changes more over the
// box (its width times the second derivatives across it), within the
// levels allowed; with no jet, across the side cut fewer times.
void TCertifier::Cut(const TBox& b, const TDistanceJet* d, std::vector<TBox>& stack) const {
  bool acrossU = b.LevelU <= b.LevelV;
  if (d) {
    const double changeU = boost::numeric::width(b.u) * (Magnitude(d->huu) + Magnitude(d->huv));
    const double changeV = boost::numeric::width(b.v) * (Magnitude(d->huv) + Magnitude(d->hvv));
    acrossU = changeU >= changeV;
  }
  if (b.LevelU >= LimitLevel + ExtraLevels || (b.LevelU >= LimitLevel && b.LevelV < LimitLevel)) acrossU = false;
  if (b.LevelV >= LimitLevel + ExtraLevels || (b.LevelV >= LimitLevel && b.LevelU < LimitLevel)) acrossU = true;
  using boost::numeric::bisect;
  if (acrossU) {
    const auto [left, right] = bisect(b.u);
    stack.push_back({left, b.v, b.LevelU + 1, b.LevelV});
    stack.push_back({right, b.v, b.LevelU + 1, b.LevelV});
  } else {
    const auto [low, high] = bisect(b.v);
    stack.push_back({b.u, low, b.LevelU, b.LevelV + 1});
    stack.push_back({b.u, high, b.LevelU, b.LevelV + 1});
  }
}

// A proven point, closed in on, is the box's when it lies in it (a point on
// the border of two boxes comes from both, and is told once by the list).
void TCertifier::AcceptInterior(TInterval U, TInterval V, const TBox& b, TPartFound& out) const {
  for (int k = 0; k < TighteningSteps; ++k) {
    const std::optional<TNarrowedJet> n = NarrowedJetOn(U, V);
    if (!n) break;
    const TStep step = Krawczyk(U, V, n->Box, n->AtMiddle);
    if (step.Outcome != TOutcome::One) break;
    const double before = boost::numeric::width(U) + boost::numeric::width(V);
    U = boost::numeric::intersect(U, step.u);
    V = boost::numeric::intersect(V, step.v);
    if (!(boost::numeric::width(U) + boost::numeric::width(V) < UsefulShrink * before)) break;
  }
  if (!boost::numeric::overlap(U, b.u) || !boost::numeric::overlap(V, b.v)) return;
  TParameterPair P{Middle(U), Middle(V)};
  const std::optional<TDistanceJet> d = JetOn(TInterval(P.u), TInterval(P.v));
  if (!d) return;
  const double huu = Middle(d->huu), huv = Middle(d->huv), hvv = Middle(d->hvv);
  // A last Newton step in doubles, kept when it stays in the proven box:
  // the point to its last digit.
  const double det = huu * hvv - huv * huv, gu = Middle(d->gu), gv = Middle(d->gv);
  const TParameterPair polished{P.u - (hvv * gu - huv * gv) / det, P.v - (huu * gv - huv * gu) / det};
  if (boost::numeric::in(polished.u, U) && boost::numeric::in(polished.v, V)) P = polished;
  P = Clamped(P);
  if (!Inside(P)) return;
  const TCriticalKind kind = huu * hvv - huv * huv < 0 ? TCriticalKind::Saddle
                             : huu > 0                ? TCriticalKind::Minimum
                                                      : TCriticalKind::Maximum;
  const std::optional<TSurfaceBoxJet> J = Task.Surface(U, V);
  out.Points.push_back({P, 0, kind, false, J && MaySingular(*J)});
}

void TCertifier::SearchEdge(const TEdge& e, TPartFound& out) {
  const interval::TRoundingScope upward;
  const double low = e.AlongU ? Task.Low.u : Task.Low.v, high = e.AlongU ? Task.High.u : Task.High.v;
  const auto on = [&](const TInterval& T) {
    return e.AlongU ? std::pair{T, TInterval(e.Fixed)} : std::pair{TInterval(e.Fixed), T};
  };
  std::vector<std::pair<TInterval, int>> stack;
  const int pieces = 1 << EdgeStartLevel;
  for (int k = 0; k < pieces; ++k)
    stack.push_back({{low + (high - low) * k / pieces, k + 1 == pieces ? high : low + (high - low) * (k + 1) / pieces},
                     EdgeStartLevel});
  while (!stack.empty()) {
    const auto [T, level] = stack.back();
    stack.pop_back();
    const auto [u, v] = on(T);
    if (!Work.Take()) {
      out.Boxes.push_back(PlaceBoxOf(u, v, true));
      continue;
    }
    const TInterval W = Widened(T);
    const auto [wu, wv] = on(W);
    const auto cleared = e.AlongU ? [](const TDistanceJet& d) { return !HasZero(d.gu); }
                                  : [](const TDistanceJet& d) { return !HasZero(d.gv); };
    std::optional<TNarrowedJet> n = NarrowedJetOn(wu, wv, cleared);
    const bool widened = n.has_value();
    if (!n) n = NarrowedJetOn(u, v, cleared);
    if (n) {
      const TInterval& g = e.AlongU ? n->Box.gu : n->Box.gv;
      // No zero, or f flat to rounding along the piece.
      if (!HasZero(g) || Magnitude(g) * boost::numeric::width(T) <= Task.Flat) continue;
      if (widened) {
        const TStep step = KrawczykAlong(e, W, n->Box, n->AtMiddle);
        if (step.Outcome == TOutcome::None) continue;
        if (step.Outcome == TOutcome::One) {
          AcceptEdgePoint(e, step.u, T, out);
          continue;
        }
      }
    }
    if (level >= EdgeLimitLevel) {
      out.Boxes.push_back(PlaceBoxOf(u, v, false));
      continue;
    }
    const auto [left, right] = boost::numeric::bisect(T);
    stack.push_back({left, level + 1});
    stack.push_back({right, level + 1});
  }
}

void TCertifier::AcceptEdgePoint(const TEdge& e, TInterval T, const TInterval& within, TPartFound& out) const {
  const auto jetOn = [&](const TInterval& S) {
    return e.AlongU ? JetOn(S, TInterval(e.Fixed)) : JetOn(TInterval(e.Fixed), S);
  };
  for (int k = 0; k < TighteningSteps; ++k) {
    const std::optional<TNarrowedJet> n =
        e.AlongU ? NarrowedJetOn(T, TInterval(e.Fixed)) : NarrowedJetOn(TInterval(e.Fixed), T);
    if (!n) break;
    const TStep step = KrawczykAlong(e, T, n->Box, n->AtMiddle);
    if (step.Outcome != TOutcome::One) break;
    const double before = boost::numeric::width(T);
    T = boost::numeric::intersect(T, step.u);
    if (!(boost::numeric::width(T) < UsefulShrink * before)) break;
  }
  if (!boost::numeric::overlap(T, within)) return;
  double t = Middle(T);
  const std::optional<TDistanceJet> d = jetOn(TInterval(t));
  if (!d) return;
  const double h = Middle(e.AlongU ? d->huu : d->hvv);
  // A last Newton step, as for a point inside.
  if (const double polished = t - Middle(e.AlongU ? d->gu : d->gv) / h; boost::numeric::in(polished, T)) t = polished;
  const TParameterPair P = Clamped(e.AlongU ? TParameterPair{t, e.Fixed} : TParameterPair{e.Fixed, t});
  if (!Inside(P)) return;
  out.Points.push_back({P, 0, h > 0 ? TCriticalKind::EdgeMinimum : TCriticalKind::EdgeMaximum});
}

// +1 where f surely rises from the corner along the edge, -1 where it surely
// falls; none when the signs are not known down to the limit.
std::optional<int> TCertifier::SignAwayFromCorner(const TParameterPair& Q, bool AlongU) const {
  const double inward = AlongU ? (Q.u == Task.Low.u ? 1 : -1) : (Q.v == Task.Low.v ? 1 : -1);
  const double side = AlongU ? Task.High.u - Task.Low.u : Task.High.v - Task.Low.v;
  const double at = AlongU ? Q.u : Q.v;
  for (int level = CornerStartLevel; level <= EdgeLimitLevel; ++level) {
    const double reach = at + inward * std::ldexp(side, -level);
    const TInterval T = boost::numeric::hull(at, reach);
    const std::optional<TDistanceJet> d = AlongU ? JetOn(T, TInterval(Q.v)) : JetOn(TInterval(Q.u), T);
    if (!d) continue;
    const TInterval slope = (AlongU ? d->gu : d->gv) * inward;
    if (slope.lower() > 0) return 1;
    if (slope.upper() < 0) return -1;
  }
  return std::nullopt;
}

// A corner is listed where f rises along both edges or falls along both;
// one whose signs stay unknown is a place, unless a proven point lies on it.
void TCertifier::DecideCorner(const TParameterPair& Q, TPartFound& out) {
  const interval::TRoundingScope upward;
  const std::optional<int> alongU = SignAwayFromCorner(Q, true), alongV = SignAwayFromCorner(Q, false);
  if (alongU && alongV) {
    if (*alongU == *alongV) out.Points.push_back({Q, 0, TCriticalKind::Corner});
    return;
  }
  out.Boxes.push_back(PlaceBoxOf(TInterval(Q.u), TInterval(Q.v), false));
}

TPlaceBox TCertifier::PlaceBoxOf(const TInterval& u, const TInterval& v, bool Capped) const {
  TPlaceBox box{u, v, std::numeric_limits<double>::infinity(), 0, false, Capped};
  if (Capped) return box;
  const std::optional<TSurfaceBoxJet> J = Task.Surface(u, v);
  if (!J) return box;
  const TDistanceJet d = DistanceJet(*J, Task.Centre);
  box.GradientSize = std::max(Magnitude(d.gu), Magnitude(d.gv));
  box.Trace = Middle(d.huu) + Middle(d.hvv);
  box.Singular = MaySingular(*J);
  return box;
}

// Boxes join where they fall into touching cells of a lattice of
// 2^PlaceLevel x 2^PlaceLevel over the rectangle.
std::vector<TUnresolvedPlace> TCertifier::JoinPlaces(const std::vector<TPlaceBox>& boxes) const {
  constexpr int cells = 1 << PlaceLevel;
  const auto cell = [&](double x, double low, double high) {
    return std::clamp(static_cast<int>(std::floor((x - low) / (high - low) * cells)), 0, cells - 1);
  };
  const auto key = [](int i, int j) { return static_cast<std::int64_t>(i) * cells + j; };
  std::unordered_map<std::int64_t, std::vector<std::size_t>> boxesOfCell;
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const TPlaceBox& b = boxes[k];
    const int i0 = cell(b.u.lower(), Task.Low.u, Task.High.u), i1 = cell(b.u.upper(), Task.Low.u, Task.High.u);
    const int j0 = cell(b.v.lower(), Task.Low.v, Task.High.v), j1 = cell(b.v.upper(), Task.Low.v, Task.High.v);
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j) boxesOfCell[key(i, j)].push_back(k);
  }
  std::vector<TUnresolvedPlace> places;
  std::unordered_set<std::int64_t> seen;
  for (const auto& [first, unused] : boxesOfCell) {
    if (!seen.insert(first).second) continue;
    std::vector<std::int64_t> todo{first};
    std::unordered_set<std::size_t> members;
    while (!todo.empty()) {
      const std::int64_t c = todo.back();
      todo.pop_back();
      for (std::size_t k : boxesOfCell.at(c)) members.insert(k);
      const int i = static_cast<int>(c / cells), j = static_cast<int>(c % cells);
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
          const std::int64_t n = key(i + di, j + dj);
          if (i + di < 0 || i + di >= cells || j + dj < 0 || j + dj >= cells) continue;
          if (boxesOfCell.contains(n) && seen.insert(n).second) todo.push_back(n);
        }
    }
    TUnresolvedPlace place{{HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL}, {}, 0, false, false};
    double nearest = HUGE_VAL;
    bool chosen = false;
    for (std::size_t k : members) {
      const TPlaceBox& b = boxes[k];
      place.Low = {std::min(place.Low.u, b.u.lower()), std::min(place.Low.v, b.v.lower())};
      place.High = {std::max(place.High.u, b.u.upper()), std::max(place.High.v, b.v.upper())};
      place.Singular = place.Singular || b.Singular;
      place.Capped = place.Capped || b.Capped;
      if (!chosen || b.GradientSize < nearest) {
        chosen = true;
        nearest = b.GradientSize;
        place.Centre = {Middle(b.u), Middle(b.v)};
        place.Trace = b.Trace;
      }
    }
    places.push_back(place);
  }
  return places;
}

// A point that rounding put just beyond an edge lies on it.
TParameterPair TCertifier::Clamped(const TParameterPair& P) const {
  const double slackU = std::ldexp(Task.High.u - Task.Low.u, -2 * LimitLevel);
  const double slackV = std::ldexp(Task.High.v - Task.Low.v, -2 * LimitLevel);
  const auto clamp = [](double x, double low, double high, double slack) {
    return x < low && x >= low - slack ? low : x > high && x <= high + slack ? high : x;
  };
  return {clamp(P.u, Task.Low.u, Task.High.u, slackU), clamp(P.v, Task.Low.v, Task.High.v, slackV)};
}

bool TCertifier::Inside(const TParameterPair& P) const {
  return P.u >= Task.Low.u && P.u <= Task.High.u && P.v >= Task.Low.v && P.v <= Task.High.v;
}

TCertifiedPoints TCertifier::Run() {
  constexpr int side = 1 << StartLevel;
  const auto split = [](double low, double high, int k) { return k == side ? high : low + (high - low) * k / side; };
  std::vector<TBox> starts;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j)
      starts.push_back({{split(Task.Low.u, Task.High.u, i), split(Task.Low.u, Task.High.u, i + 1)},
                        {split(Task.Low.v, Task.High.v, j), split(Task.Low.v, Task.High.v, j + 1)},
                        StartLevel,
                        StartLevel});
  const std::array<TEdge, 4> edges{{{true, Task.Low.v}, {true, Task.High.v}, {false, Task.Low.u}, {false, Task.High.u}}};
  const std::array<TParameterPair, 4> corners{
      {{Task.Low.u, Task.Low.v}, {Task.High.u, Task.Low.v}, {Task.High.u, Task.High.v}, {Task.Low.u, Task.High.v}}};

  // The edges and corners come first among the parts: they take longest.
  const std::size_t lines = edges.size() + 1;
  std::vector<TPartFound> found(lines + starts.size());
  Workers.Run(found.size(), [&](std::size_t k) {
    if (k < edges.size()) {
      SearchEdge(edges[k], found[k]);
    } else if (k == edges.size()) {
      for (const TParameterPair& Q : corners) DecideCorner(Q, found[k]);
    } else {
      SearchInterior(starts[k - lines], found[k]);
    }
  });

  TCertifiedPoints result;
  std::vector<TPlaceBox> boxes;
  for (TPartFound& part : found) {
    std::ranges::move(part.Points, std::back_inserter(result.Points));
    std::ranges::move(part.Boxes, std::back_inserter(boxes));
  }
  // A corner whose signs are unknown because f's derivative vanishes there
  // is a proven point's place already.
  const double nearU = std::ldexp(Task.High.u - Task.Low.u, -LimitLevel);
  const double nearV = std::ldexp(Task.High.v - Task.Low.v, -LimitLevel);
  std::erase_if(boxes, [&](const TPlaceBox& b) {
    const bool corner = boost::numeric::singleton(b.u) && boost::numeric::singleton(b.v);
    return corner && std::ranges::any_of(result.Points, [&](const TCriticalPoint& p) {
             return std::fabs(p.P.u - b.u.lower()) <= nearU && std::fabs(p.P.v - b.v.lower()) <= nearV;
           });
  });
  // What the cap left is one place: joining its boxes, coarse as they are,
  // would cost more than the search was allowed.
  const auto capped = std::ranges::partition(boxes, [](const TPlaceBox& b) { return !b.Capped; });
  const std::vector<TPlaceBox> left(capped.begin(), capped.end());
  boxes.erase(capped.begin(), capped.end());
  {
    const interval::TRoundingScope upward;
    result.Places = JoinPlaces(boxes);
  }
  if (!left.empty()) {
    TUnresolvedPlace place{{HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL}, {}, 0, false, true};
    for (const TPlaceBox& b : left) {
      place.Low = {std::min(place.Low.u, b.u.lower()), std::min(place.Low.v, b.v.lower())};
      place.High = {std::max(place.High.u, b.u.upper()), std::max(place.High.v, b.v.upper())};
    }
    result.Places.push_back(place);
  }
  result.Capped = Work.Reached();
  result.BoxesVisited = Work.Visited();
  return result;
}

}  // namespace

TCertifiedPoints CertifyCriticalPoints(const TCertificationTask& Task, WorkerPool& Workers) {
  return TCertifier(Task, Workers).Run();
}
