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
