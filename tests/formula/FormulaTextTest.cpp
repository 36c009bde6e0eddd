// Normalisation, lexing and the messages of a failed compile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormulaLanguage.h"
#include "FormulaTestSupport.h"
#include "FormulaText.h"
#include "OCFunctDDDoubleSafe.h"

using namespace formula;
using formula_test::Ref;

namespace {

// Follows a formula from typed text to tokens and to the message the user sees. NormaliseFormula
// unifies the spelling and writes out implied products, and LexFormula then turns that upper-case
// text into references and function letters while it fills a table of constants owned by the
// caller. The Compile tests run the whole path and compare only the message, apart from one
// evaluation at the end. Limits on names and constants are tested on both sides, because
// variables, parameters and constants share one range of reference numbers.
struct NormaliseCase {
  const char* Formula;
  const char* Normalised;
};

// A blank between operands means a product, but a tab is dropped, so 2 and 3 around it join to 23.
// A minus becomes # only at the start or after an opening parenthesis; in 2*-u it stays a minus,
// which Compile later reports as a syntax defect. Stars pair from the left, so three of them give
// ^*. Letters written together are left for the lexer to split.
TEST(NormaliseFormula, MakesImplicitOperatorsExplicit) {
  const NormaliseCase cases[] = {
      {"v(16 u^5 - 20 u^3 + 5 u)", "V(16*U^5-20*U^3+5*U)"},
      {"2u", "2*U"},
      {"2(u)", "2*(U)"},
      {"(u)(v)", "(U)*(V)"},
      {"(u)2", "(U)*2"},
      {"u 2", "U*2"},
      {"u2", "U*2"},
      {"2 3", "2*3"},
      {"2\t3", "23"},
      {"u v", "U*V"},
      {"uv", "UV"},
      {"u**2", "U^2"},
      {"u***2", "U^*2"},
      {"-u^2", "#U^2"},
      {"2*-u", "2*-U"},
      {"(+u)", "(U)"},
      {"-(-u)", "#(#U)"},
      {"1,5+1'5", "1.5+1.5"},
      {"[u]{v}", "(U)*(V)"},
      {"u\\v", "U/V"},
      {"sin u", "SIN*U"},
  };
  for (const NormaliseCase& c : cases) {
    std::string normalised;
    EXPECT_EQ(NormaliseFormula(c.Formula, normalised), Success) << c.Formula;
    EXPECT_EQ(normalised, c.Normalised) << c.Formula;
  }
}

TEST(LexFormula, ReadsTheWorkedExample) {
  // Index 0 and the four parameters come first, which leaves indices 5 to 11 for constants.
  std::vector<double> table(4 + 8, 0.0);
  std::string namesUsed;
  // The second 4 is the index of the last parameter, so the first constant goes to index 5 and
  // gets reference 7.
  LexContext context{"UVPQRS", 2, 4, &table, 4, &namesUsed};
  std::string tokens;
  ASSERT_EQ(LexFormula("V(16*U^5-20*U^3+5*U)", context, tokens), Success);
  EXPECT_EQ(tokens, Ref(2) + "*(" + Ref(7) + "*" + Ref(1) + "^" + Ref(8) + "-" + Ref(9) + "*" + Ref(1) + "^" +
                        Ref(10) + "+" + Ref(8) + "*" + Ref(1) + ")");
  // Constants are stored in order of first appearance, and a repeated one shares its slot: the 5
  // in 5*U reuses the entry made for the exponent. Four distinct constants therefore move the
  // counter from 4 to 8.
  EXPECT_EQ(std::vector<double>(table.begin(), table.begin() + 9),
            (std::vector<double>{0, 0, 0, 0, 0, 16, 5, 20, 3}));
  EXPECT_EQ(context.ConstantCounter, 8);
  EXPECT_EQ(namesUsed, "VU");
}

struct LexCase {
  const char* Normalised;
  std::string Tokens;
};

// A function name is recognised at the end of a run when a parenthesis follows, and the letters
// before it become factors: PSH(U) is p times the function SH of u. PI is read as the constant
// although P is also a parameter. Constants are matched by value, so 1.0 becomes the token 1
// without a table slot, and 2 and 2.0 share one.
TEST(LexFormula, ResolvesRunsOfLetters) {
  const LexCase cases[] = {
      {"SIN(U)", "B(" + Ref(1) + ")"},
      {"USIN(V)", Ref(1) + "*B(" + Ref(2) + ")"},
      {"U(V)", Ref(1) + "*(" + Ref(2) + ")"},
      {"UV", Ref(1) + "*" + Ref(2)},
      {"PI", "p"},
      {"2*PI", Ref(7) + "*p"},
      {"PIU", "p*" + Ref(1)},
      {"ARCSINH(U)", "R(" + Ref(1) + ")"},
      {"PSH(U)", Ref(3) + "*H(" + Ref(1) + ")"},
      {"1.0+1", "1+1"},
      {"2+2.0", Ref(7) + "+" + Ref(7)},
  };
  for (const LexCase& c : cases) {
    // A new table for each case makes its first constant reference 7 again.
    std::vector<double> table(12, 0.0);
    std::string namesUsed;
    LexContext context{"UVPQRS", 2, 4, &table, 4, &namesUsed};
    std::string tokens;
    EXPECT_EQ(LexFormula(c.Normalised, context, tokens), Success) << c.Normalised;
    EXPECT_EQ(tokens, c.Tokens) << c.Normalised;
  }
}

// The result for an unknown name is '?'. Only a whole name matches, so SINX is not accepted for
// its beginning. The count has to change whenever a spelling is added or removed.
TEST(LookupFunction, KnowsEverySpellingAndNothingElse) {
  EXPECT_EQ(FunctionNames().size(), 42u);
  EXPECT_EQ(LookupFunction("SEN"), 'B');
  EXPECT_EQ(LookupFunction("LOG"), 'F');
  EXPECT_EQ(LookupFunction("ARGCOSH"), 'P');
  EXPECT_EQ(LookupFunction("COTAN"), 'O');
  EXPECT_EQ(LookupFunction("SINX"), '?');
  EXPECT_EQ(LookupFunction("E"), '?');
  EXPECT_EQ(LookupFunction("cos"), '?');  // lookup is exact; the text is upper-cased before
}

struct MessageCase {
  std::string Formula;
  const char* Message;
};

// Messages are compared character for character, so these texts must change together with those
// that Compile gives.
const char* const Miswritten = "There is a miswritten number.";
const char* const NotAllowed = "You did use a character not allowed.";
const char* const BadName = "Some function or variable was miswritten.";
const char* const Parentheses = "Check, please, the parentheses.";
const char* const TooMany = "I cannot cope with so much constants.";
const char* const Syntax = "There is a sintax defect in the formula.";
const char* const Forgot = "Perhaps you forgot to write something.";

// A formula with Count distinct numeric constants, none of them 1.
std::string DistinctConstants(int Count) {
  std::string formula = "u";
  // Counting starts at 2 because 1 has its own token and would take no slot.
  for (int i = 0; i < Count; ++i) {
    formula += '+';
    formula += std::to_string(i + 2);
  }
  return formula;
}

TEST(Compile, GivesEachMessageForTheFormulasThatDeserveIt) {
  // With two variables and four parameters, 247 constants bring the references to 253, and one
  // more is refused; repeating 2, 3 and 4 costs nothing. A number needs digits on both sides of
  // its point and has no exponent form, so the E in 1E5 is read as a name. In u)+(v the
  // parentheses balance in number but close before they open. The text with a zero byte is given
  // its length, since a C string would end there.
  const MessageCase cases[] = {
      {"u", ""},
      {"v(16 u^5 - 20 u^3 + 5 u)", ""},
      {"sin(u)+usin(v)+u(v)+2pi+piu+p*q*r*s", ""},
      {"1,5*u+1.5", ""},
      {"-u*v+(-u)^2-u^2.5", ""},
      {"2^3^2", ""},
      {"3.2.1", Miswritten},
      {".5", Miswritten},
      {"2.", Miswritten},
      {"2.+u", Miswritten},
      {"1..2", Miswritten},
      {"u&v", NotAllowed},
      {"u\xC3\xA9", NotAllowed},
      {"u;v", NotAllowed},
      {std::string("u\0v", 3), NotAllowed},
      {"sinu", BadName},
      {"sin u", BadName},
      {"e^u", BadName},
      {"1E5", BadName},
      {"x+u", BadName},
      {"pu", ""},
      {"(u+v", Parentheses},
      {"u+v)", Parentheses},
      {"u)+(v", Parentheses},
      {DistinctConstants(247), ""},
      {DistinctConstants(248), TooMany},
      {DistinctConstants(247) + "+2+3+4", ""},
      {"u+", Syntax},
      {"*u", Syntax},
      {"u*/v", Syntax},
      {"()", Syntax},
      {"u^", Syntax},
      {"sin()", Syntax},
      {"u***2", Syntax},
      {"2*-u", Syntax},
      {"", Forgot},
      {"   ", Forgot},
      {"+", Forgot},
  };
  // One object compiles every case, so a refused formula must not affect the next one.
  TOCFunctDDDoubleSafe function;
  for (const MessageCase& c : cases) {
    // Starts non-empty so that a successful compile has to clear it.
    std::string message = "stale";
    function.Compile(c.Formula, "uv", message, "pqrs");
    EXPECT_EQ(message, c.Message) << c.Formula.substr(0, 60);
  }
}

TEST(Compile, ChecksVariableAndParameterNames) {
  struct NameCase {
    const char* Variables;
    const char* Parameters;
    const char* Message;
  };
  const NameCase cases[] = {
      {"uv", "pqrs", ""},
      {"UV", "PQRS", ""},
      {"", "", ""},
      {"xyz", "", ""},
      {"ab", "pqrs", "The allowed variables must be in the range 'p' to 'z'"},
      {"u1", "", "The allowed variables must be in the range 'p' to 'z'"},
      {"uv", "upq", "No parameter may be named as any variable"},
      {"uv", "abc", "No parameter may be named as any variable"},
      {"", "p", "No parameter may be named as any variable"},  // no names means all eleven are variables
  };
  TOCFunctDDDoubleSafe function;
  for (const NameCase& c : cases) {
    std::string message;
    // The formula uses no names, so the message depends on the two lists alone.
    function.Compile("1", c.Variables, message, c.Parameters);
    EXPECT_EQ(message, c.Message) << c.Variables << " / " << c.Parameters;
  }
}

TEST(Compile, RefusesNameListsThatNoReferenceByteCanHold) {
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile("u", std::string(300, 'u'), message, "");
  EXPECT_EQ(message, "The allowed variables must be in the range 'p' to 'z'");
  // 252 variables and two parameters make 254 references and are refused, while 251 and two make
  // 253 and pass, the same limit that the constants meet. Repeated letters count separately.
  function.Compile("u+q", std::string(252, 'u'), message, "pq");
  EXPECT_EQ(message, "No parameter may be named as any variable");
  function.Compile("u+q", std::string(251, 'u'), message, "pq");
  EXPECT_EQ(message, "");
}

TEST(Compile, NumbersBeyondTheRangeOfDoubleAreMiswrittenAndTinyOnesAreZero) {
  TOCFunctDDDoubleSafe function;
  std::string message;
  // This is 1e400, above the largest double of about 1.8e308. The number in the second formula is
  // 1e-401, below the smallest positive double of about 4.9e-324, and must compile as 0.
  function.Compile("1" + std::string(400, '0'), "uv", message, "pqrs");
  EXPECT_EQ(message, Miswritten);
  function.Compile("u+0." + std::string(400, '0') + "1", "uv", message, "pqrs");
  ASSERT_EQ(message, "");
  EXPECT_EQ(function.Evaluate(std::vector<double>{3, 0}), 3.0);
}

}  // namespace
