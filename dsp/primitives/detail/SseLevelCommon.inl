// Small helpers of the two SSE levels: alignment tests, loads by alignment, the padded groups
// of the short tails.
//
// No include guard on purpose: each SSE level includes this file inside its own namespace
// (after <immintrin.h>), so that every level gets its own copy compiled with its own flags.

// Scalar access through memcpy: arrays need not be 4-byte aligned.
inline float ld (const float* p)
{
    float v;
    std::memcpy (&v, p, sizeof v);
    return v;
}
inline void st (float* p, float v) { std::memcpy (p, &v, sizeof v); }

inline std::uintptr_t addressBits (const void* p) { return reinterpret_cast<std::uintptr_t> (p); }
inline bool aligned16 (const void* p) { return (addressBits (p) & 15) == 0; }
inline bool aligned4 (const void* p) { return (addressBits (p) & 3) == 0; }

// Elements from p up to its next 16-byte boundary (address bits 2 and 3 only).
inline std::int32_t headTo16 (const float* p)
{
    return static_cast<std::int32_t> (((16 - (addressBits (p) & 15)) & 15) >> 2);
}

template <bool Aligned>
inline __m128 load4 (const float* p)
{
    return Aligned ? _mm_load_ps (p) : _mm_loadu_ps (p);
}

template <bool Aligned>
inline void store4 (float* p, __m128 v)
{
    if (Aligned)
        _mm_store_ps (p, v);
    else
        _mm_storeu_ps (p, v);
}

// One to three elements as a group of four, by repetition: x0 x0 x0 x0, x0 x1 x0 x1,
// x0 x1 x2 x2.
inline __m128 loadRepeated (const float* p, std::int32_t count)
{
    if (count == 1)
        return _mm_set1_ps (ld (p));
    if (count == 2)
        return _mm_setr_ps (ld (p), ld (p + 1), ld (p), ld (p + 1));
    return _mm_setr_ps (ld (p), ld (p + 1), ld (p + 2), ld (p + 2));
}

// Stores only the first count (1 to 4) lanes.
inline void storePartial (float* p, __m128 v, std::int32_t count)
{
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, v);
    for (std::int32_t i = 0; i < count; ++i)
        st (p + i, lanes[i]);
}

inline __m128 bitsToVector (std::uint32_t bits) { return _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (bits))); }

// b where mask is set, else a.
inline __m128 select (__m128 a, __m128 b, __m128 mask)
{
#ifdef __SSE4_1__
    return _mm_blendv_ps (a, b, mask);
#else
    return _mm_or_ps (_mm_and_ps (mask, b), _mm_andnot_ps (mask, a));
#endif
}
