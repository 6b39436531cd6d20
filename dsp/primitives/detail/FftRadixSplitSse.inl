// The radix kernels of the SSE levels on separate real and imaginary arrays: the passes of
// FftRadixSse.inl with a first pass that gathers from the two arrays and a last pass that
// writes them, always through the caller's work buffer (16-byte aligned, 8n bytes).
//
// No include guard on purpose: included after FftRadixSse.inl inside each level's namespace.

// The last pass's store into two arrays, one float per position in each.
template <bool Aligned>
struct ArrayPairStore
{
    float* re;
    float* im;

    void operator() (std::size_t p, Cv v) const
    {
        if (Aligned)
        {
            _mm_store_ps (re + p, v.re);
            _mm_store_ps (im + p, v.im);
        }
        else
        {
            _mm_storeu_ps (re + p, v.re);
            _mm_storeu_ps (im + p, v.im);
        }
    }
};

template <bool Inv>
void finalPassToArrays (const float* B, std::size_t n, const FinalPass& f, float* re, float* im)
{
    if (isAligned16 (re) && isAligned16 (im))
        finalPassTo<Inv> (B, n, f, ArrayPairStore<true> { re, im });
    else
        finalPassTo<Inv> (B, n, f, ArrayPairStore<false> { re, im });
}

// Pass 1 from two arrays: step j takes the four adjacent positions from p = 4 rev(j) at the
// four quarter offsets, one position per lane; lane l's 4-point DFT becomes the split block at
// 4j + rev2(l) n/4, where the interleaved kernels put the same values.
template <bool Inv, bool Aligned>
void firstPassSplit (const float* re, const float* im, float* B, std::size_t n, const std::int32_t* rev)
{
    auto load = [] (const float* p) { return Aligned ? _mm_load_ps (p) : _mm_loadu_ps (p); };
    const std::size_t quarter = n / 4;
    for (std::size_t j = 0; j < n / 16; ++j)
    {
        const std::size_t p = 2 * static_cast<std::size_t> (rev[4 * j]);
        Cv a[4], s[4];
        for (std::size_t q = 0; q < 4; ++q)
            a[q] = { load (re + p + q * quarter), load (im + p + q * quarter) };
        dft4<Inv> (a, s);
        const std::size_t at[4] = { 4 * j, 4 * j + n / 2, 4 * j + n / 4, 4 * j + 3 * quarter };
        storeLanes<Out::splitAligned> (B, s, at);
    }
}

template <bool Inv>
void radixNaturalSplit (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::size_t n,
                        const float* twiddles, const std::int32_t* rev, float* work)
{
    if (n == 8)
    {
        float x[16], y[16];
        for (int k = 0; k < 8; ++k)
        {
            x[2 * k] = srcRe[k];
            x[2 * k + 1] = srcIm[k];
        }
        transform8<Inv> (x, y);
        for (int k = 0; k < 8; ++k)
        {
            dstRe[k] = y[2 * k];
            dstIm[k] = y[2 * k + 1];
        }
        return;
    }
    if (isAligned16 (srcRe) && isAligned16 (srcIm))
        firstPassSplit<Inv, true> (srcRe, srcIm, work, n, rev);
    else
        firstPassSplit<Inv, false> (srcRe, srcIm, work, n, rev);
    finalPassToArrays<Inv> (work, n, leadingPasses<Inv> (work, n, twiddles), dstRe, dstIm);
}

// Pass 1 of the permuted kernels from two arrays: sixteen positions per step, four bit-reversed
// 4-point sequences (u0, u2, u1, u3), one per lane after the transposes.
template <bool Inv>
void firstPassPermutedSplit (const float* re, const float* im, float* B, std::size_t n)
{
    for (std::size_t p = 0; p < n; p += 16)
    {
        if (Level::kPrefetch)
        {
            _mm_prefetch (reinterpret_cast<const char*> (re + p) + 256, _MM_HINT_T0);
            _mm_prefetch (reinterpret_cast<const char*> (im + p) + 256, _MM_HINT_T0);
        }
        __m128 r0 = _mm_loadu_ps (re + p), r1 = _mm_loadu_ps (re + p + 4), r2 = _mm_loadu_ps (re + p + 8),
               r3 = _mm_loadu_ps (re + p + 12);
        __m128 i0 = _mm_loadu_ps (im + p), i1 = _mm_loadu_ps (im + p + 4), i2 = _mm_loadu_ps (im + p + 8),
               i3 = _mm_loadu_ps (im + p + 12);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3); // u0, u2, u1, u3 of the four sequences
        _MM_TRANSPOSE4_PS (i0, i1, i2, i3);
        const Cv a[4] = { { r0, i0 }, { r2, i2 }, { r1, i1 }, { r3, i3 } };
        Cv s[4];
        dft4<Inv> (a, s);
        const std::size_t at[4] = { p, p + 4, p + 8, p + 12 };
        storeLanes<Out::splitAligned> (B, s, at);
    }
}

template <bool Inv>
void radixPermutedSplit (float* re, float* im, std::size_t n, const float* twiddles, float* work)
{
    firstPassPermutedSplit<Inv> (re, im, work, n);
    finalPassToArrays<Inv> (work, n, leadingPasses<Inv> (work, n, twiddles), re, im);
}
