// Whole-array bit reversal of complex points (8 bytes each) for the SSE levels. The array is
// four rows of n/4 points; block M is points 4M to 4M + 3 of every row. Reversal sends point c
// of row q in block M to point rev2(q) of row rev2(c) in block rev(M), so every block moves
// whole to its partner and is transposed on the way: sixteen points in eight 16-byte moves.
//
// No include guard on purpose: each SSE level includes this file inside its own namespace.

struct Block
{
    __m128d v[8]; // row q: v[2q] points 0 and 1, v[2q + 1] points 2 and 3
};

inline Block loadRows (const float* a, std::size_t quarter, std::size_t at)
{
    Block b;
    for (std::size_t q = 0; q < 4; ++q)
    {
        const float* row = a + 2 * (q * quarter + at);
        b.v[2 * q] = _mm_castps_pd (_mm_loadu_ps (row));
        b.v[2 * q + 1] = _mm_castps_pd (_mm_loadu_ps (row + 4));
    }
    return b;
}

// Row rev2(c) of the target gets (point c of rows 0, 2, 1, 3).
inline void storeTransposed (float* a, std::size_t quarter, std::size_t at, const Block& b)
{
    const __m128d rows[8] = {
        _mm_unpacklo_pd (b.v[0], b.v[4]), _mm_unpacklo_pd (b.v[2], b.v[6]), // c = 0 -> row 0
        _mm_unpackhi_pd (b.v[0], b.v[4]), _mm_unpackhi_pd (b.v[2], b.v[6]), // c = 1 -> row 2
        _mm_unpacklo_pd (b.v[1], b.v[5]), _mm_unpacklo_pd (b.v[3], b.v[7]), // c = 2 -> row 1
        _mm_unpackhi_pd (b.v[1], b.v[5]), _mm_unpackhi_pd (b.v[3], b.v[7]), // c = 3 -> row 3
    };
    const std::size_t targetRow[4] = { 0, 2, 1, 3 };
    for (std::size_t c = 0; c < 4; ++c)
    {
        float* row = a + 2 * (targetRow[c] * quarter + at);
        _mm_storeu_ps (row, _mm_castpd_ps (rows[2 * c]));
        _mm_storeu_ps (row + 4, _mm_castpd_ps (rows[2 * c + 1]));
    }
}

// Single points by memcpy: the arrays may be 4-byte aligned only, too little for a double.
inline void swapPoints (float* a, std::size_t i, std::size_t j)
{
    std::uint64_t x, y;
    std::memcpy (&x, a + 2 * i, 8);
    std::memcpy (&y, a + 2 * j, 8);
    std::memcpy (a + 2 * i, &y, 8);
    std::memcpy (a + 2 * j, &x, 8);
}

// Entry M of the bit-reverse table over 2 is the first point of the partner block.
inline std::size_t partner (const std::int32_t* table, std::size_t M)
{
    return static_cast<std::size_t> (table[M]) / 2;
}

inline void bitReverseInPlace (float* a, std::size_t n, const std::int32_t* table)
{
    if (n == 8)
    {
        swapPoints (a, 1, 4);
        swapPoints (a, 3, 6);
        return;
    }
    const std::size_t quarter = n / 4;
    for (std::size_t M = n / 16; M-- > 0;)
    {
        const std::size_t at = 4 * M, other = partner (table, M);
        if (other > at)
        {
            const Block mine = loadRows (a, quarter, at), theirs = loadRows (a, quarter, other);
            storeTransposed (a, quarter, other, mine);
            storeTransposed (a, quarter, at, theirs);
        }
        else if (other == at)
        {
            storeTransposed (a, quarter, at, loadRows (a, quarter, at));
        }
    }
}

// Reads sequentially up to this many points and writes sequentially above, so that the
// stream that leaves the cache is the sequential one.
constexpr std::size_t kReadSequentialUpTo = 65536;

inline void bitReverseCopy (const float* src, float* dst, std::size_t n, const std::int32_t* table)
{
    if (n == 8)
    {
        const std::size_t order[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
        for (std::size_t i = 0; i < 8; ++i)
            std::memcpy (dst + 2 * i, src + 2 * order[i], 8);
        return;
    }
    const std::size_t quarter = n / 4;
    if (n <= kReadSequentialUpTo)
    {
        for (std::size_t M = n / 16; M-- > 0;)
            storeTransposed (dst, quarter, partner (table, M), loadRows (src, quarter, 4 * M));
        return;
    }
    for (std::size_t M = 0; M < n / 16; ++M)
        storeTransposed (dst, quarter, 4 * M, loadRows (src, quarter, partner (table, M)));
}
