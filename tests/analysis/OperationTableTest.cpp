/*
 * Checks the global table of numeric entry points that is filled for a chosen processor level:
 * which level gets installed for a given request and processor (real or presented through the fake
 * probe), the aligned allocator, and element-wise, statistical and packed-spectrum operations
 * compared with double-precision references and with the portable entries. Selecting a level
 * rewrites the shared table for the whole process, so each test that picks one ends by asking for
 * the best level again with -1. Fixtures derived from InstalledLevelTest run once per candidate
 * level through INSTANTIATE_FOR_EVERY_LEVEL, and liveOps takes a snapshot of the entries so one
 * case runs against a single level.
 */
#include "InstalledLevels.h"

#include "dsp/analysis/CtvrfCcf_If.h"
#include "dsp/analysis/TvrfOperationTable.h"
#include "dsp/primitives/CpuFeatures.h"
#include "primitives/FakeCpu.h"
#include "support/core/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using analysistest::InstalledLevelTest;
using testsupport::GuardedBuffer;

namespace
{
// Pi rounded to float; the spectrum expectations are built from it.
constexpr float kPi = 3.1415927f;

// TVRF_LEVEL_ENTRIES expands the snapshot macro once per entry, loading each atomic pointer into a
// plain TvrfLevelOps, so later calls all go to the one level read here.
TvrfLevelOps liveOps()
{
    TvrfLevelOps ops {};
#define TVRF_SNAPSHOT(type, name) ops.name = tvrfTable().name.load();
    TVRF_LEVEL_ENTRIES (TVRF_SNAPSHOT)
#undef TVRF_SNAPSHOT
    return ops;
}

// Counts entries whose function pointers differ between two snapshots; 0 means the same routine in
// every slot.
int entriesDifferingFrom (const TvrfLevelOps& a, const TvrfLevelOps& b)
{
    int differing = 0;
#define TVRF_COMPARE(type, name) differing += (a.name != b.name) ? 1 : 0;
    TVRF_LEVEL_ENTRIES (TVRF_COMPARE)
#undef TVRF_COMPARE
    return differing;
}

// Uniform floats in [lo, hi); the seed fixes the data, so a failure repeats on the next run.
std::vector<float> randomFloats (int n, float lo, float hi, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (lo, hi);
    std::vector<float> v (static_cast<std::size_t> (n));
    for (auto& x : v)
        x = dist (rng);
    return v;
}
} // namespace

// ---- Level selection ---------------------------------------------------------------------

TEST (ProcessorLevelSelection, ExplicitZeroInstallsPortableEntriesWhateverTheProcessor)
{
    // Asking for the best level first makes the explicit 0 an actual change away from it on a
    // processor with SIMD levels.
    tvrfSelectProcessorLevel (-1);
    tvrfSelectProcessorLevel (0);
    EXPECT_EQ (tvrfGetInstalledLevel(), tvrfLevelPortable);
    EXPECT_EQ (entriesDifferingFrom (liveOps(), tvrfPortableOps()), 0);
    tvrfSelectProcessorLevel (-1);
}

TEST (ProcessorLevelSelection, BestLevelTwiceChangesNothing)
{
    tvrfSelectProcessorLevel (-1);
    // On a second request for the best level, both the level and every entry must be the same as
    // after the first.
    const int level = tvrfGetInstalledLevel();
    const auto before = liveOps();
    tvrfSelectProcessorLevel (-1);
    EXPECT_EQ (tvrfGetInstalledLevel(), level);
    EXPECT_EQ (entriesDifferingFrom (liveOps(), before), 0);
    EXPECT_GE (level, tvrfLevelPortable);
}

TEST (ProcessorLevelSelection, InstalledLevelNeverExceedsTheRequestOrTheProcessor)
{
    const int features = tvrfDetectProcessor();
    for (int request : analysistest::kCandidateLevels)
    {
        tvrfSelectProcessorLevel (request);
        const int got = tvrfGetInstalledLevel();
        EXPECT_LE (got, request);
        // The feature bits each installed level depends on; the portable level needs none, so its
        // check passes at once.
        const int needed = got == tvrfLevelAVX     ? tvrfFeatureAVX
                           : got == tvrfLevelSSE42 ? tvrfFeatureSSE42
                           : got == tvrfLevelSSE3  ? tvrfFeatureSSE3
                           : got == tvrfLevelSSE2  ? tvrfFeatureSSE3  // its entry points use SSE3
                                                   : 0;
        // Every bit the installed level needs must be set in what the processor reports.
        EXPECT_EQ (features & needed, needed) << "level " << got;
    }
    tvrfSelectProcessorLevel (-1);
}

TEST (ProcessorLevelSelection, CrossCorrelationEntriesArePortableAtEveryLevel)
{
    for (int request : analysistest::kCandidateLevels)
    {
        tvrfSelectProcessorLevel (request);
        // At every requested level both cross-correlation entries are the CtvrfCcf_If functions
        // themselves.
        EXPECT_EQ (tvrfTable().createCcf.load(), &CtvrfCcf_If::create) << "request " << request;
        EXPECT_EQ (tvrfTable().destroyCcf.load(), &CtvrfCcf_If::destroy) << "request " << request;
    }
    tvrfSelectProcessorLevel (-1);
}

TEST (ProcessorLevelSelection, FeatureMaskMatchesTheBaselineOfThisBuild)
{
    const int features = tvrfDetectProcessor();
#if defined(__x86_64__)
    // Every x86-64 processor has SSE and SSE2.
    EXPECT_EQ (features & (tvrfFeatureSSE | tvrfFeatureSSE2), tvrfFeatureSSE | tvrfFeatureSSE2);
#endif
    // Only the five lowest bits may be set, so a full mask is at most 31, the value the
    // fake-processor cases below expect for an AVX processor.
    EXPECT_EQ (features & ~31, 0);
}

// Fills race with calls through the table: every call must still find a working entry and
// give the right answer.
TEST (ProcessorLevelSelection, ConcurrentFillsLeaveCallsCorrect)
{
    std::atomic<bool> stop { false };
    std::atomic<int> wrong { 0 };
    // Keeps adding 2 to 1 through the live table while the selectors rewrite it; any element other
    // than 3 counts as wrong.
    std::thread caller ([&] {
        std::vector<float> a (64, 1.0f), b (64, 2.0f);
        while (! stop.load())
        {
            std::fill (a.begin(), a.end(), 1.0f);
            tvrfAdd (a.data(), b.data(), 64);
            for (float v : a)
                if (v != 3.0f)
                    ++wrong;
        }
    });
    std::vector<std::thread> selectors;
    for (int t = 0; t < 3; ++t)
        selectors.emplace_back ([t] {
            for (int i = 0; i < 2000; ++i)
                tvrfSelectProcessorLevel ((i + t) % 2 == 0 ? 0 : -1);
        });
    for (auto& s : selectors)
        s.join();
    // Stop only after every selector has joined, so the caller overlaps all the fills.
    stop = true;
    caller.join();
    EXPECT_EQ (wrong.load(), 0);
    tvrfSelectProcessorLevel (-1);
}

// ---- Allocator ---------------------------------------------------------------------------

TEST (ToolkitAllocator, BlocksAreAlignedResizableAndRefuseBadRequests)
{
    // Alignments from 1 byte to a page; each block must come back on a multiple of its alignment.
    for (int alignment : { 1, 8, 16, 32, 64, 4096 })
    {
        void* p = tvrfAllocate (100, alignment);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % static_cast<std::uintptr_t> (alignment), 0u);
        auto* bytes = static_cast<unsigned char*> (p);
        for (int i = 0; i < 100; ++i)
            bytes[i] = static_cast<unsigned char> (i);

        // Growing to 1000 bytes at 32-byte alignment must keep the first 100 bytes written above.
        void* bigger = tvrfReallocate (p, 1000, 32);
        ASSERT_NE (bigger, nullptr);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (bigger) % 32u, 0u);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (static_cast<unsigned char*> (bigger)[i], i);

        // Shrinking to 10 bytes keeps the leading 10.
        void* smaller = tvrfReallocate (bigger, 10, alignment);
        ASSERT_NE (smaller, nullptr);
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ (static_cast<unsigned char*> (smaller)[i], i);
        tvrfFree (smaller);
    }
    // A zero or negative size, an alignment that is not a power of two, and a float count too
    // large all give null.
    EXPECT_EQ (tvrfAllocate (0, 8), nullptr);
    EXPECT_EQ (tvrfAllocate (-4, 8), nullptr);
    EXPECT_EQ (tvrfAllocate (16, 12), nullptr);
    EXPECT_EQ (tvrfAllocFloats (0), nullptr);
    EXPECT_EQ (tvrfAllocFloats (1 << 30), nullptr);  // 4 GiB does not fit the byte count
    tvrfFree (nullptr);

    float* block = tvrfAllocFloats (16);
    ASSERT_NE (block, nullptr);
    // Frees the block and sets the caller's pointer to null.
    tvrfFreeAndClear (&block);
    EXPECT_EQ (block, nullptr);
    tvrfFreeAndClear (&block);  // a null block is left alone
}

// ---- Element-wise operations at every level, against a double-precision reference ---------

namespace
{
// Floats with canaries around them, starting at a chosen offset from a 32-byte boundary.
struct GuardedFloats
{
    // The offset is 0 or one float from a 32-byte boundary, so each operation sees both an aligned
    // and a misaligned start.
    GuardedFloats (int n, std::size_t offset) : buffer (static_cast<std::size_t> (n), sizeof (float), offset) {}
    float* data() { return static_cast<float*> (buffer.data()); }
    float& operator[] (int i) { return data()[i]; }
    bool guardsIntact() const { return buffer.guardsIntact(); }
    GuardedBuffer buffer;
};

// run adapts each operation to one signature (d in and out, a and b as sources); reference gives
// the expected value of one element in double from the original d, a and b.
struct ElementCase
{
    const char* name;
    float lo, hi;           // input range of the operands
    double relTolerance;
    std::function<void (const TvrfLevelOps&, float* d, const float* a, const float* b, int n)> run;
    std::function<double (double d, double a, double b)> reference;
};

const std::vector<ElementCase>& elementCases()
{
    // Each range keeps inputs in the operation's domain: divisors from 0.5 up, sqrt from 0, and
    // thresholdLessLn from -1 so that some values fall below the 0.01 floor. addComplex works on
    // n/2 pairs, so odd lengths go through add and the reference stays the same; sin and cos call
    // sinCos in place on d, with the unused half sent to scratch storage.
    static const std::vector<ElementCase> cases = {
        { "add", -4, 4, 1e-7, [] (auto& o, float* d, const float* a, const float*, int n) { o.add (d, a, n); },
          [] (double d, double a, double) { return d + a; } },
        { "subtract", -4, 4, 1e-7, [] (auto& o, float* d, const float* a, const float*, int n) { o.subtract (d, a, n); },
          [] (double d, double a, double) { return d - a; } },
        { "multiply", -4, 4, 1e-7, [] (auto& o, float* d, const float* a, const float*, int n) { o.multiply (d, a, n); },
          [] (double d, double a, double) { return d * a; } },
        // The processor levels divide and take roots by refined estimates (within 3 and 6 ulp).
        { "divide", 0.5f, 4, 4e-7, [] (auto& o, float* d, const float* a, const float*, int n) { o.divide (d, a, n); },
          [] (double d, double a, double) { return d / a; } },
        { "maxElementwise", -4, 4, 0, [] (auto& o, float* d, const float* a, const float*, int n) { o.maxElementwise (d, a, n); },
          [] (double d, double a, double) { return std::max (d, a); } },
        { "addProduct", -4, 4, 1e-6, [] (auto& o, float* d, const float* a, const float* b, int n) { o.addProduct (d, a, b, n); },
          [] (double d, double a, double b) { return d + a * b; } },
        { "addComplex", -4, 4, 1e-7, [] (auto& o, float* d, const float* a, const float*, int n) { if (n % 2 == 0) o.addComplex (d, a, n / 2); else o.add (d, a, n); },
          [] (double d, double a, double) { return d + a; } },
        { "addConstant", -4, 4, 1e-7, [] (auto& o, float* d, const float*, const float*, int n) { o.addConstant (d, 0.75f, n); },
          [] (double d, double, double) { return d + 0.75; } },
        { "multiplyConstant", -4, 4, 1e-7, [] (auto& o, float* d, const float*, const float*, int n) { o.multiplyConstant (d, -1.5f, n); },
          [] (double d, double, double) { return d * -1.5; } },
        { "abs", -4, 4, 0, [] (auto& o, float* d, const float*, const float*, int n) { o.abs (d, n); },
          [] (double d, double, double) { return std::fabs (d); } },
        { "exp", -5, 5, 2e-6, [] (auto& o, float* d, const float*, const float*, int n) { o.exp (d, n); },
          [] (double d, double, double) { return std::exp (d); } },
        { "sqrt", 0, 10, 8e-7, [] (auto& o, float* d, const float*, const float*, int n) { o.sqrt (d, n); },
          [] (double d, double, double) { return std::sqrt (d); } },
        { "thresholdLess", -4, 4, 0, [] (auto& o, float* d, const float*, const float*, int n) { o.thresholdLess (d, 0.1f, -7.0f, n); },
          [] (double d, double, double) { return d < static_cast<double> (0.1f) ? -7.0 : d; } },
        { "thresholdGreater", -4, 4, 0, [] (auto& o, float* d, const float*, const float*, int n) { o.thresholdGreater (d, 0.2f, 9.0f, n); },
          [] (double d, double, double) { return d > static_cast<double> (0.2f) ? 9.0 : d; } },
        { "thresholdLessLn", -1, 3, 2e-6, [] (auto& o, float* d, const float*, const float*, int n) { o.thresholdLessLn (d, 0.01f, 0.01f, n); },
          [] (double d, double, double) { return std::log (d < static_cast<double> (0.01f) ? static_cast<double> (0.01f) : d); } },
        { "sin", -20, 20, 2e-6, [] (auto& o, float* d, const float*, const float*, int n) { std::vector<float> c (static_cast<std::size_t> (n)); o.sinCos (d, c.data(), d, n); },
          [] (double d, double, double) { return std::sin (d); } },
        { "cos", -20, 20, 2e-6, [] (auto& o, float* d, const float*, const float*, int n) { std::vector<float> s (static_cast<std::size_t> (n)); o.sinCos (s.data(), d, d, n); },
          [] (double d, double, double) { return std::cos (d); } },
    };
    return cases;
}

// Lengths around 4, 8, 16 and 32 elements reach both the full SIMD blocks and every remainder of 1
// to 3 elements, plus 100 and 257 for longer runs.
const int kLengths[] = { 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 257 };
} // namespace

class ElementwiseOps : public InstalledLevelTest
{
};

TEST_P (ElementwiseOps, MatchReferenceAndPortableForEveryLengthAndAlignment)
{
    // Snapshot of the fixture's level, taken once for every case.
    const auto ops = liveOps();
    // Increased for every array, so each case, length and offset gets its own data.
    unsigned seed = 1;
    for (const auto& c : elementCases())
    {
        for (int n : kLengths)
        {
            for (std::size_t offset : { std::size_t { 0 }, sizeof (float) })
            {
                const auto d0 = randomFloats (n, c.lo, c.hi, seed++);
                const auto a0 = randomFloats (n, c.lo, c.hi, seed++);
                const auto b0 = randomFloats (n, c.lo, c.hi, seed++);
                GuardedFloats d (n, offset), a (n, offset), b (n, offset);
                std::copy (d0.begin(), d0.end(), d.data());
                std::copy (a0.begin(), a0.end(), a.data());
                std::copy (b0.begin(), b0.end(), b.data());
                // The portable run works on plain vectors copied from the same inputs, so the two
                // results can be compared element by element.
                auto portable = d0;
                c.run (ops, d.data(), a.data(), b.data(), n);
                c.run (tvrfPortableOps(), portable.data(), a0.data(), b0.data(), n);

                ASSERT_TRUE (d.guardsIntact() && a.guardsIntact() && b.guardsIntact()) << c.name << " n=" << n;
                for (int i = 0; i < n; ++i)
                {
                    const double ref = c.reference (d0[i], a0[i], b0[i]);
                    // Relative above magnitude 1 and absolute below it: a reference of 0.2 with
                    // 1e-7 allows 1e-7, one of 3.0 allows 3e-7.
                    const double tol = c.relTolerance * std::max (1.0, std::fabs (ref));
                    ASSERT_NEAR (d[i], ref, tol) << c.name << " n=" << n << " i=" << i << " offset=" << offset;
                    // Twice the tolerance, since the level and the portable code may each miss the
                    // reference by tol in opposite directions.
                    ASSERT_NEAR (d[i], portable[i], 2 * tol) << c.name << " n=" << n << " i=" << i;
                    // Every operation only reads a; any write to it fails here.
                    ASSERT_EQ (a[i], a0[i]) << c.name << ": source changed";
                }
            }
        }
    }
}

TEST_P (ElementwiseOps, ReductionsMatchReference)
{
    for (int n : kLengths)
    {
        // x and y come from different seeds (n and n + 1000), so the dot product is not a sum of
        // squares.
        const auto x = randomFloats (n, -3.0f, 5.0f, static_cast<unsigned> (n));
        const auto y = randomFloats (n, -3.0f, 5.0f, static_cast<unsigned> (n + 1000));
        double sum = 0, sumAbs = 0, dot = 0, dotAbs = 0;
        for (int i = 0; i < n; ++i)
        {
            sum += x[i];
            sumAbs += std::fabs (x[i]);
            dot += static_cast<double> (x[i]) * y[i];
            dotAbs += std::fabs (static_cast<double> (x[i]) * y[i]);
        }
        const double m = sum / n;

        float got = 0;
        tvrfMean (x.data(), &got, n);
        // Tolerance scales with the mean magnitude of the inputs, so cancellation in a mean near
        // zero is not charged to the level.
        EXPECT_NEAR (got, m, 1e-6 * sumAbs / n + 1e-7) << "mean n=" << n;
        tvrfDotProduct (x.data(), y.data(), &got, n);
        EXPECT_NEAR (got, dot, 1e-6 * dotAbs + 1e-7) << "dot n=" << n;
        // The sample deviation divides by n - 1, so it is only compared from two elements up.
        if (n >= 2)
        {
            double ss = 0;
            for (float v : x)
                ss += (v - m) * (v - m);
            const double sd = std::sqrt (ss / (n - 1));
            tvrfStdDev (x.data(), &got, n);
            EXPECT_NEAR (got, sd, 1e-5 * sd) << "stddev n=" << n;
        }
    }

    // Known values: the sample deviation divides by n - 1.
    const float four[] = { 1, -1, 1, -1 };
    // For {1, -1, 1, -1}: mean 0, squared deviations sum to 4, divided by 3 gives a deviation of
    // sqrt(4/3) ≈ 1.155.
    float sd = 0, mean = 0;
    tvrfStdDev (four, &sd, 4);
    tvrfMean (four, &mean, 4);
    EXPECT_FLOAT_EQ (sd, std::sqrt (4.0f / 3.0f));
    EXPECT_EQ (mean, 0.0f);
}

TEST_P (ElementwiseOps, ExtremeIndexGivesTheFirstOfEqualExtremes)
{
    struct Case
    {
        std::vector<float> values;
        float max;
        int maxIndex;
        float min;
        int minIndex;
    };
    // Ties placed inside and across SIMD-width blocks: in the last case 17 zeros precede 9, 9, -9,
    // -9, so the maximum is found at 17 and the minimum at 19, the first of each pair.
    const Case cases[] = {
        { { 5 }, 5, 0, 5, 0 },
        { { 1, 3, 3, 0, 0 }, 3, 1, 0, 3 },
        { { 2, 2, 2, 2, 2, 2, 2, 2, 2 }, 2, 0, 2, 0 },
        { { -1, 4, -2, 4, -2, 0, 0, 0, 0, 0, 0, 4, -2 }, 4, 1, -2, 2 },
        { { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, -9, -9 }, 9, 17, -9, 19 },
    };
    for (const auto& c : cases)
    {
        const int n = static_cast<int> (c.values.size());
        float value = 0;
        // Starts at -1 so that an index never written cannot pass as 0.
        int index = -1;
        tvrfMaxIndex (c.values.data(), &value, &index, n);
        EXPECT_EQ (value, c.max);
        EXPECT_EQ (index, c.maxIndex) << "max over " << n;
        tvrfMinIndex (c.values.data(), &value, &index, n);
        EXPECT_EQ (value, c.min);
        EXPECT_EQ (index, c.minIndex) << "min over " << n;
    }
}

INSTANTIATE_FOR_EVERY_LEVEL (ElementwiseOps);

// The portable loops take the vector path only for disjoint arrays; overlapping ones are
// done element by element in index order, so a shifted in-place add accumulates.
TEST (PortableOps, OverlappingArraysAreProcessedInIndexOrder)
{
    std::vector<float> a (40, 1.0f);
    // Destination one element past the source: index order makes a[i + 1] = 1 + a[i], so a[0..3]
    // become 1, 2, 3, 4 and a[i] ends as i + 1.
    tvrfPortableOps().add (a.data() + 1, a.data(), 39);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ (a[static_cast<std::size_t> (i)], static_cast<float> (i + 1));

    std::vector<float> x (16, 2.0f);
    tvrfPortableOps().multiply (x.data(), x.data(), 16);  // the same array is fine too
    for (float v : x)
        ASSERT_EQ (v, 4.0f);
}

TEST (PortableOps, EmptyLengthsDoNothingExceptInTheStatistics)
{
    float v[4] = { 1, 2, 3, 4 };
    const auto& ops = tvrfPortableOps();
    // Zero-length calls, and a conjugate over two floats, which hold only DC and Nyquist, must
    // leave v unchanged.
    ops.zero (v, 0);
    ops.multiplyConstant (v, 0.0f, 0);
    ops.conjugateSpectrum (v, 2);
    EXPECT_EQ (v[0], 1.0f);
    EXPECT_EQ (v[3], 4.0f);
    float out = 7.0f;
    int index = 7;
    // An empty extreme search writes neither the value nor the index.
    ops.maxIndex (v, &out, &index, 0);
    EXPECT_EQ (out, 7.0f);
    EXPECT_EQ (index, 7);
    // A mean over zero elements is 0/0 and gives NaN; a deviation over one element divides by n -
    // 1 = 0 and also gives NaN.
    ops.mean (v, &out, 0);
    EXPECT_TRUE (std::isnan (out));
    ops.stdDev (v, &out, 1);
    EXPECT_TRUE (std::isnan (out));
}

// ---- Packed-spectrum operations at every level -------------------------------------------

class SpectrumOps : public InstalledLevelTest
{
};

TEST_P (SpectrumOps, MagnitudePutsBinOneInElementOneAndKeepsAnOutOfPlaceSource)
{
    // DC -3, Nyquist 100, bins (3,4), (0,-2), (-1,0)
    const std::vector<float> spectrum = { -3, 100, 3, 4, 0, -2, -1, 0 };
    // Packed layout is DC, Nyquist, then re/im pairs; four output positions are |−3| = 3, |3 + 4i|
    // = 5, |−2i| = 2 and |−1| = 1, with the Nyquist value of 100 not among them.
    const float expected[] = { 3, 5, 2, 1 };

    auto inPlace = spectrum;
    tvrfMagnitudeSpectrum (inPlace.data(), inPlace.data(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ (inPlace[static_cast<std::size_t> (k)], expected[k]) << "bin " << k;

    auto source = spectrum;
    std::vector<float> dst (4, -1.0f);
    tvrfMagnitudeSpectrum (dst.data(), source.data(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ (dst[static_cast<std::size_t> (k)], expected[k]);
    // The out-of-place call must not touch its source.
    EXPECT_EQ (source, spectrum);
}

TEST_P (SpectrumOps, PhaseHasPiAtDcAndAtan2ForTheBins)
{
    // DC 5 and Nyquist -7, then bins (0, -1), (-1, 0), (0, 0) and (1, 1), whose atan2 values are
    // -π/2, π, 0 and π/4; the test expects π at DC.
    const std::vector<float> spectrum = { 5, -7, 0, -1, -1, 0, 0, 0, 1, 1 };
    std::vector<float> dst (5, 9.0f);
    auto source = spectrum;
    tvrfPhaseSpectrum (dst.data(), source.data(), 5);
    EXPECT_FLOAT_EQ (dst[0], kPi);
    EXPECT_FLOAT_EQ (dst[1], -kPi / 2);
    EXPECT_FLOAT_EQ (dst[2], kPi);
    EXPECT_FLOAT_EQ (dst[3], 0.0f);
    EXPECT_FLOAT_EQ (dst[4], kPi / 4);
    EXPECT_EQ (source, spectrum);

    // The same call in place must give the out-of-place results.
    tvrfPhaseSpectrum (source.data(), source.data(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ (source[static_cast<std::size_t> (k)], dst[static_cast<std::size_t> (k)]) << "in place, bin " << k;
}

// With one position only DC is a result; in place, the Nyquist value next to it survives.
TEST_P (SpectrumOps, SinglePositionInPlaceKeepsTheNyquistValue)
{
    // One position covers only DC, so element 1 in the packed buffer holds Nyquist and is not
    // written.
    float mag[2] = { -3.0f, 42.0f };
    tvrfMagnitudeSpectrum (mag, mag, 1);
    EXPECT_EQ (mag[0], 3.0f);
    EXPECT_EQ (mag[1], 42.0f);

    float phase[2] = { -3.0f, 42.0f };
    tvrfPhaseSpectrum (phase, phase, 1);
    EXPECT_EQ (phase[0], kPi);
    EXPECT_EQ (phase[1], 42.0f);
}

TEST_P (SpectrumOps, WrapPhaseMovesByWholeTurns)
{
    struct Case
    {
        float in, out;
    };
    // Each input moves by a whole number of 2π turns into the range: 3π/2 gives -π/2, and 1000
    // loses 159 turns to land near 0.97.
    const Case cases[] = {
        { 3 * kPi / 2, -kPi / 2 }, { -3 * kPi / 2, kPi / 2 }, { 0.5f, 0.5f },  { -3.0f, -3.0f },
        { 7.0f, 7.0f - 6.2831855f }, { -20.0f, -20.0f + 3 * 6.2831855f }, { 0.0f, 0.0f },
        { 1000.0f, 1000.0f - 159 * 6.2831855f },
    };
    std::vector<float> in, out (std::size (cases));
    for (const auto& c : cases)
        in.push_back (c.in);
    tvrfWrapPhase (out.data(), in.data(), static_cast<int> (in.size()));
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR (out[i], cases[i].out, 2e-4) << "wrap " << cases[i].in;
    EXPECT_EQ (out[2], 0.5f);  // inside the range: unchanged, not rounded

    // Exactly at the ends the levels may land on either end.
    const float ends[] = { kPi, -kPi, 3 * kPi };
    float wrapped[3];
    tvrfWrapPhase (wrapped, ends, 3);
    for (float w : wrapped)
        EXPECT_NEAR (std::fabs (w), kPi, 1e-5);
}

TEST_P (SpectrumOps, ConjugateNegatesOnlyTheBinsImaginaryParts)
{
    std::vector<float> s = { 1, 2, 3, 4, 5, 6, 7, 8 };
    // Over eight floats, DC and Nyquist at 0 and 1 stay, and the imaginary parts at 3, 5 and 7 are
    // negated.
    tvrfConjugateSpectrum (s.data(), 8);
    EXPECT_EQ (s, (std::vector<float> { 1, 2, 3, -4, 5, -6, 7, -8 }));
}

TEST_P (SpectrumOps, PackThenUnpackIsTheIdentity)
{
    const int n = 16;
    const auto re = randomFloats (n / 2 + 1, -1, 1, 5);
    // For n = 16, re holds the 9 real parts from DC to Nyquist and im the 7 imaginary parts of
    // bins 1 to 7.
    const auto im = randomFloats (n / 2 - 1, -1, 1, 6);
    std::vector<float> packed (n), re2 (n / 2 + 1), im2 (n / 2 - 1);
    tvrfPackSpectrum (packed.data(), re.data(), im.data(), n);
    EXPECT_EQ (packed[0], re[0]);
    EXPECT_EQ (packed[1], re[n / 2]);
    // Bin 2 sits at positions 4 and 5, with its imaginary part at im[1] because im starts at bin
    // 1.
    EXPECT_EQ (packed[4], re[2]);
    EXPECT_EQ (packed[5], im[1]);
    tvrfUnpackSpectrum (re2.data(), im2.data(), packed.data(), n);
    EXPECT_EQ (re2, re);
    EXPECT_EQ (im2, im);
}

TEST_P (SpectrumOps, ProductsTreatDcAndNyquistAsRealAndTheBinsAsComplex)
{
    for (int n : { 4, 8, 64 })
    {
        const auto a = randomFloats (n, -2, 2, static_cast<unsigned> (n));
        const auto b = randomFloats (n, -2, 2, static_cast<unsigned> (n + 1));
        const auto acc0 = randomFloats (n, -2, 2, static_cast<unsigned> (n + 2));
        std::vector<double> product (static_cast<std::size_t> (n));
        // DC and Nyquist multiply as plain reals; every later pair is a complex product (ar·br −
        // ai·bi, ar·bi + ai·br).
        product[0] = static_cast<double> (a[0]) * b[0];
        product[1] = static_cast<double> (a[1]) * b[1];
        for (int k = 2; k < n; k += 2)
        {
            product[static_cast<std::size_t> (k)] = static_cast<double> (a[k]) * b[k] - static_cast<double> (a[k + 1]) * b[k + 1];
            product[static_cast<std::size_t> (k + 1)] = static_cast<double> (a[k]) * b[k + 1] + static_cast<double> (a[k + 1]) * b[k];
        }
        auto prod = a;
        // The count passed is n/2 positions, one per packed pair.
        tvrfMultiplySpectrum (prod.data(), b.data(), n / 2);
        auto acc = acc0;
        tvrfAddProductSpectrum (acc.data(), a.data(), b.data(), n / 2);
        for (std::size_t i = 0; i < static_cast<std::size_t> (n); ++i)
        {
            EXPECT_NEAR (prod[i], product[i], 1e-5) << "n=" << n << " i=" << i;
            EXPECT_NEAR (acc[i], acc0[i] + product[i], 1e-5) << "n=" << n << " i=" << i;
        }
    }
}

// The levels' own wrap-phase and spectrum multiply-add code rounds as the portable level does;
// only wrap results exactly at the ends of the range may lie a whole turn apart.
TEST_P (SpectrumOps, OwnSimdCodeMatchesThePortableLevelBitForBit)
{
    const auto& portable = tvrfPortableOps();
    for (int n : { 1, 7, 8, 9, 16, 33 })
    {
        auto x = randomFloats (n, -60.0f, 60.0f, static_cast<unsigned> (n));
        x[0] = kPi;  // the ends, and values whose quotient is a whole number of turns
        if (n > 2)
            x[2] = -kPi;
        if (n > 5)
            x[5] = 5 * kPi;
        std::vector<float> got (static_cast<std::size_t> (n)), want (static_cast<std::size_t> (n));
        tvrfWrapPhase (got.data(), x.data(), n);
        portable.wrapPhase (want.data(), x.data(), n);
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            // Results within 1e-5 of a range end may differ by a whole turn; everything else must
            // match the portable level exactly.
            if (std::fabs (std::fabs (want[i]) - kPi) < 1e-5f)
                EXPECT_NEAR (std::fabs (got[i]), kPi, 1e-5) << "wrap " << x[i];
            else
                EXPECT_EQ (got[i], want[i]) << "wrap " << x[i] << " n=" << n;
        }
    }

    for (int n : { 2, 4, 6, 34 })
    {
        // Arrays of 2n floats hold n packed positions; the products are added to random starting
        // values.
        const auto a = randomFloats (2 * n, -3, 3, static_cast<unsigned> (10 * n));
        const auto b = randomFloats (2 * n, -3, 3, static_cast<unsigned> (10 * n + 1));
        auto got = randomFloats (2 * n, -3, 3, static_cast<unsigned> (10 * n + 2));
        auto want = got;
        tvrfAddProductSpectrum (got.data(), a.data(), b.data(), n);
        portable.addProductSpectrum (want.data(), a.data(), b.data(), n);
        EXPECT_EQ (got, want) << "n=" << n;
    }

    // Conjugates compared as bits, signed zeros included, over lengths around the SIMD width.
    for (int n : { 2, 3, 4, 5, 6, 7, 8, 9, 10, 33, 34 })
    {
        auto got = randomFloats (n, -3, 3, static_cast<unsigned> (20 * n));
        // Every third element is a zero whose sign alternates, so a conjugate that flips signs by
        // arithmetic instead of by sign bit shows up in memcmp.
        for (int i = 0; i < n; i += 3)
            got[static_cast<std::size_t> (i)] = i % 2 == 0 ? 0.0f : -0.0f;
        auto want = got;
        tvrfConjugateSpectrum (got.data(), n);
        portable.conjugateSpectrum (want.data(), n);
        EXPECT_EQ (std::memcmp (got.data(), want.data(), sizeof (float) * got.size()), 0) << "conjugate n=" << n;
    }
}

// Processor-level entries hand back the primitives' statuses; the portable level reports none.
TEST_P (SpectrumOps, EntriesReportThePrimitivesWarnings)
{
    // At the portable level every case below must report 0.
    const bool portable = GetParam() == tvrfLevelPortable;
    struct Case
    {
        const char* name;
        std::function<int (float*)> run;
        int status;
    };
    const float zeros[4] = {};
    // The logarithm has no primitive at the SSE levels yet: its entry is the portable one there.
    const bool ownLn = tvrfTable().thresholdLessLn.load() != tvrfPortableOps().thresholdLessLn;
    // Each case expects its status code only at a level with its own routine; the "in range" case
    // expects 0 everywhere.
    const Case cases[] = {
        { "divide by zero", [&] (float* v) { return tvrfDivide (v, zeros, 4); }, 6 },
        { "sqrt of a negative", [] (float* v) { v[2] = -1.0f; return tvrfSqrt (v, 4); }, 3 },
        { "ln of a threshold zero", [] (float* v) { return tvrfThresholdLessLn (v, 2.5f, 0.0f, 4); }, ownLn ? 7 : 0 },
        { "ln of a threshold negative", [] (float* v) { return tvrfThresholdLessLn (v, 2.5f, -1.0f, 4); }, ownLn ? 8 : 0 },
        { "in range", [] (float* v) { return tvrfThresholdLessLn (v, 0.5f, 0.0f, 4); }, 0 },
    };
    for (const auto& c : cases)
    {
        float v[4] = { 1, 2, 3, 4 };
        EXPECT_EQ (c.run (v), portable ? 0 : c.status) << c.name;
    }
}

INSTANTIATE_FOR_EVERY_LEVEL (SpectrumOps);

// The feature mask and the installed level for processors presented through the primitives'
// probe seam: leaf 1 and XGETBV come from the fake.
TEST (ProcessorLevelSelection, LevelFollowsTheProcessorsFeatures)
{
    // CPUID leaf 1 bit positions: SSE, SSE2 in EDX; SSE3, SSSE3, SSE4.1, SSE4.2, OSXSAVE and AVX
    // in ECX.
    constexpr std::uint32_t sse = 1u << 25, sse2 = 1u << 26, sse3 = 1u << 0, ssse3 = 1u << 9, sse41 = 1u << 19,
                            sse42 = 1u << 20, osxsave = 1u << 27, avx = 1u << 28;
    struct Case
    {
        const char* what;
        std::uint32_t ecx, edx;
        int request, features, level;
    } cases[] = {
#ifndef CANTOREL_NO_AVX_LEVEL
        { "AVX", sse3 | ssse3 | sse41 | sse42 | osxsave | avx, sse | sse2, -1, 31, tvrfLevelAVX },
#else
        // The build without the AVX level gives an AVX processor its best SSE level.
        { "AVX", sse3 | ssse3 | sse41 | sse42 | osxsave | avx, sse | sse2, -1, 31, tvrfLevelSSE42 },
#endif
        { "SSE4.2", sse3 | ssse3 | sse41 | sse42, sse | sse2, -1, 15, tvrfLevelSSE42 },
        { "AVX without OS support", sse3 | ssse3 | sse41 | sse42 | avx, sse | sse2, -1, 15, tvrfLevelSSE42 },
        { "SSE4.1 only", sse3 | ssse3 | sse41, sse | sse2, -1, 7, tvrfLevelSSE3 },
        { "SSE3", sse3, sse | sse2, -1, 7, tvrfLevelSSE3 },
        { "SSE3, level 3 asked for", sse3, sse | sse2, 3, 7, tvrfLevelSSE2 },
        { "SSE2 alone", 0, sse | sse2, -1, 3, tvrfLevelPortable },
        { "SSE2 alone, level 3 asked for", 0, sse | sse2, 3, 3, tvrfLevelPortable },
        { "SSE4.2, level 4 asked for", sse3 | ssse3 | sse41 | sse42, sse | sse2, 4, 15, tvrfLevelSSE3 },
    };
    for (const Case& c : cases)
    {
        primtest::FakeCpu cpu;
        cpu.setVendor (0xD, true);
        cpu.set (1, 0, { 0x000206A7, 0, c.ecx, c.edx });
        {
            // The fake answers the probe only within this scope; the selection at level 0 after it
            // runs against the real processor.
            primtest::ScopedFakeCpu fake (cpu);
            EXPECT_EQ (tvrfDetectProcessor(), c.features) << c.what;
            tvrfSelectProcessorLevel (c.request);
            EXPECT_EQ (tvrfGetInstalledLevel(), c.level) << c.what;
        }
        // Installs the portable entries before the next case, so no case starts from the level of
        // the one before.
        tvrfSelectProcessorLevel (0);
    }
    tvrfSelectProcessorLevel (-1);
}

// Blocks of the SSE levels are 16-byte aligned.
TEST (ProcessorLevelSelection, SseLevelsAllocateSixteenByteAlignedBlocks)
{
    for (int level : { tvrfLevelSSE2, tvrfLevelSSE3, tvrfLevelSSE42 })
    {
        tvrfSelectProcessorLevel (level);
        // Skips levels this processor cannot install, since the request then falls back to a lower
        // level.
        if (tvrfGetInstalledLevel() != level)
            continue;
        for (int n : { 1, 3, 100, 1000 })
        {
            float* block = tvrfAllocFloats (n);
            ASSERT_NE (block, nullptr);
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block) % 16u, 0u) << "level " << level;
            tvrfFreeAndClear (&block);
        }
    }
    tvrfSelectProcessorLevel (-1);
}

// Under an emulator the run names the level the processor model must get.
TEST (ProcessorLevelSelection, BestLevelIsTheOneThisRunExpects)
{
    // Skipped unless the variable names a level; its value is read as a decimal level number.
    const char* expected = std::getenv ("CANTOREL_EXPECT_LEVEL");
    if (expected == nullptr || *expected == '\0')
        GTEST_SKIP() << "no level named";
    tvrfSelectProcessorLevel (-1);
    EXPECT_EQ (tvrfGetInstalledLevel(), std::atoi (expected)) << "features " << tvrfDetectProcessor();
}

TEST (ProcessorLevelSelection, AvxIsReportedExactlyWhenTheSystemSupportsIt)
{
    const int features = tvrfDetectProcessor();
    // The AVX bit must agree with cpuHasOsAvx in both directions.
    EXPECT_EQ ((features & tvrfFeatureAVX) != 0, cpuHasOsAvx() != 0);
    if ((features & tvrfFeatureAVX) != 0)
    {
        EXPECT_NE (features & tvrfFeatureSSE42, 0);  // no processor has AVX without SSE4.2
    }
}
