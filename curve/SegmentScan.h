// A function f(u, v) along a segment of the parameter plane: sampled at even
// steps, its extrema between the samples solved for with its derivative along
// the segment, and its zeros bracketed by samples and extrema together, so
// that two zeros closer than the samples are still told apart.
#pragma once

#include <functional>
#include <vector>

#include "Vectors.h"

// f and its gradient (df/du, df/dv).
struct TPlaneFunction {
  std::function<double(const TParameterPair& P)> Value;
  std::function<TParameterPair(const TParameterPair& P)> Gradient;
};

// A point of a segment from P0 to P1: P = P0 + t (P1 - P0), and f there.
struct TLinePoint {
  double t = 0;
  TParameterPair P;
  double F = 0;
};

struct TLineExtremum {
  TLinePoint Point;
  bool Minimum = false;  // else a maximum
};

// Which turns of f between the samples a scan solves for: all, or only
// those that may take f across zero unseen by the samples (a minimum beside
// samples not below zero, a maximum beside samples below zero), which is all
// that finding the zeros needs.
enum class TTurns { All, AcrossZero };

class TSegmentScan {
 public:
  // Samples f at the Intervals + 1 points t = k / Intervals and solves for
  // the turns of f between them (at least one interval).
  TSegmentScan(const TPlaneFunction& f, const TParameterPair& P0, const TParameterPair& P1,
               int Intervals, TTurns Turns);

  // The minima and maxima of f along the segment solved for, its ends
  // excepted, in order of t. Where f turns twice between two samples,
  // neither turn is found: that is the scan's resolution.
  const std::vector<TLineExtremum>& Extrema() const { return Found; }

  // The points where f changes sign, in order of t, each solved until |f| is
  // at most Tolerance or the solve cannot get closer. A sign change is one
  // between f < 0 and f >= 0.
  std::vector<TLinePoint> Zeros(double Tolerance) const;

 private:
  TLinePoint At(double t) const;
  // f's derivative along the segment, per unit of t.
  double Slope(double t) const;
  bool Wanted(bool minimum, double F) const;
  void FindExtremum(int k);
  void FindExtremumAtEnd(int k, int inward);
  void SolveExtremum(double a, double slopeA, double b, double slopeB, bool minimum);

  TPlaneFunction Function;
  TParameterPair P0, Direction;
  TTurns Search;
  std::vector<TLinePoint> Samples;
  std::vector<TLineExtremum> Found;
};
