// The harmonic product: at every level bit for bit the scalar expression per bin, with the
// harmonics past len/2 and len/3 taken as zero, over lengths that put the range ends
// everywhere in a block, at any offset; nothing read past len (the source sits at the end of a
// guarded region whose canaries are NaN-free floats the result would show), nothing written
// past len; arguments checked first.
#include "dsp/primitives/VectorHarmonicProduct.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/GuardedBuffer.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace primtest;
using testsupport::GuardedArray;

namespace
{
using ProductFn = PrimStatus (*) (const float*, float, float*, std::int32_t);

// Maps each level this run covers to its kernel by name. Any name other than "avx" or "sse4" gets
// the SSE2 kernel, so the list keeps the order and count of levelsToRun.
std::vector<std::pair<const char*, ProductFn>> levels()
{
    std::vector<std::pair<const char*, ProductFn>> run;
    for (const PrimLevel* L : levelsToRun())
    {
        const std::string name = L->name;
        if (name == "avx")
            run.emplace_back ("avx", vecHarmonicProduct_avx);
        else if (name == "sse4")
            run.emplace_back ("sse4", vecHarmonicProduct_sse4);
        else
            run.emplace_back ("sse2", vecHarmonicProduct_sse2);
    }
    return run;
}

// Reinterprets the float's bits, so comparisons tell -0 from +0 and see every bit of the result.
std::uint32_t bits (float v)
{
    std::uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

// One pick in 16 gives a signed zero. One in 16 gives infinity or a quiet NaN, only when specials
// is set. One in 16 is scaled by 2^-149 to 2^100 so subnormals and large magnitudes occur. The
// rest fall in [-0.2, 1.2]; without specials the second pick also lands there.
float value (std::mt19937& rng, bool specials)
{
    const unsigned pick = rng() % 16;
    if (pick == 0)
        return (rng() & 1) ? 0.0f : -0.0f;
    if (specials && pick == 1)
        return (rng() & 1) ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
    if (pick == 2)
        return std::ldexp (std::uniform_real_distribution<float> (-2.0f, 2.0f) (rng), std::uniform_int_distribution<int> (-149, 100) (rng));
    return std::uniform_real_distribution<float> (-0.2f, 1.2f) (rng);
}

// Each volatile store rounds to float, fixing the order: 2·s[m], then (s[2m]+offset)/2, then
// (s[3m]+offset)/3, then two products. With n = 7, m = 2 reads s[4] (2 < 3) but takes 0 for the
// third harmonic (2 < 7/3 = 2 fails), while m = 3 takes 0 for both.
float body (const std::vector<float>& s, std::size_t m, float offset)
{
    const std::size_t n = s.size();
    volatile float p = 2.0f * s[m];
    volatile float second = ((m < n / 2 ? s[2 * m] : 0.0f) + offset) / 2.0f;
    volatile float third = ((m < n / 3 ? s[3 * m] : 0.0f) + offset) / 3.0f;
    p = p * second;
    p = p * third;
    return p;
}
} // namespace

TEST (HarmonicProduct, EveryLevelGivesTheScalarExpressionBitForBit)
{
    std::mt19937 rng (52);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 110; ++n)
        lengths.push_back (n);
    lengths.push_back (4096);
    for (const auto& [name, op] : levels())
    {
        SCOPED_TRACE (name);
        for (bool specials : { false, true })
            for (float offset : { 0.15f, -0.0f })
                for (std::size_t len : lengths)
                    for (std::size_t offsetBytes : { 0u, 4u, 20u, 2u })
                    {
                        // The destination offset follows the source one (0→12, 4→8, 20→24, 2→26
                        // bytes), so the two arrays seldom share an alignment. The 2-byte cases
                        // put the floats off four-byte alignment.
                        GuardedArray<float> s (len, offsetBytes), dst (len, (offsetBytes * 7 + 12) % 32);
                        std::vector<float> v (len);
                        for (std::size_t i = 0; i < len; ++i)
                        {
                            v[i] = value (rng, specials);
                            putAt (s.data(), i, v[i]);
                        }
                        ASSERT_EQ (op (s.data(), offset, dst.data(), static_cast<std::int32_t> (len)), kPrimOk);
                        for (std::size_t m = 0; m < len; ++m)
                        {
                            const float got = getAt (dst.data(), m), want = body (v, m, offset);
                            // A NaN is accepted whatever its sign and payload; every other value
                            // must match bit for bit.
                            if (std::isnan (want))
                                ASSERT_TRUE (std::isnan (got)) << "len " << len << " at " << m;
                            else
                                ASSERT_EQ (bits (got), bits (want)) << "len " << len << " offset " << offsetBytes << " at " << m;
                        }
                        // Guards on both arrays catch any access outside the len elements, before
                        // or after them.
                        ASSERT_TRUE (s.guardsIntact() && dst.guardsIntact()) << "len " << len;
                    }
    }
}

// Reads stop at len: values just past the end, were they read as harmonics, would change
// the last bins of the first two ranges.
TEST (HarmonicProduct, ReadsNothingPastTheEnd)
{
    for (const auto& [name, op] : levels())
    {
        SCOPED_TRACE (name);
        // The lengths sit on and beside multiples of 2 and 3, where the last bins of the halves
        // and thirds change.
        for (std::size_t len : { 24u, 25u, 47u, 48u, 49u, 96u, 100u })
        {
            // Everything past the len source values is 1000. A harmonic read at 2m or 3m beyond
            // len would turn a bin whose harmonic must be zero into a product with 1000 + offset.
            std::vector<float> backing (3 * len + 32, 1000.0f);
            std::vector<float> v (len);
            for (std::size_t i = 0; i < len; ++i)
                backing[i] = v[i] = 0.01f * static_cast<float> (i + 1);
            std::vector<float> got (len);
            ASSERT_EQ (op (backing.data(), 0.15f, got.data(), static_cast<std::int32_t> (len)), kPrimOk);
            for (std::size_t m = 0; m < len; ++m)
                ASSERT_EQ (bits (got[m]), bits (body (v, m, 0.15f))) << "len " << len << " at " << m;
        }
    }
}

TEST (HarmonicProduct, ChecksComeBeforeWork)
{
    for (const auto& [name, op] : levels())
    {
        SCOPED_TRACE (name);
        // dst starts at 9, so a write made before a failing check would show.
        float s[3] = { 1, 2, 3 }, dst[3] = { 9, 9, 9 };
        EXPECT_EQ (op (nullptr, 0.15f, dst, 3), kPrimErrNullPointer);
        EXPECT_EQ (op (s, 0.15f, nullptr, 3), kPrimErrNullPointer);
        // Zero, a negative length and the most negative length are each rejected as bad lengths.
        for (std::int32_t len : { 0, -1, INT32_MIN })
            EXPECT_EQ (op (s, 0.15f, dst, len), kPrimErrBadLength);
        for (float v : dst)
            EXPECT_EQ (v, 9.0f);
    }
}
