#include "VectorState.h"

#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void ZeroUpperHalves() { _mm256_zeroupper(); }

}  // namespace

void ClearUpperVectorHalves() {
  // Processors without the wide registers have nothing to clear.
  static const bool wideRegisters = __builtin_cpu_supports("avx");
  if (wideRegisters) ZeroUpperHalves();
}
