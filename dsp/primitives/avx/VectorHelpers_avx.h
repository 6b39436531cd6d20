// Small vector helpers shared by the AVX kernels. They stay in cantorel_avx: only code built
// with this level's flags includes them, so no other level can be handed an AVX copy.
#pragma once

#include <immintrin.h>

namespace cantorel_avx
{

// Bitwise select (b where mask is set, else a). The blend instruction with a compare
// result as its mask gets split into per-lane branches by GCC 12 at this level.
inline __m256 bitSelect (__m256 a, __m256 b, __m256 mask)
{
    return _mm256_or_ps (_mm256_and_ps (mask, b), _mm256_andnot_ps (mask, a));
}
inline __m128 bitSelect4 (__m128 a, __m128 b, __m128 mask)
{
    return _mm_or_ps (_mm_and_ps (mask, b), _mm_andnot_ps (mask, a));
}

// Eight complex values as their 8 real parts and their 8 imaginary parts.
struct SplitComplex8
{
    __m256 re, im;
};

// 8 interleaved complex values to split form and back, any alignment, natural lane order.
inline SplitComplex8 loadInterleaved8 (const float* p)
{
    const __m256 a = _mm256_loadu_ps (p), b = _mm256_loadu_ps (p + 8);
    const __m256 lo = _mm256_permute2f128_ps (a, b, 0x20), hi = _mm256_permute2f128_ps (a, b, 0x31);
    return { _mm256_shuffle_ps (lo, hi, 0x88), _mm256_shuffle_ps (lo, hi, 0xDD) };
}

inline void storeInterleaved8 (float* p, SplitComplex8 v)
{
    const __m256 lo = _mm256_unpacklo_ps (v.re, v.im), hi = _mm256_unpackhi_ps (v.re, v.im);
    _mm256_storeu_ps (p, _mm256_permute2f128_ps (lo, hi, 0x20));
    _mm256_storeu_ps (p + 8, _mm256_permute2f128_ps (lo, hi, 0x31));
}

// 8 by 8 transpose in place: row l of the result holds lane l of v[0] to v[7].
inline void transpose8x8 (__m256* v)
{
    const __m256 t0 = _mm256_unpacklo_ps (v[0], v[1]), t1 = _mm256_unpackhi_ps (v[0], v[1]);
    const __m256 t2 = _mm256_unpacklo_ps (v[2], v[3]), t3 = _mm256_unpackhi_ps (v[2], v[3]);
    const __m256 t4 = _mm256_unpacklo_ps (v[4], v[5]), t5 = _mm256_unpackhi_ps (v[4], v[5]);
    const __m256 t6 = _mm256_unpacklo_ps (v[6], v[7]), t7 = _mm256_unpackhi_ps (v[6], v[7]);
    const __m256 s0 = _mm256_shuffle_ps (t0, t2, 0x44), s1 = _mm256_shuffle_ps (t0, t2, 0xEE);
    const __m256 s2 = _mm256_shuffle_ps (t1, t3, 0x44), s3 = _mm256_shuffle_ps (t1, t3, 0xEE);
    const __m256 s4 = _mm256_shuffle_ps (t4, t6, 0x44), s5 = _mm256_shuffle_ps (t4, t6, 0xEE);
    const __m256 s6 = _mm256_shuffle_ps (t5, t7, 0x44), s7 = _mm256_shuffle_ps (t5, t7, 0xEE);
    v[0] = _mm256_permute2f128_ps (s0, s4, 0x20);
    v[1] = _mm256_permute2f128_ps (s1, s5, 0x20);
    v[2] = _mm256_permute2f128_ps (s2, s6, 0x20);
    v[3] = _mm256_permute2f128_ps (s3, s7, 0x20);
    v[4] = _mm256_permute2f128_ps (s0, s4, 0x31);
    v[5] = _mm256_permute2f128_ps (s1, s5, 0x31);
    v[6] = _mm256_permute2f128_ps (s2, s6, 0x31);
    v[7] = _mm256_permute2f128_ps (s3, s7, 0x31);
}

} // namespace cantorel_avx
