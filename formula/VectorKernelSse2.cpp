// The block interpreter on SSE2, which every x86-64 processor has: two
// lanes, SLEEF's SSE2 functions.
#include <emmintrin.h>
#include <sleef.h>

#include "VectorKernel.h"

namespace formula {
namespace {

// Gives the block interpreter its double arithmetic two lanes at a time, and RunBlockSse2
// instantiates the interpreter with it. A comparison yields a mask in the same vector type, each
// lane all ones or all zeros, which Select and Any then consume. The struct holds no state.
struct TSse2Lanes {
  using V = __m128d;
  static constexpr std::size_t Width = 2;

  // Unaligned access, since the interface takes plain double pointers and promises no 16-byte
  // alignment.
  static V Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, V x) { _mm_storeu_pd(p, x); }
  static V Broadcast(double x) { return _mm_set1_pd(x); }
  static V Add(V a, V b) { return _mm_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V Div(V a, V b) { return _mm_div_pd(a, b); }
  // a where a > b, else b (so b where a is not a number)
  static V Max(V a, V b) { return _mm_max_pd(a, b); }
  static V Sqrt(V x) { return _mm_sqrt_pd(x); }
  static V Abs(V x) { return _mm_andnot_pd(_mm_set1_pd(-0.0), x); }
  // Flips the sign bit, so 0 becomes -0, where 0 - x would give +0.
  static V Negate(V x) { return _mm_xor_pd(_mm_set1_pd(-0.0), x); }
  static V Less(V a, V b) { return _mm_cmplt_pd(a, b); }
  static V LessEqual(V a, V b) { return _mm_cmple_pd(a, b); }
  static V Equal(V a, V b) { return _mm_cmpeq_pd(a, b); }
  // Merges bit by bit, so the mask must be whole lanes of ones or zeros. Both operands are already
  // computed, hence the kernel's harmless arguments.
  static V Select(V mask, V a, V b) { return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b)); }
  static bool Any(V mask) { return _mm_movemask_pd(mask) != 0; }

  static V Sin(V x) { return Sleef_sind2_u10sse2(x); }
  static V Cos(V x) { return Sleef_cosd2_u10sse2(x); }
  // The pair holds sine first, then cosine, the order in which the kernel unpacks it.
  static Sleef___m128d_2 SinCos(V x) { return Sleef_sincosd2_u10sse2(x); }
  static V Tan(V x) { return Sleef_tand2_u10sse2(x); }
  static V Exp(V x) { return Sleef_expd2_u10sse2(x); }
  static V Log(V x) { return Sleef_logd2_u10sse2(x); }
  static V Asin(V x) { return Sleef_asind2_u10sse2(x); }
  static V Acos(V x) { return Sleef_acosd2_u10sse2(x); }
  static V Atan(V x) { return Sleef_atand2_u10sse2(x); }
  static V Sinh(V x) { return Sleef_sinhd2_u10sse2(x); }
  static V Cosh(V x) { return Sleef_coshd2_u10sse2(x); }
  static V Tanh(V x) { return Sleef_tanhd2_u10sse2(x); }
  static V Asinh(V x) { return Sleef_asinhd2_u10sse2(x); }
  static V Acosh(V x) { return Sleef_acoshd2_u10sse2(x); }
  static V Atanh(V x) { return Sleef_atanhd2_u10sse2(x); }
};

}  // namespace

bool RunBlockSse2(const TBlockInput& Input, double* Stack, const double** Levels, double* Values) {
  // With 5 points the kernel works on 6 lanes, so the inputs and Values need room for the sixth.
  return TBlockKernel<TSse2Lanes>(Input, Stack, Levels).Run(Values);
}

}  // namespace formula
