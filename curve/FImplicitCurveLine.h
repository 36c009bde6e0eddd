// Finds and follows every branch of a plane curve f(u, v) = 0 inside a
// rectangle of the parameter plane, f being known only through callbacks.
// Seeds are searched on a grid of cells; from each new seed the curve is
// followed both ways by predictor-corrector continuation, and a map of visited
// cells keeps every branch from being traced twice.
#pragma once

#include "Vectors.h"

#include <array>
#include <cstdint>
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

class TImplicitCurveLine {
 public:
  static constexpr int MaxSeedCells = 40;
  static constexpr int MaxGridCells = 400;

  TImplicitCurveLine();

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

 private:
  struct TCell {
    int l = 0, m = 0;
    bool operator==(const TCell&) const = default;
  };

  double Value(const TParameterPair& P) const;
  TParameterPair Gradient(const TParameterPair& P) const;
  double StepFactor(const TParameterPair& X, const TParameterPair& R) const;

  void SetUp(const TParameterPair& A, const TParameterPair& B, double MinSpacing,
             double Step, int GridCells, int SeedCells);
  void ClearMap();
  void ComputeResidualTolerance(double Tolerance);
  bool SeedInCell(int a, int b, TParameterPair& Seed);
  bool Correct(const TParameterPair& P, const TParameterPair& R, bool SeedMode,
               TParameterPair& X);
  bool Tangent(const TParameterPair& P, TParameterPair& T);
  bool PredictStep(const TParameterPair& R, TParameterPair& D,
                   TParameterPair& Q);
  void TraceBranch(const TParameterPair& P, TCell Seed);
  bool TracePass(const TParameterPair& P, TParameterPair T, TCell Seed);
  bool MarkSegment(TCell From, TCell To);
  bool IsNewSeedCell(TCell c) const;

  double InsideMargin(const TParameterPair& X) const;
  TCell CellOf(const TParameterPair& X) const;
  TCell MapCellOf(const TParameterPair& X) const;
  std::uint8_t& Visited(TCell c) { return VisitedMap[c.l][c.m]; }

  TValueCallback ValueCallback;
  TGradientCallback GradientCallback;
  TNodeCallback NodeCallback;
  TStepFactorCallback StepFactorCallback;
  std::array<std::array<std::uint8_t, MaxGridCells + 1>, MaxGridCells + 1>
      VisitedMap{};
  std::array<double, 3> SampleFractions;
  std::array<std::array<double, MaxSeedCells + 1>, 2> SeedCoordinates{};
  TParameterPair A, B;
  TParameterPair S;  // seed-cell size
  TParameterPair G;  // map-cell size
  TParameterPair H;  // half size of the rectangle
  TParameterPair C;  // centre of the rectangle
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
};

// The program's one tracer, alive for the whole run.
extern TImplicitCurveLine ImplicitCurveLine;
