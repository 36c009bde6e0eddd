// The fixed x87 instruction templates of the generated code, written as
// listings: one instruction a line, its bytes beside its mnemonic.
//
// Operands that name memory other than the variable array are base-relative
// with a 32-bit displacement, [rcx+d32] (ModRM mod=10, r/m=001): every such
// instruction is six bytes, so the jump displacements inside the templates
// stay those of the absolute-address forms.
#pragma once

#include <cstdint>
#include <vector>

namespace formula {

// What the 4-byte displacement after an instruction's bytes stands for.
enum class Field : std::uint8_t {
  None,
  HalfPi,      // cell pi/2
  Big,         // cell 1e24
  MinusBig,    // cell -1e24
  Tiny,        // cell 1e-24
  SeventyFive, // cell 75
  SlotL,       // derivative of the left operand and of the result
  SlotR,       // derivative of the right operand
  SlotT,       // derivative of a function's argument and result
};

struct Instruction {
  std::vector<std::uint8_t> Bytes;
  Field Operand = Field::None;
};

using Template = std::vector<Instruction>;

// The constant cells, in the order of their place in the data block.
constexpr double CellValues[] = {1.5707963267948966, 1e24, -1e24, 1e-24, 75.0};
constexpr int CellCount = 5;

// Shared routines, inline wherever used.
extern const Template DIV;
extern const Template LN;
extern const Template POW2;

// Per function code "A".."R": its template in the value code, the registers
// it needs free beyond its argument, and its template in the derivative
// code (which always reserves two).
struct FunctionTemplates {
  char Code;
  int Reserve;
  Template Value;
  Template Derivative;
};
const FunctionTemplates& FunctionTemplatesOf(char Code);

// Binary operators and negation: value templates take L and R as operands,
// derivative templates also the slots L and R (T for negation).
const Template& ValueOperator(char Operator);
const Template& DerivativeOperator(char Operator);

}  // namespace formula
