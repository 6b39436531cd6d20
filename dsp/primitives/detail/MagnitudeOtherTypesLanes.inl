// Complex magnitudes of other element types shared by the processor levels: 16-bit integers
// (scaled and rounded, or as floats), split single precision, double precision and 32-bit
// integers.
//
// No include guard on purpose: each level includes this file inside its own namespace, after
// ComplexLanes.inl, so that every level gets its own copy compiled with its own flags. SSE2
// instructions and the estimates only.

// ---- 16-bit parts ---------------------------------------------------------------------------

// re² + im² of four pairs held as eight interleaved 16-bit values; wraps to -2^31 only for
// (-32768, -32768).
inline __m128i magnitudeSums16 (__m128i pairs) { return _mm_madd_epi16 (pairs, pairs); }

// The estimate with one Newton step of √p·2^-s from float lanes: |float(p)|, with 3.0 fed in
// for zero sums, whose lanes then give 0. half = 0.5·2^-s.
inline __m128 magnitudeEstimate16 (__m128i p, __m128 half)
{
    const __m128 f = _mm_andnot_ps (_mm_set1_ps (-0.0f), _mm_cvtepi32_ps (p));
    const __m128 zero = _mm_castsi128_ps (_mm_cmpeq_epi32 (p, _mm_setzero_si128()));
    const __m128 m = _mm_or_ps (_mm_andnot_ps (zero, f), _mm_and_ps (zero, _mm_set1_ps (3.0f)));
    const __m128 y = _mm_rsqrt_ps (m);
    const __m128 u = _mm_mul_ps (m, y);
    const __m128 v = _mm_mul_ps (y, u);
    const __m128 e = _mm_mul_ps (u, _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (3.0f), v), half));
    return _mm_andnot_ps (zero, e);
}

// 0.5·2^-s by halving or doubling, as the Newton step's factor.
inline float magnitudeHalfFactor (std::int32_t s)
{
    float h = 0.5f;
    for (std::int32_t i = 0; i < s && h != 0.0f; ++i)
        h *= 0.5f;
    for (std::int32_t i = 0; i > s && i > -200; --i)
        h *= 2.0f;
    return h;
}

// The exact correction: q (the truncated estimate, the rounded value or one below it) raised
// by one when √p·2^-s lies above q + ½, an exact half going to the even neighbour; saturated.
// Scale factors of 16 or more and of -16 or less are settled without shifts of 32 or more.
inline std::int16_t magnitudeCorrect16 (std::uint32_t p, std::int32_t q, std::int32_t s)
{
    if (p == 0)
        return 0;
    if (s < -15)
        return 32767;  // √p·2^16 or more
    if (s > 16)
        return 0;  // below ½ for every p up to 2^31
    if (s >= 0)
    {
        const std::uint64_t lhs = 4 * static_cast<std::uint64_t> (p);
        const std::uint64_t odd = 2 * static_cast<std::uint64_t> (q) + 1;
        const std::uint64_t rhs = (odd * odd) << (2 * s);
        if (lhs > rhs || (lhs == rhs && (q & 1) != 0))
            ++q;
    }
    else
    {
        const std::uint64_t scaled = static_cast<std::uint64_t> (p) << (2 * -s);
        const std::uint64_t odd = 2 * static_cast<std::uint64_t> (q) + 1;
        if (q < 32767 && 4 * scaled > odd * odd)
            ++q;
    }
    return static_cast<std::int16_t> (q > 32767 ? 32767 : q);
}

// Four scaled 16-bit magnitudes from four sums.
inline void magnitudeScaled16Lanes (__m128i p, __m128 half, std::int32_t s, std::int16_t* dst, int count)
{
    const __m128 e = _mm_min_ps (magnitudeEstimate16 (p, half), _mm_set1_ps (32767.0f));
    alignas (16) std::int32_t q[4];
    alignas (16) std::uint32_t sums[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (q), _mm_cvttps_epi32 (e));
    _mm_store_si128 (reinterpret_cast<__m128i*> (sums), p);
    for (int i = 0; i < count; ++i)
    {
        const std::int16_t r = magnitudeCorrect16 (sums[i], q[i], s);
        std::memcpy (dst + i, &r, sizeof r);
    }
}

// Four interleaved pairs (count 1 to 4 of them) by repetition of the last.
inline __m128i magnitudeLoadPairs16 (const std::int16_t* src, int count)
{
    if (count == 4)
        return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
    alignas (16) std::int16_t v[8];
    for (int i = 0; i < 4; ++i)
        std::memcpy (v + 2 * i, src + 2 * (i < count ? i : count - 1), 2 * sizeof (std::int16_t));
    return _mm_load_si128 (reinterpret_cast<const __m128i*> (v));
}

inline __m128i magnitudeLoadSplit16 (const std::int16_t* re, const std::int16_t* im, int count)
{
    alignas (16) std::int16_t r[4], m[4];
    for (int i = 0; i < 4; ++i)
    {
        std::memcpy (r + i, re + (i < count ? i : count - 1), sizeof (std::int16_t));
        std::memcpy (m + i, im + (i < count ? i : count - 1), sizeof (std::int16_t));
    }
    return _mm_unpacklo_epi16 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (r)),
                               _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (m)));
}

inline void magnitudeComplexInt16ScaledBody (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s)
{
    const __m128 half = _mm_set1_ps (magnitudeHalfFactor (s));
    for (std::int32_t i = 0; i < n; i += 4)
    {
        const int count = n - i < 4 ? static_cast<int> (n - i) : 4;
        magnitudeScaled16Lanes (magnitudeSums16 (magnitudeLoadPairs16 (src + 2 * i, count)), half, s, dst + i, count);
    }
}

inline void magnitudeSplitInt16ScaledBody (const std::int16_t* re, const std::int16_t* im, std::int16_t* dst, std::int32_t n,
                                           std::int32_t s)
{
    const __m128 half = _mm_set1_ps (magnitudeHalfFactor (s));
    for (std::int32_t i = 0; i < n; i += 4)
    {
        const int count = n - i < 4 ? static_cast<int> (n - i) : 4;
        magnitudeScaled16Lanes (magnitudeSums16 (magnitudeLoadSplit16 (re + i, im + i, count)), half, s, dst + i, count);
    }
}

inline void magnitudeComplexInt16ToFloatBody (const std::int16_t* src, float* dst, std::int32_t n)
{
    const __m128 half = _mm_set1_ps (0.5f);
    for (std::int32_t i = 0; i < n; i += 4)
    {
        const int count = n - i < 4 ? static_cast<int> (n - i) : 4;
        const __m128 e = magnitudeEstimate16 (magnitudeSums16 (magnitudeLoadPairs16 (src + 2 * i, count)), half);
        if (count == 4)
            _mm_storeu_ps (dst + i, e);
        else
        {
            alignas (16) float lanes[4];
            _mm_store_ps (lanes, e);
            std::memcpy (dst + i, lanes, sizeof (float) * static_cast<std::size_t> (count));
        }
    }
}

// ---- split single precision -----------------------------------------------------------------

// The estimate where the float sum is normal and finite; elsewhere (zero, underflowed or
// overflowed sums) the magnitude in double, which neither loses nor overflows.
inline void magnitudeSplitBody (const float* re, const float* im, float* dst, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; i += 4)
    {
        const int count = n - i < 4 ? static_cast<int> (n - i) : 4;
        __m128 vr, vm;
        if (count == 4)
        {
            vr = _mm_loadu_ps (re + i);
            vm = _mm_loadu_ps (im + i);
        }
        else
        {
            alignas (16) float r[4], m[4];
            for (int k = 0; k < 4; ++k)
            {
                std::memcpy (r + k, re + i + (k < count ? k : count - 1), sizeof (float));
                std::memcpy (m + k, im + i + (k < count ? k : count - 1), sizeof (float));
            }
            vr = _mm_load_ps (r);
            vm = _mm_load_ps (m);
        }
        const __m128 p = _mm_add_ps (_mm_mul_ps (vr, vr), _mm_mul_ps (vm, vm));
        const __m128 normal = _mm_and_ps (_mm_cmpge_ps (p, _mm_set1_ps (FLT_MIN)), _mm_cmple_ps (p, _mm_set1_ps (FLT_MAX)));
        const __m128 safe = _mm_or_ps (_mm_and_ps (normal, p), _mm_andnot_ps (normal, _mm_set1_ps (3.0f)));
        const __m128 y = _mm_rsqrt_ps (safe);
        const __m128 u = _mm_mul_ps (safe, y);
        const __m128 v = _mm_mul_ps (y, u);
        const __m128 result = _mm_mul_ps (u, _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (3.0f), v), _mm_set1_ps (0.5f)));
        const int normalMask = _mm_movemask_ps (normal);
        if (count == 4 && normalMask == 0xF)
        {
            _mm_storeu_ps (dst + i, result);
            continue;
        }
        alignas (16) float r[4], m[4], out[4];
        _mm_store_ps (r, vr);
        _mm_store_ps (m, vm);
        _mm_store_ps (out, result);
        for (int k = 0; k < count; ++k)
            if ((normalMask & (1 << k)) == 0)
                out[k] = magnitudeInDouble (r[k], m[k]);
        std::memcpy (dst + i, out, sizeof (float) * static_cast<std::size_t> (count));
    }
}

// ---- double precision -----------------------------------------------------------------------

// sqrt(re·re + im·im) where the sum is normal and finite with room for the squares; elsewhere
// (squares that overflow or fall below the normal range) the same with both parts scaled by a
// power of two, undone exactly afterwards.
inline double magnitudeDoubleOne (double re, double im)
{
    const double p = re * re + im * im;
    if ((p >= 0x1p-968 && p <= DBL_MAX) || std::isnan (p))
        return _mm_cvtsd_f64 (_mm_sqrt_sd (_mm_setzero_pd(), _mm_set_sd (p)));
    const double big = std::fabs (re) > std::fabs (im) ? std::fabs (re) : std::fabs (im);
    if (std::isinf (big))
        return big;
    const double up = big < 1.0 ? 0x1p600 : 0x1p-600;
    const double down = big < 1.0 ? 0x1p-600 : 0x1p600;
    const double r = re * up, i = im * up;
    return _mm_cvtsd_f64 (_mm_sqrt_sd (_mm_setzero_pd(), _mm_set_sd (r * r + i * i))) * down;
}

inline void magnitudeComplexDoubleBody (const double* src, double* dst, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
    {
        double pair[2];
        std::memcpy (pair, src + 2 * i, sizeof pair);
        const double m = magnitudeDoubleOne (pair[0], pair[1]);
        std::memcpy (dst + i, &m, sizeof m);
    }
}

inline void magnitudeSplitDoubleBody (const double* re, const double* im, double* dst, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
    {
        double r, m;
        std::memcpy (&r, re + i, sizeof r);
        std::memcpy (&m, im + i, sizeof m);
        const double v = magnitudeDoubleOne (r, m);
        std::memcpy (dst + i, &v, sizeof v);
    }
}

// ---- 32-bit integers ------------------------------------------------------------------------

// In double, rounded to nearest even under a rounding control set for the run and restored.
inline void magnitudeComplexInt32ScaledBody (const std::int32_t* src, std::int32_t* dst, std::int32_t n, std::int32_t s)
{
    const unsigned csr = _mm_getcsr();
    if ((csr & 0x6000u) != 0)
        _mm_setcsr (csr & ~0x6000u);
    const double scale = doubleOfBits (static_cast<std::uint64_t> (1023 - s) << 52);
    for (std::int32_t i = 0; i < n; ++i)
    {
        std::int32_t pair[2];
        std::memcpy (pair, src + 2 * i, sizeof pair);
        const double re = pair[0], im = pair[1];
        double e = _mm_cvtsd_f64 (_mm_sqrt_sd (_mm_setzero_pd(), _mm_set_sd (re * re + im * im)));
        if (s != 0)
            e *= scale;
        if (s <= 0 && e > 2147483647.0)
            e = 2147483647.0;
        const std::int32_t r = _mm_cvtsd_si32 (_mm_set_sd (e));
        std::memcpy (dst + i, &r, sizeof r);
    }
    if ((csr & 0x6000u) != 0)
        _mm_setcsr ((_mm_getcsr() & ~0x6000u) | (csr & 0x6000u));  // the run's flags stay
}
