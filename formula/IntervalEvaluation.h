// A compiled formula of u and v evaluated on a box of (u, v) as an interval
// jet: intervals that surely hold the formula's value, its two first and
// its three second derivatives everywhere in the box (forward mode: each
// operation of the postfix text carries the derivatives of its result).
//
// The language's meanings stay: integer powers are the products the
// compiler wrote for them, and a^b is exp(b ln a). Where the compiled code
// substitutes a number for a result outside a function's domain (ln of
// x <= 0, a division by 0, asin beyond [-1, 1], exp beyond its clamp, tan
// at a pole, ...) the formula is no longer the smooth function the
// derivatives describe: a box that reaches such a place has no jet, which
// the searches read as "not resolved", never as "nothing here". So does a
// box where abs has its kink, and one whose bounds overflow.
#pragma once

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "FormulaLanguage.h"
#include "Interval.h"
#include "OCFunctDDDoubleSafe.h"

namespace formula {

template <class T>
struct TJetOf {
  T Value, U, V, UU, UV, VV;
};

using TIntervalJet = TJetOf<interval::TInterval>;

// The formula, its constants and parameters as they were when it was made.
class TIntervalFormula {
 public:
  // Throws std::logic_error for a formula not compiled, and
  // std::invalid_argument for one of more variables than u and v.
  explicit TIntervalFormula(const TOCFunctDDDoubleSafe& Compiled);

  // Any number of threads may evaluate at once; each sets its own rounding.
  std::optional<TIntervalJet> Evaluate(const interval::TInterval& u, const interval::TInterval& v) const;

  // The same rules over another number type: intervals of another rounding,
  // or plain numbers, whose jet at a point is the derivatives there.
  template <class T>
  std::optional<TJetOf<T>> EvaluateAs(const T& u, const T& v) const;

 private:
  std::string Postfix;
  std::vector<double> Table;
  int VariableCount = 0;
};

// A surface of three such formulas: its interval jet on a box, or none
// where one of them has none.
class TIntervalSurface {
 public:
  TIntervalSurface(const TOCFunctDDDoubleSafe& X, const TOCFunctDDDoubleSafe& Y, const TOCFunctDDDoubleSafe& Z)
      : Coordinates{TIntervalFormula(X), TIntervalFormula(Y), TIntervalFormula(Z)} {}
  std::optional<interval::TSurfaceBoxJet> operator()(const interval::TInterval& u,
                                                     const interval::TInterval& v) const;

 private:
  TIntervalFormula Coordinates[3];
};

// ---- the rules, for any number type ---------------------------------------

// What the rules need of a number type besides + - * / and the functions
// found by argument lookup.
template <class T>
struct TJetNumber;

template <>
struct TJetNumber<long double> {
  static long double Constant(double c) { return c; }
  static long double Pi() { return std::numbers::pi_v<long double>; }
  static long double Low(long double x) { return x; }
  static long double High(long double x) { return x; }
  static long double Square(long double x) { return x * x; }
  static bool Finite(long double x) { return std::isfinite(x); }
};

template <class P>
struct TJetNumber<boost::numeric::interval<double, P>> {
  using I = boost::numeric::interval<double, P>;
  static I Constant(double c) { return I(c); }
  static I Pi() { return boost::numeric::interval_lib::pi<I>(); }
  static double Low(const I& x) { return x.lower(); }
  static double High(const I& x) { return x.upper(); }
  static I Square(const I& x) { return boost::numeric::square(x); }
  static bool Finite(const I& x) { return std::isfinite(x.lower()) && std::isfinite(x.upper()); }
};

namespace jet {

// exp's code clamps 2^y to 1e24 or 1e-24 beyond |y| = 75, y = x log2 e: its
// results are e^x only for |x| below 75 ln 2 (51.98...), taken a little
// smaller here.
inline constexpr double ExpReach = 51.9;

template <class T>
using N = TJetNumber<T>;

template <class T>
bool Contains(const T& x, double c) {
  return N<T>::Low(x) <= c && N<T>::High(x) >= c;
}
template <class T>
bool Within(const T& x, double a, double b) {  // inside the open (a, b)
  return N<T>::Low(x) > a && N<T>::High(x) < b;
}

template <class T>
TJetOf<T> Constant(const T& c) {
  const T zero = N<T>::Constant(0);
  return {c, zero, zero, zero, zero, zero};
}

template <class T>
TJetOf<T> Add(const TJetOf<T>& a, const TJetOf<T>& b) {
  return {a.Value + b.Value, a.U + b.U, a.V + b.V, a.UU + b.UU, a.UV + b.UV, a.VV + b.VV};
}
template <class T>
TJetOf<T> Subtract(const TJetOf<T>& a, const TJetOf<T>& b) {
  return {a.Value - b.Value, a.U - b.U, a.V - b.V, a.UU - b.UU, a.UV - b.UV, a.VV - b.VV};
}
template <class T>
TJetOf<T> Negate(const TJetOf<T>& a) {
  return {-a.Value, -a.U, -a.V, -a.UU, -a.UV, -a.VV};
}
// (ab)'' = a''b + 2a'b' + ab''
template <class T>
TJetOf<T> Multiply(const TJetOf<T>& a, const TJetOf<T>& b) {
  const T two = N<T>::Constant(2);
  return {a.Value * b.Value,
          a.U * b.Value + a.Value * b.U,
          a.V * b.Value + a.Value * b.V,
          a.UU * b.Value + two * (a.U * b.U) + a.Value * b.UU,
          a.UV * b.Value + a.U * b.V + a.V * b.U + a.Value * b.UV,
          a.VV * b.Value + two * (a.V * b.V) + a.Value * b.VV};
}
// q = a/b from q b = a: q' = (a' - q b')/b, q'' = (a'' - 2 q' b' - q b'')/b.
template <class T>
TJetOf<T> Divide(const TJetOf<T>& a, const TJetOf<T>& b) {
  const T two = N<T>::Constant(2);
  const T q = a.Value / b.Value;
  const T qu = (a.U - q * b.U) / b.Value, qv = (a.V - q * b.V) / b.Value;
  return {q,
          qu,
          qv,
          (a.UU - two * (qu * b.U) - q * b.UU) / b.Value,
          (a.UV - qu * b.V - qv * b.U - q * b.UV) / b.Value,
          (a.VV - two * (qv * b.V) - q * b.VV) / b.Value};
}

// g(x) with g' and g'' over the range of x: the chain rule of second order.
template <class T>
struct TDerivatives {
  T g, g1, g2;
};
template <class T>
TJetOf<T> Chain(const TJetOf<T>& x, const TDerivatives<T>& d) {
  return {d.g,
          d.g1 * x.U,
          d.g1 * x.V,
          d.g2 * N<T>::Square(x.U) + d.g1 * x.UU,
          d.g2 * (x.U * x.V) + d.g1 * x.UV,
          d.g2 * N<T>::Square(x.V) + d.g1 * x.VV};
}

// Each function's g, g', g'' over the range x of its argument, or nothing
// where x reaches a place the compiled code substitutes a number for.
template <class T>
std::optional<TDerivatives<T>> FunctionDerivatives(char Code, const T& x) {
  using std::abs, std::acos, std::acosh, std::asin, std::asinh, std::atan, std::atanh, std::cos, std::cosh,
      std::exp, std::log, std::sin, std::sinh, std::sqrt, std::tan, std::tanh;
  const auto c = [](double k) { return N<T>::Constant(k); };
  const auto sq = [](const T& y) { return N<T>::Square(y); };
  const bool reachesClamp = !Within(x, -ExpReach, ExpReach);
  switch (Code) {
    case 'A': {  // each function once: over intervals they are the costly part
      const T c = cos(x);
      return TDerivatives<T>{c, -sin(x), -c};
    }
    case 'B': {
      const T s = sin(x);
      return TDerivatives<T>{s, cos(x), -s};
    }
    case 'C': {
      if (reachesClamp) return std::nullopt;
      const T e = exp(x);
      return TDerivatives<T>{e, e, e};
    }
    case 'D': return TDerivatives<T>{sq(x), c(2) * x, c(2)};
    case 'E': {  // sqrt; -1/(4 x sqrt x)
      if (!(N<T>::Low(x) > 0)) return std::nullopt;
      const T r = sqrt(x);
      return TDerivatives<T>{r, c(1) / (c(2) * r), -c(1) / (c(4) * x * r)};
    }
    case 'F':
      if (!(N<T>::Low(x) > 0)) return std::nullopt;
      return TDerivatives<T>{log(x), c(1) / x, -c(1) / sq(x)};
    case 'G': {  // t = tan x; 1 + t^2; 2t(1 + t^2)
      if (Contains(cos(x), 0)) return std::nullopt;
      const T t = tan(x), d = c(1) + sq(t);
      return TDerivatives<T>{t, d, c(2) * t * d};
    }
    case 'H': {
      if (reachesClamp) return std::nullopt;
      const T s = sinh(x);
      return TDerivatives<T>{s, cosh(x), s};
    }
    case 'I': {
      if (reachesClamp) return std::nullopt;
      const T c = cosh(x);
      return TDerivatives<T>{c, sinh(x), c};
    }
    case 'J': {  // t = tanh x; 1 - t^2; -2t(1 - t^2)
      const T t = tanh(x), d = c(1) - sq(t);
      return TDerivatives<T>{t, d, -c(2) * t * d};
    }
    case 'K':
    case 'L': {  // asin, acos: +-1/sqrt(1 - x^2); +-x/(1 - x^2)^(3/2)
      if (!Within(x, -1, 1)) return std::nullopt;
      const T w = c(1) - sq(x), r = sqrt(w);
      const T sign = c(Code == 'K' ? 1 : -1);
      return TDerivatives<T>{Code == 'K' ? asin(x) : acos(x), sign / r, sign * x / (w * r)};
    }
    case 'M': {  // atan; 1/(1 + x^2); -2x/(1 + x^2)^2
      const T w = c(1) + sq(x);
      return TDerivatives<T>{atan(x), c(1) / w, -c(2) * x / sq(w)};
    }
    case 'N': {
      if (Contains(x, 0)) return std::nullopt;
      const T sign = c(N<T>::Low(x) > 0 ? 1 : -1);
      return TDerivatives<T>{abs(x), sign, c(0)};
    }
    case 'O': {  // k = cot x; -(1 + k^2); 2k(1 + k^2)
      const T s = sin(x);
      if (Contains(s, 0)) return std::nullopt;
      const T k = cos(x) / s, d = c(1) + sq(k);
      return TDerivatives<T>{k, -d, c(2) * k * d};
    }
    case 'P': {  // acosh; 1/sqrt(x^2 - 1); -x/(x^2 - 1)^(3/2)
      if (!(N<T>::Low(x) > 1)) return std::nullopt;
      const T w = sq(x) - c(1), r = sqrt(w);
      return TDerivatives<T>{acosh(x), c(1) / r, -x / (w * r)};
    }
    case 'Q': {  // atanh; 1/(1 - x^2); 2x/(1 - x^2)^2
      if (!Within(x, -1, 1)) return std::nullopt;
      const T w = c(1) - sq(x);
      return TDerivatives<T>{atanh(x), c(1) / w, c(2) * x / sq(w)};
    }
    case 'R': {  // asinh; 1/sqrt(x^2 + 1); -x/(x^2 + 1)^(3/2)
      const T w = sq(x) + c(1), r = sqrt(w);
      return TDerivatives<T>{asinh(x), c(1) / r, -x / (w * r)};
    }
    default: return std::nullopt;
  }
}

template <class T>
bool FiniteJet(const TJetOf<T>& j) {
  for (const T* x : {&j.Value, &j.U, &j.V, &j.UU, &j.UV, &j.VV})
    if (!N<T>::Finite(*x)) return false;
  return true;
}

}  // namespace jet

// Runs the postfix text on a stack of jets: an operand pushes its jet, an
// operator or a function replaces its operands by its result.
template <class T>
std::optional<TJetOf<T>> TIntervalFormula::EvaluateAs(const T& u, const T& v) const {
  using namespace jet;
  const T zero = N<T>::Constant(0), one = N<T>::Constant(1);
  const TJetOf<T> variables[2] = {{u, one, zero, zero, zero, zero}, {v, zero, one, zero, zero, zero}};
  std::vector<TJetOf<T>> stack;
  for (std::size_t i = 0; i < Postfix.size(); ++i) {
    const char c = Postfix[i];
    if (c == OneToken) {
      stack.push_back(Constant(one));
    } else if (c == PiToken) {
      stack.push_back(Constant(N<T>::Pi()));
    } else if (IsReferenceLead(c)) {
      const int k = static_cast<unsigned char>(Postfix[++i]);
      stack.push_back(k <= VariableCount ? variables[k - 1] : Constant(N<T>::Constant(Table[k - VariableCount])));
    } else if (c == NegationToken) {
      stack.back() = Negate(stack.back());
    } else if (IsBinaryOperator(c)) {
      const TJetOf<T> right = stack.back();
      stack.pop_back();
      TJetOf<T>& left = stack.back();
      if (c == '/' && Contains(right.Value, 0)) return std::nullopt;
      left = c == '+'   ? Add(left, right)
             : c == '-' ? Subtract(left, right)
             : c == '*' ? Multiply(left, right)
                        : Divide(left, right);
    } else {
      const std::optional<TDerivatives<T>> d = FunctionDerivatives(c, stack.back().Value);
      if (!d) return std::nullopt;
      stack.back() = Chain(stack.back(), *d);
    }
  }
  if (stack.size() != 1 || !FiniteJet(stack.back())) return std::nullopt;
  return stack.back();
}

}  // namespace formula
