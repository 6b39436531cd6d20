#include "dsp/primitives/sse/SqrtScaledKernels.h"

#include "dsp/primitives/detail/WideInt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

// The real kernels take the correctly rounded double root of the integer, scale it by 2^-sf
// (exact) and convert it in the current rounding mode. For inputs below 2^31 that is the exact
// result: the square of a half-integer is a quarter away from any integer (a whole integer
// once 4^sf, sf > 0, is multiplied in), so a root that is not a tie lies further from the
// nearest half-integer than a hundred thousand times the double's rounding error; a tie is a
// half-integer times a power of two, comes out exact, and the conversion sends it to the even
// neighbour. The estimate
// and integer correction a float path would need are not worth their branches here: the
// square-root instruction on doubles is exact on every processor maker's part.
// 64-bit inputs lose bits in the conversion; their candidate is settled with integers.

namespace cantorel_sse_any_sqrt_scaled
{
namespace
{
// Beyond these every result of every kernel here is 0 (above) or saturated (below), so the
// clamp keeps 2^-sf normal without changing a result.
inline std::int32_t clampScale (std::int32_t sf) { return std::min (std::max (sf, -40), 40); }

// Full steps straight from the arrays; the last partial step through padded copies that repeat
// the first element left.
template <typename S, typename D, int Step, typename F>
inline void runSteps (const S* src, D* dst, std::int32_t len, F step)
{
    std::int32_t i = 0;
    for (; len - i >= Step; i += Step)
        step (src + i, dst + i);
    if (len > i)
    {
        const auto count = static_cast<std::size_t> (len - i);
        S in[Step];
        D out[Step];
        std::memcpy (in, src + i, sizeof (S) * count);
        for (std::size_t k = count; k < static_cast<std::size_t> (Step); ++k)
            in[k] = in[k % count];
        step (in, out);
        std::memcpy (dst + i, out, sizeof (D) * count);
    }
}

// Four non-negative int32 lanes to their scaled roots, clamped to hi and rounded to int32.
inline __m128i scaledRoots4 (__m128i x, __m128d scale, __m128d hi)
{
    const __m128d lo = _mm_min_pd (_mm_mul_pd (_mm_sqrt_pd (_mm_cvtepi32_pd (x)), scale), hi);
    const __m128d up = _mm_min_pd (_mm_mul_pd (_mm_sqrt_pd (_mm_cvtepi32_pd (_mm_shuffle_epi32 (x, 0x0E))), scale), hi);
    return _mm_unpacklo_epi64 (_mm_cvtpd_epi32 (lo), _mm_cvtpd_epi32 (up));
}

struct Scale
{
    __m128d factor;
    __m128d hi;
};

// Eight int16; returns non-zero when one was negative.
inline std::int32_t sqrtInt16Step (const std::int16_t* src, std::int16_t* dst, const Scale& s)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
    const std::int32_t negative = _mm_movemask_epi8 (_mm_cmplt_epi16 (v, zero));
    const __m128i x = _mm_max_epi16 (v, zero);
    const __m128i lo = scaledRoots4 (_mm_unpacklo_epi16 (x, zero), s.factor, s.hi);
    const __m128i hi = scaledRoots4 (_mm_unpackhi_epi16 (x, zero), s.factor, s.hi);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst), _mm_packs_epi32 (lo, hi));
    return negative;
}

// Eight uint16; results up to 65535 are packed through a signed offset.
inline void sqrtUint16Step (const std::uint16_t* src, std::uint16_t* dst, const Scale& s)
{
    const __m128i zero = _mm_setzero_si128(), offset = _mm_set1_epi32 (32768);
    const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
    const __m128i lo = _mm_sub_epi32 (scaledRoots4 (_mm_unpacklo_epi16 (v, zero), s.factor, s.hi), offset);
    const __m128i hi = _mm_sub_epi32 (scaledRoots4 (_mm_unpackhi_epi16 (v, zero), s.factor, s.hi), offset);
    const __m128i r = _mm_xor_si128 (_mm_packs_epi32 (lo, hi), _mm_set1_epi16 (static_cast<short> (0x8000)));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst), r);
}

// Eight int32 to int16.
inline std::int32_t sqrtInt32Step (const std::int32_t* src, std::int16_t* dst, const Scale& s)
{
    const __m128i v0 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
    const __m128i v1 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 4));
    const __m128i n0 = _mm_srai_epi32 (v0, 31), n1 = _mm_srai_epi32 (v1, 31);
    const __m128i lo = scaledRoots4 (_mm_andnot_si128 (n0, v0), s.factor, s.hi);
    const __m128i hi = scaledRoots4 (_mm_andnot_si128 (n1, v1), s.factor, s.hi);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst), _mm_packs_epi32 (lo, hi));
    return _mm_movemask_epi8 (_mm_or_si128 (n0, n1));
}

// Sign of 4 x 4^-sf - (2r + 1)^2, that is of sqrt(x) 2^-sf - (r + 1/2), in integers
// (x < 2^63, r < 2^15, -15 < sf < 33: every term fits 128 bits).
inline int compareWithHalf (std::uint64_t x, std::int32_t r, std::int32_t sf)
{
    using cantorel_prim::UInt128;
    UInt128 lhs = UInt128 (x) << 2;
    UInt128 rhs = UInt128 (2 * static_cast<std::uint64_t> (r) + 1) * UInt128 (2 * static_cast<std::uint64_t> (r) + 1);
    if (sf >= 0)
        rhs <<= 2 * sf;
    else
        lhs <<= -2 * sf;
    return lhs > rhs ? 1 : lhs < rhs ? -1 : 0;
}

// One int64 (1 or more) whose double root v lies within 2^-32 of a half-integer: the candidate
// is at most one off; the integer test moves it onto the nearest value, a tie onto the even one.
inline std::int32_t settleInt64Lane (std::uint64_t x, std::int32_t sf, std::int32_t r)
{
    for (;;)
    {
        const int up = r < 32767 ? compareWithHalf (x, r, sf) : -1;
        if (up > 0 || (up == 0 && (r & 1) != 0))
        {
            ++r;
            continue;
        }
        const int down = r > 0 ? compareWithHalf (x, r - 1, sf) : 1;
        if (down < 0 || (down == 0 && (r & 1) != 0))
        {
            --r;
            continue;
        }
        return r;
    }
}

// Four int64 to int16; returns the inputs ORed, whose sign tells a negative one. The conversion
// and the root together are off by less than 2^-37 (v <= 32767, two roundings of 2^-53
// relative), so only a root within 2^-32 of a half-integer needs the integers; beyond the
// clamped scale factors no root comes that close.
inline std::int64_t sqrtInt64Step (const std::int64_t* src, std::int16_t* dst, const Scale& s, std::int32_t sf)
{
    std::int64_t x[4];
    std::memcpy (x, src, sizeof x);
    const std::int64_t any = x[0] | x[1] | x[2] | x[3];
    for (std::int64_t& v : x)
        v = std::max<std::int64_t> (v, 0);
    const __m128d d[2] = { _mm_set_pd (static_cast<double> (x[1]), static_cast<double> (x[0])), _mm_set_pd (static_cast<double> (x[3]), static_cast<double> (x[2])) };
    __m128i r[2];
    int near = 0;
    for (int h = 0; h < 2; ++h)
    {
        const __m128d v = _mm_min_pd (_mm_mul_pd (_mm_sqrt_pd (d[h]), s.factor), s.hi);
        r[h] = _mm_cvtpd_epi32 (v);
        const __m128d offset = _mm_sub_pd (v, _mm_cvtepi32_pd (r[h]));
        const __m128d halfway = _mm_cmpge_pd (_mm_max_pd (offset, _mm_sub_pd (_mm_setzero_pd(), offset)), _mm_set1_pd (0.5 - 0x1p-32));
        near |= _mm_movemask_pd (_mm_and_pd (halfway, _mm_cmplt_pd (v, s.hi))) << (2 * h);
    }
    __m128i all = _mm_unpacklo_epi64 (r[0], r[1]);
    if (near != 0)
    {
        alignas (16) std::int32_t lanes[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), all);
        for (int k = 0; k < 4; ++k)
            if ((near >> k) & 1)
                lanes[k] = settleInt64Lane (static_cast<std::uint64_t> (x[k]), sf, lanes[k]);
        all = _mm_load_si128 (reinterpret_cast<const __m128i*> (lanes));
    }
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (dst), _mm_packs_epi32 (all, all));
    return any;
}

inline __m128i signExtendRe (__m128i pairs) { return _mm_srai_epi32 (_mm_slli_epi32 (pairs, 16), 16); }
inline __m128i signExtendIm (__m128i pairs) { return _mm_srai_epi32 (pairs, 16); }
inline __m128i negateWhere (__m128i v, __m128i mask) { return _mm_sub_epi32 (_mm_xor_si128 (v, mask), mask); }
inline __m128d absPd (__m128d x) { return _mm_and_pd (x, _mm_castsi128_pd (_mm_set1_epi64x (0x7FFFFFFFFFFFFFFFll))); }
inline __m128d selectPd (__m128d a, __m128d b, __m128d mask) { return _mm_or_pd (_mm_andnot_pd (mask, a), _mm_and_pd (mask, b)); }

// Rounded roots of four non-negative int32 (all below 2^31).
inline __m128i roundedRoots4 (__m128i v)
{
    return _mm_unpacklo_epi64 (_mm_cvtpd_epi32 (_mm_sqrt_pd (_mm_cvtepi32_pd (v))),
                               _mm_cvtpd_epi32 (_mm_sqrt_pd (_mm_cvtepi32_pd (_mm_shuffle_epi32 (v, 0x0E)))));
}

// (re, im) int32 lanes to interleaved int16 pairs, saturated.
inline __m128i interleave16 (__m128i re, __m128i im)
{
    return _mm_packs_epi32 (_mm_unpacklo_epi32 (re, im), _mm_unpackhi_epi32 (re, im));
}

// Four complex int16 in integers. The exact squared magnitude of -32768 - 32768i wraps to
// -2^31 and stands for 2^31 - 1.
inline void vecSqrtComplexInt16Core_sse2 (const std::uint32_t* src, std::uint32_t* dst)
{
    const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
    const __m128i one = _mm_set1_epi32 (1);
    __m128i q = _mm_madd_epi16 (v, v);
    const __m128i wrapped = _mm_cmpeq_epi32 (q, _mm_set1_epi32 (INT32_MIN));
    q = _mm_xor_si128 (q, wrapped);  // -2^31 ^ ~0 = 2^31 - 1
    const __m128i m = roundedRoots4 (q);
    const __m128i x = signExtendRe (v), y = signExtendIm (v);
    __m128i p = _mm_add_epi32 (m, x), n = _mm_sub_epi32 (m, x);
    p = _mm_add_epi32 (_mm_srai_epi32 (p, 1), _mm_and_si128 (p, one));
    n = _mm_add_epi32 (_mm_srai_epi32 (n, 1), _mm_and_si128 (n, one));
    const __m128i re = roundedRoots4 (p);
    const __m128i im = negateWhere (roundedRoots4 (n), _mm_srai_epi32 (y, 31));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst), interleave16 (re, im));
}

// Halves of a four-element step in double: x, y, |z| of two elements.
struct ComplexHalf
{
    __m128d x, y, magnitude;
};

inline ComplexHalf complexHalf (__m128i v, int h)
{
    const __m128i part = h == 0 ? v : _mm_shuffle_epi32 (v, 0x0E);
    const __m128i q = _mm_madd_epi16 (part, part);
    // The one wrapped sum, -2^31, is 2^31 by its absolute value.
    return { _mm_cvtepi32_pd (signExtendRe (part)), _mm_cvtepi32_pd (signExtendIm (part)), _mm_sqrt_pd (absPd (_mm_cvtepi32_pd (q))) };
}

inline __m128i clampAndRound (__m128d v, double lo, double hi) { return _mm_cvtpd_epi32 (_mm_min_pd (_mm_max_pd (v, _mm_set1_pd (lo)), _mm_set1_pd (hi))); }

// Four complex int16: sqrt((|z| + x) f) and sqrt((|z| - x) f). Parts are clamped to 16 bits
// before the conversion so that values beyond the 32-bit range saturate too.
inline void vecSqrtComplexInt16ScaledCore_sse2 (const std::uint32_t* src, std::uint32_t* dst, __m128d f)
{
    const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
    __m128i re[2], im[2];
    for (int h = 0; h < 2; ++h)
    {
        const ComplexHalf c = complexHalf (v, h);
        const __m128d r = _mm_sqrt_pd (_mm_mul_pd (_mm_add_pd (c.magnitude, c.x), f));
        __m128d i = _mm_sqrt_pd (_mm_mul_pd (_mm_sub_pd (c.magnitude, c.x), f));
        i = _mm_xor_pd (i, _mm_and_pd (_mm_cmplt_pd (c.y, _mm_setzero_pd()), _mm_set1_pd (-0.0)));
        re[h] = clampAndRound (r, -32768.0, 32767.0);
        im[h] = clampAndRound (i, -32768.0, 32767.0);
    }
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst), interleave16 (_mm_unpacklo_epi64 (re[0], re[1]), _mm_unpacklo_epi64 (im[0], im[1])));
}

// Four complex int16: the larger part sqrt((|z| + |x|) f), the smaller |y| f over it (over f
// when the larger is 0, which happens only for 0 + 0i).
inline void vecSqrtComplexInt16ScaledClampCore_sse2 (const std::uint32_t* src, std::uint32_t* dst, __m128d f)
{
    const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
    const __m128d zero = _mm_setzero_pd();
    __m128i re[2], im[2];
    for (int h = 0; h < 2; ++h)
    {
        const ComplexHalf c = complexHalf (v, h);
        const __m128d w = _mm_sqrt_pd (_mm_mul_pd (_mm_add_pd (c.magnitude, absPd (c.x)), f));
        const __m128d u = _mm_div_pd (_mm_mul_pd (absPd (c.y), f), selectPd (w, f, _mm_cmpeq_pd (w, zero)));
        const __m128d swap = _mm_cmplt_pd (c.x, zero);
        const __m128d r = selectPd (w, u, swap);
        __m128d i = selectPd (u, w, swap);
        i = _mm_xor_pd (i, _mm_and_pd (_mm_cmplt_pd (c.y, zero), _mm_set1_pd (-0.0)));
        re[h] = clampAndRound (r, -2147483648.0, 2147483647.0);
        im[h] = clampAndRound (i, -2147483648.0, 2147483647.0);
    }
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst), interleave16 (_mm_unpacklo_epi64 (re[0], re[1]), _mm_unpacklo_epi64 (im[0], im[1])));
}

inline __m128d complexFactor (std::int32_t sf) { return _mm_set1_pd (std::ldexp (1.0, -1 - 2 * clampScale (sf))); }

} // namespace
} // namespace cantorel_sse_any_sqrt_scaled

using namespace cantorel_sse_any_sqrt_scaled;

std::int32_t vecSqrtScaledInt16 (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf)
{
    const Scale s { _mm_set1_pd (std::ldexp (1.0, -clampScale (sf))), _mm_set1_pd (32767.0) };
    std::int32_t negative = 0;
    runSteps<std::int16_t, std::int16_t, 8> (src, dst, len, [&] (const std::int16_t* a, std::int16_t* d) { negative |= sqrtInt16Step (a, d, s); });
    return negative != 0 ? 1 : 0;
}

void vecSqrtScaledUint16 (const std::uint16_t* src, std::uint16_t* dst, std::int32_t len, std::int32_t sf)
{
    const Scale s { _mm_set1_pd (std::ldexp (1.0, -clampScale (sf))), _mm_set1_pd (65535.0) };
    runSteps<std::uint16_t, std::uint16_t, 8> (src, dst, len, [&] (const std::uint16_t* a, std::uint16_t* d) { sqrtUint16Step (a, d, s); });
}

std::int32_t vecSqrtScaledInt32ToInt16 (const std::int32_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf)
{
    const Scale s { _mm_set1_pd (std::ldexp (1.0, -clampScale (sf))), _mm_set1_pd (32767.0) };
    std::int32_t negative = 0;
    runSteps<std::int32_t, std::int16_t, 8> (src, dst, len, [&] (const std::int32_t* a, std::int16_t* d) { negative |= sqrtInt32Step (a, d, s); });
    return negative != 0 ? 1 : 0;
}

std::int32_t vecSqrtScaledInt64ToInt16 (const std::int64_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf)
{
    const Scale s { _mm_set1_pd (std::ldexp (1.0, -clampScale (sf))), _mm_set1_pd (32767.0) };
    std::int64_t any = 0;
    runSteps<std::int64_t, std::int16_t, 4> (src, dst, len, [&] (const std::int64_t* a, std::int16_t* d) { any |= sqrtInt64Step (a, d, s, sf); });
    return any < 0 ? 1 : 0;
}

void vecSqrtComplexInt16 (const std::int16_t* src, std::int16_t* dst, std::int32_t len)
{
    runSteps<std::uint32_t, std::uint32_t, 4> (reinterpret_cast<const std::uint32_t*> (src), reinterpret_cast<std::uint32_t*> (dst), len,
                                               [] (const std::uint32_t* a, std::uint32_t* d) { vecSqrtComplexInt16Core_sse2 (a, d); });
}

void vecSqrtScaledComplexInt16 (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf)
{
    const __m128d f = complexFactor (sf);
    runSteps<std::uint32_t, std::uint32_t, 4> (reinterpret_cast<const std::uint32_t*> (src), reinterpret_cast<std::uint32_t*> (dst), len,
                                               [f] (const std::uint32_t* a, std::uint32_t* d) { vecSqrtComplexInt16ScaledCore_sse2 (a, d, f); });
}

void vecSqrtScaledComplexInt16ByDivision (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf)
{
    const __m128d f = complexFactor (sf);
    runSteps<std::uint32_t, std::uint32_t, 4> (reinterpret_cast<const std::uint32_t*> (src), reinterpret_cast<std::uint32_t*> (dst), len,
                                               [f] (const std::uint32_t* a, std::uint32_t* d) { vecSqrtComplexInt16ScaledClampCore_sse2 (a, d, f); });
}
