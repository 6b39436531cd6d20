// Four-lane exponential and logarithm bodies shared by the processor levels.
//
// No include guard on purpose: each level includes this file inside its own namespace (after
// <immintrin.h>) so that every level gets its own copy compiled with its own flags, and the
// linker cannot hand one level's copy to another. Only SSE2 instructions are used here, plus
// the reciprocal estimate, so the SSE2/SSE3 level can take it as it is.

namespace explnconst
{
constexpr float kLog2e = 1.4426950216293335f;
constexpr float kRoundingShift = 12582912.0f;  // 1.5 * 2^23
constexpr float kLn2HighNeg = -0.693359375f;
constexpr float kLn2Correction = 2.1219444170128554e-04f;
constexpr std::int32_t kExpOverflowBits = 0x42AE3333;  // 87.1
constexpr float kExpUnderflow = -87.33650207519531f;

constexpr std::uint32_t kLnHalfBits = 0x3F000000;
constexpr std::uint32_t kLnFractionThreshold = 0x3504F2;  // fraction of sqrt(2)
constexpr float kC1 = 2.0f;
constexpr float kC3 = 0.6666666269302368f;
constexpr float kC5 = 0.400005966424942f;
constexpr float kC7 = 0.2852538228034973f;
constexpr float kC9 = 0.23762455582618713f;
constexpr float kLn2 = 0.6931471824645996f;
constexpr std::int32_t kLnWindowLow = -62;
constexpr std::int32_t kLnWindowHigh = 63;

constexpr std::uint32_t kNegInfBits = 0xFF800000u;
constexpr std::uint32_t kPosInfBits = 0x7F800000u;
constexpr std::uint32_t kLnNaNBits = 0xFFC00000u;
constexpr std::uint32_t kExpNaNBits = 0x7FC00000u;
} // namespace explnconst

inline float lanesBitsToFloat (std::uint32_t u)
{
    float f;
    std::memcpy (&f, &u, sizeof f);
    return f;
}

inline std::uint32_t lanesFloatToBits (float f)
{
    std::uint32_t u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}

inline __m128 lanesSelect (__m128 mask, __m128 ifTrue, __m128 ifFalse)
{
    return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
}

// Scalar access through memcpy: arrays need not be 4-byte aligned.
inline float lanesLoad (const float* p)
{
    float v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void lanesStore (float* p, float v) { std::memcpy (p, &v, sizeof v); }

// Loads the last one to three elements into four lanes by repetition.
inline __m128 lanesLoadPartial (const float* src, int count)
{
    const float x0 = lanesLoad (src);
    if (count == 1)
        return _mm_set1_ps (x0);
    const float x1 = lanesLoad (src + 1);
    if (count == 2)
        return _mm_setr_ps (x0, x1, x0, x1);
    const float x2 = lanesLoad (src + 2);
    return _mm_setr_ps (x0, x1, x2, x2);
}

// ---- exponential ----------------------------------------------------------------------------

// Result of a special lane: +0 below the underflow bound, a quiet NaN for a positive NaN,
// +infinity above the overflow bound.
inline float expSpecialLane (float x, bool low, bool high, float computed)
{
    using namespace explnconst;
    if (low)
        return 0.0f;
    if (high)
    {
        const std::uint32_t b = lanesFloatToBits (x);
        return lanesBitsToFloat (b > kPosInfBits ? kExpNaNBits : kPosInfBits);
    }
    return computed;
}

// e^x of four lanes with a rational approximation after a reduction by ln 2.
inline void expFourLanes (__m128 x, float* dst, int count)
{
    using namespace explnconst;
    const __m128 low = _mm_cmple_ps (x, _mm_set1_ps (kExpUnderflow));
    const __m128 high = _mm_castsi128_ps (_mm_cmpgt_epi32 (_mm_castps_si128 (x), _mm_set1_epi32 (kExpOverflowBits)));

    const __m128 shift = lanesSelect (low, _mm_set1_ps (-kRoundingShift), _mm_set1_ps (kRoundingShift));
    const __m128 v = _mm_add_ps (_mm_mul_ps (x, _mm_set1_ps (kLog2e)), shift);
    const __m128i nLow = _mm_and_si128 (_mm_castps_si128 (v), _mm_set1_epi32 (0xFFFF));
    const __m128 pow2n = _mm_castsi128_ps (_mm_add_epi32 (_mm_slli_epi32 (nLow, 23), _mm_set1_epi32 (0x3F800000)));
    const __m128 n = _mm_sub_ps (v, _mm_set1_ps (kRoundingShift));

    const __m128 r = _mm_add_ps (_mm_add_ps (_mm_mul_ps (n, _mm_set1_ps (kLn2HighNeg)), x),
                                 _mm_mul_ps (n, _mm_set1_ps (kLn2Correction)));
    const __m128 w = _mm_add_ps (_mm_mul_ps (r, r), _mm_set1_ps (10.0f));
    const __m128 p = _mm_mul_ps (_mm_add_ps (w, _mm_set1_ps (50.0f)), r);
    const __m128 q = _mm_mul_ps (_mm_set1_ps (12.0f), w);
    const __m128 num = _mm_add_ps (q, p);
    const __m128 den = _mm_sub_ps (q, p);
    const __m128 y0 = _mm_rcp_ps (den);
    const __m128 y = _mm_mul_ps (y0, _mm_sub_ps (_mm_set1_ps (2.0f), _mm_mul_ps (den, y0)));
    const __m128 result = _mm_mul_ps (_mm_mul_ps (y, num), pow2n);

    const int specialMask = _mm_movemask_ps (_mm_or_ps (low, high));
    if (count == 4 && specialMask == 0)
    {
        _mm_storeu_ps (dst, result);
        return;
    }
    alignas (16) float xs[4], rs[4], lows[4], highs[4];
    _mm_store_ps (xs, x);
    _mm_store_ps (rs, result);
    _mm_store_ps (lows, low);
    _mm_store_ps (highs, high);
    for (int i = 0; i < count; ++i)
        lanesStore (dst + i, expSpecialLane (xs[i], lanesFloatToBits (lows[i]) != 0, lanesFloatToBits (highs[i]) != 0, rs[i]));
}

// Loop over a whole array: four lanes at a time, then the remaining one to three.
inline void expLanesLoop (const float* src, float* dst, std::int32_t len)
{
    std::int32_t i = 0;
    for (; i + 4 <= len; i += 4)
        expFourLanes (_mm_loadu_ps (src + i), dst + i, 4);
    if (i < len)
        expFourLanes (lanesLoadPartial (src + i, len - i), dst + i, len - i);
}

// ---- logarithm -----------------------------------------------------------------------------

// Exponent part of the decomposition; for the bit pattern b of x. Outside the window for zero,
// subnormals, infinity, NaN and anything with the sign bit.
inline std::int32_t lnRawExponent (std::uint32_t b)
{
    return static_cast<std::int32_t> ((b & 0xFF800000u) - explnconst::kLnHalfBits) >> 23;
}

// ln x = s * poly(s^2) + e ln 2 for a decomposed x; the operation order is the vector one.
inline float lnSeries (float s, std::int32_t e)
{
    using namespace explnconst;
    const float s2 = s * s;
    const float poly = kC1 + s2 * (kC3 + s2 * (kC5 + s2 * (kC7 + s2 * kC9)));
    return s * poly + static_cast<float> (e) * kLn2;
}

// Scalar logarithm of a positive normal number by the four-lane path's operations.
inline float lnOfNormalScalar (std::uint32_t b, std::int32_t exponentAdjust)
{
    std::int32_t e = lnRawExponent (b);
    const std::uint32_t f = b & 0x7FFFFFu;
    float m;
    if (f < explnconst::kLnFractionThreshold)
    {
        e -= 1;
        m = lanesBitsToFloat (f | 0x3F800000u);
    }
    else
        m = lanesBitsToFloat (f | 0x3F000000u);
    const float s = (m - 1.0f) / (m + 1.0f);
    return lnSeries (s, e + exponentAdjust);
}

// Result of a lane outside the exponent window, in element order; records the first zero or
// negative element in flag. Infinity, signalling NaNs and subnormals get their true results.
inline float lnSpecialLane (std::uint32_t b, float computed, std::int32_t& flag)
{
    using namespace explnconst;
    if (b == 0)
    {
        if (flag == 0)
            flag = kPrimLnFlagZero;
        return lanesBitsToFloat (kNegInfBits);
    }
    if (static_cast<std::int32_t> (b) < 0)
    {
        if (flag == 0)
            flag = kPrimLnFlagNegative;
        return lanesBitsToFloat (kLnNaNBits);
    }
    if (b == kPosInfBits)
        return lanesBitsToFloat (kPosInfBits);
    if (b > kPosInfBits)
        return lanesBitsToFloat (b | 0x00400000u);  // quiet the NaN, keep its payload
    if (b < 0x00800000u)
    {
        // Subnormal: scale by 2^24 (exact) into the normal range and take 24 off the exponent.
        const float scaled = lanesBitsToFloat (b) * 16777216.0f;
        return lnOfNormalScalar (lanesFloatToBits (scaled), -24);
    }
    return computed;
}

// Steps 1 and 2 of the decomposition on four lanes: exponent e and mantissa m.
inline void lnDecompose (__m128 x, __m128i& e, __m128& m)
{
    using namespace explnconst;
    const __m128i b = _mm_castps_si128 (x);
    e = _mm_srai_epi32 (_mm_sub_epi32 (_mm_and_si128 (b, _mm_set1_epi32 (static_cast<int> (0xFF800000u))),
                                       _mm_set1_epi32 (static_cast<int> (kLnHalfBits))), 23);
    const __m128i f = _mm_and_si128 (b, _mm_set1_epi32 (0x7FFFFF));
    // f < threshold: m in [1, sqrt 2) and e - 1; else m in [sqrt2 / 2, 1).
    const __m128i below = _mm_cmplt_epi32 (f, _mm_set1_epi32 (static_cast<int> (kLnFractionThreshold)));
    e = _mm_add_epi32 (e, below);  // below is -1 where set
    const __m128i hi = _mm_or_si128 (f, _mm_set1_epi32 (0x3F800000));
    const __m128i lo = _mm_or_si128 (f, _mm_set1_epi32 (0x3F000000));
    m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (below, hi), _mm_andnot_si128 (below, lo)));
}

// Step 4 on four lanes.
inline __m128 lnSeriesLanes (__m128 s, __m128i e)
{
    using namespace explnconst;
    const __m128 s2 = _mm_mul_ps (s, s);
    __m128 poly = _mm_add_ps (_mm_set1_ps (kC7), _mm_mul_ps (s2, _mm_set1_ps (kC9)));
    poly = _mm_add_ps (_mm_set1_ps (kC5), _mm_mul_ps (s2, poly));
    poly = _mm_add_ps (_mm_set1_ps (kC3), _mm_mul_ps (s2, poly));
    poly = _mm_add_ps (_mm_set1_ps (kC1), _mm_mul_ps (s2, poly));
    return _mm_add_ps (_mm_mul_ps (s, poly), _mm_mul_ps (_mm_cvtepi32_ps (e), _mm_set1_ps (kLn2)));
}

// Special lanes of four exponents (as 16-bit values) outside the window.
inline int lnSpecialMask16 (__m128i e)
{
    using namespace explnconst;
    const __m128i e16 = _mm_srai_epi32 (_mm_slli_epi32 (e, 16), 16);
    const __m128i outside = _mm_or_si128 (_mm_cmplt_epi32 (e16, _mm_set1_epi32 (kLnWindowLow)),
                                          _mm_cmpgt_epi32 (e16, _mm_set1_epi32 (kLnWindowHigh)));
    return _mm_movemask_ps (_mm_castsi128_ps (outside));
}

// The four-at-a-time path: count (1 to 4) elements of srcDst in place; updates flag.
inline void lnFourLanes (float* srcDst, int count, std::int32_t& flag)
{
    const __m128 x = count == 4 ? _mm_loadu_ps (srcDst) : lanesLoadPartial (srcDst, count);
    __m128i e;
    __m128 m;
    lnDecompose (x, e, m);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 s = _mm_div_ps (_mm_sub_ps (m, one), _mm_add_ps (m, one));
    const __m128 result = lnSeriesLanes (s, e);
    const int special = lnSpecialMask16 (e);
    if (count == 4 && special == 0)
    {
        _mm_storeu_ps (srcDst, result);
        return;
    }
    alignas (16) float xs[4], rs[4];
    _mm_store_ps (xs, x);
    _mm_store_ps (rs, result);
    for (int i = 0; i < count; ++i)
        lanesStore (srcDst + i, (special >> i) & 1 ? lnSpecialLane (lanesFloatToBits (xs[i]), rs[i], flag) : rs[i]);
}

// Runs the four-at-a-time path over len elements.
inline void lnLanesLoop (float* srcDst, std::int32_t len, std::int32_t& flag)
{
    std::int32_t i = 0;
    for (; i + 4 <= len; i += 4)
        lnFourLanes (srcDst + i, 4, flag);
    if (i < len)
        lnFourLanes (srcDst + i, len - i, flag);
}

// ---- whole kernels ---------------------------------------------------------------------------

constexpr std::int32_t kLnChunk = 256;
constexpr std::size_t kLnScratchBytes = 2048;

// Scratch layout per group of eight: exponents of halves A and B, then s of A and B.
struct LnScratchBlock
{
    std::int32_t eA[4];
    std::int32_t eB[4];
    float sA[4];
    float sB[4];
};
static_assert (sizeof (LnScratchBlock) == 64, "64 bytes per group of eight");

// Pass 1: decompose both halves and share one division: k = 1 / (pA pB).
inline void lnBodyPass1 (const float* x, std::int32_t blocks, LnScratchBlock* scratch)
{
    const __m128 one = _mm_set1_ps (1.0f);
    for (std::int32_t b = 0; b < blocks; ++b)
    {
        __m128i eA, eB;
        __m128 mA, mB;
        lnDecompose (_mm_load_ps (x + 8 * b), eA, mA);
        lnDecompose (_mm_load_ps (x + 8 * b + 4), eB, mB);
        const __m128 pA = _mm_add_ps (mA, one);
        const __m128 pB = _mm_add_ps (mB, one);
        const __m128 k = _mm_div_ps (one, _mm_mul_ps (pA, pB));
        const __m128 sA = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (mA, one), pB), k);
        const __m128 sB = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (mB, one), pA), k);
        _mm_store_si128 (reinterpret_cast<__m128i*> (scratch[b].eA), eA);
        _mm_store_si128 (reinterpret_cast<__m128i*> (scratch[b].eB), eB);
        _mm_store_ps (scratch[b].sA, sA);
        _mm_store_ps (scratch[b].sB, sB);
    }
}

// Pass 2: the series for all eight lanes; lanes outside the exponent window (saturated to
// 16 bits) go through the special-lane rule in element order.
inline void lnBodyPass2 (float* x, std::int32_t blocks, const LnScratchBlock* scratch, std::int32_t& flag)
{
    using namespace explnconst;
    for (std::int32_t b = 0; b < blocks; ++b)
    {
        const __m128i eA = _mm_load_si128 (reinterpret_cast<const __m128i*> (scratch[b].eA));
        const __m128i eB = _mm_load_si128 (reinterpret_cast<const __m128i*> (scratch[b].eB));
        const __m128i e16 = _mm_packs_epi32 (eA, eB);
        const __m128i outside = _mm_or_si128 (_mm_cmplt_epi16 (e16, _mm_set1_epi16 (kLnWindowLow)),
                                              _mm_cmpgt_epi16 (e16, _mm_set1_epi16 (kLnWindowHigh)));
        const __m128 rA = lnSeriesLanes (_mm_load_ps (scratch[b].sA), eA);
        const __m128 rB = lnSeriesLanes (_mm_load_ps (scratch[b].sB), eB);
        float* out = x + 8 * b;
        if (_mm_movemask_epi8 (outside) == 0)
        {
            _mm_store_ps (out, rA);
            _mm_store_ps (out + 4, rB);
            continue;
        }
        alignas (16) float rs[8];
        alignas (16) std::int16_t special[8];
        _mm_store_ps (rs, rA);
        _mm_store_ps (rs + 4, rB);
        _mm_store_si128 (reinterpret_cast<__m128i*> (special), outside);
        for (int i = 0; i < 8; ++i)
            out[i] = special[i] != 0 ? lnSpecialLane (lanesFloatToBits (out[i]), rs[i], flag) : rs[i];
    }
}

// e^x over len elements; the special lanes raise flags of their own, so the five exception
// flags are left clear (precision flag and controls stay).
inline void expKernelBody (const float* src, float* dst, std::int32_t len)
{
    expLanesLoop (src, dst, len);
    const unsigned csr = _mm_getcsr();
    if ((csr & 0x1Fu) != 0)
        _mm_setcsr (csr & 0xFFE0u);
}

// ln of one chunk in place: the grouped path over the 16-byte aligned groups of eight when
// there are at least 32 elements on a 4-byte boundary, the four-lane path for the rest.
// Returns the flag word of the first zero or negative element.
inline std::int32_t lnKernelBody (float* srcDst, std::int32_t len, void* scratch)
{
    std::int32_t flag = 0;
    const auto address = reinterpret_cast<std::uintptr_t> (srcDst);
    if (len < 32 || (address & 3) != 0)
    {
        lnLanesLoop (srcDst, len, flag);
        return flag;
    }
    std::int32_t head = 0;
    if ((address & 15) != 0)
    {
        head = static_cast<std::int32_t> ((16 - (address & 15)) / 4);
        lnLanesLoop (srcDst, head, flag);
    }
    const std::int32_t blocks = (len - head) / 8;
    auto* blocksScratch = static_cast<LnScratchBlock*> (scratch);
    lnBodyPass1 (srcDst + head, blocks, blocksScratch);
    lnBodyPass2 (srcDst + head, blocks, blocksScratch, flag);
    const std::int32_t done = head + 8 * blocks;
    if (len > done)
        lnLanesLoop (srcDst + done, len - done, flag);
    return flag;
}

// The entry's plan: chunks of 256 through one 2048-byte scratch area on this stack; the
// first non-zero flag word decides between 7 and 8.
template <typename Kernel>
inline PrimStatus lnInChunks (float* srcDst, std::int32_t len, Kernel kernel)
{
    alignas (16) unsigned char scratch[kLnScratchBytes];
    std::int32_t kept = 0;
    for (std::int32_t start = 0; start < len; start += kLnChunk)
    {
        const std::int32_t count = len - start < kLnChunk ? len - start : kLnChunk;
        const std::int32_t flag = kernel (srcDst + start, count, scratch);
        if (kept == 0)
            kept = flag;
    }
    if (kept == 0)
        return kPrimOk;
    return kept == kPrimLnFlagZero ? kPrimWarnLnOfZero : kPrimWarnLnOfNegative;
}
