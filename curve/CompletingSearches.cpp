// The two searches that make a trace complete, whatever the seed cells
// found: a piece of the curve that reaches the rectangle's edge crosses it,
// and a closed piece inside bounds a disk in which f has a minimum below zero
// or a maximum above zero. Each crossing of an edge that no pass has reached
// starts a pass inward; a segment from each extremum to the nearest edge
// crosses every closed piece around it, and each crossing that no pass has
// reached starts a branch. With a proof, the crossings are isolated by
// interval arithmetic, and the segments start from the known extrema of f.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "CriticalPoints.h"
#include "FImplicitCurveLine.h"
#include "ParameterPairs.h"

TPlaneFunction TImplicitCurveLine::PlaneFunction() const {
  return {[this](const TParameterPair& P) { return Value(P); },
          [this](const TParameterPair& P) { return Gradient(P); }};
}

// The points where the curve crosses the segment from P0 to P1: isolated
// with the proof's boxes; without them, or where the isolation ran out of
// work, scanned at Intervals steps with f's extrema along the segment
// solved for, so that two crossings between samples are both found.
TIsolatedZeros TImplicitCurveLine::Crossings(const TParameterPair& P0, const TParameterPair& P1,
                                             int Intervals) const {
  const TPlaneFunction f = PlaneFunction();
  if (Proof.Boxes) {
    TIsolatedZeros isolated = IsolateZeros(Proof.Boxes, f, P0, P1, ResidualTolerance);
    if (!isolated.Capped) return isolated;
  }
  return {TSegmentScan(f, P0, P1, Intervals, TTurns::AcrossZero).Zeros(ResidualTolerance), {}, false};
}

// A place where the curve may only touch a segment, which the isolation
// could not decide: a branch from there, corrected onto the curve.
void TImplicitCurveLine::TraceNear(const TLinePoint& Near) {
  const TCorrection seed = CorrectFrom(Near.P, Near.F, Near.P, true);
  if (!seed.Accepted) return;
  StepLength = seed.Step ? *seed.Step : MaximumStep;
  TraceIfNew(seed.X);
}

// Each edge, at the spacing of the seed samples when it is scanned.
void TImplicitCurveLine::SearchEdgeCrossings() {
  struct TEdge {
    TParameterPair From, To, Inward;
  };
  const std::array<TEdge, 4> edges{{
      {{A.u, A.v}, {B.u, A.v}, {0, 1}},   // lower
      {{B.u, A.v}, {B.u, B.v}, {-1, 0}},  // right
      {{B.u, B.v}, {A.u, B.v}, {0, -1}},  // upper
      {{A.u, B.v}, {A.u, A.v}, {1, 0}},   // left
  }};
  for (const TEdge& edge : edges) {
    const TIsolatedZeros crossings = Crossings(edge.From, edge.To, 3 * Seeds.Cells());
    for (const TLinePoint& crossing : crossings.Zeros) {
      // Held on the edge against rounding along it.
      const TParameterPair E{std::clamp(crossing.P.u, A.u, B.u),
                             std::clamp(crossing.P.v, A.v, B.v)};
      TraceFromEdge(E, edge.Inward);
    }
    for (const TLinePoint& near : crossings.Undecided) TraceNear(near);
  }
}

// One pass from the point E of the edge into the rectangle, unless a pass
// has reached E's cell. Where f has no gradient at E the curve cannot be
// followed from there: the cell is marked and nothing is reported.
void TImplicitCurveLine::TraceFromEdge(const TParameterPair& E, const TParameterPair& Inward) {
  const TCell cell = Map.MapCellOf(E);
  if (Map.IsMarked(cell)) return;
  TParameterPair T;
  if (Tangent(E, T)) {
    StepLength = MaximumStep;
    TracePass(E, T, Dot(T, Inward) < 0 ? -T : T, cell);
  }
  Map.MarkTraced(cell);
}

// From every known extremum of f that a closed piece may surround: a
// minimum below zero, a maximum above. Without them, from every sample
// lower (higher) than its neighbours: itself when f is below (above) zero
// there, else a point below (above) zero on the way down (up) to its
// extremum, when there is one; a closed piece too small for the samples
// lies round such a point.
void TImplicitCurveLine::SearchLoops() {
  if (Proof.Extrema) {
    for (const TExtremumPlace& place : *Proof.Extrema) {
      const TParameterPair& P = place.P;
      if (!(P.u > A.u && P.u < B.u && P.v > A.v && P.v < B.v)) continue;
      const double F = Value(P);
      if ((place.MayBeMinimum && F < 0) || (place.MayBeMaximum && F > 0)) TraceCrossingsToEdge(P);
    }
    return;
  }
  const TCriticalPointFinder finder(PlaneFunction(), A, B, S / 3);
  for (const TCriticalPoint& candidate : finder.Candidates(Seeds.Grid(), false)) {
    const std::optional<TParameterPair> inside = finder.PointBeyond(candidate, 0);
    if (inside) TraceCrossingsToEdge(*inside);
  }
}

// The segment from P to the nearest edge, counted in samples, scanned at the
// samples' spacing; each crossing in a cell no pass has reached seeds a
// branch, as a seed exactly on the curve would.
void TImplicitCurveLine::TraceCrossingsToEdge(const TParameterPair& P) {
  const TParameterPair spacing = S / 3;
  const std::array<double, 4> distances{(P.u - A.u) / spacing.u, (B.u - P.u) / spacing.u,
                                        (P.v - A.v) / spacing.v, (B.v - P.v) / spacing.v};
  const std::array<TParameterPair, 4> ends{{{A.u, P.v}, {B.u, P.v}, {P.u, A.v}, {P.u, B.v}}};
  const std::size_t nearest = std::ranges::min_element(distances) - distances.begin();
  const int intervals = std::max(1, static_cast<int>(std::ceil(distances[nearest])));
  const TIsolatedZeros crossings = Crossings(P, ends[nearest], intervals);
  for (const TLinePoint& crossing : crossings.Zeros) {
    StepLength = MaximumStep;
    TraceIfNew(crossing.P);
  }
  for (const TLinePoint& near : crossings.Undecided) TraceNear(near);
}
