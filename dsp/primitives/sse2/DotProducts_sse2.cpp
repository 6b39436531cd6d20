// Dot products of double, integer and complex arrays at the sse2 level (SSE3 at most).
#include "dsp/primitives/sse2/DotProductKernels_sse2.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace cantorel_sse2_dots
{
namespace
{
// Reads element i through memcpy, so p needs no alignment for T.
template <typename T>
inline T at (const T* p, std::int64_t i)
{
    T v;
    std::memcpy (&v, p + i, sizeof v);
    return v;
}

// Horizontal sum of both double lanes: the high lane is moved down and added to the low one, e.g.
// (1.5, 2.5) gives 4.0.
inline double sumLanes (__m128d v) { return _mm_cvtsd_f64 (_mm_add_sd (v, _mm_unpackhi_pd (v, v))); }

// Loads two adjacent floats, low lane first, and widens each to double. The widening is exact, and
// so is the product of two widened floats, since two 24-bit significands multiply into at most 48
// bits.
inline __m128d widen2 (const float* p) { return _mm_setr_pd (static_cast<double> (at (p, 0)), static_cast<double> (at (p, 1))); }

// (ar br - ai bi, ar bi + ai br) of two complex doubles held as (re, im).
inline __m128d complexProduct (__m128d a, __m128d b)
{
    // t1 = (ar br, ar bi): the real part of a is copied to both lanes and multiplies (br, bi).
    const __m128d t1 = _mm_mul_pd (_mm_movedup_pd (a), b);
    // t2 = (ai bi, ai br): the imaginary part of a times b with its lanes swapped.
    const __m128d t2 = _mm_mul_pd (_mm_unpackhi_pd (a, a), _mm_shuffle_pd (b, b, 1));
    // addsub subtracts in the low lane and adds in the high one, which leaves the real and
    // imaginary parts in place.
    return _mm_addsub_pd (t1, t2);
}

// The same for two pairs of complex floats.
inline __m128 complexProduct (__m128 a, __m128 b)
{
    // Even lanes are duplicated: (ar0, ar0, ar1, ar1) times (br0, bi0, br1, bi1).
    const __m128 t1 = _mm_mul_ps (_mm_moveldup_ps (a), b);
    // Odd lanes are duplicated and b is swapped within each pair: (ai0 bi0, ai0 br0, ai1 bi1, ai1
    // br1).
    const __m128 t2 = _mm_mul_ps (_mm_movehdup_ps (a), _mm_shuffle_ps (b, b, _MM_SHUFFLE (2, 3, 0, 1)));
    // Subtracts in even lanes and adds in odd lanes, so each pair becomes the (re, im) of its
    // product.
    return _mm_addsub_ps (t1, t2);
}

// Folds the two complex sums held in the four lanes into one and writes it as two floats. The high
// pair is added onto the low pair, e.g. lanes (1, 2, 3, 4) store (4, 6).
inline void storeComplex (float* p, __m128 pairSum)
{
    const __m128 s = _mm_add_ps (pairSum, _mm_movehl_ps (pairSum, pairSum));
    float out[2];
    // The low two floats go to a local array first, and the memcpy then lets p have any alignment.
    _mm_storel_pi (reinterpret_cast<__m64*> (out), s);
    std::memcpy (p, out, sizeof out);
}

// Rounds to nearest for its lifetime and writes the caller's register back, flags included, so
// that the caller sees none of what the conversion raised.
class NearestRounding
{
public:
    // Saves the whole MXCSR. Clearing the 0x6000 rounding-control bits selects round to nearest,
    // and the register is rewritten only when another mode was set.
    NearestRounding() : saved (_mm_getcsr())
    {
        if ((saved & 0x6000u) != 0)
            _mm_setcsr (saved & ~0x6000u);
    }
    ~NearestRounding() { _mm_setcsr (saved); }
    // Copying is deleted, so each saved value is restored exactly once.
    NearestRounding (const NearestRounding&) = delete;
    NearestRounding& operator= (const NearestRounding&) = delete;

private:
    unsigned saved;
};

// Clamps v to the int32 range and rounds it with the current MXCSR mode, which the scaled kernels
// set to nearest. For example, 3e9 gives 2147483647, -3e9 and NaN give -2147483648, and 2.5 gives
// 2 because ties go to even.
inline std::int32_t saturateToInt32 (double v)
{
    if (v > 2147483647.0)
        return 2147483647;
    // Written as a negated >= so that NaN, which fails every comparison, also takes this branch.
    if (! (v >= -2147483648.0))
        return -2147483647 - 1;
    // Only values inside [-2^31, 2^31 - 1] reach the conversion, so rounding cannot leave the
    // int32 range.
    return _mm_cvtsd_si32 (_mm_set_sd (v));
}

// Sign-extends the four int32 lanes of v and adds them to the two int64 lanes of acc.
inline __m128i addWidened (__m128i acc, __m128i v)
{
    // sign is all ones in each negative lane and zero otherwise, so interleaving v with it yields
    // each int32 sign-extended to int64, e.g. -3 becomes 0xFFFFFFFFFFFFFFFD.
    const __m128i sign = _mm_srai_epi32 (v, 31);
    // unpacklo widens lanes 0 and 1 and unpackhi widens lanes 2 and 3. Each 64-bit lane of acc
    // therefore accumulates two of the four inputs.
    return _mm_add_epi64 (_mm_add_epi64 (acc, _mm_unpacklo_epi32 (v, sign)), _mm_unpackhi_epi32 (v, sign));
}

// Stores both 64-bit lanes unaligned and returns their sum, the accumulator's total.
inline std::int64_t lanesOf (__m128i acc)
{
    std::int64_t l[2];
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (l), acc);
    return l[0] + l[1];
}

// Pair sums of 16-bit products lie in [-2^31 + 2^16, 2^31]; minus 1 they fit a signed lane.
inline __m128i biasedPairSums (__m128i a, __m128i b) { return _mm_sub_epi32 (_mm_madd_epi16 (a, b), _mm_set1_epi32 (1)); }

// Exact int64 dot product of n int16 pairs. Blocks of 16 go through madd, whose four pair sums per
// register are each biased by -1 so that the one case 2 x (-32768)^2 = 2^31 still fits a signed
// lane. The biases are counted and added back at the end. Up to 15 leftover elements are done one
// at a time, and n of zero or less yields 0.
std::int64_t int16Dot (const std::int16_t* a, const std::int16_t* b, std::int64_t n)
{
    __m128i acc = _mm_setzero_si128();
    std::int64_t biased = 0;
    std::int64_t i = 0;
    for (; n - i >= 16; i += 16)
    {
        const __m128i x0 = _mm_lddqu_si128 (reinterpret_cast<const __m128i*> (a + i));
        const __m128i y0 = _mm_lddqu_si128 (reinterpret_cast<const __m128i*> (b + i));
        const __m128i x1 = _mm_lddqu_si128 (reinterpret_cast<const __m128i*> (a + i + 8));
        const __m128i y1 = _mm_lddqu_si128 (reinterpret_cast<const __m128i*> (b + i + 8));
        acc = addWidened (acc, biasedPairSums (x0, y0));
        acc = addWidened (acc, biasedPairSums (x1, y1));
        // Two madds of four lanes each were biased by -1, so eight units are owed back per block.
        biased += 8;
    }
    std::int64_t rest = 0;
    for (; i < n; ++i)
        rest += static_cast<std::int64_t> (at (a, i)) * at (b, i);
    // Example: n = 20 runs one block (biased = 8) and four tail elements.
    return lanesOf (acc) + biased + rest;
}
} // namespace
} // namespace cantorel_sse2_dots

using namespace cantorel_sse2_dots;

// Real float dot product computed in double. Two accumulators take floats i, i+1 and i+2, i+3 of
// each block of four, and every product is exact in double. Up to three leftover elements are
// summed separately before everything is folded. For n = 6 the block covers 0 to 3 and the tail
// covers 4 and 5; n of zero or less gives 0.0.
void vecDotProductFloatAsDoubleKernel_sse2 (const float* src1, const float* src2, std::int64_t n, double* pResult)
{
    __m128d a0 = _mm_setzero_pd(), a1 = a0;
    std::int64_t i = 0;
    for (; n - i >= 4; i += 4)
    {
        a0 = _mm_add_pd (a0, _mm_mul_pd (widen2 (src1 + i), widen2 (src2 + i)));
        a1 = _mm_add_pd (a1, _mm_mul_pd (widen2 (src1 + i + 2), widen2 (src2 + i + 2)));
    }
    double rest = 0.0;
    for (; i < n; ++i)
        rest += static_cast<double> (at (src1, i)) * static_cast<double> (at (src2, i));
    const double r = sumLanes (_mm_add_pd (a0, a1)) + rest;
    // memcpy stores the result, so pResult needs no alignment.
    std::memcpy (pResult, &r, sizeof r);
}

// Real-by-complex dot product: src1 holds n floats and src2 holds n interleaved (re, im) float
// pairs. Each real value is broadcast to both lanes and scales one complex value, in double. a0
// takes even indices and a1 odd ones, and an odd last element goes to a0.
void vecDotProductFloatComplexAsDoubleKernel_sse2 (const float* src1, const float* src2, std::int64_t n, double* pResult)
{
    __m128d a0 = _mm_setzero_pd(), a1 = a0;
    std::int64_t i = 0;
    for (; n - i >= 2; i += 2)
    {
        a0 = _mm_add_pd (a0, _mm_mul_pd (_mm_set1_pd (static_cast<double> (at (src1, i))), widen2 (src2 + 2 * i)));
        a1 = _mm_add_pd (a1, _mm_mul_pd (_mm_set1_pd (static_cast<double> (at (src1, i + 1))), widen2 (src2 + 2 * i + 2)));
    }
    if (i < n)
        a0 = _mm_add_pd (a0, _mm_mul_pd (_mm_set1_pd (static_cast<double> (at (src1, i))), widen2 (src2 + 2 * i)));
    // Unaligned store of both lanes: pResult receives two doubles, real then imaginary.
    _mm_storeu_pd (pResult, _mm_add_pd (a0, a1));
}

// Complex-by-complex dot product of n float pairs, without conjugation, with each pair widened to
// double before the complex multiply. Even and odd indices use separate accumulators, and the sum
// is written as two doubles.
void vecDotProductComplexAsDoubleKernel_sse2 (const float* src1, const float* src2, std::int64_t n, double* pResult)
{
    __m128d a0 = _mm_setzero_pd(), a1 = a0;
    std::int64_t i = 0;
    for (; n - i >= 2; i += 2)
    {
        a0 = _mm_add_pd (a0, complexProduct (widen2 (src1 + 2 * i), widen2 (src2 + 2 * i)));
        a1 = _mm_add_pd (a1, complexProduct (widen2 (src1 + 2 * i + 2), widen2 (src2 + 2 * i + 2)));
    }
    if (i < n)
        a0 = _mm_add_pd (a0, complexProduct (widen2 (src1 + 2 * i), widen2 (src2 + 2 * i)));
    _mm_storeu_pd (pResult, _mm_add_pd (a0, a1));
}

// Real-by-complex dot product accumulated in float. Each step broadcasts two real values into lane
// pairs (x0, x0, x1, x1) and scales two complex values of src2 loaded together. storeComplex then
// folds the two lane pairs into one result.
void vecDotProductFloatComplexKernel_sse2 (const float* src1, const float* src2, std::int64_t n, float* pResult)
{
    __m128 acc = _mm_setzero_ps();
    std::int64_t i = 0;
    for (; n - i >= 2; i += 2)
    {
        const float x0 = at (src1, i), x1 = at (src1, i + 1);
        acc = _mm_add_ps (acc, _mm_mul_ps (_mm_setr_ps (x0, x0, x1, x1), _mm_loadu_ps (src2 + 2 * i)));
    }
    if (i < n)
    {
        const float x = at (src1, i);
        // An odd last element is placed in the low pair with zeros above, so the upper lanes add
        // nothing.
        acc = _mm_add_ps (acc, _mm_mul_ps (_mm_setr_ps (x, x, 0.0f, 0.0f), _mm_setr_ps (at (src2, 2 * i), at (src2, 2 * i + 1), 0.0f, 0.0f)));
    }
    storeComplex (pResult, acc);
}

// Complex-by-complex dot product in float, two complex values per load. The last element of an odd
// n is padded with zeros, whose product is zero in both upper lanes.
void vecDotProductComplexKernel_sse2 (const float* src1, const float* src2, std::int64_t n, float* pResult)
{
    __m128 acc = _mm_setzero_ps();
    std::int64_t i = 0;
    for (; n - i >= 2; i += 2)
        acc = _mm_add_ps (acc, complexProduct (_mm_loadu_ps (src1 + 2 * i), _mm_loadu_ps (src2 + 2 * i)));
    if (i < n)
    {
        const __m128 a = _mm_setr_ps (at (src1, 2 * i), at (src1, 2 * i + 1), 0.0f, 0.0f);
        const __m128 b = _mm_setr_ps (at (src2, 2 * i), at (src2, 2 * i + 1), 0.0f, 0.0f);
        acc = _mm_add_ps (acc, complexProduct (a, b));
    }
    storeComplex (pResult, acc);
}

// Double dot product with four two-lane accumulators over blocks of eight, merged pairwise,
// followed by pairs and a last single element in the low lane. The summation order differs from a
// plain loop, so the result can differ in its last bits. Example: n = 11 uses one block (0 to 7),
// one pair (8, 9) and the single element 10.
void vecDotProductDoubleKernel_sse2 (const double* src1, const double* src2, std::int64_t n, double* pResult)
{
    __m128d a[4] = { _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd() };
    std::int64_t i = 0;
    for (; n - i >= 8; i += 8)
        for (int j = 0; j < 4; ++j)
            a[j] = _mm_add_pd (a[j], _mm_mul_pd (_mm_loadu_pd (src1 + i + 2 * j), _mm_loadu_pd (src2 + i + 2 * j)));
    // a0 + a2 and a1 + a3 are formed first, then added together.
    __m128d acc = _mm_add_pd (_mm_add_pd (a[0], a[2]), _mm_add_pd (a[1], a[3]));
    for (; n - i >= 2; i += 2)
        acc = _mm_add_pd (acc, _mm_mul_pd (_mm_loadu_pd (src1 + i), _mm_loadu_pd (src2 + i)));
    if (i < n)
        acc = _mm_add_sd (acc, _mm_set_sd (at (src1, i) * at (src2, i)));
    const double r = sumLanes (acc);
    std::memcpy (pResult, &r, sizeof r);
}

// Real-by-complex dot product in double: src1 holds n doubles and src2 holds n (re, im) pairs.
// Even and odd indices use separate accumulators, and the result is written as two doubles.
void vecDotProductDoubleComplexDoubleKernel_sse2 (const double* src1, const double* src2, std::int64_t n, double* pResult)
{
    __m128d a0 = _mm_setzero_pd(), a1 = a0;
    std::int64_t i = 0;
    for (; n - i >= 2; i += 2)
    {
        a0 = _mm_add_pd (a0, _mm_mul_pd (_mm_set1_pd (at (src1, i)), _mm_loadu_pd (src2 + 2 * i)));
        a1 = _mm_add_pd (a1, _mm_mul_pd (_mm_set1_pd (at (src1, i + 1)), _mm_loadu_pd (src2 + 2 * i + 2)));
    }
    if (i < n)
        a0 = _mm_add_pd (a0, _mm_mul_pd (_mm_set1_pd (at (src1, i)), _mm_loadu_pd (src2 + 2 * i)));
    _mm_storeu_pd (pResult, _mm_add_pd (a0, a1));
}

// Complex-by-complex dot product in double, without conjugation, accumulated and stored like the
// kernel above.
void vecDotProductComplexDoubleKernel_sse2 (const double* src1, const double* src2, std::int64_t n, double* pResult)
{
    __m128d a0 = _mm_setzero_pd(), a1 = a0;
    std::int64_t i = 0;
    for (; n - i >= 2; i += 2)
    {
        a0 = _mm_add_pd (a0, complexProduct (_mm_loadu_pd (src1 + 2 * i), _mm_loadu_pd (src2 + 2 * i)));
        a1 = _mm_add_pd (a1, complexProduct (_mm_loadu_pd (src1 + 2 * i + 2), _mm_loadu_pd (src2 + 2 * i + 2)));
    }
    if (i < n)
        a0 = _mm_add_pd (a0, complexProduct (_mm_loadu_pd (src1 + 2 * i), _mm_loadu_pd (src2 + 2 * i)));
    _mm_storeu_pd (pResult, _mm_add_pd (a0, a1));
}

// Int32 dot product formed in double, scaled by *pFactor and returned as a saturated,
// nearest-rounded int32. nearest is declared first, so MXCSR is restored only after the final
// conversion. Example: src1 = {3}, src2 = {5} and factor 0.5 give 7.5, which rounds to 8.
void vecDotProductInt32ScaledKernel_sse2 (const std::int32_t* src1, const std::int32_t* src2, std::int64_t n, std::int32_t* pResult, const double* pFactor)
{
    const NearestRounding nearest;
    __m128d a0 = _mm_setzero_pd(), a1 = a0;
    std::int64_t i = 0;
    for (; n - i >= 4; i += 4)
    {
        const __m128i x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src1 + i));
        const __m128i y = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src2 + i));
        a0 = _mm_add_pd (a0, _mm_mul_pd (_mm_cvtepi32_pd (x), _mm_cvtepi32_pd (y)));
        // Shifting by 8 bytes brings lanes 2 and 3 down for the second conversion.
        a1 = _mm_add_pd (a1, _mm_mul_pd (_mm_cvtepi32_pd (_mm_srli_si128 (x, 8)), _mm_cvtepi32_pd (_mm_srli_si128 (y, 8))));
    }
    for (; i < n; ++i)
        a0 = _mm_add_sd (a0, _mm_set_sd (static_cast<double> (at (src1, i)) * static_cast<double> (at (src2, i))));
    const std::int32_t r = saturateToInt32 (sumLanes (_mm_add_pd (a0, a1)) * *pFactor);
    std::memcpy (pResult, &r, sizeof r);
}

// Int32 real by int32 complex: src2 holds n (re, im) pairs, and the complex sum is built in
// double, element by element. Each part is scaled and saturated on its own, so pResult receives
// two int32 values.
void vecDotProductInt32ComplexInt32ScaledKernel_sse2 (const std::int32_t* src1, const std::int32_t* src2, std::int64_t n, std::int32_t* pResult,
                                                      const double* pFactor)
{
    const NearestRounding nearest;
    __m128d acc = _mm_setzero_pd();
    for (std::int64_t i = 0; i < n; ++i)
    {
        const __m128d b = _mm_setr_pd (static_cast<double> (at (src2, 2 * i)), static_cast<double> (at (src2, 2 * i + 1)));
        acc = _mm_add_pd (acc, _mm_mul_pd (_mm_set1_pd (static_cast<double> (at (src1, i))), b));
    }
    const double factor = *pFactor;
    const std::int32_t r[2] = { saturateToInt32 (_mm_cvtsd_f64 (acc) * factor), saturateToInt32 (_mm_cvtsd_f64 (_mm_unpackhi_pd (acc, acc)) * factor) };
    std::memcpy (pResult, r, sizeof r);
}

// Complex-by-complex int32 dot product: each element is converted to double and multiplied with
// complexProduct. Both parts are scaled, rounded to nearest, saturated and written as two int32.
void vecDotProductComplexInt32ScaledKernel_sse2 (const std::int32_t* src1, const std::int32_t* src2, std::int64_t n, std::int32_t* pResult, const double* pFactor)
{
    const NearestRounding nearest;
    __m128d acc = _mm_setzero_pd();
    for (std::int64_t i = 0; i < n; ++i)
    {
        const __m128d a = _mm_setr_pd (static_cast<double> (at (src1, 2 * i)), static_cast<double> (at (src1, 2 * i + 1)));
        const __m128d b = _mm_setr_pd (static_cast<double> (at (src2, 2 * i)), static_cast<double> (at (src2, 2 * i + 1)));
        acc = _mm_add_pd (acc, complexProduct (a, b));
    }
    const double factor = *pFactor;
    const std::int32_t r[2] = { saturateToInt32 (_mm_cvtsd_f64 (acc) * factor), saturateToInt32 (_mm_cvtsd_f64 (_mm_unpackhi_pd (acc, acc)) * factor) };
    std::memcpy (pResult, r, sizeof r);
}

// Int16-by-int32 dot product in double, one product at a time. _mm_set_sd leaves the high lane
// zero, so only the low lanes of a0 (even indices) and a1 (odd indices) ever hold a value; their
// sum is then scaled and saturated.
void vecDotProductInt16Int32ScaledKernel_sse2 (const std::int16_t* src1, const std::int32_t* src2, std::int64_t n, std::int32_t* pResult, const double* pFactor)
{
    const NearestRounding nearest;
    __m128d a0 = _mm_setzero_pd(), a1 = a0;
    std::int64_t i = 0;
    for (; n - i >= 2; i += 2)
    {
        a0 = _mm_add_pd (a0, _mm_set_sd (static_cast<double> (at (src1, i)) * static_cast<double> (at (src2, i))));
        a1 = _mm_add_pd (a1, _mm_set_sd (static_cast<double> (at (src1, i + 1)) * static_cast<double> (at (src2, i + 1))));
    }
    if (i < n)
        a0 = _mm_add_sd (a0, _mm_set_sd (static_cast<double> (at (src1, i)) * static_cast<double> (at (src2, i))));
    const std::int32_t r = saturateToInt32 (_mm_cvtsd_f64 (_mm_add_sd (a0, a1)) * *pFactor);
    std::memcpy (pResult, &r, sizeof r);
}

// Int16 dot product into int64 that first takes single elements. The head loop stops when src1
// reaches 16-byte alignment, or at once if src1 is odd, since two-byte steps could never reach
// alignment then. Example: an address 6 bytes past a 16-byte boundary takes five head elements
// before the blocks.
void vecDotProductInt16ToInt64Kernel_sse2 (const std::int16_t* src1, const std::int16_t* src2, std::int64_t n, std::int64_t* pResult)
{
    // Single elements until src1 is 16-byte aligned, then the blocks.
    std::int64_t head = 0, i = 0;
    for (; i < n && (reinterpret_cast<std::uintptr_t> (src1 + i) & 15) != 0 && (reinterpret_cast<std::uintptr_t> (src1 + i) & 1) == 0; ++i)
        head += static_cast<std::int64_t> (at (src1, i)) * at (src2, i);
    // The remaining n - i elements, possibly none, go through int16Dot.
    const std::int64_t r = head + int16Dot (src1 + i, src2 + i, n - i);
    std::memcpy (pResult, &r, sizeof r);
}

// Same result without the head loop; int16Dot loads with lddqu, which accepts any alignment.
void vecDotProductInt16ToInt64AltKernel_sse2 (const std::int16_t* src1, const std::int16_t* src2, std::int64_t n, std::int64_t* pResult)
{
    const std::int64_t r = int16Dot (src1, src2, n);
    std::memcpy (pResult, &r, sizeof r);
}

// Each product alone fits 32 bits: real x (re, im) products without pair sums.
void vecDotProductInt16ComplexInt16ToInt64Kernel_sse2 (const std::int16_t* src1, const std::int16_t* src2, std::int64_t n, std::int64_t* pResult)
{
    // In each 32-bit word of src2 one complex value sits with re in the low half and im in the
    // high half. Each mask keeps one of the two halves and zeroes the other.
    const __m128i reMask = _mm_set1_epi32 (0x0000FFFF), imMask = _mm_set1_epi32 (static_cast<int> (0xFFFF0000u));
    __m128i re = _mm_setzero_si128(), im = _mm_setzero_si128();
    std::int64_t i = 0;
    for (; n - i >= 4; i += 4)
    {
        std::int16_t x4[4];
        std::memcpy (x4, src1 + i, sizeof x4);
        // Each real value is duplicated into a 16-bit pair, so madd against (re, 0) gives x re and
        // against (0, im) gives x im, one product per lane.
        const __m128i x = _mm_setr_epi16 (x4[0], x4[0], x4[1], x4[1], x4[2], x4[2], x4[3], x4[3]);
        // Four complex values of src2, eight int16.
        const __m128i b = _mm_lddqu_si128 (reinterpret_cast<const __m128i*> (src2 + 2 * i));
        re = addWidened (re, _mm_madd_epi16 (x, _mm_and_si128 (b, reMask)));
        im = addWidened (im, _mm_madd_epi16 (x, _mm_and_si128 (b, imMask)));
    }
    // Block sums are folded before the tail; each lane held a single product, so there is no bias
    // to add back.
    std::int64_t r[2] = { lanesOf (re), lanesOf (im) };
    for (; i < n; ++i)
    {
        r[0] += static_cast<std::int64_t> (at (src1, i)) * at (src2, 2 * i);
        r[1] += static_cast<std::int64_t> (at (src1, i)) * at (src2, 2 * i + 1);
    }
    std::memcpy (pResult, r, sizeof r);
}

// Real: re re - im im per element, which fits 32 bits; imaginary: the pair sum re im + im re,
// up to 2^31, biased by -1 and the bias added back.
void vecDotProductComplexInt16ToInt64Kernel_sse2 (const std::int16_t* src1, const std::int16_t* src2, std::int64_t n, std::int64_t* pResult)
{
    const __m128i reMask = _mm_set1_epi32 (0x0000FFFF), imMask = _mm_set1_epi32 (static_cast<int> (0xFFFF0000u));
    __m128i re = _mm_setzero_si128(), im = _mm_setzero_si128();
    std::int64_t biased = 0;
    std::int64_t i = 0;
    for (; n - i >= 4; i += 4)
    {
        const __m128i a = _mm_lddqu_si128 (reinterpret_cast<const __m128i*> (src1 + 2 * i));
        const __m128i b = _mm_lddqu_si128 (reinterpret_cast<const __m128i*> (src2 + 2 * i));
        // rr holds ar br and ii holds ai bi per element, because the masks zero the other half of
        // each pair.
        const __m128i rr = _mm_madd_epi16 (a, _mm_and_si128 (b, reMask));
        const __m128i ii = _mm_madd_epi16 (a, _mm_and_si128 (b, imMask));
        re = addWidened (re, _mm_sub_epi32 (rr, ii));
        // Swaps the two 16-bit halves of each complex value in both 64-bit halves, giving (bi,
        // br), so madd yields ar bi + ai br.
        const __m128i swapped = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (b, _MM_SHUFFLE (2, 3, 0, 1)), _MM_SHUFFLE (2, 3, 0, 1));
        im = addWidened (im, biasedPairSums (a, swapped));
        // One -1 bias per complex element, four per block.
        biased += 4;
    }
    // The counted bias is added back to the imaginary sum only.
    std::int64_t r[2] = { lanesOf (re), lanesOf (im) + biased };
    for (; i < n; ++i)
    {
        // The tail works in int64 on each part directly.
        const std::int64_t ar = at (src1, 2 * i), ai = at (src1, 2 * i + 1), br = at (src2, 2 * i), bi = at (src2, 2 * i + 1);
        r[0] += ar * br - ai * bi;
        r[1] += ar * bi + ai * br;
    }
    std::memcpy (pResult, r, sizeof r);
}
