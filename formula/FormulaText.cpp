#include "FormulaText.h"

#include <charconv>
#include <optional>

#include "FormulaLanguage.h"

namespace formula {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A new constant that reaches the end of the constants table makes the
// table this much longer than its index.
constexpr int TableGrowth = 10;

std::string ReferencePair(int k) {
  return {static_cast<char>(ReferenceLead), static_cast<char>(k)};
}

}  // namespace

// <normalised> = the formula upper-cased, blanks dropped, "*" made explicit
// between juxtaposed factors, a leading "-" written "#".
int NormaliseFormula(std::string_view Formula, std::string& Normalised) {
  Normalised.clear();
  if (Formula.empty()) return NothingWritten;
  char lastWritten = '(';
  char previousInput = '(';
  int depth = 0;
  auto write = [&](char c) {
    Normalised.push_back(c);
    lastWritten = c;
  };
  for (char raw : Formula) {
    const char c = UpperCase(raw);
    if (IsBlank(c)) {
    } else if (c == '\'' || c == ',' || c == '.') {
      write('.');
    } else if (c == '(' || c == '[' || c == '{') {
      if (lastWritten == ')' || IsDigit(lastWritten)) write('*');
      write('(');
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      write(')');
      if (--depth < 0) break;
    } else if (c == '*') {
      if (lastWritten == '*') {
        Normalised.back() = '^';  // "**" is a power
        lastWritten = '^';
      } else {
        write('*');
      }
    } else if (c == '+') {
      if (lastWritten != '(') write('+');
    } else if (c == '-') {
      write(lastWritten == '(' ? NegationToken : '-');
    } else if (c == '/' || c == '\\') {
      write('/');
    } else if (c == '^') {
      write('^');
    } else if (IsDigit(c)) {
      if (lastWritten == ')' || IsLetter(lastWritten) || (IsDigit(lastWritten) && previousInput == ' '))
        write('*');
      write(c);
    } else if (IsLetter(c)) {
      if (lastWritten == ')' || IsDigit(lastWritten) || (IsLetter(lastWritten) && previousInput == ' '))
        write('*');
      write(c);
    } else {
      return CharacterNotAllowed;
    }
    previousInput = c;
  }
  if (depth != 0) return UnbalancedParentheses;
  if (Normalised.empty()) return NothingWritten;
  return Success;
}

namespace {

// <number> = digit {digit} ["." digit {digit}], read with "." as decimal
// separator whatever the locale. Advances Position past the number.
std::optional<double> ReadNumber(std::string_view Text, std::size_t& Position) {
  const std::size_t start = Position;
  int points = 0;
  while (Position < Text.size() && (IsDigit(Text[Position]) || Text[Position] == '.')) {
    if (Text[Position] == '.') ++points;
    ++Position;
  }
  const std::string_view written = Text.substr(start, Position - start);
  if (points > 1 || written.back() == '.') return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(written.data(), written.data() + written.size(), value,
                                            std::chars_format::fixed);
  if (error == std::errc::result_out_of_range) {
    // Too small for a double is zero; too large is no number we can hold.
    const std::string_view wholePart = written.substr(0, written.find('.'));
    if (wholePart.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    return 0.0;
  }
  if (error != std::errc() || end != written.data() + written.size()) return std::nullopt;
  return value;
}

// The token of a number: "1", or the reference of its (possibly new) entry
// in the constants table. Returns Success or TooManyConstants.
int AppendConstant(double Value, LexContext& Context, std::string& Tokens) {
  if (Value == 1.0) {
    Tokens.push_back(OneToken);
    return Success;
  }
  std::vector<double>& table = *Context.Table;
  const int nv = Context.VariableCount;
  for (int i = Context.ParameterCount + 1; i <= Context.ConstantCounter; ++i) {
    if (table[i] == Value) {
      Tokens += ReferencePair(i + nv);
      return Success;
    }
  }
  const int index = ++Context.ConstantCounter;
  if (index + nv > MaxReference) return TooManyConstants;
  if (index >= static_cast<int>(table.size())) table.resize(index + TableGrowth, 0.0);
  table[index] = Value;
  Tokens += ReferencePair(index + nv);
  return Success;
}

void NoteNameUsed(char Letter, std::string& NamesUsed) {
  if (NamesUsed.find(Letter) == std::string::npos) NamesUsed.push_back(Letter);
}

// <names> = {name | "PI"}, resolved from the last letter back to the first
// and joined by "*" in text order.
std::optional<std::string> ResolveNames(std::string_view Run, LexContext& Context) {
  std::vector<std::string> items;
  for (std::size_t j = Run.size(); j > 0;) {
    const char letter = Run[j - 1];
    const std::size_t position = Context.AllNames.find(letter);
    if (position != std::string_view::npos) {
      items.push_back(ReferencePair(static_cast<int>(position) + 1));
      NoteNameUsed(letter, *Context.NamesUsed);
      j -= 1;
    } else if (letter == 'I' && j >= 2 && Run[j - 2] == 'P') {
      items.emplace_back(1, PiToken);
      j -= 2;
    } else {
      return std::nullopt;
    }
  }
  std::string joined;
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    if (!joined.empty()) joined.push_back('*');
    joined += *item;
  }
  return joined;
}

struct Resolution {
  std::string Tokens;
  bool EndsInFunction = false;
};

// A run followed by "(" may end in a function name: the longest suffix that
// names a function wins, and the letters before it are names.
std::optional<Resolution> ResolveRun(std::string_view Run, bool FollowedByParenthesis, LexContext& Context) {
  if (FollowedByParenthesis && Run.size() > 1) {
    for (std::size_t start = 0; start < Run.size(); ++start) {
      const char code = LookupFunction(Run.substr(start));
      if (code == '?') continue;
      if (start == 0) return Resolution{std::string(1, code), true};
      std::optional<std::string> names = ResolveNames(Run.substr(0, start), Context);
      if (!names) return std::nullopt;
      return Resolution{*names + '*' + code, true};
    }
  }
  std::optional<std::string> names = ResolveNames(Run, Context);
  if (!names) return std::nullopt;
  return Resolution{*names, false};
}

}  // namespace

// <tokens> = the normalised text with numbers as constants and letter runs
// as function codes, references and pi.
int LexFormula(std::string_view Normalised, LexContext& Context, std::string& Tokens) {
  Tokens.clear();
  std::size_t i = 0;
  while (i < Normalised.size()) {
    const char c = Normalised[i];
    if (IsLetter(c)) {
      const std::size_t start = i;
      while (i < Normalised.size() && IsLetter(Normalised[i])) ++i;
      const bool followedByParenthesis = i < Normalised.size() && Normalised[i] == '(';
      const std::optional<Resolution> resolved =
          ResolveRun(Normalised.substr(start, i - start), followedByParenthesis, Context);
      if (!resolved) return MiswrittenName;
      Tokens += resolved->Tokens;
      if (followedByParenthesis && !resolved->EndsInFunction) Tokens.push_back('*');
    } else if (IsDigit(c)) {
      const std::optional<double> value = ReadNumber(Normalised, i);
      if (!value) return MiswrittenNumber;
      if (const int code = AppendConstant(*value, Context, Tokens); code != Success) return code;
    } else if (c == '.') {
      return MiswrittenNumber;
    } else {
      Tokens.push_back(c);
      ++i;
    }
  }
  return Success;
}

}  // namespace formula
