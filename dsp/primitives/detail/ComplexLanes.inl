// Complex magnitude and phase pieces shared by the processor levels: the exact scalar lanes
// for what the estimates cannot serve, the phase table of special values and the four-lane
// phase body.
//
// No include guard on purpose: each level includes this file inside its own namespace (after
// <immintrin.h>, <cfloat>, <cmath> and <cstring>) so that every level gets its own copy,
// compiled with its own flags. SSE2 instructions and the estimates only, except the blend,
// which is SSE4.1's where the level has it (both forms give the same bits).

namespace complexconst
{
constexpr std::uint32_t kHalfPiBits = 0x3FC90FDBu;
constexpr std::uint32_t kPiBits = 0x40490FDBu;
constexpr std::uint32_t kQuarterPiBits = 0x3F490FDBu;
constexpr std::uint32_t kThreeQuarterPiBits = 0x4016CBE4u;
constexpr std::uint32_t kDivisionThresholdBits = 0x7B4097CEu;  // 1e36

constexpr std::uint32_t kNum3 = 0x3C0C443Bu, kNum2 = 0x3E8F9E4Bu, kNum1 = 0x3F8F63D4u;
constexpr std::uint32_t kDen3 = 0x3D48C6ABu, kDen2 = 0x3F10A5DFu, kDen1 = 0x3FBA0E7Du;
} // namespace complexconst

inline float floatOfBits (std::uint32_t u)
{
    float f;
    std::memcpy (&f, &u, sizeof f);
    return f;
}

inline std::uint32_t bitsOfFloat (float f)
{
    std::uint32_t u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}

inline __m128 bits4 (std::uint32_t u) { return _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (u))); }

// b where mask is set, else a.
inline __m128 blendLanes (__m128 a, __m128 b, __m128 mask)
{
#ifdef __SSE4_1__
    return _mm_blendv_ps (a, b, mask);
#else
    return _mm_or_ps (_mm_and_ps (mask, b), _mm_andnot_ps (mask, a));
#endif
}

// ---- Magnitude --------------------------------------------------------------------------------

// Squares that overflow or fall below the normal range lose the magnitude; in double they
// cannot (a float squared stays normal and finite there).
inline float magnitudeInDouble (float re, float im)
{
    const double r = static_cast<double> (re), i = static_cast<double> (im);
    return static_cast<float> (std::sqrt (r * r + i * i));
}

inline bool normalFinite (float p) { return p >= FLT_MIN && p <= FLT_MAX; }

// One value alone: the estimate with one Newton step where the sum of squares is normal and
// finite, else the exact magnitude.
inline float magnitudeOne (float re, float im)
{
    const float p = re * re + im * im;
    if (! normalFinite (p))
        return magnitudeInDouble (re, im);
    const float y = _mm_cvtss_f32 (_mm_rsqrt_ss (_mm_set_ss (p)));
    const float t = p * y;
    return (t * -0.5f) * (y * t - 3.0f);
}

// The exact path of a group of eight: the correctly rounded square root of each float sum,
// the true magnitude where that sum is not normal or not finite.
inline void magnitudeExactGroup (const float* src, const float* sums, float* out)
{
    for (int k = 0; k < 8; ++k)
    {
        const float p = sums[k];
        if (normalFinite (p))
        {
            out[k] = _mm_cvtss_f32 (_mm_sqrt_ss (_mm_set_ss (p)));
            continue;
        }
        float pair[2];  // the source need not be 4-byte aligned
        std::memcpy (pair, src + 2 * k, sizeof pair);
        out[k] = magnitudeInDouble (pair[0], pair[1]);
    }
}

// ---- Phase ----------------------------------------------------------------------------------

inline __m128 refinedReciprocal (__m128 x)
{
    const __m128 r = _mm_rcp_ps (x);
    return _mm_mul_ps (r, _mm_sub_ps (_mm_set1_ps (2.0f), _mm_mul_ps (x, r)));
}

// The fixed results of zero, infinite and NaN parts.
inline float phaseSpecial (float re, float im)
{
    using namespace complexconst;
    const std::uint32_t imSign = bitsOfFloat (im) & 0x80000000u;
    auto withImSign = [imSign] (std::uint32_t bits) { return floatOfBits (bits | imSign); };
    auto unsignedNaN = [] (float nan) { return floatOfBits (bitsOfFloat (nan) & 0x7FFFFFFFu); };
    if (re == 0.0f)
    {
        if (im == 0.0f)
            return 0.0f;
        if (std::isnan (im))
            return unsignedNaN (im);
        return withImSign (kHalfPiBits);
    }
    if (std::isnan (re))
        return unsignedNaN (re);
    if (std::isinf (re))
    {
        if (std::isnan (im))
            return unsignedNaN (im);
        if (std::isinf (im))
            return withImSign (re < 0.0f ? kThreeQuarterPiBits : kQuarterPiBits);
        return re < 0.0f ? withImSign (kPiBits) : 0.0f;
    }
    if (std::isnan (im))
        return unsignedNaN (im);
    return withImSign (kHalfPiBits);  // finite, non-zero re with infinite im
}

// Four phases from four real and four imaginary parts.
inline __m128 phaseGroup (__m128 re, __m128 im)
{
    using namespace complexconst;
    const __m128 signMask = bits4 (0x80000000u);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 negativeRe = _mm_cmplt_ps (re, _mm_setzero_ps());
    const __m128 imSign = _mm_and_ps (im, signMask);
    const __m128 a0 = _mm_andnot_ps (signMask, re);
    const __m128 b = _mm_andnot_ps (signMask, im);
    const __m128 inf = bits4 (0x7F800000u);
    const __m128 zeroA = _mm_cmpeq_ps (a0, _mm_setzero_ps());
    const __m128 a = blendLanes (a0, one, zeroA);

    __m128 t;
    if (_mm_movemask_ps (_mm_cmplt_ps (a, bits4 (kDivisionThresholdBits))) == 0xF)
        t = _mm_mul_ps (refinedReciprocal (a), b);
    else
        t = _mm_div_ps (b, a);

    const __m128 above = _mm_cmpgt_ps (t, one);
    const __m128 z = blendLanes (t, refinedReciprocal (t), above);
    const __m128 s = _mm_mul_ps (z, z);
    __m128 n = _mm_add_ps (_mm_mul_ps (bits4 (kNum3), s), bits4 (kNum2));
    n = _mm_add_ps (_mm_mul_ps (n, s), bits4 (kNum1));
    n = _mm_add_ps (_mm_mul_ps (n, s), one);
    n = _mm_mul_ps (n, z);
    __m128 d = _mm_add_ps (_mm_mul_ps (bits4 (kDen3), s), bits4 (kDen2));
    d = _mm_add_ps (_mm_mul_ps (d, s), bits4 (kDen1));
    d = _mm_add_ps (_mm_mul_ps (d, s), one);
    __m128 angle = _mm_mul_ps (n, refinedReciprocal (d));
    angle = blendLanes (angle, _mm_sub_ps (bits4 (kHalfPiBits), angle), above);
    angle = blendLanes (angle, _mm_sub_ps (bits4 (kPiBits), angle), negativeRe);
    angle = _mm_or_ps (angle, imSign);

    const __m128 special = _mm_or_ps (_mm_or_ps (zeroA, _mm_cmpeq_ps (a0, inf)),
                                      _mm_or_ps (_mm_cmpunord_ps (a0, b), _mm_cmpeq_ps (b, inf)));
    // The estimates cannot serve a subnormal real part or a ratio |im|/|re| of 2^126 or more
    // (it may overflow): those lanes are computed in double. The ratio test scales b down, so
    // that it can raise only the underflow flag, which is cleared at the end anyway.
    const __m128 exact = _mm_andnot_ps (special, _mm_or_ps (_mm_cmplt_ps (a0, _mm_set1_ps (FLT_MIN)),
                                                            _mm_cmpge_ps (_mm_mul_ps (b, _mm_set1_ps (0x1p-126f)), a0)));
    const int fix = _mm_movemask_ps (_mm_or_ps (special, exact));
    if (fix == 0)
        return angle;
    alignas (16) float out[4], r[4], i[4];
    _mm_store_ps (out, angle);
    _mm_store_ps (r, re);
    _mm_store_ps (i, im);
    const int specialMask = _mm_movemask_ps (special);
    for (int k = 0; k < 4; ++k)
        if ((specialMask & (1 << k)) != 0)
            out[k] = phaseSpecial (r[k], i[k]);
        else if ((fix & (1 << k)) != 0)
            out[k] = static_cast<float> (std::atan2 (static_cast<double> (i[k]), static_cast<double> (r[k])));
    return _mm_load_ps (out);
}

// The rational approximation raises invalid and underflow on the way; both are cleared.
inline void clearInvalidAndUnderflow()
{
    const unsigned csr = _mm_getcsr();
    if ((csr & 0x11u) != 0)
        _mm_setcsr (csr & ~0x11u);
}

inline void phaseFourInterleaved (const float* src, float* dst)
{
    const __m128 v0 = _mm_loadu_ps (src), v1 = _mm_loadu_ps (src + 4);
    const __m128 re = _mm_shuffle_ps (v0, v1, _MM_SHUFFLE (2, 0, 2, 0));
    const __m128 im = _mm_shuffle_ps (v0, v1, _MM_SHUFFLE (3, 1, 3, 1));
    _mm_storeu_ps (dst, phaseGroup (re, im));
}

// The phase over len values, in groups of four; the last one to three padded with (1, 1).
inline void phaseKernelBody (const float* src, float* dst, std::int32_t len)
{
    std::int32_t i = 0;
    for (; len - i >= 4; i += 4)
        phaseFourInterleaved (src + 2 * i, dst + i);
    if (len > i)
    {
        alignas (16) float s[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
        alignas (16) float d[4];
        const auto count = static_cast<std::size_t> (len - i);
        std::memcpy (s, src + 2 * i, sizeof (float) * 2 * count);
        phaseFourInterleaved (s, d);
        std::memcpy (dst + i, d, sizeof (float) * count);
    }
    clearInvalidAndUnderflow();
}
