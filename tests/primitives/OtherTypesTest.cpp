// Logarithms and complex magnitudes of other element types at every level this run covers:
// one harness over lengths and offsets with guard bands, the fixed cases, accuracy against an
// extended-precision reference, and agreement between the levels.
#include "primitives/OtherTypesLevels.h"
#include "support/core/GuardedBuffer.h"
#include "support/core/Ulp.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <immintrin.h>
#include <random>
#include <type_traits>

namespace
{
using namespace primtest;
using testsupport::GuardedArray;

// Bit views of doubles and floats let expected results be written as exact patterns, NaN signs and
// payloads included.
std::uint64_t dbits (double d)
{
    std::uint64_t u;
    std::memcpy (&u, &d, sizeof u);
    return u;
}
double dOf (std::uint64_t u)
{
    double d;
    std::memcpy (&d, &u, sizeof d);
    return d;
}
std::uint32_t fbits (float f)
{
    std::uint32_t u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}

// A 16-byte aligned scratch area of exactly the given size, guarded after it.
struct Scratch
{
    // A zero size still gets one element, so the area and its guard exist even when a kernel needs
    // no scratch.
    explicit Scratch (std::size_t bytes) : area (bytes == 0 ? 1 : bytes, 0) {}
    void* data() { return area.data(); }
    bool intact() const { return area.guardsIntact(); }
    GuardedArray<unsigned char> area;
};

// ---- one harness: every kernel, lengths 1 to 70, offsets within 16 bytes --------------------

// Runs `call` for every length and offset pair; `check` sees the results of element i and must
// match what the kernel gives that element alone (within `slack` units for the single-precision
// methods, whose grouped path rounds s differently).
template <typename In, typename Out, typename Call>
void runHarness (const char* what, const std::vector<In>& pool, Call call, std::int64_t slack, std::size_t scratchPerElement,
                 std::size_t scratchFixed)
{
    SCOPED_TRACE (what);
    // Each n gets source offsets 0, 4, 8 and 12 bytes. The destination offsets are 0, the source's
    // own, and 8 + sizeof(Out) mod 4, which gives 10 for int16 output and 8 for float or double,
    // so outputs also land off their natural alignment.
    for (std::size_t n = 1; n <= 70; ++n)
        for (std::size_t srcOff = 0; srcOff < 16; srcOff += 4)
            for (std::size_t dstOff : { std::size_t (0), srcOff, std::size_t (8 + sizeof (Out) % 4) })
            {
                GuardedArray<In> src (n, srcOff);
                GuardedArray<Out> dst (n, dstOff);
                // Elements go through memcpy: the offsets need not suit the type's alignment.
                for (std::size_t i = 0; i < n; ++i)
                    std::memcpy (src.data() + i, &pool[(i * 7 + n) % pool.size()], sizeof (In));
                // Scratch is exactly the fixed plus per-element size, so a kernel using more trips
                // the guard.
                Scratch scratch (scratchFixed + scratchPerElement * n);
                call (src.data(), dst.data(), static_cast<std::int64_t> (n), scratch.data());
                ASSERT_TRUE (dst.guardsIntact()) << "n " << n << " offsets " << srcOff << "/" << dstOff;
                ASSERT_TRUE (scratch.intact()) << "n " << n;
                for (std::size_t i = 0; i < n; ++i)
                {
                    Out alone, got;
                    In x;
                    std::memcpy (&x, src.data() + i, sizeof x);
                    std::memcpy (&got, dst.data() + i, sizeof got);
                    Scratch s1 (scratchFixed + scratchPerElement);
                    // The reference for element i is the same kernel on that element alone. The
                    // harness therefore checks that grouping, length and offsets leave results
                    // unchanged; accuracy is tested elsewhere.
                    call (&x, &alone, 1, s1.data());
                    // With no slack the bytes must match exactly, NaNs included. Otherwise floats
                    // may differ by slack ulps and integers by slack units.
                    if (slack == 0)
                        ASSERT_EQ (0, std::memcmp (&alone, &got, sizeof (Out))) << "n " << n << " i " << i;
                    else if constexpr (std::is_floating_point_v<Out>)
                        ASSERT_LE (testsupport::ulpDistance (alone, got), static_cast<std::uint64_t> (slack)) << "n " << n << " i " << i;
                    else
                        ASSERT_LE (std::abs (static_cast<std::int64_t> (alone) - got), slack) << "n " << n << " i " << i;
                }
            }
}

std::vector<std::int32_t> intPool()
{
    // The pool mixes 0 and -5, which the logarithms reject, with 1, powers of two and the int32
    // maximum.
    return { 1, 2, 3, 10, 1000, 12345, 32767, 65536, 2147483647, 7, 0, 99, 5, 1 << 20, -5, 31, 4096, 777 };
}

TEST (OtherTypes, HarnessLogarithms)
{
    const std::vector<float> floats { 1.0f, 2.0f, 0.5f, 3.0e-3f, 7.0e5f, 1.0e-40f, 0.0f, -1.0f, 1.0e30f, 0.9999f, 123.0f };
    const std::vector<double> doubles { 1.0, 2.0, 0.1, 1e300, 1e-300, 0x1p-1030, 0.0, -2.0, 3.0, 0.999999, 12345.678 };
    const auto ints = intPool();
    std::vector<std::int16_t> shorts;
    // Values above 32767 are clamped to it; negatives stay, so the 16-bit runs also meet invalid
    // inputs.
    for (std::int32_t v : ints)
        shorts.push_back (static_cast<std::int16_t> (v > 32767 ? 32767 : v));
    for (const OtherTypesLevel* L : otherTypesLevelsToRun())
    {
        SCOPED_TRACE (L->name);
        const float m = 1000.0f;
        // Only rows with a float out-of-place logarithm (the SSE ones) run it.
        if (L->lnFloat != nullptr)
            runHarness<float, float> ("float", floats, [L] (const float* s, float* d, std::int64_t n, void* w) { L->lnFloat (s, d, n, w); },
                                      1, 4, 0);
        runHarness<double, double> ("double", doubles, [L] (const double* s, double* d, std::int64_t n, void*) { L->lnDouble (s, d, n); },
                                    0, 0, 0);
        runHarness<double, float> ("double to float", doubles,
                                   [L] (const double* s, float* d, std::int64_t n, void*) { L->lnDoubleToFloat (s, d, n); }, 0, 0, 0);
        // The int32 logarithms get 32 fixed bytes of scratch plus 4 per element; the in-place
        // forms get 8 per element.
        runHarness<std::int32_t, std::int32_t> (
            "int32", ints, [L, m] (const std::int32_t* s, std::int32_t* d, std::int64_t n, void* w) { L->lnInt32 (s, d, n, &m, w); }, 1, 4, 32);
        runHarness<std::int32_t, std::int32_t> ("int32 in place", ints,
                                                [L, m] (const std::int32_t* s, std::int32_t* d, std::int64_t n, void* w) {
                                                    // The in-place lambda first copies the source into
                                                    // the guarded dst, so the kernel rewrites the array
                                                    // whose guards are checked.
                                                    std::memcpy (d, s, sizeof (std::int32_t) * static_cast<std::size_t> (n));
                                                    L->lnInt32InPlace (d, n, &m, w);
                                                },
                                                1, 8, 32);
        runHarness<std::int32_t, std::int16_t> (
            "int32 to int16", ints, [L] (const std::int32_t* s, std::int16_t* d, std::int64_t n, void* w) { L->lnInt32ToInt16 (s, d, n, -10, w); },
            1, 4, 32);
        runHarness<std::int16_t, std::int16_t> (
            "int16", shorts, [L] (const std::int16_t* s, std::int16_t* d, std::int64_t n, void* w) { L->lnInt16 (s, d, n, -10, w); }, 1, 4, 32);
        runHarness<std::int16_t, std::int16_t> ("int16 in place", shorts,
                                                [L] (const std::int16_t* s, std::int16_t* d, std::int64_t n, void* w) {
                                                    std::memcpy (d, s, sizeof (std::int16_t) * static_cast<std::size_t> (n));
                                                    L->lnInt16InPlace (d, n, -10, w);
                                                },
                                                1, 8, 32);
    }
}

// The pair structs mirror an interleaved real, imaginary layout, so one harness element carries
// one complex value.
struct Pair16
{
    std::int16_t re, im;
};
struct PairD
{
    double re, im;
};
struct PairF
{
    float re, im;
};
struct Pair32
{
    std::int32_t re, im;
};

TEST (OtherTypes, HarnessMagnitudes)
{
    const std::vector<Pair16> p16 { { 3, 4 }, { -32768, -32768 }, { 0, 0 }, { 1, 2 }, { 32767, -5 }, { -7, 24 }, { 100, 100 } };
    const std::vector<PairD> pd { { 3, 4 }, { 1e200, 1e200 }, { 1e-200, 0 }, { 0, 0 }, { -5, 12 }, { 0.1, 0.2 } };
    const std::vector<PairF> pf { { 3, 4 }, { 1e30f, 1e30f }, { 1e-25f, 1e-25f }, { 0, 0 }, { -5, 12 }, { 0.1f, 0.2f } };
    const std::vector<Pair32> p32 { { 3, 4 }, { 2147483647, 2147483647 }, { 0, 0 }, { -5, 12 }, { 100000, -3 } };
    for (const OtherTypesLevel* L : otherTypesLevelsToRun())
    {
        SCOPED_TRACE (L->name);
        // Scale factors -3, 0, 1 and 16 cover a left shift, none, a halving and the edge where
        // magnitudes shrink to 0 or 1.
        for (int s : { -3, 0, 1, 16 })
        {
            runHarness<Pair16, std::int16_t> ("int16 scaled", p16,
                                              [L, s] (const Pair16* a, std::int16_t* d, std::int64_t n, void*) {
                                                  L->magInt16Scaled (reinterpret_cast<const std::int16_t*> (a), d, static_cast<std::int32_t> (n), s);
                                              },
                                              0, 0, 0);
            runHarness<Pair16, std::int16_t> ("split int16 scaled", p16,
                                              [L, s] (const Pair16* a, std::int16_t* d, std::int64_t n, void*) {
                                                  // The split form de-interleaves through memcpy,
                                                  // because a may sit at an offset that breaks
                                                  // Pair16's alignment.
                                                  std::vector<std::int16_t> re, im;
                                                  for (std::int64_t i = 0; i < n; ++i)
                                                      {
                                                      std::remove_cv_t<std::remove_reference_t<decltype (*a)>> pair;
                                                      std::memcpy (&pair, a + i, sizeof pair);
                                                      re.push_back (pair.re), im.push_back (pair.im);
                                                  }
                                                  L->magSplitInt16Scaled (re.data(), im.data(), d, static_cast<std::int32_t> (n), s);
                                              },
                                              0, 0, 0);
        }
        // The remaining magnitude members exist only in the SSE rows.
        if (L->magSplit == nullptr)
            continue;
        runHarness<Pair16, float> ("int16 to float", p16,
                                   [L] (const Pair16* a, float* d, std::int64_t n, void*) {
                                       L->magInt16ToFloat (reinterpret_cast<const std::int16_t*> (a), d, static_cast<std::int32_t> (n));
                                   },
                                   0, 0, 0);
        runHarness<PairD, double> ("complex double", pd,
                                   [L] (const PairD* a, double* d, std::int64_t n, void*) {
                                       L->magComplexDouble (reinterpret_cast<const double*> (a), d, static_cast<std::int32_t> (n));
                                   },
                                   0, 0, 0);
        runHarness<PairD, double> ("split double", pd,
                                   [L] (const PairD* a, double* d, std::int64_t n, void*) {
                                       std::vector<double> re, im;
                                       for (std::int64_t i = 0; i < n; ++i)
                                           {
                                                      std::remove_cv_t<std::remove_reference_t<decltype (*a)>> pair;
                                                      std::memcpy (&pair, a + i, sizeof pair);
                                                      re.push_back (pair.re), im.push_back (pair.im);
                                                  }
                                       L->magSplitDouble (re.data(), im.data(), d, static_cast<std::int32_t> (n));
                                   },
                                   0, 0, 0);
        runHarness<PairF, float> ("split float", pf,
                                  [L] (const PairF* a, float* d, std::int64_t n, void*) {
                                      std::vector<float> re, im;
                                      for (std::int64_t i = 0; i < n; ++i)
                                          {
                                                      std::remove_cv_t<std::remove_reference_t<decltype (*a)>> pair;
                                                      std::memcpy (&pair, a + i, sizeof pair);
                                                      re.push_back (pair.re), im.push_back (pair.im);
                                                  }
                                      L->magSplit (re.data(), im.data(), d, static_cast<std::int32_t> (n));
                                  },
                                  0, 0, 0);
        runHarness<Pair32, std::int32_t> ("int32 scaled", p32,
                                          [L] (const Pair32* a, std::int32_t* d, std::int64_t n, void*) {
                                              // Scale factor 1 halves each 32-bit magnitude before
                                              // rounding.
                                              L->magInt32Scaled (reinterpret_cast<const std::int32_t*> (a), d, static_cast<std::int32_t> (n), 1);
                                          },
                                          0, 0, 0);
    }
}

// ---- double logarithms ------------------------------------------------------------------------

TEST (OtherTypes, DoubleLogarithmBitPatternsAndFlags)
{
    // Input bits, expected double result bits, the flag both variants must return, and the
    // expected bits from lnDoubleToFloat.
    struct Case
    {
        std::uint64_t in, out;
        std::int64_t flag;
        std::uint32_t outFloat;
    };
    // Zero gives -∞ with flag 2. -0, -1 and a negative NaN give the default NaN with flag 4, and
    // +∞ comes back unflagged. The smallest subnormal and 2^-1043, whose upper 32 bits are all
    // zero, count as zero. Subnormals with a non-zero upper word get their true logarithm (see the
    // mended test).
    const Case cases[] {
        { dbits (1.0), 0, 0, 0 },
        { dbits (2.0), 0x3FE62E42FEFA39ECull, 0, fbits (0.6931471805599453f) },
        { 0, 0xFFF0000000000000ull, 2, 0xFF800000u },
        { dbits (-0.0), 0xFFF8000000000000ull, 4, 0xFFC00000u },
        { dbits (-1.0), 0xFFF8000000000000ull, 4, 0xFFC00000u },
        { dbits (INFINITY), 0x7FF0000000000000ull, 0, 0x7F800000u },
        { dbits (4.9e-324), 0xFFF0000000000000ull, 2, 0xFF800000u },
        { dbits (0x1p-1043), 0xFFF0000000000000ull, 2, 0xFF800000u },
        { 0xFFF4000000000123ull, 0xFFF8000000000000ull, 4, 0xFFC00000u },
        // Mended: a positive NaN comes back quieted with its payload, no flag.
        { 0x7FF4000000000123ull, 0x7FFC000000000123ull, 0, 0x7FE00000u },
    };
    for (const OtherTypesLevel* L : otherTypesLevelsToRun())
        for (const Case& c : cases)
        {
            SCOPED_TRACE (std::string (L->name) + " input " + std::to_string (c.in));
            const double x = dOf (c.in);
            double y;
            float yf;
            // The double and the narrowing variant must return the same flag for the same input.
            EXPECT_EQ (c.flag, L->lnDouble (&x, &y, 1));
            EXPECT_EQ (c.out, dbits (y));
            EXPECT_EQ (c.flag, L->lnDoubleToFloat (&x, &yf, 1));
            EXPECT_EQ (c.outFloat, fbits (yf));
        }
}

// Error model: the ln 2 split is off by about 3.3e-16, so e·(ln 2) carries up to 3.4e-16·|e|;
// beyond that 2 units in the last place of the result (inputs near 1: of 2^-53·|r|-sized terms,
// judged by absolute error against 2 ulp of the reduced argument's scale).
double lnBound (double x, double result)
{
    // E: the binary exponent of x, one more where the table's last row (ln 2's own split) serves.
    const int exponent = std::ilogb (x);
    // m is x's significand in [1, 2); from 1 + 63.5/64 = 1.9921875 upward, e is raised by one.
    const double m = std::ldexp (x, -exponent);
    const long e = exponent + (m >= 1.0 + 63.5 / 64.0 ? 1 : 0);
    // A zero result (x = 1) takes 1e-300 in its place, so ilogb never sees zero.
    const double ulp = std::ldexp (1.0, std::ilogb (result == 0 ? 1e-300 : result) - 52);
    const double nearOne = std::fabs (x - 1.0) < 0.25 ? 0x1p-60 : 0.0;
    // Example x = 1e300: e = 996 gives 3.4e-16·996 ≈ 3.39e-13. The result 690.8 has ulp 2^-43 ≈
    // 1.14e-13, so the bound is about 5.7e-13.
    return 3.4e-16 * static_cast<double> (std::labs (e)) + 2 * ulp + nearOne;
}

TEST (OtherTypes, DoubleLogarithmThreeElementsWriteThree)
{
    for (const OtherTypesLevel* L : otherTypesLevelsToRun())
    {
        // Three elements, each array 8 bytes off with guards, so any write past the third element
        // fails.
        GuardedArray<double> src (3, 8), dst (3, 8);
        src[0] = 3.0, src[1] = 1e300, src[2] = 10.0;
        EXPECT_EQ (0, L->lnDouble (src.data(), dst.data(), 3));
        EXPECT_TRUE (dst.guardsIntact());
        EXPECT_NEAR (1.0986122886681098, dst[0], lnBound (3.0, dst[0]));
        EXPECT_NEAR (690.7755278982133, dst[1], lnBound (1e300, dst[1]));
        EXPECT_NEAR (std::log (10.0), dst[2], lnBound (10.0, dst[2]));
    }
}

TEST (OtherTypes, DoubleLogarithmWithinTheModelOfAnExtendedReference)
{
    std::mt19937_64 rng (56);
    // Hand-picked inputs: values just below and above 1, subnormals, DBL_MAX, DBL_MIN and the
    // largest double below 1.
    std::vector<double> xs { 3.0, 1e300, 0.999, 0.9999999, 1.0000001, 0x1p-1030, 0x1p-1042, DBL_MAX, DBL_MIN, 0x1.fffffffffffffp-1 };
    for (int i = 0; i < 200000; ++i)
    {
        // Exponent fields 1 to 2046 give every finite normal double and exclude zeros, subnormals,
        // infinities and NaNs.
        const std::uint64_t bits = (rng() & 0x000FFFFFFFFFFFFFull) | (static_cast<std::uint64_t> (1 + rng() % 2046) << 52);
        xs.push_back (dOf (bits));
    }
    for (int i = 0; i < 2000; ++i)
        xs.push_back (dOf ((rng() & 0x000FFFFFFFFFFFFFull) | 0x0000000100000000ull));  // subnormals with a non-zero upper word
    for (int i = 0; i < 20000; ++i)
        xs.push_back (1.0 + std::ldexp (static_cast<double> (static_cast<std::int64_t> (rng() % 2000000) - 1000000), -30));
    for (const OtherTypesLevel* L : otherTypesLevelsToRun())
    {
        std::vector<double> ys (xs.size());
        ASSERT_EQ (0, L->lnDouble (xs.data(), ys.data(), static_cast<std::int64_t> (xs.size())));
        double worst = 0;
        for (std::size_t i = 0; i < xs.size(); ++i)
        {
            const long double ref = std::log (static_cast<long double> (xs[i]));
            const double err = static_cast<double> (std::fabs (static_cast<long double> (ys[i]) - ref));
            const double bound = lnBound (xs[i], ys[i]);
            worst = std::max (worst, err / bound);
            ASSERT_LE (err, bound) << L->name << " x " << xs[i] << " got " << ys[i];
        }
        // The largest error-to-bound ratio is recorded, showing how close each level comes to the
        // model.
        RecordProperty (std::string (L->name) + "_worst_fraction_of_bound", std::to_string (worst));
    }
}

TEST (OtherTypes, DoubleLogarithmMendedSubnormalsGetTheirTrueLogarithm)
{
    for (const OtherTypesLevel* L : otherTypesLevelsToRun())
        for (double x : { 0x1p-1030, 0x1p-1042, 0x1.8p-1025 })
        {
            double y;
            float yf;
            EXPECT_EQ (0, L->lnDouble (&x, &y, 1));
            EXPECT_NEAR (static_cast<double> (std::log (static_cast<long double> (x))), y, 1e-12) << L->name;
            EXPECT_EQ (0, L->lnDoubleToFloat (&x, &yf, 1));
            // The float variant must equal the double result rounded to float.
            EXPECT_EQ (static_cast<float> (y), yf);
        }
}

// ---- integer logarithms -----------------------------------------------------------------------

TEST (OtherTypes, IntegerLogarithmCasesAndFlags)
{
    for (const OtherTypesLevel* L : otherTypesLevelsToRun())
    {
        SCOPED_TRACE (L->name);
        // 32 bytes of constants plus 8 per element covers calls of up to 64 elements.
        alignas (16) unsigned char scratch[32 + 8 * 64];
        const float thousand = 1000.0f;
        std::int32_t in[] { 1, 2, 10, 1000, 2147483647, 0, -5 }, out[7];
        // Both 0 and -5 are invalid here; the call returns 2.
        EXPECT_EQ (2, L->lnInt32 (in, out, 7, &thousand, scratch));
        // ln 2·1000 = 693.1 rounds to 693, and ln(2^31 − 1)·1000 = 21487.56 rounds to 21488.
        // Invalid inputs give INT32_MIN.
        const std::int32_t expected[] { 0, 693, 2303, 6908, 21488, INT32_MIN, INT32_MIN };
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (expected[i], out[i]) << i;
        // The first 32 bytes of scratch hold eight floats: the multiplier first and, last, the
        // multiplier times ln 2 rounded to float.
        float constants[8];
        std::memcpy (constants, scratch, sizeof constants);
        EXPECT_EQ (1000.0f, constants[0]);
        EXPECT_EQ (1000.0f * 0.6931471824645996f, constants[7]);

        const std::int32_t negFirst[] { 5, 5, -1, 5, 5, 0, 5, 5 }, zeroFirst[] { 5, 5, 0, 5, 5, -1, 5, 5 };
        std::int32_t o[8];
        const float one = 1.0f;
        // The flag follows the first invalid element: a negative first gives 4, a zero first gives
        // 2.
        EXPECT_EQ (4, L->lnInt32 (negFirst, o, 8, &one, scratch));
        EXPECT_EQ (2, L->lnInt32 (zeroFirst, o, 8, &one, scratch));
        std::int32_t neg[] { -5 };
        EXPECT_EQ (4, L->lnInt32InPlace (neg, 1, &one, scratch));
        EXPECT_EQ (INT32_MIN, neg[0]);

        const std::int16_t in16[] { 2, 10, 1000, 32767, 1, 0, -5 };
        std::int16_t out16[7];
        EXPECT_EQ (2, L->lnInt16 (in16, out16, 7, -10, scratch));
        // With s = -10 the multiplier is 1024: ln 2·1024 = 709.8 → 710 and ln 32767·1024 = 10646.7
        // → 10647.
        const std::int16_t expected16[] { 710, 2358, 7074, 10647, 0, INT16_MIN, INT16_MIN };
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (expected16[i], out16[i]) << i;
        const std::int16_t big[] { 32767 };
        // ln 32767·2^15 ≈ 340700 saturates to 32767, and saturation raises no flag.
        EXPECT_EQ (0, L->lnInt16 (big, out16, 1, -15, scratch));
        EXPECT_EQ (32767, out16[0]);
        const std::int32_t max32[] { 2147483647 };
        // With a multiplier of 2^30, ln(2^31 − 1)·2^30 ≈ 2.3e10 exceeds int32. The result is
        // 2147483520 = 2^31 − 128, the largest float below 2^31.
        const float m30 = L->multiplier (-30);
        EXPECT_EQ (0, L->lnInt32 (max32, o, 1, &m30, scratch));
        EXPECT_EQ (2147483520, o[0]);
        const std::int32_t two[] { 2 };
        EXPECT_EQ (0, L->lnInt32ToInt16 (two, out16, 1, -10, scratch));
        // Converting 2 from int32 to int16 at s = -10 gives 710, the same as the 16-bit path.
        EXPECT_EQ (710, out16[0]);

        // The multiplier is 2^-s for positive and negative s alike.
        EXPECT_EQ (1.0f, L->multiplier (0));
        EXPECT_EQ (0.125f, L->multiplier (3));
        EXPECT_EQ (2.0f, L->multiplier (-1));
        EXPECT_EQ (16.0f, L->multiplier (-4));

        // The first 32 bytes are written also for a count of zero.
        std::memset (scratch, 0, 32);
        // A null pointer with count zero is accepted and returns 0.
        EXPECT_EQ (0, L->lnInt16InPlace (nullptr, 0, 3, scratch));
        std::memcpy (constants, scratch, sizeof constants);
        EXPECT_EQ (0.125f, constants[0]);
    }
}

// Every 16-bit input for s = -15 … 15 against an extended reference; only values within the
// float method's error of a half-integer may be one off.
TEST (OtherTypes, Int16LogarithmAllInputsAllScaleFactors)
{
    std::vector<std::int16_t> all (32767);
    for (int i = 0; i < 32767; ++i)
        all[static_cast<std::size_t> (i)] = static_cast<std::int16_t> (i + 1);
    for (const OtherTypesLevel* L : otherTypesLevelsToRun())
    {
        // 32 fixed bytes, 8 per element, and 16 more of slack for the alignment step.
        std::vector<unsigned char> scratchStore (32 + 8 * all.size() + 16);
        // Advances to the next multiple of 16: an address ending in 4 moves by 12, one ending in 0
        // does not move.
        void* scratch = scratchStore.data() + (16 - reinterpret_cast<std::uintptr_t> (scratchStore.data()) % 16) % 16;
        int nearHalf = 0;
        for (int s = -15; s <= 15; ++s)
        {
            std::vector<std::int16_t> out (all.size());
            ASSERT_EQ (0, L->lnInt16 (all.data(), out.data(), static_cast<std::int64_t> (all.size()), s, scratch));
            for (std::size_t i = 0; i < all.size(); ++i)
            {
                const long double v = std::log (static_cast<long double> (all[i])) * std::ldexp (1.0L, -s);
                // nearbyint in the default mode rounds ties to even; the reference is clamped at
                // 32767 because the kernel saturates there.
                const long double ref = std::min (32767.0L, std::nearbyint (v));
                const long double distanceToHalf = std::fabs (v - std::floor (v) - 0.5L);
                if (out[i] == ref)
                    continue;
                // A mismatch is tolerated only within 2e-6 (relative, at least absolute) of a
                // half-integer, and then only by one.
                ASSERT_LE (distanceToHalf, 2e-6L * std::max (1.0L, std::fabs (v))) << L->name << " s " << s << " x " << all[i];
                ASSERT_LE (std::fabs (out[i] - ref), 1.0L);
                ++nearHalf;
            }
        }
        RecordProperty (std::string (L->name) + "_off_by_one_near_half", nearHalf);
        std::printf ("[ %s ] 16-bit logarithm, s -15..15: %d results one off, all near a half-integer\n", L->name, nearHalf);
    }
}

TEST (OtherTypes, FloatOutOfPlaceGroupedAndFourLanePlans)
{
    for (const OtherTypesLevel* L : otherTypesLevelsToRun())
    {
        if (L->lnFloat == nullptr)
            continue;
        SCOPED_TRACE (L->name);
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> u (1e-3f, 1e3f);
        // 4 bytes of scratch per element for the 40 elements.
        alignas (16) unsigned char scratch[4 * 40];
        for (std::size_t dstOff : { 8u, 4u, 12u, 0u })
        {
            // The source stays 8 bytes off; only the destination offset varies between the plans.
            GuardedArray<float> src (40, 8), dst (40, dstOff);
            for (int i = 0; i < 40; ++i)
                src[static_cast<std::size_t> (i)] = u (rng);
            EXPECT_EQ (0, L->lnFloat (src.data(), dst.data(), 40, scratch));
            EXPECT_TRUE (dst.guardsIntact());
            for (std::size_t i = 0; i < 40; ++i)
            {
                float four;
                L->lnFloat (&src[i], &four, 1, scratch);  // the four-lane path
                // Only with the destination at offset 8, matching the source, do elements 2 to 33
                // (32 of them) take the grouped path. Every other element must match the four-lane
                // bits exactly.
                const bool grouped = dstOff == 8 && i >= 2 && i < 34;
                if (! grouped)
                {
                    EXPECT_EQ (fbits (four), fbits (dst[i])) << "offset " << dstOff << " i " << i;
                }
                // Every element, grouped or not, stays within one ulp of the four-lane result and
                // within 4e-7 relative of the double logarithm.
                EXPECT_LE (testsupport::ulpDistance (four, dst[i]), static_cast<std::uint64_t> (1));
                EXPECT_NEAR (std::log (static_cast<double> (src[i])), dst[i], 4e-7 * std::max (1.0, std::fabs (std::log (static_cast<double> (src[i])))));
            }
        }
    }
}

// ---- magnitudes -------------------------------------------------------------------------------

TEST (OtherTypes, ScaledInt16MagnitudeCases)
{
    struct Case
    {
        int s;
        std::int16_t re, im, out;
    };
    // Examples: s = 1 with (-32768, -32768) gives √2^31 ≈ 46340.95, halved 23170.47 → 23170. At s
    // = 16, (32767, 0) gives 0.49998 → 0 but (32767, 32767) gives 0.707 → 1. At s = -1, 20000
    // doubles to 40000 and saturates.
    const Case cases[] { { 0, 3, 4, 5 },          { 0, 1, 1, 1 },      { 0, 1, 2, 2 },         { 0, -32768, -32768, 32767 },
                         { 0, 0, 0, 0 },          { 0, 32767, 32767, 32767 }, { 1, 3, 4, 2 },  { 1, 5, 12, 6 },
                         { 1, 7, 24, 12 },        { 1, -32768, -32768, 23170 }, { 1, 3, 0, 2 }, { 1, 5, 0, 2 },
                         { 1, 7, 0, 4 },          { -1, 3, 4, 10 },    { -1, 20000, 0, 32767 }, { -3, 9, 12, 120 },
                         { 16, -32768, -32768, 1 }, { 16, 32767, 32767, 1 }, { 16, 32767, 0, 0 }, { 20, -32768, -32768, 0 },
                         { -16, 1, 0, 32767 },    { 32, 5, 5, 0 },     { -32, 0, 0, 0 } };
    for (const OtherTypesLevel* L : otherTypesLevelsToRun())
        for (const Case& c : cases)
        {
            const std::int16_t pair[] { c.re, c.im };
            // The outputs start at -1, so an unwritten result shows.
            std::int16_t a = -1, b = -1;
            L->magInt16Scaled (pair, &a, 1, c.s);
            L->magSplitInt16Scaled (&c.re, &c.im, &b, 1, c.s);
            EXPECT_EQ (c.out, a) << L->name << " s " << c.s << " (" << c.re << ", " << c.im << ")";
            EXPECT_EQ (c.out, b) << L->name << " s " << c.s << " (" << c.re << ", " << c.im << ")";
        }
}

TEST (OtherTypes, ScaledInt16MagnitudeExactOnAxesDiagonalsAndASquare)
{
    std::vector<std::int16_t> axisRe, axisIm;
    for (int v = -32768; v <= 32767; ++v)
    {
        const auto x = static_cast<std::int16_t> (v);
        axisRe.insert (axisRe.end(), { x, 0, x, x });
        // Each value gives four pairs: on both axes, the diagonal and the anti-diagonal. -(-32768)
        // does not fit in 16 bits, so 32767 takes its place.
        axisIm.insert (axisIm.end(), { 0, x, x, static_cast<std::int16_t> (v == -32768 ? 32767 : -v) });
    }
    std::vector<std::int16_t> sqRe, sqIm;
    for (int r = -300; r <= 300; ++r)
        for (int i = -300; i <= 300; ++i)
            sqRe.push_back (static_cast<std::int16_t> (r)), sqIm.push_back (static_cast<std::int16_t> (i));
    std::mt19937 rng (116);
    // 20000 random pairs run at every scale factor from -20 to 20.
    std::vector<std::int16_t> rndRe (20000), rndIm (20000);
    for (std::size_t i = 0; i < rndRe.size(); ++i)
        rndRe[i] = static_cast<std::int16_t> (rng()), rndIm[i] = static_cast<std::int16_t> (rng());
    for (const OtherTypesLevel* L : otherTypesLevelsToRun())
        for (int s = -20; s <= 20; ++s)
        {
            checkScaledMagnitudes (*L, rndRe, rndIm, s);
            // The rest of the scale factors over the full square and 10^7 pairs: the slow test.
            if (s == -16 || s == -15 || s == -1 || s == 0 || s == 1 || s == 15 || s == 16 || s == 17)
            {
                checkScaledMagnitudes (*L, axisRe, axisIm, s);
                checkScaledMagnitudes (*L, sqRe, sqIm, s);
            }
        }
}

TEST (OtherTypes, OtherMagnitudeCases)
{
    for (const OtherTypesLevel* L : otherTypesLevelsToRun())
    {
        if (L->magSplit == nullptr)
            continue;
        SCOPED_TRACE (L->name);
        const std::int16_t minPair[] { -32768, -32768 };
        float f;
        L->magInt16ToFloat (minPair, &f, 1);
        // The tolerance is 3e-6 relative around √2^31 ≈ 46340.95.
        EXPECT_NEAR (46340.95f, f, 46340.95f * 3e-6f);

        // The worst estimate (±1.5·2^-12) after one Newton step stays within 2^-22 relative.
        const float re[] { 0.0f, 3.0f, 1e30f, 1e-25f, -0.0f }, im[] { 0.0f, 4.0f, 1e30f, 1e-25f, 0.0f };
        float out[5];
        L->magSplit (re, im, out, 5);
        // Zero and negative zero both give +0 bit for bit.
        EXPECT_EQ (0u, fbits (out[0]));
        EXPECT_NEAR (5.0f, out[1], 5.0f * 0x1p-21f);
        // 1e30 squared overflows a float and 1e-25 squared underflows, yet the results must stay
        // within one ulp of hypot taken in double and rounded to float.
        for (int i : { 2, 3 })
            EXPECT_LE (testsupport::ulpDistance (static_cast<float> (std::hypot (double (re[i]), double (im[i]))), out[i]), static_cast<std::uint64_t> (1)) << i;
        EXPECT_EQ (0u, fbits (out[4]));

        const double dre[] { 3.0, 1e200, 1e-200, 0.1, 1e-160, 1e160 }, dim[] { 4.0, 1e200, 0.0, 0.7, 3e-160, -1e155 };
        double inter[12], a[6], b[6];
        for (int i = 0; i < 6; ++i)
            inter[2 * i] = dre[i], inter[2 * i + 1] = dim[i];
        L->magComplexDouble (inter, a, 6);
        L->magSplitDouble (dre, dim, b, 6);
        for (int i = 0; i < 6; ++i)
        {
            // The interleaved and split layouts must agree bit for bit.
            EXPECT_EQ (dbits (a[i]), dbits (b[i])) << i;
            const double plain = std::sqrt (dre[i] * dre[i] + dim[i] * dim[i]);
            // Where the plain formula stays finite and above 1e-150, the kernel must equal it bit
            // for bit. The 1e200, 1e-200, 1e-160 and 1e160 rows fail one of these conditions and
            // are held only to hypot.
            if (std::isfinite (plain) && plain > 1e-150)
            {
                EXPECT_EQ (dbits (plain), dbits (a[i])) << i;
            }
            const double h = std::hypot (dre[i], dim[i]);
            // Every row stays within one ulp of hypot.
            EXPECT_LE (std::fabs (a[i] - h), std::ldexp (1.0, std::ilogb (h) - 52)) << i;
        }

        const std::int32_t p[] { 3, 4, 2147483647, 2147483647 };
        std::int32_t r[2];
        L->magInt32Scaled (p, r, 2, 0);
        EXPECT_EQ (5, r[0]);
        // (2^31 − 1, 2^31 − 1) has magnitude about 3.04e9 and saturates.
        EXPECT_EQ (2147483647, r[1]);
        const unsigned csr = _mm_getcsr();
        // MXCSR bits 13–14 hold the rounding control, and 01 means toward minus infinity.
        _mm_setcsr ((csr & ~0x6000u) | 0x2000u);  // toward minus infinity
        L->magInt32Scaled (p, r, 1, 1);
        const unsigned after = _mm_getcsr();
        // The caller's control word is restored before the checks, so a failure cannot leave later
        // tests in the altered mode.
        _mm_setcsr (csr);
        // (3, 4) at s = 1 gives 2.5, expected as 2. The second check requires the kernel to leave
        // the rounding field as it found it.
        EXPECT_EQ (2, r[0]);
        EXPECT_EQ (0x2000u, after & 0x6000u);
    }
}

// ---- levels agree ---------------------------------------------------------------------------------

TEST (OtherTypes, LevelsAgreeBitForBit)
{
    const auto levels = otherTypesLevelsToRun();
    // Agreement needs at least two levels.
    if (levels.size() < 2)
        GTEST_SKIP() << "one level runs here";
    std::mt19937_64 rng (11);
    const std::size_t n = 5000;
    std::vector<double> d (n);
    std::vector<float> f (n);
    std::vector<std::int32_t> i32 (n);
    // 2n values serve as n interleaved pairs, or as n real parts followed by n imaginary parts.
    std::vector<std::int16_t> i16 (2 * n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Raw 64-bit patterns give any double: NaNs, infinities, negatives, zeros and subnormals
        // included.
        d[i] = dOf (rng());
        // Positive floats from (1 … 100000)·2^(-60 … 19).
        f[i] = std::ldexp (static_cast<float> (rng() % 100000 + 1), static_cast<int> (rng() % 80) - 60);
        // A quarter are small (0 … 99); the rest span the full range, negatives included.
        i32[i] = static_cast<std::int32_t> (rng() % 4 == 0 ? rng() % 100 : rng());
        i16[2 * i] = static_cast<std::int16_t> (rng()), i16[2 * i + 1] = static_cast<std::int16_t> (rng());
    }
    std::vector<unsigned char> scratchStore (32 + 8 * 2 * n + 16);
    void* scratch = scratchStore.data() + (16 - reinterpret_cast<std::uintptr_t> (scratchStore.data()) % 16) % 16;
    // Builds one byte string per level from each flag's low byte and the output bytes, so two
    // levels compare with a single ==.
    auto outputs = [&] (const OtherTypesLevel& L, bool sseOnly) {
        std::vector<unsigned char> all;
        auto add = [&all] (const void* p, std::size_t bytes) {
            all.insert (all.end(), static_cast<const unsigned char*> (p), static_cast<const unsigned char*> (p) + bytes);
        };
        std::vector<double> od (n);
        std::vector<float> of (n);
        std::vector<std::int32_t> o32 (n);
        std::vector<std::int16_t> o16 (n);
        const auto nn = static_cast<std::int64_t> (n);
        const auto n32 = static_cast<std::int32_t> (n);
        const float m = 1000.0f;
        // Only the flag's low byte enters the string.
        all.push_back (static_cast<unsigned char> (L.lnDouble (d.data(), od.data(), nn)));
        add (od.data(), n * 8);
        all.push_back (static_cast<unsigned char> (L.lnDoubleToFloat (d.data(), of.data(), nn)));
        add (of.data(), n * 4);
        for (int s : { -20, -15, -1, 0, 1, 7, 15, 16, 20 })
        {
            L.magInt16Scaled (i16.data(), o16.data(), n32, s);
            add (o16.data(), n * 2);
            L.magSplitInt16Scaled (i16.data(), i16.data() + n, o16.data(), n32, s);
            add (o16.data(), n * 2);
        }
        // Members the AVX row lacks join only when both levels being compared have them.
        if (sseOnly)
        {
            all.push_back (static_cast<unsigned char> (L.lnFloat (f.data(), of.data(), nn, scratch)));
            add (of.data(), n * 4);
            // The float array shifted by one supplies the imaginary parts, giving n − 1
            // magnitudes.
            L.magSplit (f.data(), f.data() + 1, of.data(), n32 - 1);
            add (of.data(), n * 4);
            // n/2 complex doubles give n/2 results, n·4 bytes.
            L.magComplexDouble (d.data(), od.data(), n32 / 2);
            add (od.data(), n * 4);
            L.magInt16ToFloat (i16.data(), of.data(), n32);
            add (of.data(), n * 4);
            L.magInt32Scaled (i32.data(), o32.data(), n32 / 2, 3);
            add (o32.data(), n * 2);
        }
        // Integer logarithms: equal wherever the same path is taken, here the same addresses.
        all.push_back (static_cast<unsigned char> (L.lnInt32 (i32.data(), o32.data(), nn, &m, scratch)));
        add (o32.data(), n * 4);
        all.push_back (static_cast<unsigned char> (L.lnInt16 (i16.data(), o16.data(), nn, -9, scratch)));
        add (o16.data(), n * 2);
        all.push_back (static_cast<unsigned char> (L.lnInt32ToInt16 (i32.data(), o16.data(), nn, -4, scratch)));
        add (o16.data(), n * 2);
        return all;
    };
    for (std::size_t a = 0; a < levels.size(); ++a)
        for (std::size_t b = a + 1; b < levels.size(); ++b)
        {
            // The SSE-only part runs only when both rows carry magSplit.
            const bool sse = levels[a]->magSplit != nullptr && levels[b]->magSplit != nullptr;
            EXPECT_TRUE (outputs (*levels[a], sse) == outputs (*levels[b], sse)) << levels[a]->name << " vs " << levels[b]->name;
        }
}

} // namespace

namespace
{
// The correction only ever adds one, so on any processor the truncated estimate must be the
// rounded result or one below it. A scalar model with the worst estimate a maker may give
// (±1.5·2^-12 relative) checks that premise, as the exact estimates under emulation cannot.
TEST (OtherTypes, ScaledInt16MagnitudeEstimateHoldsWithTheWorstReciprocalSquareRoot)
{
    std::vector<std::pair<int, int>> pairs;
    for (int r = -300; r <= 300; r += 1)
        for (int i = 0; i <= 300; i += 3)
            pairs.emplace_back (r, i);
    for (int v = -32768; v <= 32767; v += 7)
        pairs.emplace_back (v, 0), pairs.emplace_back (v, v), pairs.emplace_back (v, 12345);
    for (int s = -20; s <= 20; ++s)
    {
        // half = 0.5·2^-s: s = 3 gives 1/16, and s = -2 gives 2.
        float half = 0.5f;
        for (int k = 0; k < s; ++k)
            half *= 0.5f;
        for (int k = 0; k > s; --k)
            half *= 2.0f;
        for (const auto& [re, im] : pairs)
        {
            const std::int32_t ref = primtest::exactScaledMagnitude (re, im, s);
            const std::int64_t p = static_cast<std::int64_t> (re) * re + static_cast<std::int64_t> (im) * im;
            if (p == 0)
                continue;
            // Above 2^24 the conversion of p to float can drop low bits, and the model works from
            // that rounded value.
            const float m = static_cast<float> (p);
            for (double err : { -1.5 * 0x1p-12, 1.5 * 0x1p-12 })
            {
                // The reciprocal square root is off by exactly the worst relative error, once in
                // each direction.
                const auto y = static_cast<float> (1.0 / std::sqrt (static_cast<double> (m)) * (1.0 + err));
                const float u = m * y, v = y * u;
                // With u = m·y and v = m·y², u·(3 − v)/2 is one Newton step toward √m. half adds
                // the 2^-s scale, and the result is clamped at 32767.
                const float e = std::min (u * ((3.0f - v) * half), 32767.0f);
                // The cast truncates toward zero, giving the estimate before any correction.
                const auto q = static_cast<std::int32_t> (e);
                ASSERT_TRUE (q == ref || q + 1 == ref) << "s " << s << " (" << re << ", " << im << ") q " << q << " ref " << ref;
            }
        }
    }
}
} // namespace
