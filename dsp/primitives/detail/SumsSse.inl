// Sums of double, int16, complex int16, complex float and complex double arrays, and the
// scaled int32 conversion cores, for an SSE level (SSE2 operations only, so both levels give
// the same bits).
//
// No include guard on purpose: included at global scope by a level's .cpp after it defined
// PRIM_LEVEL_NS and PRIM_LEVEL(name) and included its kernel headers (the block core of the
// fast complex sum is the level's own).

namespace PRIM_LEVEL_NS
{
namespace
{
inline std::uintptr_t sumAddress (const void* p) { return reinterpret_cast<std::uintptr_t> (p); }

template <typename T>
inline T sumLoad (const T* p)
{
    T v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline double lane0 (__m128d v) { return _mm_cvtsd_f64 (v); }
inline double lane1 (__m128d v) { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
inline __m128d swapLanes (__m128d v) { return _mm_shuffle_pd (v, v, 1); }

// Elements per block of the int16 sums: no 32-bit lane gathers more than 2^14 values.
constexpr std::int64_t kInt16Block = 65536;
constexpr std::int32_t kFastComplexBlock = 32768;

// Adds the int32 lanes of acc into (lane 0 + lane 2, lane 1 + lane 3) as doubles.
inline __m128d foldPairs (__m128i acc)
{
    const __m128i folded = _mm_add_epi32 (acc, _mm_srli_si128 (acc, 8));
    return _mm_cvtepi32_pd (folded);
}

template <bool Aligned>
inline __m128i loadInts (const void* p)
{
    return Aligned ? _mm_load_si128 (static_cast<const __m128i*> (p)) : _mm_loadu_si128 (static_cast<const __m128i*> (p));
}

// The int16 values of [p, p + count) into two 32-bit-lane accumulators, 32 per step; the
// rest one by one into lane 0 of a third.
template <bool Aligned>
inline __m128d sumInt16Block (const std::int16_t* p, std::int64_t count)
{
    const __m128i ones = _mm_set1_epi16 (1);
    __m128i a = _mm_setzero_si128(), b = _mm_setzero_si128();
    std::int64_t i = 0;
    for (; count - i >= 32; i += 32)
    {
        a = _mm_add_epi32 (a, _mm_madd_epi16 (loadInts<Aligned> (p + i), ones));
        b = _mm_add_epi32 (b, _mm_madd_epi16 (loadInts<Aligned> (p + i + 8), ones));
        a = _mm_add_epi32 (a, _mm_madd_epi16 (loadInts<Aligned> (p + i + 16), ones));
        b = _mm_add_epi32 (b, _mm_madd_epi16 (loadInts<Aligned> (p + i + 24), ones));
    }
    for (; count - i >= 8; i += 8)
        a = _mm_add_epi32 (a, _mm_madd_epi16 (loadInts<Aligned> (p + i), ones));
    std::int32_t rest = 0;
    for (; i < count; ++i)
        rest += sumLoad (p + i);
    return _mm_add_pd (foldPairs (_mm_add_epi32 (a, b)), _mm_set_sd (static_cast<double> (rest)));
}

// Complex int16: real and imaginary parts into separate 32-bit lanes (pairs of elements per
// lane), 8 elements per step.
template <bool Aligned>
inline __m128d sumComplexInt16Block (const std::int16_t* p, std::int64_t count)
{
    const __m128i realOnes = _mm_setr_epi16 (1, 0, 1, 0, 1, 0, 1, 0);
    const __m128i imagOnes = _mm_setr_epi16 (0, 1, 0, 1, 0, 1, 0, 1);
    __m128i re = _mm_setzero_si128(), im = _mm_setzero_si128();
    std::int64_t i = 0;
    for (; count - i >= 8; i += 8)
    {
        const __m128i x = loadInts<Aligned> (p + 2 * i), y = loadInts<Aligned> (p + 2 * i + 8);
        re = _mm_add_epi32 (re, _mm_add_epi32 (_mm_madd_epi16 (x, realOnes), _mm_madd_epi16 (y, realOnes)));
        im = _mm_add_epi32 (im, _mm_add_epi32 (_mm_madd_epi16 (x, imagOnes), _mm_madd_epi16 (y, imagOnes)));
    }
    std::int32_t restRe = 0, restIm = 0;
    for (; i < count; ++i)
    {
        restRe += sumLoad (p + 2 * i);
        restIm += sumLoad (p + 2 * i + 1);
    }
    // (re lanes summed, im lanes summed)
    const __m128i r = _mm_add_epi32 (re, _mm_srli_si128 (re, 8));
    const __m128i m = _mm_add_epi32 (im, _mm_srli_si128 (im, 8));
    const __m128i both = _mm_unpacklo_epi32 (_mm_add_epi32 (r, _mm_srli_si128 (r, 4)), _mm_add_epi32 (m, _mm_srli_si128 (m, 4)));
    return _mm_add_pd (_mm_cvtepi32_pd (both), _mm_setr_pd (static_cast<double> (restRe), static_cast<double> (restIm)));
}

// Four accumulators of complex doubles, 4 elements per step; loads by alignment.
template <bool Aligned>
inline __m128d sumComplexDoubleSteps (const double* p, std::int32_t count, std::int32_t& i)
{
    const auto load = [p] (std::int32_t k) { return Aligned ? _mm_load_pd (p + 2 * k) : _mm_loadu_pd (p + 2 * k); };
    __m128d a0 = _mm_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    for (; count - i >= 4; i += 4)
    {
        a0 = _mm_add_pd (a0, load (i));
        a1 = _mm_add_pd (a1, load (i + 1));
        a2 = _mm_add_pd (a2, load (i + 2));
        a3 = _mm_add_pd (a3, load (i + 3));
    }
    __m128d sum = _mm_add_pd (_mm_add_pd (a0, a2), _mm_add_pd (a1, a3));
    for (; i < count; ++i)
        sum = _mm_add_pd (sum, load (i));
    return sum;
}

inline std::int32_t scaleToInt32 (__m128d v, std::int32_t s)
{
    const std::int32_t e = std::min (std::max (1023 - s, 0), 2047);
    const __m128d factor = _mm_castsi128_pd (_mm_set1_epi64x (static_cast<long long> (static_cast<std::uint64_t> (e) << 52)));
    v = _mm_mul_sd (v, factor);
    // min then max with the limits as first operands keep a NaN, which converts to -2^31.
    v = _mm_min_sd (_mm_set_sd (2147483647.0), v);
    v = _mm_max_sd (_mm_set_sd (-2147483648.0), v);
    return _mm_cvtsd_si32 (v);
}
} // namespace
} // namespace PRIM_LEVEL_NS

using namespace PRIM_LEVEL_NS;

void PRIM_LEVEL (vecSumDoubleArrayKernel) (const double* src, std::int32_t n, double* pSum)
{
    __m128d a[4] = { _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd() };
    std::int32_t i = 0;
    if ((sumAddress (src) & 15) == 8)
        a[0] = _mm_set_sd (sumLoad (src + i++));
    const bool aligned = (sumAddress (src + i) & 15) == 0;
    for (; n - i >= 8; i += 8)
        for (int j = 0; j < 4; ++j)
            a[j] = _mm_add_pd (a[j], aligned ? _mm_load_pd (src + i + 2 * j) : _mm_loadu_pd (src + i + 2 * j));
    __m128d acc = _mm_add_pd (_mm_add_pd (a[0], a[1]), _mm_add_pd (a[2], a[3]));
    for (; n - i >= 2; i += 2)
        acc = _mm_add_pd (acc, _mm_loadu_pd (src + i));
    if (n > i)
        acc = _mm_add_sd (acc, _mm_set_sd (sumLoad (src + i)));
    const double sum = lane1 (acc) + lane0 (acc);
    std::memcpy (pSum, &sum, sizeof sum);
}

void PRIM_LEVEL (vecSumInt16Kernel) (const std::int16_t* src, double* pSum, std::int32_t n)
{
    std::int32_t head = 0;
    std::int64_t i = 0;
    for (; i < n && (sumAddress (src + i) & 14) != 0; ++i)
        head += sumLoad (src + i);
    __m128d d = _mm_set_sd (static_cast<double> (head));
    const bool aligned = (sumAddress (src + i) & 15) == 0;
    while (i < n)
    {
        const std::int64_t count = std::min<std::int64_t> (n - i, kInt16Block);
        d = _mm_add_pd (d, aligned ? sumInt16Block<true> (src + i, count) : sumInt16Block<false> (src + i, count));
        i += count;
    }
    const double sum = lane1 (d) + lane0 (d);
    std::memcpy (pSum, &sum, sizeof sum);
}

void PRIM_LEVEL (vecSumComplexInt16Kernel) (const std::int16_t* src, double* pSum, std::int64_t n)
{
    __m128d d = _mm_setzero_pd();
    std::int64_t i = 0;
    for (; i < n && (sumAddress (src + 2 * i) & 3) == 0 && (sumAddress (src + 2 * i) & 15) != 0; ++i)
        d = _mm_add_pd (d, _mm_setr_pd (sumLoad (src + 2 * i), sumLoad (src + 2 * i + 1)));
    const bool aligned = (sumAddress (src + 2 * i) & 15) == 0;
    while (i < n)
    {
        const std::int64_t count = std::min (n - i, kInt16Block);
        d = _mm_add_pd (d, aligned ? sumComplexInt16Block<true> (src + 2 * i, count) : sumComplexInt16Block<false> (src + 2 * i, count));
        i += count;
    }
    _mm_storeu_pd (pSum, d);
}

// Lane 0 of d always belongs to the part of the next float in memory: a head float goes to
// lane 0 and the lanes swap; the block core's partial sums of even and odd positions follow.
void PRIM_LEVEL (vecSumComplexFastKernel) (const float* src, std::int32_t n, double* pSum)
{
    __m128d d = _mm_setzero_pd();
    bool swapped = false;
    const float* p = src;
    std::int64_t left = 2 * static_cast<std::int64_t> (n);
    for (; left > 0 && (sumAddress (p) & 12) != 0 && (sumAddress (p) & 3) == 0; --left)
    {
        d = swapLanes (_mm_add_sd (d, _mm_set_sd (static_cast<double> (sumLoad (p++)))));
        swapped = ! swapped;
    }
    const bool aligned = (sumAddress (p) & 15) == 0;
    do
    {
        const auto count = static_cast<std::int32_t> (std::min<std::int64_t> (left, kFastComplexBlock));
        float part0 = 0.0f, part1 = 0.0f;
        if (aligned)
            PRIM_LEVEL (vecSumBlockCoreAligned) (&p, count, &part0, &part1);
        else
            PRIM_LEVEL (vecSumBlockCore) (&p, count, &part0, &part1);
        d = _mm_add_pd (d, _mm_setr_pd (static_cast<double> (part0), static_cast<double> (part1)));
        left -= count;
    } while (left > 0);
    if (swapped)
        d = swapLanes (d);
    _mm_storeu_pd (pSum, d);
}

void PRIM_LEVEL (vecSumComplexAccurateKernel) (const float* src, std::int64_t n, double* pSum)
{
    const auto widen = [src] (std::int64_t k) { return _mm_setr_pd (static_cast<double> (sumLoad (src + 2 * k)), static_cast<double> (sumLoad (src + 2 * k + 1))); };
    __m128d a0 = _mm_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    std::int64_t i = 0;
    for (; n - i >= 4; i += 4)
    {
        a0 = _mm_add_pd (a0, widen (i));
        a1 = _mm_add_pd (a1, widen (i + 1));
        a2 = _mm_add_pd (a2, widen (i + 2));
        a3 = _mm_add_pd (a3, widen (i + 3));
    }
    __m128d first = _mm_add_pd (a0, a2), second = _mm_add_pd (a1, a3);
    if (n - i >= 2)
    {
        first = _mm_add_pd (first, widen (i));
        second = _mm_add_pd (second, widen (i + 1));
        i += 2;
    }
    if (n > i)
        first = _mm_add_pd (first, widen (i));
    _mm_storeu_pd (pSum, _mm_add_pd (first, second));
}

// At 8 mod 16 the pairs loaded aligned are (imaginary k, real k + 1): lane 1 gathers the real
// parts (the first one placed there alone), lane 0 the imaginary parts (the last one added
// alone), and the lanes are written back swapped.
void PRIM_LEVEL (vecSumComplexDoubleKernel) (const double* src, std::int32_t n, double* pSum)
{
    if (n < 1)
        return;
    std::int32_t i = 0;
    __m128d sum;
    if ((sumAddress (src) & 15) == 8)
    {
        const double* shifted = src + 1;
        sum = _mm_add_pd (_mm_setr_pd (0.0, sumLoad (src)), sumComplexDoubleSteps<true> (shifted, n - 1, i));
        sum = _mm_add_sd (sum, _mm_set_sd (sumLoad (src + 2 * n - 1)));
        sum = swapLanes (sum);
    }
    else if ((sumAddress (src) & 15) == 0)
        sum = sumComplexDoubleSteps<true> (src, n, i);
    else
    {
        sum = _mm_setzero_pd();
        for (; i < n; ++i)
            sum = _mm_add_pd (sum, _mm_loadu_pd (src + 2 * i));
    }
    _mm_storeu_pd (pSum, sum);
}

std::int32_t PRIM_LEVEL (vecSumScaleToInt32Core) (const double* pValue, std::int32_t s)
{
    return scaleToInt32 (_mm_set_sd (sumLoad (pValue)), s);
}

void PRIM_LEVEL (vecSumScaleToComplexInt32Core) (const double* pValue, std::int32_t* pDst, std::int32_t s)
{
    const std::int32_t out[2] = { scaleToInt32 (_mm_set_sd (sumLoad (pValue)), s), scaleToInt32 (_mm_set_sd (sumLoad (pValue + 1)), s) };
    std::memcpy (pDst, out, sizeof out);
}
