#include "dsp/primitives/sse2/FftRealPasses_sse2.h"

#include <cstddef>
#include <immintrin.h>

namespace cantorel_fft_sse2
{
namespace
{
// Eight floats per step: x of bins k + 1, k, k + 3, k + 2, then their y; returned in the
// order k to k + 3.
struct Table
{
    static void read (const float* table, std::size_t step, __m128& x, __m128& y)
    {
        const __m128 a = _mm_load_ps (table + 8 * step), b = _mm_load_ps (table + 8 * step + 4);
        x = _mm_shuffle_ps (a, a, _MM_SHUFFLE (2, 3, 0, 1));
        y = _mm_shuffle_ps (b, b, _MM_SHUFFLE (2, 3, 0, 1));
    }
};
#include "dsp/primitives/detail/FftRealPassesSse.inl"
} // namespace
} // namespace cantorel_fft_sse2

using namespace cantorel_fft_sse2;

void fftRealPostProcess_sse2 (float* data, std::int32_t h, std::int32_t, const float* postTable)
{
    if (aligned16 (data))
        postPass<true> (data, static_cast<std::size_t> (h), postTable);
    else
        postPass<false> (data, static_cast<std::size_t> (h), postTable);
}

void fftRealPreProcess_sse2 (const float* src, float* dst, std::int32_t h, std::int32_t, const float* preTable)
{
    if (aligned16 (src) && aligned16 (dst))
        prePass<true> (src, dst, static_cast<std::size_t> (h), preTable);
    else
        prePass<false> (src, dst, static_cast<std::size_t> (h), preTable);
}
