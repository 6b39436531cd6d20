#include "dsp/primitives/sse/SqrtFloatKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace cantorel_sse_any_sqrt
{
namespace
{
constexpr unsigned kMxcsrInvalidFlag = 0x1;

struct ComplexFloat
{
    float re, im;
};
struct ComplexDouble
{
    double re, im;
};

inline __m128d selectPd (__m128d a, __m128d b, __m128d mask) { return _mm_or_pd (_mm_andnot_pd (mask, a), _mm_and_pd (mask, b)); }
inline __m128 selectPs (__m128 a, __m128 b, __m128 mask) { return _mm_or_ps (_mm_andnot_ps (mask, a), _mm_and_ps (mask, b)); }
inline __m128d absPd (__m128d x) { return _mm_and_pd (x, _mm_castsi128_pd (_mm_set1_epi64x (0x7FFFFFFFFFFFFFFFll))); }
inline __m128 absPs (__m128 x) { return _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF))); }

// Full steps straight from the arrays; the last partial step through padded copies whose
// extra lanes repeat the first element left, so that they add nothing a real element would not.
template <typename T, int Step, typename F>
inline void runSteps (const T* src, T* dst, std::int32_t len, F step)
{
    std::int32_t i = 0;
    for (; len - i >= Step; i += Step)
        step (src + i, dst + i);
    if (len > i)
    {
        const auto count = static_cast<std::size_t> (len - i);
        T in[Step], out[Step];
        std::memcpy (in, src + i, sizeof (T) * count);
        for (std::size_t k = count; k < static_cast<std::size_t> (Step); ++k)
            in[k] = in[k % count];
        step (in, out);
        std::memcpy (dst + i, out, sizeof (T) * count);
    }
}

// ---- Double ------------------------------------------------------------------------------

// The root of two doubles that are finite and above the smallest normal. The input is split
// into m in [0.5, 2) and an even power of two; the float estimate of 1/sqrt(m) is refined once
// in float and once in double, the root m * y once more, and half the power is put back.
inline void fastRoots (__m128d& v0, __m128d& v1)
{
    const __m128i mantissa = _mm_set1_epi64x (0x000FFFFFFFFFFFFFll);
    const __m128i one = _mm_set1_epi64x (1);
    const __m128i halfExponent = _mm_set1_epi64x (1022);
    __m128d m[2], halfPower[2];
    __m128d* v[2] = { &v0, &v1 };
    for (int h = 0; h < 2; ++h)
    {
        const __m128i bits = _mm_castpd_si128 (*v[h]);
        const __m128i e = _mm_srli_epi64 (bits, 52);
        const __m128i mExp = _mm_or_si128 (halfExponent, _mm_and_si128 (e, one));
        m[h] = _mm_castsi128_pd (_mm_or_si128 (_mm_and_si128 (bits, mantissa), _mm_slli_epi64 (mExp, 52)));
        // (e - mExp) / 2 = (e >> 1) - 511, as an exponent-field increment.
        halfPower[h] = _mm_castsi128_pd (_mm_slli_epi64 (_mm_sub_epi64 (_mm_srli_epi64 (e, 1), _mm_set1_epi64x (511)), 52));
    }
    const __m128 mf = _mm_movelh_ps (_mm_cvtpd_ps (m[0]), _mm_cvtpd_ps (m[1]));
    const __m128 y0 = _mm_rsqrt_ps (mf);
    const __m128 y1 = _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.5f), y0), _mm_sub_ps (_mm_set1_ps (3.0f), _mm_mul_ps (_mm_mul_ps (mf, y0), y0)));
    const __m128d y1d[2] = { _mm_cvtps_pd (y1), _mm_cvtps_pd (_mm_movehl_ps (y1, y1)) };
    const __m128d half = _mm_set1_pd (0.5), three = _mm_set1_pd (3.0);
    for (int h = 0; h < 2; ++h)
    {
        const __m128d y = y1d[h];
        const __m128d y2 = _mm_mul_pd (_mm_mul_pd (half, y), _mm_sub_pd (three, _mm_mul_pd (_mm_mul_pd (m[h], y), y)));
        const __m128d s = _mm_mul_pd (m[h], y2);
        // The last step as s + s (1 - s y2) / 2: 1 - s y2 is exact, so only the rounding of
        // s y2 and of the final sum reach the result, which keeps it within one unit of the
        // correctly rounded root (3 - s y2 would round once more near 2).
        const __m128d r = _mm_add_pd (s, _mm_mul_pd (s, _mm_mul_pd (half, _mm_sub_pd (_mm_set1_pd (1.0), _mm_mul_pd (s, y2)))));
        *v[h] = _mm_castsi128_pd (_mm_add_epi64 (_mm_castpd_si128 (r), _mm_castpd_si128 (halfPower[h])));
    }
}

// Four doubles; returns non-zero when one was below zero.
inline std::int32_t vecSqrtDoubleCore_sse2 (const double* src, double* dst)
{
    __m128d v0 = _mm_loadu_pd (src), v1 = _mm_loadu_pd (src + 2);
    const __m128d smallestNormal = _mm_set1_pd (0x1p-1022), inf = _mm_set1_pd (HUGE_VAL);
    const int ordinary = _mm_movemask_pd (_mm_and_pd (_mm_cmpgt_pd (v0, smallestNormal), _mm_cmplt_pd (v0, inf)))
                       & _mm_movemask_pd (_mm_and_pd (_mm_cmpgt_pd (v1, smallestNormal), _mm_cmplt_pd (v1, inf)));
    std::int32_t negative = 0;
    if (ordinary == 3)
        fastRoots (v0, v1);
    else
    {
        const __m128d zero = _mm_setzero_pd();
        negative = _mm_movemask_pd (_mm_cmplt_pd (v0, zero)) | _mm_movemask_pd (_mm_cmplt_pd (v1, zero));
        v0 = _mm_sqrt_pd (v0);
        v1 = _mm_sqrt_pd (v1);
    }
    _mm_storeu_pd (dst, v0);
    _mm_storeu_pd (dst + 2, v1);
    return negative;
}

// ---- Complex float -----------------------------------------------------------------------

// Four complex floats. The parts are halved so that the squares overflow later. A group with a
// squared magnitude below the smallest normal float (zero included) takes exact roots, since
// the estimate of such a value is useless; otherwise the estimates, each refined once.
inline void vecSqrtComplexCore_sse2 (const float* src, float* dst)
{
    const __m128 p0 = _mm_loadu_ps (src), p1 = _mm_loadu_ps (src + 4);
    const __m128 half = _mm_set1_ps (0.5f), three = _mm_set1_ps (3.0f), zero = _mm_setzero_ps();
    const __m128 a = _mm_mul_ps (_mm_shuffle_ps (p0, p1, _MM_SHUFFLE (2, 0, 2, 0)), half);
    const __m128 b = _mm_mul_ps (_mm_shuffle_ps (p0, p1, _MM_SHUFFLE (3, 1, 3, 1)), half);
    const __m128 absA = absPs (a), absB = absPs (b);
    const __m128 m = _mm_add_ps (_mm_mul_ps (a, a), _mm_mul_ps (b, b));
    __m128 w, u;
    if (_mm_movemask_ps (_mm_cmplt_ps (m, _mm_set1_ps (0x1p-126f))) != 0)
    {
        w = _mm_sqrt_ps (_mm_add_ps (_mm_sqrt_ps (m), absA));
        const __m128 divisor = selectPs (w, half, _mm_cmpeq_ps (w, zero));
        u = _mm_div_ps (absB, divisor);
    }
    else
    {
        const __m128 r = _mm_rsqrt_ps (m);
        const __m128 rm = _mm_mul_ps (r, m);
        const __m128 s = _mm_mul_ps (_mm_mul_ps (half, rm), _mm_sub_ps (three, _mm_mul_ps (rm, r)));
        const __m128 t = _mm_add_ps (s, absA);
        const __m128 q0 = _mm_rsqrt_ps (t);
        const __m128 q = _mm_mul_ps (_mm_mul_ps (half, q0), _mm_sub_ps (three, _mm_mul_ps (_mm_mul_ps (t, q0), q0)));
        w = _mm_mul_ps (t, q);
        u = _mm_mul_ps (absB, q);
    }
    const __m128 swap = _mm_cmplt_ps (a, zero);
    const __m128 re = selectPs (w, u, swap);
    __m128 im = selectPs (u, w, swap);
    im = _mm_or_ps (im, _mm_and_ps (_mm_cmplt_ps (b, zero), _mm_set1_ps (-0.0f)));
    _mm_storeu_ps (dst, _mm_unpacklo_ps (re, im));
    _mm_storeu_ps (dst + 4, _mm_unpackhi_ps (re, im));
}

// ---- Complex double ----------------------------------------------------------------------

// Parts within these bounds (or both zero) keep every intermediate of the shared formula
// normal and finite, the product of two roots included.
constexpr double kPlainUpper = 0x1p500, kPlainLower = 0x1p-500;

inline void selectAndStore (double* dst, double x, double y, double w, double u)
{
    const bool swap = x < 0.0;
    double re = swap ? u : w, im = swap ? w : u;
    if (y < 0.0)
        im = -im;
    dst[0] = re;
    dst[1] = im;
}

// One element outside the plain range: a finite one is brought near 1 by an even power of two,
// whose half is put back on the root; infinities and NaNs take the formula as it stands.
inline void rootOutsidePlainRange (double x, double y, double* dst)
{
    // The signs come from the unscaled parts: the smaller part may scale to zero.
    const double xs = x, ys = y;
    int halfShift = 0;
    if (std::isfinite (x) && std::isfinite (y))
    {
        halfShift = -(std::ilogb (std::max (std::fabs (x), std::fabs (y))) / 2);
        x = std::ldexp (x, 2 * halfShift);
        y = std::ldexp (y, 2 * halfShift);
    }
    const double a = x * 0.5, b = y * 0.5;
    const double w = std::sqrt (std::fabs (a) + std::sqrt (a * a + b * b));
    const double u = std::fabs (b) / (w == 0.0 ? 1.0 : w);
    selectAndStore (dst, xs, ys, std::ldexp (w, -halfShift), std::ldexp (u, -halfShift));
}

// Two elements' halved parts to their roots w and their reciprocals' inputs.
inline __m128d rootsOfPair (__m128d a, __m128d b)
{
    return _mm_sqrt_pd (_mm_add_pd (absPd (a), _mm_sqrt_pd (_mm_add_pd (_mm_mul_pd (a, a), _mm_mul_pd (b, b)))));
}

// Four complex doubles with one division: 1/(w0 w1) and 1/(w2 w3) give the four reciprocals.
// Elements outside the plain range go through the formula as (1, 0), so that their pair's
// reciprocal stays sound, and are then done on their own.
inline void vecSqrtComplexDoubleCore_sse2 (const double* src, double* dst)
{
    const __m128d half = _mm_set1_pd (0.5), zero = _mm_setzero_pd(), upper = _mm_set1_pd (kPlainUpper), lower = _mm_set1_pd (kPlainLower);
    // The source may be the destination: elements done on their own are read from this copy.
    double saved[8];
    __m128d x[2], y[2];
    int outside = 0;
    for (int h = 0; h < 2; ++h)
    {
        const __m128d e0 = _mm_loadu_pd (src + 4 * h), e1 = _mm_loadu_pd (src + 4 * h + 2);
        x[h] = _mm_unpacklo_pd (e0, e1);
        y[h] = _mm_unpackhi_pd (e0, e1);
        const __m128d big = _mm_max_pd (absPd (x[h]), absPd (y[h]));
        // A NaN part lands outside too (the maximum may have dropped it).
        const __m128d plain = _mm_and_pd (_mm_and_pd (_mm_cmple_pd (big, upper), _mm_cmpord_pd (x[h], y[h])),
                                          _mm_or_pd (_mm_cmpge_pd (big, lower), _mm_cmpeq_pd (big, zero)));
        const int plainBits = _mm_movemask_pd (plain);
        if (plainBits != 3)
        {
            if (outside == 0)
                std::memcpy (saved, src, sizeof saved);
            outside |= (~plainBits & 3) << (2 * h);
            x[h] = selectPd (_mm_set1_pd (1.0), x[h], plain);
            y[h] = _mm_and_pd (y[h], plain);
        }
    }
    const __m128d a[2] = { _mm_mul_pd (x[0], half), _mm_mul_pd (x[1], half) };
    const __m128d b[2] = { _mm_mul_pd (y[0], half), _mm_mul_pd (y[1], half) };
    const __m128d w[2] = { rootsOfPair (a[0], b[0]), rootsOfPair (a[1], b[1]) };
    __m128d wd[2];
    for (int h = 0; h < 2; ++h)
        wd[h] = selectPd (w[h], _mm_set1_pd (1.0), _mm_cmpeq_pd (w[h], zero));
    // (w0 w1, w2 w3) from the lanes of the two halves.
    const __m128d products = _mm_mul_pd (_mm_unpacklo_pd (wd[0], wd[1]), _mm_unpackhi_pd (wd[0], wd[1]));
    const __m128d r = _mm_div_pd (_mm_set1_pd (1.0), products);
    // 1/w of each lane is its partner's w times r: partners are swapped within each half.
    const __m128d rHalf[2] = { _mm_unpacklo_pd (r, r), _mm_unpackhi_pd (r, r) };
    for (int h = 0; h < 2; ++h)
    {
        const __m128d reciprocal = _mm_mul_pd (_mm_shuffle_pd (wd[h], wd[h], 1), rHalf[h]);
        const __m128d u = _mm_mul_pd (absPd (b[h]), reciprocal);
        const __m128d swap = _mm_cmplt_pd (a[h], zero);
        const __m128d re = selectPd (w[h], u, swap);
        __m128d im = selectPd (u, w[h], swap);
        im = _mm_or_pd (im, _mm_and_pd (_mm_cmplt_pd (b[h], zero), _mm_set1_pd (-0.0)));
        _mm_storeu_pd (dst + 4 * h, _mm_unpacklo_pd (re, im));
        _mm_storeu_pd (dst + 4 * h + 2, _mm_unpackhi_pd (re, im));
    }
    if (outside != 0)
        for (int k = 0; k < 4; ++k)
            if ((outside >> k) & 1)
                rootOutsidePlainRange (saved[2 * k], saved[2 * k + 1], dst + 2 * k);
}

} // namespace
} // namespace cantorel_sse_any_sqrt

using namespace cantorel_sse_any_sqrt;

std::int32_t vecSqrtDouble (const double* src, double* dst, std::int32_t len)
{
    const unsigned saved = _mm_getcsr();
    std::int32_t negative = 0;
    runSteps<double, 4> (src, dst, len, [&negative] (const double* s, double* d) { negative |= vecSqrtDoubleCore_sse2 (s, d); });
    // A negative input raised the invalid flag; put back only that flag as the caller had it.
    const unsigned now = _mm_getcsr();
    if (((now ^ saved) & kMxcsrInvalidFlag) != 0)
        _mm_setcsr ((now & ~kMxcsrInvalidFlag) | (saved & kMxcsrInvalidFlag));
    return negative != 0 ? 1 : 0;
}

void vecSqrtComplexFloat (const float* src, float* dst, std::int32_t len)
{
    runSteps<ComplexFloat, 4> (reinterpret_cast<const ComplexFloat*> (src), reinterpret_cast<ComplexFloat*> (dst), len,
                               [] (const ComplexFloat* s, ComplexFloat* d) { vecSqrtComplexCore_sse2 (&s->re, &d->re); });
}

void vecSqrtComplexDouble (const double* src, double* dst, std::int32_t len)
{
    runSteps<ComplexDouble, 4> (reinterpret_cast<const ComplexDouble*> (src), reinterpret_cast<ComplexDouble*> (dst), len,
                                [] (const ComplexDouble* s, ComplexDouble* d) { vecSqrtComplexDoubleCore_sse2 (&s->re, &d->re); });
}
