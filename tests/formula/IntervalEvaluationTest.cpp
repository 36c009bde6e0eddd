// Interval jets of formulas held against the points of their boxes: every
// point's value and derivatives lie in the box's intervals. The points'
// jets come from the same rules in long double, and, independently, from
// the compiled codes: their value and first derivatives, and difference
// quotients of the first derivatives, which are means of the second
// derivatives over the box they span.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FormulaGenerator.h"
#include "IntervalEvaluation.h"
#include "OCFunctDDDoubleSafe.h"

using formula::TIntervalFormula;
using formula::TJetOf;

namespace {

// Rounding to nearest and the library's results as they are: intervals that
// look right and are too narrow.
struct TTightenedRounding : boost::numeric::interval_lib::rounded_transc_exact<
                                double, boost::numeric::interval_lib::rounded_arith_exact<double>> {};
using TTightInterval = interval::TIntervalOf<TTightenedRounding>;

template <class I>
std::array<I, 6> Components(const TJetOf<I>& j) {
  return {j.Value, j.U, j.V, j.UU, j.UV, j.VV};
}

struct TBox {
  double u0, u1, v0, v1;
};

// A box somewhere in [-2, 2]^2, of any width from none to 1.
TBox RandomBox(std::mt19937& random) {
  std::uniform_real_distribution<double> place(-2, 2), digits(-14, 0);
  const double u = place(random), v = place(random);
  const bool point = random() % 4 == 0;
  const double wu = point ? 0 : std::pow(10.0, digits(random)), wv = point ? 0 : std::pow(10.0, digits(random));
  return {u, u + wu, v, v + wv};
}

// Points of the box: its corners and random ones inside.
std::vector<std::array<double, 2>> PointsOf(const TBox& b, std::mt19937& random) {
  std::vector<std::array<double, 2>> points{{b.u0, b.v0}, {b.u1, b.v0}, {b.u0, b.v1}, {b.u1, b.v1}};
  std::uniform_real_distribution<double> s(0, 1);
  for (int k = 0; k < 6; ++k)
    points.push_back({std::fma(s(random), b.u1 - b.u0, b.u0), std::fma(s(random), b.v1 - b.v0, b.v0)});
  return points;
}

struct TCount {
  int Boxes = 0, Misses = 0;
};

// How many boxes of random formulas had a jet, and how many of them missed
// a point's jet computed by the same rules in long double.
template <class I, class Evaluate>
TCount CountMisses(Evaluate evaluate) {
  constexpr int FormulaCount = 400, BoxesPerFormula = 8;
  formula_test::FormulaGenerator generator(formula_test::Seed());
  std::mt19937 random(11);
  TCount count;
  for (int n = 0; n < FormulaCount; ++n) {
    TOCFunctDDDoubleSafe compiled;
    std::string message;
    compiled.Compile(generator.Next(), "uv", message, "pqrs");
    compiled.SetParameters(std::vector<double>{0.7, -1.3, 0.25, 1.9});
    const TIntervalFormula f(compiled);
    for (int k = 0; k < BoxesPerFormula; ++k) {
      const TBox b = RandomBox(random);
      const std::optional<TJetOf<I>> box = evaluate(f, I(b.u0, b.u1), I(b.v0, b.v1));
      if (!box) continue;
      ++count.Boxes;
      bool missed = false;
      for (const auto& [u, v] : PointsOf(b, random)) {
        const std::optional<TJetOf<long double>> point = f.EvaluateAs<long double>(u, v);
        if (!point) continue;
        const std::array<I, 6> ranges = Components(*box);
        const std::array<long double, 6> values = Components(*point);
        for (std::size_t c = 0; c < values.size(); ++c)
          missed = missed || !(values[c] >= ranges[c].lower() && values[c] <= ranges[c].upper());
      }
      count.Misses += missed;
    }
  }
  return count;
}

}  // namespace

TEST(IntervalEvaluation, BoxesOfRandomFormulasHoldTheJetsOfTheirPoints) {
  const TCount outward = CountMisses<interval::TInterval>(
      [](const TIntervalFormula& f, const interval::TInterval& u, const interval::TInterval& v) {
        return f.Evaluate(u, v);
      });
  EXPECT_GT(outward.Boxes, 1000);  // most boxes lie inside the formulas' domains
  EXPECT_EQ(outward.Misses, 0);

  // The same boxes without outward rounding miss points: the check sees
  // rounding.
  const TCount tightened = CountMisses<TTightInterval>(
      [](const TIntervalFormula& f, const TTightInterval& u, const TTightInterval& v) {
        return f.EvaluateAs(u, v);
      });
  EXPECT_GT(tightened.Misses, 0);
}

namespace {

// x lies in I, widened by Slack.
::testing::AssertionResult Inside(double x, const interval::TInterval& I, double Slack) {
  if (x >= I.lower() - Slack && x <= I.upper() + Slack) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << x << " outside [" << I.lower() << ", " << I.upper() << "] by more than "
                                       << Slack;
}

}  // namespace

// The rules against the compiled codes, which share none of them: at a
// point, the code's value and derivatives along u and v lie in the jet of
// the point (widened by what the code's own rounding may add); over a small
// box, the difference quotients of the code's first derivatives across it
// are means of second derivatives there, so they lie in the box's second
// derivatives.
TEST(IntervalEvaluation, JetsAgreeWithTheCompiledCodes) {
  const char* const formulas[] = {
      "sin(u*v) + cos(2u - v)", "exp(u/3) * ln(2 + v^2)", "sqrt(3 + u*v) / (2 + cos(u))", "tan(u/4) * cot(1 + v/5)",
      "sinh(u) + cosh(v) * tanh(u*v)", "asin(u/3) + acos(v/4) * atan(u + v)", "asinh(u*v) + acosh(3 + u) + atanh(v/3)",
      "abs(4 + u) * (u + v)^3 - (u - v)^(-2)", "(2 + u^2)^v",
  };
  const auto code = [](TOCFunctDDDoubleSafe& f, double u, double v, double du, double dv) {
    const double values[4] = {u, v, du, dv};
    double value = 0, derivative = 0;
    f.EvaluateWithDerivative(values, value, derivative);
    return std::array<double, 2>{value, derivative};
  };
  constexpr double h = 1e-5, Rounding = 1e-14;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> place(-1.5, 1.5);
  for (const char* text : formulas) {
    SCOPED_TRACE(text);
    TOCFunctDDDoubleSafe compiled;
    std::string message;
    compiled.Compile(text, "uv", message, "pqrs");
    ASSERT_EQ(message, "");
    compiled.BuildDerivativeCode();
    const TIntervalFormula f(compiled);
    for (int k = 0; k < 20; ++k) {
      const double u = place(random), v = place(random);
      const std::optional<formula::TIntervalJet> at = f.Evaluate(u, v);
      const std::optional<formula::TIntervalJet> box = f.Evaluate({u - h, u + h}, {v - h, v + h});
      ASSERT_TRUE(at && box);
      const auto [value, du] = code(compiled, u, v, 1, 0);
      const double dv = code(compiled, u, v, 0, 1)[1];
      EXPECT_TRUE(Inside(value, at->Value, Rounding * (1 + std::fabs(value))));
      EXPECT_TRUE(Inside(du, at->U, Rounding * (1 + std::fabs(du))));
      EXPECT_TRUE(Inside(dv, at->V, Rounding * (1 + std::fabs(dv))));
      // (f_u(u + h) - f_u(u - h)) / 2h and its kin; the codes' rounding
      // divided by 2h.
      const auto quotient = [&](double su, double sv, double du_, double dv_) {
        const double a = code(compiled, u + su * h, v + sv * h, du_, dv_)[1];
        const double b = code(compiled, u - su * h, v - sv * h, du_, dv_)[1];
        return std::array<double, 2>{(a - b) / (2 * h), Rounding * (1 + std::fabs(a) + std::fabs(b)) / (2 * h)};
      };
      const auto [uu, slackUU] = quotient(1, 0, 1, 0);
      const auto [uv, slackUV] = quotient(0, 1, 1, 0);
      const auto [vv, slackVV] = quotient(0, 1, 0, 1);
      EXPECT_TRUE(Inside(uu, box->UU, slackUU));
      EXPECT_TRUE(Inside(uv, box->UV, slackUV));
      EXPECT_TRUE(Inside(vv, box->VV, slackVV));
    }
  }
}
