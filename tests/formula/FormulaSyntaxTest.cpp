// Syntax check, integer powers and postfix order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormulaLanguage.h"
#include "FormulaSyntax.h"
#include "FormulaTestSupport.h"

using namespace formula;
using formula_test::Ref;

namespace {

// With variables "uv" and parameters "pqrs": u = {1}, v = {2}, p = {3}.
constexpr int Nv = 2;
// References number the variables first, then the parameters, then the constants. With these
// counts p to s are 3 to 6 and the first constant is Ref(7). Variables have no slot in the table,
// so reference k beyond them is at index k - Nv: Ref(7) reads index 5, which is Np + 1.
constexpr int Np = 4;

std::vector<double> TableWith(std::vector<double> Constants) {
  // The parameters stay 0, which is an integer. An expansion that mistook p for a constant would
  // therefore turn u^p into (1), and the cases that expect it unchanged would fail.
  std::vector<double> table(Np + 1, 0.0);
  table.insert(table.end(), Constants.begin(), Constants.end());
  return table;
}

TEST(CheckSyntax, AcceptsWellFormedAndRejectsMalformedTokenTexts) {
  const std::string u = Ref(1), v = Ref(2);
  // These are token texts, not typed formulas: # is the unary minus, a capital letter before a
  // parenthesis is a function, and 1 and p are operands of a single character.
  const std::vector<std::string> good = {
      u, "(" + u + ")", "#" + u + "^" + v, "B(" + u + ")", u + "*(" + v + "+1)", "p", "(#(" + u + "))",
  };
  // The list includes two operands with no operator between them, a doubled sign, a function
  // without its parentheses, and the first byte of a reference pair without its second.
  const std::vector<std::string> bad = {
      u + "+",   "*" + u,     u + "*/" + v, "()",        u + "^",        "B()", u + "^*1",
      u + v,     "1p",        "B" + u,      "##" + u,    "(" + u + "+)", "#",   u + "(" + v + ")",
      u + "$",   Ref(1).substr(0, 1), u + "/#" + v,
  };
  for (const std::string& text : good) EXPECT_EQ(CheckSyntax(text), Success) << formula_test::ToHex(text);
  for (const std::string& text : bad) EXPECT_EQ(CheckSyntax(text), SyntaxDefect) << formula_test::ToHex(text);
}

TEST(CheckSyntax, TakesAReferencePairAsOneOperandWhateverItsByte) {
  // Reference bytes equal to "(", ")", "#", "*", "+", "-", "/" and "^".
  for (int k : {'(', ')', '#', '*', '+', '-', '/', '^'}) {
    EXPECT_EQ(CheckSyntax(Ref(1) + "*" + Ref(k)), Success) << k;
    // Two adjacent operands must stay a defect even if the second byte of the latter equals an
    // operator, which a scan byte by byte could take for the missing one.
    EXPECT_EQ(CheckSyntax(Ref(1) + Ref(k)), SyntaxDefect) << k;
  }
}

struct PowerCase {
  std::string Tokens;
  std::vector<double> Constants;  // from table index np + 1
  std::string Expanded;
};

// D squares its argument, so u^5 becomes the square of the square times u, and a negative exponent
// puts the product under 1. The exponent may be 1, a constant or either with a minus in one pair
// of parentheses; a second pair, a fraction, a variable, a parameter or 2^32 leaves the power as
// it was.
TEST(ExpandIntegerPowers, RewritesIntegerPowersOnly) {
  const std::string u = Ref(1), v = Ref(2), p = Ref(3);
  const std::string c1 = Ref(7), c2 = Ref(8);  // first and second constant
  const PowerCase cases[] = {
      {u + "^" + c1, {2}, "(D(" + u + "))"},
      {u + "^" + c1, {5}, "(D(D(" + u + "))*" + u + ")"},
      {u + "^(#" + c1 + ")", {3}, "(1/(D(" + u + ")*" + u + "))"},
      {u + "^" + c1, {0}, "(1)"},
      {u + "^1", {}, "(" + u + ")"},
      {u + "^(#1)", {}, "(1/(" + u + "))"},
      {u + "^" + c1, {2.0}, "(D(" + u + "))"},
      {u + "^" + c1, {2.5}, u + "^" + c1},
      {u + "^" + p, {}, u + "^" + p},
      {u + "^" + v, {}, u + "^" + v},
      {u + "^" + Ref(6), {}, u + "^" + Ref(6)},  // s, the last parameter
      {u + "^" + v + "^" + c1, {2}, u + "^(D(" + v + "))"},
      {u + "^(" + c1 + ")", {2}, "(D(" + u + "))"},
      {u + "^((" + c1 + "))", {2}, u + "^((" + c1 + "))"},
      {u + "^" + c1, {4294967296.0}, u + "^" + c1},
      {"#" + u + "^" + c1, {2}, "#(D(" + u + "))"},
      {"(#" + u + ")^" + c1, {2}, "(D((#" + u + ")))"},
      {c1 + "^" + c2 + "^" + c1, {2, 3}, "(D((D(" + c1 + ")*" + c1 + ")))"},
      {"B(" + u + ")^" + c1 + "*" + v, {2}, "(D(B(" + u + ")))*" + v},
      {v + "*(" + u + "+" + v + ")^" + c1, {2}, v + "*(D((" + u + "+" + v + ")))"},
      {"(" + u + "^" + c1 + ")", {2}, "((D(" + u + ")))"},
  };
  for (const PowerCase& c : cases) {
    const std::optional<std::string> expanded = ExpandIntegerPowers(c.Tokens, TableWith(c.Constants), Nv, Np);
    // Must be fatal, as the next line dereferences the optional.
    ASSERT_TRUE(expanded.has_value()) << formula_test::ToHex(c.Tokens);
    EXPECT_EQ(*expanded, c.Expanded) << formula_test::ToHex(c.Tokens);
  }
}

TEST(ExpandIntegerPowers, RefusesOnlyExpansionsThatGrowWithoutBound) {
  // Every link of u^3^3^... copies the base twice.
  std::string tokens = Ref(1);
  // A cube is written as D(base)*base, so forty links would hold 2^40 copies of u, about 1.1e12.
  // The expansion has to be refused before it is built.
  for (int i = 0; i < 40; ++i) {
    tokens += '^';
    tokens += Ref(7);
  }
  EXPECT_FALSE(ExpandIntegerPowers(tokens, TableWith({3}), Nv, Np).has_value());
  // A short chain is fine.
  EXPECT_TRUE(ExpandIntegerPowers(Ref(1) + "^" + Ref(7) + "^" + Ref(7), TableWith({3}), Nv, Np).has_value());
  // Squares nested 100 000 deep grow by a few tokens a level; each level's
  // base is the whole expansion so far, and rewriting must not copy it.
  constexpr int Depth = 100'000;
  // All the opening parentheses come first and each )^ closes one, so two levels read ((u)^2)^2. A
  // level of five bytes expands to the seven of (D(( and ))), which makes the result about 700 000
  // bytes long.
  std::string nested(Depth, '(');
  nested += Ref(1);
  for (int i = 0; i < Depth; ++i) {
    nested += ")^";
    nested += Ref(7);
  }
  std::string expected;
  for (int i = 0; i < Depth; ++i) expected += "(D((";
  expected += Ref(1);
  for (int i = 0; i < Depth; ++i) expected += ")))";
  const std::optional<std::string> expanded = ExpandIntegerPowers(nested, TableWith({2}), Nv, Np);
  ASSERT_TRUE(expanded.has_value());
  // Compared inside EXPECT_TRUE so that a failure does not print both long strings.
  EXPECT_TRUE(*expanded == expected);
}

struct PostfixCase {
  std::string Tokens;
  std::string Postfix;
};

// A general power has no operator of its own in postfix: u^v becomes v u F * C, the exponential of
// v times ln u. The unary minus is applied after a power but before a product, and u^v^w is taken
// as (u^v)^w.
TEST(ToPostfix, OrdersByPrecedenceAndLeftAssociativity) {
  const std::string u = Ref(1), v = Ref(2), w = Ref(7);
  const PostfixCase cases[] = {
      {u + "+" + v + "*" + w, u + v + w + "*+"},
      {u + "-" + v + "-" + w, u + v + "-" + w + "-"},
      {u + "/" + v + "*" + w, u + v + "/" + w + "*"},
      {"#" + u + "*" + v, u + "#" + v + "*"},
      {"#" + u + "+" + v, u + "#" + v + "+"},
      {"#" + u + "^" + v, v + u + "F*C#"},
      {u + "^" + v + "^" + w, w + v + u + "F*CF*C"},
      {"(" + u + "+" + v + ")*" + w, u + v + "+" + w + "*"},
      {"B(" + u + "+" + v + ")", u + v + "+B"},
      {"A(B(" + u + "))", u + "BA"},
      {"D(D(" + u + "))*" + u, u + "DD" + u + "*"},
      {"1+p", "1p+"},
  };
  for (const PostfixCase& c : cases) EXPECT_EQ(ToPostfix(c.Tokens), c.Postfix) << formula_test::ToHex(c.Tokens);
}

TEST(ToPostfix, ConvertsTheWorkedExample) {
  // This is v(16u^5-20u^3+5u) with its powers already expanded: references 7, 8 and 9 hold 16, 5
  // and 20, and the exponents have disappeared into D and products.
  const std::string tokens = Ref(2) + "*(" + Ref(7) + "*(D(D(" + Ref(1) + "))*" + Ref(1) + ")-" + Ref(9) + "*(D(" +
                             Ref(1) + ")*" + Ref(1) + ")+" + Ref(8) + "*" + Ref(1) + ")";
  EXPECT_EQ(ToPostfix(tokens), Ref(2) + Ref(7) + Ref(1) + "DD" + Ref(1) + "**" + Ref(9) + Ref(1) + "D" + Ref(1) +
                                   "**-" + Ref(8) + Ref(1) + "*+*");
}

TEST(ToPostfix, HandlesNestingFarDeeperThanAnyCallStack) {
  constexpr int Depth = 1'000'000;
  // A converter that called itself for each parenthesis would need a million nested calls here.
  const std::string tokens = std::string(Depth, '(') + "A(" + Ref(1) + ")" + std::string(Depth, ')');
  EXPECT_EQ(ToPostfix(tokens), Ref(1) + "A");
}

TEST(MaxPostfixDepth, CountsValuesOnTheStack) {
  EXPECT_EQ(MaxPostfixDepth(Ref(1)), 1);
  // An operand adds one value and a binary operator replaces two by one, so the depth runs 1, 2,
  // 1, 2, 1 and peaks at 2. The next line stacks three operands before its first operator.
  EXPECT_EQ(MaxPostfixDepth(Ref(1) + Ref(2) + "+" + Ref(1) + "*"), 2);
  EXPECT_EQ(MaxPostfixDepth(Ref(1) + Ref(2) + Ref(1) + "++"), 3);
  // A reference byte equal to "+" is data, not an operator.
  EXPECT_EQ(MaxPostfixDepth(Ref(1) + Ref('+') + Ref('*') + "**"), 3);
}

}  // namespace
