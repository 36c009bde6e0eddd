// One block of points through a formula's postfix text, with the vector
// instructions of one instruction set: what each instruction set's unit
// provides to the batch evaluation.
#pragma once

#include <cstddef>
#include <string_view>

namespace formula {

// Points a block holds: enough that walking the postfix text once a block
// costs nothing beside the arithmetic, few enough that the stack of the
// block stays in the first-level cache.
constexpr std::size_t BlockPoints = 256;

// What a block reads: the postfix text, the number of variables, the
// constants table as the x87 code reads it, and per variable BlockPoints
// values, of which the first Points are those of points (the others are
// copies).
struct TBlockInput {
  std::size_t Points = BlockPoints;
  std::string_view Postfix;
  int VariableCount = 0;
  const double* Table = nullptr;
  const double* const* Variables = nullptr;
};

// Runs the postfix text over the block: Stack holds BlockPoints values for
// every level of the postfix text's evaluation stack, Levels a pointer for
// every level, and Values receives the results. Returns false when the block needs the x87 code because a lane
// went where this code does not follow the x87 code's meaning (a
// trigonometric argument beyond TrigonometricReach).
using TBlockRunner = bool (*)(const TBlockInput& Input, double* Stack, const double** Levels, double* Values);

bool RunBlockSse2(const TBlockInput& Input, double* Stack, const double** Levels, double* Values);
bool RunBlockAvx2(const TBlockInput& Input, double* Stack, const double** Levels, double* Values);

// The x87 code reduces a trigonometric argument modulo its own 2 pi (pi
// rounded to 64 bits), SLEEF modulo the true one: the two drift apart by
// about 1e-19 a period. Up to this argument that stays below 1e-16, a
// rounding of the result; beyond it the block takes the x87 code.
constexpr double TrigonometricReach = 4096;

// The constants of the x87 code's domain rules, as the vector code uses
// them; those that come out of extended-precision arithmetic are worked out
// once, in that arithmetic.
struct TDomainConstants {
  double Big = 1e24;          // DIV's factor, EXP's clamp above, ATANH beyond 1
  double Tiny = 1e-24;        // EXP's clamp below
  double LnOfNonPositive = -75;
  double HalfPi = 1.5707963267948966;
  // The largest |x| whose e^x the x87 code does not clamp: x log2 e, in
  // extended precision, at most 75.
  double ExpReach = 0;
  // sinh and cosh of the clamped e^x above and below ExpReach.
  double SinhAbove = 0, SinhBelow = 0, CoshAbove = 0, CoshBelow = 0;
};
const TDomainConstants& DomainConstants();

}  // namespace formula
