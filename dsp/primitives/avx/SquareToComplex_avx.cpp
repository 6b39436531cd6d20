/*
 * Squares each float of src and stores it as the real part of an interleaved (real, imaginary)
 * pair whose imaginary part is +0, so dst receives 2 * len floats. The public entry rejects null
 * pointers and lengths below 1 before the unchecked kernel runs.
 */
#include "dsp/primitives/VectorSquareToComplex.h"

#include <cstring>
#include <immintrin.h>

namespace cantorel_avx
{
namespace
{
void squareToComplex (const float* src, float* dst, std::int32_t len)
{
    const __m256 zero = _mm256_setzero_ps();
    std::int32_t i = 0;
    for (; len - i >= 8; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (src + i);
        const __m256 squares = _mm256_mul_ps (x, x);
        // Unpacking works within 128-bit halves: s0 0 s1 0 | s4 0 s5 0 and s2 0 s3 0 | s6 0 s7 0.
        const __m256 low = _mm256_unpacklo_ps (squares, zero), high = _mm256_unpackhi_ps (squares, zero);
        // Control 0x20 joins the low halves of low and high into s0 0 s1 0 s2 0 s3 0; 0x31 joins
        // the high halves into s4 0 s5 0 s6 0 s7 0.
        _mm256_storeu_ps (dst + 2 * i, _mm256_permute2f128_ps (low, high, 0x20));
        _mm256_storeu_ps (dst + 2 * i + 8, _mm256_permute2f128_ps (low, high, 0x31));
    }
    // The fewer than 8 leftover elements are read and written through memcpy, so neither pointer
    // needs float alignment.
    for (; i < len; ++i)
    {
        float x;
        std::memcpy (&x, src + i, sizeof x);
        const float pair[2] = { x * x, 0.0f };
        std::memcpy (dst + 2 * i, pair, sizeof pair);
    }
}
} // namespace
} // namespace cantorel_avx

PrimStatus vecSquareToComplex_avx (const float* src, float* dst, std::int32_t len)
{
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    cantorel_avx::squareToComplex (src, dst, len);
    return kPrimOk;
}
