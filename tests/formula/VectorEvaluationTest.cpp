// The vector road against the x87 code, point by point: the formulas of the
// examples and of the benchmarks, every function alone, and the language's
// edges (huge trigonometric arguments, tiny and huge exp, ln and powers,
// division by zero, roots and powers of negatives, overflow), each at a few
// thousand random points, on both instruction sets. Where both values are
// finite they agree within a few units in the last place; which points give
// a value that is not finite, and which fault each stretch of points raises,
// is exactly the same.
#include <emmintrin.h>
#include <gtest/gtest.h>
#include <sleef.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "FloatingPointFaults.h"
#include "OCFunctDDDoubleSafe.h"
#include "VectorEvaluation.h"

namespace {

// How the points of a case are drawn, u and v alike.
enum class TDraw {
  Uniform,     // in [Low, High]
  Magnitudes,  // +-10^e, e uniform in [Low, High]
  Integers,    // whole numbers in [Low, High]: hits 0 and u = v often
};

// Units in the last place of the largest value the formula takes at its
// points: the scale of its picture. Where a formula's terms cancel, the x87
// code's extended intermediates keep bits that double arithmetic loses, and
// the difference is a last bit of the terms, not of the small result.
constexpr double Ulps = 8;

struct TCase {
  const char* Formula;
  TDraw Draw;
  double Low, High;
  double Tolerance = Ulps;
};

// The examples' parameters: p = 2, q = 1 (torus), r and s small.
constexpr double Parameters[] = {2, 1, 0.5, 3};

const TCase Cases[] = {
    // The examples.
    {"(p + q cos(v)) cos(u)", TDraw::Uniform, -4, 4},
    {"(sqrt(2) cos(v)^2 cos(2u) + cos(u) sin(2v)) / (2 - sqrt(2) sin(3u) sin(2v))", TDraw::Uniform, -4, 4},
    {"3 cos(v)^2 / (2 - sqrt(2) sin(3u) sin(2v))", TDraw::Uniform, -4, 4},
    {"p cosh(v/p) cos(u)", TDraw::Uniform, -4, 4},
    // Terms up to 16 and 128 times the largest value cancel.
    {"v(16 u^5 - 20 u^3 + 5 u)", TDraw::Uniform, -1, 1, 16 * Ulps},
    {"v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)", TDraw::Uniform, -1, 1, 128 * Ulps},
    {"p (cos(v) + ln(tan(v/2))) + q u", TDraw::Uniform, 0.1, 12},
    {"u - u^3/3 + u v^2", TDraw::Uniform, -2, 2},
    {"(p + cos(u/2) sin(v) - sin(u/2) sin(2v)) cos(u)", TDraw::Uniform, 0, 7},
    {"(1 + v/2 cos(u/2)) cos(u)", TDraw::Uniform, 0, 7},
    {"sin(2u) cos(v)^2", TDraw::Uniform, -4, 4},
    // The benchmarks' transcendental formula.
    {"exp(sin(u)*cos(v))+sinh(u-v)*tan(u)+atan(u*v)-ln(2+cos(u))", TDraw::Uniform, -0.9, 0.95},
    // Every function, inside and beyond its domain.
    {"cos(u) + sin(v)", TDraw::Uniform, -100, 100},
    // Near a pole, where the x87 code's pi (rounded to 64 bits) moves the
    // pole of a reduced argument by 1e-19.
    {"tan(u) - cot(v)", TDraw::Uniform, -10, 10, 2 * Ulps},
    {"exp(u) - exp(-v)", TDraw::Uniform, -60, 60},
    {"sqr(u) + sqrt(v)", TDraw::Uniform, -3, 3},
    {"ln(u) + log(v)", TDraw::Uniform, -2, 5},
    {"sinh(u) + cosh(v)", TDraw::Uniform, -60, 60},
    {"tanh(u) * v", TDraw::Uniform, -30, 30},
    {"asin(u) + acos(v)", TDraw::Uniform, -1.5, 1.5},
    {"atan(u) + abs(v)", TDraw::Uniform, -50, 50},
    {"acosh(u) + atanh(v)", TDraw::Uniform, -3, 3},
    {"asinh(u) - asinh(v)", TDraw::Uniform, -1e3, 1e3},
    // Huge trigonometric arguments, where the x87 code repeats its reduction.
    {"sin(u) + cos(v)", TDraw::Magnitudes, 0, 30},
    {"tan(u) + cot(v)", TDraw::Magnitudes, 0, 25},
    // Tiny and huge exp, ln and powers.
    {"exp(u) + ln(v)", TDraw::Magnitudes, -300, 3},
    {"sinh(u) + cosh(v) + tanh(u v)", TDraw::Magnitudes, -300, 3},
    {"u^v", TDraw::Uniform, -40, 40},
    {"u^0.5 + v^1.5 + u^(-2) + (-v)^3", TDraw::Uniform, -3, 3},
    {"u^p + v^(1/3)", TDraw::Magnitudes, -200, 200},
    // Division by zero, 0 by 0.
    {"1/(u - v) + u/v", TDraw::Integers, -2, 2},
    {"cot(u) + ln(v) + sqrt(u v)", TDraw::Integers, -2, 2},
    // Overflow: at the end only, in between (finite for the x87 code's
    // extended range), and beyond even that range.
    {"u^400 + v", TDraw::Uniform, -10, 10},
    {"u^400 - v^400", TDraw::Integers, -10, 10},
    {"u^5000 - v^5000", TDraw::Integers, -10, 10},
    {"exp(u)^20 / exp(v)^20", TDraw::Uniform, -60, 60},
};

constexpr int PointsPerCase = 4000;
// The stretches of points whose faults are compared: one smaller than a
// block, so that a block that hid a fault shows in its own stretch, and all
// the points at once, many blocks and a part of one.
constexpr std::size_t Stretches[] = {16, PointsPerCase};
std::vector<double> Draw(const TCase& Case, std::mt19937_64& random) {
  std::uniform_real_distribution<double> real(Case.Low, Case.High);
  std::uniform_int_distribution<int> whole(static_cast<int>(Case.Low), static_cast<int>(Case.High));
  std::bernoulli_distribution negative(0.5);
  std::vector<double> values(PointsPerCase);
  for (double& x : values) {
    switch (Case.Draw) {
      case TDraw::Uniform: x = real(random); break;
      case TDraw::Magnitudes: x = (negative(random) ? -1 : 1) * std::pow(10.0, real(random)); break;
      case TDraw::Integers: x = whole(random); break;
    }
  }
  return values;
}

// The message of the faults raised since they were last cleared; empty when
// none.
std::string RaisedFault() {
  try {
    ThrowOnFloatingPointFault();
  } catch (const FloatingPointFault& fault) {
    return fault.what();
  }
  return {};
}

double Ulp(double x) { return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x); }

struct TComparison {
  double LargestUlps = 0;
  std::string Largest;  // where, and the two values
  std::string Disagreement;  // the first, empty when none
};

TComparison Compare(const TCase& Case, TEvaluationPath Path, std::size_t Stretch) {
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile(Case.Formula, "uv", message, "pqrs");
  EXPECT_EQ(message, "") << Case.Formula;
  function.SetParameters(Parameters);
  std::mt19937_64 random(20261218);
  const std::vector<double> u = Draw(Case, random), v = Draw(Case, random);

  struct TPair {
    double Expected, Vector;
    std::size_t Point;
  };
  std::vector<TPair> finite;
  TComparison result;
  const auto disagree = [&](const std::string& what) {
    if (result.Disagreement.empty()) result.Disagreement = what;
  };
  for (std::size_t first = 0; first < u.size(); first += Stretch) {
    const double* variables[] = {&u[first], &v[first]};
    std::vector<double> expected(Stretch), vector(Stretch);
    ClearFloatingPointFaults();
    EvaluateMany(function, variables, expected, TEvaluationPath::X87);
    const std::string expectedFault = RaisedFault();
    ClearFloatingPointFaults();
    EvaluateMany(function, variables, vector, Path);
    const std::string vectorFault = RaisedFault();
    const std::string at = " at u = " + std::to_string(u[first]) + ", v = " + std::to_string(v[first]);
    if (vectorFault != expectedFault) disagree("fault '" + vectorFault + "' for '" + expectedFault + "'" + at);
    for (std::size_t i = 0; i < Stretch; ++i) {
      if (std::isfinite(expected[i]) != std::isfinite(vector[i]) ||
          std::isnan(expected[i]) != std::isnan(vector[i])) {
        disagree("value " + std::to_string(vector[i]) + " for " + std::to_string(expected[i]) + at);
      } else if (std::isfinite(expected[i])) {
        finite.push_back({expected[i], vector[i], first + i});
      }
    }
  }
  ClearFloatingPointFaults();
  double scale = 0;
  for (const TPair& pair : finite) scale = std::max(scale, std::fabs(pair.Expected));
  for (const TPair& pair : finite) {
    const double ulps = std::fabs(pair.Vector - pair.Expected) / Ulp(scale);
    if (!(ulps > result.LargestUlps)) continue;
    result.LargestUlps = ulps;
    char where[160];
    std::snprintf(where, sizeof where, "at u = %.17g, v = %.17g: %.17g for %.17g", u[pair.Point], v[pair.Point],
                  pair.Vector, pair.Expected);
    result.Largest = where;
  }
  return result;
}

class VectorEvaluation : public testing::TestWithParam<TEvaluationPath> {};

TEST_P(VectorEvaluation, AgreesWithTheX87CodeOnValuesAndFaults) {
  if (GetParam() == TEvaluationPath::Avx2 && !ProcessorHasAvx2()) GTEST_SKIP() << "no AVX2 here";
  for (const TCase& c : Cases) {
    for (const std::size_t stretch : Stretches) {
      const TComparison comparison = Compare(c, GetParam(), stretch);
      EXPECT_EQ(comparison.Disagreement, "") << c.Formula << " by " << stretch;
      EXPECT_LE(comparison.LargestUlps, c.Tolerance) << c.Formula << " " << comparison.Largest;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(InstructionSets, VectorEvaluation,
                         testing::Values(TEvaluationPath::Sse2, TEvaluationPath::Avx2),
                         [](const auto& info) { return info.param == TEvaluationPath::Sse2 ? "Sse2" : "Avx2"; });

// A block with nothing to fault is the vector code's own, not the x87
// code's again: on SSE2 a sine is SLEEF's sine, bit for bit.
TEST(VectorEvaluationBlocks, WithoutFaultsAreSleefsValues) {
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile("sin(u)", "uv", message, "");
  ASSERT_EQ(message, "");
  std::vector<double> u(1000), v(1000), values(1000);
  for (std::size_t i = 0; i < u.size(); ++i) u[i] = -3 + 6.0 * static_cast<double>(i) / static_cast<double>(u.size());
  const double* variables[] = {u.data(), v.data()};
  EvaluateMany(function, variables, values, TEvaluationPath::Sse2);
  for (std::size_t i = 0; i < u.size(); i += 2) {
    double sleef[2];
    _mm_storeu_pd(sleef, Sleef_sind2_u10sse2(_mm_loadu_pd(&u[i])));
    EXPECT_EQ(values[i], sleef[0]) << u[i];
    EXPECT_EQ(values[i + 1], sleef[1]) << u[i + 1];
  }
}

}  // namespace
