#include "FormulaSyntax.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "FormulaLanguage.h"

namespace formula {
namespace {

// Length of the token that starts at Position: a reference pair is one
// token of two bytes.
std::size_t TokenLength(std::string_view Text, std::size_t Position) {
  return IsReferenceLead(Text[Position]) && Position + 1 < Text.size() ? 2 : 1;
}

bool IsOperandToken(std::string_view Text, std::size_t Position) {
  const char c = Text[Position];
  return c == OneToken || c == PiToken || (IsReferenceLead(c) && Position + 1 < Text.size());
}

enum class TokenClass { Open, Close, Operator, Negation, Operand, Function, Other };

TokenClass ClassOf(std::string_view Text, std::size_t Position) {
  const char c = Text[Position];
  if (IsOperandToken(Text, Position)) return TokenClass::Operand;
  if (c == '(') return TokenClass::Open;
  if (c == ')') return TokenClass::Close;
  if (IsBinaryOperator(c) || c == '^') return TokenClass::Operator;
  if (c == NegationToken) return TokenClass::Negation;
  if (IsFunctionCode(c)) return TokenClass::Function;
  return TokenClass::Other;
}

// Which token may not follow which.
bool IsDefect(TokenClass Previous, TokenClass Current) {
  using enum TokenClass;
  if (Current == Other) return true;
  switch (Previous) {
    case Open:
      return Current == Operator || Current == Close;
    case Close:
    case Operand:
      return Current != Operator && Current != Close;
    case Operator:
    case Negation:
      return Current == Operator || Current == Close || Current == Negation;
    case Function:
      return Current != Open;
    case Other:
      return true;
  }
  return true;
}

}  // namespace

// The text behaves as if enclosed in "(" ")": each succession of token
// classes, the closing one included, must be allowed.
int CheckSyntax(std::string_view Tokens) {
  TokenClass previous = TokenClass::Open;
  for (std::size_t i = 0; i < Tokens.size(); i += TokenLength(Tokens, i)) {
    const TokenClass current = ClassOf(Tokens, i);
    if (IsDefect(previous, current)) return SyntaxDefect;
    previous = current;
  }
  return IsDefect(previous, TokenClass::Close) ? SyntaxDefect : Success;
}

namespace {

// The expansion may be this much longer than the token text; only chains
// whose expansion doubles at every link come near it.
constexpr std::size_t MaxExpansionGrowth = std::size_t{1} << 20;

bool EndsExponent(char c) { return IsBinaryOperator(c) || c == '^' || c == ')'; }

// The value of the operand at Position when it is "1" or a numeric constant
// holding a whole number in the 32-bit range; its length in Length.
std::optional<std::int64_t> IntegerOperand(std::string_view Text, std::size_t Position,
                                           const std::vector<double>& Table, int VariableCount,
                                           int ParameterCount, std::size_t& Length) {
  if (Position >= Text.size()) return std::nullopt;
  if (Text[Position] == OneToken) {
    Length = 1;
    return 1;
  }
  if (!IsReferenceLead(Text[Position]) || Position + 1 >= Text.size()) return std::nullopt;
  const int k = static_cast<unsigned char>(Text[Position + 1]);
  if (k <= VariableCount + ParameterCount) return std::nullopt;
  const double value = Table[k - VariableCount];
  if (!(value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()))
    return std::nullopt;
  if (std::nearbyint(value) != value) return std::nullopt;
  Length = 2;
  return static_cast<std::int64_t>(value);
}

// <integer exponent> = ["("] ["#"] ("1" | constant) [")"], ending the
// exponent. Gives n and moves End past the exponent.
std::optional<std::int64_t> IntegerExponent(std::string_view Text, std::size_t Start, const std::vector<double>& Table,
                                            int VariableCount, int ParameterCount, std::size_t& End) {
  std::size_t p = Start;
  const bool enclosed = p < Text.size() && Text[p] == '(';
  if (enclosed) ++p;
  const bool negative = p < Text.size() && Text[p] == NegationToken;
  if (negative) ++p;
  std::size_t length = 0;
  const std::optional<std::int64_t> n = IntegerOperand(Text, p, Table, VariableCount, ParameterCount, length);
  if (!n) return std::nullopt;
  p += length;
  if (enclosed) {
    if (p >= Text.size() || Text[p] != ')') return std::nullopt;
    ++p;
  }
  if (p < Text.size() && !EndsExponent(Text[p])) return std::nullopt;
  End = p;
  return negative ? -*n : *n;
}

// A piece of the expanded text: tokens, or a node written out in its place.
struct Piece {
  std::string_view Text;
  int Node = -1;
};

// A parenthesised group, a function call or a rewritten power. Later text
// refers to a node instead of copying it, so a base written twice costs
// one more piece, not its length.
struct ExpansionNode {
  std::vector<Piece> Pieces;
  std::size_t Length = 0;  // of the text written out, at most just past the limit
};

// The expanded text as the scan builds it: the pieces of every group still
// open, outermost first, over the nodes they refer to.
class Expansion {
 public:
  explicit Expansion(std::size_t Limit) : Limit(Limit), Groups(1) {}

  void Append(std::string_view Tokens) { Groups.back().push_back({Tokens}); }

  void Open() { Groups.push_back({{"("}}); }

  // ")" ends the innermost group, which becomes one piece of its parent.
  void Close() {
    Groups.back().push_back({")"});
    if (Groups.size() == 1) return;
    const int node = AddNode(std::move(Groups.back()));
    Groups.pop_back();
    Groups.back().push_back({{}, node});
  }

  // The base of a power is the atom that ends the text: an operand, a
  // group or a function code with its group. It becomes "(" B(base, n) ")",
  // inside "(1/" ")" when n < 0.
  void RaiseLastAtom(std::int64_t n) {
    std::vector<Piece>& group = Groups.back();
    const bool call = group.size() >= 2 && group.back().Node >= 0 && IsFunctionCall(group[group.size() - 2]);
    Piece base = group.back();
    group.pop_back();
    if (call) {
      base = {{}, AddNode({group.back(), base})};
      group.pop_back();
    }
    std::vector<Piece> power{{n < 0 ? "(1/(" : "("}};
    AppendRepeatedProduct(power, base, n < 0 ? -n : n);
    power.push_back({n < 0 ? "))" : ")"});
    group.push_back({{}, AddNode(std::move(power))});
  }

  // The whole text, or nothing when it would be longer than the limit.
  // Groups still open follow each other in the text, outermost first.
  std::optional<std::string> Text() const {
    std::size_t length = 0;
    for (const std::vector<Piece>& group : Groups) length = Saturated(length + LengthOf(group));
    if (length > Limit) return std::nullopt;
    std::string text;
    text.reserve(length);
    // Depth-first without recursion: groups nest as deep as the formula.
    std::vector<std::pair<const std::vector<Piece>*, std::size_t>> stack;
    for (auto group = Groups.rbegin(); group != Groups.rend(); ++group) stack.push_back({&*group, 0});
    while (!stack.empty()) {
      auto& [pieces, next] = stack.back();
      if (next == pieces->size()) {
        stack.pop_back();
        continue;
      }
      const Piece& piece = (*pieces)[next++];
      if (piece.Node < 0) {
        text += piece.Text;
      } else {
        stack.push_back({&Nodes[piece.Node].Pieces, 0});
      }
    }
    return text;
  }

 private:
  static bool IsFunctionCall(const Piece& Before) {
    return Before.Node < 0 && Before.Text.size() == 1 && IsFunctionCode(Before.Text[0]);
  }

  // B(X, n) for n >= 0: "1", X, or "D(" B(X, n div 2) ")" with "*" X for odd n.
  static void AppendRepeatedProduct(std::vector<Piece>& Pieces, const Piece& Base, std::int64_t n) {
    if (n == 0) {
      Pieces.push_back({"1"});
    } else if (n == 1) {
      Pieces.push_back(Base);
    } else {
      Pieces.push_back({"D("});
      AppendRepeatedProduct(Pieces, Base, n / 2);
      Pieces.push_back({")"});
      if (n % 2 != 0) {
        Pieces.push_back({"*"});
        Pieces.push_back(Base);
      }
    }
  }

  // Lengths stop just past the limit, so exponential growth cannot overflow.
  std::size_t Saturated(std::size_t Length) const { return std::min(Length, Limit + 1); }

  std::size_t LengthOf(const std::vector<Piece>& Pieces) const {
    std::size_t length = 0;
    for (const Piece& piece : Pieces)
      length = Saturated(length + (piece.Node < 0 ? piece.Text.size() : Nodes[piece.Node].Length));
    return length;
  }

  int AddNode(std::vector<Piece> Pieces) {
    const std::size_t length = LengthOf(Pieces);
    Nodes.push_back({std::move(Pieces), length});
    return static_cast<int>(Nodes.size()) - 1;
  }

  std::size_t Limit;
  std::vector<ExpansionNode> Nodes;
  std::vector<std::vector<Piece>> Groups;
};

}  // namespace

// <power> = base "^" exponent, with an integer constant exponent, becomes
// "(" B(base, n) ")". The rewritten power is itself an atom, so a chain
// a^2^3 finds the replacement of a^2 as its base.
std::optional<std::string> ExpandIntegerPowers(std::string_view Tokens, const std::vector<double>& Table,
                                               int VariableCount, int ParameterCount) {
  Expansion expansion(Tokens.size() + MaxExpansionGrowth);
  std::size_t i = 0;
  while (i < Tokens.size()) {
    const std::size_t length = TokenLength(Tokens, i);
    std::size_t exponentEnd = 0;
    const std::optional<std::int64_t> n =
        Tokens[i] == '^' ? IntegerExponent(Tokens, i + 1, Table, VariableCount, ParameterCount, exponentEnd)
                         : std::nullopt;
    if (n) {
      expansion.RaiseLastAtom(*n);
      i = exponentEnd;
      continue;
    }
    if (Tokens[i] == '(') {
      expansion.Open();
    } else if (Tokens[i] == ')') {
      expansion.Close();
    } else {
      expansion.Append(Tokens.substr(i, length));
    }
    i += length;
  }
  return expansion.Text();
}

namespace {

// A node of the expression: its children are emitted first, then Emit.
struct Node {
  std::string Emit;
  int First = -1;
  int Second = -1;
};

int Precedence(char Operator) {
  switch (Operator) {
    case '+':
    case '-':
      return 1;
    case '*':
    case '/':
      return 2;
    case NegationToken:
      return 3;
    case '^':
      return 4;
    default:
      return 0;  // "(" and function codes: never applied by precedence
  }
}

class ExpressionBuilder {
 public:
  void PushOperand(std::string_view Token) { Operands.push_back(Add({std::string(Token)})); }

  // <expression> = term {("+" | "-") term}; <term> = factor {("*" | "/")
  // factor}; <factor> = ["#"] chain; <chain> = atom {"^" atom}: all
  // left-associative, so an operator first applies every pending one of
  // equal or higher precedence.
  void PushOperator(char Operator) {
    while (!Pending.empty() && Precedence(Pending.back()) >= Precedence(Operator)) ApplyPending();
    Pending.push_back(Operator);
  }

  void PushPrefix(char Prefix) { Pending.push_back(Prefix); }

  // <atom> = "(" expression ")" | code "(" expression ")".
  void CloseParenthesis() {
    while (Pending.back() != '(') ApplyPending();
    Pending.pop_back();
    if (!Pending.empty() && IsFunctionCode(Pending.back())) ApplyPending();
  }

  std::string Finish() {
    while (!Pending.empty()) ApplyPending();
    return Emit(Operands.back());
  }

 private:
  int Add(Node N) {
    Nodes.push_back(std::move(N));
    return static_cast<int>(Nodes.size()) - 1;
  }

  int PopOperand() {
    const int top = Operands.back();
    Operands.pop_back();
    return top;
  }

  void ApplyPending() {
    const char op = Pending.back();
    Pending.pop_back();
    if (op == NegationToken || IsFunctionCode(op)) {
      Operands.push_back(Add({std::string(1, op), PopOperand()}));
      return;
    }
    const int right = PopOperand();
    const int left = PopOperand();
    if (op == '^') {
      // a^b = exp(b * ln a): the exponent is computed before the base.
      Operands.push_back(Add({std::string{LnCode, '*', ExpCode}, right, left}));
    } else {
      Operands.push_back(Add({std::string(1, op), left, right}));
    }
  }

  // Post-order walk without recursion: build the text backwards (a node
  // before its children, the second child before the first), then reverse.
  std::string Emit(int Root) const {
    std::string reversed;
    std::vector<int> stack{Root};
    while (!stack.empty()) {
      const Node& node = Nodes[stack.back()];
      stack.pop_back();
      reversed.append(node.Emit.rbegin(), node.Emit.rend());
      if (node.First >= 0) stack.push_back(node.First);
      if (node.Second >= 0) stack.push_back(node.Second);
    }
    return {reversed.rbegin(), reversed.rend()};
  }

  std::vector<Node> Nodes;
  std::vector<int> Operands;
  std::vector<char> Pending;
};

}  // namespace

std::string ToPostfix(std::string_view Tokens) {
  if (Tokens.empty()) return {};
  ExpressionBuilder builder;
  for (std::size_t i = 0; i < Tokens.size(); i += TokenLength(Tokens, i)) {
    const char c = Tokens[i];
    if (IsOperandToken(Tokens, i)) {
      builder.PushOperand(Tokens.substr(i, TokenLength(Tokens, i)));
    } else if (c == ')') {
      builder.CloseParenthesis();
    } else if (c == '(' || c == NegationToken || IsFunctionCode(c)) {
      builder.PushPrefix(c);
    } else {
      builder.PushOperator(c);
    }
  }
  return builder.Finish();
}

int MaxPostfixDepth(std::string_view Postfix) {
  int depth = 0;
  int deepest = 0;
  for (std::size_t i = 0; i < Postfix.size(); i += TokenLength(Postfix, i)) {
    if (IsOperandToken(Postfix, i)) {
      deepest = std::max(deepest, ++depth);
    } else if (IsBinaryOperator(Postfix[i])) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace formula
