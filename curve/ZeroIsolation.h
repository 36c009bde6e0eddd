// The zeros of f along a segment of the parameter plane, isolated by
// interval arithmetic instead of being bracketed by samples: the segment is
// halved until each piece either surely holds no zero (the range of f over
// it excludes 0) or surely holds at most one (the range of f's slope along
// it excludes 0, so f is monotone there), however close together the zeros
// lie. A piece that neither test decides down to the smallest pieces (f
// touches zero there, or cannot be evaluated on boxes) is reported apart,
// at its point of smallest |f|.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "CertifiedCriticalPoints.h"
#include "Interval.h"
#include "SegmentScan.h"
#include "Vectors.h"

// f, or a function of the same sign as f, over a box of (u, v): intervals
// that hold its values and its two first derivatives there; none where it
// cannot tell. Called with the processor rounding upward.
struct TPlaneBoxJet {
  interval::TInterval F, Fu, Fv;
};
using TBoxValueCallback =
    std::function<std::optional<TPlaneBoxJet>(const interval::TInterval& u, const interval::TInterval& v)>;

// |X - C|^2 - R^2 on boxes: the sign of |X - C| - R, the distance's excess
// over a sphere's radius R >= 0, without its kink at the centre.
TBoxValueCallback OutOfSphereOnBoxes(TBoxJetFunction Surface, const TVector& C, double R);

struct TIsolatedZeros {
  // Each solved with f's values as TSegmentScan::Zeros solves them, in
  // order of t.
  std::vector<TLinePoint> Zeros;
  // Pieces at the smallest size that may hold zeros: their points nearest
  // to the curve.
  std::vector<TLinePoint> Undecided;
  // The work allowed ran out: the segment is not decided.
  bool Capped = false;
};

TIsolatedZeros IsolateZeros(const TBoxValueCallback& Boxes, const TPlaneFunction& f, const TParameterPair& P0,
                            const TParameterPair& P1, double Tolerance);
