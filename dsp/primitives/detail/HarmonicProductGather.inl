// Strided reads of four floats for the harmonic product, shared by every level's kernel:
// p[0], p[2], p[4], p[6] from 8 floats and p[0], p[3], p[6], p[9] from 12.
//
// No include guard on purpose: included inside each level's own namespace after
// <immintrin.h>, so that every level gets its own copy compiled with its own flags.

inline __m128 everySecond (const float* p)
{
    return _mm_shuffle_ps (_mm_loadu_ps (p), _mm_loadu_ps (p + 4), _MM_SHUFFLE (2, 0, 2, 0));
}

inline __m128 everyThird (const float* p)
{
    const __m128 a = _mm_loadu_ps (p), b = _mm_loadu_ps (p + 4), c = _mm_loadu_ps (p + 8);
    const __m128 bc = _mm_shuffle_ps (b, c, _MM_SHUFFLE (1, 1, 2, 2));  // p6 p6 p9 p9
    return _mm_shuffle_ps (a, bc, _MM_SHUFFLE (2, 0, 3, 0));           // p0 p3 p6 p9
}
