// Element-wise entry points and kernels of an SSE level: zero fill, thresholds, multiplication
// by a constant, division, square root and absolute value.
//
// No include guard on purpose: a level's .cpp defines PRIM_LEVEL_NS (its namespace) and
// PRIM_LEVEL(name) (name with its suffix), includes SseLevelCommon.inl inside that namespace
// and then this file at global scope, so that each level compiles its own copy with its own
// flags. Differences between the levels are chosen by __SSE4_1__.

namespace PRIM_LEVEL_NS
{
namespace
{
// Fewer than 16 bytes: two overlapping 8-byte or 4-byte stores, or single bytes.
inline void zeroShort (unsigned char* p, std::int64_t n)
{
    const std::uint64_t zero8 = 0;
    const std::uint32_t zero4 = 0;
    if (n >= 8)
    {
        std::memcpy (p + n - 8, &zero8, 8);
        if (n != 8)
            std::memcpy (p, &zero8, 8);
    }
    else if (n >= 4)
    {
        std::memcpy (p + n - 4, &zero4, 4);
        if (n != 4)
            std::memcpy (p, &zero4, 4);
    }
    else
    {
        for (std::int64_t i = 0; i < n; ++i)
            p[i] = 0;
    }
}

// The largest cache that leaf 2 describes, looked up anew on every call (the processor may
// be asked on any thread; nothing is cached). 0 when there is none.
inline std::int64_t cacheSizeForStreaming()
{
    if (! cpuCheckVendor())
        return 0;
    const std::int32_t size = cpuCacheSizeFromLeaf2 (kPrimCacheDescriptorTable);
    return size > 0 ? size : 0;
}

// Every lane of the group of four through op, for head and tail elements.
template <typename Op>
inline void mapPartial (const float* src, float* dst, std::int32_t count, Op op)
{
    storePartial (dst, op (loadRepeated (src, count)), count);
}

template <bool DstAligned, bool SrcAligned, typename Op>
inline std::int32_t mapSteps8 (const float* src, float* dst, std::int32_t i, std::int32_t n, Op op)
{
    for (; n - i >= 8; i += 8)
    {
        const __m128 a = op (load4<SrcAligned> (src + i));
        const __m128 b = op (load4<SrcAligned> (src + i + 4));
        store4<DstAligned> (dst + i, a);
        store4<DstAligned> (dst + i + 4, b);
    }
    return i;
}

// The plan of the thresholds and the absolute value: single elements up to the 16-byte
// boundary of dst, steps of 8 in three copies by alignment, then 4 and the last 1 to 3.
template <typename Op>
void mapUnary (const float* src, float* dst, std::int32_t n, Op op)
{
    std::int32_t i = 0;
    const std::int32_t head = std::min (n, headTo16 (dst));
    for (; i < head; ++i)
        mapPartial (src + i, dst + i, 1, op);
    if (! aligned16 (dst + i))
        i = mapSteps8<false, false> (src, dst, i, n, op);
    else if (! aligned16 (src + i))
        i = mapSteps8<true, false> (src, dst, i, n, op);
    else
        i = mapSteps8<true, true> (src, dst, i, n, op);
    if (n - i >= 4)
    {
        _mm_storeu_ps (dst + i, op (_mm_loadu_ps (src + i)));
        i += 4;
    }
    if (n > i)
        mapPartial (src + i, dst + i, n - i, op);
}

// ---- Division ----------------------------------------------------------------------------

constexpr std::uint32_t kDefaultNaNBits = 0x7FC00000u;

// One lane of a group that holds a zero divisor. The sign of a zero divisor plays no part.
inline float divideLane (float d, float a)
{
    if (d == 0.0f)
    {
        if (a != a || a == 0.0f)
            return _mm_cvtss_f32 (bitsToVector (kDefaultNaNBits));
        return a > 0.0f ? INFINITY : -INFINITY;
    }
    if (d != d)
        return _mm_cvtss_f32 (bitsToVector (kDefaultNaNBits));
    return a / d;
}

// A group of four, lane by lane; raises the zero flag when a divisor is zero.
inline __m128 vecDivideZeroLanes (__m128 d, __m128 a, bool& zeroSeen)
{
    alignas (16) float dl[4], al[4], q[4];
    _mm_store_ps (dl, d);
    _mm_store_ps (al, a);
    for (int k = 0; k < 4; ++k)
    {
        zeroSeen |= dl[k] == 0.0f;
        q[k] = divideLane (dl[k], al[k]);
    }
    return _mm_load_ps (q);
}

// A group of four without a zero divisor: the reciprocal estimate refined once. Lanes the
// estimate cannot serve - subnormal, huge (|d| >= 2^126), infinite or NaN divisors, infinite
// or NaN dividends and quotients outside the normal range - are divided exactly.
inline __m128 divideEstimate (__m128 d, __m128 a)
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 r = _mm_rcp_ps (d);
    const __m128 e = _mm_sub_ps (one, _mm_mul_ps (d, r));
    const __m128 q0 = _mm_mul_ps (a, r);
    __m128 q = _mm_add_ps (q0, _mm_mul_ps (_mm_add_ps (_mm_mul_ps (e, q0), q0), e));

    const __m128 magnitude = bitsToVector (0x7FFFFFFFu);
    const __m128 minNormal = _mm_set1_ps (FLT_MIN);
    const __m128 absD = _mm_and_ps (d, magnitude);
    const __m128 absQ = _mm_and_ps (q, magnitude);
    const __m128 badDivisor = _mm_or_ps (_mm_cmplt_ps (absD, minNormal), _mm_cmpnlt_ps (absD, _mm_set1_ps (0x1p126f)));
    const __m128 badQuotient = _mm_or_ps (_mm_cmpnle_ps (absQ, _mm_set1_ps (FLT_MAX)),
                                          _mm_and_ps (_mm_cmplt_ps (absQ, minNormal), _mm_cmpneq_ps (absQ, _mm_setzero_ps())));
    const __m128 exact = _mm_or_ps (badDivisor, badQuotient);
    if (_mm_movemask_ps (exact) != 0)
        q = select (q, _mm_div_ps (a, d), exact);
    return q;
}

inline bool hasZero (__m128 d) { return _mm_movemask_ps (_mm_cmpeq_ps (d, _mm_setzero_ps())) != 0; }

inline __m128 divideGroup (__m128 d, __m128 a, bool& zeroSeen)
{
    return hasZero (d) ? vecDivideZeroLanes (d, a, zeroSeen) : divideEstimate (d, a);
}

// 1 to 3 elements in a group whose other lanes divide 1 by 1.
inline void dividePadded (const float* d, const float* a, float* dst, std::int32_t count, bool& zeroSeen)
{
    alignas (16) float dl[4] = { 1, 1, 1, 1 }, al[4] = { 1, 1, 1, 1 };
    for (std::int32_t k = 0; k < count; ++k)
    {
        dl[k] = ld (d + k);
        al[k] = ld (a + k);
    }
    storePartial (dst, vecDivideZeroLanes (_mm_load_ps (dl), _mm_load_ps (al), zeroSeen), count);
}

template <bool SourcesAligned>
inline std::int32_t divideSteps8 (const float* d, const float* a, float* dst, std::int32_t i, std::int32_t n, bool& zeroSeen)
{
    for (; n - i >= 8; i += 8)
    {
        const __m128 d0 = load4<SourcesAligned> (d + i), d1 = load4<SourcesAligned> (d + i + 4);
        const __m128 a0 = load4<SourcesAligned> (a + i), a1 = load4<SourcesAligned> (a + i + 4);
        const __m128 zero = _mm_setzero_ps();
        if (_mm_movemask_ps (_mm_or_ps (_mm_cmpeq_ps (d0, zero), _mm_cmpeq_ps (d1, zero))) != 0)
        {
            _mm_store_ps (dst + i, vecDivideZeroLanes (d0, a0, zeroSeen));
            _mm_store_ps (dst + i + 4, vecDivideZeroLanes (d1, a1, zeroSeen));
        }
        else
        {
            _mm_store_ps (dst + i, divideEstimate (d0, a0));
            _mm_store_ps (dst + i + 4, divideEstimate (d1, a1));
        }
    }
    return i;
}

// ---- Square root -------------------------------------------------------------------------

inline bool sqrtExactOne (const float* src, float* dst)
{
    const float x = ld (src);
    st (dst, _mm_cvtss_f32 (_mm_sqrt_ss (_mm_set_ss (x))));
    return 0.0f > x;
}

inline bool anyBelowZero (__m128 x) { return _mm_movemask_ps (_mm_cmplt_ps (x, _mm_setzero_ps())) != 0; }

// 16 elements by the estimate and one Newton step; when s = x * r is infinite or NaN in any
// lane (x negative, zero, infinite, NaN or subnormal), all 16 by the exact root.
template <bool DstAligned, bool SrcAligned>
inline bool sqrtBlock16 (const float* src, float* dst)
{
    __m128 x[4], r[4], s[4];
    __m128 special = _mm_setzero_ps();
    const __m128 infinity = _mm_set1_ps (INFINITY);
    const __m128 magnitude = bitsToVector (0x7FFFFFFFu);
    for (int k = 0; k < 4; ++k)
    {
        x[k] = load4<SrcAligned> (src + 4 * k);
        r[k] = _mm_rsqrt_ps (x[k]);
        s[k] = _mm_mul_ps (x[k], r[k]);
        special = _mm_or_ps (special, _mm_or_ps (_mm_cmpunord_ps (s[k], s[k]), _mm_cmpeq_ps (_mm_and_ps (s[k], magnitude), infinity)));
    }
#ifdef __SSE4_1__
    const bool anySpecial = ! _mm_testz_si128 (_mm_castps_si128 (special), _mm_castps_si128 (special));
#else
    const bool anySpecial = _mm_movemask_ps (special) != 0;
#endif
    if (anySpecial)
    {
        bool negative = false;
        for (int k = 0; k < 4; ++k)
        {
            store4<DstAligned> (dst + 4 * k, _mm_sqrt_ps (x[k]));
            negative |= anyBelowZero (x[k]);
        }
        return negative;
    }
    const __m128 three = _mm_set1_ps (3.0f), minusHalf = _mm_set1_ps (-0.5f);
    for (int k = 0; k < 4; ++k)
        store4<DstAligned> (dst + 4 * k, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (r[k], s[k]), three), _mm_mul_ps (s[k], minusHalf)));
    return false;
}

template <bool DstAligned, bool SrcAligned>
inline std::int32_t sqrtSteps16 (const float* src, float* dst, std::int32_t i, std::int32_t n, bool& negative)
{
    for (; n - i >= 16; i += 16)
    {
#ifndef __SSE4_1__
        if (DstAligned && SrcAligned)
            _mm_prefetch (reinterpret_cast<const char*> (src + i + 24), _MM_HINT_T0);
#endif
        negative |= sqrtBlock16<DstAligned, SrcAligned> (src + i, dst + i);
    }
    return i;
}
} // namespace
} // namespace PRIM_LEVEL_NS

using namespace PRIM_LEVEL_NS;

// ---- Zero fill ---------------------------------------------------------------------------

void* PRIM_LEVEL (vecZeroKernel) (void* dst, std::int64_t nbytes)
{
    auto* p = static_cast<unsigned char*> (dst);
    std::int64_t n = nbytes;
    if (n < 16)
    {
        zeroShort (p, n);
        return dst;
    }
    if (! aligned16 (p))
    {
        const auto k = static_cast<std::int64_t> (16 - (addressBits (p) & 15));
        const std::uint64_t zero8 = 0;
        if (k & 1)
            *p++ = 0;
        if (k & 2)
        {
            std::memcpy (p, &zero8, 2);
            p += 2;
        }
        if (k & 4)
        {
            std::memcpy (p, &zero8, 4);
            p += 4;
        }
        if (k & 8)
        {
            std::memcpy (p, &zero8, 8);
            p += 8;
        }
        n -= k;
        if (n == 0)
            return dst;
    }
    const __m128 zero = _mm_setzero_ps();
    if (n >= 64)
    {
        if (n > kPrimStreamingThreshold)
        {
            const std::int64_t cache = cacheSizeForStreaming();
            if (cache > 0 && n >= cache)
            {
                for (; n >= 16; p += 16, n -= 16)
                    _mm_stream_ps (reinterpret_cast<float*> (p), zero);
                _mm_sfence();  // non-temporal stores are weakly ordered
                zeroShort (p, n);
                return dst;
            }
        }
        for (; n >= 64; p += 64, n -= 64)
        {
            _mm_store_ps (reinterpret_cast<float*> (p), zero);
            _mm_store_ps (reinterpret_cast<float*> (p + 16), zero);
            _mm_store_ps (reinterpret_cast<float*> (p + 32), zero);
            _mm_store_ps (reinterpret_cast<float*> (p + 48), zero);
        }
    }
    for (; n >= 16; p += 16, n -= 16)
        _mm_store_ps (reinterpret_cast<float*> (p), zero);
    zeroShort (p, n);
    return dst;
}

PrimStatus PRIM_LEVEL (vecZero) (float* dst, std::int32_t len)
{
    if (dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    // In 64 bits: len * 4 leaves 32 bits from 2^29 elements on.
    PRIM_LEVEL (vecZeroKernel) (dst, static_cast<std::int64_t> (len) * 4);
    return kPrimOk;
}

// ---- Thresholds and absolute value -------------------------------------------------------

void PRIM_LEVEL (vecThresholdLessKernel) (const float* src, float* dst, std::int32_t n, const float* pLevel, const float* pValue)
{
    const __m128 level = _mm_set1_ps (*pLevel), value = _mm_set1_ps (*pValue);
    // level <= x keeps x; smaller elements and NaN take the value.
    mapUnary (src, dst, n, [=] (__m128 x) { return select (value, x, _mm_cmple_ps (level, x)); });
}

void PRIM_LEVEL (vecThresholdGreaterKernel) (const float* src, float* dst, std::int32_t n, const float* pLevel, const float* pValue)
{
    const __m128 level = _mm_set1_ps (*pLevel), value = _mm_set1_ps (*pValue);
    mapUnary (src, dst, n, [=] (__m128 x) { return select (x, value, _mm_cmplt_ps (level, x)); });
}

void PRIM_LEVEL (vecAbsKernel) (const float* src, float* dst, std::int32_t n)
{
    const __m128 magnitude = bitsToVector (0x7FFFFFFFu);
    mapUnary (src, dst, n, [=] (__m128 x) { return _mm_and_ps (x, magnitude); });
}

PrimStatus PRIM_LEVEL (vecThresholdLess) (float* srcDst, std::int32_t len, float level, float value)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL (vecThresholdLessKernel) (srcDst, srcDst, len, &level, &value);
    return kPrimOk;
}

PrimStatus PRIM_LEVEL (vecThresholdGreater) (float* srcDst, std::int32_t len, float level, float value)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL (vecThresholdGreaterKernel) (srcDst, srcDst, len, &level, &value);
    return kPrimOk;
}

PrimStatus PRIM_LEVEL (vecAbs) (float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL (vecAbsKernel) (srcDst, srcDst, len);
    return kPrimOk;
}

PrimStatus PRIM_LEVEL (vecMultiplyConstant) (float c, float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    if (c == 1.0f)
        return kPrimOk;
    if (c == 0.0f)
        return PRIM_LEVEL (vecZero) (srcDst, len);  // +0 also over NaN and infinity
    vecMultiplyConstantKernel_sse (c, srcDst, len);
    return kPrimOk;
}

// ---- Division ----------------------------------------------------------------------------

std::int32_t PRIM_LEVEL (vecDivideCore) (const float* divisor, const float* dividend, float* dst, std::int32_t n)
{
    bool zeroSeen = false;
    std::int32_t i = 0;
    if (! aligned4 (divisor) || ! aligned4 (dividend) || ! aligned4 (dst))
    {
        for (; n - i >= 4; i += 4)
            _mm_storeu_ps (dst + i, divideGroup (_mm_loadu_ps (divisor + i), _mm_loadu_ps (dividend + i), zeroSeen));
    }
    else
    {
        if ((addressBits (dst) & 7) == 4)
        {
            dividePadded (divisor, dividend, dst, 1, zeroSeen);
            i = 1;
        }
        if ((addressBits (dst + i) & 15) == 8 && n - i >= 2)
        {
            dividePadded (divisor + i, dividend + i, dst + i, 2, zeroSeen);
            i += 2;
        }
        if (aligned16 (dst + i))
        {
            if (aligned16 (divisor + i) && aligned16 (dividend + i))
                i = divideSteps8<true> (divisor, dividend, dst, i, n, zeroSeen);
            else
                i = divideSteps8<false> (divisor, dividend, dst, i, n, zeroSeen);
            if (n - i >= 4)
            {
                _mm_store_ps (dst + i, divideGroup (_mm_loadu_ps (divisor + i), _mm_loadu_ps (dividend + i), zeroSeen));
                i += 4;
            }
        }
    }
    if (n - i >= 2)
    {
        dividePadded (divisor + i, dividend + i, dst + i, 2, zeroSeen);
        i += 2;
    }
    if (n > i)
        dividePadded (divisor + i, dividend + i, dst + i, 1, zeroSeen);
    return zeroSeen ? 1 : 0;
}

std::int32_t PRIM_LEVEL (vecDivideKernel) (const float* divisor, const float* dividend, float* dst, std::int32_t n)
{
    if (divisor == nullptr || dividend == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (n < 1)
        return kPrimErrBadLength;
    return PRIM_LEVEL (vecDivideCore) (divisor, dividend, dst, n) != 0 ? kPrimWarnZeroDivisor : kPrimOk;
}

PrimStatus PRIM_LEVEL (vecDivide) (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    return PRIM_LEVEL (vecDivideKernel) (src, srcDst, srcDst, len);
}

// ---- Square root -------------------------------------------------------------------------

std::int32_t PRIM_LEVEL (vecSqrtCore) (const float* src, float* dst, std::int32_t n)
{
    // Exceptions masked and the five lower flags clear for the duration of the call.
    const unsigned saved = _mm_getcsr();
    if ((saved & 0x1F80u) != 0x1F80u)
        _mm_setcsr ((saved | 0x1F80u) & 0xFFE0u);

    bool negative = false;
    std::int32_t i = 0;
    const std::int32_t head = std::min (n, headTo16 (dst));
    for (; i < head; ++i)
        negative |= sqrtExactOne (src + i, dst + i);
    if (! aligned16 (dst + i))
        i = sqrtSteps16<false, false> (src, dst, i, n, negative);
    else if (! aligned16 (src + i))
        i = sqrtSteps16<true, false> (src, dst, i, n, negative);
    else
        i = sqrtSteps16<true, true> (src, dst, i, n, negative);
    for (std::int32_t piece : { 8, 4 })
        if (n - i >= piece)
        {
            for (std::int32_t k = 0; k < piece; k += 4)
            {
                const __m128 x = _mm_loadu_ps (src + i + k);
                _mm_storeu_ps (dst + i + k, _mm_sqrt_ps (x));
                negative |= anyBelowZero (x);
            }
            i += piece;
        }
    for (; i < n; ++i)
        negative |= sqrtExactOne (src + i, dst + i);

    // The caller's control bits and its invalid and zero-divide flags come back; the
    // denormal, overflow, underflow and precision flags raised here stay.
    const unsigned now = _mm_getcsr();
    if ((now & ~0x20u) != (saved & ~0x20u))
        _mm_setcsr ((saved & 0xFFC5u) | (now & 0x3Au));
    return negative ? 1 : 0;
}

std::int32_t PRIM_LEVEL (vecSqrtKernel) (float* srcDst, std::int32_t n)
{
    return PRIM_LEVEL (vecSqrtCore) (srcDst, srcDst, n);
}

PrimStatus PRIM_LEVEL (vecSqrt) (float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    return PRIM_LEVEL (vecSqrtKernel) (srcDst, len) != 0 ? kPrimWarnNegativeSqrt : kPrimOk;
}
