// Finds and follows every branch of a plane curve f(u, v) = 0 inside a
// rectangle of the parameter plane, f being known only through callbacks.
// Seeds are searched on a grid of cells; from each new seed the curve is
// followed both ways by predictor-corrector continuation until it closes,
// reaches the rectangle's edge or meets a branch traced before, and a map of
// visited cells keeps every branch from being traced twice. Two searches then
// make the trace complete: a piece that reaches the edge crosses it, and a
// closed piece inside encloses an extremum of f, so the crossings of the four
// edges, and a segment from every extremum of the seed samples to the edge,
// lead to the pieces, however thin, that the seeds missed.
#pragma once

#include "CriticalPoints.h"
#include "SegmentScan.h"
#include "Vectors.h"
#include "WorkerPool.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

// F := f(P): continuous, zero on the curve, of opposite signs on its sides.
using TValueCallback = std::function<void(double& F, const TParameterPair& P)>;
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

class TImplicitCurveLine {
 public:
  static constexpr int MaxSeedCells = 40;
  static constexpr int MaxGridCells = 400;

  explicit TImplicitCurveLine(TTracerSearches Searches = {});

  // Traces the curve OutOfSphere = 0 in the rectangle with lower corner A and
  // upper corner B, reporting every point through AddNode. OutOfSphereGrad may
  // be empty: the gradient is then estimated by central differences.
  // SuggestFactor is the owner's step advice; when empty every step gets the
  // factor 1. Nothing is kept between calls.
  void TraceCurve(const TParameterPair& A, const TParameterPair& B,
                  double MinSpacing, double Step, int GridCells, int SeedCells,
                  double Tolerance, TNodeCallback AddNode,
                  TGradientCallback OutOfSphereGrad,
                  TValueCallback OutOfSphere,
                  TStepFactorCallback SuggestFactor = {});

  // The threads that take the seed samples and the first Newton step of
  // each seed cell's correction while the caller's thread searches and
  // traces; without them all runs on the caller's thread. The nodes, and the
  // failure a callback throws, are the same either way. With threads,
  // OutOfSphere and OutOfSphereGrad must be safe to call on several of them
  // at once, and while AddNode and SuggestFactor run on the caller's thread.
  WorkerPool* Workers = nullptr;

 private:
  struct TCell {
    int l = 0, m = 0;
    bool operator==(const TCell&) const = default;
  };

  // A cell of the visited map: two marks, and above them the number of the
  // pass that first traced through the cell. A seed is taken only in a cell
  // with no mark; a pass counts a hit only on TracedMark.
  using TMark = std::uint16_t;
  static constexpr TMark TracedMark = 1;  // a chord of a traced piece, or a seed
  static constexpr TMark NearMark = 2;    // the curve near such a chord
  static constexpr int PassShift = 2;

  // What the cells a chord walks through held besides fresh cells: cells an
  // earlier pass traced, or cells this pass traced, where the curve comes
  // back within a cell of itself.
  struct TMet {
    bool Traced = false;
    bool OwnPath = false;
  };

  // A Newton step: the point it reaches, f there and its length. Made is
  // false when the step's direction is degenerate. A step taken ahead of
  // the search holds the exception a callback threw in it, if one did.
  struct TNewtonStep {
    TParameterPair X;
    double F = 0;
    double Length = 0;
    bool Made = false;
    std::exception_ptr Failure;
  };

  // What the seed search needs of a seed cell, found before it runs: the
  // first sample with the smallest |f|, if any, and the first step of its
  // correction. Sampling stops at a cell whose sampling failed, which holds
  // the exception for the search to meet where it would have.
  struct TSeedCell {
    std::exception_ptr SamplingFailure;
    bool Found = false;
    TParameterPair P;
    double F = 0;
    TNewtonStep FirstStep;
  };

  double Value(const TParameterPair& P) const;
  TParameterPair Gradient(const TParameterPair& P) const;
  double StepFactor(const TParameterPair& X, const TParameterPair& R) const;

  void SetUp(const TParameterPair& A, const TParameterPair& B, double MinSpacing,
             double Step, int GridCells, int SeedCells);
  void ClearMap();
  void SetSampleBorder();
  void ComputeResidualTolerance(double Tolerance);
  TParameterPair SamplePoint(int i, int j) const;
  void SearchSeedCells();
  void PrepareSeedCell(int a, int b);
  bool SeedInCell(int a, int b, TParameterPair& Seed);
  void TraceIfNew(const TParameterPair& P);
  TPlaneFunction PlaneFunction() const;
  TSampleGrid SampleGrid() const;
  void SearchEdgeCrossings();
  void TraceFromEdge(const TParameterPair& E, const TParameterPair& Inward);
  void SearchLoops();
  void TraceCrossingsToEdge(const TParameterPair& P);
  bool Correct(const TParameterPair& P, const TParameterPair& R, bool SeedMode,
               TParameterPair& X);
  bool CorrectFrom(const TParameterPair& P, double F, const TParameterPair& R, bool SeedMode,
                   TParameterPair& X, const TNewtonStep* FirstStep = nullptr);
  bool NewtonSteps(TParameterPair& X, double& F, bool AlongGradient,
                   const TParameterPair& N, double& total, const TNewtonStep* FirstStep = nullptr);
  TNewtonStep NewtonStep(const TParameterPair& X, double F, bool AlongGradient,
                         const TParameterPair& N) const;
  bool Tangent(const TParameterPair& P, TParameterPair& T);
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
  TMet MarkSegment(const TParameterPair& R, const TParameterPair& Q);
  double MarkNear(const TParameterPair& R, const TParameterPair& TR,
                  const TParameterPair& Q, const TParameterPair& TQ);
  template <class TVisit>
  void ForCellsAlong(const TParameterPair& X0, const TParameterPair& X1,
                     double Width, TVisit Visit);
  bool IsNewSeedCell(TCell c) const;

  double InsideMargin(const TParameterPair& X) const;
  TCell CellOf(const TParameterPair& X) const;
  TCell MapCellOf(const TParameterPair& X) const;
  int MapIndex(double x) const;
  TMark& Visited(TCell c) { return VisitedMap[c.l][c.m]; }
  TMark PassMark() const { return static_cast<TMark>(Pass << PassShift); }
  double& SampleValue(int i, int j) { return SampleValues[(i + 1) * SampleRow + j + 1]; }
  const double& SampleValue(int i, int j) const {
    return SampleValues[(i + 1) * SampleRow + j + 1];
  }

  TValueCallback ValueCallback;
  TGradientCallback GradientCallback;
  TNodeCallback NodeCallback;
  TStepFactorCallback StepFactorCallback;
  std::array<std::array<TMark, MaxGridCells + 1>, MaxGridCells + 1> VisitedMap{};
  std::array<double, 3> SampleFractions;
  // f at the nine samples of every seed cell, on one grid: sample (i, j) is
  // sample (i mod 3, j mod 3) of seed cell (i div 3, j div 3), held in row
  // i + 1 at j + 1 inside a border of values that are not a number.
  static constexpr int SampleRow = 3 * MaxSeedCells + 2;
  std::array<double, SampleRow * SampleRow> SampleValues{};
  std::array<std::array<TSeedCell, MaxSeedCells>, MaxSeedCells> SeedCells;
  std::array<std::array<double, MaxSeedCells + 1>, 2> SeedCoordinates{};
  // Axis i, sample k: at the fraction 1/6, 1/2 or 5/6 (k mod 3) of seed cell
  // k div 3, so the samples of all seed cells lie S/3 apart.
  std::array<std::array<double, 3 * MaxSeedCells>, 2> SampleCoordinates{};
  TParameterPair A, B;
  TParameterPair S;  // seed-cell size
  TParameterPair G;  // map-cell size
  TParameterPair H;  // half size of the rectangle
  TParameterPair h, h2, h12;  // difference steps h, 2h, 12h
  int nSeeds = 0;
  int nGrid = 0;
  double StepLength = 0;
  double MaximumStep = 0;
  double MinimumSpacing = 0;
  double CellDiagonal = 0;
  double PathLength = 0;
  double ToleranceFactor = 0;
  double ResidualTolerance = 0;
  bool SpacingFlag = false;
  // The pass being traced, numbered from 1 in each trace. The map keeps 14
  // bits of it: on a curve of so many pieces that the number outgrows them,
  // a later pass takes its own cells for another's, and so ends where it
  // comes back within a cell of itself instead of running on.
  int Pass = 0;
  TTracerSearches Searches;
};

// The program's one tracer, alive for the whole run.
extern TImplicitCurveLine ImplicitCurveLine;
