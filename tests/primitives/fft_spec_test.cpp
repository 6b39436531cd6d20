// Real-FFT record: size query, set-up, release and the work-size query.
#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/detail/FftMemoryTesting.h"
#include "support/core/Ulp.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
std::int64_t up32 (std::int64_t x)
{
    return (x + 31) / 32 * 32;
}

// The sizes written out from the formulas, independently of the library's own arithmetic.
struct Sizes
{
    std::int64_t spec, init, work;
};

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

Sizes expectedSizes (int order)
{
    if (order <= 4)
        return { 168, 0, 0 };
    const std::int64_t n = std::int64_t { 1 } << order, m = n / 2;
    const std::int64_t t = order < 19 ? up32 (2 * n) : 8 * (n >> 12) + 8192;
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
    return { k + 2 * t + 192, order <= 10 ? 0 : up32 (n + 4) + 32, work > 0 ? work + 32 : 0 };
}

TEST (FftRealSizes, EveryOrderFollowsTheFormulasWhateverFlagAndHint)
{
    for (int order = 0; order <= 29; ++order)
    {
        const Sizes want = expectedSizes (order);
        for (int flag : { 1, 2, 4, 8 })
            for (int hint : { 0, 1, 7 })
            {
                std::int32_t spec = -1, init = -1, work = -1;
                ASSERT_EQ (fftRealGetSizes_avx (order, flag, hint, &spec, &init, &work), kPrimOk);
                EXPECT_EQ (spec, want.spec) << "order " << order;
                EXPECT_EQ (init, want.init) << "order " << order;
                EXPECT_EQ (work, want.work) << "order " << order;
            }
    }
}

TEST (FftRealSizes, SampleRows)
{
    struct Row
    {
        int order;
        std::int32_t spec, init, work;
    };
    const Row rows[] = { { 0, 168, 0, 0 },       { 4, 168, 0, 0 },         { 5, 320, 0, 0 },
                         { 7, 704, 0, 0 },       { 8, 2432, 0, 1056 },     { 10, 8960, 0, 4128 },
                         { 11, 17664, 2112, 8224 }, { 16, 557312, 65600, 262176 } };
    for (const auto& row : rows)
    {
        std::int32_t spec = 0, init = 0, work = 0;
        ASSERT_EQ (fftRealGetSizes_avx (row.order, 8, 1, &spec, &init, &work), kPrimOk);
        EXPECT_EQ (spec, row.spec) << row.order;
        EXPECT_EQ (init, row.init) << row.order;
        EXPECT_EQ (work, row.work) << row.order;
    }
}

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
    for (const auto& tc : cases)
    {
        EXPECT_EQ (fftRealGetSizes_avx (tc.order, tc.flag, 1, &a, tc.nullResult ? nullptr : &b, &c), tc.want)
            << "order " << tc.order << " flag " << tc.flag;
        if (tc.nullResult)
            for (int nulled : { 0, 2 })
            {
                std::int32_t* p[3] = { &a, &b, &c };
                p[nulled] = nullptr;
                EXPECT_EQ (fftRealGetSizes_avx (tc.order, tc.flag, 1, p[0], p[1], p[2]), tc.want);
            }
    }
}

// Counts blocks and fails the allocation with the given number (1-based, 0 = never).
struct CountingHeap
{
    int failAt = 0;
    int allocations = 0;
    int outstanding = 0;
    int releases = 0;

    static void* allocate (void* context, std::int32_t bytes)
    {
        auto& self = *static_cast<CountingHeap*> (context);
        if (++self.allocations == self.failAt)
            return nullptr;
        void* block = vecAlignedAlloc (bytes);
        if (block != nullptr)
            ++self.outstanding;
        return block;
    }

    static void release (void* context, void* block)
    {
        auto& self = *static_cast<CountingHeap*> (context);
        ++self.releases;
        if (block != nullptr)
            --self.outstanding;
        vecAlignedFree (block);
    }
};

struct ScopedHeap
{
    CountingHeap heap;
    FftMemoryHooks hooks { &CountingHeap::allocate, &CountingHeap::release, &heap };
    ScopedHeap() { fftSetMemoryHooksForTesting (&hooks); }
    ~ScopedHeap() { fftSetMemoryHooksForTesting (nullptr); }
};

FftRealSpec* const kUntouched = reinterpret_cast<FftRealSpec*> (std::uintptr_t { 0x1234 });

TEST (FftRealSetup, InitSpecStatusesAndRelease)
{
    FftRealSpec* spec = kUntouched;
    EXPECT_EQ (fftRealInitSpec_avx (nullptr, 5, 8, 1), kPrimErrNullPointer);
    EXPECT_EQ (fftRealInitSpec_avx (nullptr, -1, 3, 1), kPrimErrNullPointer);
    EXPECT_EQ (fftRealInitSpec_avx (&spec, -1, 8, 1), kPrimErrFftOrder);
    EXPECT_EQ (fftRealInitSpec_avx (&spec, 30, 8, 1), kPrimErrFftOrder);
    EXPECT_EQ (fftRealInitSpec_avx (&spec, 30, 3, 1), kPrimErrFftFlag);
    EXPECT_EQ (fftRealInitSpec_avx (&spec, 6, 0, 1), kPrimErrFftFlag);
    EXPECT_EQ (fftRealInitSpec_avx (&spec, 6, 3, 1), kPrimErrFftFlag);
    EXPECT_EQ (spec, kUntouched);

    for (int order : { 0, 4, 5, 7, 8, 11, 16 })
    {
        ASSERT_EQ (fftRealInitSpec_avx (&spec, order, 8, 3), kPrimOk);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (spec) % 32, 0u);
        EXPECT_EQ (spec->kind, kFftSpecKind);
        EXPECT_EQ (spec->order, order);
        EXPECT_EQ (spec->hint, 3);
        EXPECT_EQ (spec->ownedByLibrary, 1);
        EXPECT_EQ (spec->scale, 0.0f);
        EXPECT_EQ (spec->scaleForward + spec->scaleInverse, 0);

        std::int32_t sizes[3];
        fftRealGetSizes_avx (order, 8, 3, &sizes[0], &sizes[1], &sizes[2]);
        std::int32_t work = -1;
        EXPECT_EQ (fftRealGetWorkSize (spec, &work), kPrimOk);
        EXPECT_EQ (work, sizes[2]);
        EXPECT_EQ (work, order <= 7 ? 0 : spec->workBytes + 32);
        EXPECT_EQ (fftRealFreeSpec (spec), kPrimOk);
    }
    EXPECT_EQ (fftRealFreeSpec (nullptr), kPrimErrNullPointer);
    std::int32_t work = 0;
    EXPECT_EQ (fftRealGetWorkSize (nullptr, &work), kPrimErrNullPointer);
}

TEST (FftRealSetup, ScaleFlags)
{
    struct Case
    {
        int flag, forward, inverse;
    };
    for (const Case tc : { Case { 1, 1, 0 }, Case { 2, 0, 1 }, Case { 4, 1, 1 }, Case { 8, 0, 0 } })
        for (int order = 0; order <= 16; ++order)
        {
            FftRealSpec* spec = nullptr;
            ASSERT_EQ (fftRealInitSpec_avx (&spec, order, tc.flag, 1), kPrimOk);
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
                EXPECT_EQ (testsupport::bitsOf (spec->scale), testsupport::bitsOf (r * ((n * r) * r - 3.0f) * -0.5f));
                EXPECT_LE (testsupport::ulpError (spec->scale, 1.0 / std::sqrt (static_cast<double> (n))), 4.0)
                    << "order " << order;
            }
            else
            {
                EXPECT_EQ (spec->scale, 0.0f);
            }
            fftRealFreeSpec (spec);
        }

    FftRealSpec* spec = nullptr;
    ASSERT_EQ (fftRealInitSpec_avx (&spec, 10, 1, 1), kPrimOk);
    EXPECT_EQ (spec->scale, 0.0009765625f);
    fftRealFreeSpec (spec);
}

// A record in the caller's memory, at an address that is not a multiple of 32.
struct CallerRecord
{
    std::vector<unsigned char> storage;
    void* buffer;
    std::vector<unsigned char> initStorage;

    explicit CallerRecord (int order)
    {
        std::int32_t spec = 0, init = 0, work = 0;
        fftRealGetSizes_avx (order, 8, 1, &spec, &init, &work);
        storage.assign (static_cast<std::size_t> (spec) + 64, 0xEE);
        auto address = reinterpret_cast<std::uintptr_t> (storage.data());
        buffer = storage.data() + (32 - address % 32) % 32 + 3;
        initStorage.assign (static_cast<std::size_t> (init) + 1, 0);
    }
};

TEST (FftRealSetup, InitTablesCheckOrderAndDeadRecords)
{
    CallerRecord record (11);
    FftRealSpec* spec = kUntouched;
    void* init = record.initStorage.data();

    EXPECT_EQ (fftRealInitTables_avx (nullptr, 40, 3, 1, nullptr, nullptr), kPrimErrNullPointer);
    EXPECT_EQ (fftRealInitTables_avx (&spec, 30, 8, 1, nullptr, nullptr), kPrimErrFftOrder);
    EXPECT_EQ (fftRealInitTables_avx (&spec, -1, 3, 1, record.buffer, init), kPrimErrFftOrder);
    EXPECT_EQ (fftRealInitTables_avx (&spec, 11, 3, 1, nullptr, init), kPrimErrNullPointer);
    EXPECT_EQ (record.storage[40], 0xEE) << "nothing written before the buffer checks";

    // A bad flag: the header is cleared and filled, but the record is dead.
    auto* header = reinterpret_cast<FftRealSpec*> ((reinterpret_cast<std::uintptr_t> (record.buffer) + 31) & ~std::uintptr_t { 31 });
    for (int flag : { 0, 3, 16 })
    {
        EXPECT_EQ (fftRealInitTables_avx (&spec, 11, flag, 5, record.buffer, init), kPrimErrFftFlag);
        EXPECT_EQ (header->kind, 0);
        EXPECT_EQ (header->order, 11);
        EXPECT_EQ (header->hint, 5);
        EXPECT_EQ (header->postTable, nullptr);
    }

    // Above order 10 the sine table needs the initialisation buffer; a record whose build
    // stopped there must not be live.
    EXPECT_EQ (fftRealInitTables_avx (&spec, 11, 8, 1, record.buffer, nullptr), kPrimErrNullPointer);
    EXPECT_EQ (header->kind, 0);
    EXPECT_EQ (header->order, 11);
    EXPECT_EQ (fftRealFreeSpec (header), kPrimErrWrongSpec);
    std::int32_t work = 0;
    EXPECT_EQ (fftRealGetWorkSize (header, &work), kPrimErrWrongSpec);
    EXPECT_EQ (spec, kUntouched);

    // Order 10 and below never touch the initialisation buffer.
    CallerRecord small (10);
    ASSERT_EQ (fftRealInitTables_avx (&spec, 10, 8, 1, small.buffer, nullptr), kPrimOk);
    EXPECT_EQ (spec->kind, kFftSpecKind);
}

TEST (FftRealSetup, CallerMemoryRecordIsReleasedOnceAndNeverFreed)
{
    ScopedHeap heap;
    for (int order : { 3, 6, 11 })
    {
        CallerRecord record (order);
        FftRealSpec* spec = nullptr;
        ASSERT_EQ (fftRealInitTables_avx (&spec, order, 2, 1, record.buffer, record.initStorage.data()), kPrimOk);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (spec) % 32, 0u);
        EXPECT_GE (reinterpret_cast<unsigned char*> (spec), static_cast<unsigned char*> (record.buffer));
        EXPECT_EQ (spec->ownedByLibrary, 0);
        EXPECT_EQ (spec->kind, kFftSpecKind);

        EXPECT_EQ (fftRealFreeSpec (spec), kPrimOk);
        EXPECT_EQ (spec->kind, 0);
        EXPECT_EQ (fftRealFreeSpec (spec), kPrimErrWrongSpec);
        std::int32_t work = 99;
        EXPECT_EQ (fftRealGetWorkSize (spec, &work), kPrimErrWrongSpec);
        EXPECT_EQ (work, 99);
    }
    EXPECT_EQ (heap.heap.allocations, 0);
    EXPECT_EQ (heap.heap.releases, 0);
}

TEST (FftRealSetup, AllocationFailureLeaksNothing)
{
    // Order 11 allocates the record and an initialisation buffer; order 8 only the record.
    struct Case
    {
        int order, failAt;
    };
    for (const Case tc : { Case { 11, 1 }, Case { 11, 2 }, Case { 8, 1 } })
    {
        ScopedHeap heap;
        heap.heap.failAt = tc.failAt;
        FftRealSpec* spec = kUntouched;
        EXPECT_EQ (fftRealInitSpec_avx (&spec, tc.order, 8, 1), kPrimErrNoMemory);
        EXPECT_EQ (spec, kUntouched);
        EXPECT_EQ (heap.heap.outstanding, 0);
    }

    ScopedHeap heap;
    FftRealSpec* spec = nullptr;
    ASSERT_EQ (fftRealInitSpec_avx (&spec, 11, 8, 1), kPrimOk);
    EXPECT_EQ (heap.heap.allocations, 2);
    EXPECT_EQ (heap.heap.outstanding, 1) << "the initialisation buffer is freed at once";
    EXPECT_EQ (fftRealFreeSpec (spec), kPrimOk);
    EXPECT_EQ (heap.heap.outstanding, 0);
}
} // namespace
