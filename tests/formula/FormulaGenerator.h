// Random formulas of the language, as a person might type them and worse:
// every function and spelling, implicit products, powers of every kind,
// long chains that spill the x87 registers. Shared by the tests that hold
// an evaluation against another.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "FormulaLanguage.h"

namespace formula_test {

// Concatenation that GCC 12 does not mistake for overlapping copies.
inline std::string Join(std::initializer_list<std::string_view> Pieces) {
  std::string joined;
  for (std::string_view piece : Pieces) joined += piece;
  return joined;
}

class FormulaGenerator {
 public:
  explicit FormulaGenerator(unsigned Seed) : Random(Seed) {}

  std::string Next() { return Expression(0); }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Random); }
  bool Chance(int percent) { return Pick(100) < percent; }

  std::string Constant() {
    const int kind = Pick(4);
    if (kind == 0) return std::to_string(Pick(20));
    if (kind == 1) return std::to_string(Pick(10)) + (Chance(50) ? "." : ",") + std::to_string(Pick(1000));
    if (kind == 2) return "pi";
    return "1";
  }

  std::string Leaf() {
    static const char* const Names[] = {"u", "v", "p", "q", "r", "s", "U", "V"};
    return Chance(60) ? Names[Pick(8)] : Constant();
  }

  std::string FunctionName() {
    const std::vector<formula::WrittenFunction>& names = formula::FunctionNames();
    std::string name = names[Pick(static_cast<int>(names.size()))].Name;
    if (Chance(50))
      for (char& c : name) c = static_cast<char>(c - 'A' + 'a');
    return name;
  }

  std::string Exponent() {
    static const char* const Exponents[] = {"2", "3", "0", "1", "(-1)", "(-2)", "4", "0.5", "1.5", "v", "p", "2.0"};
    return Exponents[Pick(12)];
  }

  // A right-nested chain keeps one more value live at every level.
  std::string Chain(int Depth) {
    static const char Operators[] = {'+', '-', '*', '/'};
    const int length = 8 + Pick(8);
    std::string text;
    for (int i = 0; i < length; ++i) text += Factor(Depth + 1) + Operators[Pick(4)] + "(";
    text += Factor(Depth + 1);
    text += std::string(length, ')');
    return text;
  }

  std::string Factor(int Depth) {
    if (Depth >= 4) return Leaf();
    switch (Pick(10)) {
      case 0:
      case 1: return Leaf();
      case 2: return Join({FunctionName(), "(", Expression(Depth + 1), ")"});
      case 3: return Join({"(", Expression(Depth + 1), ")^", Exponent()});
      case 4: return Join({"(-", Expression(Depth + 1), ")"});
      case 5: return std::to_string(1 + Pick(9)) + Leaf();  // implicit product, such as 2u
      case 6: return Join({"(", Expression(Depth + 1), ")(", Expression(Depth + 1), ")"});
      case 7: return Depth < 2 ? Chain(Depth) : Leaf();
      case 8: return Leaf() + " " + Leaf();
      default: return FunctionName() + "(" + Leaf() + ")";
    }
  }

  std::string Expression(int Depth) {
    static const char* const Operators[] = {"+", "-", "*", "/", " + ", "*"};
    std::string text = Depth == 0 && Chance(20) ? "-" : "";
    text += Factor(Depth);
    const int terms = Pick(4);
    for (int i = 0; i < terms; ++i) text += Operators[Pick(6)] + Factor(Depth);
    return text;
  }

  std::mt19937 Random;
};

// A fixed seed, so that a failure can be replayed; FORMULA_TEST_SEED tries
// another.
inline unsigned Seed() {
  const char* seed = std::getenv("FORMULA_TEST_SEED");
  return seed ? static_cast<unsigned>(std::stoul(seed)) : 20261215u;
}

}  // namespace formula_test
