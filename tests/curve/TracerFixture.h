// Runs the tracer on curves given by exact formulas and measures the result
// against an independent reference of the curve.
#pragma once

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
