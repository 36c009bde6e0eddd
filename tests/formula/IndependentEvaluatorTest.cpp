// Compiled values against muParser's values of the same expressions, written
// in its syntax.
#include <gtest/gtest.h>
#include <muParser.h>

#include <cmath>
#include <string>
#include <vector>

#include "OCFunctDDDoubleSafe.h"

namespace {

// Compiles each formula of a table with TOCFunctDDDoubleSafe and compares its values with those
// muParser gives for a hand-translated equivalent. Each row pairs the two spellings, and both are
// evaluated at the same points from SamplePoints. The translations write out products, aliases and
// grouping, so the expected value does not lean on the compiler's own reading of the text.
struct Equivalent {
  const char* Ours;
  const char* Theirs;
};

// Sample points inside every domain used below: 0.1 <= u, v <= 0.9.
std::vector<std::pair<double, double>> SamplePoints() {
  std::vector<std::pair<double, double>> points;
  // Gives 81 points. The shift of 0.013 i keeps u and v unequal, so u-v is never 0; v runs from
  // -0.017 (i = 9, j = 1) to 0.887 (i = 1, j = 9).
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 9; ++j) points.emplace_back(0.1 * i, 0.1 * j - 0.013 * i);
  return points;
}

TEST(IndependentEvaluator, CompiledValuesEqualMuParserValues) {
  const Equivalent table[] = {
      {"v(16 u^5 - 20 u^3 + 5 u)", "v*(16*u^5-20*u^3+5*u)"},
      {"v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)", "v*(128*u^8-256*u^6+160*u^4-32*u^2)"},
      {"cos(u)+sin(v)-sen(u v)", "cos(u)+sin(v)-sin(u*v)"},
      {"exp(u)*ln(v+1)/log(2+u)", "exp(u)*ln(v+1)/ln(2+u)"},
      {"sqr(u)+sqrt(v+1)", "u^2+sqrt(v+1)"},
      {"tan(u)+tg(v)+cot(u+0.5)+cotg(v+1)+cotan(u+v+0.1)", "tan(u)+tan(v)+1/tan(u+0.5)+1/tan(v+1)+1/tan(u+v+0.1)"},
      {"sinh(u)-sh(v)+cosh(u)*ch(v)+tanh(u)/th(v+2)", "sinh(u)-sinh(v)+cosh(u)*cosh(v)+tanh(u)/tanh(v+2)"},
      {"asin(u)+arcsin(v/2)+asen(u v)+arcsen(u-v)", "asin(u)+asin(v/2)+asin(u*v)+asin(u-v)"},
      {"acos(u)+arccos(v/2)+arcos(u v)", "acos(u)+acos(v/2)+acos(u*v)"},
      {"atan(u)+arctan(3v)+arctg(u-v)", "atan(u)+atan(3*v)+atan(u-v)"},
      {"abs(u-v)*abs(v-u)", "abs(u-v)*abs(v-u)"},
      {"acosh(1+u)+argch(2+v)+arccosh(1.5)+argcosh(3u+1)", "acosh(1+u)+acosh(2+v)+acosh(1.5)+acosh(3*u+1)"},
      {"atanh(u)+argth(v/2)+arctanh(u-v)+argtanh(0.3)", "atanh(u)+atanh(v/2)+atanh(u-v)+atanh(0.3)"},
      {"asinh(u)-arcsinh(v)+argsh(u-v)+argsinh(-3u)", "asinh(u)-asinh(v)+asinh(u-v)+asinh(-3*u)"},
      {"u^2.5+(u+1)^v+2^u", "u^2.5+(u+1)^v+2^u"},
      {"u^(-1)+u^(-3)+(u+v)^0", "1/u+u^(-3)+1"},
      {"2^3^2+u", "(2^3)^2+u"},
      {"-u^2+(-u)^2-u*v-u+v", "-(u^2)+(-u)^2-u*v-u+v"},
      {"u/v/2*3-1", "((u/v)/2)*3-1"},
      {"2u+3(v+1)+(u)(v)+(u)2+u 2+2 3+uv+u(v)", "2*u+3*(v+1)+u*v+u*2+u*2+6+u*v+u*v"},
      {"usin(v)+2pi+piu+PI", "u*sin(v)+2*_pi+_pi*u+_pi"},
      {"[u+{v}]*2**3+u\\v+1,5+2'5", "(u+v)*2^3+u/v+1.5+2.5"},
      {"exp(sin(u)*cos(v))^2/(1+sqr(ln(1+u)))", "(exp(sin(u)*cos(v)))^2/(1+(ln(1+u))^2)"},
  };
  for (const Equivalent& e : table) {
    TOCFunctDDDoubleSafe function;
    std::string message;
    function.Compile(e.Ours, "uv", message, "pqrs");
    ASSERT_EQ(message, "") << e.Ours;
    double u = 0, v = 0;
    mu::Parser parser;
    // DefineVar keeps the address, so assigning u and v in the loop below is enough for Eval to
    // see the new point without parsing again. Both variables must outlive the parser.
    parser.DefineVar("u", &u);
    parser.DefineVar("v", &v);
    parser.SetExpr(e.Theirs);
    for (const auto& [pu, pv] : SamplePoints()) {
      u = pu;
      v = pv;
      const double expected = parser.Eval();
      const double value = function.Evaluate(std::vector<double>{u, v});
      // The tolerance is absolute up to magnitude 1 and relative beyond it: an expected value of
      // 500 allows 5e-10.
      EXPECT_NEAR(value, expected, 1e-12 * std::max(1.0, std::fabs(expected)))
          << e.Ours << " at (" << u << ", " << v << ")";
    }
  }
}

}  // namespace
