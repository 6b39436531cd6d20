/*
 * Computes sine and cosine of each float, eight at a time. A block whose lanes all have |x| <=
 * 10000 goes through fastBlock; NaN lanes count as small because the compare is ordered. fastBlock
 * rounds x times kInvPiBits to k, reduces in double, evaluates one odd polynomial for both results
 * and flips signs by the parity of k. Other blocks take the large-argument path lane by lane: a
 * 96-bit window table reduces x to turns, and a 256-entry table is combined with short
 * polynomials. Infinities yield a domain NaN, raise a flag through primMathErrorHook_avx and set
 * the status to the last such code.
 */
#include "dsp/primitives/VectorSinCos.h"
#include "dsp/primitives/avx/SinCosKernels_avx.h"

#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace cantorel_avx
{
namespace
{
float fromBits (std::uint32_t u)
{
    float f;
    std::memcpy (&f, &u, sizeof f);
    return f;
}

std::uint32_t toBits (float f)
{
    std::uint32_t u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}

constexpr float kFastLimit = 10000.0f;
constexpr std::uint32_t kInvPiBits = 0x3EA2F983u;
constexpr float kRoundShift = 12582912.0f;  // 1.5 * 2^23
constexpr double kPiHigh = 3.1415926535846666;  // the leading 35 bits of pi
constexpr double kPiLow = 5.126688303189038e-12;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kS1 = -0.1666665955042783;
constexpr double kS2 = 0.00833306624608569;
constexpr double kS3 = -0.00019809602902257352;
constexpr double kS4 = 2.605780638722852e-06;
constexpr std::uint32_t kDomainNaNBits = 0xFFC00000u;

// u + u*u^2*(S1 + u^2*(S2 + u^2*(S3 + u^2*S4))) on [-pi/2, pi/2].
__m256d oddPolynomial (__m256d u)
{
    const __m256d u2 = _mm256_mul_pd (u, u);
    __m256d p = _mm256_add_pd (_mm256_mul_pd (u2, _mm256_set1_pd (kS4)), _mm256_set1_pd (kS3));
    p = _mm256_add_pd (_mm256_mul_pd (u2, p), _mm256_set1_pd (kS2));
    p = _mm256_add_pd (_mm256_mul_pd (u2, p), _mm256_set1_pd (kS1));
    return _mm256_add_pd (u, _mm256_mul_pd (_mm256_mul_pd (u, u2), p));
}

// Four lanes in double: x - k*pi, then sine and cosine of the remainder.
void fastHalf (__m128 x, __m128 k, __m128& s, __m128& c)
{
    const __m256d kd = _mm256_cvtps_pd (k);
    // kPiHigh has 35 bits, so k times it is exact in double for k below 2^18. The low part then
    // restores the rest of pi.
    const __m256d r = _mm256_sub_pd (_mm256_sub_pd (_mm256_cvtps_pd (x), _mm256_mul_pd (kd, _mm256_set1_pd (kPiHigh))),
                                     _mm256_mul_pd (kd, _mm256_set1_pd (kPiLow)));
    const __m256d sign = _mm256_and_pd (r, _mm256_set1_pd (-0.0));
    const __m256d shifted = _mm256_sub_pd (r, _mm256_or_pd (_mm256_set1_pd (kHalfPi), sign));
    // cos r = -P(r - pi/2) for r >= +0, P(r + pi/2) for r <= -0.
    const __m256d cr = _mm256_xor_pd (oddPolynomial (shifted), _mm256_xor_pd (sign, _mm256_set1_pd (-0.0)));
    s = _mm256_cvtpd_ps (oddPolynomial (r));
    c = _mm256_cvtpd_ps (cr);
}

void fastBlock (__m256 x, __m256& s, __m256& c)
{
    const __m256 t = _mm256_mul_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 (static_cast<int> (kInvPiBits))));
    // Adding 1.5 * 2^23 leaves no fraction bits, so n - kRoundShift is t rounded to the nearest
    // integer while |t| stays below 2^22.
    const __m256 n = _mm256_add_ps (t, _mm256_set1_ps (kRoundShift));
    const __m256 k = _mm256_sub_ps (n, _mm256_set1_ps (kRoundShift));
    // The lowest significand bit of n is the parity of k; moved to the sign bit it flips both.
    const __m128i nLo = _mm_castps_si128 (_mm256_castps256_ps128 (n));
    const __m128i nHi = _mm_castps_si128 (_mm256_extractf128_ps (n, 1));
    // Example: k = 3 leaves n's lowest significand bit set, so flip holds the sign bit and both
    // results are negated, since sin(x) = -sin(x - 3 pi).
    const __m256 flip = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_castsi128_ps (_mm_slli_epi32 (nLo, 31))),
                                              _mm_castsi128_ps (_mm_slli_epi32 (nHi, 31)), 1);
    __m128 sLo, cLo, sHi, cHi;
    fastHalf (_mm256_castps256_ps128 (x), _mm256_castps256_ps128 (k), sLo, cLo);
    fastHalf (_mm256_extractf128_ps (x, 1), _mm256_extractf128_ps (k, 1), sHi, cHi);
    s = _mm256_xor_ps (_mm256_insertf128_ps (_mm256_castps128_ps256 (sLo), sHi, 1), flip);
    c = _mm256_xor_ps (_mm256_insertf128_ps (_mm256_castps128_ps256 (cLo), cHi, 1), flip);
}

bool anyLarge (__m256 x)
{
    // Clearing the sign bit gives |x|. The ordered compare is false for NaN, so only infinities
    // and magnitudes above kFastLimit count.
    const __m256 magnitude = _mm256_and_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7FFFFFFF)));
    return _mm256_movemask_ps (_mm256_cmp_ps (magnitude, _mm256_set1_ps (kFastLimit), _CMP_GT_OQ)) != 0;
}

// x / (2 pi) to 64 fraction bits from the 96-bit window of the exponent: H (upper) and L.
void reduceTurns (std::uint32_t bits, std::uint32_t& hi, std::uint32_t& lo)
{
    const std::uint32_t e = (bits >> 23) & 0xFFu;
    const std::uint32_t m = (bits & 0x7FFFFFu) | 0x800000u;
    // The window row is chosen by the biased exponent; this path receives only finite x, so e is
    // at most 254.
    const std::uint32_t* w = kPrimInvTwoPiWindows[e];
    // Six 16-bit limbs of the window, lowest first from w[2], and two limbs of the 24-bit
    // significand. The product of limbs i and j has weight 16 (i + j).
    const std::uint64_t wl[6] = { w[2] & 0xFFFFu, w[2] >> 16, w[1] & 0xFFFFu, w[1] >> 16, w[0] & 0xFFFFu, w[0] >> 16 };
    const std::uint64_t ml[2] = { m & 0xFFFFu, m >> 16 };
    // Limb products at bit 16 give only their upper halves; bit 0 is left out; bit 96 and up
    // is the integer part and drops out modulo 2^64 (of the sum taken from bit 32).
    std::uint64_t sum = ((ml[0] * wl[1]) >> 16) + ((ml[1] * wl[0]) >> 16);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 6; ++j)
            if (i + j >= 2 && i + j <= 5)
                sum += (ml[i] * wl[j]) << (16 * (i + j) - 32);
    hi = static_cast<std::uint32_t> (sum >> 32);
    lo = static_cast<std::uint32_t> (sum);
}

float entrySum (const float* entry, float r, float rerr, float sr, float cr)
{
    // Each entry holds cos and sin of a table angle A, each split into a low and a high part. The
    // result is sin A (1 + cr) + cos A (r + sr) + rerr (cos A - r sin A). e1 and e2 recover the
    // rounding errors of the two leading additions.
    const float cosLo = entry[0], sinHi = entry[1], sinLo = entry[2], cosHi = entry[3];
    const float cosA = cosLo + cosHi;
    const float p1 = r * cosHi;
    const float h1 = sinHi + p1;
    const float e1 = (sinHi - h1) + p1;
    const float p0 = cosLo * r;
    const float h = p0 + h1;
    const float e2 = (h1 - h) + p0;
    const float lo = cr * sinHi + (rerr * (cosA - r * sinHi) + sinLo);
    return h + ((lo + sr * cosA) + (e2 + e1));
}

// Results and math-error code of an element whose exponent field is 255.
std::int32_t nonFinite (float x, float& s, float& c)
{
    // A zero significand with exponent 255 is an infinity, and both results become the domain NaN.
    // Anything else with that exponent is a NaN, and x · x passes a NaN on with code 0.
    if ((toBits (x) & 0x7FFFFFu) == 0)
    {
        s = c = fromBits (kDomainNaNBits);
        return kPrimMathErrDomain;
    }
    s = c = x * x;
    return 0;
}
} // namespace
} // namespace cantorel_avx

using namespace cantorel_avx;

void vecSinCosFastBlock_avx (const float* src, float* sinDst, float* cosDst)
{
    __m256 s, c;
    fastBlock (_mm256_loadu_ps (src), s, c);
    _mm256_storeu_ps (sinDst, s);
    _mm256_storeu_ps (cosDst, c);
}

void vecSinCosLargeKernel_avx (float x, float* sinX, float* cosX)
{
    const std::uint32_t bits = toBits (x);
    float r, rerr;
    std::uint32_t j = 0;
    // No reduction is done at this size: r is x itself and the table index stays 0.
    if ((bits & 0x7FFFFFFFu) <= 0x35800000u)  // |x| <= 2^-20
    {
        r = x;
        rerr = 0.0f;
    }
    else
    {
        std::uint32_t hi, lo;
        reduceTurns (bits, hi, lo);
        const std::uint32_t s = bits & 0x80000000u;
        // f1, f2 and f3 each carry the sign of x and a consecutive slice of the 64 fraction bits
        // (23, 23 and 18 bits). f2 and f3 subtract the float with the same exponent and an empty
        // slice, leaving only the slice's value.
        const float f1 = fromBits (s | 0x3F800000u | (hi >> 9));
        const float f2 = fromBits (s | 0x34000000u | ((hi & 0x1FFu) << 14) | (lo >> 18)) - fromBits (s | 0x34000000u);
        const float f3 = fromBits (s | 0x28800000u | ((lo & 0x3FFFFu) << 5)) - fromBits (s | 0x28800000u);
        // 1.5 * 2^15 has an ulp of 1/256: q carries the table index in its low bits.
        const float q = f1 + 49152.0f;
        j = toBits (q) & 0xFFu;
        // a1 is f1 minus its part rounded to the table step. su plus tu holds the rest of the turn
        // beyond the table angle as a sum of two floats.
        const float a1 = f1 - (q - 49152.0f);
        const float su = a1 + f2;
        const float tu = (f2 + (a1 - su)) + f3;

        const float twoPiHigh = fromBits (0x40C91000u);
        const float twoPiLow = fromBits (0xB795777Au);
        const float twoPi = fromBits (0x40C90FDBu);
        // sh keeps su's upper significand bits, so sl = su - sh is exact. sh, sl and tu are then
        // multiplied by the two parts of 2 pi to give r plus rerr in radians.
        const float sh = fromBits (toBits (su) & 0xFFFFF000u);
        const float sl = su - sh;
        const float rh = twoPiHigh * sh;
        const float rl = (twoPiHigh * sl + twoPiLow * sh) + (tu * twoPi + twoPiLow * sl);
        r = rh + rl;
        rerr = (rh - r) + rl;
    }
    const float r2 = r * r;
    // sr and cr are the small-angle terms beyond r and 1 that entrySum combines with a table
    // entry. The cosine reads the entry 64 of 256 steps further on, a quarter turn, because cos y
    // = sin(y + pi/2).
    const float sr = ((fromBits (0xBE2AAAABu) + fromBits (0x3C08885Cu) * r2) * r2) * r;
    const float cr = (-0.5f + fromBits (0x3D2AAA7Cu) * r2) * r2;
    *sinX = entrySum (kPrimSinCosTable256[j], r, rerr, sr, cr);
    *cosX = entrySum (kPrimSinCosTable256[(j + 64) & 0xFFu], r, rerr, sr, cr);
}

// Raises a floating-point exception flag for the code by performing an operation: overflow from
// max · max, underflow from a tiny product, divide-by-zero from 1 / 0, and invalid from 0 / 0.
// Other codes do nothing, and the remaining arguments are unused.
void primMathErrorHook_avx (std::int32_t code, std::int32_t, const float*, const float*, float*, float*, const char*)
{
    // Only the exception flags matter; volatile keeps the operations in.
    volatile double a = 0.0, b = 0.0;
    switch (code)
    {
        case kPrimMathErrOverflow:
            a = b = 1.7976931348623157e308;
            break;
        case kPrimMathErrUnderflow:
            a = b = 2.225073858507202e-308;  // 0x0010000000000001
            break;
        case kPrimMathErrSingularity:
            a = 1.0;
            b = 0.0;
            break;
        case kPrimMathErrDomain:
            a = 0.0;
            b = 0.0;
            break;
        default:
            return;
    }
    volatile double result = (code == kPrimMathErrOverflow || code == kPrimMathErrUnderflow) ? a * b : a / b;
    (void) result;
}

namespace cantorel_avx
{
namespace
{
// count (1 to 8) elements at once by the large-argument path; non-finite ones by the
// per-element rule and the hook. Returns the last nonzero math-error code.
std::int32_t largeElements (const float* src, float* sinDst, float* cosDst, std::int32_t base, std::int32_t count,
                            const float* x, float* s, float* c)
{
    std::int32_t status = 0;
    // Finite lanes, including any below the fast limit, go through the large kernel first. The
    // second pass handles exponent-255 lanes, so NaN lanes keep x · x and only infinities reach
    // the hook.
    for (std::int32_t l = 0; l < count; ++l)
        if (((toBits (x[l]) >> 23) & 0xFFu) != 0xFFu)
            vecSinCosLargeKernel_avx (x[l], s + l, c + l);
    for (std::int32_t l = 0; l < count; ++l)
    {
        if (((toBits (x[l]) >> 23) & 0xFFu) != 0xFFu)
            continue;
        const std::int32_t code = nonFinite (x[l], s[l], c[l]);
        if (code == 0)
            continue;
        // The pending results are stored at their final index before the hook and read back after
        // it, so the later store writes whatever the destination then holds.
        const std::int32_t index = base + l;
        sinDst[index] = s[l];
        cosDst[index] = c[l];
        primMathErrorHook_avx (code, index, src, src, sinDst, cosDst, "");
        s[l] = sinDst[index];
        c[l] = cosDst[index];
        status = code;
    }
    return status;
}
} // namespace
} // namespace cantorel_avx

PrimStatus vecSinCos_avx (const float* src, float* sinDst, float* cosDst, std::int32_t len)
{
    // The length is checked before the pointers, so a bad length is reported even when pointers
    // are null.
    if (len < 1)
        return kPrimErrBadLength;
    if (src == nullptr || sinDst == nullptr || cosDst == nullptr)
        return kPrimErrNullPointer;

    PrimStatus status = kPrimOk;
    std::int32_t i = 0;
    for (; len - i >= 8; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (src + i);
        if (! anyLarge (x))
        {
            __m256 s, c;
            fastBlock (x, s, c);
            _mm256_storeu_ps (sinDst + i, s);
            _mm256_storeu_ps (cosDst + i, c);
            continue;
        }
        alignas (32) float xs[8], s[8], c[8];
        _mm256_store_ps (xs, x);
        // A single large lane sends all eight lanes of the block through largeElements.
        const std::int32_t code = largeElements (src, sinDst, cosDst, i, 8, xs, s, c);
        if (code != 0)
            status = code;
        _mm256_storeu_ps (sinDst + i, _mm256_load_ps (s));
        _mm256_storeu_ps (cosDst + i, _mm256_load_ps (c));
    }
    if (len > i)
    {
        // The last elements choose their path one by one.
        const auto count = len - i;
        // Lanes past count are zero, so fastBlock reads no memory past src; only count results are
        // copied out.
        alignas (32) float xs[8] = {}, s[8], c[8];
        std::memcpy (xs, src + i, sizeof (float) * static_cast<std::size_t> (count));
        __m256 fs, fc;
        fastBlock (_mm256_load_ps (xs), fs, fc);
        _mm256_store_ps (s, fs);
        _mm256_store_ps (c, fc);
        for (std::int32_t l = 0; l < count; ++l)
        {
            // The negated greater-than keeps NaN lanes on the fast result, matching anyLarge.
            if (! (std::abs (xs[l]) > kFastLimit))
                continue;
            const std::int32_t code = largeElements (src, sinDst, cosDst, i + l, 1, xs + l, s + l, c + l);
            if (code != 0)
                status = code;
        }
        std::memcpy (sinDst + i, s, sizeof (float) * static_cast<std::size_t> (count));
        std::memcpy (cosDst + i, c, sizeof (float) * static_cast<std::size_t> (count));
    }
    return status;
}
