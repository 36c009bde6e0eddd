// Intervals of doubles that surely hold every real value they stand for:
// Boost.Interval's arithmetic, rounded outward by the processor's directed
// rounding, with the elementary functions taken from the C library and
// widened outward by more than its documented error.
//
// Boost.Interval rather than rounding rules of our own: its arithmetic,
// square roots, range reduction of the trigonometric functions (against an
// enclosure of pi) and splitting into monotone pieces are long tested. Its
// own choices for the elementary functions either trust the library to be
// correctly rounded (it is not) or need a rigorous library; glibc instead
// documents the largest error of each function in every rounding mode
// ("Known Maximum Errors in Math Functions" in its manual: at most 3 ulps
// on x86-64 for those used here), so each result is moved outward by at
// least WidenedUlps, one more than that.
//
// Arithmetic assumes the processor rounds upward, which a TRoundingScope
// sets for its lifetime (and undoes at its end): setting the mode once per
// evaluation instead of once per operation. Code that computes with
// intervals is compiled with -frounding-math, so that no operation is moved
// across the change of mode or folded under the default one.
#pragma once

#include <boost/numeric/interval.hpp>

#include <cmath>
#include <limits>

namespace interval {

// The number of ulps a library result is moved outward, at the least.
inline constexpr int WidenedUlps = 4;
// It is moved in one step rather than an ulp at a time: an ulp of x is at
// most 2^-52 |x|, and twice the distance leaves room for the rounding of the
// step itself in any rounding mode; a result that is 0 or subnormal moves
// by subnormals. Beyond the range of double, by one ulp to the largest.
inline constexpr double WideningFactor = 2 * WidenedUlps * 0x1p-52;
inline constexpr double SmallestWidening = WidenedUlps * std::numeric_limits<double>::denorm_min();

inline double Below(double x) {
  if (!std::isfinite(x)) return std::nextafter(x, -HUGE_VAL);
  return x - (std::fabs(x) * WideningFactor + SmallestWidening);
}
inline double Above(double x) {
  if (!std::isfinite(x)) return std::nextafter(x, HUGE_VAL);
  return x + (std::fabs(x) * WideningFactor + SmallestWidening);
}

// Arithmetic in upward rounding (lower bounds as negated upper ones), the
// elementary functions as the library's result widened.
struct TOutwardRounding : boost::numeric::interval_lib::rounded_arith_opp<double> {
  double exp_down(double x) { return Below(std::exp(x)); }
  double exp_up(double x) { return Above(std::exp(x)); }
  double log_down(double x) { return Below(std::log(x)); }
  double log_up(double x) { return Above(std::log(x)); }
  double cos_down(double x) { return Below(std::cos(x)); }
  double cos_up(double x) { return Above(std::cos(x)); }
  double tan_down(double x) { return Below(std::tan(x)); }
  double tan_up(double x) { return Above(std::tan(x)); }
  double asin_down(double x) { return Below(std::asin(x)); }
  double asin_up(double x) { return Above(std::asin(x)); }
  double acos_down(double x) { return Below(std::acos(x)); }
  double acos_up(double x) { return Above(std::acos(x)); }
  double atan_down(double x) { return Below(std::atan(x)); }
  double atan_up(double x) { return Above(std::atan(x)); }
  double sinh_down(double x) { return Below(std::sinh(x)); }
  double sinh_up(double x) { return Above(std::sinh(x)); }
  double cosh_down(double x) { return Below(std::cosh(x)); }
  double cosh_up(double x) { return Above(std::cosh(x)); }
  double tanh_down(double x) { return Below(std::tanh(x)); }
  double tanh_up(double x) { return Above(std::tanh(x)); }
  double asinh_down(double x) { return Below(std::asinh(x)); }
  double asinh_up(double x) { return Above(std::asinh(x)); }
  double acosh_down(double x) { return Below(std::acosh(x)); }
  double acosh_up(double x) { return Above(std::acosh(x)); }
  double atanh_down(double x) { return Below(std::atanh(x)); }
  double atanh_up(double x) { return Above(std::atanh(x)); }
};

template <class Rounding>
using TIntervalOf = boost::numeric::interval<
    double, boost::numeric::interval_lib::policies<boost::numeric::interval_lib::save_state_nothing<Rounding>,
                                                   boost::numeric::interval_lib::checking_base<double>>>;

using TInterval = TIntervalOf<TOutwardRounding>;

// Upward rounding while it lives; the mode before it afterwards.
template <class Rounding>
using TRoundingScopeOf = boost::numeric::interval_lib::save_state<Rounding>;
using TRoundingScope = TRoundingScopeOf<TOutwardRounding>;

// A point of space, or a vector, as three intervals.
struct TIntervalVector {
  TInterval x, y, z;
};

// A surface X(u, v) over a box of (u, v): intervals that hold its points and
// their first and second derivatives there.
struct TSurfaceBoxJet {
  TIntervalVector X, Xu, Xv, Xuu, Xuv, Xvv;
};

}  // namespace interval
