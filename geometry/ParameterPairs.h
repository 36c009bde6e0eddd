// Sums, differences, multiples, products and lengths of parameter pairs: the
// plane arithmetic of the tracer and its searches.
#pragma once

#include <cmath>

#include "Vectors.h"

inline TParameterPair operator+(const TParameterPair& a, const TParameterPair& b) {
  return {a.u + b.u, a.v + b.v};
}

inline TParameterPair operator-(const TParameterPair& a, const TParameterPair& b) {
  return {a.u - b.u, a.v - b.v};
}

inline TParameterPair operator-(const TParameterPair& a) { return {-a.u, -a.v}; }

inline TParameterPair operator*(double k, const TParameterPair& a) { return {k * a.u, k * a.v}; }

inline TParameterPair operator/(const TParameterPair& a, double k) { return {a.u / k, a.v / k}; }

inline double Dot(const TParameterPair& a, const TParameterPair& b) { return a.u * b.u + a.v * b.v; }

inline double Cross(const TParameterPair& a, const TParameterPair& b) { return a.u * b.v - a.v * b.u; }

inline double Length(const TParameterPair& a) { return std::sqrt(Dot(a, a)); }
