#include "dsp/primitives/VectorComplex.h"
#include "dsp/primitives/avx/ComplexKernels_avx.h"
#include "dsp/primitives/detail/PointerAlignment.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace cantorel_avx
{
namespace
{
using cantorel_prim::addressOf;

float floatOfBits (std::uint32_t u)
{
    float f;
    std::memcpy (&f, &u, sizeof f);
    return f;
}

std::uint32_t bitsOfFloat (float f)
{
    std::uint32_t u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}

__m128 bits4 (std::uint32_t u) { return _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (u))); }

// ---- Magnitude --------------------------------------------------------------------------------

// Squares that overflow or fall below the normal range lose the magnitude; in double they
// cannot (a float squared stays normal and finite there).
float magnitudeInDouble (float re, float im)
{
    const double r = static_cast<double> (re), i = static_cast<double> (im);
    return static_cast<float> (std::sqrt (r * r + i * i));
}

bool normalFinite (float p) { return p >= FLT_MIN && p <= FLT_MAX; }

float magnitudeOne (float re, float im)
{
    const float p = re * re + im * im;
    if (! normalFinite (p))
        return magnitudeInDouble (re, im);
    const float y = _mm_cvtss_f32 (_mm_rsqrt_ss (_mm_set_ss (p)));
    const float t = p * y;
    return (t * -0.5f) * (y * t - 3.0f);
}

// Eight values: the estimate with one Newton step when every p is normal and finite, else
// the exact square root (in double for the values whose p is not).
void magnitudeGroup (const float* src, float* dst, bool alignedDst)
{
    const __m128 v0 = _mm_loadu_ps (src), v1 = _mm_loadu_ps (src + 4);
    const __m128 v2 = _mm_loadu_ps (src + 8), v3 = _mm_loadu_ps (src + 12);
    const __m128 p0 = _mm_hadd_ps (_mm_mul_ps (v0, v0), _mm_mul_ps (v1, v1));
    const __m128 p1 = _mm_hadd_ps (_mm_mul_ps (v2, v2), _mm_mul_ps (v3, v3));
    const __m256 p = _mm256_insertf128_ps (_mm256_castps128_ps256 (p0), p1, 1);
    const __m256 normal = _mm256_and_ps (_mm256_cmp_ps (p, _mm256_set1_ps (FLT_MIN), _CMP_GT_OQ),
                                         _mm256_cmp_ps (p, _mm256_set1_ps (FLT_MAX), _CMP_LE_OQ));
    const int normalMask = _mm256_movemask_ps (normal);
    if (normalMask == 0xFF)
    {
        const __m256 y = _mm256_rsqrt_ps (p);
        const __m256 t = _mm256_mul_ps (p, y);
        const __m256 m = _mm256_mul_ps (_mm256_mul_ps (t, _mm256_set1_ps (-0.5f)), _mm256_sub_ps (_mm256_mul_ps (y, t), _mm256_set1_ps (3.0f)));
        if (alignedDst)
            _mm256_store_ps (dst, m);
        else
            _mm256_storeu_ps (dst, m);
        return;
    }
    alignas (32) float m[8];
    _mm256_store_ps (m, _mm256_sqrt_ps (p));
    for (int k = 0; k < 8; ++k)
    {
        const float re = src[2 * k], im = src[2 * k + 1];
        const float pk = re * re + im * im;
        if (! normalFinite (pk))
            m[k] = magnitudeInDouble (re, im);
    }
    std::memcpy (dst, m, sizeof m);
}
} // namespace
} // namespace cantorel_avx

using namespace cantorel_avx;

void vecMagnitudeComplexKernel_avx (const float* src, float* dst, std::int32_t len)
{
    std::int32_t i = 0;
    const std::int32_t head = (addressOf (dst) & 3) != 0
                                  ? len
                                  : std::min<std::int32_t> (len, static_cast<std::int32_t> (((16 - (addressOf (dst) & 15)) & 15) / 4));
    for (; i < head; ++i)
        dst[i] = magnitudeOne (src[2 * i], src[2 * i + 1]);
    for (; len - i >= 8; i += 8)
        magnitudeGroup (src + 2 * i, dst + i, (addressOf (dst + i) & 31) == 0);
    if (len > i)
    {
        // The last values form one group; the padding (1, 1) is normal and cannot change the rule.
        alignas (32) float s[16];
        alignas (32) float d[8];
        std::fill (s, s + 16, 1.0f);
        const auto count = static_cast<std::size_t> (len - i);
        std::memcpy (s, src + 2 * i, sizeof (float) * 2 * count);
        magnitudeGroup (s, d, true);
        std::memcpy (dst + i, d, sizeof (float) * count);
    }
}

PrimStatus vecMagnitudeComplex_avx (const float* src, float* dst, std::int32_t len)
{
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecMagnitudeComplexKernel_avx (src, dst, len);
    return kPrimOk;
}

// ---- Phase ----------------------------------------------------------------------------------

namespace cantorel_avx
{
namespace
{
constexpr std::uint32_t kHalfPiBits = 0x3FC90FDBu;
constexpr std::uint32_t kPiBits = 0x40490FDBu;
constexpr std::uint32_t kQuarterPiBits = 0x3F490FDBu;
constexpr std::uint32_t kThreeQuarterPiBits = 0x4016CBE4u;
constexpr std::uint32_t kDivisionThresholdBits = 0x7B4097CEu;  // 1e36

constexpr std::uint32_t kNum3 = 0x3C0C443Bu, kNum2 = 0x3E8F9E4Bu, kNum1 = 0x3F8F63D4u;
constexpr std::uint32_t kDen3 = 0x3D48C6ABu, kDen2 = 0x3F10A5DFu, kDen1 = 0x3FBA0E7Du;

__m128 refinedReciprocal (__m128 x)
{
    const __m128 r = _mm_rcp_ps (x);
    return _mm_mul_ps (r, _mm_sub_ps (_mm_set1_ps (2.0f), _mm_mul_ps (x, r)));
}

// The fixed results of zero, infinite and NaN parts.
float phaseSpecial (float re, float im)
{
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
__m128 phaseGroup (__m128 re, __m128 im)
{
    const __m128 signMask = bits4 (0x80000000u);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 negativeRe = _mm_cmplt_ps (re, _mm_setzero_ps());
    const __m128 imSign = _mm_and_ps (im, signMask);
    const __m128 a0 = _mm_andnot_ps (signMask, re);
    const __m128 b = _mm_andnot_ps (signMask, im);
    const __m128 inf = bits4 (0x7F800000u);
    const __m128 zeroA = _mm_cmpeq_ps (a0, _mm_setzero_ps());
    const __m128 a = _mm_blendv_ps (a0, one, zeroA);

    __m128 t;
    if (_mm_movemask_ps (_mm_cmplt_ps (a, bits4 (kDivisionThresholdBits))) == 0xF)
        t = _mm_mul_ps (refinedReciprocal (a), b);
    else
        t = _mm_div_ps (b, a);

    const __m128 above = _mm_cmpgt_ps (t, one);
    const __m128 z = _mm_blendv_ps (t, refinedReciprocal (t), above);
    const __m128 s = _mm_mul_ps (z, z);
    __m128 n = _mm_add_ps (_mm_mul_ps (bits4 (kNum3), s), bits4 (kNum2));
    n = _mm_add_ps (_mm_mul_ps (n, s), bits4 (kNum1));
    n = _mm_add_ps (_mm_mul_ps (n, s), one);
    n = _mm_mul_ps (n, z);
    __m128 d = _mm_add_ps (_mm_mul_ps (bits4 (kDen3), s), bits4 (kDen2));
    d = _mm_add_ps (_mm_mul_ps (d, s), bits4 (kDen1));
    d = _mm_add_ps (_mm_mul_ps (d, s), one);
    __m128 angle = _mm_mul_ps (n, refinedReciprocal (d));
    angle = _mm_blendv_ps (angle, _mm_sub_ps (bits4 (kHalfPiBits), angle), above);
    angle = _mm_blendv_ps (angle, _mm_sub_ps (bits4 (kPiBits), angle), negativeRe);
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
void clearInvalidAndUnderflow()
{
    const unsigned csr = _mm_getcsr();
    if ((csr & 0x11u) != 0)
        _mm_setcsr (csr & ~0x11u);
}

void phaseFourInterleaved (const float* src, float* dst)
{
    const __m128 v0 = _mm_loadu_ps (src), v1 = _mm_loadu_ps (src + 4);
    const __m128 re = _mm_shuffle_ps (v0, v1, _MM_SHUFFLE (2, 0, 2, 0));
    const __m128 im = _mm_shuffle_ps (v0, v1, _MM_SHUFFLE (3, 1, 3, 1));
    _mm_storeu_ps (dst, phaseGroup (re, im));
}
} // namespace
} // namespace cantorel_avx

void vecPhaseComplexKernel_avx (const float* src, float* dst, std::int32_t len)
{
    std::int32_t i = 0;
    for (; len - i >= 4; i += 4)
        phaseFourInterleaved (src + 2 * i, dst + i);
    if (len > i)
    {
        alignas (16) float s[8];
        alignas (16) float d[4];
        std::fill (s, s + 8, 1.0f);
        const auto count = static_cast<std::size_t> (len - i);
        std::memcpy (s, src + 2 * i, sizeof (float) * 2 * count);
        phaseFourInterleaved (s, d);
        std::memcpy (dst + i, d, sizeof (float) * count);
    }
    clearInvalidAndUnderflow();
}

void vecPhaseSplitKernel_avx (const float* re, const float* im, float* dst, std::int32_t len)
{
    std::int32_t i = 0;
    for (; len - i >= 4; i += 4)
        _mm_storeu_ps (dst + i, phaseGroup (_mm_loadu_ps (re + i), _mm_loadu_ps (im + i)));
    if (len > i)
    {
        alignas (16) float r[4] = { 1, 1, 1, 1 }, m[4] = { 1, 1, 1, 1 }, d[4];
        const auto count = static_cast<std::size_t> (len - i);
        std::memcpy (r, re + i, sizeof (float) * count);
        std::memcpy (m, im + i, sizeof (float) * count);
        _mm_store_ps (d, phaseGroup (_mm_load_ps (r), _mm_load_ps (m)));
        std::memcpy (dst + i, d, sizeof (float) * count);
    }
    clearInvalidAndUnderflow();
}

PrimStatus vecPhaseComplex_avx (const float* src, float* dst, std::int32_t len)
{
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecPhaseComplexKernel_avx (src, dst, len);
    return kPrimOk;
}

// ---- Complex products -------------------------------------------------------------------------

namespace cantorel_avx
{
namespace
{
// dst = s * d for count values: re = sr*dr - si*di, im = dr*si + di*sr.
void complexProduct (const float* s, const float* d, float* dst, std::int32_t count)
{
    std::int32_t k = 0;
    if (count >= 4)
        for (; count - k >= 4; k += 4)
        {
            const __m256 sv = _mm256_loadu_ps (s + 2 * k);
            const __m256 dv = _mm256_loadu_ps (d + 2 * k);
            const __m256 dr = _mm256_moveldup_ps (dv);
            const __m256 di = _mm256_movehdup_ps (dv);
            const __m256 swapped = _mm256_permute_ps (sv, _MM_SHUFFLE (2, 3, 0, 1));
            // even lanes: dr*sr - di*si; odd lanes: dr*si + di*sr
            _mm256_storeu_ps (dst + 2 * k, _mm256_addsub_ps (_mm256_mul_ps (dr, sv), _mm256_mul_ps (di, swapped)));
        }
    for (; k < count; ++k)
    {
        const float sr = s[2 * k], si = s[2 * k + 1], dr = d[2 * k], di = d[2 * k + 1];
        dst[2 * k] = sr * dr - si * di;
        dst[2 * k + 1] = dr * si + di * sr;
    }
}
} // namespace
} // namespace cantorel_avx

void vecMultiplyPackedSpectrumKernel_avx (const float* src, float* srcDst, std::int32_t count)
{
    complexProduct (src, srcDst, srcDst, count);
}

void vecMultiplyComplexKernel_avx (const float* src1, const float* src2, float* dst, std::int32_t count)
{
    complexProduct (src1, src2, dst, count);
}

PrimStatus vecMultiplyPackedSpectrum_avx (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    srcDst[0] *= src[0];
    std::int32_t first = 1;
    if (len % 2 == 0)
    {
        srcDst[1] *= src[1];
        first = 2;
    }
    const std::int32_t count = (len - first) / 2;
    if (count > 0)
        vecMultiplyPackedSpectrumKernel_avx (src + first, srcDst + first, count);
    return kPrimOk;
}
