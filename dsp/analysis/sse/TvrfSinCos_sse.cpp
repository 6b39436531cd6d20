// Sine and cosine of the toolkit's SSE levels (5, 4 and 3): blocks of eight by a reduction
// by pi/2 and polynomials in double, elements of more than 10000 in magnitude (and infinity
// and NaN) by the level's large-argument routine, which reduces exactly.
//
// The pi/2 split: P1 holds the leading 35 bits of pi/2, so that k P1 is exact for every
// quotient k of an argument up to 10000 (|k| < 2^13), and P2 the rest rounded to double; the
// remainder x - k P1 - k P2 is then far more precise than a float needs. The polynomials are
// the Taylor series of sine to x^15 and of cosine to x^16, whose truncation stays below
// 2^-53 on |r| <= pi/4; in double they leave a result that rounds to within one ulp of the
// float nearest the true value (nearly always to that float itself).
//
// sin (-0) is -0 on this path, as the large-argument routine gives it.
#include "dsp/analysis/sse/TvrfKernels_sse.h"

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <initializer_list>

namespace tvrfsse
{
namespace
{
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kHalfPi1 = 0x1.921fb54440000p+0;
constexpr double kHalfPi2 = 0x1.68c234c4c6629p-39;
constexpr double kRoundShift = 6755399441055744.0;  // 1.5 * 2^52: the quotient in the low bits
constexpr std::uint32_t kFastLimitBits = 0x461C4000u;  // 10000

// sin r = r + r z (S3 + z (S5 + ...)), cos r = 1 + z (C2 + z (C4 + ...)), z = r^2.
constexpr double kS3 = -0x1.5555555555555p-3, kS5 = 0x1.1111111111111p-7, kS7 = -0x1.a01a01a01a01ap-13;
constexpr double kS9 = 0x1.71de3a556c734p-19, kS11 = -0x1.ae64567f544e4p-26, kS13 = 0x1.6124613a86d09p-33;
constexpr double kS15 = -0x1.ae7f3e733b81fp-41;
constexpr double kC2 = -0x1.0000000000000p-1, kC4 = 0x1.5555555555555p-5, kC6 = -0x1.6c16c16c16c17p-10;
constexpr double kC8 = 0x1.a01a01a01a01ap-16, kC10 = -0x1.27e4fb7789f5cp-22, kC12 = 0x1.1eed8eff8d898p-29;
constexpr double kC14 = -0x1.93974a8c07c9dp-37, kC16 = 0x1.ae7f3e733b81fp-45;

inline __m128d poly (__m128d z, std::initializer_list<double> coefficients)
{
    auto c = coefficients.end();
    __m128d p = _mm_set1_pd (*--c);
    while (c != coefficients.begin())
        p = _mm_add_pd (_mm_mul_pd (p, z), _mm_set1_pd (*--c));
    return p;
}

// Two lanes: sine and cosine of x (|x| <= 10000), as doubles.
inline void fastPair (__m128d x, __m128d& s, __m128d& c)
{
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (kTwoOverPi)), _mm_set1_pd (kRoundShift));
    const __m128d k = _mm_sub_pd (shifted, _mm_set1_pd (kRoundShift));
    const __m128d r = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (k, _mm_set1_pd (kHalfPi1))), _mm_mul_pd (k, _mm_set1_pd (kHalfPi2)));
    const __m128d z = _mm_mul_pd (r, r);
    // The sign of r goes back on: r + r z p would turn -0 into +0.
    const __m128d sr = _mm_or_pd (_mm_add_pd (r, _mm_mul_pd (_mm_mul_pd (r, z), poly (z, { kS3, kS5, kS7, kS9, kS11, kS13, kS15 }))),
                                  _mm_and_pd (r, _mm_set1_pd (-0.0)));
    const __m128d cr = _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (z, poly (z, { kC2, kC4, kC6, kC8, kC10, kC12, kC14, kC16 })));
    // Quadrant q = k mod 4 from the low bits: odd swaps sine and cosine; the sine changes
    // sign in quadrants 2 and 3, the cosine in 1 and 2.
    const __m128i q = _mm_castpd_si128 (shifted);
    const __m128i one = _mm_set1_epi64x (1);
    const __m128d odd = _mm_castsi128_pd (_mm_sub_epi64 (_mm_setzero_si128(), _mm_and_si128 (q, one)));
    const __m128d sinFlip = _mm_castsi128_pd (_mm_slli_epi64 (_mm_and_si128 (q, _mm_set1_epi64x (2)), 62));
    const __m128d cosFlip = _mm_castsi128_pd (_mm_slli_epi64 (_mm_and_si128 (_mm_add_epi64 (q, one), _mm_set1_epi64x (2)), 62));
    const __m128d sv = _mm_or_pd (_mm_and_pd (odd, cr), _mm_andnot_pd (odd, sr));
    const __m128d cv = _mm_or_pd (_mm_and_pd (odd, sr), _mm_andnot_pd (odd, cr));
    s = _mm_xor_pd (sv, sinFlip);
    c = _mm_xor_pd (cv, cosFlip);
}

// Four lanes of floats through two pairs.
inline void fastFour (__m128 x, __m128& s, __m128& c)
{
    __m128d sLo, cLo, sHi, cHi;
    fastPair (_mm_cvtps_pd (x), sLo, cLo);
    fastPair (_mm_cvtps_pd (_mm_movehl_ps (x, x)), sHi, cHi);
    s = _mm_movelh_ps (_mm_cvtpd_ps (sLo), _mm_cvtpd_ps (sHi));
    c = _mm_movelh_ps (_mm_cvtpd_ps (cLo), _mm_cvtpd_ps (cHi));
}

inline bool isLarge (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return (b & 0x7FFFFFFFu) > kFastLimitBits;
}

inline bool anyLarge (__m128 a, __m128 b)
{
    const __m128i mask = _mm_set1_epi32 (0x7FFFFFFF);
    const __m128i limit = _mm_set1_epi32 (static_cast<int> (kFastLimitBits));
    const __m128i above = _mm_or_si128 (_mm_cmpgt_epi32 (_mm_and_si128 (_mm_castps_si128 (a), mask), limit),
                                        _mm_cmpgt_epi32 (_mm_and_si128 (_mm_castps_si128 (b), mask), limit));
    return _mm_movemask_epi8 (above) != 0;
}
} // namespace

int sinCos (float* sinDst, float* cosDst, const float* src, int n, SinCosLargeArg largeArg)
{
    if (sinDst == nullptr || cosDst == nullptr || src == nullptr)
        return kPrimErrNullPointer;
    if (n < 1)
        return kPrimErrBadLength;
    std::int32_t status = kPrimOk;
    int i = 0;
    for (; n - i >= 8; i += 8)
    {
        const __m128 a = _mm_loadu_ps (src + i), b = _mm_loadu_ps (src + i + 4);
        if (anyLarge (a, b))
        {
            // The whole block, element by element and in order, by the exact routine.
            for (int k = 0; k < 8; ++k)
                largeArg (i + k, src, sinDst, cosDst, &status);
            continue;
        }
        __m128 sa, ca, sb, cb;
        fastFour (a, sa, ca);
        fastFour (b, sb, cb);
        _mm_storeu_ps (sinDst + i, sa);
        _mm_storeu_ps (sinDst + i + 4, sb);
        _mm_storeu_ps (cosDst + i, ca);
        _mm_storeu_ps (cosDst + i + 4, cb);
    }
    // The last elements choose their path one by one.
    for (; i < n; ++i)
    {
        if (isLarge (src[i]))
        {
            largeArg (i, src, sinDst, cosDst, &status);
            continue;
        }
        __m128 s, c;
        fastFour (_mm_set1_ps (src[i]), s, c);
        sinDst[i] = _mm_cvtss_f32 (s);
        cosDst[i] = _mm_cvtss_f32 (c);
    }
    return status;
}
} // namespace tvrfsse
