// Small 3-vector operations and view frames shared by the renderer and the
// main window, and the number-to-text conversion used to fill numeric fields.
#pragma once

#include <cmath>
#include <string>

struct TVector {
  double x = 0, y = 0, z = 0;
};

struct TParameterPair {
  double u = 0, v = 0;
};

// A bitmap pixel: x to the right, y downwards.
struct TPixelPoint {
  int x = 0, y = 0;
};

struct TRectangle {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The operations compute in double-extended precision and round their result
// to double. They sit on the renderer's and the tracer's hot paths, hence
// inline.
namespace VectorsDetail {
using Extended = long double;
inline Extended Square(Extended t) { return t * t; }
inline Extended ExtendedNorm(const TVector& a) {
  return std::sqrt(Square(a.x) + Square(a.y) + Square(a.z));
}
}  // namespace VectorsDetail

// c may be a or b: both are read completely before c is written.
inline void CrossProduct(const TVector& a, const TVector& b, TVector& c) {
  using VectorsDetail::Extended;
  const Extended x = Extended(a.y) * b.z - Extended(a.z) * b.y;
  const Extended y = Extended(a.z) * b.x - Extended(a.x) * b.z;
  const Extended z = Extended(a.x) * b.y - Extended(a.y) * b.x;
  c = {double(x), double(y), double(z)};
}

inline double Distance(const TVector& a, const TVector& b) {
  using VectorsDetail::Extended, VectorsDetail::Square;
  return double(std::sqrt(Square(Extended(a.x) - b.x) + Square(Extended(a.y) - b.y) +
                          Square(Extended(a.z) - b.z)));
}

inline double SquaredDistance(const TVector& a, const TVector& b) {
  using VectorsDetail::Extended, VectorsDetail::Square;
  return double(Square(Extended(b.x) - a.x) + Square(Extended(b.y) - a.y) +
                Square(Extended(b.z) - a.z));
}

inline double SquaredNorm(const TVector& a) {
  using VectorsDetail::Square;
  return double(Square(a.x) + Square(a.y) + Square(a.z));
}

inline double DotProduct(const TVector& a, const TVector& b) {
  using VectorsDetail::Extended;
  return double(Extended(a.x) * b.x + Extended(a.y) * b.y + Extended(a.z) * b.z);
}

// Reads only the x and y components.
inline double PlanarNorm(const TVector& a) {
  using VectorsDetail::Square;
  return double(std::sqrt(Square(a.x) + Square(a.y)));
}

inline double Norm(const TVector& a) { return double(VectorsDetail::ExtendedNorm(a)); }

// (a - b) . c
inline double DotOfDifference(const TVector& a, const TVector& b, const TVector& c) {
  using VectorsDetail::Extended;
  return double((Extended(a.x) - b.x) * c.x + (Extended(a.y) - b.y) * c.y +
                (Extended(a.z) - b.z) * c.z);
}

// Sums, differences and multiples in plain double arithmetic, each
// component rounded once, for building points and directions.
inline TVector Sum(const TVector& a, const TVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline TVector Difference(const TVector& a, const TVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline TVector Scaled(const TVector& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// The axes of a picture taken looking along a unit direction: X horizontal,
// Y = direction x X.
struct TFrame {
  TVector X, Y;
};

// The frame around Direction, whose horizontal part must be longer than
// VerticalLimit to give a horizontal axis; a direction closer to vertical
// than that, or one that is not a number, gets the frame Vertical instead.
TFrame FrameAround(const TVector& Direction, double VerticalLimit, const TFrame& Vertical);

// Scales a to unit length and returns true, unless its norm is 1e-15 or less;
// then a stays as it was and the result is false.
bool Normalize(TVector& a);

// x as fixed-point text with n + 2 significant digits and 15 decimals, cut to
// its first n characters; the decimal separator is always the point.
std::string FixedText(int n, double x);
