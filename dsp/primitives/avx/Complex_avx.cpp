/*
 * Computes magnitudes, phases and products of interleaved complex float arrays, stored as (re, im)
 * pairs, with AVX. Each public entry point checks its pointers and a positive length before
 * handing off to a kernel. Magnitudes go eight points at a time: first the fast estimate path,
 * then, when any squared magnitude leaves the normal finite range, the group path that redoes
 * those lanes. Head elements before a 16-byte destination boundary and a padded tail use the
 * scalar and group paths. One interleaved multiply serves both general complex products and the
 * paired part of a packed spectrum, whose leading real values are scaled separately.
 */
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
#include "dsp/primitives/detail/ComplexLanes.inl"

namespace
{
using cantorel_prim::addressOf;

// Eight values: the estimate with one Newton step when every p is normal and finite, else
// the exact square root (in double for the values whose p is not).
void magnitudeGroup (const float* src, float* dst, bool alignedDst)
{
    const __m128 v0 = _mm_loadu_ps (src), v1 = _mm_loadu_ps (src + 4);
    const __m128 v2 = _mm_loadu_ps (src + 8), v3 = _mm_loadu_ps (src + 12);
    // hadd of the squared floats gives re*re + im*im per point, so p0 holds points 0 to 3 and p1
    // holds points 4 to 7, in order.
    const __m128 p0 = _mm_hadd_ps (_mm_mul_ps (v0, v0), _mm_mul_ps (v1, v1));
    const __m128 p1 = _mm_hadd_ps (_mm_mul_ps (v2, v2), _mm_mul_ps (v3, v3));
    const __m256 p = _mm256_insertf128_ps (_mm256_castps128_ps256 (p0), p1, 1);
    // Ordered compares fail on NaN, so normal is set only for FLT_MIN < p <= FLT_MAX. Zero,
    // subnormal, infinite and NaN lanes all clear it.
    const __m256 normal = _mm256_and_ps (_mm256_cmp_ps (p, _mm256_set1_ps (FLT_MIN), _CMP_GT_OQ),
                                         _mm256_cmp_ps (p, _mm256_set1_ps (FLT_MAX), _CMP_LE_OQ));
    const int normalMask = _mm256_movemask_ps (normal);
    if (normalMask == 0xFF)
    {
        const __m256 y = _mm256_rsqrt_ps (p);
        const __m256 t = _mm256_mul_ps (p, y);
        // Newton step on the reciprocal root, scaled by p: m = 0.5*t*(3 - y*t) with t = p*y. For p
        // = 4 and y = 0.5, t = 2, y*t = 1 and m = 2.
        const __m256 m = _mm256_mul_ps (_mm256_mul_ps (t, _mm256_set1_ps (-0.5f)), _mm256_sub_ps (_mm256_mul_ps (y, t), _mm256_set1_ps (3.0f)));
        if (alignedDst)
            _mm256_store_ps (dst, m);
        else
            _mm256_storeu_ps (dst, m);
        return;
    }
    alignas (32) float m[8];
    // Every lane first gets the hardware root. The loop below overwrites only the lanes whose
    // scalar p fails the normal test.
    _mm256_store_ps (m, _mm256_sqrt_ps (p));
    for (int k = 0; k < 8; ++k)
    {
        const float re = src[2 * k], im = src[2 * k + 1];
        const float pk = re * re + im * im;
        if (! normalFinite (pk))
            m[k] = magnitudeInDouble (re, im);
    }
    // memcpy because dst need not be 32-byte aligned on this path.
    std::memcpy (dst, m, sizeof m);
}

// The common case of magnitudeGroup inlined into the loop: the same squares, sums and Newton
// step, from two 256-bit loads instead of four half-width ones and two narrow pair sums. False,
// with nothing stored, when some p is not normal and finite (magnitudeGroup then takes them).
inline bool magnitudeGroupNormal (const float* src, float* dst)
{
    const __m256 a = _mm256_loadu_ps (src), b = _mm256_loadu_ps (src + 8);
    // Points 0, 1 | 4, 5 and 2, 3 | 6, 7: the pair sums then come out in order.
    const __m256 lo = _mm256_permute2f128_ps (a, b, 0x20), hi = _mm256_permute2f128_ps (a, b, 0x31);
    const __m256 p = _mm256_hadd_ps (_mm256_mul_ps (lo, lo), _mm256_mul_ps (hi, hi));
    const __m256 normal = _mm256_and_ps (_mm256_cmp_ps (p, _mm256_set1_ps (FLT_MIN), _CMP_GT_OQ),
                                         _mm256_cmp_ps (p, _mm256_set1_ps (FLT_MAX), _CMP_LE_OQ));
    // Checked before anything is stored, so the caller can run the same group again through
    // magnitudeGroup.
    if (_mm256_movemask_ps (normal) != 0xFF)
        return false;
    const __m256 y = _mm256_rsqrt_ps (p);
    const __m256 t = _mm256_mul_ps (p, y);
    _mm256_storeu_ps (dst, _mm256_mul_ps (_mm256_mul_ps (t, _mm256_set1_ps (-0.5f)), _mm256_sub_ps (_mm256_mul_ps (y, t), _mm256_set1_ps (3.0f))));
    return true;
}
} // namespace
} // namespace cantorel_avx

using namespace cantorel_avx;

void vecMagnitudeComplexKernel_avx (const float* src, float* dst, std::int32_t len)
{
    std::int32_t i = 0;
    // A dst that is not 4-byte aligned can never reach a vector boundary, so every element takes
    // the scalar path. Otherwise the head runs to the next 16-byte boundary; dst at 8 mod 16 gives
    // (16-8)/4 = 2 elements.
    const std::int32_t head = (addressOf (dst) & 3) != 0
                                  ? len
                                  : std::min<std::int32_t> (len, static_cast<std::int32_t> (((16 - (addressOf (dst) & 15)) & 15) / 4));
    for (; i < head; ++i)
        dst[i] = magnitudeOne (src[2 * i], src[2 * i + 1]);
    for (; len - i >= 8; i += 8)
        if (! magnitudeGroupNormal (src + 2 * i, dst + i))
            magnitudeGroup (src + 2 * i, dst + i, (addressOf (dst + i) & 31) == 0);
    if (len > i)
    {
        // The last values form one group; the padding (1, 1) is normal and cannot change the rule.
        alignas (32) float s[16];
        alignas (32) float d[8];
        std::fill (s, s + 16, 1.0f);
        const auto count = static_cast<std::size_t> (len - i);
        // At most seven pairs are copied in, so nothing is read past the end of src, and only
        // count results are copied out.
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
    // src holds len interleaved pairs (2*len floats) and dst receives len magnitudes.
    vecMagnitudeComplexKernel_avx (src, dst, len);
    return kPrimOk;
}

// ---- Phase ----------------------------------------------------------------------------------

void vecPhaseComplexKernel_avx (const float* src, float* dst, std::int32_t len)
{
    phaseKernelBody (src, dst, len);
}

void vecPhaseSplitKernel_avx (const float* re, const float* im, float* dst, std::int32_t len)
{
    std::int32_t i = 0;
    // Split layout: real and imaginary parts come from separate arrays, four angles per step.
    for (; len - i >= 4; i += 4)
        _mm_storeu_ps (dst + i, phaseGroup (_mm_loadu_ps (re + i), _mm_loadu_ps (im + i)));
    if (len > i)
    {
        // Padding lanes hold 1 so the last group never reads past the arrays; their results are
        // discarded.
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
            // moveldup copies each real part of d across its pair, movehdup each imaginary part,
            // and swapped reorders s to (si, sr). For s = 1+2i and d = 3+4i, the even lane gives
            // 3*1 - 4*2 = -5 and the odd lane 3*2 + 4*1 = 10.
            const __m256 dr = _mm256_moveldup_ps (dv);
            const __m256 di = _mm256_movehdup_ps (dv);
            const __m256 swapped = _mm256_permute_ps (sv, _MM_SHUFFLE (2, 3, 0, 1));
            // even lanes: dr*sr - di*si; odd lanes: dr*si + di*sr
            _mm256_storeu_ps (dst + 2 * k, _mm256_addsub_ps (_mm256_mul_ps (dr, sv), _mm256_mul_ps (di, swapped)));
        }
    // Up to three leftover values, with the same formula and operand order as the vector lanes.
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
    // In place: srcDst is both the second operand and the output, and each pair is read fully
    // before it is written.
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
    // The packed layout starts with one real value, plus a second when len is even, and these are
    // scaled as plain floats. len = 8 leaves (8-2)/2 = 3 pairs at indices 2..7; len = 7 leaves
    // (7-1)/2 = 3 pairs at 1..6.
    srcDst[0] *= src[0];
    std::int32_t first = 1;
    if (len % 2 == 0)
    {
        srcDst[1] *= src[1];
        first = 2;
    }
    const std::int32_t count = (len - first) / 2;
    // len of 1 or 2 leaves no pairs, so the kernel is skipped.
    if (count > 0)
        vecMultiplyPackedSpectrumKernel_avx (src + first, srcDst + first, count);
    return kPrimOk;
}
