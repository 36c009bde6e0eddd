// Sine, cosine, tangent and cotangent of arguments far beyond 2^63: the
// trigonometric instructions take only smaller operands, so the reduction
// before them must go on until they do. A double that large is known only
// to within many periods, so no particular value is right; what holds is
// that the answer is a sine (a cosine, ...), without a fault, and that the
// value code, the derivative code and numeric texts agree.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "FormulaTestSupport.h"
#include "OCFunctDDDoubleSafe.h"

using formula_test::X87StatusWord;
using formula_test::X87TagWord;

namespace {

// The x87 invalid-operation, zero-divide, overflow and stack-fault flags.
constexpr std::uint16_t FaultFlags = 0x01 | 0x04 | 0x08 | 0x40;

struct Trigonometric {
  explicit Trigonometric(const std::string& Name) : Name(Name) {
    std::string message;
    Function.Compile(Name + "(u)", "uv", message, "pqrs");
    EXPECT_EQ(message, "") << Name;
    Function.BuildDerivativeCode();
  }
  double Value(double x) { return Function.Evaluate(std::vector<double>{x, 0}); }
  // Value and derivative along u of the derivative code.
  std::pair<double, double> WithDerivative(double x) {
    double value = 0, derivative = 0;
    Function.EvaluateWithDerivative(std::vector<double>{x, 0, 1, 0}, value, derivative);
    return {value, derivative};
  }
  std::string Name;
  TOCFunctDDDoubleSafe Function;
};

// Runs Evaluation with the x87 flags cleared and expects no fault and an
// empty register stack after it.
template <typename Evaluation>
void ExpectNoFault(const Evaluation& Run, const std::string& What) {
  asm volatile("fnclex");
  Run();
  EXPECT_EQ(X87StatusWord() & FaultFlags, 0) << What;
  EXPECT_EQ(X87TagWord(), 0xFFFF) << What;
}

// The text of x as digits, which the formula language reads back exactly.
std::string DigitsOf(double x) { return std::to_string(x); }

double ValueOfText(const std::string& Text) {
  double value = 0;
  EvaluateText(Text, value);
  return value;
}

constexpr double RoundingBound = 1e-15;

TEST(HugeTrigonometricArguments, GiveASineAndACosineInValuesDerivativesAndTexts) {
  Trigonometric sine("sin"), cosine("cos"), tangent("tan"), cotangent("cot");
  const double arguments[] = {1e20, 3e29, 4.3e29, 1e30, 1e100, 1e300, -7e45, 0x1p63, 1.7976931348623157e308};
  for (const double x : arguments) {
    SCOPED_TRACE(x);
    double s = 0, c = 0, t = 0, k = 0;
    ExpectNoFault([&] { s = sine.Value(x); }, "sin");
    ExpectNoFault([&] { c = cosine.Value(x); }, "cos");
    ExpectNoFault([&] { t = tangent.Value(x); }, "tan");
    ExpectNoFault([&] { k = cotangent.Value(x); }, "cot");
    EXPECT_LE(std::fabs(s), 1.0);
    EXPECT_LE(std::fabs(c), 1.0);
    EXPECT_NEAR(s * s + c * c, 1.0, RoundingBound);
    EXPECT_NEAR(t * k, 1.0, RoundingBound);

    // The derivative code reduces as the value code does.
    std::pair<double, double> ds, dc, dt, dk;
    ExpectNoFault([&] { ds = sine.WithDerivative(x); }, "d sin");
    ExpectNoFault([&] { dc = cosine.WithDerivative(x); }, "d cos");
    ExpectNoFault([&] { dt = tangent.WithDerivative(x); }, "d tan");
    ExpectNoFault([&] { dk = cotangent.WithDerivative(x); }, "d cot");
    EXPECT_EQ(ds.first, s);
    EXPECT_EQ(ds.second, c);
    EXPECT_EQ(dc.first, c);
    EXPECT_EQ(dc.second, -s);
    EXPECT_EQ(dt.first, t);
    EXPECT_NEAR(dt.second, 1 + t * t, RoundingBound * (1 + t * t));
    EXPECT_NEAR(dk.first, k, RoundingBound * std::fabs(k));
    EXPECT_NEAR(dk.second, -(1 + k * k), RoundingBound * (1 + k * k));

    // A numeric field reads the same numbers.
    const std::string digits = DigitsOf(x);
    EXPECT_EQ(ValueOfText("sin(" + digits + ")"), s);
    EXPECT_EQ(ValueOfText("cos(" + digits + ")"), c);
    EXPECT_EQ(ValueOfText("tan(" + digits + ")"), t);
    EXPECT_EQ(ValueOfText("cot(" + digits + ")"), k);
  }
}

// An infinite or undefined argument leaves the reduction with no number,
// which the instructions take: the loop ends.
TEST(HugeTrigonometricArguments, NonFiniteArgumentsEndTheReduction) {
  for (const char* name : {"sin", "cos", "tan", "cot"}) {
    Trigonometric function(name);
    for (const double x : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
      EXPECT_TRUE(std::isnan(function.Value(x))) << name << " of " << x;
      function.WithDerivative(x);
      EXPECT_EQ(X87TagWord(), 0xFFFF) << name << " of " << x;
    }
  }
}

// One partial-remainder step modulo pi (TwoPi false) or 2 pi, the modulus as
// FLDPI gives it.
long double AfterOneRemainderStep(long double x, bool TwoPi) {
  long double r;
  if (TwoPi) {
    asm("fldpi\n\tfadd %%st, %%st\n\tfxch %%st(1)\n\tfprem\n\tfstp %%st(1)" : "=t"(r) : "0"(x));
  } else {
    asm("fldpi\n\tfxch %%st(1)\n\tfprem\n\tfstp %%st(1)" : "=t"(r) : "0"(x));
  }
  return r;
}

// The trigonometric instructions on an operand below 2^63.
long double Fsin(long double x) {
  long double r;
  asm("fsin" : "=t"(r) : "0"(x));
  return r;
}
long double Fcos(long double x) {
  long double r;
  asm("fcos" : "=t"(r) : "0"(x));
  return r;
}
void Fsincos(long double x, long double& Sine, long double& Cosine) {
  asm("fsincos" : "=t"(Cosine), "=u"(Sine) : "0"(x));
}
long double Fptan(long double x) {
  long double one, tangent;
  asm("fptan" : "=t"(one), "=u"(tangent) : "0"(x));
  return tangent;
}

// What every function gave when a single reduction step came before its
// instruction: the value code, then the derivative code's value and
// derivative along (1, 0), each from the remainder of one step.
struct SingleStep {
  double Value, ValueAlong, Derivative;
};

SingleStep SineOfOneStep(long double r) {
  long double s, c;
  Fsincos(r, s, c);
  return {static_cast<double>(Fsin(r)), static_cast<double>(s), static_cast<double>(c)};
}
SingleStep CosineOfOneStep(long double r) {
  long double s, c;
  Fsincos(r, s, c);
  return {static_cast<double>(Fcos(r)), static_cast<double>(c), static_cast<double>(-s)};
}
SingleStep TangentOfOneStep(long double r) {
  const long double t = Fptan(r);
  return {static_cast<double>(t), static_cast<double>(t), static_cast<double>(1 + t * t)};
}
SingleStep CotangentOfOneStep(long double r) {
  long double s, c;
  Fsincos(r, s, c);
  const long double k = 1 / Fptan(r);
  return {static_cast<double>(c / s), static_cast<double>(k), static_cast<double>(-(1 + k * k))};
}

// Where one reduction step already brings the argument below 2^63, and that
// is up to about 3e29, the result is exactly the one of that single step:
// going on reducing there would give other numbers.
TEST(HugeTrigonometricArguments, WhereOneReductionStepSufficesTheResultIsThatStepsResult) {
  const struct Case {
    const char* name;
    bool twoPi;
    SingleStep (*reference)(long double);
  } cases[] = {
      {"sin", true, SineOfOneStep},
      {"cos", true, CosineOfOneStep},
      {"tan", false, TangentOfOneStep},
      {"cot", false, CotangentOfOneStep},
  };
  constexpr int Arguments = 20000;
  constexpr long double InstructionLimit = 0x1p63L;
  for (const Case& c : cases) {
    Trigonometric function(c.name);
    std::mt19937 random(26);
    std::uniform_real_distribution<double> decimalExponent(0, 31);
    int compared = 0, comparedBeyond1e21 = 0, differing = 0;
    for (int n = 0; n < Arguments; ++n) {
      const double x = (n % 2 == 0 ? 1 : -1) * std::pow(10.0, decimalExponent(random));
      const long double r = AfterOneRemainderStep(x, c.twoPi);
      if (std::fabs(r) >= InstructionLimit) continue;
      const SingleStep expected = c.reference(r);
      const std::pair<double, double> along = function.WithDerivative(x);
      const bool same = function.Value(x) == expected.Value && along.first == expected.ValueAlong &&
                        along.second == expected.Derivative;
      if (!same && differing++ == 0) ADD_FAILURE() << c.name << " of " << x << " differs from one step's result";
      ++compared;
      if (std::fabs(x) > 1e21) ++comparedBeyond1e21;
    }
    EXPECT_EQ(differing, 0) << c.name;
    // Most of the sweep lies below 3e29, and much of it beyond 1e20, where
    // the single step is partial.
    EXPECT_GT(compared, Arguments * 9 / 10) << c.name;
    EXPECT_GT(comparedBeyond1e21, Arguments / 10) << c.name;
  }
}

}  // namespace
