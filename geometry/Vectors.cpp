#include "Vectors.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double NormalizeThreshold = 1e-15;
constexpr int FixedDecimals = 15;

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

bool Normalize(TVector& a) {
  const VectorsDetail::Extended n = VectorsDetail::ExtendedNorm(a);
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
