// The vocabulary shared by the stages of the formula compiler: result codes
// and their messages, the function-name table, and the bytes of the token
// and postfix texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formula {

// Result of a compile stage; 0 is success, the others select a message.
enum ResultCode : int {
  Success = 0,
  MiswrittenNumber = 1,
  CharacterNotAllowed = 2,
  MiswrittenName = 3,
  UnbalancedParentheses = 4,
  TooManyConstants = 5,
  SyntaxDefect = 6,
  NothingWritten = 9,
  VariableOutOfRange = 11,
  ParameterNamedAsVariable = 12,
};

// The message shown for a failed stage; empty for Success.
const std::string& MessageText(int Code);

struct WrittenFunction {
  std::string Name;
  char Code;
};

// Every spelling of every function, English and Spanish, with its code.
const std::vector<WrittenFunction>& FunctionNames();

// The code letter of a function name, or '?' when no name matches exactly.
char LookupFunction(std::string_view Name);

// Token bytes. A reference pair is ReferenceLead followed by one data byte
// k from 1 to MaxReference: a variable, a parameter or a numeric constant.
constexpr char NegationToken = '#';
constexpr char OneToken = '1';
constexpr char PiToken = 'p';
constexpr unsigned char ReferenceLead = 0xFF;
constexpr int MaxReference = 253;

// Function codes used by the compiler itself.
constexpr char SquareCode = 'D';
constexpr char ExpCode = 'C';
constexpr char LnCode = 'F';

inline bool IsReferenceLead(char c) { return static_cast<unsigned char>(c) == ReferenceLead; }
inline bool IsFunctionCode(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsBinaryOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// The letters that may name a variable or a parameter, and the variables
// assumed when none are given.
constexpr std::string_view AllowedNames = "PQRSTUVWXYZ";

}  // namespace formula
