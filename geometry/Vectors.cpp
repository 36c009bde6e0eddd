#include "Vectors.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double NormalizeThreshold = 1e-15;
constexpr int FixedDecimals = 15;
// Room beside the significant digits: sign, point, exponent, 15 decimals.
constexpr std::size_t ConversionSlack = 32;

// x in the given format with "." as decimal separator: std::to_chars does
// not follow the process locale, which Qt sets from the user's settings.
std::string Converted(double x, std::chars_format format, int precision) {
  std::string text(static_cast<std::size_t>(precision) + ConversionSlack, '\0');
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), x, format, precision);
  text.resize(error == std::errc() ? static_cast<std::size_t>(end - text.data()) : 0);
  return text;
}

// The power of ten of a number written in scientific format; 0 for the
// texts of NaN and infinity.
int DecimalExponent(const std::string& scientific) {
  const std::size_t e = scientific.find('e');
  if (e == std::string::npos) return 0;
  const char* first = scientific.data() + e + 1;
  if (*first == '+') ++first;
  int power = 0;
  std::from_chars(first, scientific.data() + scientific.size(), power);
  return power;
}

// Digits left of the decimal point of |x| once rounded to `precision`
// significant digits (1 for |x| < 1).
int IntegerDigits(double x, int precision) {
  const int power = DecimalExponent(Converted(std::fabs(x), std::chars_format::scientific, precision - 1));
  return power < 0 ? 1 : power + 1;
}

// Rounds x to `precision` significant digits, the digits past them shown as
// zeros, as a fixed-point conversion of that precision does.
std::string FixedConversion(double x, int precision) {
  const std::string rounded = Converted(x, std::chars_format::scientific, precision - 1);
  double value = x;
  std::from_chars(rounded.data(), rounded.data() + rounded.size(), value);
  return Converted(value, std::chars_format::fixed, FixedDecimals);
}

std::string ExponentConversion(double x, int precision) {
  std::string text = Converted(x, std::chars_format::scientific, precision - 1);
  std::replace(text.begin(), text.end(), 'e', 'E');
  return text;
}

}  // namespace

bool Normalize(TVector& a) {
  const VectorsDetail::Extended n = VectorsDetail::ExtendedNorm(a);
  if (!(n > NormalizeThreshold)) return false;
  a = {double(a.x / n), double(a.y / n), double(a.z / n)};
  return true;
}

TFrame FrameAround(const TVector& Direction, double VerticalLimit, const TFrame& Vertical) {
  const TVector& d = Direction;
  const double h = std::hypot(d.x, d.y);
  if (!(h > VerticalLimit)) return Vertical;
  return {{d.y / h, -d.x / h, 0}, {d.x * d.z / h, d.y * d.z / h, -h}};
}

std::string FixedText(int n, double x) {
  const int precision = std::max(n + 2, 1);
  const std::string text = IntegerDigits(x, precision) > precision
                               ? ExponentConversion(x, precision)
                               : FixedConversion(x, precision);
  return text.substr(0, std::max(n, 0));
}
