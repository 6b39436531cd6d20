// Logarithms of other element types shared by the processor levels: double precision (table
// method), single precision into a separate destination, and 32-bit and 16-bit integers with a
// scale over the single-precision lane method of ExpLnLanes.inl.
//
// No include guard on purpose: each level includes this file inside its own namespace, after
// ExpLnLanes.inl, so that every level gets its own copy (constants and table included) compiled
// with its own flags. SSE2 instructions only, so the two SSE levels agree bit for bit.

namespace lnotherconst
{
constexpr std::uint64_t kLn2HighBits = 0x3FE62E42FEFA37FDull;
constexpr std::uint64_t kLn2LowBits = 0x3D2EF35793C7672Eull;
constexpr std::uint64_t kC2 = 0xBFE000000000001Bull, kC3 = 0x3FD55555555555A9ull;
constexpr std::uint64_t kC4 = 0xBFCFFFFFFF201E11ull, kC5 = 0x3FC9999998867A5Eull;
constexpr std::uint64_t kC6 = 0xBFC555C54DD57D7Cull, kC7 = 0x3FC24998090DC54Aull;
constexpr std::uint64_t kNaNBits = 0xFFF8000000000000ull;
constexpr std::uint64_t kNegInfBits = 0xFFF0000000000000ull;
constexpr std::uint64_t kPosInfBits = 0x7FF0000000000000ull;
constexpr std::uint32_t kLn2FloatBits = 0x3F317218u;
constexpr float kClamp = 2147483520.0f;  // largest float below 2^31
} // namespace lnotherconst

inline double doubleOfBits (std::uint64_t u)
{
    double d;
    std::memcpy (&d, &u, sizeof d);
    return d;
}

inline std::uint64_t bitsOfDouble (double d)
{
    std::uint64_t u;
    std::memcpy (&u, &d, sizeof u);
    return u;
}

// One row per k: r_k (1/(1 + k/64) to a multiple of 2^-12), r_k again, -ln r_k in two parts.
struct LnDoubleRow
{
    double r, rAgain, high, low;
};

// The level's own table, derived once in extended precision; row 64 takes the ln 2 split so
// that ln 2^e·m and the table agree where they meet.
inline const LnDoubleRow* lnDoubleTable()
{
    struct Table
    {
        LnDoubleRow rows[65];
        Table()
        {
            for (int k = 0; k <= 64; ++k)
            {
                const double r = std::nearbyint (4096.0 * 64.0 / (64.0 + k)) / 4096.0;
                const long double l = -std::log (static_cast<long double> (r));
                const double high = static_cast<double> (l);
                rows[k] = { r, r, high, static_cast<double> (l - static_cast<long double> (high)) };
            }
            rows[0] = { 1.0, 1.0, 0.0, 0.0 };
            rows[64] = { 0.5, 0.5, doubleOfBits (lnotherconst::kLn2HighBits), doubleOfBits (lnotherconst::kLn2LowBits) };
        }
    };
    static const Table table;
    return table.rows;
}

// ln x of one double; records the first zero or negative element in flag.
inline double lnDoubleOne (double x, const LnDoubleRow* table, std::int32_t& flag)
{
    using namespace lnotherconst;
    std::uint64_t b = bitsOfDouble (x);
    auto h = static_cast<std::int32_t> (b >> 32);
    if (h <= 0 || static_cast<std::uint32_t> (h) >= 0x7FF00000u)
    {
        if (h < 0)
        {
            if (flag == 0)
                flag = kPrimLnFlagNegative;
            return doubleOfBits (kNaNBits);
        }
        if (h == 0)
        {
            if (flag == 0)
                flag = kPrimLnFlagZero;
            return doubleOfBits (kNegInfBits);
        }
        if (b > kPosInfBits)
            return doubleOfBits (b | 0x0008000000000000ull);  // quiet the NaN, keep its payload
        return doubleOfBits (kPosInfBits);
    }
    std::int32_t adjust = 0;
    if (h < 0x00100000)
    {
        // Subnormal with a non-zero upper word: scale by 2^54 (exact) into the normal range.
        b = bitsOfDouble (x * 0x1p54);
        h = static_cast<std::int32_t> (b >> 32);
        adjust = -54;
    }
    const double e = static_cast<double> ((h >> 20) - 1023 + adjust);
    const double m = doubleOfBits ((b & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    const std::int32_t k = ((((h >> 9) & 0x7FF) + 16) & 0xFE0) / 32;
    const double mHigh = doubleOfBits (bitsOfDouble (m) & 0x7FFFFFFFFFE00000ull);
    const double mLow = m - mHigh;
    const LnDoubleRow& row = table[k];
    const double H = mHigh * row.r - 1.0;
    const double L = mLow * row.r;
    const double r = L + H;
    const double T = row.high + e * doubleOfBits (kLn2HighBits);
    const double tLow = row.low + e * doubleOfBits (kLn2LowBits);
    const double z = r * r;
    const double P = ((doubleOfBits (kC7) * z + doubleOfBits (kC5)) * z + doubleOfBits (kC3)) * r
                     + ((doubleOfBits (kC6) * z + doubleOfBits (kC4)) * z + doubleOfBits (kC2));
    if (T == 0.0)
        return (z * P + tLow) + ((T + H) + L);
    return ((z * P + tLow) + L) + (T + H);
}

// The float results of the three special classes; other values are rounded from the double.
inline float lnDoubleToFloatOne (double x, const LnDoubleRow* table, std::int32_t& flag)
{
    const double v = lnDoubleOne (x, table, flag);
    const std::uint64_t b = bitsOfDouble (x);
    if (b == 0x7FF0000000000000ull || (static_cast<std::int64_t> (b) < 0) || (b >> 32) == 0)
    {
        const std::uint32_t bits = static_cast<std::int64_t> (b) < 0 ? 0xFFC00000u : (b >> 32) == 0 ? 0xFF800000u : 0x7F800000u;
        return lanesBitsToFloat (bits);
    }
    return static_cast<float> (v);  // a positive NaN stays a quiet NaN with its payload's top bits
}

inline std::int32_t lnDoubleBody (const double* src, double* dst, std::int64_t n)
{
    const LnDoubleRow* table = lnDoubleTable();
    std::int32_t flag = 0;
    for (std::int64_t i = 0; i < n; ++i)
    {
        double x;
        std::memcpy (&x, src + i, sizeof x);
        const double y = lnDoubleOne (x, table, flag);
        std::memcpy (dst + i, &y, sizeof y);
    }
    return flag;
}

inline std::int32_t lnDoubleToFloatBody (const double* src, float* dst, std::int64_t n)
{
    const LnDoubleRow* table = lnDoubleTable();
    std::int32_t flag = 0;
    for (std::int64_t i = 0; i < n; ++i)
    {
        double x;
        std::memcpy (&x, src + i, sizeof x);
        lanesStore (dst + i, lnDoubleToFloatOne (x, table, flag));
    }
    return flag;
}

// ---- single precision into a separate destination --------------------------------------------

// Four lanes from src (count 1 to 4) into dst.
inline void lnFourLanesTo (const float* src, float* dst, int count, std::int32_t& flag)
{
    const __m128 x = count == 4 ? _mm_loadu_ps (src) : lanesLoadPartial (src, count);
    __m128i e;
    __m128 m;
    lnDecompose (x, e, m);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 s = _mm_div_ps (_mm_sub_ps (m, one), _mm_add_ps (m, one));
    const __m128 result = lnSeriesLanes (s, e);
    const int special = lnSpecialMask16 (e);
    if (count == 4 && special == 0)
    {
        _mm_storeu_ps (dst, result);
        return;
    }
    alignas (16) float xs[4], rs[4];
    _mm_store_ps (xs, x);
    _mm_store_ps (rs, result);
    for (int i = 0; i < count; ++i)
        lanesStore (dst + i, (special >> i) & 1 ? lnSpecialLane (lanesFloatToBits (xs[i]), rs[i], flag) : rs[i]);
}

inline void lnLanesLoopTo (const float* src, float* dst, std::int64_t len, std::int32_t& flag)
{
    std::int64_t i = 0;
    for (; i + 4 <= len; i += 4)
        lnFourLanesTo (src + i, dst + i, 4, flag);
    if (i < len)
        lnFourLanesTo (src + i, dst + i, static_cast<int> (len - i), flag);
}

// One group of eight with one division, the arithmetic of the in-place grouped path; both
// pointers 16-byte aligned. Nothing is parked between passes, so no scratch is needed.
inline void lnGroupTo (const float* src, float* dst, std::int32_t& flag)
{
    const __m128 one = _mm_set1_ps (1.0f);
    __m128i eA, eB;
    __m128 mA, mB;
    lnDecompose (_mm_load_ps (src), eA, mA);
    lnDecompose (_mm_load_ps (src + 4), eB, mB);
    const __m128 pA = _mm_add_ps (mA, one);
    const __m128 pB = _mm_add_ps (mB, one);
    const __m128 k = _mm_div_ps (one, _mm_mul_ps (pA, pB));
    const __m128 rA = lnSeriesLanes (_mm_mul_ps (_mm_mul_ps (_mm_sub_ps (mA, one), pB), k), eA);
    const __m128 rB = lnSeriesLanes (_mm_mul_ps (_mm_mul_ps (_mm_sub_ps (mB, one), pA), k), eB);
    const __m128i e16 = _mm_packs_epi32 (eA, eB);
    const __m128i outside = _mm_or_si128 (_mm_cmplt_epi16 (e16, _mm_set1_epi16 (explnconst::kLnWindowLow)),
                                          _mm_cmpgt_epi16 (e16, _mm_set1_epi16 (explnconst::kLnWindowHigh)));
    if (_mm_movemask_epi8 (outside) == 0)
    {
        _mm_store_ps (dst, rA);
        _mm_store_ps (dst + 4, rB);
        return;
    }
    alignas (16) float rs[8];
    alignas (16) std::int16_t special[8];
    _mm_store_ps (rs, rA);
    _mm_store_ps (rs + 4, rB);
    _mm_store_si128 (reinterpret_cast<__m128i*> (special), outside);
    for (int i = 0; i < 8; ++i)
        dst[i] = special[i] != 0 ? lnSpecialLane (lanesFloatToBits (src[i]), rs[i], flag) : rs[i];
}

inline std::int32_t lnOutOfPlaceBody (const float* src, float* dst, std::int64_t n)
{
    std::int32_t flag = 0;
    if (n <= 0)
        return 0;
    const auto d = reinterpret_cast<std::uintptr_t> (dst), s = reinterpret_cast<std::uintptr_t> (src);
    if (n < 32 || (d & 3) != 0 || (d & 15) != (s & 15))
    {
        lnLanesLoopTo (src, dst, n, flag);
        return flag;
    }
    const std::int64_t head = static_cast<std::int64_t> (((16 - (d & 15)) & 15) / 4);
    lnLanesLoopTo (src, dst, head, flag);
    std::int64_t i = head;
    for (; n - i >= 8; i += 8)
        lnGroupTo (src + i, dst + i, flag);
    lnLanesLoopTo (src + i, dst + i, n - i, flag);
    return flag;
}

// ---- scaled integer logarithms -------------------------------------------------------------

inline float scaleFactorMultiplier (std::int32_t s)
{
    const auto bits = static_cast<std::uint32_t> (0x3F800000u - (static_cast<std::uint32_t> (s) << 23));
    return lanesBitsToFloat (bits);
}

// The first 32 bytes of the scratch area: M in four lanes, then M·ln 2 in four.
inline void lnScaledWriteConstants (float multiplier, void* scratch)
{
    const __m128 m = _mm_set1_ps (multiplier);
    auto* out = static_cast<float*> (scratch);
    _mm_store_ps (out, m);
    _mm_store_ps (out + 4, _mm_mul_ps (m, _mm_set1_ps (lanesBitsToFloat (lnotherconst::kLn2FloatBits))));
}

inline __m128i lnIntLoad4 (const std::int32_t* p)
{
    return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
}

inline __m128i lnIntLoad4 (const std::int16_t* p)
{
    const __m128i v = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p));
    return _mm_srai_epi32 (_mm_unpacklo_epi16 (v, v), 16);
}

template <typename In>
inline __m128i lnIntLoadPartial (const In* p, int count)
{
    alignas (16) std::int32_t v[4] = { 1, 1, 1, 1 };  // filler lanes, never stored
    for (int i = 0; i < count; ++i)
    {
        In x;
        std::memcpy (&x, p + i, sizeof x);
        v[i] = x;
    }
    return _mm_load_si128 (reinterpret_cast<const __m128i*> (v));
}

// v = poly(z)·(s·M) + float(e)·(M·ln 2), clamped and converted in the current rounding mode.
inline __m128i lnScaledLanes (__m128 s, __m128i e, const float* constants)
{
    using namespace explnconst;
    const __m128 z = _mm_mul_ps (s, s);
    __m128 poly = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (kC9), z), _mm_set1_ps (kC7));
    poly = _mm_add_ps (_mm_mul_ps (poly, z), _mm_set1_ps (kC5));
    poly = _mm_add_ps (_mm_mul_ps (poly, z), _mm_set1_ps (kC3));
    poly = _mm_add_ps (_mm_mul_ps (poly, z), _mm_set1_ps (kC1));
    const __m128 v = _mm_add_ps (_mm_mul_ps (poly, _mm_mul_ps (s, _mm_load_ps (constants))),
                                 _mm_mul_ps (_mm_cvtepi32_ps (e), _mm_load_ps (constants + 4)));
    const __m128 clamped = _mm_min_ps (_mm_max_ps (v, _mm_set1_ps (-lnotherconst::kClamp)), _mm_set1_ps (lnotherconst::kClamp));
    return _mm_cvtps_epi32 (clamped);
}

inline void lnIntStore (std::int32_t* p, __m128i v, int count)
{
    if (count == 4)
    {
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v);
        return;
    }
    alignas (16) std::int32_t lanes[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), v);
    std::memcpy (p, lanes, sizeof (std::int32_t) * static_cast<std::size_t> (count));
}

inline void lnIntStore (std::int16_t* p, __m128i v, int count)
{
    alignas (16) std::int16_t lanes[8];
    _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), _mm_packs_epi32 (v, v));
    std::memcpy (p, lanes, sizeof (std::int16_t) * static_cast<std::size_t> (count));
}

template <typename Out>
constexpr Out lnIntMinimum()
{
    return sizeof (Out) == 4 ? static_cast<Out> (INT32_MIN) : static_cast<Out> (INT16_MIN);
}

// Integer inputs x <= 0 are the special lanes (their exponent is below the window); resolved
// in element order.
template <typename Out>
inline void lnIntResolve (__m128i x, __m128i results, Out* dst, int count, std::int32_t& flag)
{
    const int special = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmplt_epi32 (x, _mm_set1_epi32 (1))));
    if ((special & ((1 << count) - 1)) == 0)
    {
        lnIntStore (dst, results, count);
        return;
    }
    alignas (16) std::int32_t xs[4], rs[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (xs), x);
    _mm_store_si128 (reinterpret_cast<__m128i*> (rs), results);
    for (int i = 0; i < count; ++i)
    {
        Out out;
        if (xs[i] <= 0)
        {
            if (flag == 0)
                flag = xs[i] == 0 ? kPrimLnFlagZero : kPrimLnFlagNegative;
            out = lnIntMinimum<Out>();
        }
        else
            out = sizeof (Out) == 4 ? static_cast<Out> (rs[i])
                                    : static_cast<Out> (std::min (32767, std::max (-32768, rs[i])));
        std::memcpy (dst + i, &out, sizeof out);
    }
}

template <typename In, typename Out>
inline void lnIntFourLanes (const In* src, Out* dst, int count, const float* constants, std::int32_t& flag)
{
    const __m128i x = count == 4 ? lnIntLoad4 (src) : lnIntLoadPartial (src, count);
    __m128i e;
    __m128 m;
    lnDecompose (_mm_cvtepi32_ps (x), e, m);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 s = _mm_div_ps (_mm_sub_ps (m, one), _mm_add_ps (m, one));
    lnIntResolve (x, lnScaledLanes (s, e, constants), dst, count, flag);
}

// A group of eight with one division for both halves.
template <typename In, typename Out>
inline void lnIntGroup (const In* src, Out* dst, const float* constants, std::int32_t& flag)
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128i xA = lnIntLoad4 (src), xB = lnIntLoad4 (src + 4);
    __m128i eA, eB;
    __m128 mA, mB;
    lnDecompose (_mm_cvtepi32_ps (xA), eA, mA);
    lnDecompose (_mm_cvtepi32_ps (xB), eB, mB);
    const __m128 pA = _mm_add_ps (mA, one);
    const __m128 pB = _mm_add_ps (mB, one);
    const __m128 k = _mm_div_ps (one, _mm_mul_ps (pA, pB));
    const __m128 sA = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (mA, one), pB), k);
    const __m128 sB = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (mB, one), pA), k);
    lnIntResolve (xA, lnScaledLanes (sA, eA, constants), dst, 4, flag);
    lnIntResolve (xB, lnScaledLanes (sB, eB, constants), dst + 4, 4, flag);
}

// The work plan of every integer member: head elements by four lanes, then groups of eight,
// then the rest by four lanes; grouped only when the member's conditions hold.
template <typename In, typename Out>
inline std::int32_t lnIntBody (const In* src, Out* dst, std::int64_t n, float multiplier, void* scratch, bool grouped,
                               std::int64_t head)
{
    lnScaledWriteConstants (multiplier, scratch);
    const auto* constants = static_cast<const float*> (scratch);
    std::int32_t flag = 0;
    if (n <= 0)
        return 0;
    auto fourLanes = [&] (std::int64_t from, std::int64_t to) {
        std::int64_t i = from;
        for (; i + 4 <= to; i += 4)
            lnIntFourLanes (src + i, dst + i, 4, constants, flag);
        if (i < to)
            lnIntFourLanes (src + i, dst + i, static_cast<int> (to - i), constants, flag);
    };
    if (! grouped || n < 32)
    {
        fourLanes (0, n);
        return flag;
    }
    fourLanes (0, head);
    std::int64_t i = head;
    for (; n - i >= 8; i += 8)
        lnIntGroup (src + i, dst + i, constants, flag);
    fourLanes (i, n);
    return flag;
}

inline std::uintptr_t lnAddress (const void* p) { return reinterpret_cast<std::uintptr_t> (p); }

inline std::int32_t lnInt32ScaledBody (const std::int32_t* src, std::int32_t* dst, std::int64_t n, float m, void* scratch)
{
    const bool grouped = (lnAddress (dst) & 3) == 0 && (lnAddress (src) & 15) == (lnAddress (dst) & 15);
    return lnIntBody (src, dst, n, m, scratch, grouped, static_cast<std::int64_t> (((16 - (lnAddress (dst) & 15)) & 15) / 4));
}

inline std::int32_t lnInt32ToInt16ScaledBody (const std::int32_t* src, std::int16_t* dst, std::int64_t n, float m, void* scratch)
{
    const bool grouped = (lnAddress (src) & 3) == 0;
    return lnIntBody (src, dst, n, m, scratch, grouped, static_cast<std::int64_t> (((16 - (lnAddress (src) & 15)) & 15) / 4));
}

inline std::int32_t lnInt16ScaledBody (const std::int16_t* src, std::int16_t* dst, std::int64_t n, float m, void* scratch)
{
    const bool grouped = (lnAddress (src) & 1) == 0 && (lnAddress (dst) & 1) == 0 && (lnAddress (src) & 15) == (lnAddress (dst) & 15);
    return lnIntBody (src, dst, n, m, scratch, grouped, static_cast<std::int64_t> (((16 - (lnAddress (dst) & 15)) & 15) / 2));
}
