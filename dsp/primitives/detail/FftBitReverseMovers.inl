// Bit-reversal movers of 4-, 8- and 16-byte elements. With j = t*(n/2) + 2m + s (swap-pair
// view) rev(j) = s*(n/2) + 2 rev(m) + t, so the swap list of m's k-2 bits moves four elements per entry. With j = r*(n/4) + 4m + c
// (block view) rev(j) = rev2(c)*(n/4) + 4 rev(m) + rev2(r): a 4x4 block goes to the block of
// rev(m) transposed, rows and columns taken in the order 0, 2, 1, 3.
//
// No include guard on purpose: each level includes this file inside its own namespace and
// compiles it with its own flags. Only SSE2 instructions, so every level can.

bool alignedTo (const void* p, std::uintptr_t bytes)
{
    return (reinterpret_cast<std::uintptr_t> (p) & (bytes - 1)) == 0;
}

// One element as an opaque unit of E bytes.
template <std::size_t E>
struct Unit
{
    unsigned char bytes[E];
};

template <std::size_t E>
inline Unit<E> get (const unsigned char* base, std::size_t i)
{
    Unit<E> u;
    std::memcpy (u.bytes, base + i * E, E);
    return u;
}

template <std::size_t E>
inline void put (unsigned char* base, std::size_t i, const Unit<E>& u)
{
    std::memcpy (base + i * E, u.bytes, E);
}

template <std::size_t E>
inline void exchange (unsigned char* d, std::size_t i, std::size_t j)
{
    const Unit<E> a = get<E> (d, i);
    put<E> (d, i, get<E> (d, j));
    put<E> (d, j, a);
}

// ---- Swap-pair scheme ------------------------------------------------------------------------

// Element by element: for a pair (m, m') the four exchanges of their elements, for m = 0 and
// each fixed point the one exchange 2m+1 <-> n/2+2m.
template <std::size_t E>
void swapInPlaceByElement (unsigned char* d, std::size_t n, const std::int32_t* list)
{
    const std::size_t half = n / 2;
    std::int32_t entry;
    while ((entry = *list++) != 0)
    {
        const std::size_t m = static_cast<std::size_t> (entry) / 4;
        const std::size_t mr = static_cast<std::size_t> (*list++) / 4;
        exchange<E> (d, 2 * m, 2 * mr);
        exchange<E> (d, 2 * m + 1, half + 2 * mr);
        exchange<E> (d, half + 2 * m, 2 * mr + 1);
        exchange<E> (d, half + 2 * m + 1, half + 2 * mr + 1);
    }
    do
    {
        const std::size_t m = static_cast<std::size_t> (entry) / 4;
        exchange<E> (d, 2 * m + 1, half + 2 * m);
    } while ((entry = *list++) != 0);
}

// The adjacent elements 2m, 2m+1 (and n/2+2m, n/2+2m+1) moved as one unit: with A and B the
// two units of m and C and D those of m', A becomes (C0, D0), B (C1, D1), C (A0, B0) and
// D (A1, B1); for a fixed point A becomes (A0, B0) and B (A1, B1). Pairs supplies the 2x2
// transpose for one element size and move width.
template <typename Pairs>
void swapInPlaceByPair (unsigned char* d, std::size_t n, const std::int32_t* list)
{
    constexpr std::size_t E = Pairs::kElement;
    const std::size_t half = n / 2;
    std::int32_t entry;
    while ((entry = *list++) != 0)
    {
        const std::size_t m = static_cast<std::size_t> (entry) / 4;
        const std::size_t mr = static_cast<std::size_t> (*list++) / 4;
        unsigned char* a = d + 2 * m * E;
        unsigned char* b = d + (half + 2 * m) * E;
        unsigned char* c = d + 2 * mr * E;
        unsigned char* e = d + (half + 2 * mr) * E;
        Pairs::exchange (a, b, c, e);
    }
    do
    {
        const std::size_t m = static_cast<std::size_t> (entry) / 4;
        Pairs::transpose (d + 2 * m * E, d + (half + 2 * m) * E);
    } while ((entry = *list++) != 0);
}

// 4-byte elements, pairs as 8-byte units.
struct Pairs4
{
    static constexpr std::size_t kElement = 4;
    static __m128 load (const unsigned char* p) { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p))); }
    static void storeLow (unsigned char* p, __m128 v) { _mm_storel_pi (reinterpret_cast<__m64*> (p), v); }
    static void storeHigh (unsigned char* p, __m128 v) { _mm_storeh_pi (reinterpret_cast<__m64*> (p), v); }
    static void transpose (unsigned char* a, unsigned char* b)
    {
        const __m128 t = _mm_unpacklo_ps (load (a), load (b));
        storeLow (a, t);
        storeHigh (b, t);
    }
    static void exchange (unsigned char* a, unsigned char* b, unsigned char* c, unsigned char* d)
    {
        const __m128 va = load (a), vb = load (b), vc = load (c), vd = load (d);
        const __m128 cd = _mm_unpacklo_ps (vc, vd), ab = _mm_unpacklo_ps (va, vb);
        storeLow (a, cd);
        storeHigh (b, cd);
        storeLow (c, ab);
        storeHigh (d, ab);
    }
};

// 8-byte elements, pairs as 16-byte units; aligned moves or unaligned ones, the stores whole or
// as two 8-byte halves.
template <bool Aligned, bool WholeStores>
struct Pairs8
{
    static constexpr std::size_t kElement = 8;
    static __m128d load (const unsigned char* p)
    {
        const auto* q = reinterpret_cast<const double*> (p);
        return Aligned ? _mm_load_pd (q) : _mm_loadu_pd (q);
    }
    static void store (unsigned char* p, __m128d v)
    {
        auto* q = reinterpret_cast<double*> (p);
        if (WholeStores && Aligned)
        {
            _mm_store_pd (q, v);
        }
        else if (WholeStores)
        {
            _mm_storeu_pd (q, v);
        }
        else
        {
            // 8-byte stores that make no alignment claim (the data may be 4-byte aligned only).
            _mm_storeu_si64 (q, _mm_castpd_si128 (v));
            _mm_storeu_si64 (q + 1, _mm_castpd_si128 (_mm_unpackhi_pd (v, v)));
        }
    }
    static void transpose (unsigned char* a, unsigned char* b)
    {
        const __m128d va = load (a), vb = load (b);
        store (a, _mm_unpacklo_pd (va, vb));
        store (b, _mm_unpackhi_pd (va, vb));
    }
    static void exchange (unsigned char* a, unsigned char* b, unsigned char* c, unsigned char* d)
    {
        const __m128d va = load (a), vb = load (b), vc = load (c), vd = load (d);
        store (a, _mm_unpacklo_pd (vc, vd));
        store (b, _mm_unpackhi_pd (vc, vd));
        store (c, _mm_unpacklo_pd (va, vb));
        store (d, _mm_unpackhi_pd (va, vb));
    }
};

template <std::size_t E>
void swapCopy (const unsigned char* s, unsigned char* d, std::size_t n, const std::int32_t* list)
{
    if (n < 8)
    {
        put<E> (d, 0, get<E> (s, 0));
        put<E> (d, n - 1, get<E> (s, n - 1));
        if (n == 4)
        {
            put<E> (d, 1, get<E> (s, 2));
            put<E> (d, 2, get<E> (s, 1));
        }
        return;
    }
    const std::size_t half = n / 2;
    // The four elements t*(n/2) + 2m + s of m go to s*(n/2) + 2m' + t.
    const auto moveFour = [&] (std::size_t m, std::size_t mr) {
        put<E> (d, 2 * mr, get<E> (s, 2 * m));
        put<E> (d, half + 2 * mr, get<E> (s, 2 * m + 1));
        put<E> (d, 2 * mr + 1, get<E> (s, half + 2 * m));
        put<E> (d, half + 2 * mr + 1, get<E> (s, half + 2 * m + 1));
    };
    std::int32_t entry;
    while ((entry = *list++) != 0)
    {
        const std::size_t m = static_cast<std::size_t> (entry) / 4;
        const std::size_t mr = static_cast<std::size_t> (*list++) / 4;
        moveFour (m, mr);
        moveFour (mr, m);
    }
    do
    {
        const std::size_t m = static_cast<std::size_t> (entry) / 4;
        moveFour (m, m);
    } while ((entry = *list++) != 0);
}

// ---- Block scheme ----------------------------------------------------------------------------

// A 4x4 block of 4-byte elements: one 16-byte row each.
template <bool Aligned>
struct Block4
{
    __m128 row[4];

    void load (const unsigned char* base, std::size_t rowBytes)
    {
        for (std::size_t r = 0; r < 4; ++r)
        {
            const auto* p = reinterpret_cast<const float*> (base + r * rowBytes);
            row[r] = Aligned ? _mm_load_ps (p) : _mm_loadu_ps (p);
        }
    }
    // Row rev2(c) of the destination holds column c of the source, from source rows 0, 2, 1, 3.
    void storeTransposed (unsigned char* base, std::size_t rowBytes) const
    {
        const __m128 t0 = _mm_unpacklo_ps (row[0], row[2]), t1 = _mm_unpackhi_ps (row[0], row[2]);
        const __m128 t2 = _mm_unpacklo_ps (row[1], row[3]), t3 = _mm_unpackhi_ps (row[1], row[3]);
        const __m128 out[4] = { _mm_movelh_ps (t0, t2), _mm_movehl_ps (t2, t0), _mm_movelh_ps (t1, t3),
                                _mm_movehl_ps (t3, t1) };
        static constexpr std::size_t kRev2[4] = { 0, 2, 1, 3 };
        for (std::size_t c = 0; c < 4; ++c)
        {
            auto* p = reinterpret_cast<float*> (base + kRev2[c] * rowBytes);
            if (Aligned)
                _mm_store_ps (p, out[c]);
            else
                _mm_storeu_ps (p, out[c]);
        }
    }
};

// 8-byte elements: each row as two 16-byte halves.
template <bool Aligned>
struct Block8
{
    __m128d lo[4], hi[4];

    static __m128d ld (const unsigned char* p)
    {
        const auto* q = reinterpret_cast<const double*> (p);
        return Aligned ? _mm_load_pd (q) : _mm_loadu_pd (q);
    }
    static void st (unsigned char* p, __m128d v)
    {
        auto* q = reinterpret_cast<double*> (p);
        if (Aligned)
            _mm_store_pd (q, v);
        else
            _mm_storeu_pd (q, v);
    }
    void load (const unsigned char* base, std::size_t rowBytes)
    {
        for (std::size_t r = 0; r < 4; ++r)
        {
            lo[r] = ld (base + r * rowBytes);
            hi[r] = ld (base + r * rowBytes + 16);
        }
    }
    void storeTransposed (unsigned char* base, std::size_t rowBytes) const
    {
        // Destination row rev2(c) = (S0[c], S2[c], S1[c], S3[c]).
        st (base, _mm_unpacklo_pd (lo[0], lo[2]));
        st (base + 16, _mm_unpacklo_pd (lo[1], lo[3]));
        st (base + 2 * rowBytes, _mm_unpackhi_pd (lo[0], lo[2]));
        st (base + 2 * rowBytes + 16, _mm_unpackhi_pd (lo[1], lo[3]));
        st (base + rowBytes, _mm_unpacklo_pd (hi[0], hi[2]));
        st (base + rowBytes + 16, _mm_unpacklo_pd (hi[1], hi[3]));
        st (base + 3 * rowBytes, _mm_unpackhi_pd (hi[0], hi[2]));
        st (base + 3 * rowBytes + 16, _mm_unpackhi_pd (hi[1], hi[3]));
    }
};

// 16-byte elements: one move per element.
template <bool Aligned>
struct Block16
{
    __m128 e[4][4];

    void load (const unsigned char* base, std::size_t rowBytes)
    {
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t c = 0; c < 4; ++c)
            {
                const auto* p = reinterpret_cast<const float*> (base + r * rowBytes + 16 * c);
                e[r][c] = Aligned ? _mm_load_ps (p) : _mm_loadu_ps (p);
            }
    }
    void storeTransposed (unsigned char* base, std::size_t rowBytes) const
    {
        static constexpr std::size_t kRev2[4] = { 0, 2, 1, 3 };
        for (std::size_t c = 0; c < 4; ++c)
            for (std::size_t r = 0; r < 4; ++r)
            {
                auto* p = reinterpret_cast<float*> (base + kRev2[c] * rowBytes + 16 * kRev2[r]);
                if (Aligned)
                    _mm_store_ps (p, e[r][c]);
                else
                    _mm_storeu_ps (p, e[r][c]);
            }
    }
};

constexpr std::size_t kRev3[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };

template <std::size_t E, typename Block>
void blockInPlace (unsigned char* d, std::size_t n, const std::int32_t* table)
{
    if (n == 8)
    {
        exchange<E> (d, 1, 4);
        exchange<E> (d, 3, 6);
        return;
    }
    const std::size_t rowBytes = (n / 4) * E;
    for (std::size_t m = n / 16; m-- > 0;)
    {
        const std::size_t mr = static_cast<std::size_t> (table[m]) / 8;
        if (mr < m)
            continue;
        unsigned char* a = d + 4 * m * E;
        Block x;
        x.load (a, rowBytes);
        if (mr == m)
        {
            x.storeTransposed (a, rowBytes);
            continue;
        }
        unsigned char* b = d + 4 * mr * E;
        Block y;
        y.load (b, rowBytes);
        x.storeTransposed (b, rowBytes);
        y.storeTransposed (a, rowBytes);
    }
}

template <std::size_t E, typename Block>
void blockCopy (const unsigned char* s, unsigned char* d, std::size_t n, const std::int32_t* table, std::size_t scatterLimit)
{
    if (n == 8)
    {
        for (std::size_t j = 0; j < 8; ++j)
            put<E> (d, j, get<E> (s, kRev3[j]));
        return;
    }
    const std::size_t rowBytes = (n / 4) * E;
    const std::size_t blocks = n / 16;
    if (n <= scatterLimit)
    {
        // Source blocks in address order from the end, each scattered to its place.
        for (std::size_t m = blocks; m-- > 0;)
        {
            Block x;
            x.load (s + 4 * m * E, rowBytes);
            x.storeTransposed (d + static_cast<std::size_t> (table[m]) / 8 * 4 * E, rowBytes);
        }
        return;
    }
    // Destination blocks in address order, each gathered from its source block.
    for (std::size_t m = 0; m < blocks; ++m)
    {
        Block x;
        x.load (s + static_cast<std::size_t> (table[m]) / 8 * 4 * E, rowBytes);
        x.storeTransposed (d + 4 * m * E, rowBytes);
    }
}

template <std::size_t E, template <bool> class Block>
void blockInPlaceAnyAlignment (void* data, std::size_t n, const std::int32_t* table)
{
    auto* d = static_cast<unsigned char*> (data);
    if (alignedTo (d, 16))
        blockInPlace<E, Block<true>> (d, n, table);
    else
        blockInPlace<E, Block<false>> (d, n, table);
}

template <std::size_t E, template <bool> class Block>
void blockCopyAnyAlignment (const void* src, void* dst, std::size_t n, const std::int32_t* table, std::size_t limit)
{
    const auto* s = static_cast<const unsigned char*> (src);
    auto* d = static_cast<unsigned char*> (dst);
    if (alignedTo (s, 16) && alignedTo (d, 16))
        blockCopy<E, Block<true>> (s, d, n, table, limit);
    else
        blockCopy<E, Block<false>> (s, d, n, table, limit);
}

constexpr std::size_t kScatterLimit4 = 131072;
constexpr std::size_t kScatterLimitWide = 65536;
