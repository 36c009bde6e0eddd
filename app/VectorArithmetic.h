// Sums, differences and multiples of vectors for the window's geometry.
#pragma once

#include "Vectors.h"

namespace VectorArithmetic {

inline TVector Add(const TVector& a, const TVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline TVector Sub(const TVector& a, const TVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline TVector Scale(double k, const TVector& a) { return {k * a.x, k * a.y, k * a.z}; }

}  // namespace VectorArithmetic
