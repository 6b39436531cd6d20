#include "dsp/analysis/sse/TvrfKernels_sse.h"

#include <emmintrin.h>

#include <cmath>

namespace tvrfsse
{
namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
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
    return y + kPi + kTwoPi * turns;
}

// Truncation toward zero without SSE4.1's rounding: through 32-bit integers where the
// quotient has a fraction; from 2^23 on every float is whole already (and NaN stays NaN).
inline __m128 truncate (__m128 q)
{
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF));
    const __m128 small = _mm_cmplt_ps (_mm_and_ps (q, magnitude), _mm_set1_ps (8388608.0f));
    const __m128 viaInt = _mm_cvtepi32_ps (_mm_cvttps_epi32 (q));
    return _mm_or_ps (_mm_and_ps (small, viaInt), _mm_andnot_ps (small, q));
}
} // namespace

int wrapPhase (float* dst, const float* src, int n)
{
    const __m128 pi = _mm_set1_ps (kPi);
    const __m128 minusPi = _mm_set1_ps (-kPi);
    const __m128 twoPi = _mm_set1_ps (kTwoPi);
    const __m128 minusInvTwoPi = _mm_set1_ps (-kInvTwoPi);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 zero = _mm_setzero_ps();

    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (src + i);
        const __m128 y = _mm_add_ps (x, pi);
        const __m128 q = _mm_mul_ps (y, minusInvTwoPi);
        const __m128 negative = _mm_cmplt_ps (q, zero);
        const __m128 turns = _mm_sub_ps (truncate (q), _mm_and_ps (negative, one));
        const __m128 wrapped = _mm_add_ps (_mm_add_ps (y, pi), _mm_mul_ps (twoPi, turns));
        // Inside the range the input stands unchanged; the formula would round it.
        const __m128 inside = _mm_and_ps (_mm_cmpgt_ps (x, minusPi), _mm_cmplt_ps (x, pi));
        _mm_storeu_ps (dst + i, _mm_or_ps (_mm_and_ps (inside, x), _mm_andnot_ps (inside, wrapped)));
    }
    for (; i < n; ++i)
        dst[i] = wrapOne (src[i]);
    return 0;
}
} // namespace tvrfsse
