// Arithmetic faults as errors. Every floating-point exception stays masked;
// an operation that must report faults clears the status flags on entry and
// checks them at its end, and a fault becomes an error carrying the message
// the program's users know.
#pragma once

#include <cfenv>
#include <stdexcept>

class FloatingPointFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* InvalidOperationText = "Invalid floating point operation";
inline constexpr const char* DivisionByZeroText = "Floating point division by zero";
inline constexpr const char* OverflowText = "Floating point overflow";

// Clears the invalid, zero-divide and overflow flags of both x87 and SSE.
void ClearFloatingPointFaults();

// Throws FloatingPointFault when one of those flags is set.
void ThrowOnFloatingPointFault();

// Those flags as they stand, and putting them back: a failure that is
// dropped must take the flags it raised with it.
std::fexcept_t SaveFloatingPointFaults();
void RestoreFloatingPointFaults(const std::fexcept_t& Saved);

// Throws FloatingPointFault when x is not finite: NaN as an invalid
// operation, an infinity as an overflow.
void ThrowUnlessFinite(double x);
