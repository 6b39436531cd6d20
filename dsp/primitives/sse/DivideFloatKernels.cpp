#include "dsp/primitives/sse/DivideFloatKernels.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <initializer_list>

namespace cantorel_sse_any_divide
{
namespace
{
constexpr std::uint32_t kFloatNaNBits = 0x7FC00000u;
constexpr std::uint64_t kDoubleNaNBits = 0x7FF8000000000000ull;

inline float floatNaN()
{
    float f;
    std::memcpy (&f, &kFloatNaNBits, sizeof f);
    return f;
}

inline double doubleNaN()
{
    double d;
    std::memcpy (&d, &kDoubleNaNBits, sizeof d);
    return d;
}

template <typename T> inline T ld (const T* p)
{
    T v;
    std::memcpy (&v, p, sizeof v);
    return v;
}
template <typename T> inline void st (T* p, T v) { std::memcpy (p, &v, sizeof v); }

inline __m128 select (__m128 a, __m128 b, __m128 mask) { return _mm_or_ps (_mm_andnot_ps (mask, a), _mm_and_ps (mask, b)); }
inline __m128d select (__m128d a, __m128d b, __m128d mask) { return _mm_or_pd (_mm_andnot_pd (mask, a), _mm_and_pd (mask, b)); }

inline __m128 absPs (__m128 x) { return _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF))); }
inline __m128d absPd (__m128d x) { return _mm_and_pd (x, _mm_castsi128_pd (_mm_set1_epi64x (0x7FFFFFFFFFFFFFFFll))); }

// ---- Constant by float vector ------------------------------------------------------------

// One lane of a group that holds a zero divisor. The sign of a zero divisor plays no part.
inline float divideLane (float d, float c)
{
    if (d == 0.0f)
    {
        if (c != c || c == 0.0f)
            return floatNaN();
        return c > 0.0f ? INFINITY : -INFINITY;
    }
    if (d != d)
        return floatNaN();
    return c / d;
}

// A group without a zero divisor: the reciprocal estimate with a second-order correction.
// Lanes the estimate cannot serve are divided exactly. They all show in the estimate's
// quotient: a subnormal divisor has an infinite estimate (NaN), a huge one (|d| >= 2^126) a zero
// or subnormal estimate (0 or a subnormal quotient for a non-zero constant), an infinite one
// NaN, an infinite or NaN constant an infinite or NaN quotient, and quotients outside the
// normal range are out of range here too. With a zero constant only NaN needs the division.
inline __m128 divideEstimate (__m128 d, __m128 c, __m128 cNonZero)
{
    const __m128 r = _mm_rcp_ps (d);
    const __m128 e = _mm_sub_ps (_mm_set1_ps (1.0f), _mm_mul_ps (d, r));
    const __m128 q0 = _mm_mul_ps (c, r);
    __m128 q = _mm_add_ps (q0, _mm_mul_ps (_mm_add_ps (_mm_mul_ps (e, q0), q0), e));
    const __m128 absQ = absPs (q);
    const __m128 exact = _mm_or_ps (_mm_cmpnle_ps (absQ, _mm_set1_ps (FLT_MAX)), _mm_and_ps (_mm_cmplt_ps (absQ, _mm_set1_ps (FLT_MIN)), cNonZero));
    if (_mm_movemask_ps (exact) != 0)
        q = select (q, _mm_div_ps (c, d), exact);
    return q;
}

inline bool hasZero (__m128 d) { return _mm_movemask_ps (_mm_cmpeq_ps (d, _mm_setzero_ps())) != 0; }

// A group of four: lane by lane when a divisor is zero (raising the flag), else the estimate.
inline __m128 vecDivideZeroLanes (__m128 d, __m128 c, __m128 cNonZero, std::int32_t& zeroSeen)
{
    if (! hasZero (d))
        return divideEstimate (d, c, cNonZero);
    alignas (16) float dl[4], cl[4], q[4];
    _mm_store_ps (dl, d);
    _mm_store_ps (cl, c);
    for (int k = 0; k < 4; ++k)
    {
        if (dl[k] == 0.0f)
            zeroSeen = 1;
        q[k] = divideLane (dl[k], cl[k]);
    }
    return _mm_load_ps (q);
}

// 1 to 4 elements as a group whose other lanes hold the divisor 1.
inline void dividePadded (const float* src, __m128 c, __m128 cNonZero, float* dst, std::int32_t count, std::int32_t& zeroSeen)
{
    alignas (16) float dl[4] = { 1, 1, 1, 1 }, q[4];
    for (std::int32_t k = 0; k < count; ++k)
        dl[k] = ld (src + k);
    _mm_store_ps (q, vecDivideZeroLanes (_mm_load_ps (dl), c, cNonZero, zeroSeen));
    for (std::int32_t k = 0; k < count; ++k)
        st (dst + k, q[k]);
}

inline std::uintptr_t addr (const void* p) { return reinterpret_cast<std::uintptr_t> (p); }

// ---- Complex float -----------------------------------------------------------------------

// A lane the estimate cannot serve, in double precision: the squares and products of floats
// neither overflow nor underflow there, so divisors that are tiny or huge and dividends whose
// numerators overflow in single precision get their quotient to within a rounding.
inline void complexFloatLane (float dr, float di, float nr, float ni, float& qr, float& qi, bool& zero)
{
    if (dr == 0.0f && di == 0.0f)
    {
        zero = true;
        qr = qi = floatNaN();
        return;
    }
    const double m = static_cast<double> (dr) * dr + static_cast<double> (di) * di;
    const double re = static_cast<double> (nr) * dr + static_cast<double> (ni) * di;
    const double im = static_cast<double> (ni) * dr - static_cast<double> (nr) * di;
    qr = static_cast<float> (re / m);
    qi = static_cast<float> (im / m);
}

// Four complex elements: divisors and dividends as (re, im) pairs in lo (elements 0, 1) and hi
// (2, 3). Returns the lane bits of the zero divisors.
inline int vecDivideComplexCore (__m128 dLo, __m128 dHi, __m128 nLo, __m128 nHi, __m128& qLo, __m128& qHi)
{
    const __m128 dr = _mm_shuffle_ps (dLo, dHi, _MM_SHUFFLE (2, 0, 2, 0));
    const __m128 di = _mm_shuffle_ps (dLo, dHi, _MM_SHUFFLE (3, 1, 3, 1));
    const __m128 nr = _mm_shuffle_ps (nLo, nHi, _MM_SHUFFLE (2, 0, 2, 0));
    const __m128 ni = _mm_shuffle_ps (nLo, nHi, _MM_SHUFFLE (3, 1, 3, 1));
    const __m128 m = _mm_add_ps (_mm_mul_ps (dr, dr), _mm_mul_ps (di, di));
    const __m128 re = _mm_add_ps (_mm_mul_ps (nr, dr), _mm_mul_ps (ni, di));
    const __m128 im = _mm_sub_ps (_mm_mul_ps (ni, dr), _mm_mul_ps (nr, di));
    const __m128 r = _mm_rcp_ps (m);
    const __m128 t = _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (2.0f), _mm_mul_ps (m, r)), r);
    __m128 qr = _mm_mul_ps (re, t);
    __m128 qi = _mm_mul_ps (im, t);

    // The estimate serves a lane whose parts are all zero or within 2^-62 ... 2^62 and whose
    // divisor is not 0 + 0i: then every product, sum and reciprocal it forms is normal (or an
    // exact zero or cancellation). The rest - zero, tiny or huge parts, NaN and infinities - go
    // lane by lane.
    const __m128 lo = _mm_set1_ps (0x1p-62f), hi = _mm_set1_ps (0x1p62f), zero = _mm_setzero_ps();
    __m128 good = _mm_cmpneq_ps (m, zero);
    for (const __m128 x : { dr, di, nr, ni })
    {
        const __m128 a = absPs (x);
        good = _mm_and_ps (good, _mm_and_ps (_mm_cmple_ps (a, hi), _mm_or_ps (_mm_cmpge_ps (a, lo), _mm_cmpeq_ps (a, zero))));
    }
    int zeroBits = 0;
    const int slow = (~_mm_movemask_ps (good)) & 0xF;
    if (slow != 0)
    {
        alignas (16) float a[6][4];
        _mm_store_ps (a[0], dr);
        _mm_store_ps (a[1], di);
        _mm_store_ps (a[2], nr);
        _mm_store_ps (a[3], ni);
        _mm_store_ps (a[4], qr);
        _mm_store_ps (a[5], qi);
        for (int k = 0; k < 4; ++k)
        {
            if ((slow & (1 << k)) == 0)
                continue;
            bool z = false;
            complexFloatLane (a[0][k], a[1][k], a[2][k], a[3][k], a[4][k], a[5][k], z);
            if (z)
                zeroBits |= 1 << k;
        }
        qr = _mm_load_ps (a[4]);
        qi = _mm_load_ps (a[5]);
    }
    qLo = _mm_unpacklo_ps (qr, qi);
    qHi = _mm_unpackhi_ps (qr, qi);
    return zeroBits;
}

// ---- Double ------------------------------------------------------------------------------

inline double divideDoubleLane (double d, double n, std::int32_t& zeroSeen)
{
    if (d == 0.0)
    {
        zeroSeen = 1;
        if (n != n || n == 0.0)
            return doubleNaN();
        return n > 0.0 ? INFINITY : -INFINITY;
    }
    return n / d;
}

// The bit pattern of q rounded to a multiple of four units in the last place.
inline __m128d snap4 (__m128d q)
{
    const __m128i bits = _mm_add_epi64 (_mm_castpd_si128 (q), _mm_set1_epi64x (2));
    return _mm_castsi128_pd (_mm_andnot_si128 (_mm_set1_epi64x (3), bits));
}

// All-ones in the lanes whose magnitude lies in [lo, hi] (never for NaN).
inline __m128d inRange (__m128d x, __m128d lo, __m128d hi)
{
    const __m128d a = absPd (x);
    return _mm_and_pd (_mm_cmpge_pd (a, lo), _mm_cmple_pd (a, hi));
}

// Eight elements by one division: the divisors of each lane (d0, d4, d2, d6 in lane 0 and
// d1, d5, d3, d7 in lane 1) multiplied in pairs, the pairs' product inverted once, and each
// reciprocal formed back from it. Taken only when every product formed on the way is normal,
// which divisors within 2^-250 ... 2^250 and dividends within 2^-700 ... 2^700 (or zero)
// guarantee; false leaves dst untouched.
inline bool divideDoubleFast8 (const double* d, const double* n, double* dst)
{
    const __m128d d0 = _mm_loadu_pd (d), d1 = _mm_loadu_pd (d + 2), d2 = _mm_loadu_pd (d + 4), d3 = _mm_loadu_pd (d + 6);
    const __m128d n0 = _mm_loadu_pd (n), n1 = _mm_loadu_pd (n + 2), n2 = _mm_loadu_pd (n + 4), n3 = _mm_loadu_pd (n + 6);
    const __m128d dLo = _mm_set1_pd (0x1p-250), dHi = _mm_set1_pd (0x1p250), nLo = _mm_set1_pd (0x1p-700), nHi = _mm_set1_pd (0x1p700);
    const __m128d zero = _mm_setzero_pd();
    __m128d ok = _mm_and_pd (_mm_and_pd (inRange (d0, dLo, dHi), inRange (d1, dLo, dHi)), _mm_and_pd (inRange (d2, dLo, dHi), inRange (d3, dLo, dHi)));
    for (const __m128d x : { n0, n1, n2, n3 })
        ok = _mm_and_pd (ok, _mm_or_pd (inRange (x, nLo, nHi), _mm_cmpeq_pd (x, zero)));
    if (_mm_movemask_pd (ok) != 3)
        return false;
    const __m128d q02 = _mm_mul_pd (d0, d2), q13 = _mm_mul_pd (d1, d3);
    const __m128d r = _mm_div_pd (_mm_set1_pd (1.0), _mm_mul_pd (q02, q13));
    const __m128d inv02 = _mm_mul_pd (q13, r), inv13 = _mm_mul_pd (q02, r);
    _mm_storeu_pd (dst, snap4 (_mm_mul_pd (n0, _mm_mul_pd (d2, inv02))));
    _mm_storeu_pd (dst + 2, snap4 (_mm_mul_pd (n1, _mm_mul_pd (d3, inv13))));
    _mm_storeu_pd (dst + 4, snap4 (_mm_mul_pd (n2, _mm_mul_pd (d0, inv02))));
    _mm_storeu_pd (dst + 6, snap4 (_mm_mul_pd (n3, _mm_mul_pd (d1, inv13))));
    return true;
}

// ---- Complex double ----------------------------------------------------------------------

// One element on its own. A divisor other than 0 + 0i whose squared magnitude or numerators
// leave the normal range is scaled by a power of two first (and the dividend likewise), so
// that tiny and huge operands give their quotient instead of 0, infinity or NaN.
inline void complexDoubleLane (const double* d, const double* n, double* q, std::int32_t& zeroSeen)
{
    const double dr = ld (d), di = ld (d + 1), nr = ld (n), ni = ld (n + 1);
    if (dr == 0.0 && di == 0.0)
    {
        zeroSeen = 1;
        st (q, doubleNaN());
        st (q + 1, doubleNaN());
        return;
    }
    const bool finite = std::isfinite (dr) && std::isfinite (di) && std::isfinite (nr) && std::isfinite (ni);
    if (! finite)
    {
        const double m = dr * dr + di * di;
        st (q, (nr * dr + ni * di) / m);
        st (q + 1, (ni * dr - nr * di) / m);
        return;
    }
    const int kd = std::ilogb (std::fmax (std::fabs (dr), std::fabs (di)));
    const double an = std::fmax (std::fabs (nr), std::fabs (ni));
    const int kn = an == 0.0 ? 0 : std::ilogb (an);
    const double sdr = std::scalbn (dr, -kd), sdi = std::scalbn (di, -kd);
    const double snr = std::scalbn (nr, -kn), sni = std::scalbn (ni, -kn);
    const double sm = sdr * sdr + sdi * sdi;
    st (q, std::scalbn ((snr * sdr + sni * sdi) / sm, kn - kd));
    st (q + 1, std::scalbn ((sni * sdr - snr * sdi) / sm, kn - kd));
}

// All-ones in the lanes whose magnitude lies in [lo, hi] or is zero (never for NaN).
inline __m128d inRangeOrZero (__m128d x, __m128d lo, __m128d hi)
{
    const __m128d a = absPd (x);
    return _mm_and_pd (_mm_cmple_pd (a, hi), _mm_or_pd (_mm_cmpge_pd (a, lo), _mm_cmpeq_pd (a, _mm_setzero_pd())));
}

// Two elements by one division: R = 1/(m0 m1), 1/m0 = m1 R, 1/m1 = m0 R, when each of these
// and the numerators are normal or finite; otherwise each element on its own.
inline void complexDoublePair (const double* d, const double* n, double* dst, std::int32_t& zeroSeen)
{
    const __m128d a = _mm_loadu_pd (d), b = _mm_loadu_pd (d + 2);
    const __m128d x = _mm_loadu_pd (n), y = _mm_loadu_pd (n + 2);
    const __m128d dr = _mm_unpacklo_pd (a, b), di = _mm_unpackhi_pd (a, b);
    const __m128d nr = _mm_unpacklo_pd (x, y), ni = _mm_unpackhi_pd (x, y);
    const __m128d m = _mm_add_pd (_mm_mul_pd (dr, dr), _mm_mul_pd (di, di));
    const __m128d mSwap = _mm_shuffle_pd (m, m, 1);
    const __m128d p = _mm_mul_pd (m, mSwap);
    const __m128d r = _mm_div_pd (_mm_set1_pd (1.0), p);
    const __m128d inv = _mm_mul_pd (mSwap, r);
    const __m128d re = _mm_add_pd (_mm_mul_pd (nr, dr), _mm_mul_pd (ni, di));
    const __m128d im = _mm_sub_pd (_mm_mul_pd (ni, dr), _mm_mul_pd (nr, di));
    // Divisor parts zero or within 2^-250 ... 2^250 (not both zero) and dividend parts zero or
    // within 2^-500 ... 2^500 keep every product, the pair's product and its reciprocal normal.
    const __m128d dLo = _mm_set1_pd (0x1p-250), dHi = _mm_set1_pd (0x1p250), nLo = _mm_set1_pd (0x1p-500), nHi = _mm_set1_pd (0x1p500);
    __m128d ok = _mm_cmpneq_pd (m, _mm_setzero_pd());
    ok = _mm_and_pd (ok, _mm_and_pd (inRangeOrZero (dr, dLo, dHi), inRangeOrZero (di, dLo, dHi)));
    ok = _mm_and_pd (ok, _mm_and_pd (inRangeOrZero (nr, nLo, nHi), inRangeOrZero (ni, nLo, nHi)));
    if (_mm_movemask_pd (ok) != 3)
    {
        complexDoubleLane (d, n, dst, zeroSeen);
        complexDoubleLane (d + 2, n + 2, dst + 2, zeroSeen);
        return;
    }
    const __m128d qr = _mm_mul_pd (re, inv), qi = _mm_mul_pd (im, inv);
    _mm_storeu_pd (dst, _mm_unpacklo_pd (qr, qi));
    _mm_storeu_pd (dst + 2, _mm_unpackhi_pd (qr, qi));
}

} // namespace
} // namespace cantorel_sse_any_divide

using namespace cantorel_sse_any_divide;

std::int32_t vecDivideConstantByVector (const float* src, const float* pC, float* dst, std::int32_t len)
{
    const __m128 c = _mm_set1_ps (*pC);
    const __m128 cNonZero = _mm_cmpneq_ps (c, _mm_setzero_ps());
    std::int32_t zeroSeen = 0;
    std::int32_t i = 0;
    if ((addr (src) | addr (dst)) % 4 != 0)
    {
        for (; len - i >= 4; i += 4)
            _mm_storeu_ps (dst + i, vecDivideZeroLanes (_mm_loadu_ps (src + i), c, cNonZero, zeroSeen));
    }
    else
    {
        if (addr (dst) % 8 == 4)
        {
            dividePadded (src, c, cNonZero, dst, 1, zeroSeen);
            i = 1;
        }
        if (addr (dst + i) % 16 == 8 && len - i >= 2)
        {
            dividePadded (src + i, c, cNonZero, dst + i, 2, zeroSeen);
            i += 2;
        }
        if (addr (dst + i) % 16 == 0)
        {
            for (; len - i >= 8; i += 8)
            {
                const __m128 d0 = _mm_loadu_ps (src + i), d1 = _mm_loadu_ps (src + i + 4);
                const __m128 zero = _mm_setzero_ps();
                if (_mm_movemask_ps (_mm_or_ps (_mm_cmpeq_ps (d0, zero), _mm_cmpeq_ps (d1, zero))) == 0)
                {
                    _mm_store_ps (dst + i, divideEstimate (d0, c, cNonZero));
                    _mm_store_ps (dst + i + 4, divideEstimate (d1, c, cNonZero));
                }
                else
                {
                    _mm_store_ps (dst + i, vecDivideZeroLanes (d0, c, cNonZero, zeroSeen));
                    _mm_store_ps (dst + i + 4, vecDivideZeroLanes (d1, c, cNonZero, zeroSeen));
                }
            }
        }
        if (len - i >= 4)
        {
            _mm_storeu_ps (dst + i, vecDivideZeroLanes (_mm_loadu_ps (src + i), c, cNonZero, zeroSeen));
            i += 4;
        }
    }
    if (len - i >= 2)
    {
        dividePadded (src + i, c, cNonZero, dst + i, 2, zeroSeen);
        i += 2;
    }
    if (len > i)
        dividePadded (src + i, c, cNonZero, dst + i, 1, zeroSeen);
    return zeroSeen;
}

std::int32_t vecDivideComplexFloat (const float* divisor, const float* dividend, float* dst, std::int32_t len)
{
    std::int32_t zeroBits = 0;
    std::int32_t i = 0;
    __m128 qLo, qHi;
    for (; len - i >= 4; i += 4)
    {
        const float* d = divisor + 2 * i;
        const float* n = dividend + 2 * i;
        zeroBits |= vecDivideComplexCore (_mm_loadu_ps (d), _mm_loadu_ps (d + 4), _mm_loadu_ps (n), _mm_loadu_ps (n + 4), qLo, qHi);
        _mm_storeu_ps (dst + 2 * i, qLo);
        _mm_storeu_ps (dst + 2 * i + 4, qHi);
    }
    if (len > i)
    {
        // The lanes beyond the data divide 2 + 2i by 2 + 2i, so they never count as zero.
        const std::int32_t parts = 2 * (len - i);
        alignas (16) float d[8] = { 2, 2, 2, 2, 2, 2, 2, 2 }, n[8] = { 2, 2, 2, 2, 2, 2, 2, 2 }, q[8];
        std::memcpy (d, divisor + 2 * i, sizeof (float) * parts);
        std::memcpy (n, dividend + 2 * i, sizeof (float) * parts);
        zeroBits |= vecDivideComplexCore (_mm_load_ps (d), _mm_load_ps (d + 4), _mm_load_ps (n), _mm_load_ps (n + 4), qLo, qHi);
        _mm_store_ps (q, qLo);
        _mm_store_ps (q + 4, qHi);
        std::memcpy (dst + 2 * i, q, sizeof (float) * parts);
    }
    return zeroBits;
}

std::int32_t vecDivideDouble (const double* divisor, const double* dividend, double* dst, std::int32_t len)
{
    std::int32_t zeroSeen = 0;
    std::int32_t i = 0;
    if (addr (dst) % 16 == 8)
    {
        st (dst, divideDoubleLane (ld (divisor), ld (dividend), zeroSeen));
        i = 1;
    }
    for (; len - i >= 8; i += 8)
    {
        if (divideDoubleFast8 (divisor + i, dividend + i, dst + i))
            continue;
        for (int k = 0; k < 8; ++k)
            st (dst + i + k, divideDoubleLane (ld (divisor + i + k), ld (dividend + i + k), zeroSeen));
    }
    for (; i < len; ++i)
        st (dst + i, divideDoubleLane (ld (divisor + i), ld (dividend + i), zeroSeen));
    return zeroSeen;
}

std::int32_t vecDivideComplexDouble (const double* divisor, const double* dividend, double* dst, std::int32_t len)
{
    std::int32_t zeroSeen = 0;
    std::int32_t i = 0;
    for (; len - i >= 2; i += 2)
        complexDoublePair (divisor + 2 * i, dividend + 2 * i, dst + 2 * i, zeroSeen);
    if (len > i)
        complexDoubleLane (divisor + 2 * i, dividend + 2 * i, dst + 2 * i, zeroSeen);
    return zeroSeen;
}
