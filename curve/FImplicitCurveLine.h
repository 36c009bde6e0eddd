// Finds and follows every branch of a plane curve f(u, v) = 0 inside a
// rectangle of the parameter plane, f being known only through callbacks.
// Seeds are searched on a grid of cells (SeedSearch); from each new seed the
// curve is followed both ways by predictor-corrector continuation until it
// closes, reaches the rectangle's edge or meets a branch traced before, and a
// map of visited cells (VisitedMap) keeps every branch from being traced
// twice. Two searches (CompletingSearches) then make the trace complete: a
// piece that reaches the edge crosses it, and a closed piece inside encloses
// an extremum of f, so the crossings of the four edges, and a segment from
// every extremum to the edge, lead to the pieces, however thin, that the
// seeds missed. With f's sign on boxes and every extremum of f known
// (TTraceProof), the crossings are isolated by interval arithmetic and the
// segments start from those extrema, so that no piece is missed at all;
// without, the crossings are found between samples, from the extrema of the
// seed samples.
#pragma once

#include "SeedSearch.h"
#include "SegmentScan.h"
#include "Vectors.h"
#include "VisitedMap.h"
#include "WorkerPool.h"
#include "ZeroIsolation.h"

#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

// F := f(P): continuous, zero on the curve, of opposite signs on its sides.
using TValueCallback = std::function<void(double& F, const TParameterPair& P)>;
// F[i] := f(P[i]) for many points at once, where it may differ from the
// value callback's in the last bits; fails as the value callback would at
// the first point, in order, where it fails.
using TValuesCallback = std::function<void(std::span<const TParameterPair> P, std::span<double> F)>;
// Grad := (df/du, df/dv) at P; F is not used by the tracer.
using TGradientCallback =
    std::function<void(TParameterPair& Grad, double& F, const TParameterPair& P)>;
// Receives the curve's points in order; Start = 1 begins a new piece at P,
// Start = 0 continues the current piece.
using TNodeCallback = std::function<void(const TParameterPair& P, int Start)>;
// A factor in (0, 1] for an accepted step from R to X: below 0.2 the step is
// refused, otherwise it scales the next step length.
using TStepFactorCallback =
    std::function<double(const TParameterPair& X, const TParameterPair& R)>;

// The searches a trace runs after the seed cells' own. Switching one off is
// there to measure what it costs and what it finds.
struct TTracerSearches {
  bool EdgeCrossings = true;  // from the crossings of the rectangle's edges
  bool Loops = true;          // from the extrema of f inside
};

// A point where f may have a local minimum or maximum: a closed piece of
// the curve that surrounds it, if any, has f < 0 inside when it is a
// minimum and f > 0 when it is a maximum.
struct TExtremumPlace {
  TParameterPair P;
  bool MayBeMinimum = true, MayBeMaximum = true;
};

// What makes a trace whole by proof: f's sign on boxes (Boxes), and every
// point of the rectangle where f may have a local minimum or maximum
// (Extrema, when all are known), as a proven list of the critical points
// gives them. Empty, the searches sample.
struct TTraceProof {
  TBoxValueCallback Boxes;
  std::optional<std::vector<TExtremumPlace>> Extrema;
};

class TImplicitCurveLine {
 public:
  static constexpr int MaxSeedCells = TSeedSamples::MaxCells;
  static constexpr int MaxGridCells = TVisitedMap::MaxCells;

  explicit TImplicitCurveLine(TTracerSearches Searches = {});

  // Traces the curve OutOfSphere = 0 in the rectangle with lower corner A and
  // upper corner B, reporting every point through AddNode. OutOfSphereGrad may
  // be empty: the gradient is then estimated by central differences.
  // SuggestFactor is the owner's step advice; when empty every step gets the
  // factor 1. Proof, when given, makes the searches for the pieces the seeds
  // missed certain. Nothing is kept between calls.
  void TraceCurve(const TParameterPair& A, const TParameterPair& B,
                  double MinSpacing, double Step, int GridCells, int SeedCells,
                  double Tolerance, TNodeCallback AddNode,
                  TGradientCallback OutOfSphereGrad,
                  TValueCallback OutOfSphere,
                  TStepFactorCallback SuggestFactor = {}, TTraceProof Proof = {});

  // The threads that take the seed samples and the first Newton step of
  // each seed cell's correction while the caller's thread searches and
  // traces; without them all runs on the caller's thread. The nodes, and the
  // failure a callback throws, are the same either way. With threads,
  // OutOfSphere and OutOfSphereGrad must be safe to call on several of them
  // at once, and while AddNode and SuggestFactor run on the caller's thread.
  WorkerPool* Workers = nullptr;
  // f at many points at once, for the seed samples; without it they take
  // OutOfSphere point by point. Like OutOfSphere, safe on several threads.
  TValuesCallback ManyValues;

 private:
  using TCell = TVisitedMap::TCell;
  using TSeedCell = TSeedSamples::TSeedCell;

  // What a correction onto the curve found: the point X it reached, and
  // whether it is accepted: it reached the curve and, while tracing, the
  // owner's step factor allows the step and the Newton steps moved the point
  // by less than half the chord. Step and Tolerance are what an accepted
  // correction advises for the steps that follow, when it advises anything:
  // from a seed, the step length; while tracing, the step length that the
  // caller's step length moves towards, and the residual tolerance.
  struct TCorrection {
    TParameterPair X;
    bool Accepted = false;
    std::optional<double> Step = std::nullopt;
    std::optional<double> Tolerance = std::nullopt;
  };

  // f at P, or not a number where the callback leaves it unset. Inline: the
  // seed samples call it from their own file, thousands of times a trace.
  double Value(const TParameterPair& P) const {
    double F = std::numeric_limits<double>::quiet_NaN();
    ValueCallback(F, P);
    return F;
  }
  TParameterPair Gradient(const TParameterPair& P) const;
  double StepFactor(const TParameterPair& X, const TParameterPair& R) const;

  void SetUp(const TParameterPair& A, const TParameterPair& B, double MinSpacing,
             double Step, int GridCells, int SeedCells);
  void ComputeResidualTolerance(double Tolerance);
  void SearchSeedCells();
  bool SampleSeedColumn(int a);
  void PrepareSeedCell(int a, int b, bool Sampled);
  void TraceFromSeedCell(const TSeedCell& Cell);
  void TraceIfNew(const TParameterPair& P);
  TPlaneFunction PlaneFunction() const;
  void SearchEdgeCrossings();
  void TraceFromEdge(const TParameterPair& E, const TParameterPair& Inward);
  void SearchLoops();
  void TraceCrossingsToEdge(const TParameterPair& P);
  TIsolatedZeros Crossings(const TParameterPair& P0, const TParameterPair& P1, int Intervals) const;
  void TraceNear(const TLinePoint& Near);
  TCorrection Correct(const TParameterPair& P, const TParameterPair& R) const;
  TCorrection CorrectFrom(const TParameterPair& P, double F, const TParameterPair& R,
                          bool SeedMode, const TNewtonStep* FirstStep = nullptr) const;
  bool NewtonSteps(TParameterPair& X, double& F, bool AlongGradient, const TParameterPair& N,
                   double& total, const TNewtonStep* FirstStep = nullptr) const;
  TNewtonStep NewtonStep(const TParameterPair& X, double F, bool AlongGradient,
                         const TParameterPair& N) const;
  void AdaptStep(const TCorrection& Accepted);
  bool Tangent(const TParameterPair& P, TParameterPair& T) const;
  bool PredictStep(const TParameterPair& R, const TParameterPair& TR,
                   TParameterPair& D, TParameterPair& Q);
  bool StepOrShortStep(const TParameterPair& R, const TParameterPair& TR,
                       TParameterPair& D, TParameterPair& Q);
  bool EndOnEdge(const TParameterPair& R, TParameterPair& D, TParameterPair& Q);
  bool StepBackInside(const TParameterPair& R, const TParameterPair& TR,
                      TParameterPair& D, TParameterPair& Q);
  void TraceBranch(const TParameterPair& P, TCell Seed);
  bool TracePass(const TParameterPair& P, const TParameterPair& TP,
                 TParameterPair D, TCell Seed);
  double InsideMargin(const TParameterPair& X) const;

  TValueCallback ValueCallback;
  TGradientCallback GradientCallback;
  TNodeCallback NodeCallback;
  TStepFactorCallback StepFactorCallback;
  TTraceProof Proof;
  TVisitedMap Map;
  TSeedSamples Seeds;
  TParameterPair A, B;
  TParameterPair S;  // seed-cell size
  TParameterPair H;  // half size of the rectangle
  TParameterPair h, h2, h12;  // difference steps h, 2h, 12h
  // The length of the next continuation step: set by the searches before a
  // pass (TraceFromSeedCell tells how), moved by every accepted correction's
  // advice, and shortened where the pass needs a shorter step.
  double StepLength = 0;
  double MaximumStep = 0;
  double MinimumSpacing = 0;
  double PathLength = 0;
  double ToleranceFactor = 0;
  // The residual below which a point counts as on the curve: scaled to f at
  // the start, then set by every accepted correction's advice.
  double ResidualTolerance = 0;
  bool SpacingFlag = false;
  TTracerSearches Searches;
};

// The program's one tracer, alive for the whole run.
extern TImplicitCurveLine ImplicitCurveLine;
