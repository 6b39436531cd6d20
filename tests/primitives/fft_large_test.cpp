// Real FFT of the AVX level at the large orders, the cases that fit the default run: the tiled
// bit reversal alone, orders 19 to 22 against FFTW in double precision (19 is the radix
// kernels' last order, 20 the large method's first), scaling, and the statuses.
#include "FftLargeOrderChecks.h"
#include "FftRealReference.h"

#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/FftLargeOrder_avx.h"
#include "dsp/primitives/avx/FftRealTransforms_avx.h"
#include "dsp/primitives/detail/FftMemoryTesting.h"
#include "support/core/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using namespace fftrealtest;
using testsupport::GuardedArray;

// Reverses only the low `bits` bits of j, and any higher bits are dropped. For example, j = 6
// (110) with bits = 4 gives 0110 → 0110 = 6, and j = 1 with bits = 3 gives 4.
std::size_t reverseBits (std::size_t j, int bits)
{
    std::size_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((j >> b) & 1u) << (bits - 1 - b);
    return r;
}

TEST (FftLargeOrder, BitReversalPhaseMapsEveryIndexToItsReversal)
{
    // m = 19 exchanges tiles pairwise (or reads them from the source); m = 23 copies first when
    // out of place. Value i carries its index exactly: (i >> 12, i & 4095).
    for (int m : { 19, 23 })
    {
        const std::size_t values = std::size_t { 1 } << m;
        // One permutation entry per 4096-value tile, plus room for the short list that follows the
        // tile entries.
        std::vector<std::int32_t> tables ((values >> 12) + 1100);
        fftBuildPermutationTables (m, 6, tables.data());
        FftRealSpec spec {};
        spec.bitReverseTable = tables.data();
        // Work area of 65536 bytes, shared by the out-of-place and in-place runs and freed at the
        // end of each m.
        float* work = static_cast<float*> (vecAlignedAlloc (65536));
        ASSERT_NE (work, nullptr);

        std::vector<float> x (2 * values);
        for (std::size_t i = 0; i < values; ++i)
        {
            // Each complex value i stores (i >> 12, i & 4095). Both parts stay below 2048 and 4096
            // for m up to 23, so floats hold them exactly and any misplaced value can be traced to
            // its index.
            x[2 * i] = static_cast<float> (i >> 12);
            x[2 * i + 1] = static_cast<float> (i & 4095);
        }
        // Returns the first index whose pair is not that of its bit reversal, or `values` when
        // every index matches, so a failure reports where the permutation first went wrong.
        const auto reversedAt = [&] (const float* got) {
            for (std::size_t i = 0; i < values; ++i)
            {
                const std::size_t r = reverseBits (i, m);
                if (got[2 * i] != static_cast<float> (r >> 12) || got[2 * i + 1] != static_cast<float> (r & 4095))
                    return i;
            }
            return values;
        };

        GuardedArray<float> dst (2 * values, 4);
        fftLargeBitReverse_avx (&spec, x.data(), dst.data(), m, work);
        EXPECT_EQ (reversedAt (dst.data()), values) << "out of place, m = " << m;
        EXPECT_TRUE (dst.guardsIntact());
        // The source must be untouched after the out-of-place move: value 5 still holds (0, 5).
        EXPECT_EQ (x[2 * 5], 0.0f);
        EXPECT_EQ (x[2 * 5 + 1], 5.0f);

        GuardedArray<float> data (2 * values, 8);
        std::copy (x.begin(), x.end(), data.data());
        // The same pointer for source and destination takes the in-place path.
        fftLargeBitReverse_avx (&spec, data.data(), data.data(), m, work);
        EXPECT_EQ (reversedAt (data.data()), values) << "in place, m = " << m;
        EXPECT_TRUE (data.guardsIntact());
        vecAlignedFree (work);
    }
}

TEST (FftLargeOrder, AgreeWithDoublePrecisionReferenceAcrossTheSwitch)
{
    // These orders span the change from the radix kernels to the large method, so both sides of
    // the switch meet the same reference.
    for (int order : { 19, 20, 21, 22 })
        checkAgainstReference (order);
}

TEST (FftLargeOrder, ScalingIsAppliedOnceAndRoundTripsReturnTheSignal)
{
    for (int order : { 20, 22 })
        checkScaling (order);
}

TEST (FftLargeOrder, StatusesAreThoseOfEveryOrder)
{
    const int order = 20;
    const std::size_t n = std::size_t { 1 } << order;
    const auto x = randomSignal (n, 4000);
    std::vector<float> dst (n, 7.0f), inPlace = x;

    // Null pointers and a released record in the caller's memory.
    std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    // Sizes for the record, the set-up memory and the work area, used to build a record in
    // caller-owned storage.
    ASSERT_EQ (fftRealGetSizes_avx (order, kFftNoScale, 1, &specBytes, &initBytes, &workBytes), kPrimOk);
    std::vector<unsigned char> memory (static_cast<std::size_t> (specBytes) + 32), init (static_cast<std::size_t> (initBytes) + 32);
    FftRealSpec* local = nullptr;
    ASSERT_EQ (fftRealInitTables_avx (&local, order, kFftNoScale, 1, memory.data(), init.data()), kPrimOk);
    for (Transform t : kTransforms)
    {
        // Each pointer argument in turn is null, while the record is still valid.
        EXPECT_EQ (t (nullptr, dst.data(), local, nullptr), kPrimErrNullPointer);
        EXPECT_EQ (t (x.data(), nullptr, local, nullptr), kPrimErrNullPointer);
        EXPECT_EQ (t (x.data(), dst.data(), nullptr, nullptr), kPrimErrNullPointer);
    }
    // After release, the same pointer must be refused as a wrong record, and dst must still hold
    // the 7s, so none of these calls wrote output.
    ASSERT_EQ (fftRealFreeSpec (local), kPrimOk);
    for (Transform t : kTransforms)
        EXPECT_EQ (t (x.data(), dst.data(), local, nullptr), kPrimErrWrongSpec);
    EXPECT_TRUE (sameBits (dst.data(), std::vector<float> (n, 7.0f).data(), n));

    // A work area that cannot be allocated: -9 before anything is written.
    auto spec = makeSpec (order, kFftScaleForward);
    FailingHeap heap;
    const FftMemoryHooks hooks { &FailingHeap::allocate, &FailingHeap::release, &heap };
    // From here on, every allocation goes through FailingHeap, so each transform's work-area
    // request fails with -9.
    fftSetMemoryHooksForTesting (&hooks);
    std::vector<PrimStatus> got;
    for (Transform t : kTransforms)
    {
        got.push_back (t (x.data(), dst.data(), spec.get(), nullptr));
        got.push_back (t (inPlace.data(), inPlace.data(), spec.get(), nullptr));
    }
    // The hooks are removed before any expectation, so the normal heap is back for all later code
    // whatever the results.
    fftSetMemoryHooksForTesting (nullptr);
    for (PrimStatus s : got)
        EXPECT_EQ (s, kPrimErrNoMemory);
    // The heap counts each request. Four requests in total pins how many of the calls asked for a
    // work area.
    EXPECT_EQ (heap.allocations, 4);
    // Neither the out-of-place destination nor the in-place buffer was changed by the failing
    // calls.
    EXPECT_TRUE (sameBits (dst.data(), std::vector<float> (n, 7.0f).data(), n));
    EXPECT_TRUE (sameBits (inPlace.data(), x.data(), n));
}
} // namespace
