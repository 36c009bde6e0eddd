// Formula text to token text: normalisation, then lexing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace formula {

// What lexing reads and fills besides the text itself.
struct LexContext {
  std::string_view AllNames;        // variable names, then parameter names
  int VariableCount = 0;            // nv
  int ParameterCount = 0;           // np
  std::vector<double>* Table = nullptr;  // constants table; index 0 unused
  int ConstantCounter = 0;          // used entries, parameters included
  std::string* NamesUsed = nullptr;
};

// Upper-cases, drops blanks and makes implicit multiplication and unary
// minus explicit. Returns Success, CharacterNotAllowed,
// UnbalancedParentheses or NothingWritten.
int NormaliseFormula(std::string_view Formula, std::string& Normalised);

// Reads numbers into the constants table and resolves runs of letters into
// function codes, references and pi. Returns Success, MiswrittenNumber,
// MiswrittenName or TooManyConstants.
int LexFormula(std::string_view Normalised, LexContext& Context, std::string& Tokens);

}  // namespace formula
