// Squares into complex values with zero imaginary parts: at every level bit for bit the
// scalar product per value (signed zeros, subnormals that square to zero, overflow to
// infinity; a NaN need only stay a NaN), every imaginary part +0, nothing written past 2n
// floats, src untouched, at any offset of either array; arguments checked first.
#include "dsp/primitives/VectorSquareToComplex.h"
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
using SquareFn = PrimStatus (*) (const float*, float*, std::int32_t);

// Maps each level that runs here to its entry point by name; any name other than avx or sse4 gets
// the sse2 entry.
std::vector<std::pair<const char*, SquareFn>> levels()
{
    std::vector<std::pair<const char*, SquareFn>> run;
    for (const PrimLevel* L : levelsToRun())
    {
        const std::string name = L->name;
        if (name == "avx")
            run.emplace_back ("avx", vecSquareToComplex_avx);
        else if (name == "sse4")
            run.emplace_back ("sse4", vecSquareToComplex_sse4);
        else
            run.emplace_back ("sse2", vecSquareToComplex_sse2);
    }
    return run;
}

// Bit patterns, so comparisons tell -0 from +0 and compare infinities exactly.
std::uint32_t bits (float v)
{
    std::uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

float value (std::mt19937& rng)
{
    // Eight of twelve draws are ordinary values within ±1000; the rest give signed zeros, infinity
    // or a negative quiet NaN, subnormals up to 999 times the smallest one (0 when the multiplier
    // is 0), which square to zero, and one of two extreme values.
    switch (rng() % 12)
    {
        case 0: return (rng() & 1) ? 0.0f : -0.0f;
        case 1: return (rng() & 1) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::quiet_NaN();
        case 2: return std::numeric_limits<float>::denorm_min() * static_cast<float> (rng() % 1000);
        // 3e19 squared is 9e38, above the float maximum, so it becomes infinity; (-2e-20) squared
        // is 4e-40, which lies in the subnormal range.
        case 3: return (rng() & 1) ? 3e19f : -2e-20f;  // squares overflow and underflow
        default: return std::uniform_real_distribution<float> (-1e3f, 1e3f) (rng);
    }
}
} // namespace

TEST (SquareToComplex, EveryLevelGivesTheScalarSquaresAndZeroImaginaryParts)
{
    std::mt19937 rng (52);
    for (const auto& [name, op] : levels())
    {
        SCOPED_TRACE (name);
        for (std::size_t len = 1; len <= 40; ++len)
            for (std::size_t offset : { 0u, 4u, 12u, 20u, 2u })
            {
                // dst sits at a different offset from src: offsets 0, 4, 12, 20 and 2 give 8, 28,
                // 4, 12 and 18.
                GuardedArray<float> src (len, offset), dst (2 * len, (offset * 5 + 8) % 32);
                std::vector<float> v (len);
                for (std::size_t i = 0; i < len; ++i)
                {
                    v[i] = value (rng);
                    putAt (src.data(), i, v[i]);
                }
                // -7 is neither a square nor +0, so any part left unwritten fails.
                for (std::size_t i = 0; i < 2 * len; ++i)
                    putAt (dst.data(), i, -7.0f);
                ASSERT_EQ (op (src.data(), dst.data(), static_cast<std::int32_t> (len)), kPrimOk);
                for (std::size_t i = 0; i < len; ++i)
                {
                    // volatile makes the scalar square a stored float, which is the value the
                    // kernel must match bit for bit.
                    volatile float square = v[i] * v[i];
                    const float re = getAt (dst.data(), 2 * i), im = getAt (dst.data(), 2 * i + 1);
                    if (std::isnan (v[i]))
                        ASSERT_TRUE (std::isnan (re)) << "len " << len << " at " << i;
                    else
                        ASSERT_EQ (bits (re), bits (square)) << "len " << len << " offset " << offset << " at " << i;
                    // The imaginary part must be +0 with every bit clear; -0 fails.
                    ASSERT_EQ (bits (im), 0u) << "len " << len << " offset " << offset << " at " << i;
                    ASSERT_EQ (bits (getAt (src.data(), i)), bits (v[i]));
                }
                ASSERT_TRUE (src.guardsIntact() && dst.guardsIntact()) << "len " << len << " offset " << offset;
            }
    }
}

TEST (SquareToComplex, ChecksComeBeforeWork)
{
    for (const auto& [name, op] : levels())
    {
        SCOPED_TRACE (name);
        float src[2] = { 2, 3 }, dst[4] = { 9, 9, 9, 9 };
        EXPECT_EQ (op (nullptr, dst, 2), kPrimErrNullPointer);
        EXPECT_EQ (op (src, nullptr, 2), kPrimErrNullPointer);
        // Zero is rejected like a negative length rather than treated as an empty call.
        for (std::int32_t len : { 0, -1, INT32_MIN })
            EXPECT_EQ (op (src, dst, len), kPrimErrBadLength);
        // A rejected call writes nothing into dst.
        for (float v : dst)
            EXPECT_EQ (v, 9.0f);
    }
}
