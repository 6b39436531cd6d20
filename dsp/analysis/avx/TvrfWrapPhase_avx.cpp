/*
 * Wraps phases into [-pi, pi] with AVX, eight floats per step. The leftover n mod 8 go through a
 * scalar copy of the same formula, so every element is rounded the same way. Inputs strictly
 * inside the range pass through unchanged.
 */
#include "dsp/analysis/avx/TvrfKernels_avx.h"

#include <immintrin.h>

#include <cmath>

namespace tvrfavx
{
namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// Both paths multiply by this reciprocal instead of dividing by two pi.
constexpr float kInvTwoPi = 0.15915494f;

inline float wrapOne (float x) noexcept
{
    if (x > -kPi && x < kPi)
        return x;
    const float y = x + kPi;
    const float q = -y * kInvTwoPi;
    float turns = std::trunc (q);
    if (q < 0.0f)
        turns -= 1.0f;
    // For example, x = 4 gives y = 7.1416, q = -1.1366 and turns = -2, and 7.1416 + 3.1416 -
    // 12.5664 = -2.2832, which is 4 - 2 pi.
    return y + kPi + kTwoPi * turns;
}
} // namespace

int wrapPhase (float* dst, const float* src, int n)
{
    const __m256 pi = _mm256_set1_ps (kPi);
    const __m256 minusPi = _mm256_set1_ps (-kPi);
    const __m256 twoPi = _mm256_set1_ps (kTwoPi);
    const __m256 minusInvTwoPi = _mm256_set1_ps (-kInvTwoPi);
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 zero = _mm256_setzero_ps();

    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (src + i);
        const __m256 y = _mm256_add_ps (x, pi);
        const __m256 q = _mm256_mul_ps (y, minusInvTwoPi);
        const __m256 truncated = _mm256_round_ps (q, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __m256 negative = _mm256_cmp_ps (q, zero, _CMP_LT_OQ);
        // The compare mask is all ones where q < 0, so ANDing it with 1.0 yields 1.0 there and 0.0
        // elsewhere.
        const __m256 turns = _mm256_sub_ps (truncated, _mm256_and_ps (negative, one));
        const __m256 wrapped = _mm256_add_ps (_mm256_add_ps (y, pi), _mm256_mul_ps (twoPi, turns));
        // Inside the range the input stands unchanged; the formula would round it.
        const __m256 inside = _mm256_and_ps (_mm256_cmp_ps (x, minusPi, _CMP_GT_OQ), _mm256_cmp_ps (x, pi, _CMP_LT_OQ));
        _mm256_storeu_ps (dst + i, _mm256_or_ps (_mm256_and_ps (inside, x), _mm256_andnot_ps (inside, wrapped)));
    }
    for (; i < n; ++i)
        dst[i] = wrapOne (src[i]);
    // Nothing is checked. With n <= 0 neither loop runs and dst is left untouched.
    return 0;
}
} // namespace tvrfavx
