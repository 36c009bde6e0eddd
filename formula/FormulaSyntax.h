// Token text to postfix text: syntax check, integer powers, postfix order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formula {

// Success or SyntaxDefect.
int CheckSyntax(std::string_view Tokens);

// Rewrites every power with an integer constant exponent into squarings and
// products (and a reciprocal for a negative exponent). Needs a text that
// passed CheckSyntax. Its work follows the length of the result, which is
// bounded: only powers that write their base again at every level, like
// the chain u^3^3^3..., can pass the bound, and then it returns nothing.
std::optional<std::string> ExpandIntegerPowers(std::string_view Tokens, const std::vector<double>& Table,
                                               int VariableCount, int ParameterCount);

// Postfix order of a text that passed CheckSyntax; every remaining power
// a^b becomes exp(b*ln a). Works without recursion, so any nesting depth is
// fine.
std::string ToPostfix(std::string_view Tokens);

// Number of values on the evaluation stack at its highest while the
// postfix text runs.
int MaxPostfixDepth(std::string_view Postfix);

}  // namespace formula
