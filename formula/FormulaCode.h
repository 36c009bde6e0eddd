// Postfix text to x87 machine code: the value code, and the derivative code
// that also carries a directional derivative for every value.
//
// Calling contract of the generated code (x86-64): RAX holds the address of
// the variable array (for the derivative code followed by the direction),
// RDX its highest index (not read), RCX the data block; the x87 stack is
// empty. The code returns with the result in ST(0), every other x87
// register free and RSP as on entry; values beyond the eight registers are
// spilled below RSP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "X87Templates.h"

namespace formula {

// Where the code finds what it reads besides the variable array: the data
// block holds the constant cells, then the constants table, then the
// derivative slots, all 64-bit floats.
struct DataLayout {
  std::size_t TableLength = 0;

  static constexpr std::size_t TableStart = CellCount;
  std::size_t SlotStart() const { return TableStart + TableLength; }

  static std::int32_t CellOffset(Field Cell);
  std::int32_t ElementOffset(int Index) const;
  std::int32_t SlotOffset(int Slot) const;
};

std::string GenerateValueCode(std::string_view Postfix, int VariableCount, const DataLayout& Layout);
std::string GenerateDerivativeCode(std::string_view Postfix, int VariableCount, const DataLayout& Layout);

}  // namespace formula
