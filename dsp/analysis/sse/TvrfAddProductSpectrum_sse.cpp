/*
 * Adds the product of two packed spectra into acc. Floats 0 and 1 (DC and Nyquist) take real
 * products, then the bins go two per SSE step with a scalar tail.
 */
#include "dsp/analysis/sse/TvrfKernels_sse.h"

#include <xmmintrin.h>

namespace tvrfsse
{
int addProductSpectrum (float* acc, const float* a, const float* b, int n)
{
    if (n < 1)
        return 0;
    acc[0] += a[0] * b[0];
    acc[1] += a[1] * b[1];

    // Two bins at a time: (ar br - ai bi, ar bi + ai br) as ar * (br, bi) + ai * (-bi, br).
    const __m128 negateReal = _mm_set_ps (0.0f, -0.0f, 0.0f, -0.0f);
    // For even n, bins 1 to n-1 are odd in number, so the scalar loop finishes exactly one bin.
    // With n = 4, SSE handles bins 1 and 2 and the scalar loop handles bin 3.
    int k = 1;
    for (; k + 2 <= n; k += 2)
    {
        const __m128 va = _mm_loadu_ps (a + 2 * k);
        const __m128 vb = _mm_loadu_ps (b + 2 * k);
        const __m128 re = _mm_shuffle_ps (va, va, _MM_SHUFFLE (2, 2, 0, 0));
        const __m128 im = _mm_shuffle_ps (va, va, _MM_SHUFFLE (3, 3, 1, 1));
        const __m128 swapped = _mm_shuffle_ps (vb, vb, _MM_SHUFFLE (2, 3, 0, 1));
        // The mask's -0.0 sits in lanes 0 and 2, so it flips only the real lanes' ai * bi.
        const __m128 product = _mm_add_ps (_mm_mul_ps (re, vb), _mm_xor_ps (_mm_mul_ps (im, swapped), negateReal));
        _mm_storeu_ps (acc + 2 * k, _mm_add_ps (_mm_loadu_ps (acc + 2 * k), product));
    }
    for (; k < n; ++k)
    {
        const float ar = a[2 * k], ai = a[2 * k + 1];
        const float br = b[2 * k], bi = b[2 * k + 1];
        acc[2 * k] += ar * br - ai * bi;
        acc[2 * k + 1] += ar * bi + ai * br;
    }
    return 0;
}
} // namespace tvrfsse
