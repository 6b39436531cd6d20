// The further element-wise and reduction kernels of an SSE level: absolute values of doubles
// and integers, the element-wise minimum, the out-of-place complex product, the phase of split
// arrays, and the extremes and standard deviations of doubles and 16-bit integers.
//
// No include guard on purpose: included at global scope by a level's .cpp after it defined
// PRIM_LEVEL_NS and PRIM_LEVEL(name) and included ComplexLanes.inl inside that namespace. Both
// SSE levels compile this same text; only the absolute values pick the SSSE3 instruction where
// the level has it, with the same results.

namespace PRIM_LEVEL_NS
{
namespace
{
// Scalar access through memcpy: arrays need not be aligned to their element size.
template <typename T>
inline T ldAt (const T* p)
{
    T v;
    std::memcpy (&v, p, sizeof v);
    return v;
}
template <typename T>
inline void stAt (T* p, T v) { std::memcpy (p, &v, sizeof v); }

inline std::uintptr_t addressOf (const void* p) { return reinterpret_cast<std::uintptr_t> (p); }

// Elements of elemBytes from p up to its next 16-byte boundary; 0 when p is not a multiple
// of elemBytes (it never reaches one).
inline std::int64_t headElements (const void* p, std::uintptr_t elemBytes)
{
    const std::uintptr_t a = addressOf (p);
    if (a % elemBytes != 0)
        return 0;
    return static_cast<std::int64_t> (((16 - (a & 15)) & 15) / elemBytes);
}

inline std::uint64_t bitsOfDouble (double d)
{
    std::uint64_t u;
    std::memcpy (&u, &d, sizeof u);
    return u;
}

inline double doubleOfBits (std::uint64_t u)
{
    double d;
    std::memcpy (&d, &u, sizeof d);
    return d;
}

// ---- Absolute values ------------------------------------------------------------------------

inline __m128i abs16 (__m128i x)
{
#ifdef __SSSE3__
    return _mm_abs_epi16 (_mm_max_epi16 (x, _mm_set1_epi16 (-32767)));
#else
    const __m128i s = _mm_srai_epi16 (x, 15);
    return _mm_subs_epi16 (_mm_xor_si128 (x, s), s);
#endif
}

inline __m128i abs32 (__m128i x)
{
#ifdef __SSSE3__
    // Only -2^31 keeps its sign bit; subtracting that bit turns it into 2^31 - 1.
    const __m128i r = _mm_abs_epi32 (x);
    return _mm_sub_epi32 (r, _mm_srli_epi32 (r, 31));
#else
    const __m128i s = _mm_srai_epi32 (x, 31);
    const __m128i m = _mm_cmpeq_epi32 (x, _mm_set1_epi32 (INT32_MIN));
    return _mm_sub_epi32 (_mm_xor_si128 (x, s), _mm_xor_si128 (m, s));
#endif
}

inline std::int16_t absScalar16 (std::int16_t x) { return x == INT16_MIN ? INT16_MAX : static_cast<std::int16_t> (x < 0 ? -x : x); }
inline std::int32_t absScalar32 (std::int32_t x) { return x == INT32_MIN ? INT32_MAX : (x < 0 ? -x : x); }

// Single elements until dst is 16-byte aligned, then lanesPerStep per step (vectors of 16
// bytes), then vectors, then single elements.
template <typename T, int VectorsPerStep, typename VecOp, typename ScalarOp>
inline void elementwiseUnary (const T* src, T* dst, std::int64_t n, VecOp vecOp, ScalarOp scalarOp)
{
    constexpr std::int64_t lanes = 16 / sizeof (T);
    std::int64_t i = 0;
    const std::int64_t head = std::min (n, headElements (dst, sizeof (T)));
    for (; i < head; ++i)
        stAt (dst + i, scalarOp (ldAt (src + i)));
    auto steps = [&] (auto store) {
        auto one = [&] (std::int64_t k) {
            store (dst + k, vecOp (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + k))));
        };
        for (; n - i >= VectorsPerStep * lanes; i += VectorsPerStep * lanes)
            for (int k = 0; k < VectorsPerStep; ++k)
                one (i + k * lanes);
        for (; n - i >= lanes; i += lanes)
            one (i);
    };
    // dst stays unaligned only at an address that is not a multiple of the element size.
    if ((addressOf (dst + i) & 15) == 0)
        steps ([] (T* p, __m128i v) { _mm_store_si128 (reinterpret_cast<__m128i*> (p), v); });
    else
        steps ([] (T* p, __m128i v) { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v); });
    for (; i < n; ++i)
        stAt (dst + i, scalarOp (ldAt (src + i)));
}

// ---- Element-wise minimum and complex product ------------------------------------------------

inline void minElementwise (const float* src, float* srcDst, std::uint32_t n)
{
    std::uint32_t i = 0;
    const std::uint32_t head = static_cast<std::uint32_t> (std::min<std::int64_t> (n, headElements (srcDst, 4)));
    auto scalar = [&] (std::uint32_t k) {
        const float s = ldAt (src + k), d = ldAt (srcDst + k);
        stAt (srcDst + k, s < d ? s : d);
    };
    for (; i < head; ++i)
        scalar (i);
    // minps gives its second operand unless the first is smaller: NaN keeps srcDst.
    for (; n - i >= 8; i += 8)
    {
        _mm_storeu_ps (srcDst + i, _mm_min_ps (_mm_loadu_ps (src + i), _mm_loadu_ps (srcDst + i)));
        _mm_storeu_ps (srcDst + i + 4, _mm_min_ps (_mm_loadu_ps (src + i + 4), _mm_loadu_ps (srcDst + i + 4)));
    }
    for (; n - i >= 4; i += 4)
        _mm_storeu_ps (srcDst + i, _mm_min_ps (_mm_loadu_ps (src + i), _mm_loadu_ps (srcDst + i)));
    for (; i < n; ++i)
        scalar (i);
}

// Two interleaved complex products: a.re b.re - a.im b.im, a.im b.re + a.re b.im.
inline __m128 complexProduct2 (__m128 a, __m128 b)
{
    const __m128 bre = _mm_moveldup_ps (b);
    const __m128 bim = _mm_movehdup_ps (b);
    const __m128 aswap = _mm_shuffle_ps (a, a, _MM_SHUFFLE (2, 3, 0, 1));
    return _mm_addsub_ps (_mm_mul_ps (a, bre), _mm_mul_ps (aswap, bim));
}

inline void multiplyComplex (const float* src1, const float* src2, float* dst, std::uint32_t pairs)
{
    std::uint64_t i = 0;
    const std::uint64_t n = pairs;
    for (; n - i >= 4; i += 4)
    {
        const std::uint64_t f = 2 * i;
        const __m128 p0 = complexProduct2 (_mm_loadu_ps (src1 + f), _mm_loadu_ps (src2 + f));
        const __m128 p1 = complexProduct2 (_mm_loadu_ps (src1 + f + 4), _mm_loadu_ps (src2 + f + 4));
        _mm_storeu_ps (dst + f, p0);
        _mm_storeu_ps (dst + f + 4, p1);
    }
    for (; i < n; ++i)
    {
        const std::uint64_t f = 2 * i;
        const float ar = ldAt (src1 + f), ai = ldAt (src1 + f + 1);
        const float br = ldAt (src2 + f), bi = ldAt (src2 + f + 1);
        const float pr = ar * br - ai * bi;
        const float pi = ai * br + ar * bi;
        stAt (dst + f, pr);
        stAt (dst + f + 1, pi);
    }
}

// ---- Phase of split arrays ---------------------------------------------------------------------

// Groups of four from the first element, as the interleaved kernel takes them, so the two agree
// bit for bit; the last one to three padded with (1, 1).
inline void phaseSplit (const float* re, const float* im, float* dst, std::int64_t n)
{
    std::int64_t i = 0;
    for (; n - i >= 4; i += 4)
        _mm_storeu_ps (dst + i, phaseGroup (_mm_loadu_ps (re + i), _mm_loadu_ps (im + i)));
    if (n > i)
    {
        alignas (16) float r[4] = { 1, 1, 1, 1 }, m[4] = { 1, 1, 1, 1 }, d[4];
        const auto count = static_cast<std::size_t> (n - i);
        std::memcpy (r, re + i, sizeof (float) * count);
        std::memcpy (m, im + i, sizeof (float) * count);
        _mm_store_ps (d, phaseGroup (_mm_load_ps (r), _mm_load_ps (m)));
        std::memcpy (dst + i, d, sizeof (float) * count);
    }
    clearInvalidAndUnderflow();
}

// ---- 16-bit extremes -----------------------------------------------------------------------

template <bool Max>
inline __m128i op16 (__m128i a, __m128i b) { return Max ? _mm_max_epi16 (a, b) : _mm_min_epi16 (a, b); }

template <bool Max>
inline std::int16_t reduce16 (__m128i v)
{
    v = op16<Max> (v, _mm_shuffle_epi32 (v, _MM_SHUFFLE (1, 0, 3, 2)));
    v = op16<Max> (v, _mm_shuffle_epi32 (v, _MM_SHUFFLE (2, 3, 0, 1)));
    v = op16<Max> (v, _mm_srli_epi32 (v, 16));
    return static_cast<std::int16_t> (_mm_cvtsi128_si32 (v) & 0xFFFF);
}

template <bool Max>
inline std::int32_t blockInt16 (const std::int16_t* src, std::uint32_t n)
{
    auto at = [src] (std::uint64_t k) { return _mm_load_si128 (reinterpret_cast<const __m128i*> (src + k)); };
    __m128i a0 = at (0), a1 = at (8);
    for (std::uint64_t i = 16; i < n; i += 16)
    {
        a0 = op16<Max> (a0, at (i));
        a1 = op16<Max> (a1, at (i + 8));
    }
    return reduce16<Max> (op16<Max> (a0, a1));
}

inline std::int32_t findInt16 (const std::int16_t* src, std::int16_t value)
{
    const __m128i v = _mm_set1_epi16 (value);
    for (std::int32_t i = 0;; i += 16)
    {
        const __m128i m0 = _mm_cmpeq_epi16 (_mm_load_si128 (reinterpret_cast<const __m128i*> (src + i)), v);
        const __m128i m1 = _mm_cmpeq_epi16 (_mm_load_si128 (reinterpret_cast<const __m128i*> (src + i + 8)), v);
        const int mask = _mm_movemask_epi8 (_mm_packs_epi16 (m0, m1));
        if (mask != 0)
            return i + __builtin_ctz (static_cast<unsigned> (mask));
    }
}

template <bool Max>
inline std::int16_t valueInt16 (const std::int16_t* src, std::int64_t n, std::int16_t* pOut)
{
    std::int16_t r;
    if (n == 1)
        r = ldAt (src);
    else if (n < 4)
    {
        // The first two and the last two elements, overlapping for n = 3.
        const __m128i a = _mm_cvtsi32_si128 (ldAt (reinterpret_cast<const std::int32_t*> (static_cast<const void*> (src))));
        const __m128i b = _mm_cvtsi32_si128 (ldAt (reinterpret_cast<const std::int32_t*> (static_cast<const void*> (src + n - 2))));
        r = reduce16<Max> (_mm_shuffle_epi32 (op16<Max> (a, b), 0));
    }
    else if (n < 8)
    {
        const __m128i a = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (src));
        const __m128i b = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (src + n - 4));
        const __m128i v = op16<Max> (a, b);
        r = reduce16<Max> (_mm_unpacklo_epi64 (v, v));
    }
    else
    {
        auto loadU = [] (const std::int16_t* p) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); };
        auto loadA = [] (const std::int16_t* p) { return _mm_load_si128 (reinterpret_cast<const __m128i*> (p)); };
        const std::int16_t* const end = src + n;
        __m128i a0 = loadU (src), a1 = a0, a2 = a0, a3 = a0;
        auto run = [&] (const std::int16_t* p, auto load) {
            for (; end - p >= 32; p += 32)
            {
                a0 = op16<Max> (a0, load (p));
                a1 = op16<Max> (a1, load (p + 8));
                a2 = op16<Max> (a2, load (p + 16));
                a3 = op16<Max> (a3, load (p + 24));
            }
            for (; end - p >= 8; p += 8)
                a0 = op16<Max> (a0, load (p));
            if (p < end)
                a1 = op16<Max> (a1, loadU (end - 8));  // overlaps what was read
        };
        // At an even address the first vector covers up to the first 16-byte boundary.
        if ((addressOf (src) & 1) != 0)
            run (src + 8, loadU);
        else
            run (src + headElements (src, 2), loadA);
        r = reduce16<Max> (op16<Max> (op16<Max> (a0, a1), op16<Max> (a2, a3)));
    }
    stAt (pOut, r);
    return r;
}

// ---- Double extremes -------------------------------------------------------------------------

// The element wins only when it beats the accumulator: a NaN element is passed over, and the
// result is always bitwise one of the elements.
template <bool Max>
inline __m128d opPd (__m128d x, __m128d acc) { return Max ? _mm_max_pd (x, acc) : _mm_min_pd (x, acc); }

template <bool Max>
inline double reducePd (__m128d a)
{
    return _mm_cvtsd_f64 (opPd<Max> (_mm_unpackhi_pd (a, a), a));
}

template <bool Max>
inline double valueDouble (const double* src, std::int64_t n)
{
    const __m128d first = _mm_set1_pd (ldAt (src));
    __m128d a0 = first, a1 = first, a2 = first, a3 = first;
    // src[0] is in the accumulators already; skipping it aligns the loads.
    std::int64_t i = ((addressOf (src) & 15) == 8) ? 1 : 0;
    for (; n - i >= 8; i += 8)
    {
        a0 = opPd<Max> (_mm_loadu_pd (src + i), a0);
        a1 = opPd<Max> (_mm_loadu_pd (src + i + 2), a1);
        a2 = opPd<Max> (_mm_loadu_pd (src + i + 4), a2);
        a3 = opPd<Max> (_mm_loadu_pd (src + i + 6), a3);
    }
    if (n - i >= 4)
    {
        a0 = opPd<Max> (_mm_loadu_pd (src + i), a0);
        a1 = opPd<Max> (_mm_loadu_pd (src + i + 2), a1);
        i += 4;
    }
    if (n - i >= 2)
    {
        a2 = opPd<Max> (_mm_loadu_pd (src + i), a2);
        i += 2;
    }
    if (i < n)
        a3 = opPd<Max> (_mm_set1_pd (ldAt (src + i)), a3);
    return reducePd<Max> (opPd<Max> (opPd<Max> (a0, a1), opPd<Max> (a2, a3)));
}

// The first index whose 64-bit pattern is the value's; the value is one of the elements.
inline std::int32_t firstIndexOfBits (const double* src, std::uint32_t n, double value)
{
    std::uint64_t i = 0;
    const std::uint64_t bits = bitsOfDouble (value);
    if ((n & 1) != 0)
    {
        if (bitsOfDouble (ldAt (src)) == bits)
            return 0;
        i = 1;
    }
    const __m128i target = _mm_set1_epi64x (static_cast<long long> (bits));
    for (; i < n; i += 2)
    {
        const __m128i eq = _mm_cmpeq_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i)), target);
        const int mask = _mm_movemask_pd (_mm_castsi128_pd (_mm_and_si128 (eq, _mm_shuffle_epi32 (eq, _MM_SHUFFLE (2, 3, 0, 1)))));
        if (mask != 0)
            return static_cast<std::int32_t> (i + ((mask & 1) != 0 ? 0 : 1));
    }
    return 0;  // not reached: the value came from the array
}

template <bool Max>
inline void indexDouble (const double* src, std::uint32_t n, double* pOut, std::int32_t* pIndex)
{
    const __m128d first = _mm_set1_pd (ldAt (src));
    __m128d a0 = first, a1 = first;
    std::uint64_t i = ((addressOf (src) & 15) == 8) ? 1 : 0;
    const std::uint64_t count = n;
    for (; count - i >= 4; i += 4)
    {
        a0 = opPd<Max> (_mm_loadu_pd (src + i), a0);
        a1 = opPd<Max> (_mm_loadu_pd (src + i + 2), a1);
    }
    for (; i < count; ++i)
        a0 = opPd<Max> (_mm_set1_pd (ldAt (src + i)), a0);
    const double value = reducePd<Max> (opPd<Max> (a0, a1));
    stAt (pOut, value);
    stAt (pIndex, firstIndexOfBits (src, n, value));
}

// ---- Standard deviations ---------------------------------------------------------------------

// max (n Q - S^2, 0) / (n (n - 1)): the maximum takes a NaN numerator to 0 as well.
inline double varianceOf (double count, double sum, double squares)
{
    const double numerator = _mm_cvtsd_f64 (_mm_max_sd (_mm_set_sd (count * squares - sum * sum), _mm_setzero_pd()));
    return numerator / (count * (count - 1.0));
}

inline double horizontalSumPd (__m128d a) { return _mm_cvtsd_f64 (_mm_add_sd (a, _mm_unpackhi_pd (a, a))); }

inline double stdDevDouble (const double* src, std::int32_t n)
{
    double headSum = 0.0, headSquares = 0.0;
    std::int32_t i = 0;
    if ((addressOf (src) & 15) == 8)
    {
        const double x = ldAt (src);
        headSum = x;
        headSquares = x * x;
        i = 1;
    }
    __m128d s0 = _mm_setzero_pd(), s1 = s0, q0 = s0, q1 = s0;
    auto add = [&] (__m128d& s, __m128d& q, std::int32_t k) {
        const __m128d x = _mm_loadu_pd (src + k);
        s = _mm_add_pd (s, x);
        q = _mm_add_pd (q, _mm_mul_pd (x, x));
    };
    for (; n - i >= 8; i += 8)
    {
        add (s0, q0, i);
        add (s1, q1, i + 2);
        add (s0, q0, i + 4);
        add (s1, q1, i + 6);
    }
    if (n - i >= 4)
    {
        add (s0, q0, i);
        add (s1, q1, i + 2);
        i += 4;
    }
    if (n - i >= 2)
    {
        add (s0, q0, i);
        i += 2;
    }
    double sum = horizontalSumPd (_mm_add_pd (s0, s1)) + headSum;
    double squares = horizontalSumPd (_mm_add_pd (q0, q1)) + headSquares;
    if (i < n)
    {
        const double x = ldAt (src + i);
        sum += x;
        squares += x * x;
    }
    return std::sqrt (varianceOf (static_cast<double> (n), sum, squares));
}

// Elements per block of the int16 sums: the 32-bit value lanes cannot overflow within one.
constexpr std::int32_t kInt16SumBlock = 65536;

inline std::int32_t stdDevInt16Scaled (const std::int16_t* src, std::int32_t n, std::int32_t* pOut, std::int32_t scale)
{
    std::int64_t sum = 0;
    std::uint64_t squares = 0;
    auto addOne = [&] (std::int32_t k) {
        const std::int32_t x = ldAt (src + k);
        sum += x;
        squares += static_cast<std::uint32_t> (x * x);
    };
    std::int32_t i = 0;
    const auto head = static_cast<std::int32_t> (std::min<std::int64_t> (n, headElements (src, 2)));
    for (; i < head; ++i)
        addOne (i);
    const __m128i ones = _mm_set1_epi16 (1), zero = _mm_setzero_si128();
    while (n - i >= 16)
    {
        const std::int32_t blockEnd = i + std::min (kInt16SumBlock, (n - i) & ~15);
        __m128i values = zero, pairSquares = zero;
        for (; i < blockEnd; i += 8)
        {
            const __m128i x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
            values = _mm_add_epi32 (values, _mm_madd_epi16 (x, ones));
            // Two -32768s make 2^31, which only the unsigned reading keeps.
            const __m128i p = _mm_madd_epi16 (x, x);
            pairSquares = _mm_add_epi64 (pairSquares, _mm_unpacklo_epi32 (p, zero));
            pairSquares = _mm_add_epi64 (pairSquares, _mm_unpackhi_epi32 (p, zero));
        }
        alignas (16) std::int32_t v[4];
        alignas (16) std::uint64_t q[2];
        _mm_store_si128 (reinterpret_cast<__m128i*> (v), values);
        _mm_store_si128 (reinterpret_cast<__m128i*> (q), pairSquares);
        sum += static_cast<std::int64_t> (v[0]) + v[1] + v[2] + v[3];
        squares += q[0] + q[1];
    }
    for (; i < n; ++i)
        addOne (i);

    const double sigma = std::sqrt (varianceOf (static_cast<double> (n), static_cast<double> (sum), static_cast<double> (static_cast<std::int64_t> (squares))));
    // 2^-scale straight into the exponent field: 0 from scale 1023 up, +inf from -1024 down.
    const std::int64_t exponent = std::min<std::int64_t> (std::max<std::int64_t> (1023 - static_cast<std::int64_t> (scale), 0), 2047);
    const double factor = doubleOfBits (static_cast<std::uint64_t> (exponent) << 52);
    const __m128d limited = _mm_min_sd (_mm_set_sd (sigma * factor), _mm_set_sd (2147483647.0));
    const std::int32_t result = _mm_cvtsd_si32 (limited);
    stAt (pOut, result);
    return result;
}
} // namespace
} // namespace PRIM_LEVEL_NS

void PRIM_LEVEL (vecAbsDoubleKernel) (const double* src, double* dst, std::int32_t n)
{
    using namespace PRIM_LEVEL_NS;
    const __m128i mask = _mm_set1_epi64x (0x7FFFFFFFFFFFFFFFLL);
    elementwiseUnary<double, 4> (
        src, dst, n, [mask] (__m128i x) { return _mm_and_si128 (x, mask); },
        [] (double x) { return doubleOfBits (bitsOfDouble (x) & 0x7FFFFFFFFFFFFFFFull); });
}

void PRIM_LEVEL (vecAbsInt16Kernel) (const std::int16_t* src, std::int16_t* dst, std::int32_t n)
{
    using namespace PRIM_LEVEL_NS;
    elementwiseUnary<std::int16_t, 2> (
        src, dst, n, [] (__m128i x) { return abs16 (x); }, [] (std::int16_t x) { return absScalar16 (x); });
}

void PRIM_LEVEL (vecAbsInt32Kernel) (const std::int32_t* src, std::int32_t* dst, std::int32_t n)
{
    using namespace PRIM_LEVEL_NS;
    elementwiseUnary<std::int32_t, 2> (
        src, dst, n, [] (__m128i x) { return abs32 (x); }, [] (std::int32_t x) { return absScalar32 (x); });
}

void PRIM_LEVEL (vecMinElementwiseKernel) (const float* src, float* srcDst, std::uint32_t n)
{
    PRIM_LEVEL_NS::minElementwise (src, srcDst, n);
}

void PRIM_LEVEL (vecMultiplyComplexKernel) (const float* src1, const float* src2, float* dst, std::uint32_t pairs)
{
    PRIM_LEVEL_NS::multiplyComplex (src1, src2, dst, pairs);
}

void PRIM_LEVEL (vecPhaseSplitKernel) (const float* re, const float* im, float* dst, std::int64_t n)
{
    PRIM_LEVEL_NS::phaseSplit (re, im, dst, n);
}

std::int32_t PRIM_LEVEL (vecMinBlockInt16Kernel) (const std::int16_t* src, std::uint32_t n)
{
    return PRIM_LEVEL_NS::blockInt16<false> (src, n);
}

std::int32_t PRIM_LEVEL (vecMaxBlockInt16Kernel) (const std::int16_t* src, std::uint32_t n)
{
    return PRIM_LEVEL_NS::blockInt16<true> (src, n);
}

std::int32_t PRIM_LEVEL (vecFindValueIndexInt16) (const std::int16_t* src, std::int16_t value)
{
    return PRIM_LEVEL_NS::findInt16 (src, value);
}

void PRIM_LEVEL (vecMinIndexDoubleKernel) (const double* src, std::uint32_t n, double* pOut, std::int32_t* pIndex)
{
    PRIM_LEVEL_NS::indexDouble<false> (src, n, pOut, pIndex);
}

void PRIM_LEVEL (vecMaxIndexDoubleKernel) (const double* src, std::uint32_t n, double* pOut, std::int32_t* pIndex)
{
    PRIM_LEVEL_NS::indexDouble<true> (src, n, pOut, pIndex);
}

void PRIM_LEVEL (vecMaxValueDoubleKernel) (const double* src, std::int64_t n, double* pOut)
{
    PRIM_LEVEL_NS::stAt (pOut, PRIM_LEVEL_NS::valueDouble<true> (src, n));
}

void PRIM_LEVEL (vecMinValueDoubleKernel) (const double* src, std::int64_t n, double* pOut)
{
    PRIM_LEVEL_NS::stAt (pOut, PRIM_LEVEL_NS::valueDouble<false> (src, n));
}

std::int16_t PRIM_LEVEL (vecMaxValueInt16Kernel) (const std::int16_t* src, std::int64_t n, std::int16_t* pOut)
{
    return PRIM_LEVEL_NS::valueInt16<true> (src, n, pOut);
}

std::int16_t PRIM_LEVEL (vecMinValueInt16Kernel) (const std::int16_t* src, std::int64_t n, std::int16_t* pOut)
{
    return PRIM_LEVEL_NS::valueInt16<false> (src, n, pOut);
}

void PRIM_LEVEL (vecStdDevDoubleKernel) (const double* src, std::int32_t n, double* pOut)
{
    PRIM_LEVEL_NS::stAt (pOut, PRIM_LEVEL_NS::stdDevDouble (src, n));
}

std::int32_t PRIM_LEVEL (vecStdDevInt16ScaledKernel) (const std::int16_t* src, std::int32_t n, std::int32_t* pOut, std::int32_t scale)
{
    return PRIM_LEVEL_NS::stdDevInt16Scaled (src, n, pOut, scale);
}
