#include "dsp/primitives/VectorSumDoubleLanes.h"

#include "dsp/primitives/detail/PointerAlignment.h"

#include <immintrin.h>

namespace cantorel_avx
{
namespace
{
using cantorel_prim::loadFloat;

struct PlainTerm
{
    __m256d operator() (__m128 v) const { return _mm256_cvtps_pd (v); }
    double operator() (float x) const { return x; }
};

struct SquareAboveTerm
{
    float floor;
    double floorTerm;
    __m256d operator() (__m128 v) const
    {
        // The float comparison made on the exact doubles: NaN compares false either way.
        const __m256d x = _mm256_cvtps_pd (v);
        const __m256d above = _mm256_cmp_pd (x, _mm256_set1_pd (floor), _CMP_GT_OQ);
        // Masks rather than a blend: the compiler turns a blend under a comparison into
        // branches per lane at this level.
        return _mm256_or_pd (_mm256_and_pd (above, _mm256_mul_pd (x, x)), _mm256_andnot_pd (above, _mm256_set1_pd (floorTerm)));
    }
    double operator() (float x) const { return x > floor ? static_cast<double> (x) * x : floorTerm; }
};

// Lanes 0-3 in one register, 4-7 in the other: each lane still adds its own values in order.
template <class Term>
double sumLanes (const float* src, std::int32_t len, Term term)
{
    __m256d low = _mm256_setzero_pd(), high = _mm256_setzero_pd();
    std::int32_t k = 0;
    for (; len - k >= 8; k += 8)
    {
        low = _mm256_add_pd (low, term (_mm_loadu_ps (src + k)));
        high = _mm256_add_pd (high, term (_mm_loadu_ps (src + k + 4)));
    }
    alignas (32) double lane[8];
    _mm256_store_pd (lane, low);
    _mm256_store_pd (lane + 4, high);
    for (; k < len; ++k)
        lane[k & 7] += term (loadFloat (src + k));
    return combineDoubleLanes (lane);
}
} // namespace
} // namespace cantorel_avx

PrimStatus vecSumDoubleLanes_avx (const float* src, std::int32_t len, double* dst)
{
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    *dst = cantorel_avx::sumLanes (src, len, cantorel_avx::PlainTerm {});
    return kPrimOk;
}

PrimStatus vecSumSquaresAboveDoubleLanes_avx (const float* src, std::int32_t len, float floor, double floorTerm, double* dst)
{
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    *dst = cantorel_avx::sumLanes (src, len, cantorel_avx::SquareAboveTerm { floor, floorTerm });
    return kPrimOk;
}
