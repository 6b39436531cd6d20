// The large-order complex FFT of the SSE levels. After the bit reversal, row i (d = 2^(m-R)
// values) holds the samples rev_R(i) + 2^R s in bit-reversed order of s, so the permuted radix
// kernel leaves it holding sub-transform rev_R(i) in natural order: the state of a
// decimation-in-time transform with R bits still to combine. The column stages combine them,
// eight columns at a time gathered into the work area as split blocks of four. Rows too long
// for the radix kernel are themselves transformed by one further level.
//
// No include guard on purpose: each SSE level includes this file inside its own namespace,
// with a struct Level giving its row bits, its thresholds and its kernels.

constexpr std::int32_t kTileBits = 6; // tiles of 64 x 64 values
constexpr std::size_t kTileValues = std::size_t { 1 } << (2 * kTileBits);
constexpr std::size_t kGroupColumns = 8;

// In place on 4096 interleaved complex values. Value i = (t, m, l) (top bit, ten middle bits,
// low bit) goes to (l, rev(m), t): the swap list's pairs (m, m') exchange their four values up
// to the first 0; that 0, as unit 0, and the fixed units to the final 0 exchange their two
// mixed values.
inline void exchange (float* tile, std::size_t a, std::size_t b)
{
    std::uint64_t x, y;
    std::memcpy (&x, tile + 2 * a, 8);
    std::memcpy (&y, tile + 2 * b, 8);
    std::memcpy (tile + 2 * a, &y, 8);
    std::memcpy (tile + 2 * b, &x, 8);
}

inline void bitReverseTile (float* tile, const std::int32_t* list)
{
    constexpr std::size_t half = kTileValues / 2;
    std::int32_t entry;
    while ((entry = *list++) != 0)
    {
        const auto m = static_cast<std::size_t> (entry) / 4;
        const auto mr = static_cast<std::size_t> (*list++) / 4;
        exchange (tile, 2 * m, 2 * mr);
        exchange (tile, 2 * m + 1, half + 2 * mr);
        exchange (tile, half + 2 * m, 2 * mr + 1);
        exchange (tile, half + 2 * m + 1, half + 2 * mr + 1);
    }
    do
    {
        const auto m = static_cast<std::size_t> (entry) / 4;
        exchange (tile, 2 * m + 1, half + 2 * m);
    } while ((entry = *list++) != 0);
}

// Tile at tileOffset: rows a = 0..63 at a * stride + tileOffset, 64 values each.
inline void gatherTile (const float* data, std::size_t stride, std::size_t tileOffset, float* tile,
                        const std::int32_t* swapList)
{
    for (std::size_t a = 0; a < 64; ++a)
        std::memcpy (tile + 128 * a, data + 2 * (a * stride + tileOffset), 64 * 8);
    bitReverseTile (tile, swapList);
}

inline void scatterTile (float* data, std::size_t stride, std::size_t tileOffset, const float* tile)
{
    for (std::size_t a = 0; a < 64; ++a)
        std::memcpy (data + 2 * (a * stride + tileOffset), tile + 128 * a, 64 * 8);
}

// dst[i] = src[rev_m(i)]; dst may be src.
inline void bitReverse (const FftRealSpec& spec, const float* src, float* dst, std::int32_t m, float* work)
{
    const std::size_t values = std::size_t { 1 } << m;
    const auto* table = static_cast<const std::int32_t*> (spec.bitReverseTable);
    if (m <= Level::kWholeArrayPermutationUpTo)
    {
        if (src != dst && m < Level::kWholeArrayCopyFirstFrom)
        {
            Level::permuteCopy (src, dst, values, table);
            return;
        }
        if (src != dst)
            Level::copy (src, dst, static_cast<std::int32_t> (values * 8));
        Level::permuteInPlace (dst, values, table);
        return;
    }

    const std::size_t stride = values >> kTileBits;
    const std::size_t tiles = values >> (2 * kTileBits);
    // Entry j holds 64 rev(j); the 12-bit swap list follows the entries.
    const std::int32_t* swapList = table + tiles;
    float* first = work;
    float* second = work + 2 * kTileValues;
    if (src != dst && m < Level::kFirstCopiedOrder)
    {
        for (std::size_t j = 0; j < tiles; ++j)
        {
            gatherTile (src, stride, static_cast<std::size_t> (table[j]), first, swapList);
            scatterTile (dst, stride, 64 * j, first);
        }
        return;
    }
    if (src != dst)
    {
        const std::size_t bytes = values * 8;
        for (std::size_t at = 0; at < bytes; at += Level::kCopyPieceBytes)
            Level::copy (reinterpret_cast<const char*> (src) + at, reinterpret_cast<char*> (dst) + at,
                         static_cast<std::int32_t> (std::min (bytes - at, Level::kCopyPieceBytes)));
    }
    // In place: partner tiles are exchanged when the lower one comes up.
    for (std::size_t j = 0; j < tiles; ++j)
    {
        const std::size_t jr = static_cast<std::size_t> (table[j]) / 64;
        if (jr < j)
            continue;
        gatherTile (dst, stride, 64 * j, first, swapList);
        if (jr == j)
        {
            scatterTile (dst, stride, 64 * j, first);
            continue;
        }
        gatherTile (dst, stride, 64 * jr, second, swapList);
        scatterTile (dst, stride, 64 * jr, first);
        scatterTile (dst, stride, 64 * j, second);
    }
}

// e^(-+2 pi i p / 2^m) for the four positions p0 + l step, from the level's column table
// (p < 2^(m-2) read directly, the quarter above it as a quarter turn). p0 is a multiple of
// 4 step, so the four lie on one side of the quarter.
template <bool Inverse>
inline void columnTwiddles (const float* table, std::size_t quarter, std::size_t p0, std::size_t step, __m128& wr,
                            __m128& wi)
{
    const bool upper = p0 >= quarter;
    const float* t = table + 2 * (upper ? p0 - quarter : p0);
    __m128 c, s;
    if (step == 1)
    {
        const __m128 a = _mm_loadu_ps (t), b = _mm_loadu_ps (t + 4);
        c = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
        s = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
    }
    else
    {
        c = _mm_setr_ps (t[0], t[2 * step], t[4 * step], t[6 * step]);
        s = _mm_setr_ps (t[1], t[2 * step + 1], t[4 * step + 1], t[6 * step + 1]);
    }
    const __m128 sign = _mm_set1_ps (-0.0f);
    wr = upper ? s : c;
    wi = upper ? _mm_xor_ps (c, sign) : s;
    if (Inverse)
        wi = _mm_xor_ps (wi, sign);
}

// The R column stages of one group of 8 columns starting at column g, in a block of 2^R rows
// of two split blocks each. Stage s pairs rows b + j and b + j + 2^s; position j d + k of the
// combined transform of 2^(s+1) d values turns by e^(-2 pi i (j d + k) 2^(R-1-s) / 2^m).
template <bool Inverse>
void columnStages (float* block, std::int32_t m, std::int32_t rowBits, std::size_t g, const float* table)
{
    const std::size_t rows = std::size_t { 1 } << rowBits;
    const std::size_t d = std::size_t { 1 } << (m - rowBits);
    const std::size_t quarter = std::size_t { 1 } << (m - 2);
    for (std::int32_t s = 0; s < rowBits; ++s)
    {
        const std::size_t half = std::size_t { 1 } << s;
        const std::int32_t shift = rowBits - 1 - s;
        for (std::size_t j = 0; j < half; ++j)
            for (std::size_t sub = 0; sub < 2; ++sub)
            {
                __m128 wr, wi;
                columnTwiddles<Inverse> (table, quarter, (j * d + g + 4 * sub) << shift, std::size_t { 1 } << shift, wr, wi);
                for (std::size_t b = 0; b < rows; b += 2 * half)
                {
                    float* top = block + 16 * (b + j) + 8 * sub;
                    float* bottom = top + 16 * half;
                    const __m128 ar = _mm_load_ps (top), ai = _mm_load_ps (top + 4);
                    const __m128 cr = _mm_load_ps (bottom), ci = _mm_load_ps (bottom + 4);
                    const __m128 tr = _mm_sub_ps (_mm_mul_ps (cr, wr), _mm_mul_ps (ci, wi));
                    const __m128 ti = _mm_add_ps (_mm_mul_ps (cr, wi), _mm_mul_ps (ci, wr));
                    _mm_store_ps (top, _mm_add_ps (ar, tr));
                    _mm_store_ps (top + 4, _mm_add_ps (ai, ti));
                    _mm_store_ps (bottom, _mm_sub_ps (ar, tr));
                    _mm_store_ps (bottom + 4, _mm_sub_ps (ai, ti));
                }
            }
    }
}

// rows x 8 interleaved values at stride d (complex) to split blocks of four, and back.
inline void gatherColumns (const float* src, float* block, std::size_t d, std::size_t rows)
{
    for (std::size_t r = 0; r < rows; ++r, block += 16)
    {
        const float* s = src + 2 * r * d;
        for (std::size_t sub = 0; sub < 2; ++sub)
        {
            const __m128 a = _mm_loadu_ps (s + 8 * sub), b = _mm_loadu_ps (s + 8 * sub + 4);
            _mm_store_ps (block + 8 * sub, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_store_ps (block + 8 * sub + 4, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
        }
    }
}

inline void scatterColumns (float* dst, const float* block, std::size_t d, std::size_t rows)
{
    for (std::size_t r = 0; r < rows; ++r, block += 16)
    {
        float* t = dst + 2 * r * d;
        for (std::size_t sub = 0; sub < 2; ++sub)
        {
            const __m128 re = _mm_load_ps (block + 8 * sub), im = _mm_load_ps (block + 8 * sub + 4);
            _mm_storeu_ps (t + 8 * sub, _mm_unpacklo_ps (re, im));
            _mm_storeu_ps (t + 8 * sub + 4, _mm_unpackhi_ps (re, im));
        }
    }
}

// Rows, then columns, on data of complex order m in bit-reversed order. The record holds column
// tables for two depths: rows of a further level are always short enough for the radix kernel.
constexpr std::int32_t kDeepestLevel = 1;

template <bool Inverse, std::int32_t Depth>
void level (const FftRealSpec& spec, float* data, std::int32_t m, float* work)
{
    const std::int32_t rowBits = Level::rowBits (m);
    const std::int32_t rowOrder = m - rowBits;
    const std::size_t rows = std::size_t { 1 } << rowBits;
    const std::size_t d = std::size_t { 1 } << rowOrder;
    const bool scaled = (Inverse ? spec.scaleInverse : spec.scaleForward) != 0;

    for (std::size_t i = 0; i < rows; ++i)
    {
        float* row = data + 2 * i * d;
        if (rowOrder <= Level::kLargestRowOrder)
        {
            (Inverse ? Level::radixInversePermuted : Level::radixForwardPermuted) (row, d, spec.radixTwiddles, work, 1);
            // Scaled once, right after the innermost row transform.
            if (scaled)
                Level::multiplyConstant (spec.scale, row, static_cast<std::int32_t> (2 * d));
        }
        else if constexpr (Depth < kDeepestLevel)
        {
            level<Inverse, Depth + 1> (spec, row, rowOrder, work);
        }
    }

    const float* table = spec.columnTwiddles[Depth];
    for (std::size_t g = 0; g < d; g += kGroupColumns)
    {
        gatherColumns (data + 2 * g, work, d, rows);
        columnStages<Inverse> (work, m, rowBits, g, table);
        scatterColumns (data + 2 * g, work, d, rows);
    }
}

template <bool Inverse>
void transform (const FftRealSpec& spec, const float* src, float* dst, std::int32_t m, float* work)
{
    bitReverse (spec, src, dst, m, work);
    level<Inverse, 0> (spec, dst, m, work);
}
