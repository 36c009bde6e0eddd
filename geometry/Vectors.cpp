#include "Vectors.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Extended = long double;

constexpr double NormalizeThreshold = 1e-15;
constexpr int FixedDecimals = 15;

Extended Square(Extended t) { return t * t; }

Extended ExtendedNorm(const TVector& a) {
  return std::sqrt(Square(a.x) + Square(a.y) + Square(a.z));
}

// Digits left of the decimal point of |x| once rounded to `precision`
// significant digits (1 for |x| < 1).
int IntegerDigits(double x, int precision) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(x));
  const char* exponent = std::strchr(buffer, 'e');
  const int power = exponent ? std::atoi(exponent + 1) : 0;
  return power < 0 ? 1 : power + 1;
}

// Rounds x to `precision` significant digits, the digits past them shown as
// zeros, as a fixed-point conversion of that precision does.
std::string FixedConversion(double x, int precision) {
  char rounded[64];
  std::snprintf(rounded, sizeof rounded, "%.*e", precision - 1, x);
  const double value = std::strtod(rounded, nullptr);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", FixedDecimals, value);
  return buffer;
}

std::string ExponentConversion(double x, int precision) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*E", precision - 1, x);
  return buffer;
}

}  // namespace

void CrossProduct(const TVector& a, const TVector& b, TVector& c) {
  const Extended x = Extended(a.y) * b.z - Extended(a.z) * b.y;
  const Extended y = Extended(a.z) * b.x - Extended(a.x) * b.z;
  const Extended z = Extended(a.x) * b.y - Extended(a.y) * b.x;
  c = {double(x), double(y), double(z)};
}

double Distance(const TVector& a, const TVector& b) {
  return double(std::sqrt(Square(Extended(a.x) - b.x) + Square(Extended(a.y) - b.y) +
                          Square(Extended(a.z) - b.z)));
}

double SquaredDistance(const TVector& a, const TVector& b) {
  return double(Square(Extended(b.x) - a.x) + Square(Extended(b.y) - a.y) +
                Square(Extended(b.z) - a.z));
}

double SquaredNorm(const TVector& a) {
  return double(Square(a.x) + Square(a.y) + Square(a.z));
}

double DotProduct(const TVector& a, const TVector& b) {
  return double(Extended(a.x) * b.x + Extended(a.y) * b.y + Extended(a.z) * b.z);
}

double PlanarNorm(const TVector& a) {
  return double(std::sqrt(Square(a.x) + Square(a.y)));
}

double Norm(const TVector& a) { return double(ExtendedNorm(a)); }

double DotOfDifference(const TVector& a, const TVector& b, const TVector& c) {
  return double((Extended(a.x) - b.x) * c.x + (Extended(a.y) - b.y) * c.y +
                (Extended(a.z) - b.z) * c.z);
}

bool Normalize(TVector& a) {
  const Extended n = ExtendedNorm(a);
  if (!(n > NormalizeThreshold)) return false;
  a = {double(a.x / n), double(a.y / n), double(a.z / n)};
  return true;
}

std::string FixedText(int n, double x) {
  const int precision = n + 2;
  const std::string text = IntegerDigits(x, precision) > precision
                               ? ExponentConversion(x, precision)
                               : FixedConversion(x, precision);
  return text.substr(0, std::max(n, 0));
}
