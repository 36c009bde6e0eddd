// Small 3-vector operations shared by the renderer and the main window,
// and the number-to-text conversion used to fill numeric fields.
#pragma once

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

// c may be a or b: both are read completely before c is written.
void CrossProduct(const TVector& a, const TVector& b, TVector& c);
double Distance(const TVector& a, const TVector& b);
double SquaredDistance(const TVector& a, const TVector& b);
double SquaredNorm(const TVector& a);
double DotProduct(const TVector& a, const TVector& b);
// Reads only the x and y components.
double PlanarNorm(const TVector& a);
double Norm(const TVector& a);
// (a - b) . c
double DotOfDifference(const TVector& a, const TVector& b, const TVector& c);
// Scales a to unit length and returns true, unless its norm is 1e-15 or less;
// then a stays as it was and the result is false.
bool Normalize(TVector& a);

// x as fixed-point text with n + 2 significant digits and 15 decimals, cut to
// its first n characters; the decimal separator is always the point.
std::string FixedText(int n, double x);
