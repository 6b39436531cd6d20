#include "dsp/primitives/sse4/FftRealPasses_sse4.h"

#include <cstddef>
#include <immintrin.h>

namespace cantorel_fft_sse4
{
namespace
{
// Entries of bins k + 1, k, k + 3, k + 2 as (x, y) pairs; returned in the order k to k + 3.
struct Table
{
    static void read (const float* table, std::size_t step, __m128& x, __m128& y)
    {
        const __m128 a = _mm_load_ps (table + 8 * step), b = _mm_load_ps (table + 8 * step + 4);
        x = _mm_shuffle_ps (a, b, _MM_SHUFFLE (0, 2, 0, 2));
        y = _mm_shuffle_ps (a, b, _MM_SHUFFLE (1, 3, 1, 3));
    }
};
#include "dsp/primitives/detail/FftRealPassesSse.inl"
} // namespace
} // namespace cantorel_fft_sse4

using namespace cantorel_fft_sse4;

namespace
{
// Orders from 21 (h from 2^20) carry two-level tables.
constexpr std::size_t kTwoLevelFromHalfLength = std::size_t { 1 } << 20;
}

void fftRealPostProcess_sse4 (float* data, std::int32_t h, std::int32_t, const float* postTable)
{
    const auto half = static_cast<std::size_t> (h);
    runPost (data, half, postTable, aligned16 (data), half >= kTwoLevelFromHalfLength);
}

void fftRealPreProcess_sse4 (const float* src, float* dst, std::int32_t h, std::int32_t, const float* preTable)
{
    const auto half = static_cast<std::size_t> (h);
    runPre (src, dst, half, preTable, aligned16 (src) && aligned16 (dst), half >= kTwoLevelFromHalfLength);
}
