// Reductions of an SSE level: sums and mean, standard deviation, maximum and minimum with
// and without their index, element-wise maximum, dot product and the product of packed
// spectra.
//
// No include guard on purpose: included at global scope by a level's .cpp after it defined
// PRIM_LEVEL_NS and PRIM_LEVEL(name) and included SseLevelCommon.inl inside that namespace
// (see ElementwiseSse.inl). Differences between the levels are chosen by __SSE4_1__.

namespace PRIM_LEVEL_NS
{
namespace
{
constexpr std::int32_t kSumBlock = 32768;
constexpr std::int32_t kStdDevBlock = 1024;
constexpr std::int32_t kSearchBlock = 2048;
constexpr std::int32_t kShortSearch = 33;

// The two partial sums lane0 + lane2 and lane1 + lane3 of up to 32768 elements.
template <bool Aligned>
void sumBlockCore (const float*& p, std::int32_t count, float& part0, float& part1)
{
    __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    std::int32_t i = 0;
    for (; count - i >= 16; i += 16)
    {
        a0 = _mm_add_ps (a0, load4<Aligned> (p + i));
        a1 = _mm_add_ps (a1, load4<Aligned> (p + i + 4));
        a2 = _mm_add_ps (a2, load4<Aligned> (p + i + 8));
        a3 = _mm_add_ps (a3, load4<Aligned> (p + i + 12));
    }
    __m128 s = _mm_add_ps (_mm_add_ps (a0, a2), _mm_add_ps (a1, a3));
    for (; count - i >= 4; i += 4)
        s = _mm_add_ps (s, _mm_loadu_ps (p + i));
    if (count - i >= 2)
    {
        s = _mm_add_ps (s, _mm_setr_ps (ld (p + i), ld (p + i + 1), 0.0f, 0.0f));
        i += 2;
    }
    if (count > i)
        s = _mm_add_ss (s, _mm_set_ss (ld (p + i)));
    const __m128 pairs = _mm_add_ps (s, _mm_movehl_ps (s, s));
    part0 = _mm_cvtss_f32 (pairs);
    part1 = _mm_cvtss_f32 (_mm_shuffle_ps (pairs, pairs, 1));
    p += count;
}

inline float horizontalSum4 (__m128 v)
{
#ifdef __SSE3__
    const __m128 h = _mm_hadd_ps (v, v);  // (l0 + l1), (l2 + l3)
    return _mm_cvtss_f32 (_mm_hadd_ps (h, h));
#else
    alignas (16) float l[4];
    _mm_store_ps (l, v);
    return (l[0] + l[1]) + (l[2] + l[3]);
#endif
}

// (l0 + l2) + (l1 + l3) and its double twin, the final steps of the dot product and sums.
inline float lanesPairwise (__m128 v)
{
    const __m128 pairs = _mm_add_ps (v, _mm_movehl_ps (v, v));
    return _mm_cvtss_f32 (_mm_add_ss (_mm_shuffle_ps (pairs, pairs, 1), pairs));
}

inline double lanesOf (__m128d v)
{
    return _mm_cvtsd_f64 (_mm_add_sd (v, _mm_unpackhi_pd (v, v)));
}

inline __m128d lowPair (__m128 x) { return _mm_cvtps_pd (x); }
inline __m128d highPair (__m128 x) { return _mm_cvtps_pd (_mm_movehl_ps (x, x)); }

// ---- Standard deviation sums -------------------------------------------------------------

struct Moments
{
    double sum, squares;
};

// A block of single-precision sums: first four of each 8 into A, next four into B.
template <bool Aligned>
void momentBlock (const float* p, std::int32_t count, __m128d& s, __m128d& q)
{
    __m128 a = _mm_setzero_ps(), b = a, qa = a, qb = a;
    std::int32_t i = 0;
    for (; count - i >= 8; i += 8)
    {
        const __m128 x = load4<Aligned> (p + i), y = load4<Aligned> (p + i + 4);
        a = _mm_add_ps (a, x);
        b = _mm_add_ps (b, y);
        qa = _mm_add_ps (qa, _mm_mul_ps (x, x));
        qb = _mm_add_ps (qb, _mm_mul_ps (y, y));
    }
    if (count - i >= 4)
    {
        const __m128 x = _mm_loadu_ps (p + i);
        a = _mm_add_ps (a, x);
        qa = _mm_add_ps (qa, _mm_mul_ps (x, x));
        i += 4;
    }
    if (count - i >= 2)
    {
        const __m128 x = _mm_setr_ps (ld (p + i), ld (p + i + 1), 0.0f, 0.0f);
        a = _mm_add_ps (a, x);
        qa = _mm_add_ps (qa, _mm_mul_ps (x, x));
        i += 2;
    }
    if (count > i)
    {
        const __m128 x = _mm_set_ss (ld (p + i));
        a = _mm_add_ss (a, x);
        qa = _mm_add_ss (qa, _mm_mul_ss (x, x));
    }
    s = _mm_add_pd (s, _mm_setr_pd (horizontalSum4 (a), horizontalSum4 (b)));
    q = _mm_add_pd (q, _mm_setr_pd (horizontalSum4 (qa), horizontalSum4 (qb)));
}

inline float deviationOf (std::int32_t n, const Moments& m)
{
    const double count = n;
    const double numerator = count * m.squares - m.sum * m.sum;
    // Rounding can make the numerator negative; NaN fails the test as well.
    const double clamped = numerator > 0.0 ? numerator : 0.0;
    return static_cast<float> (std::sqrt (clamped / (count * (count - 1.0))));
}

// ---- Searches ----------------------------------------------------------------------------

// Wins (a over b): strictly greater for the maximum, strictly smaller for the minimum, so
// equal values and NaN keep b.
template <bool Max>
inline __m128 pick (__m128 a, __m128 b)
{
    return Max ? _mm_max_ps (a, b) : _mm_min_ps (a, b);
}

template <bool Max>
inline bool better (float a, float b)
{
    return Max ? a > b : a < b;
}

template <bool Max>
inline __m128 winsMask (__m128 a, __m128 b)
{
    return Max ? _mm_cmpgt_ps (a, b) : _mm_cmplt_ps (a, b);
}

// Lane 0 of the extreme of the four lanes: lanes 2 and 3 with 0 and 1, then lane 1 with 0.
template <bool Max>
inline float foldLanes (__m128 v)
{
    v = pick<Max> (_mm_movehl_ps (v, v), v);
    v = pick<Max> (_mm_shuffle_ps (v, v, 1), v);
    return _mm_cvtss_f32 (v);
}

// Without NaN: a NaN among the first eight would hold its lane for good. It starts as the
// worst value instead, which never replaces the running best.
template <bool Max>
inline __m128 startLanes (const float* p)
{
    const __m128 x = _mm_load_ps (p);
    return select (x, _mm_set1_ps (Max ? -INFINITY : INFINITY), _mm_cmpunord_ps (x, x));
}

template <bool Max>
float blockExtreme (const float* src, std::int32_t n)
{
    __m128 a = startLanes<Max> (src), b = startLanes<Max> (src + 4);
    for (std::int32_t i = 8; i < n; i += 8)
    {
        a = pick<Max> (_mm_load_ps (src + i), a);
        b = pick<Max> (_mm_load_ps (src + i + 4), b);
    }
    return foldLanes<Max> (pick<Max> (b, a));
}

// The smallest lane index among the lanes that hold the extreme (mask set); 2147483647 when
// no lane does.
inline std::int32_t firstIndexAmong (__m128i index, __m128 holds)
{
    const __m128i none = _mm_set1_epi32 (0x7FFFFFFF);
    __m128i v = _mm_castps_si128 (select (_mm_castsi128_ps (none), _mm_castsi128_ps (index), holds));
#ifdef __SSE4_1__
    v = _mm_min_epi32 (v, _mm_shuffle_epi32 (v, _MM_SHUFFLE (1, 0, 3, 2)));
    v = _mm_min_epi32 (v, _mm_shuffle_epi32 (v, _MM_SHUFFLE (2, 3, 0, 1)));
#else
    // Lanes 0 and 1 against lanes 2 and 3, then lane 0 against lane 1.
    __m128i other = _mm_shuffle_epi32 (v, _MM_SHUFFLE (1, 0, 3, 2));
    __m128i smaller = _mm_cmplt_epi32 (other, v);
    v = _mm_or_si128 (_mm_and_si128 (smaller, other), _mm_andnot_si128 (smaller, v));
    other = _mm_shuffle_epi32 (v, _MM_SHUFFLE (2, 3, 0, 1));
    smaller = _mm_cmplt_epi32 (other, v);
    v = _mm_or_si128 (_mm_and_si128 (smaller, other), _mm_andnot_si128 (smaller, v));
#endif
    return _mm_cvtsi128_si32 (v);
}

inline __m128i selectIndex (__m128i a, __m128i b, __m128 mask)
{
    return _mm_castps_si128 (select (_mm_castsi128_ps (a), _mm_castsi128_ps (b), mask));
}

// The short path (len <= 33): lane maxima and lane indices over steps of 8.
template <bool Max>
void shortSearch (const float* src, std::int32_t len, float& best, std::int32_t& index)
{
    best = ld (src);
    index = 0;
    std::int32_t i = 1;
    auto one = [&] (std::int32_t k) {
        const float x = ld (src + k);
        if (better<Max> (x, best))
        {
            best = x;
            index = k;
        }
    };
    const std::int32_t peel = aligned4 (src + 1) ? headTo16 (src + 1) : 0;
    if (aligned4 (src + 1) && len - 1 >= peel + 8)
    {
        for (const std::int32_t end = 1 + peel; i < end; ++i)
            one (i);
        __m128 lanes = _mm_set1_ps (best);
        __m128i lanesIndex = _mm_set1_epi32 (index);
        const __m128i four = _mm_set1_epi32 (4);
        __m128i position = _mm_add_epi32 (_mm_set1_epi32 (i), _mm_setr_epi32 (0, 1, 2, 3));
        for (; len - i >= 8; i += 8)
            for (int half = 0; half < 2; ++half)
            {
                const __m128 x = _mm_load_ps (src + i + 4 * half);
                const __m128 wins = winsMask<Max> (x, lanes);
                lanes = select (lanes, x, wins);
                lanesIndex = selectIndex (lanesIndex, position, wins);
                position = _mm_add_epi32 (position, four);
            }
        const float top = foldLanes<Max> (lanes);
        const std::int32_t at = firstIndexAmong (lanesIndex, _mm_cmpeq_ps (lanes, _mm_set1_ps (top)));
        if (at != 0x7FFFFFFF)
        {
            best = top;
            index = at;
        }
    }
    for (; i < len; ++i)
        one (i);
}

template <bool Max>
void blockedSearch (const float* src, std::int32_t len, float& best, std::int32_t& index)
{
    best = ld (src);
    index = 0;
    std::int32_t i = 0;
    auto one = [&] (std::int32_t k) {
        const float x = ld (src + k);
        if (better<Max> (x, best))
        {
            best = x;
            index = k;
        }
    };
    // A source that is not 4-byte aligned never reaches a 16-byte boundary: element by element.
    if (! aligned4 (src))
    {
        for (; i < len; ++i)
            one (i);
        return;
    }
    for (; ! aligned16 (src + i); ++i)
        one (i);
    const std::int32_t remaining = len - i;
    std::int32_t body = remaining - remaining % 8;
    while (body > 0)
    {
        const std::int32_t count = std::min (body, kSearchBlock);
        const float m = blockExtreme<Max> (src + i, count);
        if (better<Max> (m, best))
        {
            best = m;
            index = i + PRIM_LEVEL (vecFindValueIndex) (src + i, &best);
        }
        i += count;
        body -= count;
    }
    for (; i < len; ++i)
        one (i);
}

template <bool Max>
void valueSearch (const float* src, std::int32_t n, float* pOut)
{
    const __m128 first = _mm_set1_ps (ld (src));
    __m128 acc = first;
    float best = ld (src);
    std::int32_t i = 0;
    if (! aligned4 (src))
    {
        for (; n - i >= 4; i += 4)
            acc = pick<Max> (_mm_loadu_ps (src + i), acc);
    }
    else
    {
        for (const std::int32_t head = std::min (n, headTo16 (src)); i < head; ++i)
            if (better<Max> (ld (src + i), best))
                best = ld (src + i);
        if ((addressBits (src + i) & 31) != 0 && n - i >= 4)
        {
            acc = pick<Max> (_mm_load_ps (src + i), acc);
            i += 4;
        }
        __m128 a0 = acc, a1 = first, a2 = first, a3 = first;
        for (; n - i >= 16; i += 16)
        {
            a0 = pick<Max> (_mm_load_ps (src + i), a0);
            a1 = pick<Max> (_mm_load_ps (src + i + 4), a1);
            a2 = pick<Max> (_mm_load_ps (src + i + 8), a2);
            a3 = pick<Max> (_mm_load_ps (src + i + 12), a3);
        }
        acc = pick<Max> (pick<Max> (a2, a0), pick<Max> (a3, a1));
        for (; n - i >= 4; i += 4)
            acc = pick<Max> (_mm_load_ps (src + i), acc);
    }
    const float lanes = foldLanes<Max> (acc);
    if (better<Max> (lanes, best))
        best = lanes;
    for (; i < n; ++i)
        if (better<Max> (ld (src + i), best))
            best = ld (src + i);
    *pOut = best;
}

template <bool Max>
PrimStatus extremeIndex (const float* src, std::int32_t len, float* pValue, std::int32_t* pIndex)
{
    if (src == nullptr || pValue == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    if (pIndex == nullptr)
    {
        valueSearch<Max> (src, len, pValue);
        return kPrimOk;
    }
    float best = 0;
    std::int32_t index = 0;
    if (len <= kShortSearch)
        shortSearch<Max> (src, len, best, index);
    else
        blockedSearch<Max> (src, len, best, index);
    *pValue = best;
    *pIndex = index;
    return kPrimOk;
}

// ---- Dot product -------------------------------------------------------------------------

struct DotState
{
    __m128 v0 = _mm_setzero_ps(), v1 = _mm_setzero_ps(), v2 = _mm_setzero_ps(), v3 = _mm_setzero_ps();
};

inline void dotSingle (DotState& s, const float* a, const float* b, std::int32_t i)
{
    s.v0 = _mm_add_ss (s.v0, _mm_mul_ss (_mm_set_ss (ld (a + i)), _mm_set_ss (ld (b + i))));
}

// Pairs of products into lanes 0 and 1 of V0, an odd last one into lane 0.
inline void dotPairs (DotState& s, const float* a, const float* b, std::int32_t i, std::int32_t n)
{
    for (; n - i >= 2; i += 2)
        s.v0 = _mm_add_ps (s.v0, _mm_mul_ps (_mm_setr_ps (ld (a + i), ld (a + i + 1), 0, 0), _mm_setr_ps (ld (b + i), ld (b + i + 1), 0, 0)));
    if (n > i)
        dotSingle (s, a, b, i);
}

template <bool AAligned, bool BAligned>
inline std::int32_t dotSteps16 (DotState& s, const float* a, const float* b, std::int32_t i, std::int32_t n)
{
    for (; n - i >= 16; i += 16)
    {
        s.v0 = _mm_add_ps (s.v0, _mm_mul_ps (load4<AAligned> (a + i), load4<BAligned> (b + i)));
        s.v1 = _mm_add_ps (s.v1, _mm_mul_ps (load4<AAligned> (a + i + 4), load4<BAligned> (b + i + 4)));
        s.v2 = _mm_add_ps (s.v2, _mm_mul_ps (load4<AAligned> (a + i + 8), load4<BAligned> (b + i + 8)));
        s.v3 = _mm_add_ps (s.v3, _mm_mul_ps (load4<AAligned> (a + i + 12), load4<BAligned> (b + i + 12)));
    }
    return i;
}

inline float dotFinish (const DotState& s)
{
    return lanesPairwise (_mm_add_ps (_mm_add_ps (s.v0, s.v1), _mm_add_ps (s.v2, s.v3)));
}

#ifdef __SSE4_1__
// One array 16-byte aligned, the other not: one step of 4 into V0, then steps of 12 into
// V0, V1 and V2 while 16 elements remain, then pairs and a single product into V0.
inline float dotRealigned (DotState& s, const float* aligned, const float* other, std::int32_t i, std::int32_t n)
{
    s.v0 = _mm_add_ps (s.v0, _mm_mul_ps (_mm_load_ps (aligned + i), _mm_loadu_ps (other + i)));
    i += 4;
    for (; n - i >= 16; i += 12)
    {
        s.v0 = _mm_add_ps (s.v0, _mm_mul_ps (_mm_load_ps (aligned + i), _mm_loadu_ps (other + i)));
        s.v1 = _mm_add_ps (s.v1, _mm_mul_ps (_mm_load_ps (aligned + i + 4), _mm_loadu_ps (other + i + 4)));
        s.v2 = _mm_add_ps (s.v2, _mm_mul_ps (_mm_load_ps (aligned + i + 8), _mm_loadu_ps (other + i + 8)));
    }
    dotPairs (s, aligned, other, i, n);
    return dotFinish (s);
}
#endif

float dotProduct (const float* a, const float* b, std::int32_t n)
{
    if (n <= 15)
    {
        __m128 l = _mm_setzero_ps();  // lanes 0 and 1 hold L0 and L1
        std::int32_t i = 0;
        for (; n - i >= 2; i += 2)
            l = _mm_add_ps (l, _mm_mul_ps (_mm_setr_ps (ld (a + i), ld (a + i + 1), 0, 0), _mm_setr_ps (ld (b + i), ld (b + i + 1), 0, 0)));
        if (n > i)
            l = _mm_add_ps (l, _mm_setr_ps (0, ld (a + i) * ld (b + i), 0, 0));
        return _mm_cvtss_f32 (_mm_add_ss (_mm_shuffle_ps (l, l, 1), l));
    }
    DotState s;
    std::int32_t i = 0;
    if (aligned16 (a) && aligned16 (b))
    {
        i = dotSteps16<true, true> (s, a, b, i, n);
        dotPairs (s, a, b, i, n);
        return dotFinish (s);
    }
#ifdef __SSE4_1__
    if (! aligned4 (a) || ! aligned4 (b))
    {
        dotPairs (s, a, b, 0, n);
        return dotFinish (s);
    }
    if (aligned16 (a))
        return dotRealigned (s, a, b, 0, n);
    if (aligned16 (b))
        return dotRealigned (s, b, a, 0, n);
    for (; ! aligned16 (b + i); ++i)
        dotSingle (s, a, b, i);
    if (aligned16 (a + i))
    {
        i = dotSteps16<true, true> (s, a, b, i, n);
        dotPairs (s, a, b, i, n);
        return dotFinish (s);
    }
    return dotRealigned (s, b, a, i, n);
#else
    // Align src2 (src1 when only src1 can be aligned); when neither is 4-byte aligned every
    // product goes into lane 0 one at a time.
    const float* toAlign = b;
    const float* other = a;
    if (! aligned4 (b) && aligned4 (a))
        std::swap (toAlign, other);
    for (; i < n && ! aligned16 (toAlign + i); ++i)
        dotSingle (s, toAlign, other, i);
    if (aligned16 (other + i))
        i = dotSteps16<true, true> (s, toAlign, other, i, n);
    else
        i = dotSteps16<true, false> (s, toAlign, other, i, n);
    dotPairs (s, toAlign, other, i, n);
    return dotFinish (s);
#endif
}

// ---- Element-wise maximum and complex products -------------------------------------------

template <bool SrcAligned>
inline std::int32_t maxSteps (const float* src, float* dst, std::int32_t i, std::int32_t n, std::int32_t block)
{
    for (; n - i >= block; i += block)
        for (std::int32_t k = 0; k < block; k += 4)
            _mm_store_ps (dst + i + k, _mm_max_ps (load4<SrcAligned> (src + i + k), _mm_load_ps (dst + i + k)));
    return i;
}

inline void complexProductOne (const float* s, float* d)
{
    const float sr = ld (s), si = ld (s + 1), dr = ld (d), di = ld (d + 1);
    const float re = sr * dr - si * di;
    const float im = si * dr + sr * di;
    st (d, re);
    st (d + 1, im);
}

// Two complex pairs: (dr sr - di si, di sr + dr si).
inline __m128 complexProduct2 (__m128 s, __m128 d)
{
    const __m128 sr = _mm_moveldup_ps (s), si = _mm_movehdup_ps (s);
    const __m128 dSwapped = _mm_shuffle_ps (d, d, _MM_SHUFFLE (2, 3, 0, 1));
    return _mm_addsub_ps (_mm_mul_ps (d, sr), _mm_mul_ps (dSwapped, si));
}

template <bool SAligned, bool DAligned>
inline std::uint32_t complexSteps (const float* s, float* d, std::uint32_t pairs)
{
    std::uint32_t k = 0;
    for (; pairs - k >= 4; k += 4)
    {
        store4<DAligned> (d + 2 * k, complexProduct2 (load4<SAligned> (s + 2 * k), load4<DAligned> (d + 2 * k)));
        store4<DAligned> (d + 2 * k + 4, complexProduct2 (load4<SAligned> (s + 2 * k + 4), load4<DAligned> (d + 2 * k + 4)));
    }
    return k;
}
} // namespace
} // namespace PRIM_LEVEL_NS

using namespace PRIM_LEVEL_NS;

// ---- Sums and mean -----------------------------------------------------------------------

void PRIM_LEVEL (vecSumFastKernel) (const float* src, std::int32_t n, double* pSum)
{
    double d0 = 0.0, d1 = 0.0;
    const float* p = src;
    std::int32_t left = n;
    for (; left > 0 && (addressBits (p) & 12) != 0; --left)
        d0 += static_cast<double> (ld (p++));
    const bool aligned = aligned16 (p);
    do
    {
        const std::int32_t count = std::min (left, kSumBlock);
        float part0 = 0.0f, part1 = 0.0f;
        if (aligned)
            sumBlockCore<true> (p, count, part0, part1);
        else
            sumBlockCore<false> (p, count, part0, part1);
        d0 += static_cast<double> (part0);
        d1 += static_cast<double> (part1);
        left -= count;
    } while (left > 0);
    *pSum = d0 + d1;
}

void PRIM_LEVEL (vecSumDoubleKernel) (const float* src, std::int32_t n, double* pSum)
{
    __m128d acc[4] = { _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd() };
    std::int32_t i = 0;
    if ((addressBits (src) & 7) == 4)
        acc[0] = _mm_set_sd (static_cast<double> (src[i++]));
    for (; n - i >= 8; i += 8)
    {
        const __m128 x = _mm_loadu_ps (src + i), y = _mm_loadu_ps (src + i + 4);
        acc[0] = _mm_add_pd (acc[0], lowPair (x));
        acc[1] = _mm_add_pd (acc[1], highPair (x));
        acc[2] = _mm_add_pd (acc[2], lowPair (y));
        acc[3] = _mm_add_pd (acc[3], highPair (y));
    }
    acc[0] = _mm_add_pd (acc[0], acc[2]);
    acc[1] = _mm_add_pd (acc[1], acc[3]);
    if (n - i >= 4)
    {
        const __m128 x = _mm_loadu_ps (src + i);
        acc[0] = _mm_add_pd (acc[0], lowPair (x));
        acc[1] = _mm_add_pd (acc[1], highPair (x));
        i += 4;
    }
    if (n - i >= 2)
    {
        acc[0] = _mm_add_pd (acc[0], _mm_setr_pd (ld (src + i), ld (src + i + 1)));
        i += 2;
    }
    if (n > i)
        acc[0] = _mm_add_sd (acc[0], _mm_set_sd (ld (src + i)));
    *pSum = lanesOf (_mm_add_pd (acc[0], acc[1]));
}

void PRIM_LEVEL (vecSumBlockCore) (const float** pSrc, std::int32_t count, float* part0, float* part1)
{
    sumBlockCore<false> (*pSrc, count, *part0, *part1);
}

void PRIM_LEVEL (vecSumBlockCoreAligned) (const float** pSrc, std::int32_t count, float* part0, float* part1)
{
    sumBlockCore<true> (*pSrc, count, *part0, *part1);
}

double PRIM_LEVEL (vecSumKernel) (const float* src, std::int32_t n, std::int32_t hint)
{
    double sum = 0.0;
    if (hint == kPrimHintFast)
        PRIM_LEVEL (vecSumFastKernel) (src, n, &sum);
    else
        PRIM_LEVEL (vecSumDoubleKernel) (src, n, &sum);
    // The mean divides a single-precision sum.
    return static_cast<double> (static_cast<float> (sum));
}

float PRIM_LEVEL (vecMeanKernel) (const float* src, std::int32_t n, std::int32_t hint)
{
    return static_cast<float> (PRIM_LEVEL (vecSumKernel) (src, n, hint) / static_cast<double> (n));
}

PrimStatus PRIM_LEVEL (vecMean) (const float* src, std::int32_t len, float* pMean, std::int32_t hint)
{
    if (src == nullptr || pMean == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    *pMean = PRIM_LEVEL (vecMeanKernel) (src, len, hint);
    return kPrimOk;
}

// ---- Standard deviation ------------------------------------------------------------------

void PRIM_LEVEL (vecStdDevFastKernel) (const float* src, std::int32_t n, float* pStdDev)
{
    Moments m { 0.0, 0.0 };
    std::int32_t i = 0;
    auto scalar = [&] (std::int32_t k) {
        const double x = ld (src + k);
        m.sum += x;
        m.squares += x * x;
    };
    if (! aligned4 (src))
    {
        for (; i < n; ++i)
            scalar (i);
    }
    else
    {
        for (const std::int32_t head = std::min (n, headTo16 (src)); i < head; ++i)
            scalar (i);
        __m128d s = _mm_setzero_pd(), q = _mm_setzero_pd();
        for (; n - i >= kStdDevBlock; i += kStdDevBlock)
            momentBlock<true> (src + i, kStdDevBlock, s, q);
        if (n > i)
            momentBlock<true> (src + i, n - i, s, q);
        i = n;
        m.sum += lanesOf (s);
        m.squares += lanesOf (q);
    }
    *pStdDev = deviationOf (n, m);
}

void PRIM_LEVEL (vecStdDevAccurateKernel) (const float* src, std::int32_t n, float* pStdDev)
{
    __m128d s0 = _mm_setzero_pd(), s1 = s0, q0 = s0, q1 = s0;
    std::int32_t i = 0;
    if ((addressBits (src) & 7) == 4)
    {
        const __m128d x = _mm_set_sd (ld (src + i++));
        s0 = x;
        q0 = _mm_mul_sd (x, x);
    }
    for (; n - i >= 4; i += 4)
    {
        const __m128 x = _mm_loadu_ps (src + i);
        const __m128d lo = lowPair (x), hi = highPair (x);
        s0 = _mm_add_pd (s0, lo);
        s1 = _mm_add_pd (s1, hi);
        q0 = _mm_add_pd (q0, _mm_mul_pd (lo, lo));
        q1 = _mm_add_pd (q1, _mm_mul_pd (hi, hi));
    }
    s0 = _mm_add_pd (s0, s1);
    q0 = _mm_add_pd (q0, q1);
    if (n - i >= 2)
    {
        const __m128d x = _mm_setr_pd (ld (src + i), ld (src + i + 1));
        s0 = _mm_add_pd (s0, x);
        q0 = _mm_add_pd (q0, _mm_mul_pd (x, x));
        i += 2;
    }
    if (n > i)
    {
        const __m128d x = _mm_set_sd (ld (src + i));
        s0 = _mm_add_sd (s0, x);
        q0 = _mm_add_sd (q0, _mm_mul_sd (x, x));
    }
    *pStdDev = deviationOf (n, Moments { lanesOf (s0), lanesOf (q0) });
}

void PRIM_LEVEL (vecStdDevKernel) (const float* src, std::int32_t n, float* pStdDev, std::int32_t hint)
{
    if (hint == kPrimHintFast)
        PRIM_LEVEL (vecStdDevFastKernel) (src, n, pStdDev);
    else
        PRIM_LEVEL (vecStdDevAccurateKernel) (src, n, pStdDev);
}

PrimStatus PRIM_LEVEL (vecStdDev) (const float* src, std::int32_t len, float* pStdDev, std::int32_t hint)
{
    if (src == nullptr || pStdDev == nullptr)
        return kPrimErrNullPointer;
    if (len < 2)
        return kPrimErrBadLength;
    PRIM_LEVEL (vecStdDevKernel) (src, len, pStdDev, hint);
    return kPrimOk;
}

// ---- Searches ----------------------------------------------------------------------------

void PRIM_LEVEL (vecMaxBlockKernel) (const float* src, std::int32_t n, float* pOut) { *pOut = blockExtreme<true> (src, n); }
void PRIM_LEVEL (vecMinBlockKernel) (const float* src, std::int32_t n, float* pOut) { *pOut = blockExtreme<false> (src, n); }

std::int32_t PRIM_LEVEL (vecFindValueIndex) (const float* src, const float* pValue)
{
    std::int32_t bits = 0;
    std::memcpy (&bits, pValue, sizeof bits);
    const __m128i value = _mm_set1_epi32 (bits);
    for (std::int32_t i = 0;; i += 8)
    {
        const int first = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_load_si128 (reinterpret_cast<const __m128i*> (src + i)), value)));
        if (first != 0)
            return i + __builtin_ctz (static_cast<unsigned> (first));
        const int second = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_load_si128 (reinterpret_cast<const __m128i*> (src + i + 4)), value)));
        if (second != 0)
            return i + 4 + __builtin_ctz (static_cast<unsigned> (second));
    }
}

void PRIM_LEVEL (vecMaxValueKernel) (const float* src, std::int32_t n, float* pOut) { valueSearch<true> (src, n, pOut); }
void PRIM_LEVEL (vecMinValueKernel) (const float* src, std::int32_t n, float* pOut) { valueSearch<false> (src, n, pOut); }

PrimStatus PRIM_LEVEL (vecMaxValue) (const float* src, std::int32_t len, float* pOut)
{
    if (src == nullptr || pOut == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL (vecMaxValueKernel) (src, len, pOut);
    return kPrimOk;
}

PrimStatus PRIM_LEVEL (vecMinValue) (const float* src, std::int32_t len, float* pOut)
{
    if (src == nullptr || pOut == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL (vecMinValueKernel) (src, len, pOut);
    return kPrimOk;
}

PrimStatus PRIM_LEVEL (vecMaxIndex) (const float* src, std::int32_t len, float* pMax, std::int32_t* pIndex)
{
    return extremeIndex<true> (src, len, pMax, pIndex);
}

PrimStatus PRIM_LEVEL (vecMinIndex) (const float* src, std::int32_t len, float* pMin, std::int32_t* pIndex)
{
    return extremeIndex<false> (src, len, pMin, pIndex);
}

// ---- Element-wise maximum ----------------------------------------------------------------

void PRIM_LEVEL (vecMaxElementwiseKernel) (const float* src, float* srcDst, std::uint32_t n)
{
    const auto len = static_cast<std::int32_t> (n);
    std::int32_t i = 0;
    // max_ps (a, b) is a > b ? a : b: a NaN on either side keeps srcDst.
    auto one = [&] (std::int32_t k) {
        const float s = ld (src + k);
        if (s > ld (srcDst + k))
            st (srcDst + k, s);
    };
    if (aligned4 (srcDst))
    {
        const std::int32_t head = headTo16 (srcDst);
        if (len >= head)
        {
            for (; i < head; ++i)
                one (i);
            const bool srcAligned = aligned16 (src + i);
            for (std::int32_t block : { 32, 16, 8, 4 })
                i = srcAligned ? maxSteps<true> (src, srcDst, i, len, block) : maxSteps<false> (src, srcDst, i, len, block);
        }
    }
    for (; i < len; ++i)
        one (i);
}

PrimStatus PRIM_LEVEL (vecMaxElementwise) (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL (vecMaxElementwiseKernel) (src, srcDst, static_cast<std::uint32_t> (len));
    return kPrimOk;
}

// ---- Dot product -------------------------------------------------------------------------

void PRIM_LEVEL (vecDotProductKernel) (const float* src1, const float* src2, std::int32_t n, float* pResult)
{
    *pResult = dotProduct (src1, src2, n);
}

PrimStatus PRIM_LEVEL (vecDotProduct) (const float* src1, const float* src2, std::int32_t len, float* pResult)
{
    if (src1 == nullptr || src2 == nullptr || pResult == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL (vecDotProductKernel) (src1, src2, len, pResult);
    return kPrimOk;
}

// ---- Packed spectra ----------------------------------------------------------------------

void PRIM_LEVEL (vecMultiplyPackedSpectrumKernel) (const float* src, float* srcDst, std::uint32_t pairs)
{
    std::uint32_t k = 0;
    if (pairs >= 4)
    {
        if (! aligned16 (srcDst))
            k = complexSteps<false, false> (src, srcDst, pairs);
        else if (! aligned16 (src))
            k = complexSteps<false, true> (src, srcDst, pairs);
        else
            k = complexSteps<true, true> (src, srcDst, pairs);
    }
    for (; k < pairs; ++k)
        complexProductOne (src + 2 * k, srcDst + 2 * k);
}

PrimStatus PRIM_LEVEL (vecMultiplyPackedSpectrum) (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    st (srcDst, ld (srcDst) * ld (src));  // DC
    std::int32_t start = 1;
    if (len % 2 == 0)
    {
        st (srcDst + 1, ld (srcDst + 1) * ld (src + 1));  // Nyquist
        start = 2;
    }
    const auto pairs = static_cast<std::uint32_t> ((len - start) / 2);
    if (pairs != 0)
        PRIM_LEVEL (vecMultiplyPackedSpectrumKernel) (src + start, srcDst + start, pairs);
    return kPrimOk;
}
