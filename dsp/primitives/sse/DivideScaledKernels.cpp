#include "dsp/primitives/sse/DivideScaledKernels.h"

#include "dsp/primitives/detail/WideInt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

// Every quotient is formed in double precision as (n * 2^-sf) / d: the scaling is exact, so one
// rounding stands between the double and the exact rational quotient. For 16-bit and 8-bit
// operands (and complex int16 numerators against their squared magnitudes) that rounding can
// never move a quotient across a half-integer or onto one: the distance of a non-tie quotient
// from the nearest half-integer is at least 1 / (2 |d| 2^max(sf, 0)), far more than the double's
// error in every range that does not saturate. The conversion then rounds in the current mode.
// Only int32 by int32 with large negative sf can have dividends wide enough for the rounding to
// matter; those lanes are settled with 128-bit integers.

namespace cantorel_sse_any_divide_scaled
{
namespace
{
template <typename T> inline T ld (const T* p)
{
    T v;
    std::memcpy (&v, p, sizeof v);
    return v;
}
template <typename T> inline void st (T* p, T v) { std::memcpy (p, &v, sizeof v); }

// Beyond these scale factors every non-zero quotient saturates (below) or rounds to 0 without
// a tie (above), for every operand size here; clamping keeps 2^-sf and n * 2^-sf finite and
// normal.
inline double scaleFor (std::int32_t sf) { return std::ldexp (1.0, -std::min (std::max (sf, -128), 256)); }

// A zero divisor is replaced by this, so that the quotient of a non-zero dividend is huge and
// saturates with the dividend's sign, and a zero dividend gives 0.
constexpr double kZeroDivisorStandIn = 0x1p-1000;

struct Bounds
{
    __m128d lo, hi, scale;
};

inline Bounds bounds (double lo, double hi, std::int32_t sf) { return { _mm_set1_pd (lo), _mm_set1_pd (hi), _mm_set1_pd (scaleFor (sf)) }; }

// Two quotients (n * 2^-sf) / d, clamped and converted to int32 in the low half.
inline __m128i quotient2 (__m128d n, __m128d d, const Bounds& b)
{
    const __m128d zero = _mm_cmpeq_pd (d, _mm_setzero_pd());
    d = _mm_or_pd (_mm_andnot_pd (zero, d), _mm_and_pd (zero, _mm_set1_pd (kZeroDivisorStandIn)));
    __m128d v = _mm_div_pd (_mm_mul_pd (n, b.scale), d);
    v = _mm_min_pd (_mm_max_pd (v, b.lo), b.hi);
    return _mm_cvtpd_epi32 (v);
}

// Four quotients of int32 lanes, as four int32.
inline __m128i quotient4 (__m128i n, __m128i d, const Bounds& b)
{
    const __m128i lo = quotient2 (_mm_cvtepi32_pd (n), _mm_cvtepi32_pd (d), b);
    const __m128i hi = quotient2 (_mm_cvtepi32_pd (_mm_shuffle_epi32 (n, 0x0E)), _mm_cvtepi32_pd (_mm_shuffle_epi32 (d, 0x0E)), b);
    return _mm_unpacklo_epi64 (lo, hi);
}

inline __m128i signExtendLo16 (__m128i x) { return _mm_srai_epi32 (_mm_unpacklo_epi16 (x, x), 16); }
inline __m128i signExtendHi16 (__m128i x) { return _mm_srai_epi32 (_mm_unpackhi_epi16 (x, x), 16); }

inline int zeroBits32 (__m128i d) { return _mm_movemask_epi8 (_mm_cmpeq_epi32 (d, _mm_setzero_si128())); }

// Rounds num / den (den > 0) to an integer in the current rounding mode and saturates it.
inline std::int64_t roundExact (cantorel_prim::Int128 num, cantorel_prim::Int128 den, std::int64_t lo, std::int64_t hi)
{
    cantorel_prim::Int128 q = num / den, r = num % den;
    if (r < 0)
    {
        q -= 1;
        r += den;
    }
    // q = floor, 0 <= r < den.
    switch (_MM_GET_ROUNDING_MODE())
    {
        case _MM_ROUND_DOWN: break;
        case _MM_ROUND_UP: q += r != 0 ? 1 : 0; break;
        case _MM_ROUND_TOWARD_ZERO: q += (r != 0 && q < 0) ? 1 : 0; break;
        default:
            if (2 * r > den || (2 * r == den && (q & 1) != 0))
                q += 1;
            break;
    }
    return static_cast<std::int64_t> (std::min<cantorel_prim::Int128> (std::max<cantorel_prim::Int128> (q, lo), hi));
}

// One int32 quotient by integers: n * 2^-sf / d with d non-zero and sf above -64.
inline std::int32_t int32Exact (std::int32_t d, std::int32_t n, std::int32_t sf)
{
    cantorel_prim::Int128 num = n, den = d;
    if (sf <= 0)
        num *= static_cast<cantorel_prim::Int128> (1) << -sf;
    else
        den *= static_cast<cantorel_prim::Int128> (1) << std::min (sf, 100);
    if (den < 0)
    {
        num = -num;
        den = -den;
    }
    return static_cast<std::int32_t> (roundExact (num, den, INT32_MIN, INT32_MAX));
}

// Steps over two arrays (divisors, dividends); fewer than a step's elements go through the
// step as padded copies, whose divisor pads are 1 so that they never count as zero.
template <typename D, typename N, typename Q, int Step, typename F>
inline std::int32_t runPair (const D* d, const N* n, Q* dst, std::int32_t len, F step)
{
    std::int32_t z = 0, i = 0;
    for (; len - i >= Step; i += Step)
        z |= step (d + i, n + i, dst + i);
    if (len > i)
    {
        const auto count = static_cast<std::size_t> (len - i);
        D dl[Step];
        N nl[Step] = {};
        Q ql[Step];
        std::fill (dl, dl + Step, D (1));
        std::memcpy (dl, d + i, sizeof (D) * count);
        std::memcpy (nl, n + i, sizeof (N) * count);
        z |= step (dl, nl, ql);
        std::memcpy (dst + i, ql, sizeof (Q) * count);
    }
    return z;
}

// Steps over one array, padded with pad.
template <typename S, typename Q, int Step, typename F>
inline std::int32_t runSingle (const S* src, Q* dst, std::int32_t len, S pad, F step)
{
    std::int32_t z = 0, i = 0;
    for (; len - i >= Step; i += Step)
        z |= step (src + i, dst + i);
    if (len > i)
    {
        const auto count = static_cast<std::size_t> (len - i);
        S sl[Step];
        Q ql[Step];
        std::fill (sl, sl + Step, pad);
        std::memcpy (sl, src + i, sizeof (S) * count);
        z |= step (sl, ql);
        std::memcpy (dst + i, ql, sizeof (Q) * count);
    }
    return z;
}

// ---- Steps -------------------------------------------------------------------------------

// Eight int16 quotients.
inline std::int32_t int16Step (const std::int16_t* d, const std::int16_t* n, std::int16_t* q, const Bounds& b)
{
    const __m128i dv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (d));
    const __m128i nv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (n));
    const __m128i lo = quotient4 (signExtendLo16 (nv), signExtendLo16 (dv), b);
    const __m128i hi = quotient4 (signExtendHi16 (nv), signExtendHi16 (dv), b);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (q), _mm_packs_epi32 (lo, hi));
    return _mm_movemask_epi8 (_mm_cmpeq_epi16 (dv, _mm_setzero_si128()));
}

// Four int32 dividends over int16 divisors.
inline std::int32_t int32ByInt16Step (const std::int16_t* d, const std::int32_t* n, std::int16_t* q, const Bounds& b)
{
    const __m128i dv = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (d));
    const __m128i nv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (n));
    const __m128i d32 = signExtendLo16 (dv);
    const __m128i r = quotient4 (nv, d32, b);
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (q), _mm_packs_epi32 (r, r));
    return zeroBits32 (d32);
}

// Four int32 quotients. Lanes whose scaled dividend reaches 2^52 while the quotient stays in
// range are settled by integers.
inline std::int32_t int32Step (const std::int32_t* d, const std::int32_t* n, std::int32_t* q, const Bounds& b, std::int32_t sf)
{
    const __m128i dv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (d));
    const __m128i nv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (n));
    __m128i r = quotient4 (nv, dv, b);
    if (sf < -20 && sf > -64)
    {
        alignas (16) std::int32_t rl[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (rl), r);
        for (int k = 0; k < 4; ++k)
        {
            const std::int32_t dk = ld (d + k), nk = ld (n + k);
            if (dk == 0)
                continue;
            const double wide = std::ldexp (std::fabs (static_cast<double> (nk)), -sf);
            const double v = wide / std::fabs (static_cast<double> (dk));
            if (wide >= 0x1p52 && v < 0x1p31 + 1.0)
                rl[k] = int32Exact (dk, nk, sf);
        }
        r = _mm_load_si128 (reinterpret_cast<const __m128i*> (rl));
    }
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (q), r);
    return zeroBits32 (dv);
}

// Sixteen uint8 quotients, widened by unpacking with zeros.
inline std::int32_t uint8Step (const std::uint8_t* d, const std::uint8_t* n, std::uint8_t* q, const Bounds& b)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i dv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (d));
    const __m128i nv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (n));
    const __m128i d16[2] = { _mm_unpacklo_epi8 (dv, zero), _mm_unpackhi_epi8 (dv, zero) };
    const __m128i n16[2] = { _mm_unpacklo_epi8 (nv, zero), _mm_unpackhi_epi8 (nv, zero) };
    __m128i w[2];
    for (int h = 0; h < 2; ++h)
    {
        const __m128i lo = quotient4 (_mm_unpacklo_epi16 (n16[h], zero), _mm_unpacklo_epi16 (d16[h], zero), b);
        const __m128i hi = quotient4 (_mm_unpackhi_epi16 (n16[h], zero), _mm_unpackhi_epi16 (d16[h], zero), b);
        w[h] = _mm_packs_epi32 (lo, hi);
    }
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (q), _mm_packus_epi16 (w[0], w[1]));
    return _mm_movemask_epi8 (_mm_cmpeq_epi8 (dv, zero));
}

// Two complex int16 quotients from their divisors and dividends as (re, im, re, im) int32. The
// products and sums are exact in double; a divisor 0 + 0i gives 0 + 0i.
inline __m128i complexInt16Pair (__m128i d32, __m128i n32, const Bounds& b, int& zeroBits)
{
    // (re0, re1, im0, im1)
    const __m128i dSplit = _mm_shuffle_epi32 (d32, _MM_SHUFFLE (3, 1, 2, 0));
    const __m128i nSplit = _mm_shuffle_epi32 (n32, _MM_SHUFFLE (3, 1, 2, 0));
    const __m128d dr = _mm_cvtepi32_pd (dSplit), di = _mm_cvtepi32_pd (_mm_shuffle_epi32 (dSplit, 0x0E));
    const __m128d nr = _mm_cvtepi32_pd (nSplit), ni = _mm_cvtepi32_pd (_mm_shuffle_epi32 (nSplit, 0x0E));
    __m128d m = _mm_add_pd (_mm_mul_pd (dr, dr), _mm_mul_pd (di, di));
    const __m128d re = _mm_mul_pd (_mm_add_pd (_mm_mul_pd (nr, dr), _mm_mul_pd (ni, di)), b.scale);
    const __m128d im = _mm_mul_pd (_mm_sub_pd (_mm_mul_pd (ni, dr), _mm_mul_pd (nr, di)), b.scale);
    const __m128d zero = _mm_cmpeq_pd (m, _mm_setzero_pd());
    zeroBits |= _mm_movemask_pd (zero);
    m = _mm_or_pd (m, _mm_and_pd (zero, _mm_set1_pd (1.0)));
    const __m128d qr = _mm_andnot_pd (zero, _mm_min_pd (_mm_max_pd (_mm_div_pd (re, m), b.lo), b.hi));
    const __m128d qi = _mm_andnot_pd (zero, _mm_min_pd (_mm_max_pd (_mm_div_pd (im, m), b.lo), b.hi));
    return _mm_unpacklo_epi32 (_mm_cvtpd_epi32 (qr), _mm_cvtpd_epi32 (qi));
}

// Four complex int16 quotients (pairs of int16 in 32-bit words).
inline std::int32_t complexInt16Step (const std::uint32_t* d, const std::uint32_t* n, std::uint32_t* q, const Bounds& b)
{
    const __m128i dv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (d));
    const __m128i nv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (n));
    int zeroBits = 0;
    const __m128i lo = complexInt16Pair (signExtendLo16 (dv), signExtendLo16 (nv), b, zeroBits);
    const __m128i hi = complexInt16Pair (signExtendHi16 (dv), signExtendHi16 (nv), b, zeroBits);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (q), _mm_packs_epi32 (lo, hi));
    return zeroBits;
}

// Eight uint16 quotients c / d; a zero divisor gives 65535.
inline std::int32_t uint16ConstantStep (const std::uint16_t* d, const std::uint16_t* nC, std::uint16_t* q, const Bounds& b)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i dv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (d));
    const __m128i c = _mm_set1_epi32 (ld (nC));
    // Offset by 32768 so that the signed pack holds the full unsigned range.
    const __m128i bias = _mm_set1_epi32 (32768);
    const __m128i lo = _mm_sub_epi32 (quotient4 (c, _mm_unpacklo_epi16 (dv, zero), b), bias);
    const __m128i hi = _mm_sub_epi32 (quotient4 (c, _mm_unpackhi_epi16 (dv, zero), b), bias);
    const __m128i zeroLanes = _mm_cmpeq_epi16 (dv, zero);
    const __m128i r = _mm_xor_si128 (_mm_packs_epi32 (lo, hi), _mm_set1_epi16 (static_cast<short> (0x8000)));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (q), _mm_or_si128 (r, zeroLanes));
    return _mm_movemask_epi8 (zeroLanes);
}

// The constant of a by-constant kernel as a divisor array of one step's length.
template <typename T, int Step>
struct Repeated
{
    T v[Step];
    explicit Repeated (T c) { std::fill (v, v + Step, c); }
};

} // namespace
} // namespace cantorel_sse_any_divide_scaled

using namespace cantorel_sse_any_divide_scaled;

std::int32_t vecDivideScaledInt16 (const std::int16_t* divisor, const std::int16_t* dividend, std::int16_t* dst, std::int32_t len, std::int32_t sf)
{
    const Bounds b = bounds (-32768.0, 32767.0, sf);
    return runPair<std::int16_t, std::int16_t, std::int16_t, 8> (divisor, dividend, dst, len,
        [&b] (const std::int16_t* d, const std::int16_t* n, std::int16_t* q) { return int16Step (d, n, q, b); }) != 0;
}

std::int32_t vecDivideScaledComplexInt16 (const std::int16_t* divisor, const std::int16_t* dividend, std::int16_t* dst, std::int32_t len, std::int32_t sf)
{
    const Bounds b = bounds (-32768.0, 32767.0, sf);
    return runPair<std::uint32_t, std::uint32_t, std::uint32_t, 4> (reinterpret_cast<const std::uint32_t*> (divisor), reinterpret_cast<const std::uint32_t*> (dividend),
                                                                  reinterpret_cast<std::uint32_t*> (dst), len,
        [&b] (const std::uint32_t* d, const std::uint32_t* n, std::uint32_t* q) { return complexInt16Step (d, n, q, b); }) != 0;
}

std::int32_t vecDivideScaledInt32ByInt16 (const std::int16_t* divisor, const std::int32_t* dividend, std::int16_t* dst, std::int32_t len, std::int32_t sf)
{
    const Bounds b = bounds (-32768.0, 32767.0, sf);
    return runPair<std::int16_t, std::int32_t, std::int16_t, 4> (divisor, dividend, dst, len,
        [&b] (const std::int16_t* d, const std::int32_t* n, std::int16_t* q) { return int32ByInt16Step (d, n, q, b); }) != 0;
}

std::int32_t vecDivideScaledInt32 (const std::int32_t* divisor, const std::int32_t* dividend, std::int32_t* dst, std::int32_t len, std::int32_t sf)
{
    const Bounds b = bounds (-2147483648.0, 2147483647.0, sf);
    return runPair<std::int32_t, std::int32_t, std::int32_t, 4> (divisor, dividend, dst, len,
        [&b, sf] (const std::int32_t* d, const std::int32_t* n, std::int32_t* q) { return int32Step (d, n, q, b, sf); }) != 0;
}

std::int32_t vecDivideScaledUint8 (const std::uint8_t* divisor, const std::uint8_t* dividend, std::uint8_t* dst, std::int32_t len, std::int32_t sf)
{
    const Bounds b = bounds (0.0, 255.0, sf);
    return runPair<std::uint8_t, std::uint8_t, std::uint8_t, 16> (divisor, dividend, dst, len,
        [&b] (const std::uint8_t* d, const std::uint8_t* n, std::uint8_t* q) { return uint8Step (d, n, q, b); }) != 0;
}

void vecDivideConstantScaledInt16 (const std::int16_t* src, std::int16_t c, std::int16_t* dst, std::int32_t len, std::int32_t sf)
{
    const Bounds b = bounds (-32768.0, 32767.0, sf);
    const Repeated<std::int16_t, 8> divisor (c);
    runSingle<std::int16_t, std::int16_t, 8> (src, dst, len, 0,
        [&b, &divisor] (const std::int16_t* n, std::int16_t* q) { return int16Step (divisor.v, n, q, b); });
}

void vecDivideConstantScaledComplexInt16 (const std::int16_t* src, std::uint32_t c, std::int16_t* dst, std::int32_t len, std::int32_t sf)
{
    const Bounds b = bounds (-32768.0, 32767.0, sf);
    const Repeated<std::uint32_t, 4> divisor (c);
    runSingle<std::uint32_t, std::uint32_t, 4> (reinterpret_cast<const std::uint32_t*> (src), reinterpret_cast<std::uint32_t*> (dst), len, 0u,
        [&b, &divisor] (const std::uint32_t* n, std::uint32_t* q) { return complexInt16Step (divisor.v, n, q, b); });
}

void vecDivideConstantScaledUint8 (const std::uint8_t* src, std::uint8_t c, std::uint8_t* dst, std::int32_t len, std::int32_t sf)
{
    const Bounds b = bounds (0.0, 255.0, sf);
    const Repeated<std::uint8_t, 16> divisor (c);
    runSingle<std::uint8_t, std::uint8_t, 16> (src, dst, len, 0,
        [&b, &divisor] (const std::uint8_t* n, std::uint8_t* q) { return uint8Step (divisor.v, n, q, b); });
}

std::int32_t vecDivideConstantByVectorUint16 (const std::uint16_t* src, std::uint16_t c, std::uint16_t* dst, std::int32_t len)
{
    const Bounds b = bounds (0.0, 65535.0, 0);
    return runSingle<std::uint16_t, std::uint16_t, 8> (src, dst, len, 1,
        [&b, c] (const std::uint16_t* d, std::uint16_t* q) { return uint16ConstantStep (d, &c, q, b); }) != 0;
}
