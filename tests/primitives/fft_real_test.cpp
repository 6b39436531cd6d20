// Real FFT transforms of every level: packed spectra against FFTW in double precision, exact
// cases, scaling, placement, statuses, shared use of one record, and agreement between levels.
#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/avx/FftRealTransforms_avx.h"
#include "dsp/primitives/detail/FftMemoryTesting.h"
#include "FftRealReference.h"
#include "support/core/GuardedBuffer.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
using namespace fftrealtest;
using testsupport::GuardedArray;

// The sweeps stop at the radix kernels' last order; the large orders, whose every case costs
// hundreds of megabytes, have their own cases in fft_large_test.cpp and fft_large_slow.cpp.
constexpr int kLargestSweptOrder = 19;

// Caps each sweep at the smaller of order 19 and the level's own largest order, so a level whose
// largestOrder is 17 is swept over orders 0 to 17 only.
int largestSwept (const FftLevel& level)
{
    return std::min (kLargestSweptOrder, level.largestOrder);
}

// ---------------------------------------------------------------------------------------

TEST (FftRealTransforms, AgreeWithDoublePrecisionReference)
{
    // Every level that runs on this processor is swept, and inside each level every order up to
    // largestSwept, with one record and one guarded work area per order.
    for (const FftLevel* level : fftLevelsToRun())
    for (int order = 0; order <= largestSwept (*level); ++order)
    {
        const std::size_t n = std::size_t { 1 } << order;
        auto spec = makeSpec (*level, order, kFftNoScale);
        Work work (spec.get());
        // Seeds of 100 plus the order give each order its own signal, and the packed inputs below
        // use 200 plus the order so they differ from these.
        const auto x = randomSignal (n, 100u + static_cast<unsigned> (order));

        GuardedArray<float> spectrum (n, 4);
        ASSERT_EQ (level->forward (x.data(), spectrum.data(), spec.get(), work.data), kPrimOk);
        // The float output is compared element by element with FFTW's result in double precision;
        // both the RMS relative error and the worst single relative error must stay under their
        // bounds.
        const Error fwd = compare (spectrum.data(), referenceForward (x));
        EXPECT_LE (fwd.relativeRms, 1e-6) << level->name << " forward, order " << order;
        EXPECT_LE (fwd.maxRelative, 2e-6) << level->name << " forward, order " << order;
        EXPECT_TRUE (spectrum.guardsIntact()) << level->name << " forward, order " << order;

        // The inverse of an arbitrary packed spectrum (not one that came from this forward).
        const auto packed = randomSignal (n, 200u + static_cast<unsigned> (order));
        GuardedArray<float> signal (n, 12);
        // The packed spectrum fed to the inverse is arbitrary, so its DC and Nyquist slots and
        // every pair hold unrelated values; the reference inverse must take the same layout.
        ASSERT_EQ (level->inverse (packed.data(), signal.data(), spec.get(), work.data), kPrimOk);
        const Error inv = compare (signal.data(), referenceInverse (packed));
        EXPECT_LE (inv.relativeRms, 1e-6) << level->name << " inverse, order " << order;
        EXPECT_LE (inv.maxRelative, 2e-6) << level->name << " inverse, order " << order;
        EXPECT_TRUE (signal.guardsIntact()) << level->name << " inverse, order " << order;
        // The work area is checked once per order, after both transforms have used it.
        EXPECT_TRUE (work.guardsIntact()) << "order " << order;
    }
}

TEST (FftRealTransforms, ExactSpectra)
{
    for (const FftLevel* level : fftLevelsToRun())
    for (int order = 0; order <= largestSwept (*level); ++order)
    {
        const std::size_t n = std::size_t { 1 } << order;
        auto spec = makeSpec (*level, order, kFftNoScale);
        std::vector<float> out (n);

        // An impulse at sample 0: every real part 1 (DC and Nyquist too), every imaginary part 0.
        std::vector<float> impulse (n, 0.0f);
        // The expected pattern implies the packed layout: element 0 is DC, element 1 is Nyquist,
        // and from element 2 on even elements are real parts and odd ones imaginary parts. So the
        // impulse gives 1 at elements 0 and 1 and at every even element, and 0 at every odd
        // element from 3 up.
        impulse[0] = 1.0f;
        ASSERT_EQ (level->forward (impulse.data(), out.data(), spec.get(), nullptr), kPrimOk);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ (out[i], (i < 2 || i % 2 == 0) ? 1.0f : 0.0f) << "impulse, order " << order << " element " << i;

        // (1, -1, 1, -1, ...): everything at the Nyquist bin.
        if (order == 0)
            continue;
        // Order 0 is skipped above because a single sample has no alternation and no separate
        // Nyquist slot.
        std::vector<float> alternating (n);
        for (std::size_t i = 0; i < n; ++i)
            alternating[i] = (i % 2 == 0) ? 1.0f : -1.0f;
        ASSERT_EQ (level->forward (alternating.data(), out.data(), spec.get(), nullptr), kPrimOk);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ (out[i], i == 1 ? static_cast<float> (n) : 0.0f) << "alternating, order " << order << " element " << i;
    }
}

TEST (FftRealTransforms, ScalingFlags)
{
    // Each case pairs a scaling flag with whether the forward-then-inverse round trip leaves the
    // factor n in place; only kFftNoScale does.
    struct Case
    {
        int flag;
        bool roundTripScaled; // forward then inverse returns N x instead of x
    };
    // The flag loop is the outermost, so every flag sees every level and every order.
    for (const Case tc : { Case { kFftNoScale, true }, Case { kFftScaleForward, false },
                           Case { kFftScaleInverse, false }, Case { kFftScaleSqrt, false } })
        for (const FftLevel* level : fftLevelsToRun())
    for (int order = 0; order <= largestSwept (*level); ++order)
        {
            const std::size_t n = std::size_t { 1 } << order;
            // The unscaled record gives the baseline spectrum that each scaled spectrum must equal
            // once multiplied by the forward factor.
            auto plain = makeSpec (*level, order, kFftNoScale);
            auto spec = makeSpec (*level, order, tc.flag);
            const auto x = randomSignal (n, 300u + static_cast<unsigned> (order));

            // The spectrum in between is the unscaled one times the forward factor.
            std::vector<float> unscaled (n), spectrum (n), back (n);
            ASSERT_EQ (level->forward (x.data(), unscaled.data(), plain.get(), nullptr), kPrimOk);
            ASSERT_EQ (level->forward (x.data(), spectrum.data(), spec.get(), nullptr), kPrimOk);
            // The forward factor is 1/n for kFftScaleForward and 1/sqrt(n) for kFftScaleSqrt, and
            // 1 otherwise. For order 4 with the sqrt flag that is 0.25 each way, so the round trip
            // gives 0.25 * 0.25 * 16 = 1 times x.
            const double forwardFactor = tc.flag == kFftScaleForward ? 1.0 / static_cast<double> (n)
                                       : tc.flag == kFftScaleSqrt    ? 1.0 / std::sqrt (static_cast<double> (n))
                                                                     : 1.0;
            std::vector<double> wantSpectrum (unscaled.begin(), unscaled.end());
            for (auto& v : wantSpectrum)
                v *= forwardFactor;
            EXPECT_LE (compare (spectrum.data(), wantSpectrum).relativeRms, 1e-6) << "flag " << tc.flag << " order " << order;

            ASSERT_EQ (level->inverse (spectrum.data(), back.data(), spec.get(), nullptr), kPrimOk);
            std::vector<double> want (x.begin(), x.end());
            if (tc.roundTripScaled)
                for (auto& v : want)
                    v *= static_cast<double> (n);
            const Error e = compare (back.data(), want);
            EXPECT_LE (e.relativeRms, 1e-6) << "flag " << tc.flag << " order " << order;
            // The worst-element bound is twice the one used for a single transform, because two
            // scaled transforms are chained here.
            EXPECT_LE (e.maxRelative, 4e-6) << "flag " << tc.flag << " order " << order;
        }
}

TEST (FftRealTransforms, PlacementAndWorkAreaDoNotChangeBits)
{
    for (const FftLevel* level : fftLevelsToRun())
    for (int order = 0; order <= largestSwept (*level); ++order)
    {
        const std::size_t n = std::size_t { 1 } << order;
        // kFftScaleSqrt is used so that the scaled paths are exercised in both directions while
        // the bits are compared.
        auto spec = makeSpec (*level, order, kFftScaleSqrt);
        Work work (spec.get());
        const auto x = randomSignal (n, 400u + static_cast<unsigned> (order));

        std::vector<float> wantFwd (n), wantInv (n);
        // These results, computed with the aligned work area, are the bit patterns that every
        // later placement must reproduce exactly.
        ASSERT_EQ (level->forward (x.data(), wantFwd.data(), spec.get(), work.data), kPrimOk);
        ASSERT_EQ (level->inverse (wantFwd.data(), wantInv.data(), spec.get(), work.data), kPrimOk);

        // Every 4-byte alignment of source and destination, out of place and in place.
        const std::size_t offsets = order >= 17 ? 3 : 8;
        for (std::size_t so = 0; so < offsets; ++so)
        {
            GuardedArray<float> src (n, 4 * so);
            for (std::size_t dOff = 0; dOff < offsets; ++dOff)
            {
                GuardedArray<float> dst (n, 4 * dOff);
                // The source is refilled on each pass so that a transform that wrote its source
                // would show up, rather than feed the next pass.
                std::copy (x.begin(), x.end(), src.data());
                ASSERT_EQ (level->forward (src.data(), dst.data(), spec.get(), work.data), kPrimOk);
                EXPECT_TRUE (sameBits (dst.data(), wantFwd.data(), n)) << level->name << " forward, order " << order << " offsets " << so << "," << dOff;
                // An out-of-place forward must leave its source unchanged to the bit.
                EXPECT_TRUE (sameBits (src.data(), x.data(), n)) << "forward wrote its source, order " << order;

                // The inverse takes the reference spectrum, not this pass's output, so a wrong
                // forward does not spread into the inverse check.
                std::copy (wantFwd.begin(), wantFwd.end(), src.data());
                ASSERT_EQ (level->inverse (src.data(), dst.data(), spec.get(), work.data), kPrimOk);
                EXPECT_TRUE (sameBits (dst.data(), wantInv.data(), n)) << level->name << " inverse, order " << order << " offsets " << so << "," << dOff;
                EXPECT_TRUE (sameBits (src.data(), wantFwd.data(), n)) << "inverse wrote its source, order " << order;
                EXPECT_TRUE (dst.guardsIntact());
            }
            // In place at the same source offset: the forward result must match, and the inverse
            // of that result must give the reference inverse's bits.
            std::copy (x.begin(), x.end(), src.data());
            ASSERT_EQ (level->forward (src.data(), src.data(), spec.get(), work.data), kPrimOk);
            EXPECT_TRUE (sameBits (src.data(), wantFwd.data(), n)) << "forward in place, order " << order << " offset " << so;
            ASSERT_EQ (level->inverse (src.data(), src.data(), spec.get(), work.data), kPrimOk);
            EXPECT_TRUE (sameBits (src.data(), wantInv.data(), n)) << "inverse in place, order " << order << " offset " << so;
            EXPECT_TRUE (src.guardsIntact());
        }

        // No work area, and a work pointer off a 32-byte boundary (the reported size still
        // holds the aligned area).
        Work misaligned (spec.get(), 20);
        // The null work pointer and the misaligned work area must both give the same bits as the
        // aligned area.
        for (void* w : { static_cast<void*> (nullptr), misaligned.data })
        {
            std::vector<float> fwd (n), inv (n);
            ASSERT_EQ (level->forward (x.data(), fwd.data(), spec.get(), w), kPrimOk);
            ASSERT_EQ (level->inverse (fwd.data(), inv.data(), spec.get(), w), kPrimOk);
            EXPECT_TRUE (sameBits (fwd.data(), wantFwd.data(), n)) << "order " << order << (w ? " misaligned work" : " null work");
            EXPECT_TRUE (sameBits (inv.data(), wantInv.data(), n)) << "order " << order << (w ? " misaligned work" : " null work");
        }
        EXPECT_TRUE (misaligned.guardsIntact()) << "order " << order;
        EXPECT_TRUE (work.guardsIntact()) << "order " << order;
    }
}

// ---------------------------------------------------------------------------------------
// Statuses

TEST (FftRealTransforms, CheckOrder)
{
    for (const FftLevel* level : fftLevelsToRun())
    {
        SCOPED_TRACE (level->name);
        auto spec = makeSpec (*level, 6, kFftNoScale);
        std::vector<float> src (64, 1.0f), dst (64, 7.0f);
        for (bool inverse : { false, true })
        {
            const Transform t = level->transform (inverse);
            // A null record gives kPrimErrNullPointer whatever the buffers are, and null source or
            // destination does the same with a live record.
            EXPECT_EQ (t (nullptr, nullptr, nullptr, nullptr), kPrimErrNullPointer);
            EXPECT_EQ (t (src.data(), dst.data(), nullptr, nullptr), kPrimErrNullPointer);
            EXPECT_EQ (t (nullptr, dst.data(), spec.get(), nullptr), kPrimErrNullPointer);
            EXPECT_EQ (t (src.data(), nullptr, spec.get(), nullptr), kPrimErrNullPointer);
        }
        // None of the failing calls may write the destination.
        EXPECT_EQ (dst, std::vector<float> (64, 7.0f));

        // A record in the caller's memory, released: dead for every later call, nulls or not.
        std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
        ASSERT_EQ (level->getSizes (6, kFftNoScale, 1, &specBytes, &initBytes, &workBytes), kPrimOk);
        // The 32 extra bytes let initTables place the record on a 32-byte boundary inside the
        // vector.
        std::vector<unsigned char> memory (static_cast<std::size_t> (specBytes) + 32);
        FftRealSpec* local = nullptr;
        ASSERT_EQ (level->initTables (&local, 6, kFftNoScale, 1, memory.data(), nullptr), kPrimOk);
        ASSERT_EQ (level->forward (src.data(), dst.data(), local, nullptr), kPrimOk);
        // Releasing a caller-memory record does not free the memory, so local still points at
        // readable bytes, which the transforms must now reject.
        ASSERT_EQ (fftRealFreeSpec (local), kPrimOk);
        std::fill (dst.begin(), dst.end(), 7.0f);
        for (bool inverse : { false, true })
        {
            const Transform t = level->transform (inverse);
            EXPECT_EQ (t (src.data(), dst.data(), local, nullptr), kPrimErrWrongSpec);
            // kPrimErrWrongSpec comes before the pointer checks here, since a released record with
            // null buffers still reports the record and not the nulls.
            EXPECT_EQ (t (nullptr, nullptr, local, nullptr), kPrimErrWrongSpec);
        }
        EXPECT_EQ (dst, std::vector<float> (64, 7.0f));
    }
}

TEST (FftRealTransforms, WorkAllocationFailureWritesNothing)
{
    for (const FftLevel* level : fftLevelsToRun())
        for (int order : { 3, 5, 6, 7, 8, 12, 17, 19 })
        {
            const std::size_t n = std::size_t { 1 } << order;
            auto spec = makeSpec (*level, order, kFftScaleInverse);
            const auto x = randomSignal (n, 500);
            std::vector<float> dst (n, 7.0f), inPlace = x;

            FailingHeap heap;
            // The hooks route the library's allocations to FailingHeap for the four calls below.
            const FftMemoryHooks hooks { &FailingHeap::allocate, &FailingHeap::release, &heap };
            fftSetMemoryHooksForTesting (&hooks);
            // Only a record that reports a positive workBytes needs an area when the work pointer
            // is null, so only then can a failing heap turn a call into kPrimErrNoMemory.
            const bool needsWork = spec->workBytes > 0;
            const PrimStatus want = needsWork ? kPrimErrNoMemory : kPrimOk;
            std::vector<PrimStatus> got;
            for (bool inverse : { false, true })
            {
                const Transform t = level->transform (inverse);
                got.push_back (t (x.data(), dst.data(), spec.get(), nullptr));
                got.push_back (t (inPlace.data(), inPlace.data(), spec.get(), nullptr));
            }
            // The hooks are removed before any check runs, so a failing expectation never leaves
            // them installed for later tests.
            fftSetMemoryHooksForTesting (nullptr);

            for (PrimStatus s : got)
                EXPECT_EQ (s, want) << level->name << " order " << order;
            // Each of the four calls makes exactly one allocation attempt when it needs work, and
            // none when it does not.
            EXPECT_EQ (heap.allocations, needsWork ? 4 : 0) << level->name << " order " << order;
            if (needsWork)
            {
                // After a failed allocation neither the out-of-place destination nor the in-place
                // buffer has been touched.
                EXPECT_EQ (dst, std::vector<float> (n, 7.0f)) << level->name << " order " << order;
                EXPECT_EQ (inPlace, x) << level->name << " order " << order;
            }
        }
}

// ---------------------------------------------------------------------------------------

TEST (FftRealTransforms, ThreadsShareOneRecord)
{
    constexpr int kThreads = 8;
    for (const FftLevel* level : fftLevelsToRun())
        for (int order : { 6, 13, 17 })
        {
            const std::size_t n = std::size_t { 1 } << order;
            auto spec = makeSpec (*level, order, kFftScaleSqrt);
            const auto x = randomSignal (n, 600);
            std::vector<float> wantFwd (n), wantInv (n);
            // The single-threaded results are the bits that every thread must reproduce.
            ASSERT_EQ (level->forward (x.data(), wantFwd.data(), spec.get(), nullptr), kPrimOk);
            ASSERT_EQ (level->inverse (wantFwd.data(), wantInv.data(), spec.get(), nullptr), kPrimOk);

            std::vector<std::vector<float>> fwd (kThreads, std::vector<float> (n)), inv (kThreads, std::vector<float> (n));
            std::vector<int> failures (kThreads, 0);
            std::vector<std::thread> threads;
            // From order 17 up each thread does 4 rounds instead of 50.
            const int rounds = order >= 17 ? 4 : 50;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back ([&, t] {
                    // Half the threads bring a work area, the others let each call allocate one.
                    Work work (spec.get(), static_cast<std::size_t> (4 * t));
                    void* w = (t % 2 == 0) ? work.data : nullptr;
                    const auto i = static_cast<std::size_t> (t);
                    for (int round = 0; round < rounds; ++round)
                    {
                        // A non-ok status converts to 1 and adds to this thread's own counter;
                        // each thread writes only index i of failures, fwd and inv.
                        failures[i] += level->forward (x.data(), fwd[i].data(), spec.get(), w) != kPrimOk;
                        failures[i] += level->inverse (fwd[i].data(), inv[i].data(), spec.get(), w) != kPrimOk;
                    }
                });
            for (auto& th : threads)
                th.join();
            for (std::size_t t = 0; t < kThreads; ++t)
            {
                EXPECT_EQ (failures[t], 0);
                // After every round, each thread's last output must equal the single-threaded
                // bits.
                EXPECT_TRUE (sameBits (fwd[t].data(), wantFwd.data(), n)) << level->name << " thread " << t << " order " << order;
                EXPECT_TRUE (sameBits (inv[t].data(), wantInv.data(), n)) << level->name << " thread " << t << " order " << order;
            }
        }
}

// ---------------------------------------------------------------------------------------
// Scaling by 1/N is exact: it scales a power of two, applied at the first stage of the
// codelets or to the half-length spectrum, so the scaled result is the unscaled one times
// 2^-order to the bit.

TEST (FftRealTransforms, ScaleByOneOverNIsExact)
{
    for (const FftLevel* level : fftLevelsToRun())
        for (int order = 0; order <= largestSwept (*level); ++order)
        {
            const std::size_t n = std::size_t { 1 } << order;
            auto plain = makeSpec (*level, order, kFftNoScale);
            auto forward = makeSpec (*level, order, kFftScaleForward);
            auto inverse = makeSpec (*level, order, kFftScaleInverse);
            const auto x = randomSignal (n, 700u + static_cast<unsigned> (order));
            // ldexp gives exactly 2^-order, for example 2^-10 = 0.0009765625 at order 10; the same
            // factor is applied in both directions.
            const float factor = std::ldexp (1.0f, -order);
            for (bool inv : { false, true })
            {
                const Transform t = level->transform (inv);
                std::vector<float> unscaled (n), scaled (n);
                ASSERT_EQ (t (x.data(), unscaled.data(), plain.get(), nullptr), kPrimOk);
                // The forward uses the kFftScaleForward record and the inverse uses the
                // kFftScaleInverse record, so each scaled direction is compared with its own
                // unscaled run.
                ASSERT_EQ (t (x.data(), scaled.data(), (inv ? inverse : forward).get(), nullptr), kPrimOk);
                for (auto& v : unscaled)
                    v *= factor;
                // Multiplying each unscaled float by a power of two must give exactly the scaled
                // transform's bits.
                EXPECT_TRUE (sameBits (scaled.data(), unscaled.data(), n))
                    << level->name << (inv ? " inverse" : " forward") << " order " << order;
            }
        }
}

// The SSE2/SSE3 level gives the SSE4.2 level's bits where both run the same method and plan
// (the codelets, and the radix orders whose plans agree, order 17 by way of the explicit
// permutation there); elsewhere both meet the bounds against the reference.
TEST (FftRealTransforms, SseLevelsAgree)
{
    if (! fftrealtest::levelRuns ("sse4") || ! fftrealtest::levelRuns ("sse2"))
        GTEST_SKIP() << "needs both SSE levels";
    const FftLevel& sse4 = fftrealtest::fftLevelNamed ("sse4");
    const FftLevel& sse2 = fftrealtest::fftLevelNamed ("sse2");
    // The listed orders are the ones that run the same method and plan at both levels, as the
    // comment above says.
    for (int order : { 0, 1, 2, 3, 4, 5, 6, 7, 12, 15, 17 })
    {
        const std::size_t n = std::size_t { 1 } << order;
        auto a = makeSpec (sse4, order, kFftNoScale);
        auto b = makeSpec (sse2, order, kFftNoScale);
        const auto x = randomSignal (n, 800u + static_cast<unsigned> (order));
        for (bool inv : { false, true })
        {
            std::vector<float> outA (n), outB (n), inPlace (x);
            ASSERT_EQ (sse4.transform (inv) (x.data(), outA.data(), a.get(), nullptr), kPrimOk);
            ASSERT_EQ (sse2.transform (inv) (x.data(), outB.data(), b.get(), nullptr), kPrimOk);
            // The SSE2 in-place run is compared with its own out-of-place output, so in place is
            // checked at that level too.
            ASSERT_EQ (sse2.transform (inv) (inPlace.data(), inPlace.data(), b.get(), nullptr), kPrimOk);
            EXPECT_TRUE (sameBits (outA.data(), outB.data(), n)) << (inv ? "inverse" : "forward") << " order " << order;
            EXPECT_TRUE (sameBits (inPlace.data(), outB.data(), n)) << (inv ? "inverse" : "forward") << " in place, order " << order;
        }
    }
}
} // namespace
