// Real-FFT record: size query, set-up, release and the work-size query, at every level.
#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/detail/FftMemoryTesting.h"
#include "FftRealReference.h"
#include "support/core/Ulp.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using fftrealtest::FftLevel;
using fftrealtest::fftLevelsToRun;

// Rounds up to a multiple of 32, for example up32(1032) = 33 * 32 = 1056, while up32(0) stays 0.
std::int64_t up32 (std::int64_t x)
{
    return (x + 31) / 32 * 32;
}

// The sizes written out from the formulas, independently of the library's own arithmetic.
struct Sizes
{
    // Record bytes, initialisation-block bytes and reported work bytes, in the order getSizes
    // writes them.
    std::int64_t spec, init, work;
};

// Adds the large-order table bytes of a level over 2^m points to spec and sets work. The row bits
// r are 4 up to m 22 and 8 above; q = m - r. When q is 18 or less, q holds the base table and its
// work, otherwise the function recurses on q. Each level then adds 8 * 2^(m-1) and raises work to
// at least 8 * 2^p. For m 19, q is 15: spec gains 262176 + 2097152 and work is 262144.
void largeLevel (int m, std::int64_t& spec, std::int64_t& work)
{
    const int r = m <= 22 ? 4 : 8;
    const int p = m <= 22 ? 10 : 14;
    const int q = m - r;
    if (q <= 18)
    {
        spec += up32 (8 * (std::int64_t { 1 } << q) + 8);
        work = up32 (8 * (std::int64_t { 1 } << q));
    }
    else
    {
        largeLevel (q, spec, work);
    }
    spec += 8 * (std::int64_t { 1 } << (m - 1));
    work = std::max (work, 8 * (std::int64_t { 1 } << p));
}

// The AVX formulas. For order 8, n is 256 and m is 128, so t = up32(512) = 512 and k = up32(1032)
// + up32(132) = 1056 + 160. That gives spec 1216 + 1024 + 192 = 2432, init 0 and work up32(1024) +
// 32 = 1056, the values of the sample row.
Sizes expectedSizes (int order)
{
    if (order <= 4)
        return { 168, 0, 0 };
    const std::int64_t n = std::int64_t { 1 } << order, m = n / 2;
    // t switches formula at order 19; for order 11 it is up32(4096) = 4096.
    const std::int64_t t = order < 19 ? up32 (2 * n) : 8 * (n >> 12) + 8192;
    // Orders 5 to 7 keep k and work at zero, so order 5 is just 2 * 64 + 192 = 320.
    std::int64_t k = 0, work = 0;
    if (order >= 8 && order <= 19)
    {
        k = up32 (8 * m + 8) + up32 (m + 4);
        work = up32 (8 * m);
    }
    else if (order >= 20)
    {
        k = 4 * (std::int64_t { 1 } << (order - 13)) + 4128;
        largeLevel (order - 1, k, work);
        work = std::max<std::int64_t> (work, 65536);
    }
    // init is zero up to order 10 and is up32(n + 4) + 32 above, so order 11 gives 2080 + 32 =
    // 2112. Work gains 32 only when the plan needs any.
    return { k + 2 * t + 192, order <= 10 ? 0 : up32 (n + 4) + 32, work > 0 ? work + 32 : 0 };
}

// The SSE levels' formulas: radix tables up to order 18 (SSE4.2) or 17 (SSE2/SSE3), then the
// large-order tables with each level's row bits V, tile bits B and thresholds.
struct SseLargePlan
{
    // The thresholds at which each SSE level stops using radix tables, switches to two-level t,
    // recurses, sizes the whole array in k, and applies the 65536 work floor.
    int radixUpTo, twoLevelFrom, recurseFrom, wholeArrayUpTo, workFloorFrom;
    int (*rowBits) (int);
    int (*tileBits) (int);
};

// For SSE4.2, 4 row bits and 10 tile bits up to m 19, and 8 and 14 above.
const SseLargePlan kSse4Plan { 18, 21, 18, 18, 19, [] (int m) { return m <= 19 ? 4 : 8; },
                               [] (int m) { return m <= 19 ? 10 : 14; } };
// The SSE2/SSE3 plan has its own steps: 6 row bits and 13 tile bits at m 21, and 9 tile bits at m
// 17.
const SseLargePlan kSse2Plan { 17, 19, 17, 19, 20, [] (int m) { return m <= 20 ? 4 : m == 21 ? 6 : 8; },
                               [] (int m) { return m == 17 ? 9 : m <= 20 ? 10 : m == 21 ? 13 : 15; } };

// Subtracts the level's row bits from m to give d. Below recurseFrom, d holds the base table of 8
// * 2^d + 32 bytes and its work; otherwise the function recurses on d. Every level then adds 4 *
// 2^m bytes and raises work to at least 8 * 2^tileBits(m).
void sseLargeLevel (const SseLargePlan& plan, int m, std::int64_t& spec, std::int64_t& work)
{
    const int d = m - plan.rowBits (m);
    if (d < plan.recurseFrom)
    {
        spec += 8 * (std::int64_t { 1 } << d) + 32;
        work = std::max (work, 8 * (std::int64_t { 1 } << d));
    }
    else
    {
        sseLargeLevel (plan, d, spec, work);
    }
    spec += 4 * (std::int64_t { 1 } << m);
    work = std::max (work, 8 * (std::int64_t { 1 } << plan.tileBits (m)));
}

// For SSE4.2 order 19, m is 18 and t = 2n = 1048576. k = up32(262148) = 262176, the level with d
// 14 adds 131104 + 1048576, and work is 131072 with no floor, because m is below 19. That gives
// spec 3539200, init 524352 and work 131104, the sample row's values.
Sizes expectedSizesSse (const SseLargePlan& plan, int order)
{
    if (order <= 4)
        return { 168, 0, 0 };
    const std::int64_t n = std::int64_t { 1 } << order;
    const int m = order - 1;
    // From twoLevelFrom the real tables shrink to up32(8 * (1024 + n / 4096)), which is why SSE4.2
    // order 21 needs less than order 20.
    const std::int64_t t = order < plan.twoLevelFrom ? 2 * n : up32 (8 * (1024 + (n >> 12)));
    std::int64_t k = 0, work = 0;
    if (order >= 7 && order <= plan.radixUpTo)
    {
        // Radix orders from 7 to radixUpTo; order 7 gives k = 512 + 32 + 96 = 640, so spec is 640
        // + 256 + 192 = 1344 and work 512 + 32 = 544.
        k = 8 * (std::int64_t { 1 } << m) + 32 + up32 ((std::int64_t { 1 } << m) + 4);
        work = 8 * (std::int64_t { 1 } << m);
    }
    else if (order > plan.radixUpTo)
    {
        k = m <= plan.wholeArrayUpTo ? up32 ((std::int64_t { 1 } << m) + 4) : 4 * (std::int64_t { 1 } << (m - 12)) + 4128;
        sseLargeLevel (plan, m, k, work);
        if (m >= plan.workFloorFrom)
            work = std::max<std::int64_t> (work, 65536);
    }
    return { k + 2 * t + 192, order <= 10 ? 0 : up32 (n + 4) + 32, work > 0 ? work + 32 : 0 };
}

Sizes expectedSizesOf (const FftLevel& level, int order)
{
    const std::string name = level.name;
    // "avx" picks the AVX formulas and "sse4" the SSE4.2 plan; any other level name falls to the
    // SSE2/SSE3 plan.
    return name == "avx" ? expectedSizes (order) : expectedSizesSse (name == "sse4" ? kSse4Plan : kSse2Plan, order);
}

TEST (FftRealSizes, EveryOrderFollowsTheFormulasWhateverFlagAndHint)
{
    for (const FftLevel* level : fftLevelsToRun())
        for (int order = 0; order <= 29; ++order)
        {
            const Sizes want = expectedSizesOf (*level, order);
            // The sizes must not depend on the scaling flag (1, 2, 4, 8) or the hint (0, 1, 7).
            for (int flag : { 1, 2, 4, 8 })
                for (int hint : { 0, 1, 7 })
                {
                    // Starting at -1 makes an output that getSizes left unwritten fail the
                    // comparison.
                    std::int32_t spec = -1, init = -1, work = -1;
                    ASSERT_EQ (level->getSizes (order, flag, hint, &spec, &init, &work), kPrimOk);
                    EXPECT_EQ (spec, want.spec) << level->name << " order " << order;
                    EXPECT_EQ (init, want.init) << level->name << " order " << order;
                    EXPECT_EQ (work, want.work) << level->name << " order " << order;
                }
        }
}

TEST (FftRealSizes, SampleRows)
{
    struct Row
    {
        const char* level;
        int order;
        std::int32_t spec, init, work;
    };
    // Hand-checked values, queried with flag 8 and hint 1; they pin the formulas above to absolute
    // numbers.
    const Row rows[] = {
        { "avx", 0, 168, 0, 0 },          { "avx", 4, 168, 0, 0 },           { "avx", 5, 320, 0, 0 },
        { "avx", 7, 704, 0, 0 },          { "avx", 8, 2432, 0, 1056 },       { "avx", 10, 8960, 0, 4128 },
        { "avx", 11, 17664, 2112, 8224 }, { "avx", 16, 557312, 65600, 262176 },
        // The SSE4.2 level; order 21 needs less than order 20 (two-level real tables).
        { "sse4", 0, 168, 0, 0 },         { "sse4", 4, 168, 0, 0 },          { "sse4", 5, 320, 0, 0 },
        { "sse4", 7, 1344, 0, 544 },      { "sse4", 11, 17664, 2112, 8224 }, { "sse4", 18, 2228480, 262208, 1048608 },
        { "sse4", 19, 3539200, 524352, 131104 }, { "sse4", 20, 6558464, 1048640, 262176 },
        { "sse4", 21, 4257024, 2097216, 131104 }, { "sse4", 29, 1080348928, 536870976, 131104 },
        // The SSE2/SSE3 level: orders 0 to 17 as at SSE4.2, its own large-order plan above.
        { "sse2", 0, 168, 0, 0 },         { "sse2", 5, 320, 0, 0 },          { "sse2", 7, 1344, 0, 544 },
        { "sse2", 11, 17664, 2112, 8224 }, { "sse2", 18, 1769728, 262208, 65568 },
        { "sse2", 19, 1460480, 524352, 131104 }, { "sse2", 20, 2904320, 1048640, 262176 },
        { "sse2", 21, 4748544, 2097216, 524320 }, { "sse2", 22, 8689920, 4194368, 262176 },
        { "sse2", 26, 135123200, 67108928, 262176 }, { "sse2", 29, 1080840448, 536870976, 524320 },
    };
    for (const auto& row : rows)
    {
        if (! fftrealtest::levelRuns (row.level))
            continue;
        const FftLevel& level = fftrealtest::fftLevelNamed (row.level);
        std::int32_t spec = 0, init = 0, work = 0;
        ASSERT_EQ (level.getSizes (row.order, 8, 1, &spec, &init, &work), kPrimOk);
        EXPECT_EQ (spec, row.spec) << row.level << " " << row.order;
        EXPECT_EQ (init, row.init) << row.level << " " << row.order;
        EXPECT_EQ (work, row.work) << row.level << " " << row.order;
    }
    // Orders 0 to 17 are the same at both SSE levels.
    if (! fftrealtest::levelRuns ("sse4") || ! fftrealtest::levelRuns ("sse2"))
        return;
    // Calls the two SSE entry points directly and compares all three sizes for orders 0 to 17.
    for (int order = 0; order <= 17; ++order)
    {
        std::int32_t a[3], b[3];
        ASSERT_EQ (fftRealGetSizes_sse4 (order, 8, 1, &a[0], &a[1], &a[2]), kPrimOk);
        ASSERT_EQ (fftRealGetSizes_sse2 (order, 8, 1, &b[0], &b[1], &b[2]), kPrimOk);
        EXPECT_TRUE (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << "order " << order;
    }
}

// The order of the checks: an order outside -1 to 30 fails first, then a null output pointer, then
// a flag outside 1, 2, 4 and 8, and last order 30, which passes the first range test but is still
// rejected.
TEST (FftRealSizes, StatusOrder)
{
    std::int32_t a = 0, b = 0, c = 0;
    struct Case
    {
        int order, flag;
        bool nullResult;
        PrimStatus want;
    };
    const Case cases[] = {
        { -1, 8, true, kPrimErrFftOrder },   // order first, even before the null pointers
        { 31, 3, true, kPrimErrFftOrder },
        { 30, 3, true, kPrimErrNullPointer }, // 30 passes the first test
        { 30, 3, false, kPrimErrFftFlag },    // then the flag
        { 30, 8, false, kPrimErrFftOrder },   // and only then order 30
        { 5, 0, false, kPrimErrFftFlag },
        { 5, 3, true, kPrimErrNullPointer },
        { 29, 8, false, kPrimOk },
    };
    for (const FftLevel* level : fftLevelsToRun())
        for (const auto& tc : cases)
        {
            // Only the second output pointer is nulled here; the loop below repeats each null case
            // with the first or third pointer null instead.
            EXPECT_EQ (level->getSizes (tc.order, tc.flag, 1, &a, tc.nullResult ? nullptr : &b, &c), tc.want)
                << level->name << " order " << tc.order << " flag " << tc.flag;
            if (tc.nullResult)
                for (int nulled : { 0, 2 })
                {
                    std::int32_t* p[3] = { &a, &b, &c };
                    p[nulled] = nullptr;
                    EXPECT_EQ (level->getSizes (tc.order, tc.flag, 1, p[0], p[1], p[2]), tc.want) << level->name;
                }
        }
}

// Counts blocks and fails the allocation with the given number (1-based, 0 = never).
struct CountingHeap
{
    // failAt is compared with the count after it is incremented, so 1 fails the first attempt and
    // 0 never matches.
    int failAt = 0;
    int allocations = 0;
    int outstanding = 0;
    int releases = 0;
    // Every requested size is recorded, including the one of an attempt made to fail.
    std::vector<std::int32_t> sizes;

    // Counts every attempt, fails the failAt-th one by returning null without allocating, and
    // counts a block as outstanding only when vecAlignedAlloc returned one.
    static void* allocate (void* context, std::int32_t bytes)
    {
        auto& self = *static_cast<CountingHeap*> (context);
        self.sizes.push_back (bytes);
        if (++self.allocations == self.failAt)
            return nullptr;
        void* block = vecAlignedAlloc (bytes);
        if (block != nullptr)
            ++self.outstanding;
        return block;
    }

    // Every call counts as a release, but only a non-null block lowers outstanding, so outstanding
    // 0 means each block handed out came back.
    static void release (void* context, void* block)
    {
        auto& self = *static_cast<CountingHeap*> (context);
        ++self.releases;
        if (block != nullptr)
            --self.outstanding;
        vecAlignedFree (block);
    }
};

// Installs the counting hooks for its lifetime and removes them in the destructor, so an ASSERT
// that leaves the test early still uninstalls them. hooks is declared after heap, so &heap is
// valid when hooks is built.
struct ScopedHeap
{
    CountingHeap heap;
    FftMemoryHooks hooks { &CountingHeap::allocate, &CountingHeap::release, &heap };
    ScopedHeap() { fftSetMemoryHooksForTesting (&hooks); }
    ~ScopedHeap() { fftSetMemoryHooksForTesting (nullptr); }
};

// A non-null sentinel that is only compared, never dereferenced, to show that a failing call left
// the caller's pointer alone.
FftRealSpec* const kUntouched = reinterpret_cast<FftRealSpec*> (std::uintptr_t { 0x1234 });

TEST (FftRealSetup, InitSpecStatusesAndRelease)
{
    for (const FftLevel* level : fftLevelsToRun())
    {
        SCOPED_TRACE (level->name);
        FftRealSpec* spec = kUntouched;
        // A null output pointer is reported even when the order is also bad.
        EXPECT_EQ (level->initSpec (nullptr, 5, 8, 1), kPrimErrNullPointer);
        EXPECT_EQ (level->initSpec (nullptr, -1, 3, 1), kPrimErrNullPointer);
        EXPECT_EQ (level->initSpec (&spec, -1, 8, 1), kPrimErrFftOrder);
        EXPECT_EQ (level->initSpec (&spec, 31, 3, 1), kPrimErrFftOrder);
        EXPECT_EQ (level->initSpec (&spec, 30, 8, 1), kPrimErrFftOrder);
        EXPECT_EQ (level->initSpec (&spec, 30, 3, 1), kPrimErrFftFlag);
        // Flag 0 and the combination 3 are both rejected, so only the single flags 1, 2, 4 and 8
        // are accepted.
        EXPECT_EQ (level->initSpec (&spec, 6, 0, 1), kPrimErrFftFlag);
        EXPECT_EQ (level->initSpec (&spec, 6, 3, 1), kPrimErrFftFlag);
        // No failing call wrote the output pointer.
        EXPECT_EQ (spec, kUntouched);

        for (int order : { 0, 4, 5, 6, 7, 8, 11, 16 })
        {
            ASSERT_EQ (level->initSpec (&spec, order, 8, 3), kPrimOk);
            // A record the library allocates starts on a 32-byte boundary.
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (spec) % 32, 0u);
            EXPECT_EQ (spec->kind, kFftSpecKind);
            EXPECT_EQ (spec->order, order);
            EXPECT_EQ (spec->hint, 3);
            EXPECT_EQ (spec->ownedByLibrary, 1);
            EXPECT_EQ (spec->scale, 0.0f);
            // Flag 8 means no scaling: the scale is 0 and neither direction is marked.
            EXPECT_EQ (spec->scaleForward + spec->scaleInverse, 0);
            EXPECT_EQ (spec->reserved0, 0u);

            std::int32_t sizes[3];
            level->getSizes (order, 8, 3, &sizes[0], &sizes[1], &sizes[2]);
            std::int32_t work = -1;
            EXPECT_EQ (fftRealGetWorkSize (spec, &work), kPrimOk);
            EXPECT_EQ (work, sizes[2]);
            // The reported work size is the record's workBytes plus 32, or 0 when the record needs
            // no work area.
            EXPECT_EQ (work, spec->workBytes > 0 ? spec->workBytes + 32 : 0);
            if (std::string (level->name) != "avx")
            {
                // At the SSE levels the work area is 8 * 2^(order-1) + 32 from order 7 on, 544 at
                // order 7, and none up to order 6.
                EXPECT_EQ (work, order <= 6 ? 0 : (8 << (order - 1)) + 32) << order;
            }
            EXPECT_EQ (fftRealFreeSpec (spec), kPrimOk);
        }
    }
    // Releasing null and querying the work size of null both give kPrimErrNullPointer.
    EXPECT_EQ (fftRealFreeSpec (nullptr), kPrimErrNullPointer);
    std::int32_t work = 0;
    EXPECT_EQ (fftRealGetWorkSize (nullptr, &work), kPrimErrNullPointer);
}

// The SSE levels build the large orders within the sizes they report, with the work area of
// their plan; from the switch to two-level real tables a record is smaller than the one of the
// order below. A failing allocation at order 29 gives -9 and leaves nothing allocated.
TEST (FftRealSetup, SseLevelsBuildTheLargeOrders)
{
    for (const FftLevel* level : fftLevelsToRun())
    {
        // Only levels whose largest radix order is below kFftMaxOrder have large orders to build.
        if (level->largestOrder >= kFftMaxOrder)
            continue;
        SCOPED_TRACE (level->name);
        std::int32_t previousSpec = 0;
        const int twoLevelFrom = std::string (level->name) == "sse4" ? 21 : 19;
        // The loop starts at the level's last radix order, so previousSpec holds a real size
        // before the first large order is checked.
        for (int order = level->largestOrder; order <= 23; ++order)
        {
            std::int32_t sizes[3] = {};
            ASSERT_EQ (level->getSizes (order, 8, 1, &sizes[0], &sizes[1], &sizes[2]), kPrimOk);
            ScopedHeap heap;
            FftRealSpec* spec = nullptr;
            ASSERT_EQ (level->initSpec (&spec, order, 8, 1), kPrimOk) << order;
            ASSERT_NE (spec, nullptr);
            EXPECT_EQ (spec->kind, kFftSpecKind);
            // The first allocation is the record itself and must be exactly the reported record
            // size.
            EXPECT_EQ (heap.heap.sizes.front(), sizes[0]) << order;
            std::int32_t work = 0;
            EXPECT_EQ (fftRealGetWorkSize (spec, &work), kPrimOk);
            EXPECT_EQ (work, sizes[2]) << order;
            if (order > level->largestOrder)
            {
                EXPECT_NE (spec->columnTwiddles[0], nullptr) << order;
                // Every large order above the radix range has column twiddles and a work area of
                // at least 65536 bytes.
                EXPECT_GE (spec->workBytes, 65536) << order;
                // The tables end inside the block.
                const auto* end = reinterpret_cast<const char*> (spec->preTable);
                // preTable must lie before the end of the reported block, which shows the tables
                // fit in it.
                EXPECT_LT (end, reinterpret_cast<const char*> (spec) + sizes[0]);
            }
            if (order == twoLevelFrom)
            {
                // At the switch to two-level tables the record shrinks, for example SSE4.2 orders
                // 20 and 21 take 6558464 and 4257024 bytes.
                EXPECT_LT (sizes[0], previousSpec) << order;
            }
            else if (order > level->largestOrder)
            {
                EXPECT_GT (sizes[0], previousSpec) << order;
            }
            previousSpec = sizes[0];
            EXPECT_EQ (fftRealFreeSpec (spec), kPrimOk);
            EXPECT_EQ (heap.heap.outstanding, 0);
        }

        // Failing the first or the second allocation at the largest order gives kPrimErrNoMemory,
        // leaves the pointer alone and frees whatever was taken.
        for (int failAt : { 1, 2 })
        {
            ScopedHeap heap;
            heap.heap.failAt = failAt;
            FftRealSpec* spec = kUntouched;
            EXPECT_EQ (level->initSpec (&spec, kFftMaxOrder, 8, 1), kPrimErrNoMemory) << failAt;
            EXPECT_EQ (spec, kUntouched);
            EXPECT_EQ (heap.heap.outstanding, 0) << failAt;
        }
    }
}

TEST (FftRealSetup, ScaleFlags)
{
    struct Case
    {
        int flag, forward, inverse;
    };
    for (const FftLevel* level : fftLevelsToRun())
        for (const Case tc : { Case { 1, 1, 0 }, Case { 2, 0, 1 }, Case { 4, 1, 1 }, Case { 8, 0, 0 } })
            for (int order = 0; order <= 16; ++order)
            {
                FftRealSpec* spec = nullptr;
                ASSERT_EQ (level->initSpec (&spec, order, tc.flag, 1), kPrimOk) << level->name;
                EXPECT_EQ (spec->scaleForward, tc.forward);
                EXPECT_EQ (spec->scaleInverse, tc.inverse);
                const float n = static_cast<float> (1 << order);
                if (tc.flag == 1 || tc.flag == 2)
                {
                    EXPECT_EQ (spec->scale, 1.0f / n);
                }
                else if (tc.flag == 4)
                {
                    // One Newton step on this processor's estimate, in single precision.
                    const float r = _mm_cvtss_f32 (_mm_rsqrt_ss (_mm_set_ss (n)));
                    // The expected scale redoes the Newton step r * (3 - n * r * r) / 2 in the
                    // library's operation order, so its bits must match, and it also has to lie
                    // within 4 ulps of the double-precision value.
                    EXPECT_EQ (testsupport::bitsOf (spec->scale), testsupport::bitsOf (r * ((n * r) * r - 3.0f) * -0.5f));
                    EXPECT_LE (testsupport::ulpError (spec->scale, 1.0 / std::sqrt (static_cast<double> (n))), 4.0)
                        << level->name << " order " << order;
                }
                else
                {
                    EXPECT_EQ (spec->scale, 0.0f);
                }
                fftRealFreeSpec (spec);
            }

    for (const FftLevel* level : fftLevelsToRun())
    {
        FftRealSpec* spec = nullptr;
        ASSERT_EQ (level->initSpec (&spec, 10, 1, 1), kPrimOk);
        // Flag 1 at order 10 gives exactly 1/1024.
        EXPECT_EQ (spec->scale, 0.0009765625f);
        fftRealFreeSpec (spec);
    }
}

// A record in the caller's memory, at an address that is not a multiple of 32.
struct CallerRecord
{
    std::vector<unsigned char> storage;
    void* buffer;
    std::vector<unsigned char> initStorage;

    // Sizes the storage for order 11 or whatever order is asked, with flag 8 and hint 1, and fills
    // it with 0xEE so that stray writes show.
    CallerRecord (const FftLevel& level, int order)
    {
        std::int32_t spec = 0, init = 0, work = 0;
        level.getSizes (order, 8, 1, &spec, &init, &work);
        storage.assign (static_cast<std::size_t> (spec) + 64, 0xEE);
        auto address = reinterpret_cast<std::uintptr_t> (storage.data());
        // Moves buffer 3 bytes past the next 32-byte boundary. If the storage starts at 8 mod 32,
        // buffer is at offset 27 and the aligned header 29 bytes further on, at offset 56. The
        // extra 64 bytes cover that slack plus the record.
        buffer = storage.data() + (32 - address % 32) % 32 + 3;
        // One extra byte keeps the vector non-empty, so data() points at storage even when init is
        // 0.
        initStorage.assign (static_cast<std::size_t> (init) + 1, 0);
    }
};

// A build that stops (a bad flag, or no initialisation block above order 10) leaves a record
// that is not live: no transform, release or size query takes it.
TEST (FftRealSetup, InitTablesCheckOrderAndDeadRecords)
{
    for (const FftLevel* level : fftLevelsToRun())
    {
        SCOPED_TRACE (level->name);
        CallerRecord record (*level, 11);
        FftRealSpec* spec = kUntouched;
        void* init = record.initStorage.data();

        // A null output pointer is reported first, even with order 40 and null buffers.
        EXPECT_EQ (level->initTables (nullptr, 40, 3, 1, nullptr, nullptr), kPrimErrNullPointer);
        // A bad order is reported before the null record buffer.
        EXPECT_EQ (level->initTables (&spec, 30, 8, 1, nullptr, nullptr), kPrimErrFftOrder);
        EXPECT_EQ (level->initTables (&spec, -1, 3, 1, record.buffer, init), kPrimErrFftOrder);
        // With a valid order, the null buffer is reported before the bad flag 3.
        EXPECT_EQ (level->initTables (&spec, 11, 3, 1, nullptr, init), kPrimErrNullPointer);
        // An early byte of the storage is still 0xEE, so no failing check wrote anything.
        EXPECT_EQ (record.storage[40], 0xEE) << "nothing written before the buffer checks";

        // A bad flag: the header is cleared and filled, but the record is dead.
        auto* header = reinterpret_cast<FftRealSpec*> ((reinterpret_cast<std::uintptr_t> (record.buffer) + 31) & ~std::uintptr_t { 31 });
        for (int flag : { 0, 3, 16 })
        {
            // Each bad flag fills order and hint into the header but leaves kind 0 and postTable
            // null, so the record never becomes live.
            EXPECT_EQ (level->initTables (&spec, 11, flag, 5, record.buffer, init), kPrimErrFftFlag);
            EXPECT_EQ (header->kind, 0);
            EXPECT_EQ (header->order, 11);
            EXPECT_EQ (header->hint, 5);
            EXPECT_EQ (header->postTable, nullptr);
        }

        // Above order 10 the sine table needs the initialisation block; a record whose build
        // stopped there must not be live.
        EXPECT_EQ (level->initTables (&spec, 11, 8, 1, record.buffer, nullptr), kPrimErrNullPointer);
        EXPECT_EQ (header->kind, 0);
        EXPECT_EQ (header->order, 11);
        EXPECT_EQ (fftRealFreeSpec (header), kPrimErrWrongSpec);
        std::int32_t work = 0;
        EXPECT_EQ (fftRealGetWorkSize (header, &work), kPrimErrWrongSpec);
        std::vector<float> x (2048, 1.0f), y (2048, 7.0f);
        // The forward rejects the dead record before writing, so y keeps its 7.0f.
        EXPECT_EQ (level->forward (x.data(), y.data(), header, nullptr), kPrimErrWrongSpec);
        EXPECT_EQ (y[0], 7.0f);
        EXPECT_EQ (spec, kUntouched);

        // Order 10 and below never touch the initialisation block.
        CallerRecord small (*level, 10);
        // Order 10 succeeds with no initialisation block at all.
        ASSERT_EQ (level->initTables (&spec, 10, 8, 1, small.buffer, nullptr), kPrimOk);
        EXPECT_EQ (spec->kind, kFftSpecKind);
    }
}

TEST (FftRealSetup, CallerMemoryRecordIsReleasedOnceAndNeverFreed)
{
    for (const FftLevel* level : fftLevelsToRun())
    {
        SCOPED_TRACE (level->name);
        ScopedHeap heap;
        for (int order : { 3, 6, 7, 11 })
        {
            CallerRecord record (*level, order);
            const auto before = record.storage;
            FftRealSpec* spec = nullptr;
            // Builds in the caller's storage with flag 2 and a 32-byte-misaligned buffer, at
            // orders on both sides of the thresholds above.
            ASSERT_EQ (level->initTables (&spec, order, 2, 1, record.buffer, record.initStorage.data()), kPrimOk);
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (spec) % 32, 0u);
            // The record is placed at or after the buffer, never before it.
            EXPECT_GE (reinterpret_cast<unsigned char*> (spec), static_cast<unsigned char*> (record.buffer));
            EXPECT_EQ (spec->ownedByLibrary, 0);
            EXPECT_EQ (spec->kind, kFftSpecKind);

            // Nothing is written past the record's size.
            std::int32_t specBytes = 0, init = 0, work = 0;
            level->getSizes (order, 2, 1, &specBytes, &init, &work);
            // The end is buffer plus the reported size, measured from the start of storage; every
            // byte from there to the end of storage must still be 0xEE.
            const auto end = static_cast<std::size_t> (static_cast<unsigned char*> (record.buffer) - record.storage.data()) + static_cast<std::size_t> (specBytes);
            for (std::size_t i = end; i < record.storage.size(); ++i)
                ASSERT_EQ (record.storage[i], 0xEE) << "order " << order << " byte " << i;

            EXPECT_EQ (fftRealFreeSpec (spec), kPrimOk);
            // Release clears kind in the caller's memory, which makes a second release and a size
            // query fail with kPrimErrWrongSpec.
            EXPECT_EQ (spec->kind, 0);
            EXPECT_EQ (fftRealFreeSpec (spec), kPrimErrWrongSpec);
            std::int32_t workSize = 99;
            EXPECT_EQ (fftRealGetWorkSize (spec, &workSize), kPrimErrWrongSpec);
            // A failing query leaves its output at 99.
            EXPECT_EQ (workSize, 99);
        }
        // A caller-memory record never goes through the heap hooks, neither to allocate nor to
        // free.
        EXPECT_EQ (heap.heap.allocations, 0);
        EXPECT_EQ (heap.heap.releases, 0);
    }
}

TEST (FftRealSetup, AllocationFailureLeaksNothing)
{
    // Order 11 allocates the record and an initialisation block; order 8 only the record.
    struct Case
    {
        // failAt selects which allocation fails, 1 being the record and 2 the initialisation
        // block.
        int order, failAt;
    };
    for (const FftLevel* level : fftLevelsToRun())
    {
        SCOPED_TRACE (level->name);
        for (const Case tc : { Case { 11, 1 }, Case { 11, 2 }, Case { 8, 1 } })
        {
            ScopedHeap heap;
            heap.heap.failAt = tc.failAt;
            FftRealSpec* spec = kUntouched;
            EXPECT_EQ (level->initSpec (&spec, tc.order, 8, 1), kPrimErrNoMemory);
            EXPECT_EQ (spec, kUntouched);
            EXPECT_EQ (heap.heap.outstanding, 0);
            // Setup stops at the failed allocation, so the number of attempts equals failAt.
            EXPECT_EQ (heap.heap.allocations, tc.failAt);
        }

        ScopedHeap heap;
        FftRealSpec* spec = nullptr;
        ASSERT_EQ (level->initSpec (&spec, 10, 8, 1), kPrimOk);
        EXPECT_EQ (heap.heap.allocations, 1) << "order 10 reads the constant sine table";
        EXPECT_EQ (fftRealFreeSpec (spec), kPrimOk);

        heap.heap.sizes.clear();
        ASSERT_EQ (level->initSpec (&spec, 11, 8, 1), kPrimOk);
        ASSERT_EQ (heap.heap.sizes.size(), 2u);
        // The second block is the order-11 initialisation block of 2112 bytes, up32(2052) + 32.
        EXPECT_EQ (heap.heap.sizes[1], 2112);
        // Only the record stays allocated after setup, and releasing it brings outstanding back to
        // 0.
        EXPECT_EQ (heap.heap.outstanding, 1) << "the initialisation block is freed at once";
        EXPECT_EQ (fftRealFreeSpec (spec), kPrimOk);
        EXPECT_EQ (heap.heap.outstanding, 0);
    }
}
} // namespace
