// Bodies of the threshold kernels (real and complex; to the level, to a value, two-sided and
// on the magnitude) for every level. Each rule is a function of one 16-byte vector (two for
// complex float); heads and tails run the same function on a vector padded by repetition, so
// an element's result never depends on where it sits in the array, and the levels agree bit
// for bit wherever the rule is exact. Only SSE2 and SSE3 intrinsics (128-bit) are used: at
// the AVX level the same text compiles to VEX-encoded 16-byte operations.
//
// No include guard on purpose: each level includes this file inside its own namespace (after
// <immintrin.h>, <cfloat>, <cmath>, <cstdint>, <cstring>), so that every level gets its own
// copy compiled with its own flags.
//
// Choices where the rule leaves them open, the same at every level:
// - a NaN element of the float/double to-level and clip kernels becomes the level (clip:
//   +level); LessAbs gives the level with the NaN's sign;
// - an element equal to a level keeps its bits (-0.0 stays at level +0.0), except in the
//   float level kernels, which give the level's own bits;
// - complex float/double scaling: an element with a NaN part stays; a finite element whose
//   squared magnitude overflows (or is subnormal) is scaled by its true magnitude, computed on
//   parts scaled by a power of two; a lifted complex float zero is exactly (level, 0) and the
//   passing lanes of a block keep their bits.

namespace thr
{
inline std::uintptr_t addressOf (const void* p) { return reinterpret_cast<std::uintptr_t> (p); }

inline __m128i asInt (__m128 v) { return _mm_castps_si128 (v); }
inline __m128i asInt (__m128d v) { return _mm_castpd_si128 (v); }
inline __m128 asFloat (__m128i v) { return _mm_castsi128_ps (v); }
inline __m128d asDouble (__m128i v) { return _mm_castsi128_pd (v); }

// v where mask is set, else x.
inline __m128i pick (__m128i x, __m128i v, __m128i mask) { return _mm_or_si128 (_mm_and_si128 (mask, v), _mm_andnot_si128 (mask, x)); }
inline __m128 pick (__m128 x, __m128 v, __m128 mask) { return _mm_or_ps (_mm_and_ps (mask, v), _mm_andnot_ps (mask, x)); }
inline __m128d pick (__m128d x, __m128d v, __m128d mask) { return _mm_or_pd (_mm_and_pd (mask, v), _mm_andnot_pd (mask, x)); }

inline bool sameBits (__m128i a, __m128i b) { return _mm_movemask_epi8 (_mm_cmpeq_epi8 (a, b)) == 0xFFFF; }

// The low 16 bits of an int argument, as a signed value.
inline std::int16_t low16 (std::int32_t v) { return static_cast<std::int16_t> (static_cast<std::uint16_t> (v & 0xFFFF)); }
inline std::int16_t negate16 (std::int16_t v) { return static_cast<std::int16_t> (static_cast<std::uint16_t> (0u - static_cast<std::uint16_t> (v))); }
inline std::int32_t negate32 (std::int32_t v) { return static_cast<std::int32_t> (0u - static_cast<std::uint32_t> (v)); }

template <typename T>
inline T loadScalar (const T* p)
{
    T v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

// Runs op on count elements of Size bytes, W vectors (16 * W bytes) at a time. Single
// elements go first until the destination reaches a 16-byte boundary (when whole elements can
// bring it there); the rest after the last whole block goes through one padded block. Arrays
// may sit at any byte address; nothing outside them is read or written. With elide, a block
// (or a head or tail element) whose result has the bits it had is not stored.
template <std::size_t Size, int W, typename Op>
class BlockMap
{
public:
    static constexpr std::size_t kBlockBytes = 16u * W;
    static constexpr std::size_t kPerBlock = kBlockBytes / Size;

    static void run (const void* srcV, void* dstV, std::int32_t count, bool elide, const Op& op)
    {
        if (count < 1)
            return;
        const auto* src = static_cast<const unsigned char*> (srcV);
        auto* dst = static_cast<unsigned char*> (dstV);
        const auto n = static_cast<std::size_t> (count);

        std::size_t i = 0;
        const std::size_t mis = addressOf (dst) & 15u;
        if (mis != 0 && mis % Size == 0)
        {
            const std::size_t head = std::min (n, (16u - mis) / Size);
            for (; i < head; ++i)
                padded (src + i * Size, dst + i * Size, 1, elide, op);
        }

        const bool dstAligned = (addressOf (dst + i * Size) & 15u) == 0;
        const bool srcAligned = (addressOf (src + i * Size) & 15u) == 0;
        if (dstAligned && srcAligned)
            i = blocks<true, true> (src, dst, i, n, elide, op);
        else if (dstAligned)
            i = blocks<false, true> (src, dst, i, n, elide, op);
        else
            i = blocks<false, false> (src, dst, i, n, elide, op);

        if (i < n)
            padded (src + i * Size, dst + i * Size, n - i, elide, op);
    }

private:
    template <bool SrcAligned, bool DstAligned>
    static std::size_t blocks (const unsigned char* src, unsigned char* dst, std::size_t i, std::size_t n, bool elide, const Op& op)
    {
        for (; n - i >= kPerBlock; i += kPerBlock)
        {
            __m128i v[W];
            __m128i in[W];
            for (int w = 0; w < W; ++w)
            {
                const auto* p = reinterpret_cast<const __m128i*> (src + i * Size + 16u * static_cast<unsigned> (w));
                in[w] = SrcAligned ? _mm_load_si128 (p) : _mm_lddqu_si128 (p);
                v[w] = in[w];
            }
            op (v);
            if (elide)
            {
                bool same = true;
                for (int w = 0; w < W; ++w)
                    same = same && sameBits (in[w], v[w]);
                if (same)
                    continue;
            }
            for (int w = 0; w < W; ++w)
            {
                auto* p = reinterpret_cast<__m128i*> (dst + i * Size + 16u * static_cast<unsigned> (w));
                if (DstAligned)
                    _mm_store_si128 (p, v[w]);
                else
                    _mm_storeu_si128 (p, v[w]);
            }
        }
        return i;
    }

    // 1 to kPerBlock - 1 elements (or one element of a head), the block filled up by repeating
    // them; only those elements are stored.
    static void padded (const unsigned char* src, unsigned char* dst, std::size_t count, bool elide, const Op& op)
    {
        alignas (16) unsigned char in[kBlockBytes];
        std::memcpy (in, src, count * Size);
        if constexpr (kPerBlock > 1)
            for (std::size_t e = count; e < kPerBlock; ++e)
                std::memcpy (in + e * Size, in + (e % count) * Size, Size);
        __m128i v[W];
        for (int w = 0; w < W; ++w)
            v[w] = _mm_load_si128 (reinterpret_cast<const __m128i*> (in + 16u * static_cast<unsigned> (w)));
        op (v);
        alignas (16) unsigned char out[kBlockBytes];
        for (int w = 0; w < W; ++w)
            _mm_store_si128 (reinterpret_cast<__m128i*> (out + 16u * static_cast<unsigned> (w)), v[w]);
        if (elide && std::memcmp (in, out, count * Size) == 0)
            return;
        std::memcpy (dst, out, count * Size);
    }
};

// One-vector rules: f maps a 16-byte vector to its result.
template <std::size_t Size, typename F>
inline void mapVectors (const void* src, void* dst, std::int32_t count, bool elide, F f)
{
    auto op = [f] (__m128i* v) { v[0] = f (v[0]); };
    BlockMap<Size, 1, decltype (op)>::run (src, dst, count, elide, op);
}

//==============================================================================================
// Real data, to the level

inline void toLevelInt16 (std::int32_t level, const void* src, void* dst, std::int32_t n, bool greater)
{
    const __m128i l = _mm_set1_epi16 (low16 (level));
    if (greater)
        mapVectors<2> (src, dst, n, false, [l] (__m128i x) { return _mm_min_epi16 (x, l); });
    else
        mapVectors<2> (src, dst, n, false, [l] (__m128i x) { return _mm_max_epi16 (x, l); });
}

// A NaN element becomes the level; an element equal to the level keeps its bits.
inline void toLevelDouble (double level, const void* src, void* dst, std::int32_t n, bool greater)
{
    const __m128d l = _mm_set1_pd (level);
    if (greater)
        mapVectors<8> (src, dst, n, false, [l] (__m128i x) {
            const __m128d d = asDouble (x);
            return asInt (pick (d, l, _mm_cmpnle_pd (d, l)));
        });
    else
        mapVectors<8> (src, dst, n, false, [l] (__m128i x) {
            const __m128d d = asDouble (x);
            return asInt (pick (d, l, _mm_cmpnge_pd (d, l)));
        });
}

// The float level kernels: a NaN or an equal element gets the level's own bits (min and max
// return their second operand then).
inline void levelFloat (float level, const void* src, void* dst, std::int32_t n, bool greater)
{
    const __m128 l = _mm_set1_ps (level);
    if (greater)
        mapVectors<4> (src, dst, n, false, [l] (__m128i x) { return asInt (_mm_min_ps (asFloat (x), l)); });
    else
        mapVectors<4> (src, dst, n, false, [l] (__m128i x) { return asInt (_mm_max_ps (asFloat (x), l)); });
}

inline void lessToLevelInt32 (const void* src, void* dst, std::int32_t n, std::int32_t level, bool elide)
{
    const __m128i l = _mm_set1_epi32 (level);
    mapVectors<4> (src, dst, n, elide, [l] (__m128i x) { return pick (x, l, _mm_cmpgt_epi32 (l, x)); });
}

inline void greaterToLevelInt32 (const void* src, void* dst, std::int32_t n, std::int32_t level, bool elide)
{
    const __m128i l = _mm_set1_epi32 (level);
    mapVectors<4> (src, dst, n, elide, [l] (__m128i x) { return pick (x, l, _mm_cmpgt_epi32 (x, l)); });
}

//==============================================================================================
// Real data, magnitude clip (GreaterAbs) and raise (LessAbs)

inline void greaterAbsInt16 (const void* src, void* dst, std::int32_t n, std::int32_t level)
{
    const std::int16_t l16 = low16 (level);
    const __m128i l = _mm_set1_epi16 (l16);
    const __m128i nl = _mm_set1_epi16 (negate16 (l16));
    mapVectors<2> (src, dst, n, false, [l, nl] (__m128i x) { return _mm_max_epi16 (_mm_min_epi16 (x, l), nl); });
}

inline void greaterAbsInt32 (const void* src, void* dst, std::int32_t n, std::int32_t level)
{
    const __m128i l = _mm_set1_epi32 (level);
    const __m128i nl = _mm_set1_epi32 (negate32 (level));
    mapVectors<4> (src, dst, n, false, [l, nl] (__m128i x) {
        const __m128i a = pick (x, l, _mm_cmpgt_epi32 (x, l));
        return pick (a, nl, _mm_cmpgt_epi32 (nl, a));
    });
}

inline void greaterAbsFloat (const void* src, void* dst, std::int32_t n, float level)
{
    const __m128 l = _mm_set1_ps (level);
    const __m128 nl = _mm_set1_ps (-level);
    mapVectors<4> (src, dst, n, false, [l, nl] (__m128i x) {
        const __m128 a = pick (asFloat (x), l, _mm_cmpnle_ps (asFloat (x), l));
        return asInt (pick (a, nl, _mm_cmplt_ps (a, nl)));
    });
}

inline void greaterAbsDouble (const void* src, void* dst, std::int32_t n, double level)
{
    const __m128d l = _mm_set1_pd (level);
    const __m128d nl = _mm_set1_pd (-level);
    mapVectors<8> (src, dst, n, false, [l, nl] (__m128i x) {
        const __m128d a = pick (asDouble (x), l, _mm_cmpnle_pd (asDouble (x), l));
        return asInt (pick (a, nl, _mm_cmplt_pd (a, nl)));
    });
}

// On the unsigned bit patterns u and L: min (max (u, L), 65536 - L) in saturating arithmetic;
// a level of zero has no upper bound (65536 - 0 does not fit 16 bits) and changes nothing.
inline void lessAbsInt16 (const void* src, void* dst, std::int32_t n, std::int32_t level)
{
    const auto lu = static_cast<std::uint16_t> (level & 0xFFFF);
    const auto cap = static_cast<std::uint16_t> (lu == 0 ? 0xFFFFu : 65536u - lu);
    const __m128i l = _mm_set1_epi16 (static_cast<short> (lu));
    const __m128i c = _mm_set1_epi16 (static_cast<short> (cap));
    mapVectors<2> (src, dst, n, false, [l, c] (__m128i x) {
        const __m128i t = _mm_adds_epu16 (l, _mm_subs_epu16 (x, l));
        return _mm_subs_epu16 (t, _mm_subs_epu16 (t, c));
    });
}

inline void lessAbsInt32 (const void* src, void* dst, std::int32_t n, std::int32_t level)
{
    const __m128i l = _mm_set1_epi32 (level);
    const __m128i nl = _mm_set1_epi32 (negate32 (level));
    mapVectors<4> (src, dst, n, false, [l, nl] (__m128i x) {
        const __m128i up = pick (x, l, _mm_cmpgt_epi32 (l, x));
        const __m128i down = pick (x, nl, _mm_cmpgt_epi32 (x, nl));
        return pick (up, down, _mm_srai_epi32 (x, 31));
    });
}

// The sign of x on max (|x|, level): a NaN's magnitude loses to the level.
inline void lessAbsFloat (const void* src, void* dst, std::int32_t n, float level)
{
    const __m128 l = _mm_set1_ps (level);
    const __m128 sign = _mm_set1_ps (-0.0f);
    mapVectors<4> (src, dst, n, false, [l, sign] (__m128i x) {
        const __m128 f = asFloat (x);
        return asInt (_mm_or_ps (_mm_max_ps (_mm_andnot_ps (sign, f), l), _mm_and_ps (sign, f)));
    });
}

inline void lessAbsDouble (const void* src, void* dst, std::int32_t n, double level)
{
    const __m128d l = _mm_set1_pd (level);
    const __m128d sign = _mm_set1_pd (-0.0);
    mapVectors<8> (src, dst, n, false, [l, sign] (__m128i x) {
        const __m128d d = asDouble (x);
        return asInt (_mm_or_pd (_mm_max_pd (_mm_andnot_pd (sign, d), l), _mm_and_pd (sign, d)));
    });
}

//==============================================================================================
// Real data, replacement values

// The replaced lanes are cleared by a saturating subtraction of the all-ones mask.
inline void valueInt16 (const void* src, void* dst, std::int32_t n, std::int32_t level, std::int32_t value, bool greater)
{
    const __m128i l = _mm_set1_epi16 (low16 (level));
    const __m128i v = _mm_set1_epi16 (low16 (value));
    if (greater)
        mapVectors<2> (src, dst, n, false, [l, v] (__m128i x) {
            const __m128i m = _mm_cmpgt_epi16 (x, l);
            return _mm_or_si128 (_mm_subs_epu16 (x, m), _mm_and_si128 (m, v));
        });
    else
        mapVectors<2> (src, dst, n, false, [l, v] (__m128i x) {
            const __m128i m = _mm_cmpgt_epi16 (l, x);
            return _mm_or_si128 (_mm_subs_epu16 (x, m), _mm_and_si128 (m, v));
        });
}

// Less: replaced unless level <= x (a NaN is replaced); greater: replaced when level < x.
inline void valueDouble (const void* src, void* dst, std::int32_t n, double level, double value, bool greater)
{
    const __m128d l = _mm_set1_pd (level);
    const __m128d v = _mm_set1_pd (value);
    if (greater)
        mapVectors<8> (src, dst, n, false, [l, v] (__m128i x) { return asInt (pick (asDouble (x), v, _mm_cmplt_pd (l, asDouble (x)))); });
    else
        mapVectors<8> (src, dst, n, false, [l, v] (__m128i x) { return asInt (pick (asDouble (x), v, _mm_cmpnle_pd (l, asDouble (x)))); });
}

// (lower mask AND lower value) OR (upper mask AND upper value) OR (neither AND x).
template <typename V>
inline V twoSidedMerge (V x, V lowMask, V highMask, V lowValue, V highValue);

template <>
inline __m128i twoSidedMerge (__m128i x, __m128i lo, __m128i hi, __m128i lv, __m128i hv)
{
    return _mm_or_si128 (_mm_or_si128 (_mm_and_si128 (lo, lv), _mm_and_si128 (hi, hv)), _mm_andnot_si128 (_mm_or_si128 (lo, hi), x));
}

inline void twoSidedInt16 (const void* src, void* dst, std::int32_t n, std::int32_t levelLess, std::int32_t valueLess,
                           std::int32_t levelGreater, std::int32_t valueGreater)
{
    const __m128i ll = _mm_set1_epi16 (low16 (levelLess)), lv = _mm_set1_epi16 (low16 (valueLess));
    const __m128i gl = _mm_set1_epi16 (low16 (levelGreater)), gv = _mm_set1_epi16 (low16 (valueGreater));
    mapVectors<2> (src, dst, n, false, [=] (__m128i x) {
        return twoSidedMerge (x, _mm_cmpgt_epi16 (ll, x), _mm_cmpgt_epi16 (x, gl), lv, gv);
    });
}

inline void twoSidedInt32 (const void* src, void* dst, std::int32_t n, std::int32_t levelLess, std::int32_t valueLess,
                           std::int32_t levelGreater, std::int32_t valueGreater, bool elide)
{
    const __m128i ll = _mm_set1_epi32 (levelLess), lv = _mm_set1_epi32 (valueLess);
    const __m128i gl = _mm_set1_epi32 (levelGreater), gv = _mm_set1_epi32 (valueGreater);
    mapVectors<4> (src, dst, n, elide, [=] (__m128i x) {
        return twoSidedMerge (x, _mm_cmpgt_epi32 (ll, x), _mm_cmpgt_epi32 (x, gl), lv, gv);
    });
}

// A NaN element becomes the lower value.
inline void twoSidedFloat (const void* src, void* dst, std::int32_t n, float levelLess, float valueLess, float levelGreater, float valueGreater)
{
    const __m128 ll = _mm_set1_ps (levelLess), gl = _mm_set1_ps (levelGreater);
    const __m128i lv = asInt (_mm_set1_ps (valueLess)), gv = asInt (_mm_set1_ps (valueGreater));
    mapVectors<4> (src, dst, n, false, [=] (__m128i x) {
        const __m128 f = asFloat (x);
        return twoSidedMerge (x, asInt (_mm_cmpnle_ps (ll, f)), asInt (_mm_cmplt_ps (gl, f)), lv, gv);
    });
}

inline void twoSidedDouble (const void* src, void* dst, std::int32_t n, double levelLess, double valueLess, double levelGreater,
                            double valueGreater)
{
    const __m128d ll = _mm_set1_pd (levelLess), gl = _mm_set1_pd (levelGreater);
    const __m128i lv = asInt (_mm_set1_pd (valueLess)), gv = asInt (_mm_set1_pd (valueGreater));
    mapVectors<8> (src, dst, n, false, [=] (__m128i x) {
        const __m128d d = asDouble (x);
        return twoSidedMerge (x, asInt (_mm_cmpnle_pd (ll, d)), asInt (_mm_cmplt_pd (gl, d)), lv, gv);
    });
}

//==============================================================================================
// Complex data, replacement values

// m = re² + im² in 32 bits (2^31 of (-32768, -32768) wraps); compared as m - 1, which fits:
// less keeps x when m - 1 > L2 - 2, greater when L2 > m - 1.
inline void valueComplexInt16 (const void* src, void* dst, std::int32_t n, std::int32_t level, const std::int16_t* pValue, bool greater)
{
    const std::int32_t l16 = low16 (level);
    const std::int32_t l2 = l16 * l16;
    std::uint32_t valueBits;
    std::memcpy (&valueBits, pValue, sizeof valueBits);
    const __m128i v = _mm_set1_epi32 (static_cast<int> (valueBits));
    const __m128i one = _mm_set1_epi32 (1);
    if (greater)
    {
        const __m128i l = _mm_set1_epi32 (l2);
        mapVectors<4> (src, dst, n, false, [=] (__m128i x) {
            const __m128i m1 = _mm_sub_epi32 (_mm_madd_epi16 (x, x), one);
            return pick (v, x, _mm_cmpgt_epi32 (l, m1));
        });
    }
    else
    {
        const __m128i l = _mm_set1_epi32 (l2 - 2);
        mapVectors<4> (src, dst, n, false, [=] (__m128i x) {
            const __m128i m1 = _mm_sub_epi32 (_mm_madd_epi16 (x, x), one);
            return pick (v, x, _mm_cmpgt_epi32 (m1, l));
        });
    }
}

// Less: replaced when m < L2 (a NaN m stays); greater: replaced unless m <= L2.
inline void valueComplexFloat (const void* src, void* dst, std::int32_t n, float level, const float* pValue, bool greater)
{
    const __m128 l2 = _mm_set1_ps (level * level);
    const __m128 v = _mm_setr_ps (pValue[0], pValue[1], pValue[0], pValue[1]);
    const auto test = [greater, l2] (__m128 m) { return greater ? _mm_cmpnle_ps (m, l2) : _mm_cmplt_ps (m, l2); };
    mapVectors<8> (src, dst, n, false, [=] (__m128i x) {
        const __m128 f = asFloat (x);
        const __m128 sq = _mm_mul_ps (f, f);
        const __m128 m = _mm_add_ps (sq, _mm_shuffle_ps (sq, sq, _MM_SHUFFLE (2, 3, 0, 1)));
        return asInt (pick (f, v, test (m)));
    });
}

inline void valueComplexDouble (const void* src, void* dst, std::int32_t n, double level, const double* pValue, bool greater, bool elide)
{
    const __m128d l2 = _mm_set1_pd (level * level);
    const __m128d v = _mm_setr_pd (pValue[0], pValue[1]);
    const auto test = [greater, l2] (__m128d m) { return greater ? _mm_cmpnle_pd (m, l2) : _mm_cmplt_pd (m, l2); };
    mapVectors<16> (src, dst, n, elide, [=] (__m128i x) {
        const __m128d d = asDouble (x);
        const __m128d sq = _mm_mul_pd (d, d);
        const __m128d m = _mm_add_pd (sq, _mm_shuffle_pd (sq, sq, 1));
        return asInt (pick (d, v, test (m)));
    });
}

//==============================================================================================
// Complex int16 scaled to the level

// Greater: rounds each scaled part down, yet a product a hair below an integer through
// rounding still reaches it. Less: rounds up unless the product is within about 4.2e-11 of an
// integer above it.
inline double complexInt16Bias (bool greater)
{
    const std::uint64_t bits = greater ? 0x3DAB7CDFD9D7BDBBull : 0x3FEFFFFFFFFA4190ull;
    double b;
    std::memcpy (&b, &bits, sizeof b);
    return b;
}

// The repair of one element: each part p becomes sign(p) * trunc(|p| * k + bias), the
// magnitude at most 32767, with k = sqrt(L2 / m) and m taken as unsigned (2^31 included).
inline std::uint32_t complexInt16RepairLane (std::uint32_t element, std::uint32_t m, double l2, double bias)
{
    const double k = std::sqrt (l2 / static_cast<double> (m));
    const auto part = [k, bias] (std::int16_t p) {
        double v = std::fabs (static_cast<double> (p)) * k + bias;
        v = v < 32767.0 ? v : 32767.0;
        const auto t = static_cast<std::int32_t> (v);
        return static_cast<std::uint16_t> (static_cast<std::int16_t> (p < 0 ? -t : t));
    };
    const auto re = static_cast<std::int16_t> (element & 0xFFFFu);
    const auto im = static_cast<std::int16_t> (element >> 16);
    return static_cast<std::uint32_t> (part (re)) | (static_cast<std::uint32_t> (part (im)) << 16);
}

// The same for the two elements in the low 64 bits of pair, their m in the low two lanes of
// m, in two-lane double precision; bit for bit the one-lane result.
inline __m128i complexInt16RepairPair (__m128i pair, __m128i m, double l2, double bias)
{
    __m128d md = _mm_cvtepi32_pd (m);
    md = _mm_add_pd (md, _mm_and_pd (_mm_cmplt_pd (md, _mm_setzero_pd()), _mm_set1_pd (4294967296.0)));
    const __m128d k = _mm_sqrt_pd (_mm_div_pd (_mm_set1_pd (l2), md));
    const __m128i parts = _mm_srai_epi32 (_mm_unpacklo_epi16 (pair, pair), 16);  // re0 im0 re1 im1
    const __m128d sign = _mm_set1_pd (-0.0);
    const __m128d b = _mm_set1_pd (bias);
    const __m128d limit = _mm_set1_pd (32767.0);
    const auto scale = [&] (__m128d p, __m128d kk) {
        __m128d v = _mm_add_pd (_mm_mul_pd (_mm_andnot_pd (sign, p), kk), b);
        v = _mm_min_pd (v, limit);
        const __m128d t = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (v));
        return _mm_cvttpd_epi32 (_mm_xor_pd (t, _mm_and_pd (sign, p)));
    };
    const __m128i r0 = scale (_mm_cvtepi32_pd (parts), _mm_unpacklo_pd (k, k));
    const __m128i r1 = scale (_mm_cvtepi32_pd (_mm_srli_si128 (parts, 8)), _mm_unpackhi_pd (k, k));
    const __m128i both = _mm_unpacklo_epi64 (r0, r1);
    return _mm_packs_epi32 (both, both);
}

// Repairs the failing lanes of a block of four, two at a time and the odd one alone.
template <typename PairCore, typename LaneCore>
inline __m128i complexInt16RepairLanes (__m128i x, __m128i m, int fail, double l2, double bias, PairCore pairCore, LaneCore laneCore)
{
    alignas (16) std::uint32_t e[4];
    alignas (16) std::uint32_t mm[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (e), x);
    _mm_store_si128 (reinterpret_cast<__m128i*> (mm), m);
    int lanes[4];
    int count = 0;
    for (int j = 0; j < 4; ++j)
        if ((fail >> j) & 1)
            lanes[count++] = j;
    int j = 0;
    for (; j + 1 < count; j += 2)
    {
        const int a = lanes[j], b = lanes[j + 1];
        const __m128i r = pairCore (_mm_setr_epi32 (static_cast<int> (e[a]), static_cast<int> (e[b]), 0, 0),
                                    _mm_setr_epi32 (static_cast<int> (mm[a]), static_cast<int> (mm[b]), 0, 0), l2, bias);
        e[a] = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (r));
        e[b] = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (_mm_srli_si128 (r, 4)));
    }
    if (j < count)
        e[lanes[j]] = laneCore (e[lanes[j]], mm[lanes[j]], l2, bias);
    return _mm_load_si128 (reinterpret_cast<const __m128i*> (e));
}

// m as unsigned: greater repairs m > L2, less m < L2; less lifts (0, 0) to (level, 0).
template <typename PairCore, typename LaneCore>
inline void scaleComplexInt16 (std::int32_t level, const void* src, void* dst, std::int32_t n, bool greater, PairCore pairCore,
                               LaneCore laneCore)
{
    const std::int16_t l16 = low16 (level);
    const auto l2 = static_cast<std::uint32_t> (static_cast<std::int32_t> (l16) * l16);
    const double l2d = static_cast<double> (l2);
    const double bias = complexInt16Bias (greater);
    const __m128i flip = _mm_set1_epi32 (static_cast<int> (0x80000000u));
    const __m128i lf = _mm_xor_si128 (_mm_set1_epi32 (static_cast<int> (l2)), flip);
    const __m128i lifted = _mm_set1_epi32 (static_cast<int> (static_cast<std::uint16_t> (l16)));
    const bool elide = src == dst;
    mapVectors<4> (src, dst, n, elide, [=] (__m128i x) {
        const __m128i m = _mm_madd_epi16 (x, x);
        const __m128i mf = _mm_xor_si128 (m, flip);
        const __m128i failing = greater ? _mm_cmpgt_epi32 (mf, lf) : _mm_cmpgt_epi32 (lf, mf);
        int fail = _mm_movemask_ps (asFloat (failing));
        if (fail == 0)
            return x;
        if (! greater)
        {
            const __m128i zero = _mm_and_si128 (failing, _mm_cmpeq_epi32 (m, _mm_setzero_si128()));
            x = pick (x, lifted, zero);
            fail &= ~_mm_movemask_ps (asFloat (zero));
            if (fail == 0)
                return x;
        }
        return complexInt16RepairLanes (x, m, fail, l2d, bias, pairCore, laneCore);
    });
}

//==============================================================================================
// Complex float scaled to the level, a block of four elements (lo: 0 and 1, hi: 2 and 3)

inline __m128 complexFloatSquares (__m128 lo, __m128 hi) { return _mm_hadd_ps (_mm_mul_ps (lo, lo), _mm_mul_ps (hi, hi)); }

// The failing lanes (bit j for element j) and their squared magnitudes.
inline int complexFloatTest (__m128 lo, __m128 hi, __m128 l2, __m128* m, bool greater)
{
    *m = complexFloatSquares (lo, hi);
    return _mm_movemask_ps (greater ? _mm_cmpgt_ps (*m, l2) : _mm_cmplt_ps (*m, l2));
}

inline __m128 laneMaskOfBits (int bits)
{
    return _mm_castsi128_ps (_mm_setr_epi32 ((bits & 1) ? -1 : 0, (bits & 2) ? -1 : 0, (bits & 4) ? -1 : 0, (bits & 8) ? -1 : 0));
}

// Failing zero elements become exactly (level, 0) and leave the set to repair.
inline int complexFloatZeroLanes (__m128* lo, __m128* hi, __m128 m, int fail, float level)
{
    const int zero = fail & _mm_movemask_ps (_mm_cmpeq_ps (m, _mm_setzero_ps()));
    if (zero == 0)
        return fail;
    const __m128 lanes = laneMaskOfBits (zero);
    const __m128 lifted = _mm_setr_ps (level, 0.0f, level, 0.0f);
    *lo = pick (*lo, lifted, _mm_unpacklo_ps (lanes, lanes));
    *hi = pick (*hi, lifted, _mm_unpackhi_ps (lanes, lanes));
    return fail & ~zero;
}

// Multiplies the failing lanes by level / |z| from the reciprocal-square-root estimate and one
// Newton step: k = (level / 2) * r * (3 - m * r * r). Lanes whose m overflowed or is
// subnormal work on parts scaled by 2^-66 or 2^66 (exact) so that the estimate sees a normal
// m, and take the scale back into k. Other lanes keep their bits.
inline void complexFloatCore (__m128* lo, __m128* hi, __m128 m, int fail, float level)
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 over = _mm_cmpeq_ps (m, _mm_set1_ps (INFINITY));
    const __m128 under = _mm_cmplt_ps (m, _mm_set1_ps (FLT_MIN));
    __m128 sc = pick (one, _mm_set1_ps (0x1p-66f), over);
    sc = pick (sc, _mm_set1_ps (0x1p66f), under);
    const __m128 sLo = _mm_unpacklo_ps (sc, sc), sHi = _mm_unpackhi_ps (sc, sc);
    const __m128 m2 = complexFloatSquares (_mm_mul_ps (*lo, sLo), _mm_mul_ps (*hi, sHi));
    const __m128 r = _mm_rsqrt_ps (m2);
    const __m128 newton = _mm_sub_ps (_mm_set1_ps (3.0f), _mm_mul_ps (_mm_mul_ps (m2, r), r));
    const __m128 k = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.5f * level), r), newton), sc);
    const __m128 lanes = laneMaskOfBits (fail);
    *lo = pick (*lo, _mm_mul_ps (*lo, _mm_unpacklo_ps (k, k)), _mm_unpacklo_ps (lanes, lanes));
    *hi = pick (*hi, _mm_mul_ps (*hi, _mm_unpackhi_ps (k, k)), _mm_unpackhi_ps (lanes, lanes));
}

// Steps: testGreater, testLess, zeroLanes, core with the signatures of the functions above.
template <typename Steps>
inline void scaleComplexFloat (float level, const void* src, void* dst, std::int32_t n, bool greater, bool elide)
{
    const __m128 l2 = _mm_set1_ps (level * level);
    const auto block = [=] (__m128i* v) {
        __m128 lo = asFloat (v[0]), hi = asFloat (v[1]);
        __m128 m;
        int fail = greater ? Steps::testGreater (lo, hi, l2, &m) : Steps::testLess (lo, hi, l2, &m);
        if (fail == 0)
            return;
        if (! greater)
            fail = Steps::zeroLanes (&lo, &hi, m, fail, level);
        if (fail != 0)
            Steps::core (&lo, &hi, m, fail, level);
        v[0] = asInt (lo);
        v[1] = asInt (hi);
    };
    BlockMap<8, 2, decltype (block)>::run (src, dst, n, elide, block);
}

//==============================================================================================
// Complex double scaled to the level

// k = sqrt (L2 / m); where m overflowed or is subnormal, from parts scaled by 2^-520 or 2^520.
inline double complexDoubleFactor (double re, double im, double m, double l2)
{
    double s = 1.0;
    if (m > DBL_MAX)
        s = 0x1p-520;
    else if (m < DBL_MIN)
        s = 0x1p520;
    if (s != 1.0)
    {
        const double a = re * s, b = im * s;
        m = a * a + b * b;
    }
    return std::sqrt (l2 / m) * s;
}

// Greater repairs m > L2, less m < L2 (a NaN part stays); less gives a zero element the level
// as its real part.
inline void scaleComplexDouble (double level, const void* src, void* dst, std::int32_t n, bool greater)
{
    const double l2 = level * level;
    const __m128d l2v = _mm_set1_pd (l2);
    const __m128d lv = _mm_set_sd (level);
    mapVectors<16> (src, dst, n, src == dst, [=] (__m128i x) {
        const __m128d d = asDouble (x);
        const __m128d sq = _mm_mul_pd (d, d);
        const __m128d m = _mm_add_pd (sq, _mm_shuffle_pd (sq, sq, 1));
        const __m128d failing = greater ? _mm_cmpgt_pd (m, l2v) : _mm_cmplt_pd (m, l2v);
        if (_mm_movemask_pd (failing) == 0)
            return x;
        const double mm = _mm_cvtsd_f64 (m);
        if (! greater && mm == 0.0)
            return asInt (_mm_move_sd (d, lv));
        const double k = complexDoubleFactor (_mm_cvtsd_f64 (d), _mm_cvtsd_f64 (_mm_unpackhi_pd (d, d)), mm, l2);
        return asInt (_mm_mul_pd (d, _mm_set1_pd (k)));
    });
}
} // namespace thr
