// The eight-lane double sums at an SSE level: lanes (0,1), (2,3), (4,5), (6,7) in four
// registers, each lane adding its own values in order.
//
// No include guard on purpose: included at global scope by a level's .cpp after it defined
// PRIM_LEVEL_NS and PRIM_LEVEL(name) and included SseLevelCommon.inl inside that namespace.

namespace PRIM_LEVEL_NS
{
namespace
{
struct PlainTerm
{
    __m128d operator() (__m128 v) const { return _mm_cvtps_pd (v); }
    double operator() (float x) const { return x; }
};

struct SquareAboveTerm
{
    float floor;
    double floorTerm;
    __m128d operator() (__m128 v) const
    {
        // The float comparison made on the exact doubles: NaN compares false either way.
        const __m128d x = _mm_cvtps_pd (v);
        const __m128d above = _mm_cmpgt_pd (x, _mm_set1_pd (floor));
        const __m128d square = _mm_mul_pd (x, x), below = _mm_set1_pd (floorTerm);
        // Masks rather than a blend, which the compiler may turn into branches per lane.
        return _mm_or_pd (_mm_and_pd (above, square), _mm_andnot_pd (above, below));
    }
    double operator() (float x) const { return x > floor ? static_cast<double> (x) * x : floorTerm; }
};

template <class Term>
double sumLanes (const float* src, std::int32_t len, Term term)
{
    __m128d l01 = _mm_setzero_pd(), l23 = _mm_setzero_pd(), l45 = _mm_setzero_pd(), l67 = _mm_setzero_pd();
    std::int32_t k = 0;
    for (; len - k >= 8; k += 8)
    {
        const __m128 a = _mm_loadu_ps (src + k), b = _mm_loadu_ps (src + k + 4);
        l01 = _mm_add_pd (l01, term (a));
        l23 = _mm_add_pd (l23, term (_mm_movehl_ps (a, a)));
        l45 = _mm_add_pd (l45, term (b));
        l67 = _mm_add_pd (l67, term (_mm_movehl_ps (b, b)));
    }
    alignas (16) double lane[8];
    _mm_store_pd (lane, l01);
    _mm_store_pd (lane + 2, l23);
    _mm_store_pd (lane + 4, l45);
    _mm_store_pd (lane + 6, l67);
    for (; k < len; ++k)
        lane[k & 7] += term (ld (src + k));
    return combineDoubleLanes (lane);
}
} // namespace
} // namespace PRIM_LEVEL_NS

PrimStatus PRIM_LEVEL (vecSumDoubleLanes) (const float* src, std::int32_t len, double* dst)
{
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    *dst = PRIM_LEVEL_NS::sumLanes (src, len, PRIM_LEVEL_NS::PlainTerm {});
    return kPrimOk;
}

PrimStatus PRIM_LEVEL (vecSumSquaresAboveDoubleLanes) (const float* src, std::int32_t len, float floor, double floorTerm,
                                                       double* dst)
{
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    *dst = PRIM_LEVEL_NS::sumLanes (src, len, PRIM_LEVEL_NS::SquareAboveTerm { floor, floorTerm });
    return kPrimOk;
}
