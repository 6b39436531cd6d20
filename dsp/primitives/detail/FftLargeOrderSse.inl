// The large-order complex FFT of the SSE levels, split like a four-step FFT. After the bit
// reversal, row i (d = 2^(m-V) values) holds the samples rev_V(i) + 2^V s in bit-reversed order
// of s, so the permuted radix kernel leaves it holding sub-transform rev_V(i) in natural order,
// as split blocks (four real parts, then the four imaginary parts). The V remaining
// decimation-in-time stages run as radix-8 and radix-4 column passes on groups of f columns
// copied into the work area; the copy back interleaves. Rows too long for the radix kernel go
// through the same method one level down (the core), which leaves them split.
//
// No include guard on purpose: each SSE level includes this file inside its own namespace,
// with a struct Level giving its row and tile bits, its thresholds and its kernels.

constexpr std::int32_t kTileBits = 6; // permutation tiles of 64 x 64 values
constexpr std::size_t kTileValues = std::size_t { 1 } << (2 * kTileBits);

inline bool aligned16 (const void* p)
{
    return (reinterpret_cast<std::uintptr_t> (p) & 15) == 0;
}

// ---- tile movers --------------------------------------------------------------------------

// rows x cols complex values (cols a multiple of 8) from rows stride values apart into a
// contiguous buffer (16-byte aligned), unchanged.
inline void loadTile (const float* src, float* buffer, std::size_t stride, std::size_t rows, std::size_t cols)
{
    const bool aligned = aligned16 (src) && stride % 2 == 0;
    for (std::size_t r = 0; r < rows; ++r, buffer += 2 * cols)
    {
        const float* s = src + 2 * r * stride;
        if (aligned)
            for (std::size_t c = 0; c < 2 * cols; c += 16)
            {
                const __m128 a = _mm_load_ps (s + c), b = _mm_load_ps (s + c + 4);
                const __m128 e = _mm_load_ps (s + c + 8), f = _mm_load_ps (s + c + 12);
                _mm_store_ps (buffer + c, a);
                _mm_store_ps (buffer + c + 4, b);
                _mm_store_ps (buffer + c + 8, e);
                _mm_store_ps (buffer + c + 12, f);
            }
        else
            for (std::size_t c = 0; c < 2 * cols; c += 16)
            {
                const __m128 a = _mm_loadu_ps (s + c), b = _mm_loadu_ps (s + c + 4);
                const __m128 e = _mm_loadu_ps (s + c + 8), f = _mm_loadu_ps (s + c + 12);
                _mm_store_ps (buffer + c, a);
                _mm_store_ps (buffer + c + 4, b);
                _mm_store_ps (buffer + c + 8, e);
                _mm_store_ps (buffer + c + 12, f);
            }
    }
}

template <bool Aligned>
inline void storeFour (float* at, __m128 v)
{
    if (Aligned)
    {
        _mm_store_ps (at, v);
    }
    else
    {
        // Destinations off a 16-byte boundary take two 8-byte halves.
        _mm_storel_pi (reinterpret_cast<__m64*> (at), v);
        _mm_storeh_pi (reinterpret_cast<__m64*> (at + 2), v);
    }
}

template <bool Aligned>
inline void storeRow (float* t, const float* b, std::size_t floats, bool interleave)
{
    for (std::size_t c = 0; c < floats; c += 16)
    {
        __m128 v0 = _mm_load_ps (b + c), v1 = _mm_load_ps (b + c + 4);
        __m128 v2 = _mm_load_ps (b + c + 8), v3 = _mm_load_ps (b + c + 12);
        if (interleave)
        {
            const __m128 lo0 = _mm_unpacklo_ps (v0, v1), hi0 = _mm_unpackhi_ps (v0, v1);
            const __m128 lo1 = _mm_unpacklo_ps (v2, v3), hi1 = _mm_unpackhi_ps (v2, v3);
            v0 = lo0;
            v1 = hi0;
            v2 = lo1;
            v3 = hi1;
        }
        storeFour<Aligned> (t + c, v0);
        storeFour<Aligned> (t + c + 4, v1);
        storeFour<Aligned> (t + c + 8, v2);
        storeFour<Aligned> (t + c + 12, v3);
    }
}

// The buffer back to the strided rows; interleave turns every two split blocks into eight
// interleaved values.
inline void storeTile (float* dst, const float* buffer, std::size_t stride, std::size_t rows, std::size_t cols,
                       bool interleave)
{
    const bool aligned = aligned16 (dst) && stride % 2 == 0;
    for (std::size_t r = 0; r < rows; ++r, buffer += 2 * cols)
    {
        if (aligned)
            storeRow<true> (dst + 2 * r * stride, buffer, 2 * cols, interleave);
        else
            storeRow<false> (dst + 2 * r * stride, buffer, 2 * cols, interleave);
    }
}

// Tiles of complex values held as separate real and imaginary arrays (value (r, c) at
// r stride + c of each), to and from the split-block layout: per row and group of eight
// columns 64 bytes, the real parts of columns 8g to 8g + 3, their imaginary parts, then the
// same for 8g + 4 to 8g + 7. cols is taken in whole groups of eight, so every row must have
// room up to the next multiple of 8. The access width is chosen once from the two starts:
// with both 16-byte aligned, every row must be too (stride a multiple of 4).
template <bool Aligned>
inline void loadSplitRows (const float* re, const float* im, float* buffer, std::size_t stride, std::size_t rows,
                           std::size_t groups)
{
    for (std::size_t r = 0; r < rows; ++r)
    {
        const float* a = re + r * stride;
        const float* b = im + r * stride;
        for (std::size_t c = 0; c < 8 * groups; c += 8, buffer += 16)
        {
            const __m128 r0 = Aligned ? _mm_load_ps (a + c) : _mm_loadu_ps (a + c);
            const __m128 i0 = Aligned ? _mm_load_ps (b + c) : _mm_loadu_ps (b + c);
            const __m128 r1 = Aligned ? _mm_load_ps (a + c + 4) : _mm_loadu_ps (a + c + 4);
            const __m128 i1 = Aligned ? _mm_load_ps (b + c + 4) : _mm_loadu_ps (b + c + 4);
            _mm_store_ps (buffer, r0);
            _mm_store_ps (buffer + 4, i0);
            _mm_store_ps (buffer + 8, r1);
            _mm_store_ps (buffer + 12, i1);
        }
    }
}

template <bool Aligned>
inline void storeSplitRows (float* re, float* im, const float* buffer, std::size_t stride, std::size_t rows,
                            std::size_t groups)
{
    for (std::size_t r = 0; r < rows; ++r)
    {
        float* a = re + r * stride;
        float* b = im + r * stride;
        for (std::size_t c = 0; c < 8 * groups; c += 8, buffer += 16)
        {
            storeFour<Aligned> (a + c, _mm_load_ps (buffer));
            storeFour<Aligned> (b + c, _mm_load_ps (buffer + 4));
            storeFour<Aligned> (a + c + 4, _mm_load_ps (buffer + 8));
            storeFour<Aligned> (b + c + 4, _mm_load_ps (buffer + 12));
        }
    }
}

inline void loadTileSplit (const float* re, const float* im, float* buffer, std::size_t stride, std::int32_t rows,
                           std::int32_t cols)
{
    const auto groups = static_cast<std::size_t> (cols + 7) / 8;
    if (aligned16 (re) && aligned16 (im))
        loadSplitRows<true> (re, im, buffer, stride, static_cast<std::size_t> (rows), groups);
    else
        loadSplitRows<false> (re, im, buffer, stride, static_cast<std::size_t> (rows), groups);
}

inline void storeTileSplit (float* re, float* im, const float* buffer, std::size_t stride, std::int32_t rows,
                            std::int32_t cols)
{
    const auto groups = static_cast<std::size_t> (cols + 7) / 8;
    if (aligned16 (re) && aligned16 (im))
        storeSplitRows<true> (re, im, buffer, stride, static_cast<std::size_t> (rows), groups);
    else
        storeSplitRows<false> (re, im, buffer, stride, static_cast<std::size_t> (rows), groups);
}

// ---- tile bit reversal --------------------------------------------------------------------

// A unit is two complex values (16 bytes); the moves differ only in access width.
struct WideMoves
{
    static __m128d load (const float* p) { return _mm_load_pd (reinterpret_cast<const double*> (p)); }
    static void store (float* p, __m128d v) { _mm_store_pd (reinterpret_cast<double*> (p), v); }
};

struct HalfMoves
{
    static __m128d load (const float* p)
    {
        const auto* d = reinterpret_cast<const double*> (p);
        return _mm_loadh_pd (_mm_load_sd (d), d + 1);
    }
    static void store (float* p, __m128d v)
    {
        auto* d = reinterpret_cast<double*> (p);
        _mm_store_sd (d, v);
        _mm_storeh_pd (d + 1, v);
    }
};

struct FloatMoves
{
    static __m128d load (const float* p) { return _mm_castps_pd (_mm_setr_ps (p[0], p[1], p[2], p[3])); }
    static void store (float* p, __m128d v)
    {
        alignas (16) float f[4];
        _mm_store_ps (f, _mm_castpd_ps (v));
        p[0] = f[0];
        p[1] = f[1];
        p[2] = f[2];
        p[3] = f[3];
    }
};

// The units at float offsets a and b of both halves: the first values of a's pair go to the
// first half, the second values to the second.
template <typename Moves>
inline void exchangeUnits (float* first, float* second, std::size_t a, std::size_t b)
{
    const __m128d P = Moves::load (first + a), Q = Moves::load (first + b);
    const __m128d R = Moves::load (second + a), S = Moves::load (second + b);
    Moves::store (first + a, _mm_unpacklo_pd (Q, S));
    Moves::store (first + b, _mm_unpacklo_pd (P, R));
    Moves::store (second + a, _mm_unpackhi_pd (Q, S));
    Moves::store (second + b, _mm_unpackhi_pd (P, R));
}

template <typename Moves>
inline void reverseTileWith (float* tile, std::size_t count, const std::int32_t* list)
{
    float* first = tile;
    float* second = tile + count; // count / 2 values of two floats
    std::int32_t entry;
    while ((entry = *list++) != 0)
    {
        const auto a = static_cast<std::size_t> (entry);
        exchangeUnits<Moves> (first, second, a, static_cast<std::size_t> (*list++));
    }
    // The 0 that ended the pairs is the fixed unit 0.
    do
    {
        const auto u = static_cast<std::size_t> (entry);
        const __m128d P = Moves::load (first + u), R = Moves::load (second + u);
        Moves::store (first + u, _mm_unpacklo_pd (P, R));
        Moves::store (second + u, _mm_unpackhi_pd (P, R));
    } while ((entry = *list++) != 0);
}

// In place on count complex values (4096 at every call): value i goes to rev_12(i).
inline void bitReverseTile (float* tile, std::size_t count, const std::int32_t* list)
{
    if (count < 4)
        return;
    const auto address = reinterpret_cast<std::uintptr_t> (tile);
    if ((address & 15) == 0)
        reverseTileWith<WideMoves> (tile, count, list);
    else if ((address & 7) == 0)
        reverseTileWith<HalfMoves> (tile, count, list);
    else
        reverseTileWith<FloatMoves> (tile, count, list);
}

// ---- permutation --------------------------------------------------------------------------

// dst[rev_m(i)] = src[i]; dst may be src.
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

    // The array as 64 rows of n/64 values; tile t is columns 64 t to 64 t + 63, its partner the
    // tile at entry t of the tile table, which the 12-bit swap list follows.
    const std::size_t stride = values >> kTileBits;
    const std::size_t tiles = values >> (2 * kTileBits);
    const std::int32_t* swapList = table + tiles;
    float* first = work;
    float* second = work + 2 * kTileValues;
    auto load = [&] (const float* array, std::size_t column, float* buffer) {
        loadTile (array + 2 * column, buffer, stride, 64, 64);
        bitReverseTile (buffer, kTileValues, swapList);
    };
    auto store = [&] (float* array, std::size_t column, const float* buffer) {
        storeTile (array + 2 * column, buffer, stride, 64, 64, false);
    };
    if (src != dst && m < Level::kFirstCopiedOrder)
    {
        for (std::size_t t = 0; t < tiles; ++t)
        {
            load (src, static_cast<std::size_t> (table[t]), first);
            store (dst, 64 * t, first);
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
    for (std::size_t t = 0; t < tiles; ++t)
    {
        const std::size_t own = 64 * t, partner = static_cast<std::size_t> (table[t]);
        if (partner < own)
            continue;
        load (dst, own, first);
        if (partner == own)
        {
            store (dst, own, first);
            continue;
        }
        load (dst, partner, second);
        store (dst, partner, first);
        store (dst, own, second);
    }
}

// ---- column passes ------------------------------------------------------------------------

// Four values in split form: the position p (a multiple of 4) of a split-block buffer.
struct Quad
{
    __m128 re, im;
};

inline Quad loadQuad (const float* buffer, std::size_t p)
{
    return { _mm_load_ps (buffer + 2 * p), _mm_load_ps (buffer + 2 * p + 4) };
}

inline void storeQuad (float* buffer, std::size_t p, Quad v)
{
    _mm_store_ps (buffer + 2 * p, v.re);
    _mm_store_ps (buffer + 2 * p + 4, v.im);
}

inline Quad add (Quad a, Quad b) { return { _mm_add_ps (a.re, b.re), _mm_add_ps (a.im, b.im) }; }
inline Quad sub (Quad a, Quad b) { return { _mm_sub_ps (a.re, b.re), _mm_sub_ps (a.im, b.im) }; }

// a times w, or times the conjugate of w for the inverse.
template <bool Inverse>
inline Quad twiddle (Quad a, __m128 wr, __m128 wi)
{
    if (Inverse)
        return { _mm_add_ps (_mm_mul_ps (a.re, wr), _mm_mul_ps (a.im, wi)),
                 _mm_sub_ps (_mm_mul_ps (a.im, wr), _mm_mul_ps (a.re, wi)) };
    return { _mm_sub_ps (_mm_mul_ps (a.re, wr), _mm_mul_ps (a.im, wi)),
             _mm_add_ps (_mm_mul_ps (a.re, wi), _mm_mul_ps (a.im, wr)) };
}

// a times -i (forward) or +i (inverse).
template <bool Inverse>
inline Quad quarterTurn (Quad a)
{
    const __m128 sign = _mm_set1_ps (-0.0f);
    if (Inverse)
        return { _mm_xor_ps (a.im, sign), a.re };
    return { a.im, _mm_xor_ps (a.re, sign) };
}

// a times e^(-+ i pi / 4) and e^(-+ 3 i pi / 4).
template <bool Inverse>
inline Quad eighthTurn (Quad a)
{
    const __m128 c = _mm_set1_ps (0.70710677f);
    if (Inverse)
        return { _mm_mul_ps (_mm_sub_ps (a.re, a.im), c), _mm_mul_ps (_mm_add_ps (a.re, a.im), c) };
    return { _mm_mul_ps (_mm_add_ps (a.re, a.im), c), _mm_mul_ps (_mm_sub_ps (a.im, a.re), c) };
}

template <bool Inverse>
inline Quad threeEighthsTurn (Quad a)
{
    const __m128 c = _mm_set1_ps (0.70710677f);
    const __m128 sign = _mm_set1_ps (-0.0f);
    if (Inverse)
        return { _mm_xor_ps (_mm_mul_ps (_mm_add_ps (a.re, a.im), c), sign), _mm_mul_ps (_mm_sub_ps (a.re, a.im), c) };
    return { _mm_mul_ps (_mm_sub_ps (a.im, a.re), c), _mm_xor_ps (_mm_mul_ps (_mm_add_ps (a.re, a.im), c), sign) };
}

// Four-point DFT of y[0], y[k], y[2k], y[3k] into the same places, natural order.
template <bool Inverse>
inline void dft4 (Quad* y, std::size_t k)
{
    const Quad t0 = add (y[0], y[2 * k]), t1 = sub (y[0], y[2 * k]);
    const Quad t2 = add (y[k], y[3 * k]), t3 = quarterTurn<Inverse> (sub (y[k], y[3 * k]));
    y[0] = add (t0, t2);
    y[2 * k] = sub (t0, t2);
    y[k] = add (t1, t3);
    y[3 * k] = sub (t1, t3);
}

template <bool Inverse>
inline void dft8 (Quad* y)
{
    Quad e[4] = { y[0], y[2], y[4], y[6] }, o[4] = { y[1], y[3], y[5], y[7] };
    dft4<Inverse> (e, 1);
    dft4<Inverse> (o, 1);
    o[1] = eighthTurn<Inverse> (o[1]);
    o[2] = quarterTurn<Inverse> (o[2]);
    o[3] = threeEighthsTurn<Inverse> (o[3]);
    for (std::size_t s = 0; s < 4; ++s)
    {
        y[s] = add (e[s], o[s]);
        y[s + 4] = sub (e[s], o[s]);
    }
}

constexpr std::size_t reverse2 (std::size_t q) { return ((q & 1) << 1) | (q >> 1); }
constexpr std::size_t reverse3 (std::size_t q) { return ((q & 1) << 2) | (q & 2) | (q >> 2); }

// One radix-R stage on g groups of R h positions: the values at p + q h take the factor of
// r = bitrev(q), the R-point DFT in the order of r goes to p + s h. The stage's table (per four
// positions, r = 1 to R - 1: four real parts, then four imaginary parts) serves every group.
template <std::size_t R, bool Inverse>
void columnPass (float* buffer, std::size_t h, std::size_t g, const float* table)
{
    for (std::size_t group = 0; group < g; ++group)
    {
        float* base = buffer + 2 * group * R * h;
        const float* t = table;
        for (std::size_t p = 0; p < h; p += 4, t += 8 * (R - 1))
        {
            Quad y[R];
            y[0] = loadQuad (base, p);
            for (std::size_t q = 1; q < R; ++q)
            {
                const std::size_t r = R == 4 ? reverse2 (q) : reverse3 (q);
                const float* w = t + 8 * (r - 1);
                y[r] = twiddle<Inverse> (loadQuad (base, p + q * h), _mm_load_ps (w), _mm_load_ps (w + 4));
            }
            if constexpr (R == 4)
                dft4<Inverse> (y, 1);
            else
                dft8<Inverse> (y);
            for (std::size_t s = 0; s < R; ++s)
                storeQuad (base, p + s * h, y[s]);
        }
    }
}

// The last stage, a radix 4 over the whole tile. Its table holds the factors v (r = 1) and w
// (r = 2) of the first half of the positions; the second half's are v (1 - i)/sqrt 2 and -i w,
// and r = 3 always takes v w. Two radix-2 steps with w, then one with v.
template <bool Inverse>
void lastColumnPass (float* buffer, std::size_t h, const float* table)
{
    for (std::size_t p = 0; p < h; p += 4)
    {
        const bool upper = p >= h / 2;
        const float* t = table + 4 * (upper ? p - h / 2 : p);
        Quad v { _mm_load_ps (t), _mm_load_ps (t + 4) }, w { _mm_load_ps (t + 8), _mm_load_ps (t + 12) };
        if (upper)
        {
            v = eighthTurn<false> (v);
            w = quarterTurn<false> (w);
        }
        const Quad x0 = loadQuad (buffer, p), x1 = loadQuad (buffer, p + h);
        const Quad x2 = loadQuad (buffer, p + 2 * h), x3 = loadQuad (buffer, p + 3 * h);
        const Quad wx1 = twiddle<Inverse> (x1, w.re, w.im), wx3 = twiddle<Inverse> (x3, w.re, w.im);
        const Quad u0 = add (x0, wx1), u1 = sub (x0, wx1), u2 = add (x2, wx3), u3 = sub (x2, wx3);
        const Quad vu2 = twiddle<Inverse> (u2, v.re, v.im);
        const Quad turned = quarterTurn<Inverse> (twiddle<Inverse> (u3, v.re, v.im));
        storeQuad (buffer, p, add (u0, vu2));
        storeQuad (buffer, p + h, add (u1, turned));
        storeQuad (buffer, p + 2 * h, sub (u0, vu2));
        storeQuad (buffer, p + 3 * h, sub (u1, turned));
    }
}

// Column stages for V row bits: radix 4 while the bits left are 2, 4 or 6, else radix 8.
inline std::int32_t columnPlan (std::int32_t rowBits, std::size_t* radices)
{
    std::int32_t count = 0;
    for (std::int32_t done = 0; done < rowBits;)
    {
        const std::int32_t left = rowBits - done;
        const bool four = left == 2 || left == 4 || left == 6;
        radices[count++] = four ? 4 : 8;
        done += four ? 2 : 3;
    }
    return count;
}

// ---- the method ---------------------------------------------------------------------------

// Rows, then columns, on 2^m values in bit-reversed order, with the column table of depth.
// The outermost level interleaves its result; a core leaves it split for its caller's columns.
// The record holds column tables for two depths: rows one level down are always short enough
// for the radix kernel.
constexpr std::int32_t kDepths = 2;

template <bool Inverse, std::int32_t Depth>
void coreAt (const FftRealSpec& spec, float* data, std::int32_t m, float* work, bool interleave)
{
    const std::int32_t rowBits = Level::rowBits (m);
    const std::int32_t rowOrder = m - rowBits;
    const std::size_t rows = std::size_t { 1 } << rowBits;
    const std::size_t d = std::size_t { 1 } << rowOrder;
    const bool scaled = (Inverse ? spec.scaleInverse : spec.scaleForward) != 0;

    for (std::size_t i = 0; i < rows; ++i)
    {
        float* row = data + 2 * i * d;
        if (rowOrder > Level::kLargestRowOrder)
        {
            if constexpr (Depth + 1 < kDepths)
                coreAt<Inverse, Depth + 1> (spec, row, rowOrder, work, false);
            continue;
        }
        (Inverse ? Level::radixInversePermuted : Level::radixForwardPermuted) (row, d, spec.radixTwiddles, work, 0);
        // Scaled once, right after the innermost row transform.
        if (scaled)
            Level::multiplyConstant (spec.scale, row, static_cast<std::int32_t> (2 * d));
    }

    std::size_t radices[3];
    const std::int32_t stages = columnPlan (rowBits, radices);
    const std::size_t f = std::size_t { 1 } << (Level::tileBits (m) - rowBits);
    // Each column group has its own stretch of the table: the position runs on across groups.
    const float* T = spec.columnTwiddles[Depth];
    for (std::size_t c0 = 0; c0 < d; c0 += f)
    {
        loadTile (data + 2 * c0, work, d, rows, f);
        std::size_t h = f, g = rows;
        for (std::int32_t s = 0; s < stages; ++s)
        {
            g /= radices[s];
            if (radices[s] == 8)
            {
                columnPass<8, Inverse> (work, h, g, T);
                T += 2 * 7 * h;
            }
            else if (g > 1)
            {
                columnPass<4, Inverse> (work, h, g, T);
                T += 2 * 3 * h;
            }
            else
            {
                lastColumnPass<Inverse> (work, h, T);
                T += 2 * h;
            }
            h *= radices[s];
        }
        storeTile (data + 2 * c0, work, d, rows, f, interleave);
    }
}

template <bool Inverse>
void core (const FftRealSpec& spec, float* data, std::int32_t m, std::int32_t depth, float* work, bool interleave)
{
    if (depth == 0)
        coreAt<Inverse, 0> (spec, data, m, work, interleave);
    else
        coreAt<Inverse, 1> (spec, data, m, work, interleave);
}

template <bool Inverse>
void transform (const FftRealSpec& spec, const float* src, float* dst, std::int32_t m, float* work)
{
    bitReverse (spec, src, dst, m, work);
    core<Inverse> (spec, dst, m, 0, work, true);
}
