// Small-order kernels and codelets, radix complex FFT kernels and the SSE levels' whole-array
// bit reversal against double-precision references.
#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/FftRadixKernels_avx.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/avx/FftSmallKernels_avx.h"
#include "dsp/primitives/sse2/FftRadixKernels_sse2.h"
#include "dsp/primitives/sse2/FftRealPasses_sse2.h"
#include "dsp/primitives/sse2/FftRealSetup_sse2.h"
#include "dsp/primitives/sse4/FftCodelets_sse.h"
#include "dsp/primitives/sse4/FftRadixKernels_sse4.h"
#include "dsp/primitives/sse4/FftRealPasses_sse4.h"
#include "dsp/primitives/sse4/FftRealSetup_sse4.h"
#include "FftRealReference.h"
#include "support/core/Ulp.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace fftrealtest;
using testsupport::bitsOf;
using testsupport::floatFromBits;

// A 32-byte-aligned float array, optionally offset by some floats.
struct Buffer
{
    // The pointer vecAlignedAlloc returned. The destructor frees this one rather than data,
    // because data may sit some floats further in.
    float* block = nullptr;
    // Equal to block plus offsetFloats. If block is 32-byte aligned, an offset of 1 puts data 4
    // bytes past a 32-byte boundary and an offset of 2 puts it 8 bytes past. This is how the tests
    // below reach unaligned placements.
    float* data = nullptr;

    Buffer (std::size_t floats, std::size_t offsetFloats = 0)
    {
        // Requests floats + offsetFloats + 8 floats at 4 bytes each, so 32 spare bytes follow the
        // offset data. The byte count is cast to int32, so the whole request must fit 32 bits. For
        // example, 2n = 2^19 floats at offset 0 asks for (524288 + 8) * 4 = 2,097,184 bytes.
        block = static_cast<float*> (vecAlignedAlloc (static_cast<std::int32_t> ((floats + offsetFloats + 8) * 4)));
        data = block + offsetFloats;
    }
    // Frees the allocation start, whatever offset data was given.
    ~Buffer() { vecAlignedFree (block); }
    // Copying is deleted so that two Buffers can never free the same block.
    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;
};

// ---------------------------------------------------------------------------------------
// Small kernels

const FftSmallKernel& entry (bool inverse, int index)
{
    // The AVX small-kernel table holds every forward entry first and then every inverse entry,
    // each half kFftSmallHalf long. The index selects an entry within its half.
    return fftSmallKernels_avx[(inverse ? kFftSmallHalf : 0) + index];
}

// Each table entry must carry exactly one function. Entries counted as scaled by the rule below
// have only scaled, and all others have only plain.
TEST (FftSmallKernels, TableLayout)
{
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < kFftSmallHalf; ++i)
        {
            // Indices in [kFftSmallRealScaled, kFftSmallComplex) and from kFftSmallComplexScaled
            // on count as scaled. The rest are plain.
            const bool scaled = (i >= kFftSmallRealScaled && i < kFftSmallComplex) || i >= kFftSmallComplexScaled;
            const auto& k = fftSmallKernels_avx[half * kFftSmallHalf + i];
            EXPECT_EQ (k.plain == nullptr, scaled) << half << " " << i;
            EXPECT_EQ (k.scaled == nullptr, ! scaled) << half << " " << i;
        }
}

// The inputs are small integers whose transforms are exact in float, so EXPECT_EQ can be used.
// Index 2 forward maps {0,1,0,0} to DC 1, Nyquist -1 and bin 1 = e^(-i pi/2) = (0, -1). Complex
// index 1 maps (1+2i, 3+5i) to its sum 4+7i and its difference -2-3i.
TEST (FftSmallKernels, ExactCases)
{
    struct Case
    {
        bool inverse;
        int index;
        std::vector<float> in, out;
    };
    const std::vector<Case> cases = {
        { false, 0, { 5.5f }, { 5.5f } },
        { true, 0, { -2.0f }, { -2.0f } },
        { false, 1, { 3, 1 }, { 4, 2 } },
        { true, 1, { 3, 1 }, { 4, 2 } },
        { false, 2, { 1, 0, 0, 0 }, { 1, 1, 1, 0 } },
        { false, 2, { 0, 1, 0, 0 }, { 1, -1, 0, -1 } },
        { false, kFftSmallComplex + 0, { 1.5f, -2 }, { 1.5f, -2 } },
        { false, kFftSmallComplex + 1, { 1, 2, 3, 5 }, { 4, 7, -2, -3 } },
        { true, kFftSmallComplex + 1, { 1, 2, 3, 5 }, { 4, 7, -2, -3 } },
    };
    for (const auto& tc : cases)
    {
        // The output is prefilled with 99, so any element the kernel leaves unwritten differs from
        // the expected value.
        std::vector<float> out (tc.out.size(), 99.0f);
        entry (tc.inverse, tc.index).plain (tc.in.data(), out.data());
        EXPECT_EQ (out, tc.out) << "entry " << tc.index << (tc.inverse ? " inverse" : " forward");
    }
    // Scaled order 0 with the scale of flags 1, 2 and 4 at N = 1.
    float one = 0;
    // Order 0 scaled with scale 1 must pass its single value through unchanged.
    const float seven = 7.0f;
    entry (false, kFftSmallRealScaled).scaled (&seven, &one, 1.0f);
    EXPECT_EQ (one, 7.0f);
}

// Checks real orders 1 to 5 against the complex DFT of the same signal with zero imaginary parts.
// The packed layout puts bin 0 in [0], bin n/2 in [1], and the real and imaginary parts of bin k
// in [2k] and [2k+1]. For n = 8, bin 3 is at [6] and [7].
TEST (FftSmallKernels, RealKernelsAgainstReference)
{
    for (int order = 1; order <= 5; ++order)
    {
        const std::size_t n = std::size_t { 1 } << order;
        // Each order gets its own seed, so the orders see different signals.
        const auto x = randomSignal (n, 10 + static_cast<unsigned> (order));
        std::vector<float> spectrum (n), back (n);
        entry (false, order).plain (x.data(), spectrum.data());

        // Interleaved real and imaginary pairs, with every imaginary part zero.
        std::vector<float> complexIn (2 * n, 0.0f);
        for (std::size_t i = 0; i < n; ++i)
            complexIn[2 * i] = x[i];
        const auto ref = referenceDft (complexIn.data(), n, false);
        EXPECT_NEAR (spectrum[0], ref[0].real(), 1e-5);
        EXPECT_NEAR (spectrum[1], ref[n / 2].real(), 1e-5);
        for (std::size_t k = 1; k < n / 2; ++k)
        {
            EXPECT_NEAR (spectrum[2 * k], ref[k].real(), 1e-5) << order << " bin " << k;
            EXPECT_NEAR (spectrum[2 * k + 1], ref[k].imag(), 1e-5) << order << " bin " << k;
        }

        // The inverse returns N times the signal; scaled kernels multiply the same outputs.
        entry (true, order).plain (spectrum.data(), back.data());
        // The tolerance grows with n because the inverse output is n times the signal, so its
        // rounding error grows with it.
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR (back[i], static_cast<float> (n) * x[i], 2e-5 * static_cast<double> (n)) << order;

        // The scaled kernel must produce exactly the bits of the plain kernel's output multiplied
        // once by the scale in float, in both directions.
        for (bool inverse : { false, true })
        {
            const float* in = inverse ? spectrum.data() : x.data();
            std::vector<float> plain (n), scaled (n);
            entry (inverse, order).plain (in, plain.data());
            entry (inverse, kFftSmallRealScaled + order).scaled (in, scaled.data(), 0.375f);
            for (std::size_t i = 0; i < n; ++i)
                EXPECT_EQ (bitsOf (scaled[i]), bitsOf (plain[i] * 0.375f));
        }
    }
    // Order 2 inverse of a forward returns 4 times the input.
    const float x[4] = { 0.25f, -1.5f, 3.0f, 2.0f };
    // Worked case: forward gives DC 3.75, Nyquist 0.25 + 1.5 + 3 - 2 = 2.75 and bin 1 = (0.25 - 3)
    // + i(2 + 1.5) = -2.75 + 3.5i. Every step is exact in float, so the inverse gives exactly 4x.
    float s[4], b[4];
    entry (false, 2).plain (x, s);
    entry (true, 2).plain (s, b);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (b[i], 4 * x[i]);
}

// Complex orders 0 to 6 in both directions: first checked against the double-precision DFT, then
// in place and out of place at several offsets, each of which must give the aligned result's exact
// bits.
TEST (FftSmallKernels, ComplexKernelsAgainstReferenceAnyPlacement)
{
    for (int order = 0; order <= 6; ++order)
        for (bool inverse : { false, true })
        {
            const std::size_t n = std::size_t { 1 } << order;
            const auto x = randomSignal (2 * n, 20 + static_cast<unsigned> (order));
            const auto& k = entry (inverse, kFftSmallComplex + order);
            const auto& ks = entry (inverse, kFftSmallComplexScaled + order);

            // The aligned out-of-place result that every other placement is compared against.
            Buffer aligned (2 * n);
            k.plain (x.data(), aligned.data);
            const auto ref = referenceDft (x.data(), n, inverse);
            EXPECT_LE (relativeRms (aligned.data, ref), 1e-6) << "order " << order;

            // Offsets 0, 1, 2 and 5 floats put the data 0, 4, 8 and 20 bytes past the allocation
            // start. The out-of-place destination sits one float further.
            for (std::size_t offset : { 0, 1, 2, 5 })
            {
                Buffer inPlace (2 * n, offset), outOfPlace (2 * n, offset + 1);
                std::memcpy (inPlace.data, x.data(), 2 * n * sizeof (float));
                k.plain (inPlace.data, inPlace.data);
                k.plain (x.data(), outOfPlace.data);
                EXPECT_TRUE (sameBits (inPlace.data, aligned.data, 2 * n)) << order << " offset " << offset;
                EXPECT_TRUE (sameBits (outOfPlace.data, aligned.data, 2 * n)) << order << " offset " << offset;
            }

            // Scaling by 0.125 must equal the aligned plain output times 0.125, bit for bit.
            std::vector<float> scaled (2 * n);
            ks.scaled (x.data(), scaled.data(), 0.125f);
            for (std::size_t i = 0; i < 2 * n; ++i)
                EXPECT_EQ (bitsOf (scaled[i]), bitsOf (aligned.data[i] * 0.125f));
        }
}

// ---------------------------------------------------------------------------------------
// Radix kernels

// The tables a record of complex order m carries (m = 6 has no record of its own).
struct RadixTables
{
    // Filled by the builder only when m + 1 exceeds 10. Otherwise the static table is used and
    // this buffer stays unread.
    Buffer sine;
    Buffer twiddles;
    Buffer bitReverse;

    // For m = 7 the sizes come to 2^8 / 4 + 8 = 72 sine floats, 2 << 7 = 256 twiddle floats and
    // 2^5 + 8 = 40 bit-reverse slots. The shift m - 2 needs m of at least 2.
    explicit RadixTables (int m)
        : sine ((std::size_t { 1 } << (m + 1)) / 4 + 8),
          twiddles (std::size_t { 2 } << m),
          bitReverse ((std::size_t { 1 } << (m - 2)) + 8)
    {
        // Orders m + 1 up to 10 read kFftStaticSineTable as an order-10 table. For larger m, a
        // table of order m + 1 is built. For example, m = 9 uses the static table and m = 10
        // builds one of order 11.
        const float* s = kFftStaticSineTable;
        int a = 10;
        if (m + 1 > 10)
        {
            fftBuildSineTable_avx (m + 1, sine.data);
            s = sine.data;
            a = m + 1;
        }
        // The twiddles are built from whichever sine table s was chosen, together with its order
        // a.
        fftBuildRadixTwiddles_avx (m, s, a, twiddles.data);
        // The bit-reverse table holds int32 entries inside a float Buffer. Both types are 4 bytes,
        // so the slot count carries over.
        fftBuildBitReverseTable (m, reinterpret_cast<std::int32_t*> (bitReverse.data));
    }

    // Gives the kernels the int32 view of the bit-reverse buffer.
    const std::int32_t* reverse() const { return reinterpret_cast<const std::int32_t*> (bitReverse.data); }
};

// Dispatches to the AVX natural-order forward or inverse kernel with this record's twiddles,
// bit-reverse table and the caller's work area.
void runRadix (bool inverse, const float* src, float* dst, std::size_t n, const RadixTables& t, float* work)
{
    if (inverse)
        fftComplexRadixInverse_avx (src, dst, n, t.twiddles.data, t.reverse(), work);
    else
        fftComplexRadixForward_avx (src, dst, n, t.twiddles.data, t.reverse(), work);
}

// Orders 6 to 18 in both directions must stay within 1e-6 relative RMS of the double-precision
// DFT.
TEST (FftRadixKernels, AgainstDoublePrecisionReference)
{
    for (int m = 6; m <= 18; ++m)
    {
        const std::size_t n = std::size_t { 1 } << m;
        const RadixTables tables (m);
        const auto x = randomSignal (2 * n, 100 + static_cast<unsigned> (m));
        // Each buffer holds n interleaved complex points.
        Buffer dst (2 * n), work (2 * n);
        for (bool inverse : { false, true })
        {
            runRadix (inverse, x.data(), dst.data, n, tables, work.data);
            const double rms = relativeRms (dst.data, referenceDft (x.data(), n, inverse));
            EXPECT_LE (rms, 1e-6) << "m " << m << (inverse ? " inverse" : " forward");
        }
    }
}

// A unit impulse must give exactly 1 + 0i in every bin. A constant c must give exactly n * c in
// bin 0 and exact zeros elsewhere. For m = 6 that is 48 and -32. ASSERT inside the loops stops at
// the first mismatch.
TEST (FftRadixKernels, ImpulseAndConstantAreExact)
{
    for (int m : { 6, 7, 10, 11, 12, 13 })
    {
        const std::size_t n = std::size_t { 1 } << m;
        const RadixTables tables (m);
        Buffer dst (2 * n), work (2 * n);
        std::vector<float> impulse (2 * n, 0.0f), constant (2 * n);
        impulse[0] = 1.0f;
        for (std::size_t i = 0; i < n; ++i)
        {
            constant[2 * i] = 0.75f;
            constant[2 * i + 1] = -0.5f;
        }
        for (bool inverse : { false, true })
        {
            runRadix (inverse, impulse.data(), dst.data, n, tables, work.data);
            for (std::size_t k = 0; k < n; ++k)
            {
                ASSERT_EQ (dst.data[2 * k], 1.0f) << m << " bin " << k;
                ASSERT_EQ (dst.data[2 * k + 1], 0.0f) << m << " bin " << k;
            }
            runRadix (inverse, constant.data(), dst.data, n, tables, work.data);
            EXPECT_EQ (dst.data[0], 0.75f * static_cast<float> (n));
            EXPECT_EQ (dst.data[1], -0.5f * static_cast<float> (n));
            // Starts at float 2, so everything after bin 0 must be an exact zero.
            for (std::size_t k = 2; k < 2 * n; ++k)
                ASSERT_EQ (dst.data[k], 0.0f) << m << " at " << k;
        }
    }
}

// The output must not depend on placement. An aligned distinct destination must leave the work
// area alone, and in-place or offset destinations must reproduce the same bits.
TEST (FftRadixKernels, PlacementGivesIdenticalBitsAndSparesTheWorkArea)
{
    for (int m : { 6, 7, 8, 11, 12, 13 })
        for (bool inverse : { false, true })
        {
            const std::size_t n = std::size_t { 1 } << m;
            const RadixTables tables (m);
            const auto x = randomSignal (2 * n, 7 + static_cast<unsigned> (m));

            // dst aligned and distinct from src: dst is the work area, work stays untouched.
            Buffer reference (2 * n), work (2 * n);
            // The work area is filled with a fixed bit pattern and read back through bitsOf, so
            // any write to it shows up as changed bits.
            for (std::size_t i = 0; i < 2 * n; ++i)
                work.data[i] = floatFromBits (0x7FC0BEEFu);
            runRadix (inverse, x.data(), reference.data, n, tables, work.data);
            for (std::size_t i = 0; i < 2 * n; ++i)
                ASSERT_EQ (bitsOf (work.data[i]), 0x7FC0BEEFu) << "work touched at " << i;

            // In place, and out of place to destinations off a 32-byte boundary.
            for (std::size_t offset : { 0, 1, 2, 7 })
            {
                // The source is a separate copy at the same offset, so the test can check
                // afterwards that the out-of-place call never wrote to it.
                Buffer inPlace (2 * n, offset), shifted (2 * n, offset + 2), source (2 * n, offset);
                std::memcpy (inPlace.data, x.data(), 2 * n * sizeof (float));
                std::memcpy (source.data, x.data(), 2 * n * sizeof (float));
                runRadix (inverse, inPlace.data, inPlace.data, n, tables, work.data);
                runRadix (inverse, source.data, shifted.data, n, tables, work.data);
                EXPECT_TRUE (sameBits (inPlace.data, reference.data, 2 * n)) << m << " offset " << offset;
                EXPECT_TRUE (sameBits (shifted.data, reference.data, 2 * n)) << m << " offset " << offset;
                EXPECT_TRUE (sameBits (source.data, x.data(), 2 * n)) << "source written";
            }
        }
}

// Reverses the low bits bits of v and drops any higher bits. With bits = 5, 1 becomes 16 and 6
// (00110) becomes 12 (01100).
std::size_t reverseBits (std::size_t v, int bits)
{
    std::size_t r = 0;
    for (int b = 0; b < bits; ++b, v >>= 1)
        r = (r << 1) | (v & 1);
    return r;
}

// The input is fed to the permuted kernels already in bit-reversed order, with no reverse table.
// Each result must match the natural-order kernel bit for bit, both interleaved and in the split
// layout.
TEST (FftRadixKernels, PermutedKernelsMatchTheNaturalOnes)
{
    for (int m = 12; m <= 18; ++m)
        for (bool inverse : { false, true })
        {
            const std::size_t n = std::size_t { 1 } << m;
            const RadixTables tables (m);
            const auto x = randomSignal (2 * n, 300 + static_cast<unsigned> (m));
            Buffer natural (2 * n), work (2 * n);
            runRadix (inverse, x.data(), natural.data, n, tables, work.data);

            for (std::size_t offset : { 0, 3 }) // aligned in place, or through the work area
                for (std::int32_t interleave : { 1, 0 })
                {
                    Buffer data (2 * n, offset);
                    for (std::size_t j = 0; j < n; ++j)
                    {
                        // Point j of the input holds point reverseBits(j, m) of x.
                        const std::size_t r = reverseBits (j, m);
                        data.data[2 * j] = x[2 * r];
                        data.data[2 * j + 1] = x[2 * r + 1];
                    }
                    // These kernels run in place on data and use the work area. The offset-3
                    // buffer is the one the inline comment routes through it.
                    if (inverse)
                        fftComplexRadixInversePermuted_avx (data.data, n, tables.twiddles.data, work.data, interleave);
                    else
                        fftComplexRadixForwardPermuted_avx (data.data, n, tables.twiddles.data, work.data, interleave);

                    // The loop stops at the first mismatching point.
                    bool same = true;
                    for (std::size_t k = 0; k < n && same; ++k)
                    {
                        // Split blocks of 8: real parts at 16*(k/8) + k%8, imaginary 8 further.
                        const std::size_t re = interleave == 1 ? 2 * k : 16 * (k / 8) + k % 8;
                        // In the split layout each block of 8 points fills 16 floats. For k = 10,
                        // the real part is at 16 + 2 = 18 and the imaginary part at 26.
                        const std::size_t im = interleave == 1 ? 2 * k + 1 : re + 8;
                        same = bitsOf (data.data[re]) == bitsOf (natural.data[2 * k])
                               && bitsOf (data.data[im]) == bitsOf (natural.data[2 * k + 1]);
                    }
                    EXPECT_TRUE (same) << "m " << m << " offset " << offset << " interleave " << interleave;
                }
        }
}

// A scalar model of the whole 128-point forward transform, pass by pass, with the radix-8
// rotation constant as a parameter.
std::vector<float> modelForward128 (const float* x, const float* tw, std::uint32_t sqrtHalfBits)
{
    using C = std::complex<float>;
    // 128 = 4 * 4 * 8, matching the radix-4, radix-4 and radix-8 passes below.
    const std::size_t n = 128;
    // mul returns (c*re - s*im, c*im + s*re), written as separate float operations in a fixed
    // order. The model's rounding is therefore fixed and can be compared with the kernel bit for
    // bit, without relying on std::complex operators.
    auto mul = [] (C v, float c, float s) { return C (c * v.real() - s * v.imag(), c * v.imag() + s * v.real()); };
    auto add = [] (C a, C b) { return C (a.real() + b.real(), a.imag() + b.imag()); };
    auto sub = [] (C a, C b) { return C (a.real() - b.real(), a.imag() - b.imag()); };
    // minusI multiplies by -i, mapping (re, im) to (im, -re). plusI multiplies by +i.
    auto minusI = [] (C v) { return C (v.imag(), -v.real()); };
    auto plusI = [] (C v) { return C (-v.imag(), v.real()); };
    // o[1] = (u0 - u1) - i(u2 - u3), which makes this the 4-point DFT of the inputs taken in the
    // order u0, u2, u1, u3. Callers therefore pass their inputs in bit-reversed order.
    auto radix4 = [&] (C u0, C u1, C u2, C u3, C* o) {
        o[0] = add (add (u0, u1), add (u2, u3));
        o[2] = sub (add (u0, u1), add (u2, u3));
        o[1] = add (sub (u0, u1), minusI (sub (u2, u3)));
        o[3] = add (sub (u0, u1), plusI (sub (u2, u3)));
    };

    // First pass: 4-point transforms of x[r + j n/4] into position rev5(r).
    std::vector<C> p (n);
    // Each of the 32 groups takes the four points r, r + 64, r + 32 and r + 96, which is the
    // bit-reversed order radix4 expects. The group's outputs go to block 4 * rev5(r), so r = 1
    // lands at p[64..67].
    for (std::size_t r = 0; r < n / 4; ++r)
    {
        C o[4];
        radix4 (C (x[2 * r], x[2 * r + 1]), C (x[2 * (r + n / 2)], x[2 * (r + n / 2) + 1]),
                C (x[2 * (r + n / 4)], x[2 * (r + n / 4) + 1]), C (x[2 * (r + 3 * n / 4)], x[2 * (r + 3 * n / 4) + 1]), o);
        for (int j = 0; j < 4; ++j)
            p[4 * reverseBits (r, 5) + static_cast<std::size_t> (j)] = o[j];
    }
    // Second pass: radix-4 over b = 4, twiddles (f = 1, 2, 3) from the first 24 numbers.
    for (std::size_t base = 0; base < n; base += 16)
        for (std::size_t k = 0; k < 4; ++k)
        {
            // The first 24 twiddle floats form three blocks of 8, one per factor f: four first
            // factors and then four second factors for mul. For f = 2 and k = 3, mul reads tw[11]
            // and tw[15].
            auto t = [&] (int f, C v) { return mul (v, tw[8 * (f - 1) + k], tw[8 * (f - 1) + 4 + k]); };
            C o[4];
            // Factor 2 goes on the second input and factor 1 on the third, matching radix4's
            // bit-reversed input order.
            radix4 (p[base + k], t (2, p[base + k + 4]), t (1, p[base + k + 8]), t (3, p[base + k + 12]), o);
            for (int j = 0; j < 4; ++j)
                p[base + k + 4 * static_cast<std::size_t> (j)] = o[j];
        }
    // Final radix-8 pass over b = 16.
    const float h = floatFromBits (sqrtHalfBits);
    // This is q with its three bits reversed: 1 becomes 4, 3 (011) becomes 6 (110), and 4 becomes
    // 1.
    const int factor[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
    std::vector<float> out (2 * n);
    for (std::size_t k = 0; k < 16; ++k)
    {
        // k below 8 reads the segment at tw + 24 and k from 8 up reads tw + 136. Each segment
        // holds seven blocks of 16 floats, 8 first and 8 second factors indexed by k % 8. For k =
        // 10 and q = 2, mul reads seg[18] and seg[26]. The last float read is at 247, inside the
        // 256-float table.
        const float* seg = tw + 24 + 112 * (k / 8);
        C v[8];
        v[0] = p[k];
        for (int q = 1; q < 8; ++q)
            v[q] = mul (p[k + 16 * static_cast<std::size_t> (q)], seg[16 * (factor[q] - 1) + k % 8], seg[16 * (factor[q] - 1) + 8 + k % 8]);
        C e[4], o[4];
        // The two halves v[0..3] and v[4..7] each go through radix4 before being combined.
        radix4 (v[0], v[1], v[2], v[3], e);
        radix4 (v[4], v[5], v[6], v[7], o);
        {
            // Multiplies o[1] by h(1 - i), so (1, 0) becomes (h, -h).
            const float a = o[1].real() * h, b = o[1].imag() * h;
            o[1] = C (a + b, b - a);
        }
        // o[2] is multiplied by -i, an exact swap and negation.
        o[2] = minusI (o[2]);
        {
            // Multiplies o[3] by -h(1 + i), giving (-h(re - im), -h(re + im)).
            const float a = o[3].real() * -h, b = o[3].imag() * -h;
            o[3] = C (a - b, a + b);
        }
        for (std::size_t j = 0; j < 4; ++j)
        {
            // The sum goes to point k + 16j and the difference to point k + 16(j + 4).
            const C lo = add (e[j], o[j]), hi = sub (e[j], o[j]);
            out[2 * (k + 16 * j)] = lo.real();
            out[2 * (k + 16 * j) + 1] = lo.imag();
            out[2 * (k + 16 * (j + 4))] = hi.real();
            out[2 * (k + 16 * (j + 4)) + 1] = hi.imag();
        }
    }
    return out;
}

// The two bit patterns passed to the model are adjacent floats. The kernel must equal the model
// built with 0x3F3504F4 in every bit and must differ from the one built with 0x3F3504F3.
TEST (FftRadixKernels, RadixEightPassUsesTheRoundedUpSqrtHalf)
{
    const std::size_t n = 128;
    const RadixTables tables (7);
    const auto x = randomSignal (2 * n, 4242);
    Buffer dst (2 * n), work (2 * n);
    // Only the forward direction is modelled, so only the forward kernel runs here.
    runRadix (false, x.data(), dst.data, n, tables, work.data);

    const auto model = modelForward128 (x.data(), tables.twiddles.data, 0x3F3504F4u);
    const auto nearest = modelForward128 (x.data(), tables.twiddles.data, 0x3F3504F3u);
    EXPECT_TRUE (sameBits (dst.data, model.data(), 2 * n));
    EXPECT_FALSE (sameBits (dst.data, nearest.data(), 2 * n));
}
// ---------------------------------------------------------------------------------------
// The SSE levels: codelets, radix kernels and whole-array bit reversal

namespace sse
{
// One SSE level's codelet table, table builders, natural and permuted radix kernels and
// bit-reversal functions, gathered so the same tests can loop over both levels.
struct Level
{
    const char* name;
    const FftCodelet* codelets;
    float* (*buildSine) (std::int32_t, float*);
    float* (*buildTwiddles) (std::int32_t, const float*, std::int32_t, float*);
    void (*forward) (const float*, float*, std::size_t, const float*, const std::int32_t*, float*);
    void (*inverse) (const float*, float*, std::size_t, const float*, const std::int32_t*, float*);
    void (*forwardPermuted) (float*, std::size_t, const float*, float*, std::int32_t);
    void (*inversePermuted) (float*, std::size_t, const float*, float*, std::int32_t);
    void (*permuteInPlace) (float*, std::size_t, const std::int32_t*);
    void (*permuteCopy) (const float*, float*, std::size_t, const std::int32_t*);
    int largestM; // the natural-order kernels' largest complex order
};

// sse4 comes first. The sharing checks below treat kLevels[0] as the table the other level is
// compared with.
const Level kLevels[] = {
    { "sse4", fftCodeletTable_sse4, fftBuildSineTable_sse4, fftBuildRadixTwiddles_sse4, fftComplexRadixForward_sse4,
      fftComplexRadixInverse_sse4, fftComplexRadixForwardPermuted_sse4, fftComplexRadixInversePermuted_sse4,
      fftBitReversePermuteInPlace_sse4, fftBitReversePermuteCopy_sse4, 17 },
    { "sse2", fftCodeletTable_sse2, fftBuildSineTable_sse2, fftBuildRadixTwiddles_sse2, fftComplexRadixForward_sse2,
      fftComplexRadixInverse_sse2, fftComplexRadixForwardPermuted_sse2, fftComplexRadixInversePermuted_sse2,
      fftBitReversePermuteInPlace_sse2, fftBitReversePermuteCopy_sse2, 16 },
};

// Keeps only the levels that levelRuns reports true for by name, so tests skip levels the machine
// cannot run.
std::vector<const Level*> levelsToRun()
{
    std::vector<const Level*> run;
    for (const Level& l : kLevels)
        if (levelRuns (l.name))
            run.push_back (&l);
    return run;
}

// Each codelet table holds kFftCodeletSlots forward members first and then the same number of
// inverse members.
const FftCodelet& member (const Level& level, bool inverse, int slot)
{
    return level.codelets[(inverse ? kFftCodeletSlots : 0) + slot];
}

// Slots in [kFftCodeletRealScaled, kFftCodeletComplex) and from kFftCodeletComplexScaled on are
// scaled. This is the same rule the AVX small table uses.
bool isScaledSlot (int slot)
{
    return (slot >= kFftCodeletRealScaled && slot < kFftCodeletComplex) || slot >= kFftCodeletComplexScaled;
}

// Calls whichever function the slot carries. Plain slots ignore the scale.
void run (const FftCodelet& c, int slot, const float* src, float* dst, float scale)
{
    if (isScaledSlot (slot))
        c.scaled (src, dst, scale);
    else
        c.plain (src, dst);
}

// Checks that each slot has exactly one function, that orders 0 and 1 share one member between
// directions, and that the low orders are the same functions at both levels.
TEST (FftCodeletsSse, TableLayout)
{
    for (const Level* level : levelsToRun())
        for (int slot = 0; slot < kFftCodeletSlots; ++slot)
            for (bool inverse : { false, true })
            {
                const FftCodelet& c = member (*level, inverse, slot);
                EXPECT_EQ (c.plain == nullptr, isScaledSlot (slot)) << level->name << " slot " << slot;
                EXPECT_EQ (c.scaled == nullptr, ! isScaledSlot (slot)) << level->name << " slot " << slot;
                // Orders 0 and 1 are the same transform both ways; one member fills both tables.
                const int order = slot % 6;
                if (order <= 1)
                {
                    // The check compares function pointers, not results, so both directions must
                    // use one and the same function.
                    EXPECT_EQ (c.plain, member (*level, ! inverse, slot).plain);
                    EXPECT_EQ (c.scaled, member (*level, ! inverse, slot).scaled);
                }
                // The orders 0 to 2 (real) and 0 to 1 (complex) are shared between the levels.
                if (slot < kFftCodeletComplex ? order <= 2 : order <= 1)
                {
                    // For kLevels[0] itself this compares a member with itself. The check has
                    // force only for sse2.
                    EXPECT_EQ (c.plain, member (kLevels[0], inverse, slot).plain) << slot;
                    EXPECT_EQ (c.scaled, member (kLevels[0], inverse, slot).scaled) << slot;
                }
            }
    // Two specific members must be these shared codelets.
    EXPECT_EQ (member (kLevels[0], false, 0).plain, &fftRealCodelet0);
    EXPECT_EQ (member (kLevels[1], true, kFftCodeletComplex).plain, &fftComplexCodelet0);
}

// Every member of every table against FFTW in double precision: the real forward members give
// the packed spectrum, the real inverse members N times the signal of a packed spectrum, the
// complex members the unnormalised DFT; scaled members the same times the scale.
TEST (FftCodeletsSse, EveryMemberAgainstDoublePrecision)
{
    // Each slot in each direction is compared with a double-precision reference, using a relative
    // RMS limit and a per-element relative limit.
    for (const Level* level : levelsToRun())
        for (bool inverse : { false, true })
            for (int slot = 0; slot < kFftCodeletSlots; ++slot)
            {
                const int order = slot % 6;
                const bool real = slot < kFftCodeletComplex;
                const std::size_t n = std::size_t { 1 } << order;
                const std::size_t floats = real ? n : 2 * n;
                // Scaled slots use 0.3. Plain slots get 1, which leaves the reference unchanged.
                const float scale = isScaledSlot (slot) ? 0.3f : 1.0f;
                const auto x = randomSignal (floats, 40u + static_cast<unsigned> (slot));
                // One extra float is prefilled with 99, so the check below catches a write past
                // the end.
                std::vector<float> out (floats + 1, 99.0f);
                run (member (*level, inverse, slot), slot, x.data(), out.data(), scale);
                EXPECT_EQ (out[floats], 99.0f) << "wrote past the end, slot " << slot;

                std::vector<double> want;
                if (real)
                {
                    // Real slots use the packed-spectrum references. Complex slots flatten the
                    // complex DFT into interleaved pairs.
                    want = inverse ? referenceInverse (x) : referenceForward (x);
                }
                else
                {
                    for (const auto& z : referenceDft (x.data(), n, inverse))
                    {
                        want.push_back (z.real());
                        want.push_back (z.imag());
                    }
                }
                for (auto& v : want)
                    v *= scale;
                // compare returns both the relative RMS and the largest relative element error.
                const Error e = compare (out.data(), want);
                EXPECT_LE (e.relativeRms, 1e-6) << level->name << (inverse ? " inverse" : " forward") << " slot " << slot;
                EXPECT_LE (e.maxRelative, 2e-6) << level->name << (inverse ? " inverse" : " forward") << " slot " << slot;
            }
}

TEST (FftCodeletsSse, RoundTripsExactCasesAndPlacement)
{
    for (const Level* level : levelsToRun())
    {
        SCOPED_TRACE (level->name);
        // Worked case: DC 10, Nyquist 1 - 2 + 3 - 4 = -2, and bin 1 = (1 - 3) + i(4 - 2) = -2 +
        // 2i. All are exact.
        const float in[4] = { 1, 2, 3, 4 };
        float out[4];
        member (*level, false, 2).plain (in, out);
        EXPECT_EQ (std::vector<float> (out, out + 4), (std::vector<float> { 10, -2, -2, 2 }));

        for (int order = 0; order <= 5; ++order)
            for (bool real : { true, false })
            {
                const std::size_t n = std::size_t { 1 } << order;
                const std::size_t floats = real ? n : 2 * n;
                const int slot = (real ? 0 : kFftCodeletComplex) + order;
                const auto x = randomSignal (floats, 60u + static_cast<unsigned> (order));

                // Forward then inverse: N times the input; the scaled inverse with 1/N: the input.
                std::vector<float> spectrum (floats), back (floats), scaledBack (floats);
                member (*level, false, slot).plain (x.data(), spectrum.data());
                member (*level, true, slot).plain (spectrum.data(), back.data());
                // slot + 6 is the scaled member of the same order. Scaling by 1/N brings the round
                // trip back to x.
                member (*level, true, slot + 6).scaled (spectrum.data(), scaledBack.data(), 1.0f / static_cast<float> (n));
                for (std::size_t i = 0; i < floats; ++i)
                {
                    // The tolerance for the unscaled round trip grows with n, as the values do.
                    EXPECT_NEAR (back[i], static_cast<float> (n) * x[i], 4e-6 * static_cast<double> (n)) << order << " " << i;
                    EXPECT_NEAR (scaledBack[i], x[i], 4e-6) << order << " " << i;
                }

                // Scaling by 1/N gives the unscaled bits times 2^-order, in both directions.
                for (bool inverse : { false, true })
                {
                    const float* src = inverse ? spectrum.data() : x.data();
                    std::vector<float> plain (floats), scaled (floats);
                    member (*level, inverse, slot).plain (src, plain.data());
                    // Multiplying by 2^-order is exact for normal values. The scaled member must
                    // therefore match the plain output shifted by ldexp in every bit.
                    member (*level, inverse, slot + 6).scaled (src, scaled.data(), std::ldexp (1.0f, -order));
                    for (auto& v : plain)
                        v = std::ldexp (v, -order);
                    EXPECT_TRUE (sameBits (plain.data(), scaled.data(), floats)) << "order " << order;
                }

                // In place and at every 4-byte offset: the same bits, for every slot of this kind.
                for (int s : { slot, slot + 6 })
                    for (bool inverse : { false, true })
                    {
                        const float* src = inverse ? spectrum.data() : x.data();
                        std::vector<float> want (floats);
                        run (member (*level, inverse, s), s, src, want.data(), 0.75f);
                        for (std::size_t offset : { 0, 1, 2, 3 })
                        {
                            // a sits at offset and b at 3 - offset, so across the loop both
                            // in-place and out-of-place data take each of the four 4-byte
                            // positions from 0 to 12 bytes.
                            Buffer a (floats, offset), b (floats, 3 - offset);
                            std::memcpy (a.data, src, floats * sizeof (float));
                            run (member (*level, inverse, s), s, a.data, a.data, 0.75f);
                            run (member (*level, inverse, s), s, src, b.data, 0.75f);
                            EXPECT_TRUE (sameBits (a.data, want.data(), floats)) << "slot " << s << " offset " << offset;
                            EXPECT_TRUE (sameBits (b.data, want.data(), floats)) << "slot " << s << " offset " << offset;
                        }
                    }
            }
    }
}

// The two levels must give identical bits for every slot. sse4 runs out of place and sse2 runs in
// place on a copy.
TEST (FftCodeletsSse, TheLevelsGiveTheSameBits)
{
    if (! levelRuns ("sse4") || ! levelRuns ("sse2"))
        GTEST_SKIP() << "needs both SSE levels";
    for (bool inverse : { false, true })
        for (int slot = 0; slot < kFftCodeletSlots; ++slot)
        {
            // Real slots hold n floats and complex slots hold 2n, where n = 2^(slot % 6).
            const std::size_t floats = (slot < kFftCodeletComplex ? 1 : 2) * (std::size_t { 1 } << (slot % 6));
            const auto x = randomSignal (floats, 90u + static_cast<unsigned> (slot));
            for (std::size_t offset : { 0, 1 })
            {
                Buffer a (floats, offset), b (floats, offset);
                run (member (kLevels[0], inverse, slot), slot, x.data(), a.data, 0.1f);
                std::memcpy (b.data, x.data(), floats * sizeof (float));
                run (member (kLevels[1], inverse, slot), slot, b.data, b.data, 0.1f);
                EXPECT_TRUE (sameBits (a.data, b.data, floats)) << (inverse ? "inverse" : "forward") << " slot " << slot;
            }
        }
}

// The tables a record of complex order m carries, built by the level's own builders.
struct Tables
{
    // Built only when m + 1 exceeds 10, and then with the level's own sine builder.
    Buffer sine;
    Buffer twiddles;
    Buffer bitReverse;

    // Same sizes as RadixTables, except the twiddle buffer has 8 spare floats.
    Tables (const Level& level, int m)
        : sine ((std::size_t { 1 } << (m + 1)) / 4 + 8),
          twiddles ((std::size_t { 2 } << m) + 8),
          bitReverse ((std::size_t { 1 } << (m - 2)) + 8)
    {
        const float* s = kFftStaticSineTable;
        int a = 10;
        if (m + 1 > 10)
        {
            level.buildSine (m + 1, sine.data);
            s = sine.data;
            a = m + 1;
        }
        level.buildTwiddles (m, s, a, twiddles.data);
        fftBuildBitReverseTable (m, reinterpret_cast<std::int32_t*> (bitReverse.data));
    }

    const std::int32_t* reverse() const { return reinterpret_cast<const std::int32_t*> (bitReverse.data); }
};

// Picks the level's inverse or forward natural-order kernel and passes it this record's tables.
void natural (const Level& level, bool inverse, const float* src, float* dst, std::size_t n, const Tables& t, float* work)
{
    (inverse ? level.inverse : level.forward) (src, dst, n, t.twiddles.data, t.reverse(), work);
}

// Returns x with complex point j taken from point reverseBits(j, m). For m = 3, point 1 comes from
// point 4. Applying it twice gives back x.
std::vector<float> bitReversed (const std::vector<float>& x, int m)
{
    const std::size_t n = std::size_t { 1 } << m;
    std::vector<float> y (2 * n);
    for (std::size_t j = 0; j < n; ++j)
    {
        const std::size_t r = reverseBits (j, m);
        y[2 * j] = x[2 * r];
        y[2 * j + 1] = x[2 * r + 1];
    }
    return y;
}

// Natural-order kernels are checked from m = 3 up to the level's largestM.
TEST (FftRadixKernelsSse, AgainstDoublePrecisionReference)
{
    for (const Level* level : levelsToRun())
        for (int m = 3; m <= level->largestM; ++m)
        {
            const std::size_t n = std::size_t { 1 } << m;
            const Tables tables (*level, m);
            const auto x = randomSignal (2 * n, 100 + static_cast<unsigned> (m));
            Buffer dst (2 * n), work (2 * n);
            for (bool inverse : { false, true })
            {
                natural (*level, inverse, x.data(), dst.data, n, tables, work.data);
                const auto want = referenceDft (x.data(), n, inverse);
                EXPECT_LE (relativeRms (dst.data, want), 1e-6) << level->name << " m " << m << (inverse ? " inverse" : " forward");
                // The permuted kernels are checked only from m = 6, with interleave 1, against the
                // same reference.
                if (m < 6)
                    continue;
                auto data = bitReversed (x, m);
                (inverse ? level->inversePermuted : level->forwardPermuted) (data.data(), n, tables.twiddles.data, work.data, 1);
                EXPECT_LE (relativeRms (data.data(), want), 1e-6) << level->name << " permuted m " << m;
            }
        }
}

// The impulse and constant must give exact results at each level from m = 3 to 13, as in the AVX
// test.
TEST (FftRadixKernelsSse, ImpulseAndConstantAreExact)
{
    for (const Level* level : levelsToRun())
        for (int m : { 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 })
        {
            const std::size_t n = std::size_t { 1 } << m;
            const Tables tables (*level, m);
            Buffer dst (2 * n), work (2 * n);
            std::vector<float> impulse (2 * n, 0.0f), constant (2 * n);
            impulse[0] = 1.0f;
            for (std::size_t i = 0; i < n; ++i)
            {
                constant[2 * i] = 0.75f;
                constant[2 * i + 1] = -0.5f;
            }
            for (bool inverse : { false, true })
            {
                natural (*level, inverse, impulse.data(), dst.data, n, tables, work.data);
                for (std::size_t k = 0; k < n; ++k)
                {
                    ASSERT_EQ (dst.data[2 * k], 1.0f) << level->name << " m " << m << " bin " << k;
                    ASSERT_EQ (dst.data[2 * k + 1], 0.0f) << level->name << " m " << m << " bin " << k;
                }
                natural (*level, inverse, constant.data(), dst.data, n, tables, work.data);
                EXPECT_EQ (dst.data[0], 0.75f * static_cast<float> (n));
                EXPECT_EQ (dst.data[1], -0.5f * static_cast<float> (n));
                for (std::size_t k = 2; k < 2 * n; ++k)
                    ASSERT_EQ (dst.data[k], 0.0f) << level->name << " m " << m << " at " << k;
            }
        }
}

// A destination apart from the source and 16-byte aligned is the working buffer: the caller's
// work area stays untouched. In place, or to a destination that is only 8-byte aligned, the
// work area serves, with the same bits.
TEST (FftRadixKernelsSse, PlacementGivesIdenticalBitsAndSparesTheWorkArea)
{
    // Besides the fixed list, the level's own largest order (17 for sse4, 16 for sse2) is
    // included.
    for (const Level* level : levelsToRun())
        for (int m : { 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, level->largestM })
            for (bool inverse : { false, true })
            {
                const std::size_t n = std::size_t { 1 } << m;
                const Tables tables (*level, m);
                const auto x = randomSignal (2 * n, 7 + static_cast<unsigned> (m));

                // The reference destination is 4 floats (16 bytes) past the allocation start and
                // distinct from the source.
                Buffer reference (2 * n, 4), work (2 * n);
                for (std::size_t i = 0; i < 2 * n; ++i)
                    work.data[i] = floatFromBits (0x7FC0BEEFu);
                natural (*level, inverse, x.data(), reference.data, n, tables, work.data);
                for (std::size_t i = 0; i < 2 * n; ++i)
                    ASSERT_EQ (bitsOf (work.data[i]), 0x7FC0BEEFu) << level->name << " m " << m << " work touched at " << i;

                // For sse2 at m = 4, the kernel is given a null work area in place. It must still
                // reproduce the reference bits.
                if (m == 4 && std::string (level->name) == "sse2")
                {
                    // Sixteen points at this level go straight through: no work area at all.
                    Buffer inPlace (2 * n, 2);
                    std::memcpy (inPlace.data, x.data(), 2 * n * sizeof (float));
                    natural (*level, inverse, inPlace.data, inPlace.data, n, tables, nullptr);
                    EXPECT_TRUE (sameBits (inPlace.data, reference.data, 2 * n));
                }
                for (std::size_t offset : { 0, 2, 6 })
                {
                    // Offsets 0, 2 and 6 floats put inPlace 0, 8 or 24 bytes in. shifted is 2
                    // floats further, so its destination is 8 bytes off a 16-byte boundary.
                    Buffer inPlace (2 * n, offset), shifted (2 * n, offset + 2), source (2 * n, offset + 4);
                    std::memcpy (inPlace.data, x.data(), 2 * n * sizeof (float));
                    std::memcpy (source.data, x.data(), 2 * n * sizeof (float));
                    natural (*level, inverse, inPlace.data, inPlace.data, n, tables, work.data);
                    natural (*level, inverse, source.data, shifted.data, n, tables, work.data);
                    EXPECT_TRUE (sameBits (inPlace.data, reference.data, 2 * n)) << level->name << " m " << m << " offset " << offset;
                    EXPECT_TRUE (sameBits (shifted.data, reference.data, 2 * n)) << level->name << " m " << m << " offset " << offset;
                    EXPECT_TRUE (sameBits (source.data, x.data(), 2 * n)) << "source written";
                }
            }
}

// On bit-reversed input the permuted kernels give the natural-order kernels' bits, or with the
// flag 0 the same values in split blocks: the real parts of points 4b to 4b + 3, then their
// imaginary parts.
TEST (FftRadixKernelsSse, PermutedKernelsMatchTheNaturalOnes)
{
    // Permuted kernels are checked from m = 6 up to the level's largestM, at an aligned and an
    // offset placement.
    for (const Level* level : levelsToRun())
        for (int m = 6; m <= level->largestM; ++m)
            for (bool inverse : { false, true })
            {
                const std::size_t n = std::size_t { 1 } << m;
                const Tables tables (*level, m);
                const auto x = randomSignal (2 * n, 300 + static_cast<unsigned> (m));
                Buffer want (2 * n), work (2 * n);
                natural (*level, inverse, x.data(), want.data, n, tables, work.data);
                const auto permuted = bitReversed (x, m);

                for (std::size_t offset : { 0, 2 }) // aligned in place, or through the work area
                    for (std::int32_t interleave : { 1, 0 })
                    {
                        Buffer data (2 * n, offset);
                        std::memcpy (data.data, permuted.data(), 2 * n * sizeof (float));
                        (inverse ? level->inversePermuted : level->forwardPermuted) (data.data, n, tables.twiddles.data,
                                                                                     work.data, interleave);
                        bool same = true;
                        for (std::size_t k = 0; k < n && same; ++k)
                        {
                            // At these levels each split block holds 4 points in 8 floats. For k =
                            // 6, the real part is at 8 + 2 = 10 and the imaginary part at 14.
                            const std::size_t re = interleave == 1 ? 2 * k : 8 * (k / 4) + k % 4;
                            const std::size_t im = interleave == 1 ? 2 * k + 1 : re + 4;
                            same = bitsOf (data.data[re]) == bitsOf (want.data[2 * k])
                                   && bitsOf (data.data[im]) == bitsOf (want.data[2 * k + 1]);
                        }
                        EXPECT_TRUE (same) << level->name << " m " << m << " offset " << offset << " interleave " << interleave;
                    }
            }
}

// The radix-8 butterflies form their eighth-turn products with sqrt(1/2) rounded to nearest.
TEST (FftRadixKernelsSse, RadixEightUsesSqrtHalfRoundedToNearest)
{
    // The 8-point forward is called with null twiddle, reverse and work pointers, so the 8-point
    // path must not read them.
    for (const Level* level : levelsToRun())
    {
        float x[16] = {}, y[16];
        // Floats are interleaved, so x[2] is the real part of point 1. y[2] and y[3] hold bin 1,
        // whose two expected patterns differ only in the sign bit.
        x[2] = 1.0f; // a unit at point 1: X[k] = e^(-2 pi i k / 8)
        level->forward (x, y, 8, nullptr, nullptr, nullptr);
        EXPECT_EQ (bitsOf (y[2]), 0x3F3504F3u) << level->name;
        EXPECT_EQ (bitsOf (y[3]), 0xBF3504F3u) << level->name;
    }
}

// Both the in-place and copying permutations must give bitReversed's exact result. Applying the
// in-place permutation a second time must restore the input.
TEST (FftBitReversalSse, WholeArrayPermutations)
{
    for (const Level* level : levelsToRun())
        for (int m : { 3, 4, 5, 6, 7, 10, 16, 17 })
        {
            const std::size_t n = std::size_t { 1 } << m;
            // The table gets n/4 + 16 int32 entries for fftBuildBitReverseTable to fill.
            std::vector<std::int32_t> table ((n / 4) + 16);
            fftBuildBitReverseTable (m, table.data());
            const auto x = randomSignal (2 * n, 11u + static_cast<unsigned> (m));
            const auto want = bitReversed (x, m);

            for (std::size_t offset : { 0, 2 })
            {
                // The in-place buffer sits at offset 0 or 2 floats and the copy at the other.
                Buffer inPlace (2 * n, offset), copy (2 * n, 2 - offset);
                std::memcpy (inPlace.data, x.data(), 2 * n * sizeof (float));
                level->permuteInPlace (inPlace.data, n, table.data());
                level->permuteCopy (x.data(), copy.data, n, table.data());
                EXPECT_TRUE (sameBits (inPlace.data, want.data(), 2 * n)) << level->name << " in place, m " << m;
                EXPECT_TRUE (sameBits (copy.data, want.data(), 2 * n)) << level->name << " copy, m " << m;

                // Twice is the identity.
                level->permuteInPlace (inPlace.data, n, table.data());
                EXPECT_TRUE (sameBits (inPlace.data, x.data(), 2 * n)) << level->name << " twice, m " << m;
            }
        }
}
// The real passes of both levels read differently laid out tables of the same values and give
// the same bits; in place and out of place, aligned or not.
TEST (FftRealPassesSse, TheLevelsGiveTheSameBits)
{
    if (! levelRuns ("sse4") || ! levelRuns ("sse2"))
        GTEST_SKIP() << "needs both SSE levels";
    // Orders above 10 build one sine table with the sse4 builder and feed it to both levels' table
    // builders, so their tables come from the same values.
    for (int order : { 5, 6, 9, 12, 18 })
    {
        // h is the count passed to the real passes, half the number of floats.
        const std::size_t n = std::size_t { 1 } << order, h = n / 2;
        std::vector<float> sine;
        const float* S = kFftStaticSineTable;
        int s = 10;
        if (order > 10)
        {
            sine.resize (n / 4 + 16);
            fftBuildSineTable_sse4 (order, sine.data());
            S = sine.data();
            s = order;
        }
        // Each pre and post table gets n/2 + 8 floats.
        Buffer post4 (n / 2 + 8), pre4 (n / 2 + 8), post2 (n / 2 + 8), pre2 (n / 2 + 8);
        fftBuildRealPostTable_sse4 (order, S, s, post4.data);
        fftBuildRealPreTable_sse4 (order, S, s, pre4.data);
        fftBuildRealPostTable_sse2 (order, S, s, post2.data);
        fftBuildRealPreTable_sse2 (order, S, s, pre2.data);
        const auto x = randomSignal (n, 70u + static_cast<unsigned> (order));
        for (std::size_t offset : { 0, 1, 2 })
        {
            Buffer a (n, offset), b (n, offset), c (n, 4 - offset), d (n, 4 - offset);
            std::memcpy (a.data, x.data(), n * sizeof (float));
            std::memcpy (b.data, x.data(), n * sizeof (float));
            // Post-processing runs in place at each level with its own post table. The results
            // must agree in every bit.
            fftRealPostProcess_sse4 (a.data, static_cast<std::int32_t> (h), 1, post4.data);
            fftRealPostProcess_sse2 (b.data, static_cast<std::int32_t> (h), 1, post2.data);
            EXPECT_TRUE (sameBits (a.data, b.data, n)) << "post, order " << order << " offset " << offset;
            EXPECT_TRUE (sameBits (a.data, x.data(), 2)) << "bin 0 is the caller's";

            fftRealPreProcess_sse4 (x.data(), c.data, static_cast<std::int32_t> (h), -1, pre4.data);
            fftRealPreProcess_sse2 (x.data(), d.data, static_cast<std::int32_t> (h), -1, pre2.data);
            // Pre-processing is compared from float 2 on, so the first two floats are excluded
            // from the check.
            EXPECT_TRUE (sameBits (c.data + 2, d.data + 2, n - 2)) << "pre, order " << order << " offset " << offset;
            std::memcpy (a.data, x.data(), n * sizeof (float));
            // sse2 pre-processing in place must give the same bits as its out-of-place result in
            // d.
            fftRealPreProcess_sse2 (a.data, a.data, static_cast<std::int32_t> (h), -1, pre2.data);
            EXPECT_TRUE (sameBits (a.data + 2, d.data + 2, n - 2)) << "pre in place, order " << order;
        }
    }
}
} // namespace sse
} // namespace
