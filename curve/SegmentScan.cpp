#include "SegmentScan.h"

#include <algorithm>
#include <cmath>

#include "ParameterPairs.h"
#include "ZeroBetween.h"

namespace {

// A turn of f is solved for until successive estimates of its t differ by no
// more than this.
constexpr double TurnWidth = 1e-13;

}  // namespace

TSegmentScan::TSegmentScan(const TPlaneFunction& f, const TParameterPair& P0,
                           const TParameterPair& P1, int Intervals, TTurns Turns)
    : Function(f), P0(P0), Direction(P1 - P0), Search(Turns) {
  const int n = std::max(Intervals, 1);
  Samples.reserve(n + 1);
  for (int k = 0; k <= n; ++k) Samples.push_back(At(static_cast<double>(k) / n));
  FindExtremumAtEnd(0, 1);
  for (int k = 1; k < n; ++k) FindExtremum(k);
  FindExtremumAtEnd(n, -1);
}

TLinePoint TSegmentScan::At(double t) const {
  const TParameterPair P = P0 + t * Direction;
  return {t, P, Function.Value(P)};
}

double TSegmentScan::Slope(double t) const {
  return Dot(Function.Gradient(P0 + t * Direction), Direction);
}

// A minimum (maximum) beside a sample of value F is wanted by the search.
bool TSegmentScan::Wanted(bool minimum, double F) const {
  return Search == TTurns::All || (minimum ? !(F < 0) : F < 0);
}

// A sample lower (higher) than the one before it and not higher (lower) than
// the one after it has a minimum (maximum) of f beside it: after the sample
// where f still falls (rises) there, before it where f already rises (falls).
// The bracket holds one turn when the slope at its other end has the other
// sign; otherwise f turns more than once there, too close for the samples.
void TSegmentScan::FindExtremum(int k) {
  const double F = Samples[k].F, before = Samples[k - 1].F, after = Samples[k + 1].F;
  const bool minimum = F < before && F <= after;
  const bool maximum = F > before && F >= after;
  if ((!minimum && !maximum) || !Wanted(minimum, F)) return;
  const double t = Samples[k].t;
  const double slope = Slope(t);
  if (slope == 0) {
    Found.push_back({Samples[k], minimum});
    return;
  }
  const bool turnAfter = minimum ? slope < 0 : slope > 0;
  const int other = turnAfter ? k + 1 : k - 1;
  const double otherSlope = Slope(Samples[other].t);
  if (!((otherSlope > 0) == (slope < 0)) || otherSlope == 0) return;
  if (turnAfter) {
    SolveExtremum(t, slope, Samples[other].t, otherSlope, minimum);
  } else {
    SolveExtremum(Samples[other].t, otherSlope, t, slope, minimum);
  }
}

// Between an end sample and its neighbour f turns once when it leaves the end
// going one way and reaches the neighbour having gone the other: a minimum
// when the neighbour lies higher, a maximum when it lies lower. Inward is +1
// at t = 0 and -1 at t = 1.
void TSegmentScan::FindExtremumAtEnd(int k, int inward) {
  const int m = k + inward;
  const double change = Samples[m].F - Samples[k].F;
  const bool minimum = change > 0;
  if (!(change != 0) || !Wanted(minimum, Samples[k].F) || !Wanted(minimum, Samples[m].F)) return;
  const double slope = Slope(Samples[k].t);
  if (!(inward * slope * change < 0)) return;
  const double otherSlope = Slope(Samples[m].t);
  if (!(inward * otherSlope * change > 0)) return;
  if (inward > 0) {
    SolveExtremum(Samples[k].t, slope, Samples[m].t, otherSlope, minimum);
  } else {
    SolveExtremum(Samples[m].t, otherSlope, Samples[k].t, slope, minimum);
  }
}

// The turn between a and b, where the slopes have opposite signs.
void TSegmentScan::SolveExtremum(double a, double slopeA, double b, double slopeB,
                                 bool minimum) {
  const auto slope = [this](double t) { return Slope(t); };
  const double t = ZeroBetween(slope, a, slopeA, b, slopeB, 0, TurnWidth).first;
  const TLineExtremum turn{At(t), minimum};
  Found.insert(std::upper_bound(Found.begin(), Found.end(), t,
                                [](double x, const TLineExtremum& e) { return x < e.Point.t; }),
               turn);
}

std::vector<TLinePoint> TSegmentScan::Zeros(double Tolerance) const {
  // The samples and the turns between them, in order of t.
  std::vector<TLinePoint> knots = Samples;
  for (const TLineExtremum& turn : Found) knots.push_back(turn.Point);
  std::ranges::stable_sort(knots, {}, &TLinePoint::t);
  std::vector<TLinePoint> zeros;
  const auto value = [this](double t) { return At(t).F; };
  for (std::size_t k = 1; k < knots.size(); ++k) {
    const TLinePoint &a = knots[k - 1], &b = knots[k];
    if (!std::isfinite(a.F) || !std::isfinite(b.F) || (a.F < 0) == (b.F < 0)) continue;
    const auto [t, F] = ZeroBetween(value, a.t, a.F, b.t, b.F, Tolerance, 0);
    zeros.push_back({t, P0 + t * Direction, F});
  }
  return zeros;
}
