// The critical points of a function f(u, v) over a rectangle of the
// parameter plane: inside it the minima, maxima and saddles, where the
// gradient vanishes; along each edge the minima and maxima of f on that
// edge; and the corners. They are the points where the level sets of f are
// born, vanish, join or split, or leave the rectangle: for f the distance
// from the sphere's centre, the radii at which the cut changes shape.
//
// Interior points are searched from samples of f on a grid: every sample
// lower or higher than its eight neighbours, or about which f rises and falls
// twice, is a candidate, and Newton's method on the gradient, with second
// derivatives from differences of gradients, leads from it to the point.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "SegmentScan.h"
#include "Vectors.h"

enum class TCriticalKind { Minimum, Maximum, Saddle, EdgeMinimum, EdgeMaximum, Corner };

struct TCriticalPoint {
  TParameterPair P;
  double Value = 0;  // f(P)
  TCriticalKind Kind = TCriticalKind::Minimum;
  // The second derivatives do not tell the kind, f being flatter than a
  // quadratic in some direction (as at a monkey saddle): the kind comes from
  // the signs of f - Value on a small ring about P.
  bool Degenerate = false;
  // Known to the certified search only: X_u x X_v may vanish at P, which a
  // test at the point alone misses where both derivatives vanish.
  bool MaySingular = false;
};

// f sampled on a grid: At(i, j) = f(U[i], V[j]).
struct TSampleGrid {
  std::span<const double> U, V;
  const double* First = nullptr;  // f(U[0], V[0])
  std::ptrdiff_t Stride = 0;      // from sample (i, j) to sample (i + 1, j)
  double At(int i, int j) const { return First[i * Stride + j]; }
  const double* Row(int i) const { return First + i * Stride; }
};

class TCriticalPointFinder {
 public:
  // Resolution is the spacing of the samples that the points are searched
  // from, along u and along v: critical points closer together than that
  // may be found as one. It also sizes the first steps of the search, the
  // differences that give the second derivatives and the ring that tells a
  // degenerate point's kind.
  TCriticalPointFinder(TPlaneFunction f, const TParameterPair& Low, const TParameterPair& High,
                       const TParameterPair& Resolution);

  // The samples that are lower than their eight neighbours (Minimum) or
  // higher (Maximum), with their values. Of equal neighbours only the first
  // in grid order counts; a neighbour beyond the grid or not a number does
  // not count. When asked for, also the samples near which the differences
  // of f along u and along v both change sign (Saddle): every critical
  // point lies near one, whatever its kind.
  std::vector<TCriticalPoint> Candidates(const TSampleGrid& Samples, bool WithSaddles) const;

  // The interior critical point that a candidate leads to: Newton steps on
  // the gradient, no longer than the resolution; from a minimum's candidate
  // only downhill and from a maximum's only uphill, so that it keeps to its
  // own basin. None when the search leaves the rectangle or does not settle.
  // The kind is that of the point reached, whatever the candidate's.
  std::optional<TCriticalPoint> Refine(const TCriticalPoint& Candidate) const;

  // Where the walk of Refine ends, settled or after its last step: near a
  // point so flat that Newton's method creeps, as close as it came. None
  // when the walk leaves the rectangle.
  std::optional<TParameterPair> Approach(const TCriticalPoint& Candidate) const;

  // A point where f < Level, on the way from a minimum's candidate down to
  // its minimum, or where f > Level, on the way from a maximum's up to its
  // maximum; none when the minimum (maximum) itself lies on the other side.
  // The search stops at the first such point, so it costs less than Refine.
  std::optional<TParameterPair> PointBeyond(const TCriticalPoint& Candidate, double Level) const;

  // Every interior critical point that the candidates of the samples lead
  // to, each once, in the order of its first candidate.
  std::vector<TCriticalPoint> InteriorPoints(const TSampleGrid& Samples) const;
  // The minima and maxima of f along the four edges, and the four corners.
  std::vector<TCriticalPoint> BoundaryPoints() const;
  // Both, from samples at the resolution over the whole rectangle.
  std::vector<TCriticalPoint> AllPoints() const;

  // P and Q lie closer than the finder tells points apart, along u and
  // along v: InteriorPoints keeps the first of such points only.
  bool SamePoint(const TParameterPair& P, const TParameterPair& Q) const;
  // The kind of a point P where the gradient vanishes, F being f(P): from
  // the second derivatives, or where they do not tell, from the values on a
  // ring about P. f is taken up to a quarter of the resolution from P, also
  // beyond the rectangle for a point on its edge.
  TCriticalPoint Classify(const TParameterPair& P, double F) const;

 private:
  struct THessian {
    double uu = 0, uv = 0, vv = 0;
    double Determinant() const { return uu * vv - uv * uv; }
    double Trace() const { return uu + vv; }
    double Size2() const { return uu * uu + 2 * uv * uv + vv * vv; }
    bool Singular() const;
  };
  enum class TWalkEnd { Settled, Beyond, Unsettled, Failed };
  struct TWalk {
    TWalkEnd End = TWalkEnd::Failed;
    TParameterPair P;
    double F = 0;
  };

  TWalk Walk(const TCriticalPoint& Candidate, std::optional<double> Level) const;
  TParameterPair Step(const TParameterPair& g, const THessian& H, TCriticalKind Kind,
                      double Trust) const;
  THessian Hessian(const TParameterPair& P) const;
  void AddSaddleCandidates(const TSampleGrid& Samples, std::vector<TCriticalPoint>& candidates) const;
  bool Inside(const TParameterPair& P) const;
  int Intervals(double Width, double Spacing) const;

  TPlaneFunction Function;
  TParameterPair Low, High, Resolution;
};
