// Radix-4/8 complex FFT kernels of the SSE levels, decimation in time. Between passes the
// data are split blocks: the real parts of four consecutive points, then their imaginary
// parts, so that every butterfly works on four positions with plain vector products. Pass 1
// has no twiddles; the passes after it read (R - 1) factors per block of four positions from
// the record's radix table, in the order the level's plan runs them.
//
// No include guard on purpose: each SSE level includes this file inside its own namespace
// (after <immintrin.h>), with a struct Level giving the level's plan and pass-1 details.

struct Cv
{
    __m128 re, im;
};

inline Cv operator+ (Cv a, Cv b) { return { _mm_add_ps (a.re, b.re), _mm_add_ps (a.im, b.im) }; }
inline Cv operator- (Cv a, Cv b) { return { _mm_sub_ps (a.re, b.re), _mm_sub_ps (a.im, b.im) }; }

// a times -i (forward) or +i (inverse).
template <bool Inv>
inline Cv rotateQuarter (Cv a)
{
    if (Inv)
        return { _mm_sub_ps (_mm_setzero_ps(), a.im), a.re };
    return { a.im, _mm_sub_ps (_mm_setzero_ps(), a.re) };
}

// a times the table factor w, or its conjugate for the inverse.
template <bool Inv>
inline Cv twiddle (Cv a, const float* w)
{
    const __m128 c = _mm_load_ps (w), s = _mm_load_ps (w + 4);
    if (Inv)
        return { _mm_add_ps (_mm_mul_ps (a.re, c), _mm_mul_ps (a.im, s)),
                 _mm_sub_ps (_mm_mul_ps (a.im, c), _mm_mul_ps (a.re, s)) };
    return { _mm_sub_ps (_mm_mul_ps (a.re, c), _mm_mul_ps (a.im, s)),
             _mm_add_ps (_mm_mul_ps (a.re, s), _mm_mul_ps (a.im, c)) };
}

// The 4-point DFT of u0..u3 in index order: every radix-4 step of every kernel goes through it.
template <bool Inv>
inline void dft4 (const Cv* u, Cv* s)
{
    const Cv t0 = u[0] + u[2], t1 = u[0] - u[2], t2 = u[1] + u[3], t3 = rotateQuarter<Inv> (u[1] - u[3]);
    s[0] = t0 + t2;
    s[1] = t1 + t3;
    s[2] = t0 - t2;
    s[3] = t1 - t3;
}

// The 8-point DFT of u0..u7 in index order: two 4-point DFTs joined with the eighth-turn
// factors, formed with sqrt(1/2) = 0x3F3504F3.
template <bool Inv>
inline void dft8 (const Cv* u, Cv* s)
{
    const Cv even[4] = { u[0], u[2], u[4], u[6] }, odd[4] = { u[1], u[3], u[5], u[7] };
    Cv e[4], o[4];
    dft4<Inv> (even, e);
    dft4<Inv> (odd, o);
    const __m128 h = _mm_castsi128_ps (_mm_set1_epi32 (0x3F3504F3));
    const __m128 sum = _mm_add_ps (o[1].re, o[1].im), diff = _mm_sub_ps (o[1].im, o[1].re);
    const __m128 sum3 = _mm_add_ps (o[3].re, o[3].im), diff3 = _mm_sub_ps (o[3].im, o[3].re);
    Cv w1, w3;
    if (Inv)
    {
        // (1 + i)/sqrt 2 and (-1 + i)/sqrt 2
        w1 = { _mm_mul_ps (_mm_sub_ps (o[1].re, o[1].im), h), _mm_mul_ps (sum, h) };
        w3 = { _mm_mul_ps (_mm_sub_ps (_mm_setzero_ps(), sum3), h), _mm_mul_ps (_mm_sub_ps (o[3].re, o[3].im), h) };
    }
    else
    {
        // (1 - i)/sqrt 2 and (-1 - i)/sqrt 2
        w1 = { _mm_mul_ps (sum, h), _mm_mul_ps (diff, h) };
        w3 = { _mm_mul_ps (diff3, h), _mm_mul_ps (_mm_sub_ps (_mm_setzero_ps(), sum3), h) };
    }
    const Cv w2 = rotateQuarter<Inv> (o[2]);
    s[0] = e[0] + o[0];
    s[4] = e[0] - o[0];
    s[1] = e[1] + w1;
    s[5] = e[1] - w1;
    s[2] = e[2] + w2;
    s[6] = e[2] - w2;
    s[3] = e[3] + w3;
    s[7] = e[3] - w3;
}

// Split-block access at position p (a multiple of 4): floats 2p to 2p + 7.
inline Cv loadBlock (const float* b, std::size_t p)
{
    return { _mm_load_ps (b + 2 * p), _mm_load_ps (b + 2 * p + 4) };
}

enum class Out
{
    splitAligned,
    splitUnaligned,
    interleavedAligned,
    interleavedUnaligned
};

template <Out O>
inline void storeBlock (float* d, std::size_t p, Cv v)
{
    float* at = d + 2 * p;
    switch (O)
    {
        case Out::splitAligned: _mm_store_ps (at, v.re); _mm_store_ps (at + 4, v.im); break;
        case Out::splitUnaligned: _mm_storeu_ps (at, v.re); _mm_storeu_ps (at + 4, v.im); break;
        case Out::interleavedAligned:
            _mm_store_ps (at, _mm_unpacklo_ps (v.re, v.im));
            _mm_store_ps (at + 4, _mm_unpackhi_ps (v.re, v.im));
            break;
        case Out::interleavedUnaligned:
            _mm_storeu_ps (at, _mm_unpacklo_ps (v.re, v.im));
            _mm_storeu_ps (at + 4, _mm_unpackhi_ps (v.re, v.im));
            break;
    }
}

// bitrev of the radix digit: the block q of a group holds the sub-transform r = rev(q).
template <int R>
constexpr int digitReverse (int q)
{
    return R == 4 ? ((q & 1) << 1 | (q >> 1)) : ((q & 1) << 2 | (q & 2) | (q >> 2));
}

// One twiddled radix-R pass over span L: reads the split blocks of in, writes out (the same
// array, or the destination for the last pass).
template <int R, bool Inv, Out O>
void radixPass (const float* in, float* out, std::size_t n, std::size_t L, const float* table)
{
    for (std::size_t g = 0; g < n; g += R * L)
        for (std::size_t j = 0; j < L; j += 4)
        {
            const float* tw = table + (j / 4) * (R - 1) * 8;
            Cv u[R], s[R];
            u[0] = loadBlock (in, g + j);
            for (int r = 1; r < R; ++r)
                u[r] = twiddle<Inv> (loadBlock (in, g + j + static_cast<std::size_t> (digitReverse<R> (r)) * L), tw + 8 * (r - 1));
            if (R == 4)
                dft4<Inv> (u, s);
            else
                dft8<Inv> (u, s);
            for (int q = 0; q < R; ++q)
                storeBlock<O> (out, g + j + static_cast<std::size_t> (q) * L, s[q]);
        }
}

template <int R, bool Inv>
void lastPass (const float* in, float* out, std::size_t n, std::size_t L, const float* table, Out o)
{
    switch (o)
    {
        case Out::splitAligned: radixPass<R, Inv, Out::splitAligned> (in, out, n, L, table); break;
        case Out::splitUnaligned: radixPass<R, Inv, Out::splitUnaligned> (in, out, n, L, table); break;
        case Out::interleavedAligned: radixPass<R, Inv, Out::interleavedAligned> (in, out, n, L, table); break;
        case Out::interleavedUnaligned: radixPass<R, Inv, Out::interleavedUnaligned> (in, out, n, L, table); break;
    }
}

// The twiddled passes of the level's plan, the last one writing dst in the given form.
template <bool Inv>
void twiddledPasses (float* B, float* dst, std::size_t n, const float* table, Out last)
{
    std::int32_t radices[kFftMaxRadixPasses];
    int m = 0;
    while ((std::size_t { 1 } << m) < n)
        ++m;
    const std::int32_t count = Level::plan (m, radices);
    std::size_t L = 4;
    for (std::int32_t p = 0; p < count; ++p)
    {
        const int R = radices[p];
        if (p + 1 < count)
        {
            if (R == 4)
                radixPass<4, Inv, Out::splitAligned> (B, B, n, L, table);
            else
                radixPass<8, Inv, Out::splitAligned> (B, B, n, L, table);
        }
        else if (R == 4)
        {
            lastPass<4, Inv> (B, dst, n, L, table, last);
        }
        else
        {
            lastPass<8, Inv> (B, dst, n, L, table, last);
        }
        table += 2 * static_cast<std::size_t> (R - 1) * L;
        L *= static_cast<std::size_t> (R);
    }
}

// Four lanes of pass-1 results to four split blocks: lane l of s[0..3] becomes block at[l].
template <Out O>
inline void storeLanes (float* B, const Cv* s, const std::size_t* at)
{
    __m128 r0 = s[0].re, r1 = s[1].re, r2 = s[2].re, r3 = s[3].re;
    __m128 i0 = s[0].im, i1 = s[1].im, i2 = s[2].im, i3 = s[3].im;
    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    _MM_TRANSPOSE4_PS (i0, i1, i2, i3);
    storeBlock<O> (B, at[0], { r0, i0 });
    storeBlock<O> (B, at[1], { r1, i1 });
    storeBlock<O> (B, at[2], { r2, i2 });
    storeBlock<O> (B, at[3], { r3, i3 });
}

// Pass 1 of the natural-order kernels, one step: the two adjacent points p and p + 1 at the
// eight offsets k n/8 (v[k]); the even and odd k give two 4-point DFTs for each of the two
// points, which become the blocks at 8j, 8j + 4, 8j + n/2 and 8j + 4 + n/2.
template <bool Inv>
inline void firstStep (const __m128* v, float* B, std::size_t j, std::size_t n)
{
    Cv a[4], s[4];
    for (int q = 0; q < 4; ++q)
        a[q] = { _mm_shuffle_ps (v[2 * q], v[2 * q + 1], _MM_SHUFFLE (2, 0, 2, 0)),
                 _mm_shuffle_ps (v[2 * q], v[2 * q + 1], _MM_SHUFFLE (3, 1, 3, 1)) };
    // Lanes: point p even k, point p + 1 even k, point p odd k, point p + 1 odd k.
    dft4<Inv> (a, s);
    const std::size_t at[4] = { 8 * j, 8 * j + n / 2, 8 * j + 4, 8 * j + 4 + n / 2 };
    storeLanes<Out::splitAligned> (B, s, at);
}

template <bool Inv, bool SrcAligned>
void firstPassNatural (const float* src, float* B, std::size_t n, const std::int32_t* rev)
{
    const std::size_t eighth = n / 8;
    auto load = [] (const float* p) { return SrcAligned ? _mm_load_ps (p) : _mm_loadu_ps (p); };
    if (Level::kFourPointsFrom != 0 && n >= Level::kFourPointsFrom)
    {
        // Four adjacent points per offset: the steps j and j + n/32 of the two-point form.
        for (std::size_t j = 0; j < n / 32; ++j)
        {
            const std::size_t p = 2 * static_cast<std::size_t> (rev[8 * j]); // = rev[4j] for these j
            __m128 lo[8], hi[8];
            for (std::size_t k = 0; k < 8; ++k)
            {
                lo[k] = load (src + 2 * (p + k * eighth));
                hi[k] = load (src + 2 * (p + k * eighth) + 4);
            }
            firstStep<Inv> (lo, B, j, n);
            firstStep<Inv> (hi, B, j + n / 32, n);
        }
        return;
    }
    for (std::size_t j = 0; j < n / 16; ++j)
    {
        const std::size_t p = static_cast<std::size_t> (rev[4 * j]);
        // The odd offsets start at p + n/8, which the level may read from the table instead.
        const std::size_t odd = Level::kOddBaseFromTable ? static_cast<std::size_t> (rev[4 * j + 2]) : p + eighth;
        __m128 v[8];
        for (std::size_t k = 0; k < 8; k += 2)
        {
            v[k] = load (src + 2 * (p + k * eighth));
            v[k + 1] = load (src + 2 * (odd + k * eighth));
        }
        firstStep<Inv> (v, B, j, n);
    }
}

// Pass 1 of the permuted kernels: every four consecutive points hold a 4-point sequence in
// bit-reversed order (u0, u2, u1, u3); sixteen points (four sequences, one per lane) per step.
template <bool Inv, bool Aligned>
void firstPassPermuted (const float* data, float* B, std::size_t n)
{
    auto load = [] (const float* p) { return Aligned ? _mm_load_ps (p) : _mm_loadu_ps (p); };
    for (std::size_t p = 0; p < n; p += 16)
    {
        const float* x = data + 2 * p;
        if (Level::kPrefetch)
            _mm_prefetch (reinterpret_cast<const char*> (x) + 256, _MM_HINT_T0);
        __m128 v0 = load (x), v2 = load (x + 8), v4 = load (x + 16), v6 = load (x + 24);
        __m128 v1 = load (x + 4), v3 = load (x + 12), v5 = load (x + 20), v7 = load (x + 28);
        _MM_TRANSPOSE4_PS (v0, v2, v4, v6); // re u0, im u0, re u2, im u2
        _MM_TRANSPOSE4_PS (v1, v3, v5, v7); // re u1, im u1, re u3, im u3
        const Cv a[4] = { { v0, v2 }, { v1, v3 }, { v4, v6 }, { v5, v7 } };
        Cv s[4];
        dft4<Inv> (a, s);
        const std::size_t at[4] = { p, p + 4, p + 8, p + 12 };
        storeLanes<Out::splitAligned> (B, s, at);
    }
}

inline bool isAligned16 (const void* p)
{
    return (reinterpret_cast<std::uintptr_t> (p) & 15) == 0;
}

// The direct 8-point transform, src to dst (scalar).
template <bool Inv>
void transform8 (const float* src, float* dst)
{
    float x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = src[i];
    Cv u[8], s[8];
    for (int k = 0; k < 8; ++k)
        u[k] = { _mm_set1_ps (x[2 * k]), _mm_set1_ps (x[2 * k + 1]) };
    dft8<Inv> (u, s);
    for (int k = 0; k < 8; ++k)
    {
        dst[2 * k] = _mm_cvtss_f32 (s[k].re);
        dst[2 * k + 1] = _mm_cvtss_f32 (s[k].im);
    }
}

template <bool Inv>
void radixNatural (const float* src, float* dst, std::size_t n, const float* twiddles, const std::int32_t* rev, float* work)
{
    if (n == 8)
    {
        transform8<Inv> (src, dst);
        return;
    }
    const bool dstAligned = isAligned16 (dst);
    if (Level::kDirect16 && n == 16)
    {
        // Pass 1 into registers' worth of stack, then the one radix-4 pass into dst.
        alignas (16) float local[32];
        if (isAligned16 (src))
            firstPassNatural<Inv, true> (src, local, n, rev);
        else
            firstPassNatural<Inv, false> (src, local, n, rev);
        lastPass<4, Inv> (local, dst, n, 4, twiddles, dstAligned ? Out::interleavedAligned : Out::interleavedUnaligned);
        return;
    }
    float* B = (dst != src && dstAligned) ? dst : work;
    if (isAligned16 (src))
        firstPassNatural<Inv, true> (src, B, n, rev);
    else
        firstPassNatural<Inv, false> (src, B, n, rev);
    twiddledPasses<Inv> (B, dst, n, twiddles, dstAligned ? Out::interleavedAligned : Out::interleavedUnaligned);
}

template <bool Inv>
void radixPermuted (float* data, std::size_t n, const float* twiddles, float* work, std::int32_t interleave)
{
    const bool aligned = isAligned16 (data);
    float* B = aligned ? data : work;
    if (aligned)
        firstPassPermuted<Inv, true> (data, B, n);
    else
        firstPassPermuted<Inv, false> (data, B, n);
    const Out last = interleave == 1 ? (aligned ? Out::interleavedAligned : Out::interleavedUnaligned)
                                     : (aligned ? Out::splitAligned : Out::splitUnaligned);
    twiddledPasses<Inv> (B, data, n, twiddles, last);
}
