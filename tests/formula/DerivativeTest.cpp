// Values with directional derivatives: agreement with finite differences of
// the value code, and the fixed results outside the domains.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "OCFunctDDDoubleSafe.h"

namespace {

// Each test compiles a formula through Compiled, which sets the parameters and builds the
// derivative code before any evaluation, then asks for the value and the slope along a direction
// in one call. Smooth points are held against central differences of the plain value code, so the
// two evaluations check each other. Points at or beyond the edge of a domain are held against
// tabulated numbers instead. The remaining tests cover large negative asinh arguments, sums with
// many pending operands, and parameters changed after the code was built.
constexpr double Pi = std::numbers::pi;

// Fixes p = 1.5, q = -0.5, r = 2 and s = 0.25 for every formula, which the expected numbers below
// rely on. A compile message is reported as a failure but does not stop the constructor.
struct Compiled {
  explicit Compiled(const std::string& Formula) {
    std::string message;
    Function.Compile(Formula, "uv", message, "pqrs");
    EXPECT_EQ(message, "") << Formula;
    Function.SetParameters(std::vector<double>{1.5, -0.5, 2.0, 0.25});
    Function.BuildDerivativeCode();
  }
  double Value(double u, double v) { return Function.Evaluate(std::vector<double>{u, v}); }
  // The input holds the point first and the direction after it, both in the order of the variable
  // names "uv".
  void WithDerivative(double u, double v, double du, double dv, double& value, double& derivative) {
    Function.EvaluateWithDerivative(std::vector<double>{u, v, du, dv}, value, derivative);
  }
  TOCFunctDDDoubleSafe Function;
};

struct Point {
  double U, V;
};

struct SmoothCase {
  const char* Formula;
  std::vector<Point> Points;
};

// Central difference of the value code along (du, dv).
double FiniteDifference(Compiled& f, Point p, double du, double dv) {
  // The step grows with the larger coordinate so that it does not drown in the rounding of the
  // point: (100, 3) gives h = 1e-4, while (0.4, 0) keeps the minimum of 1e-6.
  const double h = 1e-6 * std::max(1.0, std::max(std::fabs(p.U), std::fabs(p.V)));
  return (f.Value(p.U + h * du, p.V + h * dv) - f.Value(p.U - h * du, p.V - h * dv)) / (2 * h);
}

TEST(EvaluateWithDerivative, AgreesWithFiniteDifferencesForEveryOperatorAndFunction) {
  const SmoothCase cases[] = {
      {"u+v", {{1, 2}}},
      {"u-3v", {{1, 2}}},
      {"u*v", {{1.5, -2}}},
      {"u/v", {{1.5, -2}, {0.3, 0.7}}},
      {"-u*v^2", {{1.5, -2}}},
      {"p*u+q*v+r-s", {{0.5, 0.5}}},
      {"2pi*u", {{0.4, 0}}},
      {"cos(u*v)", {{0.7, 1.3}, {3, 4}}},
      {"sin(u+v)", {{0.7, 1.3}, {-5, 1}}},
      {"exp(u-v)", {{0.7, 1.3}, {20, -10}}},
      {"sqr(u*v)", {{0.7, -1.3}}},
      {"sqrt(u*v)", {{0.7, 1.3}, {100, 3}}},
      {"ln(u*v)", {{0.7, 1.3}, {0.05, 2}}},
      {"tan(u)", {{0.7, 0}, {-1.2, 0}, {4, 0}}},
      {"sinh(u-v)", {{0.7, 1.3}, {4, -2}}},
      {"cosh(u-v)", {{0.7, 1.3}, {4, -2}}},
      {"tanh(u*v)", {{0.7, 1.3}, {-0.4, 2}}},
      {"asin(u*v)", {{0.3, 0.5}, {-0.9, 1}}},
      {"acos(u*v)", {{0.3, 0.5}, {-0.9, 1}}},
      {"atan(u*v)", {{0.3, 0.5}, {-7, 2}}},
      {"abs(u-v)", {{0.3, 0.5}, {2, -1}}},
      {"cot(u)", {{0.7, 0}, {-2, 0}, {4, 0}}},
      {"acosh(u+v)", {{0.7, 1.3}, {5, 1}}},
      {"atanh(u*v)", {{0.3, 0.5}, {-0.9, 1}}},
      {"asinh(u*v)", {{0.3, 0.5}, {-7, 2}, {-300, 3}}},
      {"u^v", {{1.7, 2.5}}},
      {"u^3/v^(-2)", {{1.7, 0.5}}},
      {"(1+u^2)^0.5*ln(2+v)", {{1.7, 0.5}}},
  };
  // The axis directions give the two partial derivatives, and the third mixes them with opposite
  // signs. For u*v at (1.5, -2) the partials are -2 and 1.5, so the mixed slope is -1.2 - 1.2 =
  // -2.4.
  const Point directions[] = {{1, 0}, {0, 1}, {0.6, -0.8}};
  for (const SmoothCase& c : cases) {
    Compiled f(c.Formula);
    for (const Point& p : c.Points) {
      for (const Point& d : directions) {
        double value = 0, derivative = 0;
        f.WithDerivative(p.U, p.V, d.U, d.V, value, derivative);
        EXPECT_NEAR(value, f.Value(p.U, p.V), 1e-15 * std::fabs(value)) << c.Formula;
        const double expected = FiniteDifference(f, p, d.U, d.V);
        // The tolerance is absolute for slopes up to 1 and relative above, as exp(u-v) at (20,
        // -10) has slopes near 1e13.
        EXPECT_NEAR(derivative, expected, 1e-6 * std::max(1.0, std::fabs(expected)))
            << c.Formula << " at (" << p.U << ", " << p.V << ") along (" << d.U << ", " << d.V << ")";
      }
    }
  }
}

// The expected numbers are written out because a central difference at an edge, such as sqrt(u) at
// 0, would step outside the domain.
struct FixedCase {
  const char* Formula;
  double U, V, Du, Dv;
  double Value, Derivative;
};

// Most edge cases pair a substitute value with slope 0, but exp keeps value times du at its
// limits: at 100 with du = 2 it gives 1e24 and 2e24. At zero, abs takes the slope of its positive
// side, so the result has the sign of du.
TEST(EvaluateWithDerivative, OutsideTheDomainGivesTheFixedValues) {
  const FixedCase cases[] = {
      {"u/v", 1, 0, 1, 0, 1e24, 0},
      {"u/v", 1, 0, 0, 1, 1e24, 0},
      {"sqrt(u)", 0, 0, 1, 0, 0, 0},
      {"sqrt(u)", 4, 0, 1, 0, 2, 0.25},
      {"ln(u)", -1, 0, 1, 0, -75, 0},
      {"asin(u)", 1, 0, 1, 0, Pi / 2, 0},
      {"asin(u)", -3, 0, 1, 0, -Pi / 2, 0},
      {"asin(u)", 0.5, 0, 1, 0, std::asin(0.5), 1 / std::sqrt(0.75)},
      {"acos(u)", 2, 0, 1, 0, 0, 0},
      {"acos(u)", -2, 0, 1, 0, Pi, 0},
      {"abs(u)", 0, 0, 0.7, 0, 0, 0.7},
      {"abs(u)", 0, 0, -0.7, 0, 0, -0.7},
      {"cot(u)", 0, 0, 1, 0, 0, 0},
      {"atanh(u)", 1, 0, 1, 0, 1e24, 0},
      {"atanh(u)", -3, 0, 1, 0, -1e24, 0},
      {"acosh(u)", 0.5, 0, 1, 0, 0, 0},
      {"acosh(u)", 1, 0, 1, 0, 0, 0},
      {"exp(u)", 100, 0, 2, 0, 1e24, 2e24},
      {"exp(u)", -100, 0, 1, 0, 1e-24, 1e-24},
      {"p*u", 3, 4, 1, 0, 4.5, 1.5},
      {"7+pi+q", 3, 4, 1, 1, 6.5 + Pi, 0},
  };
  for (const FixedCase& c : cases) {
    Compiled f(c.Formula);
    double value = 0, derivative = 0;
    f.WithDerivative(c.U, c.V, c.Du, c.Dv, value, derivative);
    EXPECT_NEAR(value, c.Value, 1e-15 * std::max(1.0, std::fabs(c.Value))) << c.Formula << " at " << c.U;
    EXPECT_NEAR(derivative, c.Derivative, 1e-14 * std::max(1.0, std::fabs(c.Derivative)))
        << c.Formula << " at " << c.U;
  }
}

TEST(EvaluateWithDerivative, InverseHyperbolicSineOfLargeNegativeArgumentsDoesNotFault) {
  Compiled f("asinh(u)");
  for (double u : {-3e9, -1e12, -1e150}) {
    // Floating-point flags are sticky, so they are cleared for each argument. Inexact is left out
    // of the check below because ordinary rounding raises it.
    std::feclearexcept(FE_ALL_EXCEPT);
    double value = 0, derivative = 0;
    f.WithDerivative(u, 0, 1, 0, value, derivative);
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0) << u;
    EXPECT_NEAR(value, std::asinh(u), 1e-15 * std::fabs(value)) << u;
    // The slope is about 1/|u|, so the tolerance shrinks with it and stays relative. Even at
    // -1e150 the square is 1e300, still within double.
    EXPECT_NEAR(derivative, 1 / std::sqrt(u * u + 1), 1e-15 / std::fabs(u)) << u;
    EXPECT_EQ(value, f.Value(u, 0)) << u;
  }
}

TEST(EvaluateWithDerivative, MoreThanEightLiveValuesGiveTheSameAsFewer) {
  // Each open parenthesis leaves its left operand waiting: twelve are pending when atan(v) is
  // reached, more than the eight x87 registers hold. The flat form adds the same terms from the
  // left, so the results may differ by rounding only.
  Compiled deep("u*(v+(u*2+(v/3+(u-4+(sin(u)+(v^2+(cos(v)+(u*v+(exp(u)+(sqrt(v)+(ln(u)+atan(v))))))))))))");
  Compiled flat("u*(v+u*2+v/3+u-4+sin(u)+v^2+cos(v)+u*v+exp(u)+sqrt(v)+ln(u)+atan(v))");
  for (const Point& p : {Point{0.3, 1.1}, Point{2.5, 0.2}}) {
    double deepValue = 0, deepDerivative = 0, flatValue = 0, flatDerivative = 0;
    deep.WithDerivative(p.U, p.V, 0.6, 0.8, deepValue, deepDerivative);
    flat.WithDerivative(p.U, p.V, 0.6, 0.8, flatValue, flatDerivative);
    EXPECT_NEAR(deepValue, flatValue, 1e-13 * std::fabs(flatValue));
    EXPECT_NEAR(deepDerivative, flatDerivative, 1e-13 * std::fabs(flatDerivative));
  }
}

TEST(EvaluateWithDerivative, SetParametersKeepsTheDerivativeCodeValid) {
  Compiled f("p*u*u");
  double value = 0, derivative = 0;
  f.WithDerivative(3, 0, 1, 0, value, derivative);
  EXPECT_EQ(derivative, 2 * 1.5 * 3);
  // The derivative code is not built again, so it must pick up the new p by itself. The results go
  // from slope 9 to p*u*u = -18 and 2*p*u = -12, all exact in double, hence the exact comparisons.
  f.Function.SetParameters(std::vector<double>{-2});
  f.WithDerivative(3, 0, 1, 0, value, derivative);
  EXPECT_EQ(value, -18.0);
  EXPECT_EQ(derivative, -12.0);
}

}  // namespace
