// Complex FFT kernels on separate real and imaginary arrays at the three levels: against FFTW in
// double precision, and bit for bit against the interleaved kernels they share their passes with.
#include "dsp/primitives/avx/FftRadixKernels_avx.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/sse2/FftRadixKernels_sse2.h"
#include "dsp/primitives/sse2/FftRealSetup_sse2.h"
#include "dsp/primitives/sse2/FftSplitKernels_sse2.h"
#include "dsp/primitives/sse4/FftRadixKernels_sse4.h"
#include "dsp/primitives/sse4/FftRealSetup_sse4.h"
#include "dsp/primitives/sse4/FftSplitKernels_sse4.h"
#include "FftSplitChecks.h"
#include "support/core/GuardedBuffer.h"
#include "support/core/Ulp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace fftsplittest;
using testsupport::GuardedArray;

// One level's split kernels beside the interleaved kernels they must match.
struct SplitLevel
{
    // Label given to levelRuns to decide whether this level is tested on this machine, and put
    // into every scoped trace.
    const char* name;
    // This and the next builder are handed to OrderTables, which builds the sine and twiddle
    // tables for one order.
    SineBuilder buildSine;
    TwiddleBuilder buildTwiddles;
    // Called as (source re, source im, destination re, destination im, point count, twiddles,
    // reverse table, work); the tests also pass the same arrays as source and destination, so it
    // must work in place.
    void (*forward) (const float*, const float*, float*, float*, std::int32_t, const float*, const std::int32_t*, float*);
    void (*inverse) (const float*, const float*, float*, float*, std::int32_t, const float*, const std::int32_t*, float*);
    // Transforms re and im in place from an input the tests lay out in reverseBits order; it takes
    // no reverse table, and the SSE tests call it only from order 6 up.
    void (*forwardPermuted) (float*, float*, std::uint64_t, const float*, float*);
    void (*inversePermuted) (float*, float*, std::uint64_t, const float*, float*);
    // Same as the split kernel but on one array of re, im pairs of 2n floats.
    void (*interleavedForward) (const float*, float*, std::size_t, const float*, const std::int32_t*, float*);
    void (*interleavedInverse) (const float*, float*, std::size_t, const float*, const std::int32_t*, float*);
    // Works in place on the pairs; the last argument is passed as 1 everywhere here.
    void (*interleavedForwardPermuted) (float*, std::size_t, const float*, float*, std::int32_t);
    void (*interleavedInversePermuted) (float*, std::size_t, const float*, float*, std::int32_t);
    // Upper bound of the order loop in the large-order test.
    int largestM;            // of the split kernels
    // Above this order, the interleaved kernels are not called and no bit comparison is made.
    int largestInterleavedM; // of the interleaved ones
    // At this order the interleaved output is checked only against the reference bounds instead of
    // for equal bits.
    int differentPathM;      // an order where the interleaved kernel takes another path (0: none)
};

// sse4 has split and interleaved kernels up to order 17 with equal bits throughout; sse2 has split
// up to 18, interleaved only up to 16, and at order 4 the two sse2 kernels may differ in bits.
const SplitLevel kSplitLevels[] = {
    { "sse4", fftBuildSineTable_sse4, fftBuildRadixTwiddles_sse4, fftComplexRadixForwardSplit_sse4,
      fftComplexRadixInverseSplit_sse4, fftComplexRadixForwardSplitPermuted_sse4, fftComplexRadixInverseSplitPermuted_sse4,
      fftComplexRadixForward_sse4, fftComplexRadixInverse_sse4, fftComplexRadixForwardPermuted_sse4,
      fftComplexRadixInversePermuted_sse4, 17, 17, 0 },
    { "sse2", fftBuildSineTable_sse2, fftBuildRadixTwiddles_sse2, fftComplexRadixForwardSplit_sse2,
      fftComplexRadixInverseSplit_sse2, fftComplexRadixForwardSplitPermuted_sse2, fftComplexRadixInverseSplitPermuted_sse2,
      fftComplexRadixForward_sse2, fftComplexRadixInverse_sse2, fftComplexRadixForwardPermuted_sse2,
      fftComplexRadixInversePermuted_sse2, 18, 16, 4 },
};

// Keeps table order and returns pointers into the static table, so they stay valid for the whole
// test run.
std::vector<const SplitLevel*> splitLevelsToRun()
{
    std::vector<const SplitLevel*> run;
    for (const SplitLevel& l : kSplitLevels)
        if (levelRuns (l.name))
            run.push_back (&l);
    return run;
}

// Random values as two arrays, and the same values interleaved.
struct Signal
{
    std::vector<float> re, im, interleaved;
    // The imaginary seed is offset by 7777, so the real and imaginary arrays get different values
    // for the same seed.
    Signal (std::size_t n, unsigned seed) : re (randomSignal (n, seed)), im (randomSignal (n, seed + 7777))
    {
        interleaved = interleave (re.data(), im.data(), n);
    }
};

// Every check of one order of one SSE level: the DFT bounds in both directions and for the
// permuted kernels, the inverse of the forward, and the interleaved kernels' bits.
void checkSseOrder (const SplitLevel& level, int m)
{
    SCOPED_TRACE (std::string (level.name) + " m " + std::to_string (m));
    // n = 2^m, so m 3 gives 8 points and m 12 gives 4096.
    const std::size_t n = std::size_t { 1 } << m;
    const OrderTables t (level.buildSine, level.buildTwiddles, m);
    // The seed depends on m, so each order gets its own input.
    const Signal x (n, 40u + static_cast<unsigned> (m));
    // work holds 2n floats, the size the placement tests guard.
    Floats re (n), im (n), work (2 * n), interleaved (2 * n), back (n), backIm (n);
    for (bool inverse : { false, true })
    {
        SCOPED_TRACE (inverse ? "inverse" : "forward");
        (inverse ? level.inverse : level.forward) (x.re.data(), x.im.data(), re.data, im.data, static_cast<std::int32_t> (n),
                                                   t.twiddles.data, t.reverse(), work.data);
        const auto want = referenceDft (x.interleaved.data(), n, inverse);
        EXPECT_TRUE (splitWithinBounds (re.data, im.data, want));

        (inverse ? level.forward : level.inverse) (re.data, im.data, back.data, backIm.data, static_cast<std::int32_t> (n),
                                                   t.twiddles.data, t.reverse(), work.data);
        // The round trip is compared against the input passed through scaled with n.
        EXPECT_TRUE (splitWithinBounds (back.data, backIm.data, scaled (x.interleaved, n))) << "round trip";

        if (m <= level.largestInterleavedM)
        {
            (inverse ? level.interleavedInverse : level.interleavedForward) (x.interleaved.data(), interleaved.data, n,
                                                                             t.twiddles.data, t.reverse(), work.data);
            // Interleaves the split result into pairs so it can be compared bit for bit with all
            // 2n floats of the interleaved kernel.
            const auto got = interleave (re.data, im.data, n);
            if (m == level.differentPathM)
                EXPECT_TRUE (withinBounds (interleaved.data, want));
            else
                EXPECT_TRUE (sameBits (got.data(), interleaved.data, 2 * n)) << "differs from the interleaved kernel";
        }
        // The permuted kernels are not exercised below order 6.
        if (m < 6)
            continue;

        // The permuted kernels take their input already reordered: entry j holds the source entry
        // at reverseBits(j, m).
        std::vector<float> pre (n), pim (n);
        for (std::size_t j = 0; j < n; ++j)
        {
            pre[j] = x.re[reverseBits (j, m)];
            pim[j] = x.im[reverseBits (j, m)];
        }
        (inverse ? level.inversePermuted : level.forwardPermuted) (pre.data(), pim.data(), n, t.twiddles.data, work.data);
        EXPECT_TRUE (splitWithinBounds (pre.data(), pim.data(), want)) << "permuted";
        if (m <= level.largestInterleavedM)
        {
            // Captures the permuted split output before the loop below reuses the size of the same
            // kind of vector.
            const auto got = interleave (pre.data(), pim.data(), n);
            // interleave serves only to get a vector of 2n floats; the loop overwrites every entry
            // with the reordered input, so the interleaved permuted kernel starts from the same
            // data as the split one did.
            auto data = interleave (pre.data(), pim.data(), n);
            for (std::size_t j = 0; j < n; ++j)
            {
                data[2 * j] = x.re[reverseBits (j, m)];
                data[2 * j + 1] = x.im[reverseBits (j, m)];
            }
            (inverse ? level.interleavedInversePermuted : level.interleavedForwardPermuted) (data.data(), n, t.twiddles.data,
                                                                                             work.data, 1);
            // Both permuted kernels have to agree bit for bit, not just stay within the bounds.
            EXPECT_TRUE (sameBits (got.data(), data.data(), 2 * n)) << "differs from the interleaved permuted kernel";
        }
    }
}

// Up to 4096 points: the sizes the emulated processors run too.
TEST (FftSplitKernelsSse, SmallOrdersAgainstReferenceAndInterleavedKernels)
{
    // Orders 3 to 12 cover the permuted-kernel threshold at 6 and the sse2 different-path order 4.
    for (const SplitLevel* level : splitLevelsToRun())
        for (int m = 3; m <= 12; ++m)
            checkSseOrder (*level, m);
}

// Orders from 13 up to each level's largestM: 13 to 17 for sse4 and 13 to 18 for sse2, in a suite
// of its own.
TEST (FftSplitKernelsSseLarge, LargeOrdersAgainstReferenceAndInterleavedKernels)
{
    for (const SplitLevel* level : splitLevelsToRun())
        for (int m = 13; m <= level->largestM; ++m)
            checkSseOrder (*level, m);
}

// A unit impulse gives all ones in the real parts (or, imaginary, in the imaginary parts), and
// nothing in the other parts, in both directions and for the permuted kernels too.
template <typename Run>
void checkImpulses (int m, Run run)
{
    // Each call runs four cases: impulse in the real or the imaginary part, forward or inverse.
    const std::size_t n = std::size_t { 1 } << m;
    for (bool imaginary : { false, true })
        for (bool inverse : { false, true })
        {
            std::vector<float> re (n, 0.0f), im (n, 0.0f);
            (imaginary ? im : re)[0] = 1.0f;
            // run transforms re and im in place; the expected ones hold because a unit impulse at
            // index 0 has a flat spectrum in either direction.
            run (inverse, re.data(), im.data());
            for (std::size_t k = 0; k < n; ++k)
            {
                // Exact equality, not a tolerance; ASSERT_EQ leaves this helper at the first wrong
                // bin, and the caller then goes on to its next case.
                ASSERT_EQ (re[k], imaginary ? 0.0f : 1.0f) << "m " << m << " bin " << k << (inverse ? " inverse" : "");
                ASSERT_EQ (im[k], imaginary ? 1.0f : 0.0f) << "m " << m << " bin " << k << (inverse ? " inverse" : "");
            }
        }
}

TEST (FftSplitKernelsSse, ImpulsesGiveOnes)
{
    // The orders include some below and some above 6, so the impulses reach both the natural-only
    // path and the permuted kernels.
    for (const SplitLevel* level : splitLevelsToRun())
        for (int m : { 3, 4, 5, 6, 7, 10, 11, 12 })
        {
            SCOPED_TRACE (level->name);
            const std::size_t n = std::size_t { 1 } << m;
            const OrderTables t (level->buildSine, level->buildTwiddles, m);
            Floats work (2 * n);
            // Same arrays as source and destination, so this also exercises the in-place case.
            checkImpulses (m, [&] (bool inverse, float* re, float* im) {
                (inverse ? level->inverse : level->forward) (re, im, re, im, static_cast<std::int32_t> (n), t.twiddles.data,
                                                             t.reverse(), work.data);
            });
            // The impulse at index 0 is given to the permuted kernel unchanged.
            if (m >= 6)
                checkImpulses (m, [&] (bool inverse, float* re, float* im) {
                    (inverse ? level->inversePermuted : level->forwardPermuted) (re, im, n, t.twiddles.data, work.data);
                });
        }
}

// In place, or with every array 4 bytes off a 16-byte boundary, or with a work buffer full of
// NaN: the same bits, the source untouched, nothing written beyond the work buffer's 8n bytes.
TEST (FftSplitKernelsSse, PlacementGivesTheSameBits)
{
    for (const SplitLevel* level : splitLevelsToRun())
        for (int m : { 3, 4, 5, 6, 9, 12 })
            for (bool inverse : { false, true })
            {
                SCOPED_TRACE (std::string (level->name) + " m " + std::to_string (m));
                const std::size_t n = std::size_t { 1 } << m;
                const OrderTables t (level->buildSine, level->buildTwiddles, m);
                const Signal x (n, 900u + static_cast<unsigned> (m));
                auto natural = inverse ? level->inverse : level->forward;
                auto permuted = inverse ? level->inversePermuted : level->forwardPermuted;

                Floats re (n), im (n);
                // GuardedArray of 2n floats, that is 8n bytes, whose guards let guardsIntact
                // detect writes past either end.
                GuardedArray<float> work (2 * n);
                // The reference output is taken before the NaN fill, so matching it afterwards
                // shows that the kernel never uses work values it has not written itself.
                natural (x.re.data(), x.im.data(), re.data, im.data, static_cast<std::int32_t> (n), t.twiddles.data,
                         t.reverse(), work.data());
                for (std::size_t i = 0; i < 2 * n; ++i)
                    work[i] = std::numeric_limits<float>::quiet_NaN();
                // The second Floats argument differs between the four arrays (for offset 1: 1, 2,
                // 1 and 3), so sources and destinations are placed differently from each other.
                for (std::size_t offset : { 0, 1 })
                {
                    Floats sRe (n, offset), sIm (n, offset + 1), dRe (n, offset), dIm (n, 3 * offset);
                    std::memcpy (sRe.data, x.re.data(), n * sizeof (float));
                    std::memcpy (sIm.data, x.im.data(), n * sizeof (float));
                    natural (sRe.data, sIm.data, dRe.data, dIm.data, static_cast<std::int32_t> (n), t.twiddles.data,
                             t.reverse(), work.data());
                    EXPECT_TRUE (sameBits (dRe.data, re.data, n) && sameBits (dIm.data, im.data, n)) << "offset " << offset;
                    // Out of place, the source arrays must come back unchanged.
                    EXPECT_TRUE (sameBits (sRe.data, x.re.data(), n) && sameBits (sIm.data, x.im.data(), n)) << "source written";
                    // sRe and sIm still hold the input, as checked just above, so this in-place
                    // run starts from the same values as the reference.
                    natural (sRe.data, sIm.data, sRe.data, sIm.data, static_cast<std::int32_t> (n), t.twiddles.data,
                             t.reverse(), work.data());
                    EXPECT_TRUE (sameBits (sRe.data, re.data, n) && sameBits (sIm.data, im.data, n)) << "in place " << offset;
                }
                EXPECT_TRUE (work.guardsIntact());
                if (m < 6)
                    continue;

                // Reordered input for the permuted kernel, in default-placed arrays.
                Floats pRe (n), pIm (n);
                for (std::size_t j = 0; j < n; ++j)
                {
                    pRe.data[j] = x.re[reverseBits (j, m)];
                    pIm.data[j] = x.im[reverseBits (j, m)];
                }
                // Copies of the reordered input placed at offsets 1 and 2.
                Floats qRe (n, 1), qIm (n, 2);
                std::memcpy (qRe.data, pRe.data, n * sizeof (float));
                std::memcpy (qIm.data, pIm.data, n * sizeof (float));
                permuted (pRe.data, pIm.data, n, t.twiddles.data, work.data());
                permuted (qRe.data, qIm.data, n, t.twiddles.data, work.data());
                // The permuted output has to match the natural split kernel's output bit for bit,
                // not just the reference.
                EXPECT_TRUE (sameBits (pRe.data, re.data, n) && sameBits (pIm.data, im.data, n)) << "permuted";
                EXPECT_TRUE (sameBits (qRe.data, re.data, n) && sameBits (qIm.data, im.data, n)) << "permuted, unaligned";
                EXPECT_TRUE (work.guardsIntact());
            }
}

// ---------------------------------------------------------------------------------------
// AVX level

struct AvxRun
{
    // Held by reference, so an AvxRun must not outlive the OrderTables it was built from.
    const OrderTables& t;
    std::size_t n;

    // Selects the AVX natural split kernel by direction and passes n as int32_t, as the kernel's
    // signature requires.
    void natural (bool inverse, const float* sRe, const float* sIm, float* dRe, float* dIm, float* work) const
    {
        (inverse ? fftComplexRadixInverseSplit_avx : fftComplexRadixForwardSplit_avx) (
            sRe, sIm, dRe, dIm, static_cast<std::int32_t> (n), t.twiddles.data, t.reverse(), work);
    }
    // Selects the AVX permuted split kernel by direction; it takes n unconverted and no reverse
    // table.
    void permuted (bool inverse, float* re, float* im, float* work) const
    {
        (inverse ? fftComplexRadixInversePermutedSplit_avx : fftComplexRadixForwardPermutedSplit_avx) (re, im, n,
                                                                                                        t.twiddles.data, work);
    }
};

// Tables of order m built with the AVX sine and twiddle builders.
OrderTables avxTables (int m)
{
    return OrderTables (fftBuildSineTable_avx, fftBuildRadixTwiddles_avx, m);
}

TEST (FftSplitKernelsAvx, AgainstReferenceAndInterleavedKernels)
{
    if (! levelRuns ("avx"))
        GTEST_SKIP() << "no AVX here";
    // The AVX split kernels are tested from order 6 to 18 only; nothing below 64 points is called
    // here.
    for (int m = 6; m <= 18; ++m)
    {
        SCOPED_TRACE ("m " + std::to_string (m));
        const std::size_t n = std::size_t { 1 } << m;
        const OrderTables t = avxTables (m);
        const AvxRun run { t, n };
        const Signal x (n, 500u + static_cast<unsigned> (m));
        Floats re (n), im (n), work (2 * n), interleaved (2 * n), back (n), backIm (n);
        for (bool inverse : { false, true })
        {
            run.natural (inverse, x.re.data(), x.im.data(), re.data, im.data, work.data);
            const auto want = referenceDft (x.interleaved.data(), n, inverse);
            EXPECT_TRUE (splitWithinBounds (re.data, im.data, want));
            run.natural (! inverse, re.data, im.data, back.data, backIm.data, work.data);
            EXPECT_TRUE (splitWithinBounds (back.data, backIm.data, scaled (x.interleaved, n))) << "round trip";

            (inverse ? fftComplexRadixInverse_avx : fftComplexRadixForward_avx) (x.interleaved.data(), interleaved.data, n,
                                                                                 t.twiddles.data, t.reverse(), work.data);
            const auto got = interleave (re.data, im.data, n);
            EXPECT_TRUE (sameBits (got.data(), interleaved.data, 2 * n)) << (inverse ? "inverse" : "forward");
            // The AVX permuted kernels are tested only from order 12 up.
            if (m < 12)
                continue;

            std::vector<float> pre (n), pim (n);
            for (std::size_t j = 0; j < n; ++j)
            {
                pre[j] = x.re[reverseBits (j, m)];
                pim[j] = x.im[reverseBits (j, m)];
            }
            // Built before run.permuted overwrites pre and pim, so data holds the reordered input
            // as pairs.
            auto data = interleave (pre.data(), pim.data(), n);
            run.permuted (inverse, pre.data(), pim.data(), work.data);
            (inverse ? fftComplexRadixInversePermuted_avx : fftComplexRadixForwardPermuted_avx) (data.data(), n,
                                                                                                 t.twiddles.data, work.data, 1);
            const auto gotPermuted = interleave (pre.data(), pim.data(), n);
            EXPECT_TRUE (sameBits (gotPermuted.data(), data.data(), 2 * n)) << "permuted " << (inverse ? "inverse" : "forward");
            // The bit check comes first; this bound check then ties both permuted kernels to the
            // reference.
            EXPECT_TRUE (splitWithinBounds (pre.data(), pim.data(), want)) << "permuted";
        }
    }
}

// The permuted kernels read a prefix of a larger table of the same parity: 4096 points with the
// tables of orders 12 and 14 agree; 8192 points need order 13, order 14 does not serve.
TEST (FftSplitKernelsAvx, PermutedTablesOfTheSameParityServe)
{
    if (! levelRuns ("avx"))
        GTEST_SKIP() << "no AVX here";
    const OrderTables t12 = avxTables (12), t13 = avxTables (13), t14 = avxTables (14);
    // Reorders x by reverseBits for order m, runs the forward permuted kernel with table t, and
    // returns the result as pairs.
    auto transform = [] (int m, const OrderTables& t, const Signal& x) {
        const std::size_t n = std::size_t { 1 } << m;
        std::vector<float> re (n), im (n);
        for (std::size_t j = 0; j < n; ++j)
        {
            re[j] = x.re[reverseBits (j, m)];
            im[j] = x.im[reverseBits (j, m)];
        }
        Floats work (2 * n);
        fftComplexRadixForwardPermutedSplit_avx (re.data(), im.data(), n, t.twiddles.data, work.data);
        return interleave (re.data(), im.data(), n);
    };
    // The two signals have 4096 and 8192 points, the sizes of orders 12 and 13.
    const Signal x12 (4096, 12), x13 (8192, 13);
    const auto a = transform (12, t12, x12), b = transform (12, t14, x12);
    // Order 12 run with the order 14 table must give exactly the same bits as with its own table.
    EXPECT_TRUE (sameBits (a.data(), b.data(), a.size()));
    EXPECT_TRUE (withinBounds (a.data(), referenceDft (x12.interleaved.data(), 4096, false)));
    const auto want13 = referenceDft (x13.interleaved.data(), 8192, false);
    EXPECT_TRUE (withinBounds (transform (13, t13, x13).data(), want13));
    // Order 13 with the order 14 table must be clearly wrong: a relative RMS error above 1e-2
    // against the reference.
    EXPECT_GT (relativeRms (transform (13, t14, x13).data(), want13), 1e-2);
}

TEST (FftSplitKernelsAvx, ImpulsesGiveOnes)
{
    if (! levelRuns ("avx"))
        GTEST_SKIP() << "no AVX here";
    // Orders 12 and 13 are in the list so the permuted kernels are reached as well.
    for (int m : { 6, 7, 8, 11, 12, 13 })
    {
        const std::size_t n = std::size_t { 1 } << m;
        const OrderTables t = avxTables (m);
        const AvxRun run { t, n };
        Floats work (2 * n);
        // Natural kernel in place on the impulse arrays.
        checkImpulses (m, [&] (bool inverse, float* re, float* im) { run.natural (inverse, re, im, re, im, work.data); });
        if (m >= 12)
            checkImpulses (m, [&] (bool inverse, float* re, float* im) { run.permuted (inverse, re, im, work.data); });
    }
}

TEST (FftSplitKernelsAvx, PlacementGivesTheSameBitsAndKeepsToTheWorkBuffer)
{
    if (! levelRuns ("avx"))
        GTEST_SKIP() << "no AVX here";
    for (int m : { 6, 7, 8, 11, 12, 13 })
        for (bool inverse : { false, true })
        {
            SCOPED_TRACE ("m " + std::to_string (m));
            const std::size_t n = std::size_t { 1 } << m;
            const OrderTables t = avxTables (m);
            const AvxRun run { t, n };
            const Signal x (n, 1300u + static_cast<unsigned> (m));
            // plainWork is an ordinary buffer used for the reference results, so the guarded
            // buffer is not involved in computing them.
            Floats re (n), im (n), plainWork (2 * n);
            run.natural (inverse, x.re.data(), x.im.data(), re.data, im.data, plainWork.data);

            // Every element is set to NaN before any call that uses this buffer.
            GuardedArray<float> work (2 * n);
            for (std::size_t i = 0; i < 2 * n; ++i)
                work[i] = std::numeric_limits<float>::quiet_NaN();
            // All four arrays are at offset 1, whereas the SSE test mixes offsets.
            Floats sRe (n, 1), sIm (n, 1), dRe (n, 1), dIm (n, 1);
            std::memcpy (sRe.data, x.re.data(), n * sizeof (float));
            std::memcpy (sIm.data, x.im.data(), n * sizeof (float));
            run.natural (inverse, sRe.data, sIm.data, dRe.data, dIm.data, work.data());
            EXPECT_TRUE (sameBits (dRe.data, re.data, n) && sameBits (dIm.data, im.data, n)) << "4 bytes off";
            EXPECT_TRUE (sameBits (sRe.data, x.re.data(), n) && sameBits (sIm.data, x.im.data(), n)) << "source written";
            // Runs in place on the source, which still holds the input.
            run.natural (inverse, sRe.data, sIm.data, sRe.data, sIm.data, work.data());
            EXPECT_TRUE (sameBits (sRe.data, re.data, n) && sameBits (sIm.data, im.data, n)) << "in place";
            EXPECT_TRUE (work.guardsIntact());
            if (m < 12)
                continue;

            // p arrays at the default placement and q arrays at offset 1 get the same reordered
            // input.
            Floats pRe (n), pIm (n), qRe (n, 1), qIm (n, 1);
            for (std::size_t j = 0; j < n; ++j)
            {
                pRe.data[j] = qRe.data[j] = x.re[reverseBits (j, m)];
                pIm.data[j] = qIm.data[j] = x.im[reverseBits (j, m)];
            }
            // Reference permuted run with the plain buffer; the guarded buffer is then refilled
            // with NaN because the natural runs above have written into it.
            run.permuted (inverse, pRe.data, pIm.data, plainWork.data);
            for (std::size_t i = 0; i < 2 * n; ++i)
                work[i] = std::numeric_limits<float>::quiet_NaN();
            run.permuted (inverse, qRe.data, qIm.data, work.data());
            // Both permuted results must equal the natural output bit for bit.
            EXPECT_TRUE (sameBits (pRe.data, re.data, n) && sameBits (pIm.data, im.data, n)) << "permuted";
            EXPECT_TRUE (sameBits (qRe.data, re.data, n) && sameBits (qIm.data, im.data, n)) << "permuted, 4 bytes off";
            // The permuted kernel must also stay within the 2n floats of the work buffer.
            EXPECT_TRUE (work.guardsIntact());
        }
}

} // namespace
