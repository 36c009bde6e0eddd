// The block interpreter on AVX2: four lanes, SLEEF's AVX2 functions. Built
// for AVX2 and FMA, and called only where the processor has them.
#include <immintrin.h>
#include <sleef.h>

#include "VectorKernel.h"

namespace formula {
namespace {

struct TAvx2Lanes {
  using V = __m256d;
  static constexpr std::size_t Width = 4;

  static V Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, V x) { _mm256_storeu_pd(p, x); }
  static V Broadcast(double x) { return _mm256_set1_pd(x); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V Div(V a, V b) { return _mm256_div_pd(a, b); }
  // a where a > b, else b (so b where a is not a number)
  static V Max(V a, V b) { return _mm256_max_pd(a, b); }
  static V Sqrt(V x) { return _mm256_sqrt_pd(x); }
  static V Abs(V x) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x); }
  static V Negate(V x) { return _mm256_xor_pd(_mm256_set1_pd(-0.0), x); }
  // Ordered and quiet, as SSE2's comparisons.
  static V Less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OS); }
  static V LessEqual(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OS); }
  static V Equal(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
  static V Select(V mask, V a, V b) { return _mm256_blendv_pd(b, a, mask); }
  static bool Any(V mask) { return _mm256_movemask_pd(mask) != 0; }

  static V Sin(V x) { return Sleef_sind4_u10avx2(x); }
  static V Cos(V x) { return Sleef_cosd4_u10avx2(x); }
  static Sleef___m256d_2 SinCos(V x) { return Sleef_sincosd4_u10avx2(x); }
  static V Tan(V x) { return Sleef_tand4_u10avx2(x); }
  static V Exp(V x) { return Sleef_expd4_u10avx2(x); }
  static V Log(V x) { return Sleef_logd4_u10avx2(x); }
  static V Asin(V x) { return Sleef_asind4_u10avx2(x); }
  static V Acos(V x) { return Sleef_acosd4_u10avx2(x); }
  static V Atan(V x) { return Sleef_atand4_u10avx2(x); }
  static V Sinh(V x) { return Sleef_sinhd4_u10avx2(x); }
  static V Cosh(V x) { return Sleef_coshd4_u10avx2(x); }
  static V Tanh(V x) { return Sleef_tanhd4_u10avx2(x); }
  static V Asinh(V x) { return Sleef_asinhd4_u10avx2(x); }
  static V Acosh(V x) { return Sleef_acoshd4_u10avx2(x); }
  static V Atanh(V x) { return Sleef_atanhd4_u10avx2(x); }
};

}  // namespace

bool RunBlockAvx2(const TBlockInput& Input, double* Stack, const double** Levels, double* Values) {
  return TBlockKernel<TAvx2Lanes>(Input, Stack, Levels).Run(Values);
}

}  // namespace formula
