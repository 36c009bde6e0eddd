#include "X87Templates.h"

#include <initializer_list>
#include <stdexcept>

namespace formula {

// The shared routines come first: the templates below are built from them
// when the program starts, in the order of this file.

// a/b; a * 1e24 when b is 0 (or not a number)
const Template DIV = {
    {{0xD9, 0xEE}},              // fldz
    {{0xDF, 0xF1}},              // fcomip st, st(1)
    {{0x75, 0x0C}},              // jne +12
    {{0xDD, 0xD8}},              // fstp st(0)
    {{0xDD, 0x81}, Field::Big},  // fld qword [1e24]
    {{0xDE, 0xC9}},              // fmulp st(1), st
    {{0xEB, 0x02}},              // jmp +2
    {{0xDE, 0xF9}},              // fdivp st(1), st
};

// x > 0: ln x, as log2 x * ln 2; x <= 0: -75
const Template LN = {
    {{0xD9, 0xEE}},                      // fldz
    {{0xDF, 0xF1}},                      // fcomip st, st(1)
    {{0x72, 0x0C}},                      // jb +12
    {{0xDD, 0xD8}},                      // fstp st(0)
    {{0xDD, 0x81}, Field::SeventyFive},  // fld qword [75]
    {{0xD9, 0xE0}},                      // fchs
    {{0xEB, 0x0A}},                      // jmp +10
    {{0xD9, 0xE8}},                      // fld1
    {{0xD9, 0xC9}},                      // fxch st(1)
    {{0xD9, 0xF1}},                      // fyl2x
    {{0xD9, 0xED}},                      // fldln2
    {{0xDE, 0xC9}},                      // fmulp st(1), st
};

// |y| <= 75: 2^y as 2^(y - r) 2^r, r = y rounded; |y| > 75: 1e24 for y > 0,
// else 1e-24
const Template POW2 = {
    {{0xD9, 0xC0}},                      // fld st(0)
    {{0xD9, 0xE1}},                      // fabs
    {{0xDD, 0x81}, Field::SeventyFive},  // fld qword [75]
    {{0xDF, 0xF1}},                      // fcomip st, st(1)
    {{0xDD, 0xD8}},                      // fstp st(0)
    {{0x72, 0x1A}},                      // jb +26
    {{0xD9, 0xC0}},                      // fld st(0)
    {{0xD9, 0xFC}},                      // frndint
    {{0xD9, 0xC9}},                      // fxch st(1)
    {{0xD8, 0xE1}},                      // fsub st, st(1)
    {{0xD9, 0xF0}},                      // f2xm1
    {{0xD9, 0xE8}},                      // fld1
    {{0xDE, 0xC1}},                      // faddp st(1), st
    {{0xD9, 0xC9}},                      // fxch st(1)
    {{0xD9, 0xE8}},                      // fld1
    {{0xD9, 0xFD}},                      // fscale
    {{0xDD, 0xD9}},                      // fstp st(1)
    {{0xDE, 0xC9}},                      // fmulp st(1), st
    {{0xEB, 0x16}},                      // jmp +22
    {{0xD9, 0xEE}},                      // fldz
    {{0xDF, 0xF1}},                      // fcomip st, st(1)
    {{0xDD, 0xD8}},                      // fstp st(0)
    {{0x72, 0x08}},                      // jb +8
    {{0xDD, 0x81}, Field::Tiny},         // fld qword [1e-24]
    {{0xEB, 0x06}},                      // jmp +6
    {{0xDD, 0x81}, Field::Big},          // fld qword [1e24]
};

namespace {

Template Join(std::initializer_list<Template> Pieces) {
  Template joined;
  for (const Template& piece : Pieces) joined.insert(joined.end(), piece.begin(), piece.end());
  return joined;
}

// fld qword [T]; fmulp st(1), st; fstp qword [T]: the derivative in ST(0)
// times the argument's derivative becomes the result's derivative.
const Template CHAIN = {
    {{0xDD, 0x81}, Field::SlotT},  // fld qword [T]
    {{0xDE, 0xC9}},                // fmulp st(1), st
    {{0xDD, 0x99}, Field::SlotT},  // fstp qword [T]
};

// Natural logarithm of ST(0), unguarded.
const Template LNCORE = {
    {{0xD9, 0xE8}},  // fld1
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xF1}},  // fyl2x
    {{0xD9, 0xED}},  // fldln2
    {{0xDE, 0xC9}},  // fmulp st(1), st
};

// x * log2 e, the exponent of 2 for e^x.
const Template TIMES_LOG2E = {
    {{0xD9, 0xEA}},  // fldl2e
    {{0xDE, 0xC9}},  // fmulp st(1), st
};

// x reduced by one partial-remainder step modulo 2 pi.
const Template REDUCE_2PI = {
    {{0xD9, 0xEB}},  // fldpi
    {{0xD8, 0xC0}},  // fadd st, st
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xF8}},  // fprem
    {{0xDD, 0xD9}},  // fstp st(1)
};

// x reduced by one partial-remainder step modulo pi.
const Template REDUCE_PI = {
    {{0xD9, 0xEB}},  // fldpi
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xF8}},  // fprem
    {{0xDD, 0xD9}},  // fstp st(1)
};

std::size_t LengthOf(const Template& Code) {
  std::size_t length = 0;
  for (const Instruction& instruction : Code)
    length += instruction.Bytes.size() + (instruction.Operand == Field::None ? 0 : sizeof(std::int32_t));
  return length;
}

// Attempt: a reduction, then a trigonometric instruction, which takes
// operands below 2^63. From x of about 3e29 on, one partial-remainder step
// leaves more; the instruction then sets C2 and leaves its operand as it was
// (FPTAN and FSINCOS push nothing), and the attempt runs again on that
// partial remainder until the instruction takes it. The loop tests the
// instruction's C2, not FPREM's: from about 1e20 on a single partial step
// already leaves less than 2^63, and finishing the reduction there would
// change those results.
Template RepeatedWhileOutOfRange(const Template& Attempt) {
  Template check = {
      {{0x50}},              // push rax (fnstsw overwrites ax)
      {{0xDF, 0xE0}},        // fnstsw ax
      {{0xF6, 0xC4, 0x04}},  // test ah, 4: C2
      {{0x58}},              // pop rax
      {{0x75, 0x00}},        // jnz back to the attempt's start
  };
  const std::size_t loopLength = LengthOf(Attempt) + LengthOf(check);
  check.back().Bytes[1] = static_cast<std::uint8_t>(-static_cast<int>(loopLength));
  return Join({Attempt, check});
}

// |x| compared with 1, leaving x: the flags tell whether x is inside [-1, 1].
const Template COMPARE_ABS_WITH_1 = {
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD9, 0xE1}},  // fabs
    {{0xD9, 0xE8}},  // fld1
    {{0xDF, 0xF1}},  // fcomip st, st(1)
    {{0xDD, 0xD8}},  // fstp st(0)
};

// ---- value code --------------------------------------------------------

const Template COS = RepeatedWhileOutOfRange(Join({REDUCE_2PI, {
    {{0xD9, 0xFF}},  // fcos
}}));

const Template SIN = RepeatedWhileOutOfRange(Join({REDUCE_2PI, {
    {{0xD9, 0xFE}},  // fsin
}}));

const Template EXP = Join({TIMES_LOG2E, POW2});

const Template SQUARE = {
    {{0xD8, 0xC8}},  // fmul st, st
};

// x > 0: sqrt x; otherwise 0.
const Template SQRT = {
    {{0xD9, 0xEE}},  // fldz
    {{0xDF, 0xF1}},  // fcomip st, st(1)
    {{0x72, 0x06}},  // jb +6
    {{0xDD, 0xD8}},  // fstp st(0)
    {{0xD9, 0xEE}},  // fldz
    {{0xEB, 0x02}},  // jmp +2
    {{0xD9, 0xFA}},  // fsqrt
};

const Template TAN = Join({RepeatedWhileOutOfRange(Join({REDUCE_PI, {
    {{0xD9, 0xF2}},  // fptan
}})), {
    {{0xDD, 0xD8}},  // fstp st(0)
}});

// e = clamped e^x; then (e -+ 1/e)/2 with the middle operation given.
Template Hyperbolic(std::uint8_t CombineModRM) {
  return Join({TIMES_LOG2E, POW2, {
      {{0xD9, 0xC0}},                // fld st(0)
      {{0xD9, 0xE8}},                // fld1
      {{0xDE, 0xF1}},                // fdivrp st(1), st
      {{0xDE, CombineModRM}},        // fsubp / faddp st(1), st
      {{0xD9, 0xE8}},                // fld1
      {{0xD9, 0xE0}},                // fchs
      {{0xD9, 0xC9}},                // fxch st(1)
      {{0xD9, 0xFD}},                // fscale
      {{0xDD, 0xD9}},                // fstp st(1)
  }});
}

// (e^2 - 1)/(e^2 + 1)
const Template TANH = Join({TIMES_LOG2E, POW2, {
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xD9, 0xE8}},  // fld1
    {{0xD8, 0xE9}},  // fsubr st, st(1)
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xC1}},  // faddp st(1), st
    {{0xDE, 0xF9}},  // fdivp st(1), st
}});

// |x| <= 1: atan2(x, sqrt(1 - x^2)); x > 1: pi/2; x < -1: -pi/2
const Template ASIN = Join({COMPARE_ABS_WITH_1, {
    {{0x72, 0x0E}},                 // jb +14
    {{0xD9, 0xC0}},                 // fld st(0)
    {{0xD8, 0xC8}},                 // fmul st, st
    {{0xD9, 0xE8}},                 // fld1
    {{0xDE, 0xE1}},                 // fsubrp st(1), st
    {{0xD9, 0xFA}},                 // fsqrt
    {{0xD9, 0xF3}},                 // fpatan
    {{0xEB, 0x10}},                 // jmp +16
    {{0xD9, 0xEE}},                 // fldz
    {{0xDF, 0xF1}},                 // fcomip st, st(1)
    {{0xDD, 0xD8}},                 // fstp st(0)
    {{0xDD, 0x81}, Field::HalfPi},  // fld qword [pi/2]
    {{0x72, 0x02}},                 // jb +2
    {{0xD9, 0xE0}},                 // fchs
}});

// |x| <= 1: atan2(sqrt(1 - x^2), x); x > 1: 0; x < -1: pi
const Template ACOS = Join({COMPARE_ABS_WITH_1, {
    {{0x72, 0x10}},  // jb +16
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xE1}},  // fsubrp st(1), st
    {{0xD9, 0xFA}},  // fsqrt
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xF3}},  // fpatan
    {{0xEB, 0x0E}},  // jmp +14
    {{0xD9, 0xEE}},  // fldz
    {{0xDF, 0xF1}},  // fcomip st, st(1)
    {{0xDD, 0xD8}},  // fstp st(0)
    {{0x72, 0x04}},  // jb +4
    {{0xD9, 0xEB}},  // fldpi
    {{0xEB, 0x02}},  // jmp +2
    {{0xD9, 0xEE}},  // fldz
}});

const Template ATAN = {
    {{0xD9, 0xE8}},  // fld1
    {{0xD9, 0xF3}},  // fpatan
};

const Template ABS = {
    {{0xD9, 0xE1}},  // fabs
};

// cos/sin through DIV: sin = 0 gives cos * 1e24
const Template COT = Join({RepeatedWhileOutOfRange(Join({REDUCE_PI, {
    {{0xD9, 0xFB}},  // fsincos
}})), {
    {{0xD9, 0xC9}},  // fxch st(1)
}, DIV});

// x >= 1: ln(x + sqrt(x^2 - 1)); x < 1: 0
const Template ACOSH = Join({{
    {{0xD9, 0xE8}},  // fld1
    {{0xDF, 0xF1}},  // fcomip st, st(1)
    {{0x77, 0x18}},  // ja +24
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xE9}},  // fsubp st(1), st
    {{0xD9, 0xFA}},  // fsqrt
    {{0xDE, 0xC1}},  // faddp st(1), st
}, LNCORE, {
    {{0xEB, 0x04}},  // jmp +4
    {{0xDD, 0xD8}},  // fstp st(0)
    {{0xD9, 0xEE}},  // fldz
}});

// |x| < 1: ln((1 + x)/(1 - x))/2; x >= 1: 1e24; x <= -1: -1e24
const Template ATANH = Join({COMPARE_ABS_WITH_1, {
    {{0x76, 0x24}},  // jbe +36
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xC1}},  // faddp st(1), st
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xE1}},  // fsubrp st(1), st
    {{0xDE, 0xF9}},  // fdivp st(1), st
}, LNCORE, {
    {{0xD9, 0xE8}},                   // fld1
    {{0xD9, 0xE0}},                   // fchs
    {{0xD9, 0xC9}},                   // fxch st(1)
    {{0xD9, 0xFD}},                   // fscale
    {{0xDD, 0xD9}},                   // fstp st(1)
    {{0xEB, 0x16}},                   // jmp +22
    {{0xD9, 0xEE}},                   // fldz
    {{0xDF, 0xF1}},                   // fcomip st, st(1)
    {{0xDD, 0xD8}},                   // fstp st(0)
    {{0x77, 0x08}},                   // ja +8
    {{0xDD, 0x81}, Field::Big},       // fld qword [1e24]
    {{0xEB, 0x06}},                   // jmp +6
    {{0xDD, 0x81}, Field::MinusBig},  // fld qword [-1e24]
}});

// 0 compared with x; the flags survive the arithmetic that follows.
const Template COMPARE_ZERO_WITH_X = {
    {{0xD9, 0xEE}},  // fldz
    {{0xDF, 0xF1}},  // fcomip st, st(1)
};

// x < 0: negate ST(0), by the flags of COMPARE_ZERO_WITH_X.
const Template NEGATE_IF_NEGATIVE = {
    {{0x76, 0x02}},  // jbe +2
    {{0xD9, 0xE0}},  // fchs
};

// ln(|x| + sqrt(x^2 + 1)), negated for x < 0
const Template ASINH = Join({COMPARE_ZERO_WITH_X, {
    {{0xD9, 0xE1}},  // fabs
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xC1}},  // faddp st(1), st
    {{0xD9, 0xFA}},  // fsqrt
    {{0xDE, 0xC1}},  // faddp st(1), st
}, LNCORE, NEGATE_IF_NEGATIVE});

// ---- derivative code ---------------------------------------------------

// cos x'; -sin x' dx
const Template D_COS = Join({RepeatedWhileOutOfRange(Join({REDUCE_2PI, {
    {{0xD9, 0xFB}},  // fsincos
}})), {
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xE0}},  // fchs
}, CHAIN});

// sin x'; cos x' dx
const Template D_SIN = Join({RepeatedWhileOutOfRange(Join({REDUCE_2PI, {
    {{0xD9, 0xFB}},  // fsincos
}})), CHAIN});

// e; e dx
const Template D_EXP = Join({TIMES_LOG2E, POW2, {
    {{0xD9, 0xC0}},  // fld st(0)
}, CHAIN});

// x^2; 2x dx
const Template D_SQUARE = Join({{
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD8, 0xC0}},  // fadd st, st
}, CHAIN});

// x > 0: sqrt x; dx/(2 sqrt x). Otherwise 0; 0
const Template D_SQRT = {
    {{0xD9, 0xEE}},                // fldz
    {{0xDF, 0xF1}},                // fcomip st, st(1)
    {{0x72, 0x08}},                // jb +8
    {{0xDD, 0xD8}},                // fstp st(0)
    {{0xD9, 0xEE}},                // fldz
    {{0xD9, 0xEE}},                // fldz
    {{0xEB, 0x0E}},                // jmp +14
    {{0xD9, 0xFA}},                // fsqrt
    {{0xD9, 0xC0}},                // fld st(0)
    {{0xD8, 0xC0}},                // fadd st, st
    {{0xDD, 0x81}, Field::SlotT},  // fld qword [T]
    {{0xDE, 0xF1}},                // fdivrp st(1), st
    {{0xDD, 0x99}, Field::SlotT},  // fstp qword [T]
};

// x > 0: ln x; dx/x. Otherwise -75; 0
const Template D_LN = Join({{
    {{0xD9, 0xEE}},                     // fldz
    {{0xDF, 0xF1}},                     // fcomip st, st(1)
    {{0x72, 0x0E}},                     // jb +14
    {{0xDD, 0xD8}},                     // fstp st(0)
    {{0xDD, 0x81}, Field::SeventyFive}, // fld qword [75]
    {{0xD9, 0xE0}},                     // fchs
    {{0xD9, 0xEE}},                     // fldz
    {{0xEB, 0x16}},                     // jmp +22
    {{0xD9, 0xC0}},                     // fld st(0)
}, LNCORE, {
    {{0xD9, 0xC9}},                // fxch st(1)
    {{0xDD, 0x81}, Field::SlotT},  // fld qword [T]
    {{0xDE, 0xF1}},                // fdivrp st(1), st
    {{0xDD, 0x99}, Field::SlotT},  // fstp qword [T]
}});

// t = tan x'; (1 + t^2) dx
const Template D_TAN = Join({RepeatedWhileOutOfRange(Join({REDUCE_PI, {
    {{0xD9, 0xF2}},  // fptan
}})), {
    {{0xD9, 0xC1}},  // fld st(1)
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xDE, 0xC1}},  // faddp st(1), st
}, CHAIN});

// e/2 and -1/(2e), then their difference and sum.
const Template HYPERBOLIC_HALVES = Join({TIMES_LOG2E, POW2, {
    {{0xD9, 0xE8}},  // fld1
    {{0xD9, 0xE0}},  // fchs
    {{0xD9, 0xC1}},  // fld st(1)
    {{0xD8, 0xF9}},  // fdivr st, st(1)
    {{0xD9, 0xFD}},  // fscale
    {{0xD9, 0xCA}},  // fxch st(2)
    {{0xD9, 0xFD}},  // fscale
    {{0xDD, 0xD9}},  // fstp st(1)
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD8, 0xC2}},  // fadd st, st(2)
}});

// (e - 1/e)/2; (e + 1/e)/2 dx
const Template D_SINH = Join({HYPERBOLIC_HALVES, {
    {{0xD9, 0xCA}},  // fxch st(2)
    {{0xDE, 0xE9}},  // fsubp st(1), st
}, CHAIN});

// (e + 1/e)/2; (e - 1/e)/2 dx
const Template D_COSH = Join({HYPERBOLIC_HALVES, {
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xDE, 0xE2}},  // fsubrp st(2), st
}, CHAIN});

// t = (e^2 - 1)/(e^2 + 1); (1 - t^2) dx
const Template D_TANH = Join({TANH, {
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xE1}},  // fsubrp st(1), st
}, CHAIN});

// |x| < 1: asin x; dx/sqrt(1 - x^2). |x| >= 1: pi/2 for x > 0, else -pi/2; 0
const Template D_ASIN = Join({COMPARE_ABS_WITH_1, {
    {{0x76, 0x18}},  // jbe +24
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xE1}},  // fsubrp st(1), st
    {{0xD9, 0xFA}},  // fsqrt
    {{0xD9, 0xE8}},  // fld1
    {{0xD8, 0xF1}},  // fdiv st, st(1)
    {{0xD9, 0xCA}},  // fxch st(2)
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xF3}},  // fpatan
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xEB, 0x16}},  // jmp +22
    {{0xD9, 0xEE}},  // fldz
    {{0xDF, 0xF1}},  // fcomip st, st(1)
    {{0xDD, 0xD8}},  // fstp st(0)
    {{0xD9, 0xE8}},  // fld1
    {{0xD9, 0xE0}},  // fchs
    {{0xD9, 0xEB}},  // fldpi
    {{0xD9, 0xFD}},  // fscale
    {{0xDD, 0xD9}},  // fstp st(1)
    {{0x72, 0x02}},  // jb +2
    {{0xD9, 0xE0}},  // fchs
    {{0xD9, 0xEE}},  // fldz
}, CHAIN});

// |x| < 1: acos x; -dx/sqrt(1 - x^2). |x| >= 1: 0 for x > 0, else pi; 0
const Template D_ACOS = Join({COMPARE_ABS_WITH_1, {
    {{0x76, 0x18}},  // jbe +24
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xE1}},  // fsubrp st(1), st
    {{0xD9, 0xFA}},  // fsqrt
    {{0xD9, 0xE8}},  // fld1
    {{0xD8, 0xF1}},  // fdiv st, st(1)
    {{0xD9, 0xE0}},  // fchs
    {{0xD9, 0xCA}},  // fxch st(2)
    {{0xD9, 0xF3}},  // fpatan
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xEB, 0x10}},  // jmp +16
    {{0xD9, 0xEE}},  // fldz
    {{0xDF, 0xF1}},  // fcomip st, st(1)
    {{0xDD, 0xD8}},  // fstp st(0)
    {{0x72, 0x04}},  // jb +4
    {{0xD9, 0xEB}},  // fldpi
    {{0xEB, 0x02}},  // jmp +2
    {{0xD9, 0xEE}},  // fldz
    {{0xD9, 0xEE}},  // fldz
}, CHAIN});

// atan x; dx/(1 + x^2)
const Template D_ATAN = Join({{
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD9, 0xE8}},  // fld1
    {{0xD9, 0xF3}},  // fpatan
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xD9, 0xE8}},  // fld1
    {{0xDC, 0xC1}},  // fadd st(1), st
    {{0xDE, 0xF1}},  // fdivrp st(1), st
}, CHAIN});

// x < 0: -x; -dx. Otherwise x; dx
const Template D_ABS = {
    {{0xD9, 0xEE}},                // fldz
    {{0xDF, 0xF1}},                // fcomip st, st(1)
    {{0x76, 0x10}},                // jbe +16
    {{0xD9, 0xE0}},                // fchs
    {{0xDD, 0x81}, Field::SlotT},  // fld qword [T]
    {{0xD9, 0xE0}},                // fchs
    {{0xDD, 0x99}, Field::SlotT},  // fstp qword [T]
};

// x' != 0: c = 1/tan x'; -(1 + c^2) dx. x' = 0: 0; 0
const Template D_COT = Join({RepeatedWhileOutOfRange(Join({REDUCE_PI, {
    {{0xD9, 0xEE}},  // fldz
    {{0xDF, 0xF1}},  // fcomip st, st(1)
    {{0x74, 0x1B}},  // je +27
    {{0xD9, 0xF2}},  // fptan
}})), {
    {{0xDC, 0xF1}},  // fdivr st(1), st
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xDE, 0xC2}},  // faddp st(2), st
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xE0}},  // fchs
    {{0xEB, 0x06}},  // jmp +6
    {{0xDD, 0xD8}},  // fstp st(0)
    {{0xD9, 0xEE}},  // fldz
    {{0xD9, 0xEE}},  // fldz
}, CHAIN});

// x > 1: acosh x; dx/sqrt(x^2 - 1). x <= 1: 0; 0
const Template D_ACOSH = Join({{
    {{0xD9, 0xE8}},  // fld1
    {{0xDF, 0xF1}},  // fcomip st, st(1)
    {{0x73, 0x22}},  // jae +34
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xE9}},  // fsubp st(1), st
    {{0xD9, 0xFA}},  // fsqrt
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xDE, 0xC2}},  // faddp st(2), st
    {{0xD9, 0xC9}},  // fxch st(1)
}, LNCORE, {
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xF1}},  // fdivrp st(1), st
    {{0xEB, 0x06}},  // jmp +6
    {{0xDD, 0xD8}},  // fstp st(0)
    {{0xD9, 0xEE}},  // fldz
    {{0xD9, 0xEE}},  // fldz
}, CHAIN});

// |x| < 1: atanh x; dx/(1 - x^2). x >= 1: 1e24; 0. x <= -1: -1e24; 0
const Template D_ATANH = Join({COMPARE_ABS_WITH_1, {
    {{0x76, 0x2E}},  // jbe +46
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xC1}},  // faddp st(1), st
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xE1}},  // fsubrp st(1), st
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD8, 0xCA}},  // fmul st, st(2)
    {{0xD9, 0xCA}},  // fxch st(2)
    {{0xDE, 0xF1}},  // fdivrp st(1), st
}, LNCORE, {
    {{0xD9, 0xE8}},                   // fld1
    {{0xD9, 0xE0}},                   // fchs
    {{0xD9, 0xC9}},                   // fxch st(1)
    {{0xD9, 0xFD}},                   // fscale
    {{0xD9, 0xCA}},                   // fxch st(2)
    {{0xDE, 0xF9}},                   // fdivp st(1), st
    {{0xD9, 0xE0}},                   // fchs
    {{0xEB, 0x18}},                   // jmp +24
    {{0xD9, 0xEE}},                   // fldz
    {{0xDF, 0xF1}},                   // fcomip st, st(1)
    {{0xDD, 0xD8}},                   // fstp st(0)
    {{0x77, 0x08}},                   // ja +8
    {{0xDD, 0x81}, Field::Big},       // fld qword [1e24]
    {{0xEB, 0x06}},                   // jmp +6
    {{0xDD, 0x81}, Field::MinusBig},  // fld qword [-1e24]
    {{0xD9, 0xEE}},                   // fldz
}, CHAIN});

// ln(|x| + sqrt(x^2 + 1)), negated for x < 0; dx/sqrt(x^2 + 1). Working on
// |x| keeps the sum away from 0 for large negative x, whose logarithm would
// fault.
const Template D_ASINH = Join({COMPARE_ZERO_WITH_X, {
    {{0xD9, 0xE1}},  // fabs
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD8, 0xC8}},  // fmul st, st
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xC1}},  // faddp st(1), st
    {{0xD9, 0xFA}},  // fsqrt
    {{0xD9, 0xC0}},  // fld st(0)
    {{0xD9, 0xCA}},  // fxch st(2)
    {{0xDE, 0xC1}},  // faddp st(1), st
}, LNCORE, {
    {{0xD9, 0xC9}},  // fxch st(1)
    {{0xD9, 0xE8}},  // fld1
    {{0xDE, 0xF1}},  // fdivrp st(1), st
}, CHAIN, NEGATE_IF_NEGATIVE});

// ---- operators -----------------------------------------------------------

const Template ADD = {
    {{0xDE, 0xC1}},  // faddp st(1), st
};
const Template SUBTRACT = {
    {{0xDE, 0xE9}},  // fsubp st(1), st
};
const Template MULTIPLY = {
    {{0xDE, 0xC9}},  // fmulp st(1), st
};
const Template NEGATE = {
    {{0xD9, 0xE0}},  // fchs
};

// l + r; dl + dr
const Template D_ADD = {
    {{0xDE, 0xC1}},                // faddp st(1), st
    {{0xDD, 0x81}, Field::SlotL},  // fld qword [L]
    {{0xDD, 0x81}, Field::SlotR},  // fld qword [R]
    {{0xDE, 0xC1}},                // faddp st(1), st
    {{0xDD, 0x99}, Field::SlotL},  // fstp qword [L]
};

// l - r; dl - dr
const Template D_SUBTRACT = {
    {{0xDE, 0xE9}},                // fsubp st(1), st
    {{0xDD, 0x81}, Field::SlotL},  // fld qword [L]
    {{0xDD, 0x81}, Field::SlotR},  // fld qword [R]
    {{0xDE, 0xE9}},                // fsubp st(1), st
    {{0xDD, 0x99}, Field::SlotL},  // fstp qword [L]
};

// l r; l dr + r dl
const Template D_MULTIPLY = {
    {{0xD9, 0xC0}},                // fld st(0)
    {{0xD8, 0xCA}},                // fmul st, st(2)
    {{0xD9, 0xCA}},                // fxch st(2)
    {{0xDD, 0x81}, Field::SlotR},  // fld qword [R]
    {{0xDE, 0xC9}},                // fmulp st(1), st
    {{0xDD, 0x81}, Field::SlotL},  // fld qword [L]
    {{0xDE, 0xCA}},                // fmulp st(2), st
    {{0xDE, 0xC1}},                // faddp st(1), st
    {{0xDD, 0x99}, Field::SlotL},  // fstp qword [L]
};

// r != 0: l/r; dl/r - l dr/r^2. r = 0: l 1e24; 0
const Template D_DIVIDE = {
    {{0xD9, 0xEE}},                // fldz
    {{0xDF, 0xF1}},                // fcomip st, st(1)
    {{0x75, 0x14}},                // jne +20
    {{0xDD, 0xD8}},                // fstp st(0)
    {{0xDD, 0x81}, Field::Big},    // fld qword [1e24]
    {{0xDE, 0xC9}},                // fmulp st(1), st
    {{0xD9, 0xEE}},                // fldz
    {{0xDD, 0x99}, Field::SlotL},  // fstp qword [L]
    {{0xEB, 0x28}},                // jmp +40
    {{0xD9, 0xE8}},                // fld1
    {{0xDE, 0xF1}},                // fdivrp st(1), st
    {{0xD9, 0xC0}},                // fld st(0)
    {{0xD8, 0xCA}},                // fmul st, st(2)
    {{0xD9, 0xCA}},                // fxch st(2)
    {{0xDD, 0x81}, Field::SlotL},  // fld qword [L]
    {{0xD8, 0xCA}},                // fmul st, st(2)
    {{0xD9, 0xCA}},                // fxch st(2)
    {{0xD8, 0xC8}},                // fmul st, st
    {{0xDE, 0xC9}},                // fmulp st(1), st
    {{0xDD, 0x81}, Field::SlotR},  // fld qword [R]
    {{0xDE, 0xC9}},                // fmulp st(1), st
    {{0xDE, 0xE9}},                // fsubp st(1), st
    {{0xDD, 0x99}, Field::SlotL},  // fstp qword [L]
};

// -x; -dx
const Template D_NEGATE = {
    {{0xD9, 0xE0}},                // fchs
    {{0xDD, 0x81}, Field::SlotT},  // fld qword [T]
    {{0xD9, 0xE0}},                // fchs
    {{0xDD, 0x99}, Field::SlotT},  // fstp qword [T]
};

}  // namespace

const FunctionTemplates& FunctionTemplatesOf(char Code) {
  static const std::vector<FunctionTemplates> Table = {
      {'A', 1, COS, D_COS},
      {'B', 1, SIN, D_SIN},
      {'C', 2, EXP, D_EXP},
      {'D', 0, SQUARE, D_SQUARE},
      {'E', 1, SQRT, D_SQRT},
      {'F', 1, LN, D_LN},
      {'G', 1, TAN, D_TAN},
      {'H', 2, Hyperbolic(0xE9), D_SINH},
      {'I', 2, Hyperbolic(0xC1), D_COSH},
      {'J', 2, TANH, D_TANH},
      {'K', 2, ASIN, D_ASIN},
      {'L', 2, ACOS, D_ACOS},
      {'M', 1, ATAN, D_ATAN},
      {'N', 0, ABS, D_ABS},
      {'O', 2, COT, D_COT},
      {'P', 2, ACOSH, D_ACOSH},
      {'Q', 2, ATANH, D_ATANH},
      {'R', 2, ASINH, D_ASINH},
  };
  if (Code < 'A' || Code > 'R') throw std::logic_error("no template for function code");
  return Table[Code - 'A'];
}

const Template& ValueOperator(char Operator) {
  switch (Operator) {
    case '+': return ADD;
    case '-': return SUBTRACT;
    case '*': return MULTIPLY;
    case '/': return DIV;
    case '#': return NEGATE;
  }
  throw std::logic_error("no template for operator");
}

const Template& DerivativeOperator(char Operator) {
  switch (Operator) {
    case '+': return D_ADD;
    case '-': return D_SUBTRACT;
    case '*': return D_MULTIPLY;
    case '/': return D_DIVIDE;
    case '#': return D_NEGATE;
  }
  throw std::logic_error("no template for operator");
}

}  // namespace formula
