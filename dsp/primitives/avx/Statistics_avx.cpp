/*
 * Computes single-precision reductions with AVX: sums, means and sample standard deviations, the
 * value and first position of the largest or smallest element, value-only extremes for float,
 * double and int16 arrays, and dot products, including one per lag. Each public *_avx entry
 * rejects null pointers and short lengths, then calls a bare kernel that assumes valid input. The
 * sum paths are chosen from the hint and from whether src lies on a float boundary. The aligned
 * paths first step through a scalar head up to a 16- or 32-byte boundary so that later loads can
 * be aligned. The dot product fixes its order of additions, so lagged results match single calls
 * bit for bit.
 */
#include "dsp/primitives/VectorDotProductLags.h"
#include "dsp/primitives/VectorStatistics.h"
#include "dsp/primitives/avx/StatisticsKernels_avx.h"
#include "dsp/primitives/avx/VectorHelpers_avx.h"
#include "dsp/primitives/detail/PointerAlignment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace cantorel_avx
{
namespace
{
using cantorel_prim::addressOf;

// Elements before src's 32-byte boundary, at most len.
std::int32_t headTo32 (const float* src, std::int32_t len)
{
    // Takes the bytes up to the next 32-byte boundary and divides by 4; the outer & 31 makes an
    // already aligned address give 0 rather than 32. Example: an address ending in 0x14 (20) gives
    // 12 bytes, which is 3 floats. The result lands exactly on the boundary only for src on a
    // float boundary, and every user checks that before relying on it.
    return std::min<std::int32_t> (len, static_cast<std::int32_t> (((32 - (addressOf (src) & 31)) & 31) / 4));
}

// A float partial sum collects at most this many elements before it is widened into the double
// totals. 8,192 floats is 32,768 bytes, so each block after the head starts on a 32-byte boundary
// again.
constexpr std::int32_t kSumBlock = 8192;

__m256d widenAndFold (__m256 v)
{
    // Converts both 128-bit halves to double and adds them, so double lane k holds v[k] + v[k +
    // 4].
    return _mm256_add_pd (_mm256_cvtps_pd (_mm256_castps256_ps128 (v)), _mm256_cvtps_pd (_mm256_extractf128_ps (v, 1)));
}

double horizontalSum (__m256d t)
{
    alignas (32) double lanes[4];
    _mm256_store_pd (lanes, t);
    // The order is fixed as (l0 + l1) + (l2 + l3), so the same lanes always round to the same sum.
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// The fewer than 32 elements after the four-accumulator steps go into the combined lanes in
// pieces of 16, 8, 4, 2 and 1; unused lanes take +0.
__m256 addPieces (__m256 combined, const float* p, std::int32_t rest)
{
    std::int32_t i = 0;
    // Example: rest 29 takes pieces of 16, 8, 4 and 1, and skips the pair.
    if (rest - i >= 16)
    {
        // These are aligned loads. p is on a 32-byte boundary because sumFast's head and its whole
        // 32-element steps keep it there, and each piece of 16 or 8 keeps the next piece aligned.
        combined = _mm256_add_ps (combined, _mm256_load_ps (p + i));
        combined = _mm256_add_ps (combined, _mm256_load_ps (p + i + 8));
        i += 16;
    }
    if (rest - i >= 8)
    {
        combined = _mm256_add_ps (combined, _mm256_load_ps (p + i));
        i += 8;
    }
    if (rest - i >= 4)
    {
        // Four floats go into the low half with zeros above; p + i is still 32-byte aligned, so
        // the 16-byte aligned load holds.
        combined = _mm256_add_ps (combined, _mm256_insertf128_ps (_mm256_setzero_ps(), _mm_load_ps (p + i), 0));
        i += 4;
    }
    if (rest - i >= 2)
    {
        // Two floats are read as one 64-bit value into lanes 0 and 1, and lanes 2 and 3 are
        // zeroed.
        const __m128 two = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p + i)));
        combined = _mm256_add_ps (combined, _mm256_insertf128_ps (_mm256_setzero_ps(), two, 0));
        i += 2;
    }
    if (rest - i >= 1)
        combined = _mm256_add_ps (combined, _mm256_insertf128_ps (_mm256_setzero_ps(), _mm_load_ss (p + i), 0));
    return combined;
}

// Squares of the pieces, the same way.
__m256 addSquaredPieces (__m256 combined, const float* p, std::int32_t rest)
{
    std::int32_t i = 0;
    auto sq = [] (__m256 v) { return _mm256_mul_ps (v, v); };
    if (rest - i >= 16)
    {
        combined = _mm256_add_ps (combined, sq (_mm256_load_ps (p + i)));
        combined = _mm256_add_ps (combined, sq (_mm256_load_ps (p + i + 8)));
        i += 16;
    }
    if (rest - i >= 8)
    {
        combined = _mm256_add_ps (combined, sq (_mm256_load_ps (p + i)));
        i += 8;
    }
    // tail holds the loaded floats with zero lanes, and squaring keeps those lanes at +0, so
    // unused lanes still add nothing.
    __m256 tail;
    if (rest - i >= 4)
    {
        tail = _mm256_insertf128_ps (_mm256_setzero_ps(), _mm_load_ps (p + i), 0);
        combined = _mm256_add_ps (combined, sq (tail));
        i += 4;
    }
    if (rest - i >= 2)
    {
        const __m128 two = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p + i)));
        tail = _mm256_insertf128_ps (_mm256_setzero_ps(), two, 0);
        combined = _mm256_add_ps (combined, sq (tail));
        i += 2;
    }
    if (rest - i >= 1)
    {
        tail = _mm256_insertf128_ps (_mm256_setzero_ps(), _mm_load_ss (p + i), 0);
        combined = _mm256_add_ps (combined, sq (tail));
    }
    return combined;
}

// Raw totals in double: the sum of the elements and the sum of their squares.
struct SumAndSquares
{
    double sum;
    double squares;
};

// Hint 1: single-precision partial sums restarted for every block of 8,192, carried in double.
SumAndSquares sumFast (const float* src, std::int32_t len, bool squares)
{
    // The head up to the 32-byte boundary is summed in scalar float and seeds lane 0 of the double
    // totals; its squares are formed even when they are not requested.
    const std::int32_t head = headTo32 (src, len);
    float headSum = 0.0f, headSquares = 0.0f;
    for (std::int32_t i = 0; i < head; ++i)
    {
        headSum += src[i];
        headSquares += src[i] * src[i];
    }
    __m256d total = _mm256_set_pd (0.0, 0.0, 0.0, static_cast<double> (headSum));
    __m256d totalSq = _mm256_set_pd (0.0, 0.0, 0.0, static_cast<double> (headSquares));
    std::int32_t i = head;

    // run sums count elements from src + i into four float accumulators per 32-element step, folds
    // them into the double totals and advances i. The accumulators restart at zero on every call.
    auto run = [&] (std::int32_t count, bool lastPiece) {
        __m256 a[4], q[4];
        for (int k = 0; k < 4; ++k)
            a[k] = q[k] = _mm256_setzero_ps();
        const float* p = src + i;
        std::int32_t done = 0;
        for (; count - done >= 32; done += 32)
            for (int k = 0; k < 4; ++k)
            {
                const __m256 v = _mm256_load_ps (p + done + 8 * k);
                a[k] = _mm256_add_ps (a[k], v);
                if (squares)
                    q[k] = _mm256_add_ps (q[k], _mm256_mul_ps (v, v));
            }
        // Combining as (a0 + a2) + (a1 + a3) fixes the rounding order.
        __m256 combined = _mm256_add_ps (_mm256_add_ps (a[0], a[2]), _mm256_add_ps (a[1], a[3]));
        __m256 combinedSq = _mm256_add_ps (_mm256_add_ps (q[0], q[2]), _mm256_add_ps (q[1], q[3]));
        // Only the final call can leave fewer than 32 elements, because every earlier call gets
        // exactly kSumBlock, which is a multiple of 32.
        if (lastPiece)
        {
            combined = addPieces (combined, p + done, count - done);
            if (squares)
                combinedSq = addSquaredPieces (combinedSq, p + done, count - done);
        }
        total = _mm256_add_pd (total, widenAndFold (combined));
        if (squares)
            totalSq = _mm256_add_pd (totalSq, widenAndFold (combinedSq));
        i += count;
    };
    // Example: 20,000 elements after the head run as 8,192, then 8,192, then a last piece of
    // 3,616, which is exactly 113 steps of 32.
    while (len - i >= kSumBlock)
        run (kSumBlock, false);
    if (len > i)
        run (len - i, true);
    return { horizontalSum (total), squares ? horizontalSum (totalSq) : 0.0 };
}

double sumDouble (const float* src, std::int32_t len)
{
    std::int32_t i = 0;
    double sum = 0.0;
    const std::int32_t head = headTo32 (src, len);
    // The vector path needs src on a float boundary, so the head lands on a 32-byte boundary for
    // the 16-byte aligned loads. It also needs at least one full step of 8 after the head.
    // Otherwise every element goes through the scalar loop below.
    if ((addressOf (src) & 3) == 0 && len >= head + 8)
    {
        for (; i < head; ++i)
            sum += static_cast<double> (src[i]);
        // The scalar head's sum seeds lane 0, so it joins the vector lanes in the final
        // fixed-order fold.
        __m256d acc0 = _mm256_set_pd (0.0, 0.0, 0.0, sum);
        __m256d acc1 = _mm256_setzero_pd();
        for (; len - i >= 8; i += 8)
        {
            acc0 = _mm256_add_pd (acc0, _mm256_cvtps_pd (_mm_load_ps (src + i)));
            acc1 = _mm256_add_pd (acc1, _mm256_cvtps_pd (_mm_load_ps (src + i + 4)));
        }
        sum = horizontalSum (_mm256_add_pd (acc0, acc1));
    }
    // The fewer than 8 leftover elements, or the whole array when the vector path was skipped, are
    // added one by one in double.
    for (; i < len; ++i)
        sum += static_cast<double> (src[i]);
    return sum;
}

// Plain running sums in double with no alignment requirement. They serve the heads and tails of
// sumAndSquaresDouble and every src off a float boundary.
SumAndSquares sumAndSquaresOneByOne (const float* src, std::int32_t len)
{
    double s = 0.0, q = 0.0;
    for (std::int32_t i = 0; i < len; ++i)
    {
        const double x = static_cast<double> (src[i]);
        s += x;
        q += x * x;
    }
    return { s, q };
}

// Any hint but 1: squares in double, 16 elements per step into four pairs of accumulators
// after a head up to src's 16-byte boundary.
SumAndSquares sumAndSquaresDouble (const float* src, std::int32_t len)
{
    // The head up to the 16-byte boundary holds 0 to 3 elements. Example: an address ending in 0x8
    // gives (16 - 8) / 4 = 2.
    const auto head = std::min<std::int32_t> (len, static_cast<std::int32_t> (((16 - (addressOf (src) & 15)) & 15) / 4));
    const SumAndSquares h = sumAndSquaresOneByOne (src, head);
    __m256d s[4], q[4];
    for (int k = 0; k < 4; ++k)
        s[k] = q[k] = _mm256_setzero_pd();
    s[0] = _mm256_set_pd (0.0, 0.0, 0.0, h.sum);
    q[0] = _mm256_set_pd (0.0, 0.0, 0.0, h.squares);
    std::int32_t i = head;
    for (; len - i >= 16; i += 16)
        for (int k = 0; k < 4; ++k)
        {
            // Floats are widened to double before squaring, so each square is exact. The 16-byte
            // aligned load relies on the head and on src lying on a float boundary, which
            // vecStdDevKernel_avx checks.
            const __m256d x = _mm256_cvtps_pd (_mm_load_ps (src + i + 4 * k));
            s[k] = _mm256_add_pd (s[k], x);
            q[k] = _mm256_add_pd (q[k], _mm256_mul_pd (x, x));
        }
    // The fewer than 16 remaining elements are summed in scalar double and added after the vector
    // totals.
    const SumAndSquares rest = sumAndSquaresOneByOne (src + i, len - i);
    const double sum = horizontalSum (_mm256_add_pd (_mm256_add_pd (s[0], s[1]), _mm256_add_pd (s[2], s[3])));
    const double squares = horizontalSum (_mm256_add_pd (_mm256_add_pd (q[0], q[1]), _mm256_add_pd (q[2], q[3])));
    return { sum + rest.sum, squares + rest.squares };
}
} // namespace
} // namespace cantorel_avx

using namespace cantorel_avx;

double vecSumFastKernel_avx (const float* src, std::int32_t len)
{
    // sumFast's aligned loads need its head to reach a 32-byte boundary, which only works for src
    // on a float boundary; any other address uses the double kernel.
    if ((addressOf (src) & 3) != 0)
        return vecSumDoubleKernel_avx (src, len);
    return sumFast (src, len, false).sum;
}

double vecSumDoubleKernel_avx (const float* src, std::int32_t len)
{
    return sumDouble (src, len);
}

float vecSumKernel_avx (const float* src, std::int32_t len, std::int32_t hint)
{
    // The double result is rounded to float once, here.
    return static_cast<float> (hint == kPrimHintFast ? vecSumFastKernel_avx (src, len) : vecSumDoubleKernel_avx (src, len));
}

float vecMeanKernel_avx (const float* src, std::int32_t len, std::int32_t hint)
{
    // The sum is rounded to float before the division and the quotient is rounded again, so the
    // mean comes from the float sum rather than the double one.
    return static_cast<float> (static_cast<double> (vecSumKernel_avx (src, len, hint)) / static_cast<double> (len));
}

void vecStdDevKernel_avx (const float* src, std::int32_t len, float* stdDev, std::int32_t hint)
{
    SumAndSquares sq;
    // An src off a float boundary sums one by one. Hint kPrimHintFast uses the blocked float sums
    // with squares, and any other hint uses the double squares.
    if ((addressOf (src) & 3) != 0)
        sq = sumAndSquaresOneByOne (src, len);
    else if (hint == kPrimHintFast)
        sq = sumFast (src, len, true);
    else
        sq = sumAndSquaresDouble (src, len);
    const double n = static_cast<double> (len);
    // n·Σx² − (Σx)² equals n·Σ(x − mean)², so dividing by n(n − 1) gives the sample variance.
    // Example: 1, 2, 3 give 3·14 − 36 = 6, and 6 / (2·3) = 1, so the deviation is 1. A d that is
    // zero, negative from rounding, or NaN yields 0.
    const double d = n * sq.squares - sq.sum * sq.sum;
    *stdDev = d > 0.0 ? static_cast<float> (std::sqrt (d / ((n - 1.0) * n))) : 0.0f;
}

PrimStatus vecMean_avx (const float* src, std::int32_t len, float* mean, std::int32_t hint)
{
    if (src == nullptr || mean == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    *mean = vecMeanKernel_avx (src, len, hint);
    return kPrimOk;
}

PrimStatus vecStdDev_avx (const float* src, std::int32_t len, float* stdDev, std::int32_t hint)
{
    if (src == nullptr || stdDev == nullptr)
        return kPrimErrNullPointer;
    // At least two elements are needed because the variance divides by n − 1.
    if (len < 2)
        return kPrimErrBadLength;
    vecStdDevKernel_avx (src, len, stdDev, hint);
    return kPrimOk;
}

// ---- Searches -------------------------------------------------------------------------------

namespace cantorel_avx
{
namespace
{
// Lengths up to this use searchShort, and later blocks this short are scanned in scalar code;
// searchLong requires one element more.
constexpr std::int32_t kShortSearchMax = 33;
// Lane indices are kept as floats, exact below 2^24; longer arrays are searched in blocks of
// that size and the block results combined with exact integer offsets.
constexpr std::int32_t kIndexBlock = 1 << 24;

// A candidate extreme and its index. searchLong returns index -1 when nothing beat its seed.
struct Found
{
    float value;
    std::int32_t index;
};

// The test is strict, so it is false for equal values and whenever either side is NaN; ties
// therefore keep the earlier candidate.
template <bool Max> bool better (float x, float than) { return Max ? x > than : x < than; }

template <bool Max>
Found searchShort (const float* src, std::int32_t len)
{
    // Element 0 is the starting candidate, so a NaN there is never beaten and is returned with
    // index 0.
    Found f { src[0], 0 };
    std::int32_t i = 1;
    // Example: len 10 runs vector steps over indices 1-4 and 5-8, then index 9 in the tail loop.
    if (len - i >= 4)
    {
        __m128 lv = _mm_set1_ps (src[0]);
        __m128i li = _mm_setzero_si128();
        // Lane l covers indices l + 1, l + 5 and so on in rising order. Because a lane only takes
        // a strictly better value, it keeps the first of equal values it sees.
        __m128i idx = _mm_setr_epi32 (1, 2, 3, 4);
        for (; len - i >= 4; i += 4)
        {
            const __m128 x = _mm_loadu_ps (src + i);
            const __m128 take = Max ? _mm_cmpgt_ps (x, lv) : _mm_cmplt_ps (x, lv);
            lv = _mm_blendv_ps (lv, x, take);
            li = _mm_castps_si128 (_mm_blendv_ps (_mm_castsi128_ps (li), _mm_castsi128_ps (idx), take));
            idx = _mm_add_epi32 (idx, _mm_set1_epi32 (4));
        }
        alignas (16) float v[4];
        alignas (16) std::int32_t ix[4];
        _mm_store_ps (v, lv);
        _mm_store_si128 (reinterpret_cast<__m128i*> (ix), li);
        f = { v[0], ix[0] };
        // Across lanes an equal value wins only with a lower index, which yields the first
        // occurrence overall.
        for (int l = 1; l < 4; ++l)
            if (better<Max> (v[l], f.value) || (v[l] == f.value && ix[l] < f.index))
                f = { v[l], ix[l] };
    }
    // Tail indices exceed every vector index, so the strict test alone keeps the first occurrence.
    for (; i < len; ++i)
        if (better<Max> (src[i], f.value))
            f = { src[i], i };
    return f;
}

// max/min return their second operand unless the first is strictly beyond it, exactly the
// take rule. The index select is bitwise (bitSelect): a blendv here would be split into scalar
// code.

template <bool Max>
void laneStep (__m256 x, __m256 idx, __m256& lv, __m256& li)
{
    // Ordered comparisons are false with a NaN on either side, so a NaN element moves neither a
    // lane's value nor its index.
    const __m256 take = _mm256_cmp_ps (x, lv, Max ? _CMP_GT_OQ : _CMP_LT_OQ);
    lv = Max ? _mm256_max_ps (x, lv) : _mm256_min_ps (x, lv);
    li = bitSelect (li, idx, take);
}

// len >= 34 and at most 2^24: eight lanes of (value, float index), all starting as (seed,
// seedIndex); an element is taken only when it beats its lane strictly.
template <bool Max>
Found searchLong (const float* src, std::int32_t len, float seed, float seedIndex)
{
    // Lanes that load nothing are filled with the seed. Lane values never fall behind the seed, so
    // a seed lane is never taken.
    const __m256 first = _mm256_set1_ps (seed);
    __m256 lv = first;
    __m256 li = _mm256_set1_ps (seedIndex);
    const __m256 eight = _mm256_set1_ps (8.0f);
    // laneNo builds the masks for the partial loads, and laneF gives each lane's starting index.
    const __m256i laneNo = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 laneF = _mm256_setr_ps (0, 1, 2, 3, 4, 5, 6, 7);

    const float* p = src;
    std::int32_t rest = len;
    __m256 idx = laneF;
    // m is the number of floats from the 32-byte boundary below src up to src.
    const auto m = static_cast<std::int32_t> ((addressOf (src) & 31) / 4);
    if ((addressOf (src) & 3) == 0 && m != 0)
    {
        // The head from the aligned address below src; lanes before src hold the seed and
        // cannot win.
        const __m256i keep = _mm256_castps_si256 (_mm256_cmp_ps (_mm256_cvtepi32_ps (laneNo), _mm256_set1_ps (static_cast<float> (m)), _CMP_GE_OQ));
        const float* base = src - m;
        const __m256 x = bitSelect (first, _mm256_maskload_ps (base, keep), _mm256_castsi256_ps (keep));
        // Lane m maps to index 0, so indices run from -m to 7 - m, and the negative ones belong
        // only to seed lanes. Example: m = 3 reads src[0..4] into lanes 3-7, then p = src + 5 and
        // rest = len - 5.
        idx = _mm256_sub_ps (laneF, _mm256_set1_ps (static_cast<float> (m)));
        laneStep<Max> (x, idx, lv, li);
        idx = _mm256_add_ps (idx, eight);
        p = base + 8;
        rest = len - (8 - m);
    }
    // Unaligned loads serve whether or not the head step ran. idx grows by 8 per step and stays an
    // exact float integer within a block of 2^24.
    for (; rest >= 16; rest -= 16, p += 16)
    {
        laneStep<Max> (_mm256_loadu_ps (p), idx, lv, li);
        idx = _mm256_add_ps (idx, eight);
        laneStep<Max> (_mm256_loadu_ps (p + 8), idx, lv, li);
        idx = _mm256_add_ps (idx, eight);
    }
    if (rest >= 8)
    {
        laneStep<Max> (_mm256_loadu_ps (p), idx, lv, li);
        idx = _mm256_add_ps (idx, eight);
        rest -= 8;
        p += 8;
    }
    // For the last 1 to 7 elements, lanes at or past rest are masked out. An AVX masked load does
    // not read memory for those lanes, and the lanes hold the seed instead.
    if (rest > 0)
    {
        const __m256i keep = _mm256_castps_si256 (_mm256_cmp_ps (_mm256_cvtepi32_ps (laneNo), _mm256_set1_ps (static_cast<float> (rest)), _CMP_LT_OQ));
        const __m256 x = bitSelect (first, _mm256_maskload_ps (p, keep), _mm256_castsi256_ps (keep));
        laneStep<Max> (x, idx, lv, li);
    }

    alignas (32) float v[8];
    alignas (32) float ix[8];
    _mm256_store_ps (v, lv);
    _mm256_store_ps (ix, li);
    // A tree reduction compares lanes 4 apart, then 2, then 1, leaving the winner in lane 0. An
    // equal value wins only with a lower index, so the earliest position survives.
    for (int gap : { 4, 2, 1 })
        for (int l = 0; l < gap; ++l)
            if (better<Max> (v[l + gap], v[l]) || (v[l + gap] == v[l] && ix[l + gap] < ix[l]))
            {
                v[l] = v[l + gap];
                ix[l] = ix[l + gap];
            }
    // The float index is converted back to int; -1 means no lane beat the seed.
    return { v[0], static_cast<std::int32_t> (ix[0]) };
}

template <bool Max>
void searchKernel (const float* src, std::int32_t len, float* value, std::int32_t* index)
{
    // The first block is seeded with src[0] at index 0. Callers must pass len above
    // kShortSearchMax, as searchEntry does.
    Found best = searchLong<Max> (src, std::min (len, kIndexBlock), src[0], 0.0f);
    // Later blocks start from the best value so far with no index (-1): only an element that
    // beats it strictly is taken, so the first occurrence stays first.
    for (std::int64_t start = kIndexBlock; start < len; start += kIndexBlock)
    {
        // start is 64-bit because it can step past the int32 range. For len 2^31 - 1 the last
        // block starts at 127 · 2^24, and the next value, 2^31, ends the loop.
        const auto count = static_cast<std::int32_t> (std::min<std::int64_t> (kIndexBlock, len - start));
        const float* block = src + start;
        // Blocks of 33 or fewer use the scalar strict test against the running best, because
        // searchLong requires 34 or more.
        if (count > kShortSearchMax)
        {
            const Found f = searchLong<Max> (block, count, best.value, -1.0f);
            // Index -1 means nothing in this block strictly beat the running best. Otherwise the
            // block's index is shifted by the exact integer start.
            if (f.index >= 0)
                best = { f.value, static_cast<std::int32_t> (start) + f.index };
        }
        else
            for (std::int32_t i = 0; i < count; ++i)
                if (better<Max> (block[i], best.value))
                    best = { block[i], static_cast<std::int32_t> (start) + i };
    }
    *value = best.value;
    *index = best.index;
}

template <bool Max>
void valueKernel (const float* src, std::int32_t len, float* value)
{
    // Every lane starts at src[0], so a NaN there stays in every lane and is returned.
    __m256 acc = _mm256_set1_ps (src[0]);
    std::int32_t i = 1;
    for (; len - i >= 8; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (src + i);
        // max/min return the second operand when either is NaN: a NaN element is skipped.
        acc = Max ? _mm256_max_ps (x, acc) : _mm256_min_ps (x, acc);
    }
    alignas (32) float v[8];
    _mm256_store_ps (v, acc);
    // The lanes are reduced with the strict test, then the fewer than 8 leftovers are checked one
    // by one.
    float r = v[0];
    for (int l = 1; l < 8; ++l)
        if (better<Max> (v[l], r))
            r = v[l];
    for (; i < len; ++i)
        if (better<Max> (src[i], r))
            r = src[i];
    *value = r;
}

template <bool Max>
PrimStatus searchEntry (const float* src, std::int32_t len, float* value, std::int32_t* index)
{
    // A null index turns the call into a value-only search, which does its own argument checks.
    if (index == nullptr)
        return Max ? vecMaxValue_avx (src, len, value) : vecMinValue_avx (src, len, value);
    if (src == nullptr || value == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    // Up to 33 elements run the 4-lane search directly; longer arrays go through the blocked
    // kernels.
    if (len <= kShortSearchMax)
    {
        const Found f = searchShort<Max> (src, len);
        *value = f.value;
        *index = f.index;
    }
    else if (Max)
        vecMaxIndexKernel_avx (src, len, value, index);
    else
        vecMinIndexKernel_avx (src, len, value, index);
    return kPrimOk;
}
} // namespace
} // namespace cantorel_avx

void vecMaxIndexKernel_avx (const float* src, std::int32_t len, float* value, std::int32_t* index) { searchKernel<true> (src, len, value, index); }
void vecMinIndexKernel_avx (const float* src, std::int32_t len, float* value, std::int32_t* index) { searchKernel<false> (src, len, value, index); }
void vecMaxValueKernel_avx (const float* src, std::int32_t len, float* value) { valueKernel<true> (src, len, value); }
void vecMinValueKernel_avx (const float* src, std::int32_t len, float* value) { valueKernel<false> (src, len, value); }

PrimStatus vecMaxIndex_avx (const float* src, std::int32_t len, float* maxValue, std::int32_t* index)
{
    return searchEntry<true> (src, len, maxValue, index);
}

PrimStatus vecMinIndex_avx (const float* src, std::int32_t len, float* minValue, std::int32_t* index)
{
    return searchEntry<false> (src, len, minValue, index);
}

PrimStatus vecMaxValue_avx (const float* src, std::int32_t len, float* value)
{
    if (src == nullptr || value == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecMaxValueKernel_avx (src, len, value);
    return kPrimOk;
}

PrimStatus vecMinValue_avx (const float* src, std::int32_t len, float* value)
{
    if (src == nullptr || value == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecMinValueKernel_avx (src, len, value);
    return kPrimOk;
}

void vecMaxValueDoubleKernel_avx (const double* src, std::int32_t len, double* result)
{
    // This follows the same scheme as valueKernel, with four doubles per step. _mm256_max_pd keeps
    // acc when either operand is NaN, and the scalar ternaries below do the same.
    __m256d acc = _mm256_set1_pd (src[0]);
    std::int32_t i = 1;
    for (; len - i >= 4; i += 4)
        acc = _mm256_max_pd (_mm256_loadu_pd (src + i), acc);
    alignas (32) double v[4];
    _mm256_store_pd (v, acc);
    double r = v[0];
    for (int l = 1; l < 4; ++l)
        r = v[l] > r ? v[l] : r;
    for (; i < len; ++i)
        r = src[i] > r ? src[i] : r;
    *result = r;
}

void vecMinValueDoubleKernel_avx (const double* src, std::int32_t len, double* result)
{
    __m256d acc = _mm256_set1_pd (src[0]);
    std::int32_t i = 1;
    for (; len - i >= 4; i += 4)
        acc = _mm256_min_pd (_mm256_loadu_pd (src + i), acc);
    alignas (32) double v[4];
    _mm256_store_pd (v, acc);
    double r = v[0];
    for (int l = 1; l < 4; ++l)
        r = v[l] < r ? v[l] : r;
    for (; i < len; ++i)
        r = src[i] < r ? src[i] : r;
    *result = r;
}

// Eight signed int16 lanes per 128-bit step. Integers have no NaN or rounding, so the lanes and
// the tail combine by plain max.
void vecMaxValueInt16Kernel_avx (const std::int16_t* src, std::int32_t len, std::int16_t* result)
{
    __m128i acc = _mm_set1_epi16 (src[0]);
    std::int32_t i = 1;
    for (; len - i >= 8; i += 8)
        acc = _mm_max_epi16 (acc, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i)));
    alignas (16) std::int16_t v[8];
    _mm_store_si128 (reinterpret_cast<__m128i*> (v), acc);
    std::int16_t r = *std::max_element (v, v + 8);
    for (; i < len; ++i)
        r = std::max (r, src[i]);
    *result = r;
}

// Mirrors the int16 maximum, using _mm_min_epi16, std::min_element and std::min.
void vecMinValueInt16Kernel_avx (const std::int16_t* src, std::int32_t len, std::int16_t* result)
{
    __m128i acc = _mm_set1_epi16 (src[0]);
    std::int32_t i = 1;
    for (; len - i >= 8; i += 8)
        acc = _mm_min_epi16 (acc, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i)));
    alignas (16) std::int16_t v[8];
    _mm_store_si128 (reinterpret_cast<__m128i*> (v), acc);
    std::int16_t r = *std::min_element (v, v + 8);
    for (; i < len; ++i)
        r = std::min (r, src[i]);
    *result = r;
}

// ---- Dot product ----------------------------------------------------------------------------

namespace cantorel_avx
{
namespace
{
// Two floats into lanes 0 and 1, zeros above; any alignment.
inline __m128 loadPair (const float* p)
{
    return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
}

// One float into lane 0, zeros above; any alignment (the arrays may sit off float boundaries).
inline __m128 loadOne (const float* p)
{
    float v;
    std::memcpy (&v, p, sizeof v);
    return _mm_set_ss (v);
}

// The product sits in lane 0, and the other lanes hold 0 · 0 = +0.
inline __m128 productOne (const float* a, const float* b, std::int32_t i)
{
    return _mm_mul_ps (loadOne (a + i), loadOne (b + i));
}

// The order of additions is fixed (the analysis' results rest on it): below 16 values, pairs
// into lanes 0 and 1; otherwise single products into lane 0 until one of the arrays reaches a
// 16-byte boundary (when both sit on float boundaries), blocks of 16 into four accumulators,
// then pairs and a last single product into the first, and the lanes summed in pairs. Zero
// products stand in for the lanes a step leaves alone: 0 * 0 is +0, and +0 added to a lane
// that started at +0 changes nothing.
inline float dotProduct (const float* src1, const float* src2, std::int32_t len)
{
    // Example: len 5 gives lane 0 = p0 + p2 and lane 1 = p1 + p3, then p4 joins lane 1, so the
    // result is (p0 + p2) + (p1 + p3 + p4).
    if (len <= 15)
    {
        __m128 lanes = _mm_setzero_ps();
        std::int32_t i = 0;
        for (; len - i >= 2; i += 2)
            lanes = _mm_add_ps (lanes, _mm_mul_ps (loadPair (src1 + i), loadPair (src2 + i)));
        if (i < len)
            lanes = _mm_add_ps (lanes, _mm_shuffle_ps (productOne (src1, src2, i), productOne (src1, src2, i), 0x51));
        // movehdup copies lane 1 down, so lane 0 becomes lane 0 + lane 1.
        return _mm_cvtss_f32 (_mm_add_ss (lanes, _mm_movehdup_ps (lanes)));
    }

    __m128 acc0 = _mm_setzero_ps(), acc1 = acc0, acc2 = acc0, acc3 = acc0;
    std::int32_t i = 0;
    // The head and the four-accumulator loop run only when both arrays sit on float boundaries.
    // Otherwise every element goes through the pair loop into acc0 alone.
    if ((addressOf (src1) & 3) == 0 && (addressOf (src2) & 3) == 0)
    {
        const auto headOf = [] (const float* p) { return static_cast<std::int32_t> (((16 - (addressOf (p) & 15)) & 15) / 4); };
        // The smaller head brings one array to its 16-byte boundary; the other may stay off it,
        // which the unaligned loads allow. Example: addresses ending in 0x4 and 0x8 give heads 3
        // and 2, so 2 single products.
        const std::int32_t head = std::min (headOf (src1), headOf (src2));
        for (; i < head; ++i)
            acc0 = _mm_add_ps (acc0, productOne (src1, src2, i));
        for (; len - i >= 16; i += 16)
        {
            acc0 = _mm_add_ps (acc0, _mm_mul_ps (_mm_loadu_ps (src1 + i), _mm_loadu_ps (src2 + i)));
            acc1 = _mm_add_ps (acc1, _mm_mul_ps (_mm_loadu_ps (src1 + i + 4), _mm_loadu_ps (src2 + i + 4)));
            acc2 = _mm_add_ps (acc2, _mm_mul_ps (_mm_loadu_ps (src1 + i + 8), _mm_loadu_ps (src2 + i + 8)));
            acc3 = _mm_add_ps (acc3, _mm_mul_ps (_mm_loadu_ps (src1 + i + 12), _mm_loadu_ps (src2 + i + 12)));
        }
    }
    // The pairs after the blocks, or the whole array when the arrays are off float boundaries, add
    // into lanes 0 and 1 of acc0, and an odd last product goes into lane 0.
    for (; len - i >= 2; i += 2)
        acc0 = _mm_add_ps (acc0, _mm_mul_ps (loadPair (src1 + i), loadPair (src2 + i)));
    if (i < len)
        acc0 = _mm_add_ps (acc0, productOne (src1, src2, i));

    // (l0 + l1) + (l2 + l3) of (acc0 + acc1) + (acc2 + acc3).
    const __m128 s = _mm_add_ps (_mm_add_ps (acc0, acc1), _mm_add_ps (acc2, acc3));
    const __m128 pairs = _mm_add_ps (s, _mm_movehdup_ps (s));
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_movehl_ps (pairs, pairs)));
}
} // namespace
} // namespace cantorel_avx

void vecDotProductKernel_avx (const float* src1, const float* src2, std::int32_t len, float* result)
{
    *result = cantorel_avx::dotProduct (src1, src2, len);
}

PrimStatus vecDotProduct_avx (const float* src1, const float* src2, std::int32_t len, float* result)
{
    if (src1 == nullptr || src2 == nullptr || result == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecDotProductKernel_avx (src1, src2, len, result);
    return kPrimOk;
}

// Each lag through the kernel above, so every result is bitwise vecDotProduct's.
PrimStatus vecDotProductLags_avx (const float* src1, const float* src2, std::int32_t len, std::int32_t lags,
                                  std::int32_t step1, std::int32_t step2, std::int32_t shrink, float* dst)
{
    if (src1 == nullptr || src2 == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (! dotLagLengthsValid (len, lags, shrink))
        return kPrimErrBadLength;
    // Lag j reads src1 from j · step1 and src2 from j · step2, over len − j · shrink elements.
    // Example: len 100 with shrink 1 gives 97 elements at lag 3.
    for (std::int32_t j = 0; j < lags; ++j)
    {
        // j is widened to ptrdiff_t so the offsets are multiplied in pointer width rather than in
        // int32.
        const std::ptrdiff_t at = j;
        dst[j] = cantorel_avx::dotProduct (src1 + at * step1, src2 + at * step2, len - j * shrink);
    }
    return kPrimOk;
}
