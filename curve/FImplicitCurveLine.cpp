#include "FImplicitCurveLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

TImplicitCurveLine ImplicitCurveLine;

namespace {

// Residual scale: f sampled at the centres of a 10 x 10 grid; a sample more
// than 1000 times the running sum counts as an outlier.
constexpr int ResidualSamples = 10;
constexpr double InitialResidualScale = 1e-15;
constexpr double OutlierRatio = 1000;
constexpr double ResidualScaleDivisor = 100;
constexpr double MaxResidualTolerance = 1e-7;
constexpr double MinResidualTolerance = 1e-10;

constexpr double DifferenceDivisions = 4096;  // h = (B - A)/4096
constexpr double MaximumStepRatio = 10;       // maximum step = 10 Step
constexpr double NoSampleBound = 1e30;

// Newton correction.
constexpr double DegenerateLength = 1e-12;
constexpr double FirstCorrectionRatio = 0.2;  // of the seed-cell diagonal
constexpr double ContractionRatio = 0.9;
constexpr double NoCorrection = 1e-14;
constexpr double SeedStepDivisor = 10;
constexpr double TraceStepDivisor = 20;
constexpr double MinStepFactor = 0.2;

// Predictor: trial factors 1.2 * 0.8^t for t = 1 ... 17.
constexpr int PredictorTrials = 17;
constexpr double FirstPredictorFactor = 1.2;
constexpr double PredictorShrink = 0.8;

// A pass ends after this many steps outside, cell changes into marked cells,
// or steps inside one cell.
constexpr int OutsideRetries = 5;
constexpr int MaxHits = 2;
constexpr int MaxStays = 10;

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

TParameterPair operator+(const TParameterPair& a, const TParameterPair& b) {
  return {a.u + b.u, a.v + b.v};
}

TParameterPair operator-(const TParameterPair& a, const TParameterPair& b) {
  return {a.u - b.u, a.v - b.v};
}

TParameterPair operator-(const TParameterPair& a) { return {-a.u, -a.v}; }

TParameterPair operator*(double k, const TParameterPair& a) {
  return {k * a.u, k * a.v};
}

TParameterPair operator/(const TParameterPair& a, double k) {
  return {a.u / k, a.v / k};
}

double Dot(const TParameterPair& a, const TParameterPair& b) {
  return a.u * b.u + a.v * b.v;
}

double Length(const TParameterPair& a) { return std::sqrt(Dot(a, a)); }

// Index of the cell of width g starting at a that holds x; -1 below the
// first cell (and for a value that is not a number), at most n + 1 above.
int CellIndex(double x, double a, double g, int n) {
  const double q = (x - a) / g;
  if (!(q >= 0)) return -1;
  if (q >= n + 1) return n + 1;
  return static_cast<int>(std::floor(q));
}

}  // namespace

TImplicitCurveLine::TImplicitCurveLine()
    : SampleFractions{1.0 / 6, 1.0 / 2, 5.0 / 6} {}

void TImplicitCurveLine::TraceCurve(const TParameterPair& A,
                                    const TParameterPair& B, double MinSpacing,
                                    double Step, int GridCells, int SeedCells,
                                    double Tolerance, TNodeCallback AddNode,
                                    TGradientCallback OutOfSphereGrad,
                                    TValueCallback OutOfSphere,
                                    TStepFactorCallback SuggestFactor) {
  NodeCallback = std::move(AddNode);
  GradientCallback = std::move(OutOfSphereGrad);
  ValueCallback = std::move(OutOfSphere);
  StepFactorCallback = std::move(SuggestFactor);
  SetUp(A, B, MinSpacing, Step, GridCells, SeedCells);
  ClearMap();
  CellDiagonal = Length(G);
  ComputeResidualTolerance(Tolerance);
  for (int a = 0; a < nSeeds; ++a) {
    for (int b = 0; b < nSeeds; ++b) {
      TParameterPair P;
      if (!SeedInCell(a, b, P)) continue;
      const TCell cell = CellOf(P);
      if (IsNewSeedCell(cell)) TraceBranch(P, cell);
    }
  }
}

double TImplicitCurveLine::Value(const TParameterPair& P) const {
  double F = NotANumber;
  ValueCallback(F, P);
  return F;
}

// The callback's gradient, or the five-point central difference on each axis:
// (8(f(P + h) - f(P - h)) - f(P + 2h) + f(P - 2h)) / 12h.
TParameterPair TImplicitCurveLine::Gradient(const TParameterPair& P) const {
  TParameterPair Grad{NotANumber, NotANumber};
  if (GradientCallback) {
    double F = NotANumber;
    GradientCallback(Grad, F, P);
    return Grad;
  }
  const auto difference = [&](const TParameterPair& e, const TParameterPair& e2,
                              double twelveH) {
    return (8 * (Value(P + e) - Value(P - e)) - Value(P + e2) + Value(P - e2)) /
           twelveH;
  };
  Grad.u = difference({h.u, 0}, {h2.u, 0}, h12.u);
  Grad.v = difference({0, h.v}, {0, h2.v}, h12.v);
  return Grad;
}

double TImplicitCurveLine::StepFactor(const TParameterPair& X,
                                      const TParameterPair& R) const {
  return StepFactorCallback ? StepFactorCallback(X, R) : 1.0;
}

void TImplicitCurveLine::SetUp(const TParameterPair& Low,
                               const TParameterPair& High, double MinSpacing,
                               double Step, int GridCells, int SeedCells) {
  A = Low;
  B = High;
  nSeeds = std::min(MaxSeedCells, SeedCells);
  nGrid = std::min(MaxGridCells, GridCells);
  MinimumSpacing = MinSpacing;
  SpacingFlag = MinSpacing > 0;
  MaximumStep = MaximumStepRatio * Step;
  StepLength = MaximumStep;
  const TParameterPair size = B - A;
  H = size / 2;
  C = (A + B) / 2;
  S = size / nSeeds;
  G = size / nGrid;
  h = size / DifferenceDivisions;
  h2 = 2 * h;
  h12 = 12 * h;
  for (int j = 0; j <= nSeeds; ++j) {
    SeedCoordinates[0][j] = A.u + j * S.u;
    SeedCoordinates[1][j] = A.v + j * S.v;
  }
}

void TImplicitCurveLine::ClearMap() {
  for (int l = 0; l <= nGrid; ++l)
    std::fill_n(VisitedMap[l].begin(), nGrid + 1, std::uint8_t{0});
}

// The residual below which a point counts as on the curve, scaled to the size
// of f over the rectangle. A sample that is not a number counts as an outlier,
// so that one undefined point cannot spoil the scale.
void TImplicitCurveLine::ComputeResidualTolerance(double Tolerance) {
  double s = InitialResidualScale;
  for (int i = 1; i <= ResidualSamples; ++i) {
    for (int j = 1; j <= ResidualSamples; ++j) {
      const TParameterPair P{A.u + (2 * i - 1) * H.u / ResidualSamples,
                             A.v + (2 * j - 1) * H.v / ResidualSamples};
      double F = Value(P);
      if (!(std::fabs(F) <= OutlierRatio * s)) F = s;
      s += std::fabs(F);
    }
  }
  ToleranceFactor = Tolerance;
  ResidualTolerance =
      std::min(s / ResidualScaleDivisor * Tolerance, MaxResidualTolerance);
}

// The first of the nine samples of the seed cell with the smallest |f|,
// corrected onto the curve.
bool TImplicitCurveLine::SeedInCell(int a, int b, TParameterPair& Seed) {
  double best = NoSampleBound;
  TParameterPair P;
  bool found = false;
  for (const double wu : SampleFractions) {
    for (const double wv : SampleFractions) {
      const TParameterPair X{SeedCoordinates[0][a] + wu * S.u,
                             SeedCoordinates[1][b] + wv * S.v};
      const double F = std::fabs(Value(X));
      if (F < best) {
        best = F;
        P = X;
        found = true;
      }
    }
  }
  return found && Correct(P, P, true, Seed);
}

// Newton iteration from P onto the curve: along the gradient in seed mode,
// across the chord from the previous point R while tracing. Fails unless
// every correction is shorter than 0.9 times the one before; a correction of
// zero or a value that is not finite fails too, since the iteration would
// otherwise never end.
bool TImplicitCurveLine::Correct(const TParameterPair& P,
                                 const TParameterPair& R, bool SeedMode,
                                 TParameterPair& X) {
  TParameterPair N{P.v - R.v, R.u - P.u};
  if (!SeedMode && std::fabs(N.u) + std::fabs(N.v) < DegenerateLength)
    return false;
  X = P;
  double F = Value(X);
  const double F0 = std::fabs(F);
  if (F0 < ResidualTolerance) return true;
  double previousCorrection = FirstCorrectionRatio * Length(S);
  double total = 0;
  for (;;) {
    const TParameterPair g = Gradient(X);
    if (SeedMode) N = g;
    const double d = Dot(g, N);
    if (!(std::fabs(d) >= DegenerateLength)) return false;
    const TParameterPair s = (-F / d) * N;
    X = X + s;
    const double correction = Length(s);
    total += correction;
    F = Value(X);
    const bool contracting =
        correction > 0 && correction <= ContractionRatio * previousCorrection;
    if (!contracting || !std::isfinite(F)) return false;
    if (std::fabs(F) < ResidualTolerance) break;
    previousCorrection = correction;
  }
  if (SeedMode) {
    StepLength = total < NoCorrection
                     ? MaximumStep
                     : std::min(CellDiagonal / (SeedStepDivisor * total),
                                MaximumStep);
    return true;
  }
  const double k = StepFactor(X, R);
  if (!(k >= MinStepFactor)) return false;
  const double half = Length(X - R) / 2;
  if (total >= half) return false;
  ResidualTolerance = std::max(std::min(F0 * ToleranceFactor, MaxResidualTolerance),
                               MinResidualTolerance);
  double w = total < NoCorrection
                 ? MaximumStep
                 : std::min(half / (TraceStepDivisor * total), 1.0) * MaximumStep;
  w *= k;
  StepLength = (2 * StepLength + 3 * w) / 5;
  return true;
}

// The tangent at P, as long as the current step length. A gradient that is
// not finite fails like a vanishing one.
bool TImplicitCurveLine::Tangent(const TParameterPair& P, TParameterPair& T) {
  const TParameterPair g = Gradient(P);
  const double n = Length(g);
  if (!(n > DegenerateLength) || !std::isfinite(n)) return false;
  T = (StepLength / n) * TParameterPair{-g.v, g.u};
  return true;
}

// One continuation step from R along the tangent oriented like D, shortened
// until the correction succeeds. D becomes the step taken.
bool TImplicitCurveLine::PredictStep(const TParameterPair& R, TParameterPair& D,
                                     TParameterPair& Q) {
  TParameterPair T;
  if (!Tangent(R, T)) return false;
  if (Dot(T, D) < 0) T = -T;
  double factor = FirstPredictorFactor;
  for (int t = 1; t <= PredictorTrials; ++t) {
    factor *= PredictorShrink;
    if (Correct(R + factor * T, R, false, Q)) {
      D = Q - R;
      PathLength += Length(D);
      return true;
    }
  }
  return false;
}

void TImplicitCurveLine::TraceBranch(const TParameterPair& P, TCell Seed) {
  TParameterPair T;
  if (!Tangent(P, T)) {
    // A singular point: reported alone, its cell left open.
    NodeCallback(P, 1);
    return;
  }
  if (!(InsideMargin(P) > 0)) {
    Visited(Seed) = 1;
    return;
  }
  if (TracePass(P, -T, Seed)) TracePass(P, T, Seed);
  Visited(Seed) = 1;
}

// Follows the curve from the seed P in direction T as one piece. Returns false
// when not even the first step can be made.
bool TImplicitCurveLine::TracePass(const TParameterPair& P, TParameterPair T,
                                   TCell Seed) {
  PathLength = 0;
  NodeCallback(P, 1);
  TParameterPair R = P;
  TParameterPair D = T;
  TParameterPair Q;
  if (!PredictStep(R, D, Q)) return false;
  int hits = 0;
  int stays = 0;
  TCell previous = Seed;
  bool pending = false;  // a point held back by the spacing
  TParameterPair held;
  for (;;) {
    const bool outside = !(InsideMargin(Q) >= 0);
    bool stepped = true;
    for (int retry = 0; stepped && !(InsideMargin(Q) >= 0) && retry < OutsideRetries;
         ++retry) {
      // The step length, not only D, is halved: the predictor takes its
      // length from the step length and D merely orients it.
      D = D / 2;
      StepLength = Length(D);
      stepped = PredictStep(R, D, Q);
    }
    if (!stepped || !(InsideMargin(Q) >= 0)) break;

    if (!SpacingFlag || PathLength > MinimumSpacing) {
      NodeCallback(Q, 0);
      PathLength = 0;
      pending = false;
    } else {
      pending = true;
      held = Q;
    }

    const TCell cell = MapCellOf(Q);
    bool continuing;
    if (cell != previous) {
      hits = MarkSegment(previous, cell) ? hits + 1 : 0;
      continuing = hits < MaxHits && !outside;
      stays = 0;
    } else {
      continuing = ++stays < MaxStays;
    }
    if (!continuing) break;
    previous = cell;
    R = Q;
    if (!PredictStep(R, D, Q) || outside) break;
  }
  // The piece ends at the last point inside, even when the spacing held it.
  if (pending) NodeCallback(held, 0);
  Visited(Seed) = 0;  // lets the second pass leave through the seed's cell
  return true;
}

// Marks the cells of a straight walk from From to To, From included, one
// cell at a time along the axis with the larger index difference, and tells
// whether any walked cell but From was marked already.
bool TImplicitCurveLine::MarkSegment(TCell From, TCell To) {
  Visited(From) = 1;
  if (From == To) return false;
  const int dl = To.l - From.l;
  const int dm = To.m - From.m;
  const bool alongL = std::abs(dl) >= std::abs(dm);
  const int steps = std::abs(alongL ? dl : dm);
  const int direction = (alongL ? dl : dm) > 0 ? 1 : -1;
  const int across = alongL ? dm : dl;
  bool metMarked = false;
  for (int d = 1; d <= steps; ++d) {
    const int offset =
        static_cast<int>(std::nearbyint(static_cast<double>(d * across) / steps));
    const TCell c = alongL ? TCell{From.l + d * direction, From.m + offset}
                           : TCell{From.l + offset, From.m + d * direction};
    std::uint8_t& mark = Visited(c);
    metMarked = metMarked || mark != 0;
    mark = 1;
  }
  return metMarked;
}

// The walk of MarkSegment marks one cell per step along its major axis, so a
// traced piece may pass through cells beside the marked ones; a seed next to
// a marked cell therefore lies on a branch already traced.
bool TImplicitCurveLine::IsNewSeedCell(TCell c) const {
  if (c.l < 0 || c.l >= nGrid || c.m < 0 || c.m >= nGrid) return false;
  for (int l = std::max(c.l - 1, 0); l <= std::min(c.l + 1, nGrid); ++l)
    for (int m = std::max(c.m - 1, 0); m <= std::min(c.m + 1, nGrid); ++m)
      if (VisitedMap[l][m] != 0) return false;
  return true;
}

// How far X lies inside the rectangle: negative outside.
double TImplicitCurveLine::InsideMargin(const TParameterPair& X) const {
  return std::min(H.u - std::fabs(X.u - C.u), H.v - std::fabs(X.v - C.v));
}

TImplicitCurveLine::TCell TImplicitCurveLine::CellOf(const TParameterPair& X) const {
  return {CellIndex(X.u, A.u, G.u, nGrid), CellIndex(X.v, A.v, G.v, nGrid)};
}

// The map cell of a point inside the rectangle; rounding may put such a point
// a hair outside the cells, so the indices are held within the map.
TImplicitCurveLine::TCell TImplicitCurveLine::MapCellOf(
    const TParameterPair& X) const {
  const TCell c = CellOf(X);
  return {std::clamp(c.l, 0, nGrid), std::clamp(c.m, 0, nGrid)};
}
