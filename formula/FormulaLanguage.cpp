/*
 * Holds two fixed tables, result code to message and function spelling to one-letter code, each
 * built on its first use and handed out by reference; name lookup is a linear scan of the second.
 */
#include "FormulaLanguage.h"

#include <map>

namespace formula {

const std::string& MessageText(int Code) {
  static const std::map<int, std::string> Messages = {
      {Success, ""},
      {MiswrittenNumber, "There is a miswritten number."},
      {CharacterNotAllowed, "You did use a character not allowed."},
      {MiswrittenName, "Some function or variable was miswritten."},
      {UnbalancedParentheses, "Check, please, the parentheses."},
      {TooManyConstants, "I cannot cope with so much constants."},
      {SyntaxDefect, "There is a sintax defect in the formula."},
      {NothingWritten, "Perhaps you forgot to write something."},
      {VariableOutOfRange, "The allowed variables must be in the range 'p' to 'z'"},
      {ParameterNamedAsVariable, "No parameter may be named as any variable"},
  };
  // at() throws std::out_of_range for a code without a row, such as 7, so a new result code needs
  // its message above.
  return Messages.at(Code);
}

const std::vector<WrittenFunction>& FunctionNames() {
  // Codes must stay within 'A' to 'Z' for IsFunctionCode to accept them. SQR is the square 'D'
  // that integer powers expand into; LOG shares 'F' with LN, the logarithm behind a^b.
  static const std::vector<WrittenFunction> Names = {
      {"COS", 'A'},     {"SIN", 'B'},     {"SEN", 'B'},     {"EXP", 'C'},     {"SQR", 'D'},
      {"SQRT", 'E'},    {"LN", 'F'},      {"LOG", 'F'},     {"TG", 'G'},      {"TAN", 'G'},
      {"SH", 'H'},      {"SINH", 'H'},    {"CH", 'I'},      {"COSH", 'I'},    {"TH", 'J'},
      {"TANH", 'J'},    {"ARCSEN", 'K'},  {"ASEN", 'K'},    {"ARCSIN", 'K'},  {"ASIN", 'K'},
      {"ARCCOS", 'L'},  {"ACOS", 'L'},    {"ARCOS", 'L'},   {"ARCTG", 'M'},   {"ARCTAN", 'M'},
      {"ATAN", 'M'},    {"ABS", 'N'},     {"COTG", 'O'},    {"COTAN", 'O'},   {"COT", 'O'},
      {"ARGCH", 'P'},   {"ACOSH", 'P'},   {"ARCCOSH", 'P'}, {"ARGCOSH", 'P'}, {"ARCTANH", 'Q'},
      {"ARGTANH", 'Q'}, {"ARGTH", 'Q'},   {"ATANH", 'Q'},   {"ARCSINH", 'R'}, {"ASINH", 'R'},
      {"ARGSH", 'R'},   {"ARGSINH", 'R'},
  };
  return Names;
}

char LookupFunction(std::string_view Name) {
  // The comparison is case-sensitive: "SIN" gives 'B', but "sin" falls through to '?', which is no
  // function code.
  for (const WrittenFunction& f : FunctionNames())
    if (f.Name == Name) return f.Code;
  return '?';
}

}  // namespace formula
