// Set-up of the SSE levels' real FFT records: sizes, header, and every table, derived from
// one quarter-wave sine table by index and sign only (the post table alone halves).
//
// No include guard on purpose: each SSE level includes this file inside its own namespace,
// with a struct Level giving its order splits, its radix plan, its post/pre table layout,
// its large-order row and tile bits and its zero fill.

inline std::int64_t roundUp32 (std::int64_t bytes)
{
    return (bytes + 31) & ~std::int64_t { 31 };
}

template <typename T>
inline T* alignedEnd (T* end)
{
    return cantorel_prim::alignUp32 (end);
}

inline bool isKnownFlag (std::int32_t flag)
{
    return flag == kFftNoScale || flag == kFftScaleSqrt || flag == kFftScaleForward || flag == kFftScaleInverse;
}

// 1/sqrt(n) from the processor's estimate and one Newton step, in single precision.
inline float reciprocalSqrt (float n)
{
    const float y = _mm_cvtss_f32 (_mm_rsqrt_ss (_mm_set_ss (n)));
    return (y * ((n * y) * y - 3.0f)) * -0.5f;
}

// cos and sin of 2 pi j / c from the quarter wave S of exponent s (c divides 2^s, c >= 4):
// the first quarter reads S directly, the others by quarter-turn symmetry.
inline void angle (const float* S, std::int32_t s, std::uint64_t c, std::uint64_t j, float& cosValue, float& sinValue)
{
    j %= c;
    const std::uint64_t stride = (std::uint64_t { 1 } << s) / c, q = c / 4;
    if (j <= q)
    {
        cosValue = S[(q - j) * stride];
        sinValue = S[j * stride];
    }
    else if (j <= 2 * q)
    {
        cosValue = -S[(j - q) * stride];
        sinValue = S[(2 * q - j) * stride];
    }
    else if (j <= 3 * q)
    {
        cosValue = -S[(3 * q - j) * stride];
        sinValue = -S[(j - 2 * q) * stride];
    }
    else
    {
        cosValue = S[(j - 3 * q) * stride];
        sinValue = -S[(4 * q - j) * stride];
    }
}

inline float* buildSineTable (std::int32_t order, float* dst)
{
    const std::int64_t n = std::int64_t { 1 } << order;
    const double step = 6.283185307179586 / static_cast<double> (n);
    for (std::int64_t k = 0; k <= n / 8; ++k)
        dst[k] = static_cast<float> (std::sin (step * static_cast<double> (k)));
    for (std::int64_t k = n / 8 + 1; k <= n / 4; ++k)
        dst[k] = static_cast<float> (std::cos (step * static_cast<double> (n / 4 - k)));
    return alignedEnd (dst + n / 4 + 1);
}

// Radix twiddles of complex order m for the level's plan: per pass of radix R and span d, per
// block of four positions, for r = 1 to R - 1, four cosines then four negated sines of
// 2 pi r j / d.
inline float* buildRadixTwiddles (std::int32_t m, const float* S, std::int32_t s, float* dst)
{
    if (m <= 3)
        return dst;
    std::int32_t radices[kFftMaxRadixPasses];
    const std::int32_t count = Level::plan (m, radices);
    float* p = dst;
    std::uint64_t L = 4;
    for (std::int32_t pass = 0; pass < count; ++pass)
    {
        const auto R = static_cast<std::uint64_t> (radices[pass]);
        for (std::uint64_t j0 = 0; j0 < L; j0 += 4)
            for (std::uint64_t r = 1; r < R; ++r)
            {
                for (std::uint64_t lane = 0; lane < 4; ++lane)
                {
                    float c, sn;
                    angle (S, s, R * L, r * (j0 + lane), c, sn);
                    p[lane] = c;
                    p[4 + lane] = -sn;
                }
                p += 8;
            }
        L *= R;
    }
    return dst + (std::int64_t { 2 } << m);
}

// One-level post (forward) or pre (inverse) table of N = 2^order: bins 1 to N/4, each entry
// in the level's layout.
inline float* buildRealTable (std::int32_t order, const float* S, std::int32_t s, float* dst, bool post)
{
    const std::uint64_t n = std::uint64_t { 1 } << order;
    for (std::uint64_t k = 1; k <= n / 4; ++k)
    {
        float c, sn;
        angle (S, s, n, k, c, sn);
        float first = c, second = -sn;
        if (post)
        {
            first = 0.5f * c;
            // In double from the float sine, so that 1 - sin near the top keeps its low bits.
            second = static_cast<float> (0.5 - 0.5 * static_cast<double> (sn));
        }
        float* at = Level::tableEntry (dst, k);
        at[0] = first;
        at[Level::kSecondComponentOffset] = second;
    }
    return alignedEnd (dst + n / 2);
}

// Two-level post or pre table of N = 2^order: the fine part, bins 1 to 1024 in the level's
// layout, then the coarse part, plain pairs for q = 0 to N/4096 - 1; bin 1024 q + j (j = 1 to
// 1024) is fine j times coarse q. Every entry is (cos, -sin); the post pass forms its halves.
inline float* buildTwoLevelTable (std::int32_t order, const float* S, std::int32_t s, float* dst)
{
    const std::uint64_t n = std::uint64_t { 1 } << order;
    for (std::uint64_t j = 1; j <= 1024; ++j)
    {
        float c, sn;
        angle (S, s, n, j, c, sn);
        float* at = Level::tableEntry (dst, j);
        at[0] = c;
        at[Level::kSecondComponentOffset] = -sn;
    }
    float* coarse = dst + 2048;
    for (std::uint64_t q = 0; q < n / 4096; ++q)
    {
        float c, sn;
        angle (S, s, n, 1024 * q, c, sn);
        coarse[2 * q] = c;
        coarse[2 * q + 1] = -sn;
    }
    return alignedEnd (coarse + 2 * (n / 4096));
}

inline float* buildPostOrPreTable (std::int32_t order, const float* S, std::int32_t s, float* dst, bool post)
{
    if (order >= Level::kTwoLevelFrom)
        return buildTwoLevelTable (order, S, s, dst);
    return buildRealTable (order, S, s, dst, post);
}

// Level table of the large method for complex order m with V row bits and tile bits B: for
// each group of f = 2^(B-V) columns in order, for each column stage of the group (radix 4
// while the bits left are 2, 4 or 6, else radix 8; span h from A = 2^(m-V) on, times the
// radix), for q below h/A and the group's columns c in blocks of four, for k = 1 to R - 1:
// the four real parts of e^(-2 pi i k p / (R h)), p = c + A q, then the four imaginary parts.
// The last stage, a radix 4, keeps k = 1 and 2 for the first half of q only.
inline void buildLevelTable (std::int32_t m, const float* S, std::int32_t s, float* t)
{
    const std::int32_t V = Level::rowBits (m);
    const std::uint64_t A = std::uint64_t { 1 } << (m - V);
    const std::uint64_t f = std::uint64_t { 1 } << (Level::tileBits (m) - V);
    for (std::uint64_t G = 0; G < A; G += f)
    {
        std::uint64_t h = A;
        for (std::int32_t done = m - V; done < m;)
        {
            const std::int32_t left = m - done;
            const bool four = left == 2 || left == 4 || left == 6;
            const std::uint64_t R = four ? 4 : 8;
            done += four ? 2 : 3;
            const bool last = done == m;
            const std::uint64_t spans = last ? h / A / 2 : h / A;
            const std::uint64_t factors = last ? 2 : R - 1;
            for (std::uint64_t q = 0; q < spans; ++q)
                for (std::uint64_t c = G; c < G + f; c += 4)
                    for (std::uint64_t k = 1; k <= factors; ++k, t += 8)
                        for (std::uint64_t lane = 0; lane < 4; ++lane)
                        {
                            float cosValue, sinValue;
                            angle (S, s, R * h, k * (c + lane + A * q), cosValue, sinValue);
                            t[lane] = cosValue;
                            t[4 + lane] = -sinValue;
                        }
            h *= R;
        }
    }
}

// The twiddles of the large method from depth on: the innermost rows' radix twiddles (or the
// next depth's tables when the rows are long enough to recurse), then this depth's level
// table. Sets workBytes from the row and column tiles; returns the level table's start +
// 4 2^m bytes.
inline float* buildLargeTwiddles (FftRealSpec* spec, std::int32_t m, const float* S, std::int32_t s, std::int32_t depth,
                                  float* dst, void* /*scratch*/)
{
    const std::int32_t diff = m - Level::rowBits (m);
    float* level = nullptr;
    if (diff < Level::kRecursionFrom)
    {
        spec->radixTwiddles = dst;
        level = buildRadixTwiddles (diff, S, s, dst);
        spec->workBytes = static_cast<std::int32_t> (roundUp32 (std::int64_t { 8 } << diff));
    }
    else
    {
        level = buildLargeTwiddles (spec, diff, S, s, depth + 1, dst, nullptr);
    }
    spec->columnTwiddles[depth] = level;
    buildLevelTable (m, S, s, level);
    spec->workBytes = std::max (spec->workBytes, std::int32_t { 8 } << Level::tileBits (m));
    return level + (std::size_t { 1 } << m);
}

// The permutation lists of complex order m (the whole-array bit-reverse table, or the tile
// table with its 12-bit swap list), then the twiddles; the work area holds the two
// permutation tiles from the first tiled order on.
inline void* buildLargeTables (FftRealSpec* spec, std::int32_t m, const float* S, std::int32_t s, void* dst,
                               void* scratch)
{
    auto* perm = static_cast<std::int32_t*> (dst);
    spec->bitReverseTable = perm;
    auto* reached = reinterpret_cast<float*> (m <= Level::kWholeArrayPermutationUpTo
                                                  ? fftBuildBitReverseTable (m, perm)
                                                  : fftBuildPermutationTables (m, 6, perm));
    reached = buildLargeTwiddles (spec, m, S, s, 0, reached, scratch);
    if (m >= Level::kWorkAtLeast64KFrom)
        spec->workBytes = std::max (spec->workBytes, std::int32_t { 65536 });
    return reached;
}

// ---- sizes ------------------------------------------------------------------------------

inline void largeSizesCore (std::int32_t m, std::int32_t depth, std::int64_t* specBytes, std::int64_t* initBytes,
                            std::int64_t* workBytes)
{
    const std::int32_t diff = m - Level::rowBits (m);
    if (diff < Level::kRecursionFrom)
    {
        *specBytes += (std::int64_t { 8 } << diff) + 32;
        *workBytes = std::max (*workBytes, roundUp32 (std::int64_t { 8 } << diff));
    }
    else
    {
        largeSizesCore (diff, depth + 1, specBytes, initBytes, workBytes);
    }
    *specBytes += std::int64_t { 4 } << m;
    *workBytes = std::max (*workBytes, std::int64_t { 8 } << Level::tileBits (m));
}

inline void largeSizes (std::int32_t m, std::int64_t* specBytes, std::int64_t* initBytes, std::int64_t* workBytes)
{
    *specBytes += m <= Level::kWholeArrayPermutationUpTo ? roundUp32 ((std::int64_t { 1 } << m) + 4)
                                                         : (std::int64_t { 4 } << (m - 12)) + 4128;
    largeSizesCore (m, 0, specBytes, initBytes, workBytes);
    if (m >= Level::kWorkAtLeast64KFrom)
        *workBytes = std::max<std::int64_t> (*workBytes, 65536);
}

inline void sizesFor (std::int32_t order, std::int64_t& spec, std::int64_t& init, std::int64_t& work)
{
    if (order <= 4)
    {
        spec = 168;
        init = 0;
        work = 0;
        return;
    }
    const std::int64_t n = std::int64_t { 1 } << order;
    const std::int32_t m = order - 1;
    const std::int64_t realTable = order < Level::kTwoLevelFrom ? roundUp32 (8 * n / 4) : roundUp32 (8 * (1024 + n / 4096));
    std::int64_t tables = 0, workArea = 0, unusedInit = 0;
    if (order >= 7 && order <= Level::kLargestRadixOrder)
    {
        tables = (std::int64_t { 8 } << m) + 32 + roundUp32 ((std::int64_t { 1 } << m) + 4);
        workArea = roundUp32 (std::int64_t { 8 } << m);
    }
    else if (order > Level::kLargestRadixOrder)
    {
        largeSizes (m, &tables, &unusedInit, &workArea);
    }
    spec = tables + 2 * realTable + 192;
    init = order <= 10 ? 0 : roundUp32 (n + 4) + 32;
    work = workArea > 0 ? workArea + 32 : 0;
}

inline PrimStatus getSizes (std::int32_t order, std::int32_t flag, std::int32_t* specBytes, std::int32_t* initBytes,
                            std::int32_t* workBytes)
{
    if (order < 0 || order > kFftMaxOrder + 1)
        return kPrimErrFftOrder;
    if (specBytes == nullptr || initBytes == nullptr || workBytes == nullptr)
        return kPrimErrNullPointer;
    if (! isKnownFlag (flag))
        return kPrimErrFftFlag;
    if (order == kFftMaxOrder + 1)
        return kPrimErrFftOrder;
    std::int64_t spec = 0, init = 0, work = 0;
    sizesFor (order, spec, init, work);
    *specBytes = static_cast<std::int32_t> (spec);
    *initBytes = static_cast<std::int32_t> (init);
    *workBytes = static_cast<std::int32_t> (work);
    return kPrimOk;
}

// ---- the record -------------------------------------------------------------------------

inline PrimStatus zeroBytes (void* ptr, std::int32_t bytes)
{
    if (ptr == nullptr)
        return kPrimErrNullPointer;
    if (bytes < 1)
        return kPrimErrBadLength;
    Level::zeroKernel (ptr, bytes);
    return kPrimOk;
}

inline PrimStatus initTables (FftRealSpec** out, std::int32_t order, std::int32_t flag, std::int32_t hint, void* specBlock,
                              void* initBlock)
{
    if (out == nullptr)
        return kPrimErrNullPointer;
    if (order < 0 || order > kFftMaxOrder)
        return kPrimErrFftOrder;
    if (specBlock == nullptr)
        return kPrimErrNullPointer;

    auto* spec = cantorel_prim::alignUp32 (static_cast<FftRealSpec*> (specBlock));
    zeroBytes (spec, static_cast<std::int32_t> (kFftSpecHeaderBytes));
    spec->order = order;
    spec->hint = hint;
    spec->ownedByLibrary = 0;

    // kind stays 0 until every table is built: a record whose build stopped must never look
    // live to a transform.
    const float n = static_cast<float> (std::int64_t { 1 } << order);
    switch (flag)
    {
        case kFftNoScale: break;
        case kFftScaleSqrt:
            spec->scaleForward = 1;
            spec->scaleInverse = 1;
            spec->scale = reciprocalSqrt (n);
            break;
        case kFftScaleForward: spec->scaleForward = 1; spec->scale = 1.0f / n; break;
        case kFftScaleInverse: spec->scaleInverse = 1; spec->scale = 1.0f / n; break;
        default: return kPrimErrFftFlag;
    }

    if (order <= 4)
    {
        spec->workBytes = 0;
        spec->kind = kFftSpecKind;
        *out = spec;
        return kPrimOk;
    }

    const float* sine = kFftStaticSineTable;
    std::int32_t s = 10;
    if (order > 10)
    {
        if (initBlock == nullptr)
            return kPrimErrNullPointer;
        auto* table = cantorel_prim::alignUp32 (static_cast<float*> (initBlock));
        buildSineTable (order, table);
        sine = table;
        s = order;
    }

    auto* behindHeader = reinterpret_cast<unsigned char*> (spec) + kFftSpecHeaderBytes;
    float* reached = nullptr;
    const std::int32_t m = order - 1;
    if (order <= 6)
    {
        spec->workBytes = 0;
        reached = cantorel_prim::alignUp32 (reinterpret_cast<float*> (behindHeader));
    }
    else if (order > Level::kLargestRadixOrder)
    {
        reached = static_cast<float*> (buildLargeTables (spec, m, sine, s, behindHeader, nullptr));
    }
    else
    {
        auto* bitReverse = reinterpret_cast<std::int32_t*> (behindHeader);
        spec->bitReverseTable = bitReverse;
        spec->radixTwiddles = reinterpret_cast<float*> (fftBuildBitReverseTable (m, bitReverse));
        reached = buildRadixTwiddles (m, sine, s, spec->radixTwiddles);
        spec->workBytes = static_cast<std::int32_t> (roundUp32 (std::int64_t { 8 } << m));
    }

    spec->postTable = reached;
    spec->preTable = buildPostOrPreTable (order, sine, s, spec->postTable, true);
    buildPostOrPreTable (order, sine, s, spec->preTable, false);

    spec->kind = kFftSpecKind;
    *out = spec;
    return kPrimOk;
}

inline PrimStatus initSpec (FftRealSpec** out, std::int32_t order, std::int32_t flag, std::int32_t hint)
{
    if (out == nullptr)
        return kPrimErrNullPointer;
    std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    const PrimStatus sizeStatus = getSizes (order, flag, &specBytes, &initBytes, &workBytes);
    if (sizeStatus != kPrimOk)
        return sizeStatus;

    void* block = fftAllocateBlock (specBytes);
    if (block == nullptr)
        return kPrimErrNoMemory;
    void* init = nullptr;
    if (initBytes > 0)
    {
        init = fftAllocateBlock (initBytes);
        if (init == nullptr)
        {
            fftReleaseBlock (block);
            return kPrimErrNoMemory;
        }
    }

    FftRealSpec* spec = nullptr;
    const PrimStatus status = initTables (&spec, order, flag, hint, block, init);
    if (init != nullptr)
        fftReleaseBlock (init);
    if (status != kPrimOk)
    {
        fftReleaseBlock (block);
        return status;
    }
    spec->ownedByLibrary = 1;
    *out = spec;
    return kPrimOk;
}
