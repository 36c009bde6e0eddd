// Thousands of random formulas against a reference evaluation of their
// postfix text, and hostile texts that must end in a message or a value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "FormulaGenerator.h"
#include "FormulaLanguage.h"
#include "FormulaTestSupport.h"
#include "FormulaSyntax.h"
#include "FormulaText.h"
#include "OCFunctDDDoubleSafe.h"

using namespace formula;
using formula_test::FormulaGenerator;
using formula_test::Seed;
using formula_test::X87TagWord;

namespace {

// Compiles random formulas and compares their values with a long double interpretation of the same
// postfix text, then feeds the compiler malformed and huge texts. PostfixOf runs the language's
// own stages to get the postfix text, and EvaluatePostfix walks it on a stack of Approx, where
// ApplyOperator and ApplyFunction carry an error bound next to each value. Where that bound cannot
// settle which branch the compiled code took, Undecidable is thrown and the point is skipped. The
// hostile tests need no reference: they check messages, agreement of the two codes, or values
// known in advance.
constexpr long double Big = 1e24L;
// These replace exponentials past the guard, and Big also stands in for the reciprocal of zero: 3
// / 0 gives 3e24 and 0 / 0 gives 0.
constexpr long double Tiny = 1e-24L;
constexpr long double Eps = 1.1e-19L;      // x87 double-extended rounding
constexpr long double LibEps = 2e-18L;     // libm long double functions against the x87 ones
// Values spilled to memory are stored as doubles, and the value and the
// derivative code spill at different places: any value may carry a double
// rounding.
constexpr long double SpillEps = 1.2e-16L;

// A value of the reference evaluation with a bound on how far the compiled
// code may differ from it.
struct Approx {
  long double Value;
  long double Error;
};

// The reference cannot say which side of a guard the compiled code took.
struct Undecidable {};

// An Error of 0 means the operand is exact, so even a Distance of 0 is decidable and the branch
// can be trusted. Otherwise the guard must be more than four error bounds away: with Error 1e-19,
// a Distance of 3e-19 throws and 5e-19 passes.
void RequireDecidable(long double Distance, long double Error) {
  if (Error > 0 && std::fabs(Distance) <= 4 * Error) throw Undecidable{};
}

// Computes e^x as 2^y and cuts off at |y| = 75, which is |x| near 52. The result jumps there, from
// about 3.8e22 to Big, so callers check their distance from the guard first. For x = 60, y is
// about 86.6 and the result is Big.
long double ExpClamped(long double x) {
  const long double y = x * std::numbers::log2e_v<long double>;
  if (std::fabs(y) > 75) return y > 0 ? Big : Tiny;
  return std::exp2(y);
}

Approx ApplyFunction(char Code, Approx a) {
  const long double x = a.Value;
  long double e = a.Error;
  if (Code == 'A' || Code == 'B' || Code == 'G' || Code == 'O') {
    // Far from 0 the reductions modulo pi of fprem and of libm drift apart.
    if (std::fabs(x) > 1e4L) throw Undecidable{};
    e += (std::fabs(x) + 1) * 4 * Eps;              // pi of 64 bits against the true pi
  }
  // Slopes bound the error only while the argument is known well.
  if (e > 1e-3L * std::max(1.0L, std::fabs(x))) throw Undecidable{};
  auto result = [&](long double value, long double slope) {
    // An exact argument contributes nothing even where the slope is infinite, as for the arcsine
    // at exactly 1; multiplying would give infinity times 0, a NaN.
    const long double propagated = e > 0 ? std::fabs(slope) * e : 0;
    if (!std::isfinite(propagated)) throw Undecidable{};
    // The propagated argument error is joined by the function's own rounding, in proportion to the
    // value.
    return Approx{value, propagated + std::fabs(value) * (LibEps + SpillEps)};
  };
  switch (Code) {
    case 'A': return result(std::cos(x), std::sin(x));
    case 'B': return result(std::sin(x), std::cos(x));
    case 'C': {
      // The guard is tested on x times log2(e), about 1.443, so the error of x is scaled by 1.5 to
      // stay an upper bound.
      RequireDecidable(std::fabs(x * std::numbers::log2e_v<long double>) - 75, e * 1.5L);
      const long double v = ExpClamped(x);
      // Past the guard the result is a constant, so an error in the argument no longer moves it
      // and the slope is 0.
      return result(v, std::fabs(x * std::numbers::log2e_v<long double>) > 75 ? 0 : v);
    }
    case 'D': return result(x * x, 2 * x);
    // Arguments at or below 0 give the constant 0 here and -75 for the logarithm in the next case,
    // both with slope 0.
    case 'E': RequireDecidable(x, e); return x > 0 ? result(std::sqrt(x), 0.5L / std::sqrt(x)) : result(0, 0);
    case 'F': RequireDecidable(x, e); return x > 0 ? result(std::log(x), 1 / x) : result(-75, 0);
    case 'G': { const long double t = std::tan(x); return result(t, 1 + t * t); }
    case 'H':
    case 'I': {
      RequireDecidable(std::fabs(x * std::numbers::log2e_v<long double>) - 75, e * 1.5L);
      const long double v = ExpClamped(x);
      // Both come from the clamped exponential, so x = 60 gives about 5e23 for either, not the
      // true hyperbolic value.
      const long double sinh = (v - 1 / v) / 2, cosh = (v + 1 / v) / 2;
      return Code == 'H' ? result(sinh, cosh) : result(cosh, sinh);
    }
    case 'J': {
      RequireDecidable(std::fabs(x * std::numbers::log2e_v<long double>) - 75, e * 1.5L);
      const long double v = ExpClamped(x), t = (v * v - 1) / (v * v + 1);
      return result(t, 1 - t * t);
    }
    case 'K':
      // Beyond -1 and 1 the inverse sine and cosine hold the value they have at the nearer end, so
      // the distance to be decided is that of |x| from 1.
      RequireDecidable(std::fabs(x) - 1, e);
      if (std::fabs(x) <= 1) return result(std::asin(x), 1 / std::sqrt(1 - x * x));
      return result(x > 1 ? std::numbers::pi_v<long double> / 2 : -std::numbers::pi_v<long double> / 2, 0);
    case 'L':
      RequireDecidable(std::fabs(x) - 1, e);
      if (std::fabs(x) <= 1) return result(std::acos(x), 1 / std::sqrt(1 - x * x));
      return result(x > 1 ? 0 : std::numbers::pi_v<long double>, 0);
    case 'M': return result(std::atan(x), 1 / (1 + x * x));
    case 'N': return result(std::fabs(x), 1);
    case 'O': {
      const long double s = std::sin(x), c = std::cos(x);
      RequireDecidable(s, e);
      // Only an exact zero sine gets here, since an uncertain one has already thrown. The
      // cotangent of 0 then becomes Big.
      if (s == 0) return result(c * Big, 0);
      return result(c / s, 1 + (c / s) * (c / s));
    }
    case 'P':
      RequireDecidable(x - 1, e);
      // At exactly 1 the slope is set to 0, because the formula for it would divide by zero.
      // Arguments below 1 give 0.
      if (x >= 1) return result(std::log(x + std::sqrt(x * x - 1)), x > 1 ? 1 / std::sqrt(x * x - 1) : 0);
      return result(0, 0);
    case 'Q':
      RequireDecidable(std::fabs(x) - 1, e);
      // The comparison is strict because the quotient has no finite value at 1 or -1; from there
      // outwards the result is Big with the sign of x.
      if (std::fabs(x) < 1) return result(std::log((1 + x) / (1 - x)) / 2, 1 / (1 - x * x));
      return result(x >= 1 ? Big : -Big, 0);
    case 'R': {
      // The logarithm is taken for |x| and the sign restored afterwards: for x = -1e10, x + sqrt(x
      // * x + 1) would cancel nearly all its digits.
      const long double v = std::log(std::fabs(x) + std::sqrt(x * x + 1));
      return result(x < 0 ? -v : v, 1 / std::sqrt(x * x + 1));
    }
  }
  // A code without a case must fail the test; throwing Undecidable would hide it among the skipped
  // points.
  ADD_FAILURE() << "unknown function code " << Code;
  return a;
}

Approx ApplyOperator(char Operator, Approx l, Approx r) {
  long double v = 0, e = 0;
  switch (Operator) {
    case '+': v = l.Value + r.Value; e = l.Error + r.Error; break;
    case '-': v = l.Value - r.Value; e = l.Error + r.Error; break;
    case '*':
      v = l.Value * r.Value;
      // The full bound on a product of two uncertain factors, with the term where both errors
      // multiply.
      e = std::fabs(l.Value) * r.Error + std::fabs(r.Value) * l.Error + l.Error * r.Error;
      break;
    case '/':
      RequireDecidable(r.Value, r.Error);
      // RequireDecidable lets a zero divisor through only when its error is 0, so this branch is
      // the exact one.
      if (r.Value == 0) return {l.Value * Big, l.Error * Big};
      v = l.Value / r.Value;
      // An error in the divisor counts in proportion to the quotient: 6 / 3 with both errors 0.03
      // gives (0.03 + 2 * 0.03) / 3 = 0.03.
      e = (l.Error + std::fabs(v) * r.Error) / std::fabs(r.Value);
      break;
  }
  return {v, e + std::fabs(v) * SpillEps};
}

// Runs the postfix text on a stack of long doubles, with the guards of the
// generated code.
Approx EvaluatePostfix(const std::string& Postfix, const std::vector<double>& Table, int Nv,
                       const std::vector<double>& Variables) {
  std::vector<Approx> stack;
  for (std::size_t i = 0; i < Postfix.size(); ++i) {
    const char c = Postfix[i];
    if (c == OneToken) {
      stack.push_back({1, 0});
    } else if (c == PiToken) {
      stack.push_back({std::numbers::pi_v<long double>, Eps});
    } else if (IsReferenceLead(c)) {
      // A reference takes two bytes, the lead and an index counted from 1, so i moves past the
      // second one here. With Nv = 2, index 1 is Variables[0] and index 3 is Table[1], the first
      // parameter; Table[0] is never read. The cast keeps indices above 127 from turning negative.
      const int k = static_cast<unsigned char>(Postfix[++i]);
      stack.push_back({k <= Nv ? Variables[k - 1] : Table[k - Nv], 0});
    } else if (c == NegationToken) {
      stack.back().Value = -stack.back().Value;
    } else if (IsBinaryOperator(c)) {
      // The right operand was pushed last, so it comes off first; the order matters for '-' and
      // '/'.
      const Approx right = stack.back();
      stack.pop_back();
      stack.back() = ApplyOperator(c, stack.back(), right);
    } else {
      stack.back() = ApplyFunction(c, stack.back());
    }
    // Such values fit a long double but come close to the limit of the doubles the compiled code
    // spills to, where the two could part ways.
    if (!std::isfinite(stack.back().Value) || std::fabs(stack.back().Value) > 1e300L) throw Undecidable{};
  }
  EXPECT_EQ(stack.size(), 1u);
  return stack.back();
}

// The postfix text and constants table the compiler builds for Formula.
bool PostfixOf(const std::string& Formula, std::string& Postfix, std::vector<double>& Table) {
  std::string namesUsed, normalised, tokens;
  Table.assign(12, 0.0);
  LexContext context{"UVPQRS", 2, 4, &Table, 4, &namesUsed};
  // Each stage reads what the one before it wrote, so the order is fixed and the first failure
  // ends the chain.
  if (NormaliseFormula(Formula, normalised) != Success || LexFormula(normalised, context, tokens) != Success ||
      CheckSyntax(tokens) != Success)
    return false;
  const std::optional<std::string> expanded = ExpandIntegerPowers(tokens, Table, 2, 4);
  if (!expanded) return false;
  Postfix = ToPostfix(*expanded);
  return true;
}

TEST(RandomFormulas, AgreeWithAReferenceEvaluationOfTheirPostfixText) {
  constexpr int FormulaCount = 3000;
  constexpr int PointsPerFormula = 4;
  FormulaGenerator generator(Seed());
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-2.0, 2.0);
  int compared = 0, spilling = 0;
  for (int n = 0; n < FormulaCount; ++n) {
    const std::string formula = generator.Next();
    TOCFunctDDDoubleSafe function;
    std::string message;
    function.Compile(formula, "uv", message, "pqrs");
    ASSERT_EQ(message, "") << formula;
    const std::vector<double> parameters{coordinate(random), coordinate(random), coordinate(random),
                                         coordinate(random)};
    function.SetParameters(parameters);
    function.BuildDerivativeCode();
    std::string postfix;
    std::vector<double> table;
    ASSERT_TRUE(PostfixOf(formula, postfix, table)) << formula;
    // Slots 1 to 4 hold p, q, r and s. This must follow PostfixOf, which resets the whole table.
    std::copy(parameters.begin(), parameters.end(), table.begin() + 1);
    // The x87 stack has eight registers, so a deeper formula has to keep some values in memory.
    if (MaxPostfixDepth(postfix) > 8) ++spilling;
    for (int k = 0; k < PointsPerFormula; ++k) {
      const std::vector<double> point{coordinate(random), coordinate(random)};
      const double value = function.Evaluate(point);
      // All ones in the tag word mean eight empty registers. A value left behind would take a
      // register from every later x87 computation.
      ASSERT_EQ(X87TagWord(), 0xFFFF) << formula;
      double valueAlong = 0, derivative = 0;
      function.EvaluateWithDerivative(std::vector<double>{point[0], point[1], 0.6, 0.8}, valueAlong, derivative);
      ASSERT_EQ(X87TagWord(), 0xFFFF) << formula;
      try {
        const Approx reference = EvaluatePostfix(postfix, table, 2, point);
        // A wrong spill, reload or template gives a different number, not
        // a difference in the last digits.
        const long double tolerance = 16 * reference.Error + std::fabs(reference.Value) * 1e-12L + 1e-300L;
        ASSERT_LE(std::fabs(value - reference.Value), tolerance)
            << formula << " at (" << point[0] << ", " << point[1] << "): " << value << " against "
            << static_cast<double>(reference.Value);
        ASSERT_LE(std::fabs(valueAlong - reference.Value), tolerance) << formula;
        // Reached only when both values passed; the check after the loops wants more than 9600 of
        // the 12000 points to get here.
        ++compared;
      } catch (const Undecidable&) {
      }
    }
  }
  // Most points are decidable, and many formulas hold more than eight
  // values at once.
  EXPECT_GT(compared, FormulaCount * PointsPerFormula * 8 / 10);
  EXPECT_GT(spilling, FormulaCount / 10);
}

const std::set<std::string>& KnownMessages() {
  static const std::set<std::string> messages = [] {
    std::set<std::string> all;
    // The set has to contain the empty message of a successful compilation too, because
    // ExpectMessageOrValue looks the message up before it tests for emptiness.
    for (int code : {0, 1, 2, 3, 4, 5, 6, 9, 11, 12}) all.insert(MessageText(code));
    return all;
  }();
  return messages;
}

// Compiles Text and, when it compiles, evaluates it: either way the
// outcome must be one of the compiler's messages or a number.
void ExpectMessageOrValue(const std::string& Text) {
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile(Text, "uv", message, "pqrs");
  ASSERT_TRUE(KnownMessages().count(message)) << message;
  if (!message.empty()) return;
  function.BuildDerivativeCode();
  const double value = function.Evaluate(std::vector<double>{0.5, -0.25});
  double valueAlong = 0, derivative = 0;
  function.EvaluateWithDerivative(std::vector<double>{0.5, -0.25, 1, 0}, valueAlong, derivative);
  // The two codes must agree exactly. NaN differs from itself, so a pair of NaNs is accepted
  // separately.
  EXPECT_TRUE(value == valueAlong || (std::isnan(value) && std::isnan(valueAlong))) << Text;
  EXPECT_EQ(X87TagWord(), 0xFFFF);
}

TEST(HostileText, EveryByteValueAloneAndBetweenOperands) {
  for (int b = 0; b < 256; ++b) {
    // Building the string by length keeps the zero byte as a real character, so "u" + byte + "v"
    // has three characters for b = 0 as well.
    const std::string byte(1, static_cast<char>(b));
    ExpectMessageOrValue(byte);
    ExpectMessageOrValue("u" + byte + "v");
    ExpectMessageOrValue("(" + byte + "2)");
    ExpectMessageOrValue("sin" + byte + "(u)");
  }
}

TEST(HostileText, RandomBytesAndRandomFormulaCharacters) {
  std::mt19937 random(99);
  const std::string alphabet = "()[]{}+-*/\\^.,' \t0123456789uvpqrsxyzSINCOSEXPLNQRTABHPIGD";
  for (int n = 0; n < 5000; ++n) {
    std::string text;
    // Texts have 1 to 40 characters; about one in eight is an arbitrary byte, the others come from
    // the alphabet, so that some texts get past the lexer's first characters.
    const int length = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i)
      text.push_back(random() % 8 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()]);
    ExpectMessageOrValue(text);
  }
}

TEST(HostileText, VeryLongAndVeryDeepFormulas) {
  constexpr int Count = 100'000;
  auto valueOf = [](const std::string& Text) {
    TOCFunctDDDoubleSafe function;
    std::string message;
    function.Compile(Text, "uv", message, "pqrs");
    EXPECT_EQ(message, "");
    // A refused text yields NaN, which equals nothing, so the caller's comparison fails as well.
    return message.empty() ? function.Evaluate(std::vector<double>{0.5, 0}) : std::nan("");
  };
  std::string sum = "u";
  for (int i = 0; i < Count; ++i) sum += "+u";
  // Every partial sum is a multiple of 0.5 and exact in a double, so exact equality holds: 100001
  // terms give 50000.5.
  EXPECT_EQ(valueOf(sum), 0.5 * (Count + 1));

  EXPECT_EQ(valueOf(std::string(Count, '(') + "u" + std::string(Count, ')')), 0.5);
  // A square bracket closed by a brace is accepted: the kinds of bracket need not match.
  EXPECT_EQ(valueOf(std::string(Count, '[') + "-u" + std::string(Count, '}')), -0.5);

  // Every level keeps a value live: the spill area grows to 100 000 values.
  std::string nested;
  // No addition can be carried out before the innermost u is reached, which leaves all the left
  // operands waiting.
  for (int i = 0; i < Count; ++i) nested += "u+(";
  nested += 'u';
  nested += std::string(Count, ')');
  EXPECT_EQ(valueOf(nested), 0.5 * (Count + 1));

  std::string message;
  TOCFunctDDDoubleSafe function;
  function.Compile(std::string(Count, '(') + "u", "uv", message, "pqrs");
  EXPECT_EQ(message, "Check, please, the parentheses.");
  std::string chain = "u";
  for (int i = 0; i < 60; ++i) chain += "^3";
  function.Compile(chain, "uv", message, "pqrs");
  EXPECT_EQ(message, "I cannot cope with so much constants.");
}

}  // namespace
