/*
 * Works on the thread's sticky exception flags: they stay set until cleared, so a check covers
 * everything computed since the last clear.
 */
#include "FloatingPointFaults.h"

#include <cfenv>
#include <cmath>

namespace {
constexpr int ReportedFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

void ClearFloatingPointFaults() { std::feclearexcept(ReportedFaults); }

void ThrowOnFloatingPointFault() {
  // With several flags raised, invalid wins over zero-divide, and zero-divide over overflow.
  // Throwing leaves the flags set.
  const int raised = std::fetestexcept(ReportedFaults);
  if (raised & FE_INVALID) throw FloatingPointFault(InvalidOperationText);
  if (raised & FE_DIVBYZERO) throw FloatingPointFault(DivisionByZeroText);
  if (raised & FE_OVERFLOW) throw FloatingPointFault(OverflowText);
}

std::fexcept_t SaveFloatingPointFaults() {
  std::fexcept_t saved{};
  std::fegetexceptflag(&saved, ReportedFaults);
  return saved;
}

void RestoreFloatingPointFaults(const std::fexcept_t& Saved) { std::fesetexceptflag(&Saved, ReportedFaults); }

// Looks at the value alone, not at the flags.
void ThrowUnlessFinite(double x) {
  if (std::isnan(x)) throw FloatingPointFault(InvalidOperationText);
  if (std::isinf(x)) throw FloatingPointFault(OverflowText);
}
