// The seed cells of a trace: the rectangle cut into n x n seed cells, f
// sampled at nine points of each, and each cell's best sample with the first
// Newton step of its correction onto the curve, all found before the search
// takes them so that worker threads can find them. The samples stay for the
// search for loops.
#pragma once

#include <array>
#include <exception>

#include "CriticalPoints.h"
#include "Vectors.h"

// A Newton step: the point it reaches, f there and its length. Made is false
// when the step's direction is degenerate. A step taken ahead of the search
// holds the exception a callback threw in it, if one did.
struct TNewtonStep {
  TParameterPair X;
  double F = 0;
  double Length = 0;
  bool Made = false;
  std::exception_ptr Failure;
};

class TSeedSamples {
 public:
  static constexpr int MaxCells = 40;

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

  // Cells x Cells seed cells of size CellSize from the corner Low.
  void SetUp(const TParameterPair& Low, const TParameterPair& CellSize, int Cells);

  int Cells() const { return nCells; }
  TSeedCell& Cell(int a, int b) { return SeedCells[a][b]; }
  const TSeedCell& Cell(int a, int b) const { return SeedCells[a][b]; }

  // Sample (i, j) is sample (i mod 3, j mod 3) of seed cell (i div 3,
  // j div 3).
  TParameterPair SamplePoint(int i, int j) const {
    return {SampleCoordinates[0][i], SampleCoordinates[1][j]};
  }
  double& SampleValue(int i, int j) { return SampleValues[(i + 1) * SampleRow + j + 1]; }
  const double& SampleValue(int i, int j) const {
    return SampleValues[(i + 1) * SampleRow + j + 1];
  }
  TSampleGrid Grid() const;

 private:
  void SetBorder();

  // f at the nine samples of every seed cell, on one grid: sample (i, j) is
  // held in row i + 1 at j + 1 inside a border of values that are not a
  // number.
  static constexpr int SampleRow = 3 * MaxCells + 2;
  std::array<double, SampleRow * SampleRow> SampleValues{};
  std::array<std::array<TSeedCell, MaxCells>, MaxCells> SeedCells;
  std::array<std::array<double, MaxCells + 1>, 2> SeedCoordinates{};
  // Axis i, sample k: at the fraction 1/6, 1/2 or 5/6 (k mod 3) of seed cell
  // k div 3, so the samples of all seed cells lie S/3 apart.
  std::array<std::array<double, 3 * MaxCells>, 2> SampleCoordinates{};
  int nCells = 0;
};
