// The critical points of f = |X - C|^2 / 2 over a rectangle of (u, v),
// proven by interval arithmetic rather than sampled: whatever the grid, none
// is missed.
//
// The rectangle is cut into boxes, and a box is cut in two until it is
// decided. A box whose range of the gradient excludes 0 holds no critical
// point. A box that an interval Newton step (Krawczyk's) maps into itself
// holds exactly one, which further steps close in on to the precision of
// doubles; the signs of the second derivatives over it tell its kind. Each
// edge is searched the same way in one dimension for the minima and maxima
// of f along it, and each corner is decided by the signs of f's derivatives
// along its two edges on boxes at the corner, halved until the signs are
// known.
//
// What the search cannot decide down to its smallest boxes (a degenerate
// point, a curve of critical points, a singular point of the
// parametrisation, a place where the formulas leave their domain) comes back
// as places: touching boxes joined into one, said rather than hidden. So do
// the boxes left when the work cap stops the search.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "CriticalPoints.h"
#include "Interval.h"
#include "Vectors.h"
#include "WorkerPool.h"

// The surface on a box of (u, v), or none where its formulas have no jet
// there. Called on the workers' threads at once.
using TBoxJetFunction =
    std::function<std::optional<interval::TSurfaceBoxJet>(const interval::TInterval& u, const interval::TInterval& v)>;

// The most work a search may do; what it has not decided then is said so.
struct TCertificationCap {
  std::size_t Boxes = 2'000'000;
  std::chrono::milliseconds Time{3000};
  // Set from another thread, it stops the search as the cap would: its
  // answer is no longer wanted.
  const std::atomic<bool>* Cancelled = nullptr;
};

struct TUnresolvedPlace {
  TParameterPair Low, High;  // the extent of its boxes
  // The middle of its box whose gradient range lies nearest 0, and there
  // the trace of f's second derivatives.
  TParameterPair Centre;
  double Trace = 0;
  // X_u x X_v may vanish in one of its boxes.
  bool Singular = false;
  // Boxes the work cap left undecided belong to it.
  bool Capped = false;
};

struct TCertifiedPoints {
  // Interior points of vanishing gradient, edge minima and maxima, and
  // extremal corners, each proven; Value is left for the caller.
  std::vector<TCriticalPoint> Points;
  std::vector<TUnresolvedPlace> Places;
  bool Capped = false;
  std::size_t BoxesVisited = 0;
};

struct TCertificationTask {
  TBoxJetFunction Surface;
  TVector Centre;
  TParameterPair Low, High;
  // Changes of f up to Flat are rounding: an edge along which f changes no
  // more has no extrema to list.
  double Flat = 0;
  TCertificationCap Cap;
};

TCertifiedPoints CertifyCriticalPoints(const TCertificationTask& Task, WorkerPool& Workers);

// |X_u x X_v| at most this part of |X_u|^2 + |X_v|^2: the parametrisation is
// singular there. At a regular point the part is the sine of the angle
// between X_u and X_v, scaled by how much their lengths differ. (A
// rectangle's edge such as v = pi/2 misses the singular line it stands for
// by rounding: the test needs its margin.)
inline constexpr double ParametrisationSingularRatio = 1e-6;

// The smallest boxes' part of the rectangle's sides: closer critical points
// are told apart only where intervals can separate them.
inline constexpr int CertificationLimitLevel = 12;
