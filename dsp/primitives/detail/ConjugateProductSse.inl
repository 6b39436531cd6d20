// The product of packed spectra with the first one conjugated, at an SSE level: the pairs go
// through the same lane arithmetic as vecMultiplyPackedSpectrum's with the imaginary parts of
// src negated on load, so the results match conjugating src in memory first, bit for bit.
//
// No include guard on purpose: included at global scope by a level's .cpp after it defined
// PRIM_LEVEL_NS and PRIM_LEVEL(name) and included SseLevelCommon.inl inside that namespace.

namespace PRIM_LEVEL_NS
{
namespace
{
inline void conjugateProductOne (const float* s, float* d)
{
    const float sr = ld (s), si = -ld (s + 1), dr = ld (d), di = ld (d + 1);
    const float re = sr * dr - si * di;
    const float im = si * dr + sr * di;
    st (d, re);
    st (d + 1, im);
}

inline __m128 conjugateProduct2 (__m128 s, __m128 d)
{
    const __m128 oddSigns = _mm_castsi128_ps (_mm_set_epi32 (INT_MIN, 0, INT_MIN, 0));
    s = _mm_xor_ps (s, oddSigns);
    const __m128 sr = _mm_moveldup_ps (s), si = _mm_movehdup_ps (s);
    const __m128 dSwapped = _mm_shuffle_ps (d, d, _MM_SHUFFLE (2, 3, 0, 1));
    return _mm_addsub_ps (_mm_mul_ps (d, sr), _mm_mul_ps (dSwapped, si));
}

template <bool SAligned, bool DAligned>
inline std::uint32_t conjugateProductSteps (const float* s, float* d, std::uint32_t pairs)
{
    std::uint32_t k = 0;
    for (; pairs - k >= 4; k += 4)
    {
        store4<DAligned> (d + 2 * k, conjugateProduct2 (load4<SAligned> (s + 2 * k), load4<DAligned> (d + 2 * k)));
        store4<DAligned> (d + 2 * k + 4, conjugateProduct2 (load4<SAligned> (s + 2 * k + 4), load4<DAligned> (d + 2 * k + 4)));
    }
    return k;
}

void conjugateProductPairs (const float* src, float* srcDst, std::uint32_t pairs)
{
    std::uint32_t k = 0;
    if (pairs >= 4)
    {
        if (! aligned16 (srcDst))
            k = conjugateProductSteps<false, false> (src, srcDst, pairs);
        else if (! aligned16 (src))
            k = conjugateProductSteps<false, true> (src, srcDst, pairs);
        else
            k = conjugateProductSteps<true, true> (src, srcDst, pairs);
    }
    for (; k < pairs; ++k)
        conjugateProductOne (src + 2 * k, srcDst + 2 * k);
}
} // namespace
} // namespace PRIM_LEVEL_NS

PrimStatus PRIM_LEVEL (vecMultiplyConjPackedSpectrum) (const float* src, float* srcDst, std::int32_t len)
{
    using namespace PRIM_LEVEL_NS;
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    // DC and Nyquist are real: their own conjugates.
    st (srcDst, ld (srcDst) * ld (src));
    std::int32_t start = 1;
    if (len % 2 == 0)
    {
        st (srcDst + 1, ld (srcDst + 1) * ld (src + 1));
        start = 2;
    }
    const auto pairs = static_cast<std::uint32_t> ((len - start) / 2);
    if (pairs != 0)
        conjugateProductPairs (src + start, srcDst + start, pairs);
    return kPrimOk;
}
