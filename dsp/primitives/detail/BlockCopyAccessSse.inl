// 16-byte access helpers of the SSE levels' block copy, included inside the level's own
// anonymous namespace so each level compiles them with its own instruction set.
using Byte = unsigned char;

inline __m128i loadu (const Byte* p) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); }
inline __m128i load (const Byte* p) { return _mm_load_si128 (reinterpret_cast<const __m128i*> (p)); }
inline void store (Byte* p, __m128i v) { _mm_store_si128 (reinterpret_cast<__m128i*> (p), v); }
inline void storeu (Byte* p, __m128i v) { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v); }

inline bool isAligned (const void* p)
{
    return (reinterpret_cast<std::uintptr_t> (p) & 15) == 0;
}

inline void touch (const Byte* p)
{
    static_cast<void> (*static_cast<const volatile Byte*> (p));
}

// 64 bytes to an aligned destination: the four 16-byte loads, as the source allows them,
// then the four stores.
template <__m128i (*Load) (const Byte*)>
inline void copy64 (const Byte* s, Byte* d)
{
    const __m128i a = Load (s), b = Load (s + 16), c = Load (s + 32), e = Load (s + 48);
    store (d, a);
    store (d + 16, b);
    store (d + 32, c);
    store (d + 48, e);
}
