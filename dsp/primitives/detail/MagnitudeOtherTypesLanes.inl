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

// Two lanes of the exact correction in double, where every quantity is an integer times a
// power of two and so exact: q is raised by one when 4p·4^-s > (2q + 1)², that is when
// √p·2^-s lies above q + ½, an exact half going to the even q. All ones where raised.
inline __m128d magnitudeRaiseTwo (__m128i p, __m128i q, __m128d quarterPowS)
{
    const __m128d pd = _mm_andnot_pd (_mm_set1_pd (-0.0), _mm_cvtepi32_pd (p));  // the wrapped sum is 2^31
    const __m128d lhs = _mm_mul_pd (_mm_mul_pd (pd, _mm_set1_pd (4.0)), quarterPowS);
    const __m128d odd = _mm_add_pd (_mm_add_pd (_mm_cvtepi32_pd (q), _mm_cvtepi32_pd (q)), _mm_set1_pd (1.0));
    const __m128d rhs = _mm_mul_pd (odd, odd);
    const __m128d qOdd = _mm_cmpeq_pd (_mm_cvtepi32_pd (_mm_and_si128 (q, _mm_set1_epi32 (1))), _mm_set1_pd (1.0));
    return _mm_or_pd (_mm_cmpgt_pd (lhs, rhs), _mm_and_pd (_mm_cmpeq_pd (lhs, rhs), qOdd));
}

// Four scaled 16-bit magnitudes from four sums: the truncated estimate (the rounded value or
// one below it), the exact correction, 16-bit saturation. For every s: a factor 4^-s beyond
// double's range only ever meets sums that need no correction (zero ones give NaN: no raise).
inline __m128i magnitudeScaled16Lanes (__m128i p, __m128 half, __m128d quarterPowS)
{
    const __m128 e = _mm_min_ps (magnitudeEstimate16 (p, half), _mm_set1_ps (32767.0f));
    const __m128i q = _mm_cvttps_epi32 (e);
    const __m128d lowRaise = magnitudeRaiseTwo (p, q, quarterPowS);
    const __m128d highRaise = magnitudeRaiseTwo (_mm_shuffle_epi32 (p, _MM_SHUFFLE (1, 0, 3, 2)),
                                                 _mm_shuffle_epi32 (q, _MM_SHUFFLE (1, 0, 3, 2)), quarterPowS);
    const __m128 raise = _mm_shuffle_ps (_mm_castpd_ps (lowRaise), _mm_castpd_ps (highRaise), _MM_SHUFFLE (2, 0, 2, 0));
    const __m128i r = _mm_sub_epi32 (q, _mm_castps_si128 (raise));
    return _mm_packs_epi32 (r, r);  // 32768 saturates to 32767
}

inline __m128d magnitudeQuarterPower (std::int32_t s)
{
    const std::int32_t clamped = s < -600 ? -600 : s > 600 ? 600 : s;
    return _mm_set1_pd (std::ldexp (1.0, -2 * clamped));
}

inline void magnitudeStore16 (std::int16_t* dst, __m128i packed, int count)
{
    if (count == 4)
    {
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (dst), packed);
        return;
    }
    alignas (16) std::int16_t lanes[8];
    _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), packed);
    std::memcpy (dst, lanes, sizeof (std::int16_t) * static_cast<std::size_t> (count));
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
    const __m128d quarterPowS = magnitudeQuarterPower (s);
    for (std::int32_t i = 0; i < n; i += 4)
    {
        const int count = n - i < 4 ? static_cast<int> (n - i) : 4;
        magnitudeStore16 (dst + i, magnitudeScaled16Lanes (magnitudeSums16 (magnitudeLoadPairs16 (src + 2 * i, count)), half, quarterPowS), count);
    }
}

inline void magnitudeSplitInt16ScaledBody (const std::int16_t* re, const std::int16_t* im, std::int16_t* dst, std::int32_t n,
                                           std::int32_t s)
{
    const __m128 half = _mm_set1_ps (magnitudeHalfFactor (s));
    const __m128d quarterPowS = magnitudeQuarterPower (s);
    for (std::int32_t i = 0; i < n; i += 4)
    {
        const int count = n - i < 4 ? static_cast<int> (n - i) : 4;
        magnitudeStore16 (dst + i, magnitudeScaled16Lanes (magnitudeSums16 (magnitudeLoadSplit16 (re + i, im + i, count)), half, quarterPowS), count);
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
