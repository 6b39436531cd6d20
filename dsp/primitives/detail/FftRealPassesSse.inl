// The one-level real post pass (forward) and pre pass (inverse) of the SSE levels. A step takes
// bins k to k + 3 from the front and their mirrors h - k to h - k - 3 from the back as planar
// vectors, lane l holding the pair (k + l, h - k - l); every pair is read before either bin is
// written, so both passes work in place. The level's Table reader returns the entries of bins
// k to k + 3 in the same lane order, whatever their order in memory, so the arithmetic (and
// the bits) are the same at both levels.
//
// No include guard on purpose: each SSE level includes this file inside its own namespace,
// with a struct Table giving the level's reader of one-level tables; the two-level readers
// below build on it.

struct Bins
{
    __m128 re, im;
};

// Bins k to k + 3 from 8 floats at p.
inline Bins loadFront (const float* p)
{
    const __m128 a = _mm_loadu_ps (p), b = _mm_loadu_ps (p + 4);
    return { _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)), _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)) };
}

// Bins h - k - 3 to h - k from 8 floats at p, lane l holding bin h - k - l.
template <bool Aligned>
inline Bins loadBack (const float* p)
{
    const __m128 a = Aligned ? _mm_load_ps (p) : _mm_loadu_ps (p);
    const __m128 b = Aligned ? _mm_load_ps (p + 4) : _mm_loadu_ps (p + 4);
    return { _mm_shuffle_ps (b, a, _MM_SHUFFLE (0, 2, 0, 2)), _mm_shuffle_ps (b, a, _MM_SHUFFLE (1, 3, 1, 3)) };
}

inline void storeFront (float* p, Bins v)
{
    _mm_storeu_ps (p, _mm_unpacklo_ps (v.re, v.im));
    _mm_storeu_ps (p + 4, _mm_unpackhi_ps (v.re, v.im));
}

template <bool Aligned>
inline void storeBack (float* p, Bins v)
{
    const __m128 lo = _mm_unpacklo_ps (v.re, v.im), hi = _mm_unpackhi_ps (v.re, v.im);
    const __m128 a = _mm_shuffle_ps (hi, hi, _MM_SHUFFLE (1, 0, 3, 2)), b = _mm_shuffle_ps (lo, lo, _MM_SHUFFLE (1, 0, 3, 2));
    if (Aligned)
    {
        _mm_store_ps (p, a);
        _mm_store_ps (p + 4, b);
    }
    else
    {
        _mm_storeu_ps (p, a);
        _mm_storeu_ps (p + 4, b);
    }
}

// Forward: with the entry (x, y) = (cos/2, 1/2 - sin/2) of bin k, D = Z[k] - conj(Z[h-k]),
// T = (y - i x) D, X[k] = conj(Z[h-k]) + T and X[h-k] = conj(Z[k] - T).
template <bool Aligned, typename Reader = Table>
void postPass (float* data, std::size_t h, const float* table)
{
    for (std::size_t s = 0; s < h / 8; ++s)
    {
        const std::size_t k = 1 + 4 * s;
        float* front = data + 2 * k;
        float* back = data + 2 * (h - k - 3);
        const Bins f = loadFront (front), b = loadBack<Aligned> (back);
        __m128 x, y;
        Reader::read (table, s, x, y);
        const __m128 dr = _mm_sub_ps (f.re, b.re), di = _mm_add_ps (f.im, b.im);
        const __m128 tr = _mm_add_ps (_mm_mul_ps (di, x), _mm_mul_ps (dr, y));
        const __m128 ti = _mm_sub_ps (_mm_mul_ps (di, y), _mm_mul_ps (dr, x));
        const Bins atK { _mm_add_ps (b.re, tr), _mm_sub_ps (ti, b.im) };
        const Bins atMirror { _mm_sub_ps (f.re, tr), _mm_sub_ps (ti, f.im) };
        storeFront (front, atK);
        storeBack<Aligned> (back, atMirror);
    }
}

// Inverse: with the entry (x, y) = (cos, -sin) of bin k, S = X[k] + conj(X[h-k]),
// D = X[k] - conj(X[h-k]), U = (y + i x) D, Z[k] = S + U and Z[h-k] = conj(S - U).
template <bool Aligned, typename Reader = Table>
void prePass (const float* src, float* dst, std::size_t h, const float* table)
{
    for (std::size_t s = 0; s < h / 8; ++s)
    {
        const std::size_t k = 1 + 4 * s;
        const Bins f = loadFront (src + 2 * k), b = loadBack<Aligned> (src + 2 * (h - k - 3));
        __m128 x, y;
        Reader::read (table, s, x, y);
        const __m128 sr = _mm_add_ps (f.re, b.re), si = _mm_sub_ps (f.im, b.im);
        const __m128 dr = _mm_sub_ps (f.re, b.re), di = _mm_add_ps (f.im, b.im);
        const __m128 ur = _mm_sub_ps (_mm_mul_ps (y, dr), _mm_mul_ps (x, di));
        const __m128 ui = _mm_add_ps (_mm_mul_ps (y, di), _mm_mul_ps (x, dr));
        storeFront (dst + 2 * k, { _mm_add_ps (sr, ur), _mm_add_ps (si, ui) });
        storeBack<Aligned> (dst + 2 * (h - k - 3), { _mm_sub_ps (sr, ur), _mm_sub_ps (ui, si) });
    }
}

// Two-level tables: bins 4s + 1 to 4s + 4 share the coarse entry s / 256 and read the fine
// entries of step s % 256 (fine part in the level's layout, 2048 floats; then the coarse
// pairs). The product is e^(-2 pi i k / N) as (cos, -sin), the pre pass's entry; the post pass
// halves it into (cos/2, 1/2 - sin/2). Same lanes, same operations at both levels.
template <bool Post>
struct TwoLevelTable
{
    static void read (const float* table, std::size_t step, __m128& x, __m128& y)
    {
        __m128 fc, fs;
        Table::read (table, step % 256, fc, fs);
        const float* coarse = table + 2048 + 2 * (step / 256);
        const __m128 cc = _mm_set1_ps (coarse[0]), cs = _mm_set1_ps (coarse[1]);
        x = _mm_sub_ps (_mm_mul_ps (fc, cc), _mm_mul_ps (fs, cs));
        y = _mm_add_ps (_mm_mul_ps (fc, cs), _mm_mul_ps (fs, cc));
        if (Post)
        {
            const __m128 half = _mm_set1_ps (0.5f);
            x = _mm_mul_ps (x, half);
            y = _mm_add_ps (half, _mm_mul_ps (y, half));
        }
    }
};

// The passes as the level's entry points run them: the table form follows from h.
inline void runPost (float* data, std::size_t h, const float* table, bool aligned, bool twoLevel)
{
    if (twoLevel)
        aligned ? postPass<true, TwoLevelTable<true>> (data, h, table) : postPass<false, TwoLevelTable<true>> (data, h, table);
    else
        aligned ? postPass<true> (data, h, table) : postPass<false> (data, h, table);
}

inline void runPre (const float* src, float* dst, std::size_t h, const float* table, bool aligned, bool twoLevel)
{
    if (twoLevel)
        aligned ? prePass<true, TwoLevelTable<false>> (src, dst, h, table)
                : prePass<false, TwoLevelTable<false>> (src, dst, h, table);
    else
        aligned ? prePass<true> (src, dst, h, table) : prePass<false> (src, dst, h, table);
}

inline bool aligned16 (const void* p)
{
    return (reinterpret_cast<std::uintptr_t> (p) & 15) == 0;
}
