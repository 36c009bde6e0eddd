// Runs the tracer on curves given by exact formulas and measures the result
// against an independent reference of the curve.
#pragma once

#include "DistanceCriticalPoints.h"
#include "FImplicitCurveLine.h"

#include <functional>
#include <string>
#include <vector>

struct TestCurve {
  std::string Name;
  std::function<double(double u, double v)> f;
  // Empty: the tracer estimates the gradient itself.
  std::function<TParameterPair(double u, double v)> Grad;
};

struct TraceSettings {
  TParameterPair A{-1, -1};
  TParameterPair B{1, 1};
  double MinSpacing = 0;
  int GridCells = 400;
  int SeedCells = 40;
  double Tolerance = 1e-9;
  // Called for every accepted step instead of the owner's advice.
  TStepFactorCallback SuggestFactor;
  TTraceProof Proof;
};

struct TracedNode {
  TParameterPair P;
  int Start = 0;
};

using Polyline = std::vector<TParameterPair>;

struct TraceResult {
  std::vector<TracedNode> Nodes;
  long ValueCalls = 0;
  long GradientCalls = 0;
  std::vector<Polyline> Pieces() const;
};

// Thrown by the callbacks once a trace has made far more calls than any sound
// trace needs, so that a trace that would never end fails instead.
struct RunawayTrace {};
constexpr long RunawayCallCount = 20'000'000;

// Step = diagonal/500, as the main window traces.
TraceResult RunTrace(const TestCurve& curve, const TraceSettings& settings = {});

TestCurve Circle(double cu, double cv, double r);
TestCurve Line(double a, double b, double c);  // a u + b v = c
// ((u - cu)/a)^2 + ((v - cv)/b)^2 = 1, turned by angle about (cu, cv).
TestCurve Ellipse(double cu, double cv, double a, double b, double angle = 0);
// f = f1 f2: both curves at once.
TestCurve Product(const TestCurve& first, const TestCurve& second);

// A parametric surface with its partial derivatives, as the program sees one.
struct TestSurface {
  std::function<TVector(double u, double v)> X, Xu, Xv;
};

// x = v(16u^5 - 20u^3 + 5u), y = v(128u^8 - 256u^6 + 160u^4 - 32u^2), z = v:
// the surface the program starts with, on [-1, 1]^2.
TestSurface StartUpSurface();
// The search for the critical radii of the distance from centre on the
// surface over the rectangle, on a grid of cells x cells.
TCriticalRadiiSearch SearchOn(const TestSurface& surface, TParameterPair low, TParameterPair high, TVector centre,
                              int cells = 40);

// Tube radius b about a circle of radius a in the plane z = 0.
TestSurface Torus(double a, double b);
// z = amplitude sin(k u) sin(k v) over the (u, v) plane.
TestSurface Waves(double amplitude, double k);

// The surface cut by the sphere of radius R about its point at Centre:
// f = |X(u, v) - X(Centre)| - R, with its gradient, as the main window's
// callbacks give them.
TestCurve SphereCut(const TestSurface& surface, const TParameterPair& Centre, double R);
TestCurve StartUpSurfaceCut(double cu, double cv, double R);

// The main window's step advice: no step spans more than 1/30 radian at the
// sphere's centre.
TStepFactorCallback SphereStepFactor(const TestSurface& surface, const TParameterPair& Centre);

// The main window's step advice, and the rectangle it traces in: the box of
// the vertices of a grid of GridCells x GridCells cells over the domain that
// lie nearer to the sphere's centre than R plus half the longer diagonal of
// the cells around them, widened by one grid step and kept within the
// domain.
TraceSettings SphereWindow(const TestSurface& surface, const TParameterPair& DomainLow,
                           const TParameterPair& DomainHigh, const TParameterPair& Centre,
                           double R, int GridCells);

// Points where f changes sign along the edges of an n x n grid over the
// rectangle, placed by linear interpolation: a reference that shares nothing
// with the tracer.
std::vector<TParameterPair> MarchingSquaresPoints(const TestCurve& curve,
                                                  const TraceSettings& settings,
                                                  int n);

// The pieces as points at most `spacing` apart along their segments.
std::vector<TParameterPair> Densify(const std::vector<Polyline>& pieces,
                                    double spacing);

// The points of `from` farther than `radius` from every point of `to`.
std::vector<TParameterPair> PointsFartherThan(
    const std::vector<TParameterPair>& from, const std::vector<TParameterPair>& to,
    double radius);

double MapCellSize(const TraceSettings& settings);
double InsideMargin(const TParameterPair& P, const TraceSettings& settings);

// What a node may miss the curve by.
constexpr double OnCurveResidual = 1e-7;

// Every node lies inside the rectangle and on the curve.
void ExpectInsideAndOnCurve(const TraceResult& trace, const TestCurve& curve,
                            const TraceSettings& settings);
// That, and every point of a marching-squares reference on a grid of
// ReferenceCells x ReferenceCells over the rectangle of Domain (by default
// the traced one) lies within two map cells of the traced pieces.
void ExpectTracedWhole(const TraceResult& trace, const TestCurve& curve,
                       const TraceSettings& settings, int ReferenceCells = 1000,
                       const TraceSettings* Domain = nullptr);
