// The compiled-function object: values, guards, parameters, states,
// EvaluateText and the memory it holds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "CommaLocale.h"
#include "ExecutableBlock.h"
#include "FloatingPointFaults.h"
#include "OCFunctDDDoubleSafe.h"
#include "WorkerPool.h"

namespace {

// Compiles formula texts and checks the numbers the compiled code returns, the fixed values it
// gives outside a function's domain, and the errors it reports. Most tests go through ValueOf and
// ExpectValues, with a fresh object for each value; the later ones keep one object through several
// compiles to check its states. Compile comes first, BuildDerivativeCode has to follow it before
// EvaluateWithDerivative runs, and that call takes the variables followed by one direction for
// each. The last tests cover EvaluateText, threads and memory.
constexpr double Pi = std::numbers::pi;

// Compiles Formula with variables "uv" and parameters "pqrs" and evaluates
// it at (u, v).
double ValueOf(const std::string& Formula, double u, double v = 0.0) {
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile(Formula, "uv", message, "pqrs");
  EXPECT_EQ(message, "") << Formula;
  // Evaluate throws after a failed compile, which would end the whole test. NaN fails the caller's
  // comparison instead, and the remaining cases of a table still run.
  if (!message.empty()) return std::nan("");
  return function.Evaluate(std::vector<double>{u, v});
}

struct ValueCase {
  const char* Formula;
  double U;
  double Expected;
};

void ExpectValues(const std::vector<ValueCase>& Cases) {
  for (const ValueCase& c : Cases) {
    const double value = ValueOf(c.Formula, c.U);
    // The tolerance is relative above 1 and absolute below: an expected 1e24 may be off by 1e10,
    // an expected 0.25 by 1e-14.
    EXPECT_NEAR(value, c.Expected, 1e-14 * std::max(1.0, std::fabs(c.Expected))) << c.Formula << " at u = " << c.U;
  }
}

// ln and log are both the natural logarithm. At -1e10 the plain form ln(u + sqrt(u^2 + 1)) of
// asinh would cancel to ln(0) even in x87 precision, as the 1 is lost beside 1e20.
TEST(Evaluate, EveryFunctionInsideItsDomain) {
  ExpectValues({
      {"cos(u)", 0.7, std::cos(0.7)},
      {"cos(u)", 20.0, std::cos(20.0)},
      {"sin(u)", -2.5, std::sin(-2.5)},
      {"sen(u)", 1.0, std::sin(1.0)},
      {"exp(u)", 1.5, std::exp(1.5)},
      {"exp(u)", 51.0, std::exp(51.0)},
      {"exp(u)", -51.0, std::exp(-51.0)},
      {"sqr(u)", -3.0, 9.0},
      {"sqrt(u)", 2.0, std::sqrt(2.0)},
      {"ln(u)", 3.0, std::log(3.0)},
      {"log(u)", 0.25, std::log(0.25)},
      {"tan(u)", 0.5, std::tan(0.5)},
      {"tg(u)", 4.0, std::tan(4.0)},
      {"sinh(u)", 1.2, std::sinh(1.2)},
      {"sh(u)", -0.3, std::sinh(-0.3)},
      {"cosh(u)", 1.2, std::cosh(1.2)},
      {"tanh(u)", 0.8, std::tanh(0.8)},
      {"th(u)", -2.0, std::tanh(-2.0)},
      {"asin(u)", 0.3, std::asin(0.3)},
      {"arcsen(u)", -0.9, std::asin(-0.9)},
      {"asin(u)", 1.0, Pi / 2},
      {"acos(u)", 0.3, std::acos(0.3)},
      {"arcos(u)", -1.0, Pi},
      {"atan(u)", 7.0, std::atan(7.0)},
      {"arctg(u)", -0.5, std::atan(-0.5)},
      {"abs(u)", -4.5, 4.5},
      {"cot(u)", 0.6, 1.0 / std::tan(0.6)},
      {"cotg(u)", -2.0, 1.0 / std::tan(-2.0)},
      {"acosh(u)", 2.5, std::acosh(2.5)},
      {"argch(u)", 1.0, 0.0},
      {"atanh(u)", 0.4, std::atanh(0.4)},
      {"argth(u)", -0.7, std::atanh(-0.7)},
      {"asinh(u)", 3.0, std::asinh(3.0)},
      {"asinh(u)", -1.0, -std::log(1 + std::sqrt(2.0))},
      {"asinh(u)", -1e10, std::asinh(-1e10)},
  });
}

// Division by 0 multiplies the numerator by 1e24, which is why -1/0 gives -1e24 and 0/0 gives 0.
// asin and acos treat an argument beyond 1 or -1 as that end of the range. sinh(100) inherits both
// limits of exp, 1e24 and 1e-24.
TEST(Evaluate, GuardsGiveFixedValuesOutsideTheDomain) {
  ExpectValues({
      {"1/u", 0.0, 1e24},
      {"-1/u", 0.0, -1e24},
      {"u/u", 0.0, 0.0},
      {"ln(u)", 0.0, -75.0},
      {"ln(u)", -1.0, -75.0},
      {"sqrt(u)", -1.0, 0.0},
      {"sqrt(u)", 0.0, 0.0},
      {"exp(u)", 100.0, 1e24},
      {"exp(u)", -100.0, 1e-24},
      {"asin(u)", 2.0, Pi / 2},
      {"asin(u)", -2.0, -Pi / 2},
      {"acos(u)", 2.0, 0.0},
      {"acos(u)", -2.0, Pi},
      {"atanh(u)", 1.0, 1e24},
      {"atanh(u)", -1.0, -1e24},
      {"atanh(u)", 3.0, 1e24},
      {"acosh(u)", 0.5, 0.0},
      {"cot(u)", 0.0, 1e24},
      {"sinh(u)", 100.0, (1e24 - 1e-24) / 2},
  });
}

// A general power is exp(exponent * ln(base)), so the guard of ln shows through: (-8)^(1/3) is
// exp(-75/3) = exp(-25), and 0^0.5 is exp(-37.5). The exponent 2.0 counts as an integer, so a
// negative base keeps its square. A space between numbers multiplies them, while a tab vanishes
// and joins the digits to 23.
TEST(Evaluate, PowersAndPrecedence) {
  ExpectValues({
      {"u^2", -2.0, 4.0},
      {"u^3", -2.0, -8.0},
      {"u^2.0", -3.0, 9.0},
      {"u^(-1)", 4.0, 0.25},
      {"u^0", 0.0, 1.0},
      {"u^0.5", 9.0, 3.0},
      {"u^2.5", 4.0, 32.0},
      {"(-8)^(1/3)", 0.0, std::exp(-25.0)},
      {"0^0.5", 0.0, std::exp(-37.5)},
      {"2^3^2", 0.0, 64.0},
      {"-u^2", 3.0, -9.0},
      {"(-u)^2", 3.0, 9.0},
      {"-u*2", 3.0, -6.0},
      {"-u+2", 3.0, -1.0},
      {"1.5^40", 0.0, std::pow(1.5, 40)},
      {"u**3", 2.0, 8.0},
      {"2pi", 0.0, 2 * Pi},
      {"u 2", 1.5, 3.0},
      {"2 3", 0.0, 6.0},
      {"2\t3", 0.0, 23.0},
  });
}

TEST(Evaluate, IntegerPowersAreExactProducts) {
  // 3^33 = 5559060566555523 is exactly representable; exp(33 ln 3) is not.
  EXPECT_EQ(ValueOf("u^33", 3.0), 5559060566555523.0);
  EXPECT_EQ(ValueOf("u^(-2)", 0.5), 4.0);
  // 2147483647 is 2^31 - 1. The bases 1 and -1 keep the result finite whatever the exponent, and
  // as the exponent is odd, -1 has to come back as -1.
  EXPECT_EQ(ValueOf("u^2147483647", 1.0), 1.0);
  EXPECT_EQ(ValueOf("u^(-2147483647)", -1.0), -1.0);
}

TEST(Evaluate, ParameterExponentsAreGeneralPowers) {
  // A parameter is no numeric constant, whatever its place among the names,
  // so its value counts at evaluation and not when compiling.
  const std::string parameters = "pqrs";
  for (std::size_t k = 0; k < parameters.size(); ++k) {
    TOCFunctDDDoubleSafe function;
    std::string message;
    function.Compile(std::string("u^") + parameters[k], "uv", message, parameters);
    ASSERT_EQ(message, "") << parameters[k];
    std::vector<double> values(parameters.size(), 0.0);
    values[k] = 2;
    function.SetParameters(values);
    // The power is worked out as exp(2 ln 3) and not as the product 3*3, so the result is compared
    // within a tolerance.
    EXPECT_NEAR(function.Evaluate(std::vector<double>{3, 0}), 9.0, 1e-12) << "u^" << parameters[k];
  }
}

TEST(Evaluate, BaseOfAnIntegerPowerEndsAtAnEarlierPower) {
  // u^v^2 is u^(v^2): the base of the integer power is v alone.
  struct Case {
    double u, v, expected;
  };
  // Each case tells the two readings apart: 2^(3^2) is 512 where (2^3)^2 would be 64, and
  // 2^((-1)^2) is 2 where (2^-1)^2 would be 0.25.
  const Case cases[] = {{2, 3, 512}, {2, -1, 2}, {0.5, 3, 0.001953125}};
  for (const Case& c : cases)
    EXPECT_NEAR(ValueOf("u^v^2", c.u, c.v), c.expected, 1e-12 * c.expected) << c.u << ", " << c.v;
}

TEST(Evaluate, NestedIntegerPowersOfLinearExpansionCompile) {
  // ((u)^2+v)^2+v ... : every level adds a few tokens to the expansion.
  std::string squares = "u";
  // From 0.5 with v = 0.1 the sequence x^2 + v settles near 0.1127, where each step shrinks an
  // earlier rounding error to about a quarter. 120 levels therefore still agree within 1e-15.
  double u = 0.5, v = 0.1, expected = u;
  for (int level = 0; level < 120; ++level) {
    squares = "(" + squares + ")^2+v";
    expected = expected * expected + v;
  }
  EXPECT_NEAR(ValueOf(squares, u, v), expected, 1e-15);

  // ((u)^3)^3 ... : the base is written twice at every level, 2^13 times in all.
  std::string cubes = "u";
  for (int level = 0; level < 13; ++level) cubes = "(" + cubes + ")^3";
  EXPECT_EQ(ValueOf(cubes, -1.0), -1.0);
  // The exponent is about 1.6 million, so the base has to lie very close to 1: the result is then
  // about exp(0.159), or 1.17.
  const double base = 1 + 1e-7;
  EXPECT_NEAR(ValueOf(cubes, base), std::pow(base, 1594323.0), 1e-9);  // 3^13
}

TEST(Evaluate, ExponentialExpansionIsRefusedWithAMessage) {
  // u^3^3^... doubles its expansion at every link.
  std::string chain = "u";
  // Forty doublings would mean about 10^12 copies of the base, so Compile has to give up long
  // before the expansion is written out.
  for (int link = 0; link < 40; ++link) chain += "^3";
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile(chain, "uv", message, "pqrs");
  EXPECT_EQ(message, "I cannot cope with so much constants.");
  EXPECT_THROW(function.Evaluate(std::vector<double>{1, 1}), std::logic_error);
}

TEST(Evaluate, ManyConstantsAndReferenceBytesThatLookLikeOperators) {
  // The 29th constant gets the reference byte of "#", later ones those of
  // "(", ")", "*", "+", "-", "/" and "^".
  std::string formula = "u";
  double expected = 2.0;
  // The 59 terms bring 118 different constants, enough to go well past the 29th. Their sum
  // consists of whole numbers that a double holds exactly, so the test can ask for equality.
  for (int i = 2; i <= 60; ++i) {
    formula += '+';
    formula += std::to_string(i);
    formula += '*';
    formula += std::to_string(i + 100);
    expected += double(i) * (i + 100);
  }
  EXPECT_EQ(ValueOf(formula, 2.0), expected);
}

TEST(Evaluate, MoreThanEightLiveValuesGiveTheSameNumberAsFewer) {
  // Twelve terms wait for the innermost sum, four more than the x87 has registers, while the flat
  // form adds up as it goes. The order of the additions differs, hence the relative tolerance.
  const char* deep = "u+(u*2+(u/3+(u-4+(sin(u)+(u^2+(cos(u)+(u+1+(exp(u)+(sqrt(u)+(ln(u)+u))))))))))";
  const char* flat = "u+u*2+u/3+u-4+sin(u)+u^2+cos(u)+u+1+exp(u)+sqrt(u)+ln(u)+u";
  for (double u : {0.3, 1.7, 5.0}) EXPECT_NEAR(ValueOf(deep, u), ValueOf(flat, u), 1e-12 * std::fabs(ValueOf(flat, u))) << u;
  // When the innermost exp runs, six values of u are waiting below its argument, so the functions
  // are called with a nearly full register stack. At -3 every argument stays far from the limits
  // of exp.
  EXPECT_NEAR(ValueOf("exp(u+exp(u+exp(u+exp(u+exp(u+exp(u+exp(u)))))))", -3.0),
              std::exp(-3 + std::exp(-3 + std::exp(-3 + std::exp(-3 + std::exp(-3 + std::exp(-3 + std::exp(-3))))))),
              1e-12);
}

TEST(Evaluate, VariablesAndParametersInOrder) {
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile("p*u", "uv", message, "pqrs");
  ASSERT_EQ(message, "");
  EXPECT_EQ(function.NamesUsed(), "PU");  // in order of resolution
  EXPECT_EQ(function.Evaluate(std::vector<double>{3, 4}), 0.0);  // parameters are 0 until set
  function.SetParameters(std::vector<double>{2, 0, 0, 0});
  EXPECT_EQ(function.Evaluate(std::vector<double>{3, 4}), 6.0);

  function.Compile("u", "uv", message, "pqrs");
  EXPECT_EQ(function.NamesUsed(), "U");
  EXPECT_EQ(function.Evaluate(std::vector<double>{3, 4}), 3.0);

  // The factors 1, 10, 100 and 1000 give each parameter its own decimal digit, so the result shows
  // which were set: 4321 after the first call, and 4365 once p and q become 5 and 6 while r and s
  // stay.
  function.Compile("p+10q+100r+1000s", "uv", message, "pqrs");
  function.SetParameters(std::vector<double>{1, 2, 3, 4});
  function.SetParameters(std::vector<double>{9, 9, 9, 9, 9});  // too many: refused entirely
  EXPECT_EQ(function.Evaluate(std::vector<double>{0, 0}), 4321.0);
  function.SetParameters(std::vector<double>{5, 6});  // two: p and q only
  EXPECT_EQ(function.Evaluate(std::vector<double>{0, 0}), 4365.0);
  function.SetParameters(std::vector<double>{});
  EXPECT_EQ(function.Evaluate(std::vector<double>{0, 0}), 4365.0);
}

TEST(Evaluate, ResultBeyondDoubleComesBackInfinite) {
  // The x87 registers have the range to hold 10^400; it turns infinite only when it is narrowed to
  // double. Evaluate returns that infinity without an error, whereas EvaluateText throws for the
  // same text.
  EXPECT_EQ(ValueOf("10^200*10^200", 0.0), HUGE_VAL);
}

TEST(CompiledFunction, StatesRefuseWhatTheyCannotRun) {
  TOCFunctDDDoubleSafe function;
  // u = 1, v = 2, then the direction (1, 0): the derivative of u*v along it is v, which is 2.
  const std::vector<double> values{1, 2, 1, 0};
  double value = 0, derivative = 0;
  EXPECT_THROW(function.Evaluate(values), std::logic_error);
  EXPECT_THROW(function.BuildDerivativeCode(), std::logic_error);

  std::string message;
  function.Compile("u*v", "uv", message, "pqrs");
  EXPECT_EQ(function.Evaluate(values), 2.0);
  EXPECT_THROW(function.EvaluateWithDerivative(values, value, derivative), std::logic_error);
  function.BuildDerivativeCode();
  function.EvaluateWithDerivative(values, value, derivative);
  EXPECT_EQ(derivative, 2.0);

  function.Compile("u+", "uv", message, "pqrs");  // failed: nothing runs
  EXPECT_NE(message, "");
  EXPECT_THROW(function.Evaluate(values), std::logic_error);
  EXPECT_THROW(function.EvaluateWithDerivative(values, value, derivative), std::logic_error);
  EXPECT_EQ(function.ValueCodeText(), "");

  function.Compile("u-v", "uv", message, "pqrs");  // compiled again: derivative code must be rebuilt
  EXPECT_EQ(function.Evaluate(values), -1.0);
  EXPECT_THROW(function.EvaluateWithDerivative(values, value, derivative), std::logic_error);
}

TEST(CompiledFunction, RefusesTooFewValues) {
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile("u*v", "uv", message, "pqrs");
  function.BuildDerivativeCode();
  double value = 0, derivative = 0;
  EXPECT_THROW(function.Evaluate(std::vector<double>{1}), std::invalid_argument);
  // Two variables need two values and two directions, so three numbers are one too few.
  // std::invalid_argument is itself a std::logic_error; naming the narrower type tells this
  // refusal from that of an object with no code to run.
  EXPECT_THROW(function.EvaluateWithDerivative(std::vector<double>{1, 2, 1}, value, derivative),
               std::invalid_argument);
}

struct ParameterPoint {
  double u, v;
};

// Value and both partial derivatives of each function at each point, as
// one thread evaluates them.
using Derivatives = std::vector<std::array<double, 3>>;

// Rows come out point by point, with the functions in order inside each point, so row k belongs to
// function k % functions.size(). Each row takes two runs, along (1, 0) and then (0, 1); the second
// run's value is discarded.
Derivatives DerivativesAt(std::vector<TOCFunctDDDoubleSafe>& functions, const std::vector<ParameterPoint>& points,
                          std::size_t first, std::size_t count) {
  Derivatives result;
  for (std::size_t k = first; k < first + count; ++k) {
    for (TOCFunctDDDoubleSafe& function : functions) {
      const ParameterPoint& p = points[k];
      std::array<double, 3> d;
      double unused;
      function.EvaluateWithDerivative(std::vector<double>{p.u, p.v, 1, 0}, d[0], d[1]);
      function.EvaluateWithDerivative(std::vector<double>{p.u, p.v, 0, 1}, unused, d[2]);
      result.push_back(d);
    }
  }
  return result;
}

// The derivative code writes its slots in a data block that each thread has
// a copy of: threads that run the same functions at once get, bit for bit,
// what one thread gets, also for more functions than a thread keeps copies
// of, and a worker thread sees the parameters set since its last run.
TEST(CompiledFunction, DerivativesRunOnSeveralThreadsAtOnce) {
  const char* formulas[] = {"p*u*v + sin(u)", "u^3*q - v", "exp(u*v)*p", "sqrt(u*u + v*v) + q*v",
                            "u/(1 + v*v)*p", "atan(u - q*v)"};
  std::vector<TOCFunctDDDoubleSafe> functions(std::size(formulas));
  for (std::size_t k = 0; k < functions.size(); ++k) {
    std::string message;
    functions[k].Compile(formulas[k], "uv", message, "pqrs");
    ASSERT_EQ(message, "") << formulas[k];
    functions[k].BuildDerivativeCode();
  }
  std::vector<ParameterPoint> points;
  for (int k = 0; k < 400; ++k) points.push_back({-1.3 + 0.0071 * k, 0.9 - 0.0043 * k});

  constexpr std::size_t Parts = 16;
  const std::size_t perPart = points.size() / Parts;
  WorkerPool pool(4);
  // The second pass runs the same functions with other parameters, so a copy of the data block
  // that a thread kept from the first pass would give wrong numbers if it were not refreshed.
  for (const std::vector<double>& parameters : {std::vector<double>{2, 3}, std::vector<double>{-5, 0.25}}) {
    SCOPED_TRACE(parameters[0]);
    for (TOCFunctDDDoubleSafe& function : functions) function.SetParameters(parameters);
    // The reference covers Parts * perPart points, here 16 * 25 = 400. If the number of points
    // stopped being a multiple of 16, both lists would still have the same length.
    const Derivatives alone = DerivativesAt(functions, points, 0, Parts * perPart);
    std::vector<Derivatives> parts(Parts);
    // Each task writes only its own element of parts, so the results need no lock, and joining
    // them by index gives the order of the run on one thread.
    pool.Run(Parts, [&](std::size_t k) { parts[k] = DerivativesAt(functions, points, k * perPart, perPart); });
    Derivatives shared;
    for (const Derivatives& part : parts) shared.insert(shared.end(), part.begin(), part.end());
    ASSERT_EQ(shared.size(), alone.size());
    for (std::size_t k = 0; k < alone.size(); ++k) {
      for (int d = 0; d < 3; ++d) EXPECT_EQ(shared[k][d], alone[k][d]) << formulas[k % functions.size()];
    }
  }
  // The copy of the function run last follows the parameters set since.
  functions.back().SetParameters(std::vector<double>{7, 1});
  double value, derivative;
  // With q = 1 the argument of atan is 0 and the derivative 1. The earlier q = 0.25 would make the
  // argument 0.75 and the derivative 1 / 1.5625 = 0.64.
  functions.back().EvaluateWithDerivative(std::vector<double>{1, 1, 1, 0}, value, derivative);
  EXPECT_EQ(derivative, 1.0);  // d/du atan(u - q v) where u = q v
}

struct TextCase {
  const char* Text;
  double Expected;
};

const TextCase ConstantTexts[] = {
    {"2*pi", 6.283185307179586}, {"sqrt(2)", std::sqrt(2.0)}, {"1/0", 1e24},
    {"0.5", 0.5},                {"pi/4", Pi / 4},            {"-1,5", -1.5},
    {"PI", Pi},                  {"12.375", 12.375},
};

void ExpectValuesOfConstantTexts() {
  for (const TextCase& c : ConstantTexts) {
    // No case expects -1, so a call that left value untouched would be noticed.
    double value = -1;
    EvaluateText(c.Text, value);
    EXPECT_DOUBLE_EQ(value, c.Expected) << c.Text;
  }
}

TEST(EvaluateText, ValuesOfConstantTexts) { ExpectValuesOfConstantTexts(); }

TEST(EvaluateText, ReadsNumbersAlikeUnderACommaLocale) {
  const CommaLocale comma;
  // Without a comma locale in force the test would only repeat the one above, so it stops here.
  ASSERT_TRUE(comma.InForce());
  ExpectValuesOfConstantTexts();
}

TEST(EvaluateText, FailuresCarryTheirMessage) {
  // The cases pair with messages by index, so a new one needs its message at the same place; their
  // Expected is not read. No variables are known here, which is why u and 2x are refused as
  // miswritten. A failure also has to set value to 0.
  const TextCase cases[] = {{"", 0}, {"1..2", 0}, {"u", 0}, {"2x", 0}, {"10^200*10^200", 0}, {"exp(80)^20", 0}};
  const char* messages[] = {"Perhaps you forgot to write something.",
                            "There is a miswritten number.",
                            "Some function or variable was miswritten.",
                            "Some function or variable was miswritten.",
                            "Floating point overflow",
                            "Floating point overflow"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    double value = -1;
    try {
      EvaluateText(cases[i].Text, value);
      ADD_FAILURE() << cases[i].Text << " gave " << value;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), messages[i]) << cases[i].Text;
      EXPECT_EQ(value, 0.0) << cases[i].Text;
    }
  }
}

TEST(EvaluateText, LeavesEveryFloatingPointExceptionMasked) {
  double value = 0;
  EXPECT_THROW(EvaluateText("10^200*10^200", value), FloatingPointFault);
  std::uint16_t x87Control = 0;
  std::uint32_t sseControl = 0;
  // The x87 unit and SSE each have a control register of their own, so both are read. A mask bit
  // left clear would make a later 1.0/0.0 elsewhere in the thread raise SIGFPE instead of giving
  // infinity.
  asm volatile("fnstcw %0" : "=m"(x87Control));
  asm volatile("stmxcsr %0" : "=m"(sseControl));
  EXPECT_EQ(x87Control & 0x3F, 0x3F);
  EXPECT_EQ(sseControl & 0x1F80, 0x1F80u);
}

// Resident memory of the process in pages.
long ResidentPages() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident;
}

TEST(CompiledFunction, RecompilingManyTimesHoldsNoMoreMemory) {
  constexpr int Compiles = 100'000;
  const std::size_t blocksBefore = ExecutableBlock::LiveCount();
  {
    TOCFunctDDDoubleSafe function;
    std::string message;
    // A thousand compiles before the baseline let the heap reach its working size, so that its
    // first growth is not counted as a leak.
    for (int i = 0; i < 1000; ++i) function.Compile("v(16 u^5 - 20 u^3 + 5 u)", "uv", message, "pqrs");
    const long residentBefore = ResidentPages();
    for (int i = 0; i < Compiles; ++i) {
      function.Compile(i % 2 ? "v(16 u^5 - 20 u^3 + 5 u)" : "sin(u)*cos(v)+p", "uv", message, "pqrs");
      if (i % 10 == 0) function.BuildDerivativeCode();
    }
    ASSERT_EQ(message, "");
    // The last pass, i = 99999, compiled without building derivative code. This call adds it, so
    // the object holds exactly two blocks, one for the value and one for the derivative.
    function.BuildDerivativeCode();
    EXPECT_EQ(ExecutableBlock::LiveCount(), blocksBefore + 2);
    EXPECT_LT(ResidentPages() - residentBefore, 64);  // noise, not growth: a leak would be ~100 000 pages
  }
  // The object went out of scope with the inner block, so both of its code blocks must have been
  // given back by now.
  EXPECT_EQ(ExecutableBlock::LiveCount(), blocksBefore);
}

}  // namespace
