#include "ZeroIsolation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ParameterPairs.h"
#include "ZeroBetween.h"

using interval::TInterval;

namespace {

// Pieces are halved down to 2^-LimitLevel of the segment, and no more than
// MaxPieces are looked at: a segment along which f vanishes would
// otherwise be cut down to its last piece everywhere.
constexpr int LimitLevel = 30;
constexpr int MaxPieces = 4096;

bool HasZero(const TInterval& x) { return x.lower() <= 0 && x.upper() >= 0; }
bool SameStrictSign(const TInterval& a, const TInterval& b) {
  return (a.lower() > 0 && b.lower() > 0) || (a.upper() < 0 && b.upper() < 0);
}

struct TPiece {
  double t0, t1;
  int Level;
};

class TIsolation {
 public:
  TIsolation(const TBoxValueCallback& Boxes, const TParameterPair& P0, const TParameterPair& P1)
      : Boxes(Boxes), P0(P0), D(P1 - P0) {}

  // Under upward rounding: the pieces that hold one zero (Brackets) and
  // those left undecided.
  void Run();

  std::vector<TPiece> Brackets, Undecided;
  bool Capped = false;

 private:
  std::optional<TPlaneBoxJet> JetOn(const TInterval& T) const { return Boxes(P0.u + T * D.u, P0.v + T * D.v); }
  std::optional<TInterval> ValueAt(double t) const {
    const std::optional<TPlaneBoxJet> J = JetOn(TInterval(t));
    return J ? std::optional(J->F) : std::nullopt;
  }
  // Whether the piece is decided, into Brackets or as empty.
  bool Decide(const TPiece& piece);

  const TBoxValueCallback& Boxes;
  TParameterPair P0, D;
};

void TIsolation::Run() {
  const interval::TRoundingScope upward;
  std::vector<TPiece> stack{{0, 1, 0}};
  for (int pieces = 0; !stack.empty(); ++pieces) {
    if (pieces == MaxPieces) {
      Capped = true;
      return;
    }
    const TPiece piece = stack.back();
    stack.pop_back();
    if (Decide(piece)) continue;
    if (piece.Level >= LimitLevel) {
      Undecided.push_back(piece);
      continue;
    }
    const double middle = piece.t0 + (piece.t1 - piece.t0) / 2;
    stack.push_back({middle, piece.t1, piece.Level + 1});
    stack.push_back({piece.t0, middle, piece.Level + 1});
  }
}

// The range of f over the piece is taken in the mean-value form too, f at
// the middle plus the slope's range times the way from there, which is the
// narrower one on small pieces.
bool TIsolation::Decide(const TPiece& piece) {
  const TInterval T(piece.t0, piece.t1);
  const std::optional<TPlaneBoxJet> J = JetOn(T);
  if (!J) return false;
  if (!HasZero(J->F)) return true;
  const TInterval slope = J->Fu * D.u + J->Fv * D.v;
  const double middle = boost::numeric::median(T);
  TInterval range = J->F;
  if (const std::optional<TInterval> atMiddle = ValueAt(middle)) {
    const TInterval meanValue = *atMiddle + slope * (T - middle);
    if (boost::numeric::overlap(range, meanValue)) range = boost::numeric::intersect(range, meanValue);
  }
  if (!HasZero(range)) return true;
  if (HasZero(slope)) return false;
  // Monotone: one zero when the ends lie on two sides of it, else none.
  const std::optional<TInterval> F0 = ValueAt(piece.t0), F1 = ValueAt(piece.t1);
  if (!F0 || !F1) return false;
  if (!SameStrictSign(*F0, *F1)) Brackets.push_back(piece);
  return true;
}

}  // namespace

TIsolatedZeros IsolateZeros(const TBoxValueCallback& Boxes, const TPlaneFunction& f, const TParameterPair& P0,
                            const TParameterPair& P1, double Tolerance) {
  TIsolation isolation(Boxes, P0, P1);
  isolation.Run();
  TIsolatedZeros found;
  found.Capped = isolation.Capped;
  // In the caller's rounding again: f as the trace computes it.
  const TParameterPair D = P1 - P0;
  const auto at = [&](double t) {
    const TParameterPair P = P0 + t * D;
    return TLinePoint{t, P, f.Value(P)};
  };
  const auto value = [&](double t) { return at(t).F; };
  const auto nearer = [](const TLinePoint& a, const TLinePoint& b) { return std::fabs(a.F) < std::fabs(b.F); };
  for (const TPiece& piece : isolation.Brackets) {
    const TLinePoint a = at(piece.t0), b = at(piece.t1);
    if ((a.F < 0) != (b.F < 0)) {
      const auto [t, F] = ZeroBetween(value, a.t, a.F, b.t, b.F, Tolerance, 0);
      found.Zeros.push_back({t, P0 + t * D, F});
    } else {
      // Rounding put the zero at an end.
      found.Zeros.push_back(std::min(a, b, nearer));
    }
  }
  for (const TPiece& piece : isolation.Undecided)
    found.Undecided.push_back(std::min({at(piece.t0), at((piece.t0 + piece.t1) / 2), at(piece.t1)}, nearer));
  // A zero on the border of two pieces is found from both.
  std::ranges::sort(found.Zeros, {}, &TLinePoint::t);
  const auto repeated = std::ranges::unique(found.Zeros, {}, &TLinePoint::t);
  found.Zeros.erase(repeated.begin(), repeated.end());
  return found;
}

TBoxValueCallback OutOfSphereOnBoxes(TBoxJetFunction Surface, const TVector& C, double R) {
  return [Surface = std::move(Surface), C, R](const TInterval& u, const TInterval& v) -> std::optional<TPlaneBoxJet> {
    const std::optional<interval::TSurfaceBoxJet> J = Surface(u, v);
    if (!J) return std::nullopt;
    const interval::TIntervalVector D{J->X.x - C.x, J->X.y - C.y, J->X.z - C.z};
    const auto dot = [](const interval::TIntervalVector& a, const interval::TIntervalVector& b) {
      return a.x * b.x + a.y * b.y + a.z * b.z;
    };
    return TPlaneBoxJet{dot(D, D) - boost::numeric::square(TInterval(R)), 2.0 * dot(D, J->Xu), 2.0 * dot(D, J->Xv)};
  };
}
