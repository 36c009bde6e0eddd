// Every template the code generators hold, byte for byte, against the
// listings of the value code and the derivative code written out here: a
// wrong byte fails even where no evaluated value would change.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FormulaTestSupport.h"
#include "X87Templates.h"

using namespace formula;

namespace {

// One listing: its name, the registers its value template reserves first
// (value functions only), its instructions and its bytes. In the bytes,
// <cell> and <L>, <R>, <T> stand for the 4-byte address of a constant cell
// or derivative slot, and a routine's name for its bytes; "+" joins pieces.
struct Listing {
  // Token that stands for the whole routine in other rows' Bytes, and in the operator and function
  // tables the character, Name[0], by which the tests look the template up.
  const char* Name;
  // Compared only for the rows of ValueFunctions.
  int Reserve;
  // Printed when a comparison fails and never parsed, so it has to be kept in step with Bytes by
  // hand.
  const char* Instructions;
  // Tokens are split at white space, so a space must separate every two of them. A name in angle
  // brackets counts as four bytes in jump distances: DIV's 75 0C skips 2 + 6 + 2 + 2 = 12 bytes,
  // the 6 being DD 05 and its address.
  const char* Bytes;
};

// Fills Reserve in the tables whose rows have no reservation to compare; no test reads it.
constexpr int NoReserve = -1;

// No row names another, which ends the expansion in Expected after one level. DIV turns a zero
// divisor into a factor of 1e24, so 3 / 0 gives 3e24 and 0 / 0 gives 0. LN gives -75 for arguments
// of 0 or less. POW2 gives 1e24 or 1e-24 for exponents beyond 75 in size; otherwise it splits off
// the nearest whole number, as f2xm1 takes only -1 to 1: 2.75 becomes 2^-0.25 times 2^3. CHAIN
// expects the function's derivative in st(0) above its value, multiplies the slot by it and leaves
// the value on top.
const Listing Routines[] = {
    {"DIV", NoReserve,
     "fldz; fcomip st, st(1); jne +12; fstp st(0); fld qword <1e24>; fmulp st(1), st; jmp +2; fdivp st(1), st",
     "D9 EE DF F1 75 0C DD D8 DD 05 <1e24> DE C9 EB 02 DE F9"},
    {"LN", NoReserve,
     "fldz; fcomip st, st(1); jb +12; fstp st(0); fld qword <75>; fchs; jmp +10; fld1; fxch st(1); fyl2x; "
     "fldln2; fmulp st(1), st",
     "D9 EE DF F1 72 0C DD D8 DD 05 <75> D9 E0 EB 0A D9 E8 D9 C9 D9 F1 D9 ED DE C9"},
    {"POW2", NoReserve,
     "fld st(0); fabs; fld qword <75>; fcomip st, st(1); fstp st(0); jb +26; fld st(0); frndint; fxch "
     "st(1); fsub st, st(1); f2xm1; fld1; faddp st(1), st; fxch st(1); fld1; fscale; fstp st(1); fmulp "
     "st(1), st; jmp +22; fldz; fcomip st, st(1); fstp st(0); jb +8; fld qword <1e-24>; jmp +6; fld qword "
     "<1e24>",
     "D9 C0 D9 E1 DD 05 <75> DF F1 DD D8 72 1A D9 C0 D9 FC D9 C9 D8 E1 D9 F0 D9 E8 DE C1 D9 C9 D9 E8 D9 FD "
     "DD D9 DE C9 EB 16 D9 EE DF F1 DD D8 72 08 DD 05 <1e-24> EB 06 DD 05 <1e24>"},
    {"CHAIN", NoReserve, "fld qword [T]; fmulp st(1), st; fstp qword [T]", "DD 05 <T> DE C9 DD 1D <T>"},
    {"LNCORE", NoReserve, "fld1; fxch st(1); fyl2x; fldln2; fmulp st(1), st", "D9 E8 D9 C9 D9 F1 D9 ED DE C9"},
    // After a trigonometric instruction: while C2 tells that it left its
    // operand of 2^63 or more as it was, back to the reduction before it; the
    // jump's displacement follows the routine's name where it is used.
    {"RETRY", NoReserve, "push rax; fnstsw ax; test ah, 4; pop rax; jnz", "50 DF E0 F6 C4 04 58 75"},
};

// The left operand is in st(1) and the right one in st(0); each binary row pops one register and
// leaves the result on top, so 7 - 2 is st(1) - st(0) = 5. The row "#" changes the sign of the
// single value in st(0) and pops nothing.
const Listing ValueOperators[] = {
    {"+", NoReserve, "faddp st(1), st", "DE C1"},
    {"-", NoReserve, "fsubp st(1), st", "DE E9"},
    {"*", NoReserve, "fmulp st(1), st", "DE C9"},
    {"/", NoReserve, "DIV", "DIV"},
    {"#", NoReserve, "fchs", "D9 E0"},
};

// The argument comes in st(0) and the result replaces it. Reserve is the largest number of
// registers in use above the argument at one time: D and N push nothing and have 0, while K holds
// a copy of x and a 1 and has 2. Arguments outside the domain get a fixed result instead of a
// fault, such as 0 for E below 0 and plus or minus pi/2 for K beyond 1. The x87 loads, stores and
// arithmetic between an fcomip and its jump leave the processor flags alone, so R can test the
// sign of x after the whole logarithm.
const Listing ValueFunctions[] = {
    {"A", 1, "fldpi; fadd st, st; fxch st(1); fprem; fstp st(1); fcos; RETRY -21",
     "D9 EB D8 C0 D9 C9 D9 F8 DD D9 D9 FF + RETRY EB"},
    {"B", 1, "same reduction; fsin; RETRY -21", "D9 EB D8 C0 D9 C9 D9 F8 DD D9 D9 FE + RETRY EB"},
    {"C", 2, "fldl2e; fmulp st(1), st; POW2", "D9 EA DE C9 + POW2"},
    {"D", 0, "fmul st, st", "D8 C8"},
    {"E", 1, "fldz; fcomip st, st(1); jb +6; fstp st(0); fldz; jmp +2; fsqrt",
     "D9 EE DF F1 72 06 DD D8 D9 EE EB 02 D9 FA"},
    {"F", 1, "LN", "LN"},
    {"G", 1, "fldpi; fxch st(1); fprem; fstp st(1); fptan; RETRY -19; fstp st(0)",
     "D9 EB D9 C9 D9 F8 DD D9 D9 F2 + RETRY ED + DD D8"},
    {"H", 2,
     "fldl2e; fmulp st(1), st; POW2; fld st(0); fld1; fdivrp st(1), st; fsubp st(1), st; fld1; fchs; fxch "
     "st(1); fscale; fstp st(1)",
     "D9 EA DE C9 + POW2 + D9 C0 D9 E8 DE F1 DE E9 D9 E8 D9 E0 D9 C9 D9 FD DD D9"},
    {"I", 2, "as H with faddp st(1), st in place of fsubp",
     "D9 EA DE C9 + POW2 + D9 C0 D9 E8 DE F1 DE C1 D9 E8 D9 E0 D9 C9 D9 FD DD D9"},
    {"J", 2,
     "fldl2e; fmulp st(1), st; POW2; fmul st, st; fld1; fsubr st, st(1); fxch st(1); fld1; faddp st(1), "
     "st; fdivp st(1), st",
     "D9 EA DE C9 + POW2 + D8 C8 D9 E8 D8 E9 D9 C9 D9 E8 DE C1 DE F9"},
    {"K", 2,
     "fld st(0); fabs; fld1; fcomip st, st(1); fstp st(0); jb +14; fld st(0); fmul st, st; fld1; fsubrp "
     "st(1), st; fsqrt; fpatan; jmp +16; fldz; fcomip st, st(1); fstp st(0); fld qword <pi/2>; jb +2; fchs",
     "D9 C0 D9 E1 D9 E8 DF F1 DD D8 72 0E D9 C0 D8 C8 D9 E8 DE E1 D9 FA D9 F3 EB 10 D9 EE DF F1 DD D8 DD "
     "05 <pi/2> 72 02 D9 E0"},
    {"L", 2,
     "fld st(0); fabs; fld1; fcomip st, st(1); fstp st(0); jb +16; fld st(0); fmul st, st; fld1; fsubrp "
     "st(1), st; fsqrt; fxch st(1); fpatan; jmp +14; fldz; fcomip st, st(1); fstp st(0); jb +4; fldpi; jmp "
     "+2; fldz",
     "D9 C0 D9 E1 D9 E8 DF F1 DD D8 72 10 D9 C0 D8 C8 D9 E8 DE E1 D9 FA D9 C9 D9 F3 EB 0E D9 EE DF F1 DD "
     "D8 72 04 D9 EB EB 02 D9 EE"},
    {"M", 1, "fld1; fpatan", "D9 E8 D9 F3"},
    {"N", 0, "fabs", "D9 E1"},
    {"O", 2, "fldpi; fxch st(1); fprem; fstp st(1); fsincos; RETRY -19; fxch st(1); DIV",
     "D9 EB D9 C9 D9 F8 DD D9 D9 FB + RETRY ED + D9 C9 + DIV"},
    {"P", 2,
     "fld1; fcomip st, st(1); ja +24; fld st(0); fmul st, st; fld1; fsubp st(1), st; fsqrt; faddp st(1), "
     "st; fld1; fxch st(1); fyl2x; fldln2; fmulp st(1), st; jmp +4; fstp st(0); fldz",
     "D9 E8 DF F1 77 18 D9 C0 D8 C8 D9 E8 DE E9 D9 FA DE C1 D9 E8 D9 C9 D9 F1 D9 ED DE C9 EB 04 DD D8 D9 "
     "EE"},
    {"Q", 2,
     "fld st(0); fabs; fld1; fcomip st, st(1); fstp st(0); jbe +36; fld st(0); fld1; faddp st(1), st; fxch "
     "st(1); fld1; fsubrp st(1), st; fdivp st(1), st; fld1; fxch st(1); fyl2x; fldln2; fmulp st(1), st; "
     "fld1; fchs; fxch st(1); fscale; fstp st(1); jmp +22; fldz; fcomip st, st(1); fstp st(0); ja +8; fld "
     "qword <1e24>; jmp +6; fld qword <-1e24>",
     "D9 C0 D9 E1 D9 E8 DF F1 DD D8 76 24 D9 C0 D9 E8 DE C1 D9 C9 D9 E8 DE E1 DE F9 D9 E8 D9 C9 D9 F1 D9 "
     "ED DE C9 D9 E8 D9 E0 D9 C9 D9 FD DD D9 EB 16 D9 EE DF F1 DD D8 77 08 DD 05 <1e24> EB 06 DD 05 "
     "<-1e24>"},
    {"R", 2,
     "fldz; fcomip st, st(1); fabs; fld st(0); fmul st, st; fld1; faddp st(1), st; fsqrt; faddp st(1), st; "
     "fld1; fxch st(1); fyl2x; fldln2; fmulp st(1), st; jbe +2; fchs",
     "D9 EE DF F1 D9 E1 D9 C0 D8 C8 D9 E8 DE C1 D9 FA DE C1 D9 E8 D9 C9 D9 F1 D9 ED DE C9 76 02 D9 E0"},
};

// Values lie on the stack as for the value operators; the derivatives of the left and right
// operands are in <L> and <R>, and the result's derivative replaces <L>, which must therefore be
// read first. For "*" with values 3 and 5 and derivatives 1 and 2, the stack ends with 15 and <L>
// with 3 * 2 + 5 * 1 = 11. For "/" with 6 and 2 and derivatives 1 and 4 they are 3 and 1/2 - 6 * 4
// / 4 = -5.5. A zero divisor stores the derivative 0.
const Listing DerivativeOperators[] = {
    {"+", NoReserve, "faddp st(1), st; fld qword [L]; fld qword [R]; faddp st(1), st; fstp qword [L]",
     "DE C1 DD 05 <L> DD 05 <R> DE C1 DD 1D <L>"},
    {"-", NoReserve, "fsubp st(1), st; fld qword [L]; fld qword [R]; fsubp st(1), st; fstp qword [L]",
     "DE E9 DD 05 <L> DD 05 <R> DE E9 DD 1D <L>"},
    {"*", NoReserve,
     "fld st(0); fmul st, st(2); fxch st(2); fld qword [R]; fmulp st(1), st; fld qword [L]; fmulp st(2), "
     "st; faddp st(1), st; fstp qword [L]",
     "D9 C0 D8 CA D9 CA DD 05 <R> DE C9 DD 05 <L> DE CA DE C1 DD 1D <L>"},
    {"/", NoReserve,
     "fldz; fcomip st, st(1); jne +20; fstp st(0); fld qword <1e24>; fmulp st(1), st; fldz; fstp qword "
     "[L]; jmp +40; fld1; fdivrp st(1), st; fld st(0); fmul st, st(2); fxch st(2); fld qword [L]; fmul st, "
     "st(2); fxch st(2); fmul st, st; fmulp st(1), st; fld qword [R]; fmulp st(1), st; fsubp st(1), st; "
     "fstp qword [L]",
     "D9 EE DF F1 75 14 DD D8 DD 05 <1e24> DE C9 D9 EE DD 1D <L> EB 28 D9 E8 DE F1 D9 C0 D8 CA D9 CA DD 05 "
     "<L> D8 CA D9 CA D8 C8 DE C9 DD 05 <R> DE C9 DE E9 DD 1D <L>"},
    {"#", NoReserve, "fchs; fld qword [T]; fchs; fstp qword [T]", "D9 E0 DD 05 <T> D9 E0 DD 1D <T>"},
};

// Rows stand in the order of ValueFunctions, which the test requires. Each leaves the value in
// st(0) and updates <T>; a branch outside the domain supplies 0 as the derivative. E and F divide
// the slot instead of using CHAIN, and their fixed branches push an extra 0 and jump to the final
// fstp, which stores it. K, L and P take the fixed branch at exactly 1 too, unlike their value
// templates, because the derivative there would divide by a root of 0. R negates only the value,
// after CHAIN, since its derivative is the same for x and -x.
const Listing DerivativeFunctions[] = {
    {"A", NoReserve,
     "fldpi; fadd st, st; fxch st(1); fprem; fstp st(1); fsincos; RETRY -21; fxch st(1); fchs; CHAIN",
     "D9 EB D8 C0 D9 C9 D9 F8 DD D9 D9 FB + RETRY EB + D9 C9 D9 E0 + CHAIN"},
    {"B", NoReserve, "same reduction; fsincos; RETRY -21; CHAIN",
     "D9 EB D8 C0 D9 C9 D9 F8 DD D9 D9 FB + RETRY EB + CHAIN"},
    {"C", NoReserve, "fldl2e; fmulp st(1), st; POW2; fld st(0); CHAIN", "D9 EA DE C9 + POW2 + D9 C0 + CHAIN"},
    {"D", NoReserve, "fld st(0); fmul st, st; fxch st(1); fadd st, st; CHAIN", "D9 C0 D8 C8 D9 C9 D8 C0 + CHAIN"},
    {"E", NoReserve,
     "fldz; fcomip st, st(1); jb +8; fstp st(0); fldz; fldz; jmp +14; fsqrt; fld st(0); fadd st, st; fld "
     "qword [T]; fdivrp st(1), st; fstp qword [T]",
     "D9 EE DF F1 72 08 DD D8 D9 EE D9 EE EB 0E D9 FA D9 C0 D8 C0 DD 05 <T> DE F1 DD 1D <T>"},
    {"F", NoReserve,
     "fldz; fcomip st, st(1); jb +14; fstp st(0); fld qword <75>; fchs; fldz; jmp +22; fld st(0); LNCORE; "
     "fxch st(1); fld qword [T]; fdivrp st(1), st; fstp qword [T]",
     "D9 EE DF F1 72 0E DD D8 DD 05 <75> D9 E0 D9 EE EB 16 D9 C0 + LNCORE + D9 C9 DD 05 <T> DE F1 DD 1D "
     "<T>"},
    {"G", NoReserve,
     "fldpi; fxch st(1); fprem; fstp st(1); fptan; RETRY -19; fld st(1); fmul st, st; faddp st(1), st; CHAIN",
     "D9 EB D9 C9 D9 F8 DD D9 D9 F2 + RETRY ED + D9 C1 D8 C8 DE C1 + CHAIN"},
    {"H", NoReserve,
     "fldl2e; fmulp st(1), st; POW2; fld1; fchs; fld st(1); fdivr st, st(1); fscale; fxch st(2); fscale; "
     "fstp st(1); fld st(0); fadd st, st(2); fxch st(2); fsubp st(1), st; CHAIN",
     "D9 EA DE C9 + POW2 + D9 E8 D9 E0 D9 C1 D8 F9 D9 FD D9 CA D9 FD DD D9 D9 C0 D8 C2 D9 CA DE E9 + CHAIN"},
    {"I", NoReserve, "as H up to fadd st, st(2); then fxch st(1); fsubrp st(2), st; CHAIN",
     "D9 EA DE C9 + POW2 + D9 E8 D9 E0 D9 C1 D8 F9 D9 FD D9 CA D9 FD DD D9 D9 C0 D8 C2 D9 C9 DE E2 + CHAIN"},
    {"J", NoReserve,
     "fldl2e; fmulp st(1), st; POW2; fmul st, st; fld1; fsubr st, st(1); fxch st(1); fld1; faddp st(1), "
     "st; fdivp st(1), st; fld st(0); fmul st, st; fld1; fsubrp st(1), st; CHAIN",
     "D9 EA DE C9 + POW2 + D8 C8 D9 E8 D8 E9 D9 C9 D9 E8 DE C1 DE F9 D9 C0 D8 C8 D9 E8 DE E1 + CHAIN"},
    {"K", NoReserve,
     "fld st(0); fabs; fld1; fcomip st, st(1); fstp st(0); jbe +24; fld st(0); fmul st, st; fld1; fsubrp "
     "st(1), st; fsqrt; fld1; fdiv st, st(1); fxch st(2); fxch st(1); fpatan; fxch st(1); jmp +22; fldz; "
     "fcomip st, st(1); fstp st(0); fld1; fchs; fldpi; fscale; fstp st(1); jb +2; fchs; fldz; CHAIN",
     "D9 C0 D9 E1 D9 E8 DF F1 DD D8 76 18 D9 C0 D8 C8 D9 E8 DE E1 D9 FA D9 E8 D8 F1 D9 CA D9 C9 D9 F3 D9 "
     "C9 EB 16 D9 EE DF F1 DD D8 D9 E8 D9 E0 D9 EB D9 FD DD D9 72 02 D9 E0 D9 EE + CHAIN"},
    {"L", NoReserve,
     "fld st(0); fabs; fld1; fcomip st, st(1); fstp st(0); jbe +24; fld st(0); fmul st, st; fld1; fsubrp "
     "st(1), st; fsqrt; fld1; fdiv st, st(1); fchs; fxch st(2); fpatan; fxch st(1); jmp +16; fldz; fcomip "
     "st, st(1); fstp st(0); jb +4; fldpi; jmp +2; fldz; fldz; CHAIN",
     "D9 C0 D9 E1 D9 E8 DF F1 DD D8 76 18 D9 C0 D8 C8 D9 E8 DE E1 D9 FA D9 E8 D8 F1 D9 E0 D9 CA D9 F3 D9 "
     "C9 EB 10 D9 EE DF F1 DD D8 72 04 D9 EB EB 02 D9 EE D9 EE + CHAIN"},
    {"M", NoReserve, "fld st(0); fld1; fpatan; fxch st(1); fmul st, st; fld1; fadd st(1), st; fdivrp st(1), st; CHAIN",
     "D9 C0 D9 E8 D9 F3 D9 C9 D8 C8 D9 E8 DC C1 DE F1 + CHAIN"},
    {"N", NoReserve, "fldz; fcomip st, st(1); jbe +16; fchs; fld qword [T]; fchs; fstp qword [T]",
     "D9 EE DF F1 76 10 D9 E0 DD 05 <T> D9 E0 DD 1D <T>"},
    {"O", NoReserve,
     "fldpi; fxch st(1); fprem; fstp st(1); fldz; fcomip st, st(1); je +27; fptan; RETRY -25; fdivr st(1), "
     "st; fxch st(1); fld st(0); fmul st, st; faddp st(2), st; fxch st(1); fchs; jmp +6; fstp st(0); fldz; "
     "fldz; CHAIN",
     "D9 EB D9 C9 D9 F8 DD D9 D9 EE DF F1 74 1B D9 F2 + RETRY E7 + DC F1 D9 C9 D9 C0 D8 C8 DE C2 D9 C9 D9 "
     "E0 EB 06 DD D8 D9 EE D9 EE + CHAIN"},
    {"P", NoReserve,
     "fld1; fcomip st, st(1); jae +34; fld st(0); fmul st, st; fld1; fsubp st(1), st; fsqrt; fld st(0); "
     "faddp st(2), st; fxch st(1); LNCORE; fxch st(1); fld1; fdivrp st(1), st; jmp +6; fstp st(0); fldz; "
     "fldz; CHAIN",
     "D9 E8 DF F1 73 22 D9 C0 D8 C8 D9 E8 DE E9 D9 FA D9 C0 DE C2 D9 C9 + LNCORE + D9 C9 D9 E8 DE F1 EB 06 "
     "DD D8 D9 EE D9 EE + CHAIN"},
    {"Q", NoReserve,
     "fld st(0); fabs; fld1; fcomip st, st(1); fstp st(0); jbe +46; fld st(0); fld1; faddp st(1), st; fxch "
     "st(1); fld1; fsubrp st(1), st; fld st(0); fmul st, st(2); fxch st(2); fdivrp st(1), st; LNCORE; "
     "fld1; fchs; fxch st(1); fscale; fxch st(2); fdivp st(1), st; fchs; jmp +24; fldz; fcomip st, st(1); "
     "fstp st(0); ja +8; fld qword <1e24>; jmp +6; fld qword <-1e24>; fldz; CHAIN",
     "D9 C0 D9 E1 D9 E8 DF F1 DD D8 76 2E D9 C0 D9 E8 DE C1 D9 C9 D9 E8 DE E1 D9 C0 D8 CA D9 CA DE F1 + "
     "LNCORE + D9 E8 D9 E0 D9 C9 D9 FD D9 CA DE F9 D9 E0 EB 18 D9 EE DF F1 DD D8 77 08 DD 05 <1e24> EB 06 "
     "DD 05 <-1e24> D9 EE + CHAIN"},
    // The inverse hyperbolic sine works on |x| and negates at the end, as its
    // value template does: x + sqrt(x^2 + 1) of a large negative x would be 0,
    // whose logarithm faults.
    {"R", NoReserve,
     "fldz; fcomip st, st(1); fabs; fld st(0); fmul st, st; fld1; faddp st(1), st; fsqrt; fld st(0); "
     "fxch st(2); faddp st(1), st; LNCORE; fxch st(1); fld1; fdivrp st(1), st; CHAIN; jbe +2; fchs",
     "D9 EE DF F1 D9 E1 D9 C0 D8 C8 D9 E8 DE C1 D9 FA D9 C0 D9 CA DE C1 + LNCORE + D9 C9 D9 E8 DE F1 + "
     "CHAIN + 76 02 D9 E0"},
};

// The slots keep separate names, so a template that uses the wrong slot or constant fails even
// though its bytes are the same.
std::string OperandName(Field Operand) {
  switch (Operand) {
    case Field::HalfPi: return "<pi/2>";
    case Field::Big: return "<1e24>";
    case Field::MinusBig: return "<-1e24>";
    case Field::Tiny: return "<1e-24>";
    case Field::SeventyFive: return "<75>";
    case Field::SlotL: return "<L>";
    case Field::SlotR: return "<R>";
    case Field::SlotT: return "<T>";
    case Field::None: break;
  }
  // No listing contains this text, so an operand without a name here shows up as a mismatch.
  return "<?>";
}

// The bytes of a template as the listings write them, operands by name.
std::string Written(const Template& Code) {
  std::string text;
  for (const Instruction& instruction : Code) {
    // ToHex takes a string, so each byte goes in as a string of one character.
    for (std::uint8_t b : instruction.Bytes) text += formula_test::ToHex(std::string(1, static_cast<char>(b))) + ' ';
    // The name follows its instruction's own bytes, the place where the listings put the four
    // address bytes.
    if (instruction.Operand != Field::None) text += OperandName(instruction.Operand) + ' ';
  }
  // Expected ends without a space and the texts are compared whole. The test for empty is needed
  // because pop_back on an empty string is undefined.
  if (!text.empty()) text.pop_back();
  return text;
}

// Uses the same ToHex as Written, so a rewritten byte has the same letter case. The other tokens
// are copied as typed and must already have it.
std::string HexByte(int b) { return formula_test::ToHex(std::string(1, static_cast<char>(b))); }

// The listing's bytes with every routine written out, and every operand
// in the form the generated code uses: an absolute address [disp32]
// (ModRM mod=00, r/m=101) becomes [rcx+disp32] (mod=10, r/m=001) with the
// same reg field, so every instruction keeps its length.
std::string Expected(const char* Bytes) {
  // Splits the listing into tokens, replaces routine names, rewrites the byte before each operand
  // name, and joins the result with single spaces, the layout Written produces.
  std::map<std::string, const char*> routines;
  for (const Listing& routine : Routines) routines[routine.Name] = routine.Bytes;
  std::vector<std::string> tokens;
  std::istringstream in(Bytes);
  for (std::string token; in >> token;) {
    // The plus sign only separates pieces for the reader and stands for no byte.
    if (token == "+") continue;
    // Looked up before anything else, so a routine's name must never look like a byte in hex.
    if (routines.count(token)) {
      // The recursive call has already rewritten the routine's operands, so its tokens are added
      // as they are; a second rewrite would fail the check for an absolute address.
      std::istringstream routine(Expected(routines[token]));
      for (std::string part; routine >> part;) tokens.push_back(part);
      continue;
    }
    // An operand name directly follows its ModRM byte, which is the last token stored.
    if (token.front() == '<' && !tokens.empty() && tokens.back().size() == 2) {
      const int modrm = std::stoi(tokens.back(), nullptr, 16);
      // The mask 0xC7 keeps mod and r/m and drops the reg field, which is part of the opcode here.
      // EXPECT is used because the ASSERT macros need a function that returns void.
      EXPECT_EQ(modrm & 0xC7, 0x05) << "operand of " << Bytes << " is not an absolute address";
      // 0x38 keeps the reg field and 0x81 sets the new mod and r/m: fld's 05 becomes 81, and
      // fstp's 1D becomes 18 | 81 = 99.
      tokens.back() = HexByte((modrm & 0x38) | 0x81);
    }
    // Operand names stay in the text, so the comparison covers which cell is addressed and not its
    // displacement.
    tokens.push_back(token);
  }
  std::string text;
  for (const std::string& token : tokens) text += (text.empty() ? "" : " ") + token;
  return text;
}

TEST(TemplateListings, SharedRoutines) {
  // CHAIN, LNCORE and RETRY are not compared by themselves, only inside the derivative and
  // trigonometric templates that contain them.
  const std::map<std::string, const Template*> held = {{"DIV", &DIV}, {"LN", &LN}, {"POW2", &POW2}};
  for (const auto& [name, code] : held) {
    // Since name is a std::string, this compares characters, not pointers. Every key above has a
    // row in Routines, so the search finds one; a key added there needs a row too, as the result
    // is dereferenced directly.
    const auto listing = std::find_if(std::begin(Routines), std::end(Routines),
                                      [&](const Listing& l) { return l.Name == name; });
    EXPECT_EQ(Written(*code), Expected(listing->Bytes)) << name << ": " << listing->Instructions;
  }
}

TEST(TemplateListings, OperatorsOfBothCodes) {
  // The same characters select from both operator tables, so "#" asks for negation in the value
  // code here and in the derivative code below.
  for (const Listing& op : ValueOperators)
    EXPECT_EQ(Written(ValueOperator(op.Name[0])), Expected(op.Bytes)) << "value " << op.Name << ": " << op.Instructions;
  for (const Listing& op : DerivativeOperators)
    EXPECT_EQ(Written(DerivativeOperator(op.Name[0])), Expected(op.Bytes))
        << "derivative " << op.Name << ": " << op.Instructions;
}

TEST(TemplateListings, FunctionsOfBothCodesAndTheirReservations) {
  // The loop uses one index for both tables, so unequal lengths must stop the test before it reads
  // past the shorter one.
  ASSERT_EQ(std::size(ValueFunctions), std::size(DerivativeFunctions));
  for (std::size_t i = 0; i < std::size(ValueFunctions); ++i) {
    const Listing& value = ValueFunctions[i];
    const Listing& derivative = DerivativeFunctions[i];
    // Stops the test at the first pair out of order, as the comparisons after it would set one
    // function's listing against another's template.
    ASSERT_STREQ(value.Name, derivative.Name);
    // One record holds the reservation and both templates of a function, so the value row's name
    // is enough to fetch all three.
    const FunctionTemplates& held = FunctionTemplatesOf(value.Name[0]);
    EXPECT_EQ(held.Reserve, value.Reserve) << value.Name;
    EXPECT_EQ(Written(held.Value), Expected(value.Bytes)) << "value " << value.Name << ": " << value.Instructions;
    EXPECT_EQ(Written(held.Derivative), Expected(derivative.Bytes))
        << "derivative " << derivative.Name << ": " << derivative.Instructions;
  }
}

}  // namespace
