// The generated machine code, byte for byte, and the shape of its templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FormulaCode.h"
#include "FormulaTestSupport.h"
#include "OCFunctDDDoubleSafe.h"
#include "X87Templates.h"

using namespace formula;
using formula_test::Disp;
using formula_test::Hex;
using formula_test::ToHex;

namespace {

// Compiles short formulas and compares the x87 machine code with bytes written out by hand, so a
// changed instruction, register or displacement shows. The derivative tests keep the object, since
// BuildDerivativeCode has to follow Compile. The template tests compile nothing and only check
// where short jumps land.
std::string ValueCodeOf(const std::string& Formula) {
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile(Formula, "uv", message, "pqrs");
  EXPECT_EQ(message, "") << Formula;
  return function.ValueCodeText();
}

std::int32_t Element(int Index) { return DataLayout{}.ElementOffset(Index); }

const std::string Spill = Hex("48 83 EC 08 DD 1C 24");        // sub rsp, 8; fstp qword [rsp]
// Undoes Spill: fstp st(1) moves the top value into the register the spilled one left, fld and add
// fetch the spilled value from the stack, and fxch puts it back below the newer one.
const std::string Reload = Hex("DD D9 DD 04 24 48 83 C4 08 D9 C9");

TEST(ValueCode, OneVariableIsALoadAndAReturn) { EXPECT_EQ(ToHex(ValueCodeOf("u")), "DD 00 C3"); }

// Variables are read through rax, constants through rcx. u^5 is u squared twice, then times u. 16
// is element 5, 20 is element 7 and 5 is element 6, so the table does not follow the order of the
// text.
TEST(ValueCode, MatchesTheWorkedExample) {
  const std::string expected = Hex("DD 40 08") + Hex("DD 81") + Disp(Element(5)) + Hex("DD 00 D8 C8 D8 C8 DD 00") +
                               Hex("DE C9 DE C9") + Hex("DD 81") + Disp(Element(7)) +
                               Hex("DD 00 D8 C8 DD 00 DE C9 DE C9 DE E9") + Hex("DD 81") + Disp(Element(6)) +
                               Hex("DD 00 DE C9 DE C1 DE C9 C3");
  EXPECT_EQ(ToHex(ValueCodeOf("v(16 u^5 - 20 u^3 + 5 u)")), ToHex(expected));
}

TEST(ValueCode, NinthLiveValueSpillsTheDeepestAndTheLastSumReloadsIt) {
  std::string expected;
  for (int i = 0; i < 8; ++i) expected += Hex("DD 00");
  expected += Hex("D9 F6") + Spill + Hex("DD 00");  // fdecstp rotates the deepest value up
  for (int i = 0; i < 7; ++i) expected += Hex("DE C1");
  expected += Reload + Hex("DE C1 C3");
  EXPECT_EQ(ToHex(ValueCodeOf("u+(u+(u+(u+(u+(u+(u+(u+u)))))))")), ToHex(expected));
}

TEST(ValueCode, FunctionNeedingTwoRegistersWithSevenLiveSpillsOne) {
  std::string expected;
  for (int i = 0; i < 7; ++i) expected += Hex("DD 00");
  // With seven registers in use fdecstp would bring up the empty one, so a copy of the deepest
  // value is pushed and stored, and ffree then empties the original.
  expected += Hex("D9 C6") + Spill + Hex("DD C6");  // fld st(6) ... ffree st(6)
  expected += Hex("D9 EA DE C9");                    // exp: fldl2e; fmulp, then POW2
  const std::string code = ValueCodeOf("u+(u+(u+(u+(u+(u+exp(u))))))");
  ASSERT_EQ(code.substr(0, expected.size()), expected) << ToHex(code);
  EXPECT_EQ(code.substr(code.size() - Reload.size() - 3), Reload + Hex("DE C1 C3"));
}

TEST(ValueCode, ParametersAndConstantsComeFromTheConstantsTable) {
  // p is element 1, the first constant element 5.
  EXPECT_EQ(ToHex(ValueCodeOf("p*2")),
            ToHex(Hex("DD 81") + Disp(Element(1)) + Hex("DD 81") + Disp(Element(5)) + Hex("DE C9 C3")));
  // A divisor other than 0 takes the jump 75 0C, 12 bytes on to the division DE F9. A divisor of 0
  // is dropped, the numerator is multiplied by Big, and EB 02 skips the division.
  EXPECT_EQ(ToHex(ValueCodeOf("1/pi")), "D9 E8 D9 EB D9 EE DF F1 75 0C DD D8 DD 81 " +
                                            ToHex(Disp(DataLayout::CellOffset(Field::Big))) + " DE C9 EB 02 DE F9 C3");
}

TEST(DerivativeCode, MatchesTheWorkedExampleOfAProduct) {
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile("u*v", "uv", message, "pqrs");
  function.BuildDerivativeCode();
  // Layout of this compile: the table has np + 8 entries, slot 1 and 2 follow.
  const DataLayout layout{4 + 8};
  const std::string l = Disp(layout.SlotOffset(1)), r = Disp(layout.SlotOffset(2));
  // The array holds u, v, du, dv at offsets 0, 8, 16 and 24. Slots 1 and 2 first take du and dv;
  // then u*dv + v*du overwrites slot 1, while u*v stays in st(0).
  const std::string expected = Hex("DD 40 10 DD 99") + l + Hex("DD 00") + Hex("DD 40 18 DD 99") + r +
                               Hex("DD 40 08") + Hex("D9 C0 D8 CA D9 CA DD 81") + r + Hex("DE C9 DD 81") + l +
                               Hex("DE CA DE C1 DD 99") + l + Hex("C3");
  EXPECT_EQ(ToHex(function.DerivativeCodeText()), ToHex(expected));
}

TEST(DerivativeCode, ManyVariablesReachTheirDirectionWithALongDisplacement) {
  // Eleven variables: the direction of z is element 21 of the array, past
  // the reach of an 8-bit displacement.
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile("z", "pqrstuvwxyz", message, "");
  ASSERT_EQ(message, "");
  function.BuildDerivativeCode();
  EXPECT_EQ(ToHex(function.DerivativeCodeText().substr(0, 6)), ToHex(Hex("DD 80") + Disp(21 * 8)));
  std::vector<double> values(22, 0.0);
  values[10] = 3.0;   // z
  values[21] = -2.5;  // its direction
  double value = 0, derivative = 0;
  function.EvaluateWithDerivative(values, value, derivative);
  EXPECT_EQ(value, 3.0);
  EXPECT_EQ(derivative, -2.5);
}

// Every jump of a template, forward or back, lands on an instruction
// boundary inside it or on its end, and the templates that read memory use
// the 6-byte form.
void ExpectJumpsLandOnInstructions(const Template& Listing, char Name) {
  std::vector<std::ptrdiff_t> boundaries{0};
  // Entry i is the offset where instruction i starts, and the last entry is the template's end; an
  // operand adds a 4-byte displacement.
  for (const Instruction& instruction : Listing)
    boundaries.push_back(boundaries.back() + instruction.Bytes.size() + (instruction.Operand == Field::None ? 0 : 4));
  for (std::size_t i = 0; i < Listing.size(); ++i) {
    const std::vector<std::uint8_t>& bytes = Listing[i].Bytes;
    if (Listing[i].Operand != Field::None) {
      EXPECT_EQ(bytes.size(), 2u) << Name << " instruction " << i;
    }
    const bool isJump = bytes.size() == 2 && (bytes[0] == 0xEB || (bytes[0] >= 0x70 && bytes[0] <= 0x7F));
    if (!isJump) continue;
    // A short jump counts from the end of its own instruction, and its byte is signed: F8 in a
    // jump ending at offset 20 leads to 12.
    const std::ptrdiff_t target = boundaries[i + 1] + static_cast<std::int8_t>(bytes[1]);
    EXPECT_NE(std::find(boundaries.begin(), boundaries.end(), target), boundaries.end())
        << Name << " jump at instruction " << i << " lands inside an instruction";
  }
}

TEST(Templates, JumpsLandOnInstructionBoundaries) {
  for (char code = 'A'; code <= 'R'; ++code) {
    ExpectJumpsLandOnInstructions(FunctionTemplatesOf(code).Value, code);
    ExpectJumpsLandOnInstructions(FunctionTemplatesOf(code).Derivative, code);
  }
  for (char op : {'+', '-', '*', '/', '#'}) {
    ExpectJumpsLandOnInstructions(ValueOperator(op), op);
    ExpectJumpsLandOnInstructions(DerivativeOperator(op), op);
  }
}

}  // namespace
