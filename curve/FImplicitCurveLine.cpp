#include "FImplicitCurveLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "ParameterPairs.h"
#include "VectorState.h"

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
// A pass that has run through its own cells for longer than twice the map's
// width, in all, is going round again: counted without a break, a loop whose
// chords now and then cut a fresh corner would be followed for ever.
constexpr int OwnPathLimit = 2;

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

double DistanceToSegment(const TParameterPair& P, const TParameterPair& R,
                         const TParameterPair& Q) {
  const TParameterPair D = Q - R;
  const double length2 = Dot(D, D);
  const double t = length2 > 0 ? std::clamp(Dot(P - R, D) / length2, 0.0, 1.0) : 0;
  return Length(P - R - t * D);
}

}  // namespace

TImplicitCurveLine::TImplicitCurveLine(TTracerSearches Searches) : Searches(Searches) {}

void TImplicitCurveLine::TraceCurve(const TParameterPair& A,
                                    const TParameterPair& B, double MinSpacing,
                                    double Step, int GridCells, int SeedCells,
                                    double Tolerance, TNodeCallback AddNode,
                                    TGradientCallback OutOfSphereGrad,
                                    TValueCallback OutOfSphere,
                                    TStepFactorCallback SuggestFactor, TTraceProof Proof) {
  this->Proof = std::move(Proof);
  NodeCallback = std::move(AddNode);
  GradientCallback = std::move(OutOfSphereGrad);
  ValueCallback = std::move(OutOfSphere);
  StepFactorCallback = std::move(SuggestFactor);
  // The caller may come straight from drawing code that left the wide
  // registers dirty, which slows the tracer's own arithmetic.
  ClearUpperVectorHalves();
  SetUp(A, B, MinSpacing, Step, GridCells, SeedCells);
  ComputeResidualTolerance(Tolerance);
  SearchSeedCells();
  if (Searches.EdgeCrossings) SearchEdgeCrossings();
  if (Searches.Loops) SearchLoops();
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
  const int nSeeds = std::min(MaxSeedCells, SeedCells);
  const int nGrid = std::min(MaxGridCells, GridCells);
  MinimumSpacing = MinSpacing;
  SpacingFlag = MinSpacing > 0;
  MaximumStep = MaximumStepRatio * Step;
  StepLength = MaximumStep;
  const TParameterPair size = B - A;
  H = size / 2;
  S = size / nSeeds;
  h = size / DifferenceDivisions;
  h2 = 2 * h;
  h12 = 12 * h;
  Map.Reset(A, size / nGrid, nGrid);
  Seeds.SetUp(A, S, nSeeds);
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

// A seed in a cell that no traced piece has touched starts a branch.
void TImplicitCurveLine::TraceIfNew(const TParameterPair& P) {
  const TCell cell = Map.CellOf(P);
  if (Map.IsNewSeedCell(cell)) TraceBranch(P, cell);
}

// Newton iteration from P onto the curve, across the chord from the previous
// point R.
TImplicitCurveLine::TCorrection TImplicitCurveLine::Correct(const TParameterPair& P,
                                                            const TParameterPair& R) const {
  if (std::fabs(P.v - R.v) + std::fabs(R.u - P.u) < DegenerateLength) return {};
  return CorrectFrom(P, Value(P), R, false);
}

// Newton iteration from P, where f is F, onto the curve: along the gradient
// in seed mode, across the chord from the previous point R while tracing; the
// first Newton step may have been taken ahead. A seed's correction advises a
// step length from the length of its Newton steps; a tracing step's, the
// maximum step scaled by how short its Newton steps were against the chord
// and by the owner's factor, and a residual tolerance from |F|. A point that
// needs no correction advises nothing.
TImplicitCurveLine::TCorrection TImplicitCurveLine::CorrectFrom(
    const TParameterPair& P, double F, const TParameterPair& R, bool SeedMode,
    const TNewtonStep* FirstStep) const {
  const TParameterPair N{P.v - R.v, R.u - P.u};
  TCorrection found{.X = P};
  const double F0 = std::fabs(F);
  if (F0 < ResidualTolerance) {
    found.Accepted = true;
    return found;
  }
  double total = 0;
  if (!NewtonSteps(found.X, F, SeedMode, N, total, FirstStep)) return found;
  if (SeedMode) {
    found.Step = total < NoCorrection
                     ? MaximumStep
                     : std::min(Map.CellDiagonal() / (SeedStepDivisor * total), MaximumStep);
    found.Accepted = true;
    return found;
  }
  const double k = StepFactor(found.X, R);
  if (!(k >= MinStepFactor)) return found;
  const double half = Length(found.X - R) / 2;
  if (total >= half) return found;
  found.Tolerance = std::max(std::min(F0 * ToleranceFactor, MaxResidualTolerance),
                             MinResidualTolerance);
  double w = total < NoCorrection
                 ? MaximumStep
                 : std::min(half / (TraceStepDivisor * total), 1.0) * MaximumStep;
  w *= k;
  found.Step = w;
  found.Accepted = true;
  return found;
}

// Newton steps from X, where f is F, until |f| is below the residual
// tolerance: each along N, or along the gradient. total sums their lengths.
// Fails unless every step is shorter than 0.9 times the one before (the first
// than 0.9 x 0.2 seed-cell diagonals); a step of zero or a value that is not
// finite fails too, since the iteration would otherwise never end. The first
// step may have been taken ahead.
bool TImplicitCurveLine::NewtonSteps(TParameterPair& X, double& F,
                                     bool AlongGradient, const TParameterPair& N,
                                     double& total, const TNewtonStep* FirstStep) const {
  double previousCorrection = FirstCorrectionRatio * Length(S);
  for (const TNewtonStep* known = FirstStep;; known = nullptr) {
    if (known && known->Failure) std::rethrow_exception(known->Failure);
    const TNewtonStep step = known ? *known : NewtonStep(X, F, AlongGradient, N);
    if (!step.Made) return false;
    X = step.X;
    F = step.F;
    total += step.Length;
    const bool contracting =
        step.Length > 0 && step.Length <= ContractionRatio * previousCorrection;
    if (!contracting || !std::isfinite(F)) return false;
    if (std::fabs(F) < ResidualTolerance) return true;
    previousCorrection = step.Length;
  }
}

// One Newton step from X, where f is F: along N, or along the gradient.
TNewtonStep TImplicitCurveLine::NewtonStep(const TParameterPair& X, double F, bool AlongGradient,
                                           const TParameterPair& N) const {
  const TParameterPair g = Gradient(X);
  const TParameterPair direction = AlongGradient ? g : N;
  const double d = Dot(g, direction);
  if (!(std::fabs(d) >= DegenerateLength)) return {};
  const TParameterPair s = (-F / d) * direction;
  const TParameterPair next = X + s;
  return {next, Value(next), Length(s), true, {}};
}

// The unit tangent at P. A gradient that is not finite fails like a
// vanishing one.
bool TImplicitCurveLine::Tangent(const TParameterPair& P, TParameterPair& T) const {
  const TParameterPair g = Gradient(P);
  const double n = Length(g);
  if (!(n > DegenerateLength) || !std::isfinite(n)) return false;
  T = TParameterPair{-g.v, g.u} / n;
  return true;
}

// One continuation step from R along its unit tangent TR, as long as the step
// length and oriented like D, shortened until a correction is accepted, whose
// advice then adapts the step. Q becomes the point reached and D the step
// taken; on failure both are left as they were.
bool TImplicitCurveLine::PredictStep(const TParameterPair& R,
                                     const TParameterPair& TR, TParameterPair& D,
                                     TParameterPair& Q) {
  TParameterPair T = StepLength * TR;
  if (Dot(T, D) < 0) T = -T;
  double factor = FirstPredictorFactor;
  for (int t = 1; t <= PredictorTrials; ++t) {
    factor *= PredictorShrink;
    const TCorrection corrected = Correct(R + factor * T, R);
    if (!corrected.Accepted) continue;
    AdaptStep(corrected);
    Q = corrected.X;
    D = Q - R;
    PathLength += Length(D);
    return true;
  }
  return false;
}

// After an accepted step: the residual tolerance is the one the correction
// advises, and the step length moves three fifths of the way to its advice.
void TImplicitCurveLine::AdaptStep(const TCorrection& Accepted) {
  if (Accepted.Tolerance) ResidualTolerance = *Accepted.Tolerance;
  if (Accepted.Step) StepLength = (2 * StepLength + 3 * *Accepted.Step) / 5;
}

// The point where the curve leaves the rectangle between R, inside, and Q,
// outside: where the chord crosses the first edge line it meets, moved along
// that line onto the curve. Q and D become that point and the step to it.
// Fails when that solve fails or ends beyond the edge or farther from the
// chord's crossing than the step is long.
bool TImplicitCurveLine::EndOnEdge(const TParameterPair& R, TParameterPair& D,
                                   TParameterPair& Q) {
  // The fraction of the chord at which it crosses an edge line of one axis.
  const auto crossing = [](double r, double q, double low, double high) {
    if (q > high) return (high - r) / (q - r);
    if (q < low) return (low - r) / (q - r);
    return std::numeric_limits<double>::infinity();
  };
  const double tu = crossing(R.u, Q.u, A.u, B.u);
  const double tv = crossing(R.v, Q.v, A.v, B.v);
  TParameterPair E, along;
  if (tu <= tv) {
    E = {Q.u > B.u ? B.u : A.u, R.v + tu * (Q.v - R.v)};
    along = {0, 1};
  } else {
    E = {R.u + tv * (Q.u - R.u), Q.v > B.v ? B.v : A.v};
    along = {1, 0};
  }
  double F = Value(E);
  double total = 0;
  if (!(std::fabs(F) < ResidualTolerance) && !NewtonSteps(E, F, false, along, total))
    return false;
  const double step = Length(D);
  if (!(InsideMargin(E) >= 0) || !(total < step)) return false;
  D = E - R;
  PathLength += Length(D) - step;  // the step to Q was counted already
  Q = E;
  return true;
}

// Steps from R halved until one ends inside, at most five times.
bool TImplicitCurveLine::StepBackInside(const TParameterPair& R,
                                        const TParameterPair& TR,
                                        TParameterPair& D, TParameterPair& Q) {
  bool stepped = true;
  for (int retry = 0; stepped && !(InsideMargin(Q) >= 0) && retry < OutsideRetries;
       ++retry) {
    // The step length, not only D, is halved: the predictor takes its
    // length from the step length and D merely orients it.
    D = D / 2;
    StepLength = Length(D);
    stepped = PredictStep(R, TR, D, Q);
  }
  return stepped && InsideMargin(Q) >= 0;
}

void TImplicitCurveLine::TraceBranch(const TParameterPair& P, TCell Seed) {
  TParameterPair T;
  if (!Tangent(P, T)) {
    // A singular point: reported alone, its cell left open.
    NodeCallback(P, 1);
    return;
  }
  if (!(InsideMargin(P) > 0)) {
    Map.MarkTraced(Seed);
    return;
  }
  if (TracePass(P, T, -T, Seed)) TracePass(P, T, T, Seed);
  Map.MarkTraced(Seed);
}

// A continuation step from R, and if it fails, a second round of trials from
// a step of one map cell: the predictor's trials shorten the step 44 times
// at most, and a turn tighter than that, at the tip of a small oval or of a
// hairpin bend, needs a shorter step.
bool TImplicitCurveLine::StepOrShortStep(const TParameterPair& R,
                                         const TParameterPair& TR,
                                         TParameterPair& D, TParameterPair& Q) {
  if (PredictStep(R, TR, D, Q)) return true;
  if (!(StepLength > Map.CellDiagonal())) return false;
  StepLength = Map.CellDiagonal();
  return PredictStep(R, TR, D, Q);
}

// Follows the curve from the seed P, whose unit tangent is TP, in direction D
// as one piece. Returns false when not even the first step can be made.
bool TImplicitCurveLine::TracePass(const TParameterPair& P,
                                   const TParameterPair& TP, TParameterPair D,
                                   TCell Seed) {
  Map.BeginPass();
  PathLength = 0;
  NodeCallback(P, 1);
  const TParameterPair away = D;  // the way the pass leaves P
  TParameterPair R = P;
  TParameterPair TR = TP;
  TParameterPair Q;
  if (!StepOrShortStep(R, TR, D, Q)) return false;
  int hits = 0;
  int stays = 0;
  int ownPathCells = 0;
  // A loop closes when, after going farther than a map cell from P or
  // turning by half a turn, the pass comes back past P the way it left: a
  // chord that holds P (as widened for the marks near it) and runs that way.
  // Coming back the other way is the curve's other side. A loop smaller than
  // a map cell never leads farther from P, and without the turn it would be
  // followed round for ever.
  bool leftSeed = false;
  double turning = 0;  // of the tangent since P
  TCell previous = Seed;
  bool pending = false;  // a point held back by the spacing
  TParameterPair held;
  for (;;) {
    const bool outside = !(InsideMargin(Q) >= 0);
    if (outside && !EndOnEdge(R, D, Q) && !StepBackInside(R, TR, D, Q)) break;

    if (!SpacingFlag || PathLength > MinimumSpacing) {
      NodeCallback(Q, 0);
      PathLength = 0;
      pending = false;
    } else {
      pending = true;
      held = Q;
    }

    TParameterPair TQ;
    const bool smooth = Tangent(Q, TQ);
    const double width = Map.MarkNear(R, TR, Q, smooth ? TQ : TR);
    const bool closed =
        leftSeed && Dot(Q - R, away) > 0 && DistanceToSegment(P, R, Q) <= width;
    if (smooth) turning += std::fabs(std::atan2(Cross(TR, TQ), Dot(TR, TQ)));
    leftSeed = leftSeed || Length(Q - P) > Map.CellDiagonal() || turning >= std::numbers::pi;
    const TCell cell = Map.MapCellOf(Q);
    bool continuing;
    if (cell != previous) {
      const TVisitedMap::TMet met = Map.MarkSegment(R, Q);
      hits = met.Traced ? hits + 1 : 0;
      if (met.OwnPath && !met.Traced) ++ownPathCells;
      continuing = hits < MaxHits && ownPathCells < OwnPathLimit * Map.Cells();
      stays = 0;
    } else {
      continuing = ++stays < MaxStays;
    }
    if (!continuing || closed || outside || !smooth) break;
    previous = cell;
    R = Q;
    TR = TQ;
    if (!StepOrShortStep(R, TR, D, Q)) break;
  }
  // The piece ends at its last point, even when the spacing held it.
  if (pending) NodeCallback(held, 0);
  Map.Clear(Seed);  // lets the second pass leave through the seed's cell
  return true;
}

// How far X lies inside the rectangle: negative outside, exactly 0 on an
// edge.
double TImplicitCurveLine::InsideMargin(const TParameterPair& X) const {
  return std::min({X.u - A.u, B.u - X.u, X.v - A.v, B.v - X.v});
}
