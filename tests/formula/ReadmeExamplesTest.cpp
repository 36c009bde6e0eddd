// The formula language as the README describes it: every example written
// there in backticks, run, gives what the README says it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "OCFunctDDDoubleSafe.h"

namespace {

// Ties the README's formula language section to the compiler through one table, Examples. One test
// compares the table's snippets with those found in the README, in both directions, so neither can
// gain or lose an example alone. The other runs each row through OutcomeOf and checks the
// resulting value or message. Changing an example in the README therefore means changing its row
// here too.
constexpr double Pi = std::numbers::pi;
// Different values let swapped operands show: u^v is 8 while v^u would be 9.
constexpr double U = 2, V = 3;
const std::vector<double> Parameters = {0.5, 0.25, 1.5, -1};  // p, q, r, s

// A snippet of the README, the formula that shows what it stands for (the
// snippet itself when none is given), and the value that formula has at
// (U, V) with the parameters above, or the message that refuses it.
struct Example {
  const char* Snippet;
  // Needed where the snippet is only a name or an operator: "sin" is shown by sin(0.6), and "+ - *
  // /" by u + v - u*v/4, which is 2 + 3 - 1.5 = 3.5.
  const char* Formula;
  double Value;
  // Null means the formula must compile and Value is compared. Otherwise this exact text is
  // expected and Value is ignored; such rows hold 0 there.
  const char* Message;
  // Chooses the route in OutcomeOf: true sends the text to EvaluateText, which is given no
  // variables or parameters, so only constant formulas belong there.
  bool NumericField;  // a text of a range, parameter, centre or radius field
};

// Compared character by character with what the compiler reports, so a rewording there has to be
// repeated here.
constexpr const char* Miswritten = "There is a miswritten number.";
constexpr const char* UnknownName = "Some function or variable was miswritten.";

// A Snippet must repeat the README's text between the backticks exactly, spaces included, because
// the two sets are compared as strings.
const Example Examples[] = {
    // Names and operators
    {"u", nullptr, U, nullptr, false},
    {"v", nullptr, V, nullptr, false},
    {"p", nullptr, 0.5, nullptr, false},
    {"q", nullptr, 0.25, nullptr, false},
    {"r", nullptr, 1.5, nullptr, false},
    {"s", nullptr, -1, nullptr, false},
    {"pi", nullptr, Pi, nullptr, false},
    {"+ - * /", "u + v - u*v/4", U + V - U * V / 4, nullptr, false},
    {"^", "u^v", 8, nullptr, false},
    {"**", "u**v", 8, nullptr, false},
    {"-u^2", nullptr, -4, nullptr, false},
    {"u^v^2", nullptr, 512, nullptr, false},
    // Numbers
    {"1.5", nullptr, 1.5, nullptr, false},
    {"1,5", nullptr, 1.5, nullptr, false},
    {".5", nullptr, 0, Miswritten, false},
    {"2.", nullptr, 0, Miswritten, false},
    // Implicit products
    {"2u", nullptr, 4, nullptr, false},
    {"2(u+v)", nullptr, 10, nullptr, false},
    {"(u)(v)", nullptr, 6, nullptr, false},
    {"u v", nullptr, 6, nullptr, false},
    {"u(v+1)", nullptr, 8, nullptr, false},
    {"uv", nullptr, 6, nullptr, false},
    // Functions and their other names
    {"sin", "sin(0.6)", std::sin(0.6), nullptr, false},
    {"cos", "cos(0.6)", std::cos(0.6), nullptr, false},
    {"tan", "tan(0.6)", std::tan(0.6), nullptr, false},
    {"tg", "tg(0.6)", std::tan(0.6), nullptr, false},
    {"cot", "cot(0.6)", 1 / std::tan(0.6), nullptr, false},
    {"cotg", "cotg(0.6)", 1 / std::tan(0.6), nullptr, false},
    {"cotan", "cotan(0.6)", 1 / std::tan(0.6), nullptr, false},
    {"asin", "asin(0.6)", std::asin(0.6), nullptr, false},
    {"arcsin", "arcsin(0.6)", std::asin(0.6), nullptr, false},
    {"acos", "acos(0.6)", std::acos(0.6), nullptr, false},
    {"arccos", "arccos(0.6)", std::acos(0.6), nullptr, false},
    {"atan", "atan(0.6)", std::atan(0.6), nullptr, false},
    {"arctan", "arctan(0.6)", std::atan(0.6), nullptr, false},
    {"arctg", "arctg(0.6)", std::atan(0.6), nullptr, false},
    {"sinh", "sinh(0.6)", std::sinh(0.6), nullptr, false},
    {"sh", "sh(0.6)", std::sinh(0.6), nullptr, false},
    {"cosh", "cosh(0.6)", std::cosh(0.6), nullptr, false},
    {"ch", "ch(0.6)", std::cosh(0.6), nullptr, false},
    {"tanh", "tanh(0.6)", std::tanh(0.6), nullptr, false},
    {"th", "th(0.6)", std::tanh(0.6), nullptr, false},
    {"asinh", "asinh(0.6)", std::asinh(0.6), nullptr, false},
    {"acosh", "acosh(1.6)", std::acosh(1.6), nullptr, false},
    {"atanh", "atanh(0.6)", std::atanh(0.6), nullptr, false},
    {"exp", "exp(0.6)", std::exp(0.6), nullptr, false},
    {"ln", "ln(0.6)", std::log(0.6), nullptr, false},
    {"log", "log(0.6)", std::log(0.6), nullptr, false},
    {"sqrt", "sqrt(0.6)", std::sqrt(0.6), nullptr, false},
    {"sqr", "sqr(0.6)", 0.36, nullptr, false},
    {"abs", "abs(-0.6)", 0.6, nullptr, false},
    {"sin(u)", nullptr, std::sin(U), nullptr, false},
    {"sin u", nullptr, 0, UnknownName, false},
    {"e", nullptr, 0, UnknownName, false},
    {"exp(1)", nullptr, std::numbers::e, nullptr, false},
    // Powers, and constant formulas in numeric fields
    {"u^5", nullptr, 32, nullptr, false},
    {"(u+v)^(-2)", nullptr, 1.0 / 25, nullptr, false},
    {"pi/2", nullptr, Pi / 2, nullptr, true},
    {"2pi", nullptr, 2 * Pi, nullptr, true},
};

// The README's section on the formula language.
std::string FormulaLanguageSection() {
  std::ifstream file(ORBICUT_README);
  // This records a failure but does not stop: an unreadable file leaves the text empty, the
  // heading is not found, and an empty section is returned.
  EXPECT_TRUE(file) << "cannot read " << ORBICUT_README;
  std::stringstream whole;
  whole << file.rdbuf();
  const std::string text = whole.str();
  const std::size_t start = text.find("## The formula language");
  EXPECT_NE(start, std::string::npos) << "the README has no section on the formula language";
  if (start == std::string::npos) return {};
  // The section ends before the next second-level heading; a "###" line does not match because the
  // pattern wants a space after two signs. The search cannot hit the section's own heading, whose
  // line break lies before start. For the last section find gives npos, and substr cuts the
  // oversized length at the end of the text.
  return text.substr(start, text.find("\n## ", start) - start);
}

std::set<std::string> Snippets(const std::string& Text) {
  std::set<std::string> snippets;
  for (std::size_t open = Text.find('`'); open != std::string::npos; open = Text.find('`', open)) {
    const std::size_t close = Text.find('`', open + 1);
    // A backtick without a partner ends the scan, and the text after it is not taken as a snippet.
    if (close == std::string::npos) break;
    snippets.insert(Text.substr(open + 1, close - open - 1));
    // Continuing behind the closing backtick keeps it from opening another pair: "`u` and `v`"
    // gives u and v, not the words between them.
    open = close + 1;
  }
  return snippets;
}

// The value of an example's formula, or the message that refuses it.
struct Outcome {
  double Value = 0;
  std::string Message;
};

Outcome OutcomeOf(const Example& Case) {
  const std::string text = Case.Formula ? Case.Formula : Case.Snippet;
  Outcome outcome;
  if (Case.NumericField) {
    // EvaluateText reports a refusal by throwing, while Compile fills in a message; catching it
    // here lets both routes end in the same Outcome.
    try {
      EvaluateText(text, outcome.Value);
    } catch (const FormulaError& error) {
      outcome.Message = error.what();
    }
    return outcome;
  }
  TOCFunctDDDoubleSafe function;
  function.Compile(text, "uv", outcome.Message, "pqrs");
  // A refused formula is not evaluated; Value stays 0 and the caller looks at the message.
  if (!outcome.Message.empty()) return outcome;
  function.SetParameters(Parameters);
  outcome.Value = function.Evaluate(std::vector<double>{U, V});
  return outcome;
}

TEST(ReadmeExamples, EveryExampleOfTheFormulaLanguageIsCheckedHere) {
  const std::set<std::string> written = Snippets(FormulaLanguageSection());
  std::set<std::string> checked;
  for (const Example& example : Examples) checked.insert(example.Snippet);
  // A snippet missing from the table fails here, and a row whose snippet has left the README fails
  // in the next loop.
  for (const std::string& snippet : written) EXPECT_TRUE(checked.count(snippet)) << "`" << snippet << "` is not checked";
  for (const std::string& snippet : checked) EXPECT_TRUE(written.count(snippet)) << "`" << snippet << "` is gone";
}

TEST(ReadmeExamples, EveryExampleGivesWhatTheReadmeSays) {
  for (const Example& example : Examples) {
    const Outcome outcome = OutcomeOf(example);
    if (example.Message) {
      EXPECT_EQ(outcome.Message, example.Message) << example.Snippet;
    } else {
      // An unexpected refusal ends the whole test, so the rows after it are not run; a wrong value
      // or message is recorded and the loop goes on.
      ASSERT_EQ(outcome.Message, "") << example.Snippet;
      // Absolute up to magnitude 1 and relative above it, so the value 32 of u^5 may be off by
      // 3.2e-13.
      EXPECT_NEAR(outcome.Value, example.Value, 1e-14 * std::max(1.0, std::fabs(example.Value))) << example.Snippet;
    }
  }
}

}  // namespace
