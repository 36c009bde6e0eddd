// The postfix interpreter over one block, written once for any lane type: a
// unit of one instruction set includes this file once and instantiates
// RunBlock with its lanes. The unnamed namespace keeps every instantiation
// inside that unit, so the linker can never hand code built for AVX2 to the
// SSE2 road.
//
// Each function follows its x87 template (X87Templates.cpp) at the domain
// edges: the same substitutes, the same comparisons. A lane outside a
// function's domain gets a harmless argument for SLEEF, so the vector code
// raises no flag the x87 code would not.
#pragma once

#include "FormulaLanguage.h"
#include "VectorBlock.h"

namespace formula {
namespace {

// Lanes provides: V, Width, Load, Store, Broadcast, Add, Sub, Mul, Div,
// Max, Sqrt, Abs, Negate, Less, LessEqual, Equal (masks), Select(mask, a,
// b), Any(mask), and SLEEF's Sin, Cos, SinCos, Tan, Exp, Log, Asin, Acos,
// Atan, Sinh, Cosh, Tanh, Asinh, Acosh, Atanh.
template <class L>
class TBlockKernel {
  using V = typename L::V;

 public:
  TBlockKernel(const TBlockInput& Input, double* Stack, const double** Levels)
      : Input(Input), Stack(Stack), Level(Levels), Lanes((Input.Points + L::Width - 1) / L::Width * L::Width) {}

  bool Run(double* Values) {
    int depth = 0;
    const std::string_view postfix = Input.Postfix;
    for (std::size_t i = 0; i < postfix.size(); i += IsReferenceLead(postfix[i]) ? 2 : 1) {
      const char c = postfix[i];
      if (c == OneToken || c == PiToken || IsReferenceLead(c)) {
        Level[depth] = Operand(postfix, i, depth);
        ++depth;
      } else if (IsBinaryOperator(c)) {
        --depth;
        const double* left = Level[depth - 1];
        Binary(c, left, Level[depth], Out(depth - 1));
      } else {
        const double* argument = Level[depth - 1];
        Unary(c, argument, Out(depth - 1));
      }
    }
    for (std::size_t k = 0; k < Lanes; k += L::Width) L::Store(Values + k, L::Load(Level[0] + k));
    return WithinReach;
  }

 private:
  double* Out(int Depth) {
    double* out = Stack + static_cast<std::size_t>(Depth) * BlockPoints;
    Level[Depth] = out;
    return out;
  }

  // A variable is read where it lies; a constant fills its level.
  const double* Operand(std::string_view Postfix, std::size_t Position, int Depth) {
    const char c = Postfix[Position];
    double constant = 1;
    if (c == PiToken) {
      constant = 3.141592653589793;
    } else if (c != OneToken) {
      const int k = static_cast<unsigned char>(Postfix[Position + 1]);
      if (k <= Input.VariableCount) return Input.Variables[k - 1];
      constant = Input.Table[k - Input.VariableCount];
    }
    double* out = Stack + static_cast<std::size_t>(Depth) * BlockPoints;
    const V value = L::Broadcast(constant);
    for (std::size_t k = 0; k < Lanes; k += L::Width) L::Store(out + k, value);
    return out;
  }

  template <class Op>
  void Map(const double* A, double* Result, Op op) const {
    for (std::size_t k = 0; k < Lanes; k += L::Width) L::Store(Result + k, op(L::Load(A + k)));
  }

  template <class Op>
  void Zip(const double* A, const double* B, double* Result, Op op) const {
    for (std::size_t k = 0; k < Lanes; k += L::Width)
      L::Store(Result + k, op(L::Load(A + k), L::Load(B + k)));
  }

  void Binary(char Operator, const double* A, const double* B, double* Result) const {
    switch (Operator) {
      case '+': return Zip(A, B, Result, [](V a, V b) { return L::Add(a, b); });
      case '-': return Zip(A, B, Result, [](V a, V b) { return L::Sub(a, b); });
      case '*': return Zip(A, B, Result, [](V a, V b) { return L::Mul(a, b); });
      default: return Zip(A, B, Result, [&](V a, V b) { return Divide(a, b); });
    }
  }

  // DIV: a/b; a * 1e24 where b is 0.
  V Divide(V a, V b) const {
    const auto byZero = L::Equal(b, L::Broadcast(0));
    return L::Select(byZero, L::Mul(a, L::Broadcast(C.Big)), L::Div(a, L::Select(byZero, L::Broadcast(1), b)));
  }

  // The trigonometric functions take an argument within TrigonometricReach.
  template <class Op>
  void Trigonometric(const double* A, double* Result, Op op) {
    const V reach = L::Broadcast(TrigonometricReach);
    for (std::size_t k = 0; k < Lanes; k += L::Width) {
      const V x = L::Load(A + k);
      if (L::Any(L::Less(reach, L::Abs(x)))) WithinReach = false;
      L::Store(Result + k, op(x));
    }
  }

  void Unary(char Code, const double* A, double* Result) {
    const TDomainConstants& c = C;
    const V zero = L::Broadcast(0), one = L::Broadcast(1);
    switch (Code) {
      case NegationToken: return Map(A, Result, [](V x) { return L::Negate(x); });
      case 'A': return Trigonometric(A, Result, [](V x) { return L::Cos(x); });
      case 'B': return Trigonometric(A, Result, [](V x) { return L::Sin(x); });
      case 'C': return Map(A, Result, [&](V x) {  // EXP: 1e24 above the reach, 1e-24 below
        const auto inside = L::LessEqual(L::Abs(x), L::Broadcast(c.ExpReach));
        const V clamped = L::Select(L::Less(zero, x), L::Broadcast(c.Big), L::Broadcast(c.Tiny));
        return L::Select(inside, L::Exp(L::Select(inside, x, zero)), clamped);
      });
      case 'D': return Map(A, Result, [](V x) { return L::Mul(x, x); });
      case 'E': return Map(A, Result, [&](V x) { return L::Sqrt(L::Max(x, zero)); });  // x <= 0: 0
      case 'F': return Map(A, Result, [&](V x) {  // x <= 0: -75
        const auto positive = L::Less(zero, x);
        return L::Select(positive, L::Log(L::Select(positive, x, one)), L::Broadcast(c.LnOfNonPositive));
      });
      case 'G': return Trigonometric(A, Result, [](V x) { return L::Tan(x); });
      case 'H': return Map(A, Result, [&](V x) {
        return Hyperbolic(x, L::Sinh(Inside(x)), c.SinhAbove, c.SinhBelow);
      });
      case 'I': return Map(A, Result, [&](V x) {
        return Hyperbolic(x, L::Cosh(Inside(x)), c.CoshAbove, c.CoshBelow);
      });
      case 'J': return Map(A, Result, [](V x) { return L::Tanh(x); });  // +-1 where e^x is clamped
      case 'K': return Map(A, Result, [&](V x) {  // |x| > 1: +-pi/2
        const auto inside = L::LessEqual(L::Abs(x), one);
        const V beyond = L::Select(L::Less(zero, x), L::Broadcast(c.HalfPi), L::Broadcast(-c.HalfPi));
        return L::Select(inside, L::Asin(L::Select(inside, x, zero)), beyond);
      });
      case 'L': return Map(A, Result, [&](V x) {  // x > 1: 0; x < -1: pi
        const auto inside = L::LessEqual(L::Abs(x), one);
        const V beyond = L::Select(L::Less(zero, x), zero, L::Broadcast(3.141592653589793));
        return L::Select(inside, L::Acos(L::Select(inside, x, zero)), beyond);
      });
      case 'M': return Map(A, Result, [](V x) { return L::Atan(x); });
      case 'N': return Map(A, Result, [](V x) { return L::Abs(x); });
      case 'O': return Trigonometric(A, Result, [&](V x) {  // cos/sin through DIV
        const auto [sine, cosine] = L::SinCos(x);
        return Divide(cosine, sine);
      });
      case 'P': return Map(A, Result, [&](V x) {  // x < 1: 0
        const auto inside = L::LessEqual(one, x);
        return L::Select(inside, L::Acosh(L::Select(inside, x, one)), zero);
      });
      case 'Q': return Map(A, Result, [&](V x) {  // x >= 1: 1e24; x <= -1: -1e24
        const auto inside = L::Less(L::Abs(x), one);
        const V beyond = L::Select(L::Less(x, zero), L::Broadcast(-c.Big), L::Broadcast(c.Big));
        return L::Select(inside, L::Atanh(L::Select(inside, x, zero)), beyond);
      });
      default: return Map(A, Result, [&](V x) {  // ASINH: of |x|, negated for x < 0
        const V r = L::Asinh(L::Abs(x));
        return L::Select(L::Less(x, zero), L::Negate(r), r);
      });
    }
  }

  // The argument where e^x is not clamped, 0 elsewhere.
  V Inside(V x) const {
    const auto inside = L::LessEqual(L::Abs(x), L::Broadcast(C.ExpReach));
    return L::Select(inside, x, L::Broadcast(0));
  }

  // SINH, COSH: (e -+ 1/e)/2 of the clamped e^x beyond the reach.
  V Hyperbolic(V x, V Inner, double Above, double Below) const {
    const V reach = L::Broadcast(C.ExpReach);
    const V outer = L::Select(L::Less(L::Broadcast(0), x), L::Broadcast(Above), L::Broadcast(Below));
    return L::Select(L::LessEqual(L::Abs(x), reach), Inner, outer);
  }

  const TBlockInput& Input;
  double* Stack;
  const double** Level;  // the values of each level of the evaluation stack
  const TDomainConstants& C = DomainConstants();
  const std::size_t Lanes;  // the points, rounded up to whole vectors
  bool WithinReach = true;
};

}  // namespace
}  // namespace formula
