/*
 * Divides and square-roots float arrays with AVX and reports zero divisors and negative inputs as
 * warning statuses. Division computes each group of eight from a reciprocal estimate with two
 * correction terms. It switches to the hardware divide only in lanes whose divisor or quotient
 * falls outside the ranges the estimate serves, and it gives zero-divisor lanes fixed special
 * values. A staged group padded with ones handles the head before a 32-byte destination boundary
 * and the tail. Square root brings the destination to a 32-byte boundary with exact scalar roots,
 * takes blocks of 32 by estimate unless any element is out of the normal range, and finishes with
 * exact roots. It restores part of the caller's MXCSR state on the way out.
 */
#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/avx/ArithmeticKernels_avx.h"
#include "dsp/primitives/avx/VectorHelpers_avx.h"
#include "dsp/primitives/detail/PointerAlignment.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <initializer_list>

namespace cantorel_avx
{
namespace
{
using cantorel_prim::addressOf;

// Bit pattern written where a zero divisor meets a zero or NaN dividend.
constexpr std::uint32_t kZeroDivNaNBits = 0x7FBFFFFFu;

__m256 bitsToVector (std::uint32_t bits) { return _mm256_castsi256_ps (_mm256_set1_epi32 (static_cast<int> (bits))); }

// Eight quotients by a refined reciprocal estimate. Lanes the estimate cannot serve - a
// subnormal divisor, |divisor| >= 2^126, infinite or NaN operands, quotients that overflow or
// fall below the normal range - are divided exactly. Zero divisors get their special results.
__attribute__ ((always_inline)) inline __m256 divideGroup (__m256 d, __m256 n, bool& zeroSeen)
{
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 zero = _mm256_cmp_ps (d, _mm256_setzero_ps(), _CMP_EQ_OQ);
    // Zero divisors are replaced by 1 so the estimate runs on ordinary values; those lanes are
    // overwritten at the end.
    const __m256 dd = bitSelect (d, one, zero);

    const __m256 r = _mm256_rcp_ps (dd);
    const __m256 e = _mm256_sub_ps (one, _mm256_mul_ps (dd, r));
    const __m256 q0 = _mm256_mul_ps (n, r);
    // With e = 1 - dd*r, q0*(1 + e + e*e) applies two correction terms to the estimate. For dd =
    // 4, n = 2 and r exactly 0.25, e = 0 and the result is 0.5.
    __m256 result = _mm256_add_ps (q0, _mm256_mul_ps (_mm256_add_ps (q0, _mm256_mul_ps (q0, e)), e));

    const __m256 magnitude = bitsToVector (0x7FFFFFFFu);
    const __m256 minNormal = _mm256_set1_ps (FLT_MIN);
    const __m256 absD = _mm256_and_ps (dd, magnitude);
    const __m256 absQ = _mm256_and_ps (result, magnitude);
    // NLT_UQ is also true for NaN, so NaN divisors and divisors at or above 2^126 join the
    // subnormal ones.
    const __m256 badDivisor = _mm256_or_ps (_mm256_cmp_ps (absD, minNormal, _CMP_LT_OQ),
                                            _mm256_cmp_ps (absD, _mm256_set1_ps (0x1p126f), _CMP_NLT_UQ));
    // NLE_UQ catches quotients that overflow, are infinite or are NaN. The second term catches
    // nonzero quotients below FLT_MIN and leaves exact zeros to the estimate.
    const __m256 badQuotient = _mm256_or_ps (_mm256_cmp_ps (absQ, _mm256_set1_ps (FLT_MAX), _CMP_NLE_UQ),
                                             _mm256_and_ps (_mm256_cmp_ps (absQ, minNormal, _CMP_LT_OQ),
                                                            _mm256_cmp_ps (absQ, _mm256_setzero_ps(), _CMP_NEQ_OQ)));
    // Zero-divisor lanes are left out here, because the special values below replace them anyway.
    const __m256 exact = _mm256_andnot_ps (zero, _mm256_or_ps (badDivisor, badQuotient));
    if (_mm256_movemask_ps (exact) != 0)
        result = bitSelect (result, _mm256_div_ps (n, dd), exact);

    if (_mm256_movemask_ps (zero) != 0)
    {
        // A zero or NaN dividend over zero gets kZeroDivNaNBits. Any other dividend gets infinity
        // with the dividend's sign; the divisor's sign is not used.
        const __m256 nanOrZero = _mm256_or_ps (_mm256_cmp_ps (n, n, _CMP_UNORD_Q),
                                               _mm256_cmp_ps (n, _mm256_setzero_ps(), _CMP_EQ_OQ));
        const __m256 signedInf = _mm256_or_ps (_mm256_and_ps (n, bitsToVector (0x80000000u)), bitsToVector (0x7F800000u));
        const __m256 special = bitSelect (signedInf, bitsToVector (kZeroDivNaNBits), nanOrZero);
        result = bitSelect (result, special, zero);
        // Stays set across groups, and the caller turns it into a warning.
        zeroSeen = true;
    }
    return result;
}

// Up to eight elements through a scratch group whose other lanes hold 1.0.
void divideStaged (const float* d, const float* n, float* dst, std::int32_t count, bool& zeroSeen)
{
    // Padding lanes of 1.0 never reach the zero-divisor branch, so they cannot set zeroSeen.
    alignas (32) float sd[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    alignas (32) float sn[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    alignas (32) float out[8];
    std::memcpy (sd, d, sizeof (float) * static_cast<std::size_t> (count));
    std::memcpy (sn, n, sizeof (float) * static_cast<std::size_t> (count));
    _mm256_store_ps (out, divideGroup (_mm256_load_ps (sd), _mm256_load_ps (sn), zeroSeen));
    std::memcpy (dst, out, sizeof (float) * static_cast<std::size_t> (count));
}
} // namespace
} // namespace cantorel_avx

using namespace cantorel_avx;

std::int32_t vecDivideCore_avx (const float* divisors, const float* dividends, float* dst, std::int32_t len)
{
    bool zeroSeen = false;
    std::int32_t i = 0;
    // The staged head brings dst to a 32-byte boundary; dst at 20 mod 32 gives (32-20)/4 = 3
    // elements. When dst is not 4-byte aligned there is no head, and every store is unaligned.
    if ((addressOf (dst) & 3) == 0)
    {
        const auto head = std::min<std::int32_t> (len, static_cast<std::int32_t> (((32 - (addressOf (dst) & 31)) & 31) / 4));
        if (head > 0)
        {
            divideStaged (divisors, dividends, dst, head, zeroSeen);
            i = head;
        }
    }
    // Pairs of eight-element groups use aligned stores. The next loop takes what remains in
    // eights, and divideStaged takes the last seven or fewer.
    const bool aligned = (addressOf (dst + i) & 31) == 0;
    if (aligned)
        for (; len - i >= 16; i += 16)
            for (int k = 0; k < 16; k += 8)
                _mm256_store_ps (dst + i + k, divideGroup (_mm256_loadu_ps (divisors + i + k), _mm256_loadu_ps (dividends + i + k), zeroSeen));
    for (; len - i >= 8; i += 8)
    {
        const __m256 q = divideGroup (_mm256_loadu_ps (divisors + i), _mm256_loadu_ps (dividends + i), zeroSeen);
        if (aligned)
            _mm256_store_ps (dst + i, q);
        else
            _mm256_storeu_ps (dst + i, q);
    }
    if (len > i)
        divideStaged (divisors + i, dividends + i, dst + i, len - i, zeroSeen);
    return zeroSeen ? 1 : 0;
}

std::int32_t vecDivideKernel_avx (const float* divisors, const float* dividends, float* dst, std::int32_t len)
{
    if (divisors == nullptr || dividends == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    // A zero divisor still fills its slot; it only turns the status into a warning.
    return vecDivideCore_avx (divisors, dividends, dst, len) != 0 ? kPrimWarnZeroDivisor : kPrimOk;
}

PrimStatus vecDivide_avx (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    // src is the divisor and srcDst the dividend, so srcDst[i] = srcDst[i] / src[i].
    return vecDivideKernel_avx (src, srcDst, srcDst, len);
}

namespace cantorel_avx
{
namespace
{
// Exact square roots of count elements; negative means below zero (not -0.0, not NaN).
bool sqrtExact (const float* src, float* dst, std::int32_t count)
{
    bool negative = false;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const float x = src[i];
        // x < 0 is false for -0.0 and NaN, so only values below zero raise the warning.
        negative |= x < 0.0f;
        // Scalar hardware square root, one correctly rounded result per element.
        dst[i] = _mm_cvtss_f32 (_mm_sqrt_ss (_mm_set_ss (x)));
    }
    return negative;
}

// 32 elements by the estimate and one Newton step, unless one of them is outside the normal
// range (zero, subnormal, infinite, negative, NaN): then all 32 exactly.
bool sqrtBlock32 (const float* src, float* dst)
{
    __m256 x[4];
    __m256 outside = _mm256_setzero_ps();
    const __m256 minNormal = _mm256_set1_ps (FLT_MIN);
    const __m256 maxFinite = _mm256_set1_ps (FLT_MAX);
    for (int k = 0; k < 4; ++k)
    {
        x[k] = _mm256_loadu_ps (src + 8 * k);
        // Ordered compares put NaN lanes outside, along with zero, subnormal, negative and
        // infinite ones.
        const __m256 normal = _mm256_and_ps (_mm256_cmp_ps (x[k], minNormal, _CMP_GE_OQ), _mm256_cmp_ps (x[k], maxFinite, _CMP_LE_OQ));
        outside = _mm256_or_ps (outside, _mm256_xor_ps (normal, _mm256_castsi256_ps (_mm256_set1_epi32 (-1))));
    }
    // A single outside lane sends all 32 through the exact vector root, so the estimate only ever
    // sees normal finite inputs.
    if (_mm256_movemask_ps (outside) != 0)
    {
        bool negative = false;
        for (int k = 0; k < 4; ++k)
        {
            _mm256_store_ps (dst + 8 * k, _mm256_sqrt_ps (x[k]));
            negative |= _mm256_movemask_ps (_mm256_cmp_ps (x[k], _mm256_setzero_ps(), _CMP_LT_OQ)) != 0;
        }
        return negative;
    }
    for (int k = 0; k < 4; ++k)
    {
        const __m256 y = _mm256_rsqrt_ps (x[k]);
        const __m256 t = _mm256_mul_ps (x[k], y);
        // Same Newton step as the magnitude code: 0.5*t*(3 - y*t) with t = x*y. For x = 9 and y =
        // 1/3, t = 3 and r = 3.
        const __m256 r = _mm256_mul_ps (_mm256_sub_ps (_mm256_mul_ps (y, t), _mm256_set1_ps (3.0f)),
                                        _mm256_mul_ps (t, _mm256_set1_ps (-0.5f)));
        // Aligned stores are valid because the caller runs the head to a 32-byte boundary first,
        // and each block advances 128 bytes.
        _mm256_store_ps (dst + 8 * k, r);
    }
    return false;
}
} // namespace
} // namespace cantorel_avx

std::int32_t vecSqrtCore_avx (const float* src, float* dst, std::int32_t len)
{
    // Exceptions masked and the five lower flags clear for the duration of the call.
    const unsigned saved = _mm_getcsr();
    // MXCSR is rewritten only when some exception is unmasked. Then all exceptions are masked and
    // the five flags other than precision are cleared.
    if ((saved & 0x1F80u) != 0x1F80u)
        _mm_setcsr ((saved | 0x1F80u) & ~0x1Fu);

    bool negative = false;
    std::int32_t i = 0;
    if ((addressOf (dst) & 3) == 0)
    {
        const auto head = std::min<std::int32_t> (len, static_cast<std::int32_t> (((32 - (addressOf (dst) & 31)) & 31) / 4));
        negative |= sqrtExact (src, dst, head);
        i = head;
        for (; len - i >= 32; i += 32)
            negative |= sqrtBlock32 (src + i, dst + i);
        // Fewer than 32 elements remain here, so each piece of 16, 8, 4 and 2 runs at most once,
        // leaving zero or one element for the last call.
        for (std::int32_t piece : { 16, 8, 4, 2 })
            if (len - i >= piece)
            {
                negative |= sqrtExact (src + i, dst + i, piece);
                i += piece;
            }
    }
    // Takes every element when dst is not 4-byte aligned. A count of zero does nothing.
    negative |= sqrtExact (src + i, dst + i, len - i);

    // The caller's control bits and its invalid and zero-divide flags come back; the
    // denormal, overflow, underflow and precision flags raised here stay.
    const unsigned now = _mm_getcsr();
    // Only a change other than the precision flag triggers the write-back.
    if ((now & ~0x20u) != (saved & ~0x20u))
        _mm_setcsr ((saved & 0xFFC5u) | (now & 0x3Au));
    return negative ? 1 : 0;
}

std::int32_t vecSqrtKernel_avx (float* srcDst, std::int32_t len)
{
    return vecSqrtCore_avx (srcDst, srcDst, len);
}

PrimStatus vecSqrt_avx (float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    return vecSqrtKernel_avx (srcDst, len) != 0 ? kPrimWarnNegativeSqrt : kPrimOk;
}
