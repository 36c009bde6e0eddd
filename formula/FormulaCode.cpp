#include "FormulaCode.h"

#include <initializer_list>
#include <stdexcept>

#include "FormulaLanguage.h"

namespace formula {
namespace {

constexpr std::int32_t DoubleSize = 8;
constexpr int RegisterCount = 8;
constexpr std::uint8_t Return = 0xC3;

std::int32_t Offset(std::size_t Index) { return static_cast<std::int32_t>(Index * DoubleSize); }

bool FitsInByte(std::int32_t Displacement) { return Displacement >= -128 && Displacement <= 127; }

// The operands of the binary operator or function being emitted.
struct Slots {
  int Left = 0;
  int Right = 0;
  int Argument = 0;
};

// Appends code and keeps the model of the x87 register stack: Free is 8
// minus the formula values held in registers; older values live in 8-byte
// slots pushed below RSP.
class Emitter {
 public:
  explicit Emitter(const DataLayout& Layout) : Layout(Layout) {}

  // Makes at least Needed registers free by spilling the deepest values.
  void Reserve(int Needed) {
    if (Free < Needed && Free == 0) {
      Append({0xD9, 0xF6});              // fdecstp
      Append({0x48, 0x83, 0xEC, 0x08});  // sub rsp, 8
      Append({0xDD, 0x1C, 0x24});        // fstp qword [rsp]
      Free = 1;
    }
    while (Free < Needed) {
      const auto deepest = static_cast<std::uint8_t>(0xC7 - Free);
      Append({0xD9, deepest});           // fld st(7 - F)
      Append({0x48, 0x83, 0xEC, 0x08});  // sub rsp, 8
      Append({0xDD, 0x1C, 0x24});        // fstp qword [rsp]
      Append({0xDD, deepest});           // ffree st(7 - F)
      ++Free;
    }
  }

  // Before a binary operator whose left operand is spilled: brings it back
  // under the right one.
  void Reload() {
    Append({0xDD, 0xD9});              // fstp st(1)
    Append({0xDD, 0x04, 0x24});        // fld qword [rsp]
    Append({0x48, 0x83, 0xC4, 0x08});  // add rsp, 8
    Append({0xD9, 0xC9});              // fxch st(1)
    --Free;
  }

  void Append(std::initializer_list<std::uint8_t> Bytes) {
    for (std::uint8_t b : Bytes) Code.push_back(static_cast<char>(b));
  }

  void AppendDisplacement(std::int32_t Displacement) {
    const auto bits = static_cast<std::uint32_t>(Displacement);
    for (int shift = 0; shift < 32; shift += 8) Code.push_back(static_cast<char>((bits >> shift) & 0xFF));
  }

  void Append(const Template& Listing, const Slots& Operands = {}) {
    for (const Instruction& instruction : Listing) {
      for (std::uint8_t b : instruction.Bytes) Code.push_back(static_cast<char>(b));
      if (instruction.Operand != Field::None) AppendDisplacement(Resolve(instruction.Operand, Operands));
    }
  }

  // fld qword [rax + Displacement], the short form when it fits.
  void LoadFromArray(std::int32_t Displacement) {
    if (Displacement == 0) {
      Append({0xDD, 0x00});  // fld qword [rax]
    } else if (FitsInByte(Displacement)) {
      Append({0xDD, 0x40, static_cast<std::uint8_t>(Displacement)});  // fld qword [rax + d8]
    } else {
      Append({0xDD, 0x80});  // fld qword [rax + d32]
      AppendDisplacement(Displacement);
    }
  }

  void LoadFromData(std::int32_t Displacement) {
    Append({0xDD, 0x81});  // fld qword [rcx + d32]
    AppendDisplacement(Displacement);
  }

  void StoreToData(std::int32_t Displacement) {
    Append({0xDD, 0x99});  // fstp qword [rcx + d32]
    AppendDisplacement(Displacement);
  }

  void Finish() { Code.push_back(static_cast<char>(Return)); }

  int Free = RegisterCount;
  std::string Code;

 private:
  std::int32_t Resolve(Field Operand, const Slots& Operands) const {
    switch (Operand) {
      case Field::SlotL: return Layout.SlotOffset(Operands.Left);
      case Field::SlotR: return Layout.SlotOffset(Operands.Right);
      case Field::SlotT: return Layout.SlotOffset(Operands.Argument);
      default: return DataLayout::CellOffset(Operand);
    }
  }

  const DataLayout& Layout;
};

std::size_t TokenLength(std::string_view Postfix, std::size_t Position) {
  return IsReferenceLead(Postfix[Position]) ? 2 : 1;
}

int ReferenceOf(std::string_view Postfix, std::size_t Position) {
  return static_cast<unsigned char>(Postfix[Position + 1]);
}

// Pushes the value of an operand: "1", pi, a variable from the array, or a
// parameter or constant from the constants table.
void LoadOperand(Emitter& Out, std::string_view Postfix, std::size_t Position, int VariableCount,
                 const DataLayout& Layout) {
  const char c = Postfix[Position];
  if (c == OneToken) {
    Out.Append({0xD9, 0xE8});  // fld1
  } else if (c == PiToken) {
    Out.Append({0xD9, 0xEB});  // fldpi
  } else if (const int k = ReferenceOf(Postfix, Position); k <= VariableCount) {
    Out.LoadFromArray(Offset(k - 1));
  } else {
    Out.LoadFromData(Layout.ElementOffset(k - VariableCount));
  }
}

// Stores the derivative of an operand in its slot: the direction component
// of a variable, 0 for everything else.
void StoreOperandDerivative(Emitter& Out, std::string_view Postfix, std::size_t Position, int VariableCount,
                            std::int32_t Slot) {
  const bool isVariable = IsReferenceLead(Postfix[Position]) && ReferenceOf(Postfix, Position) <= VariableCount;
  if (isVariable) {
    Out.LoadFromArray(Offset(ReferenceOf(Postfix, Position) + VariableCount - 1));
  } else {
    Out.Append({0xD9, 0xEE});  // fldz
  }
  Out.StoreToData(Slot);
}

bool IsOperand(char c) { return c == OneToken || c == PiToken || IsReferenceLead(c); }

}  // namespace

std::int32_t DataLayout::CellOffset(Field Cell) {
  switch (Cell) {
    case Field::HalfPi: return Offset(0);
    case Field::Big: return Offset(1);
    case Field::MinusBig: return Offset(2);
    case Field::Tiny: return Offset(3);
    case Field::SeventyFive: return Offset(4);
    default: throw std::logic_error("not a constant cell");
  }
}

std::int32_t DataLayout::ElementOffset(int Index) const { return Offset(TableStart + Index); }

std::int32_t DataLayout::SlotOffset(int Slot) const { return Offset(SlotStart() + Slot); }

std::string GenerateValueCode(std::string_view Postfix, int VariableCount, const DataLayout& Layout) {
  Emitter out(Layout);
  for (std::size_t i = 0; i < Postfix.size(); i += TokenLength(Postfix, i)) {
    const char c = Postfix[i];
    if (IsOperand(c)) {
      out.Reserve(1);
      LoadOperand(out, Postfix, i, VariableCount, Layout);
      --out.Free;
    } else if (IsBinaryOperator(c)) {
      if (out.Free == RegisterCount - 1) out.Reload();
      if (c == '/') out.Reserve(1);
      out.Append(ValueOperator(c));
      ++out.Free;
    } else if (c == NegationToken) {
      out.Append(ValueOperator(c));
    } else {
      const FunctionTemplates& function = FunctionTemplatesOf(c);
      out.Reserve(function.Reserve);
      out.Append(function.Value);
    }
  }
  out.Finish();
  return out.Code;
}

std::string GenerateDerivativeCode(std::string_view Postfix, int VariableCount, const DataLayout& Layout) {
  constexpr int FunctionReserve = 2;
  Emitter out(Layout);
  int depth = 0;
  for (std::size_t i = 0; i < Postfix.size(); i += TokenLength(Postfix, i)) {
    const char c = Postfix[i];
    if (IsOperand(c)) {
      out.Reserve(1);
      ++depth;
      StoreOperandDerivative(out, Postfix, i, VariableCount, Layout.SlotOffset(depth));
      LoadOperand(out, Postfix, i, VariableCount, Layout);
      --out.Free;
    } else if (IsBinaryOperator(c)) {
      if (out.Free == RegisterCount - 1) out.Reload();
      out.Reserve(c == '*' || c == '/' ? 2 : 1);
      out.Append(DerivativeOperator(c), {.Left = depth - 1, .Right = depth});
      ++out.Free;
      --depth;
    } else if (c == NegationToken) {
      out.Reserve(1);
      out.Append(DerivativeOperator(c), {.Argument = depth});
    } else {
      out.Reserve(FunctionReserve);
      out.Append(FunctionTemplatesOf(c).Derivative, {.Argument = depth});
    }
  }
  out.Finish();
  return out.Code;
}

}  // namespace formula
