// The product of packed spectra with src conjugated: at every level bit for bit what
// conjugating src in memory and then the plain product give (infinities, signed zeros and
// subnormals included; a NaN need only stay a NaN, as its sign and payload follow the
// compiler's and the lanes' operand order), and bit for bit a scalar body with every product
// rounded; src is left as it was.
#include "dsp/primitives/VectorComplex.h"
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
using SpectrumOp = PrimStatus (*) (const float*, float*, std::int32_t);

struct ConjLevel
{
    const char* name;
    SpectrumOp conjProduct;
    SpectrumOp product;
};

std::vector<ConjLevel> conjLevelsToRun()
{
    std::vector<ConjLevel> run;
    for (const PrimLevel* L : levelsToRun())
    {
        const std::string name = L->name;
        if (name == "avx")
            run.push_back ({ "avx", vecMultiplyConjPackedSpectrum_avx, vecMultiplyPackedSpectrum_avx });
        else if (name == "sse4")
            run.push_back ({ "sse4", vecMultiplyConjPackedSpectrum_sse4, vecMultiplyPackedSpectrum_sse4 });
        else
            run.push_back ({ "sse2", vecMultiplyConjPackedSpectrum_sse2, vecMultiplyPackedSpectrum_sse2 });
    }
    return run;
}

std::uint32_t bits (float v)
{
    std::uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

// Bits equal, or both NaN.
::testing::AssertionResult same (float got, float want)
{
    if (bits (got) == bits (want) || (std::isnan (got) && std::isnan (want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "got 0x" << bits (got) << " want 0x" << bits (want);
}

// The pairs start after DC, and after Nyquist when the length is even.
std::size_t firstPair (std::size_t len) { return len % 2 == 0 ? 2 : 1; }

std::vector<float> conjugated (std::vector<float> s)
{
    for (std::size_t k = firstPair (s.size()); k + 1 < s.size(); k += 2)
        s[k + 1] = -s[k + 1];
    return s;
}

// The generic body: DC and Nyquist real, then (sr, -si) * (dr, di) with each product rounded.
std::vector<float> genericBody (const std::vector<float>& s, std::vector<float> d)
{
    volatile float p[4];
    d[0] = s[0] * d[0];
    if (d.size() % 2 == 0)
        d[1] = s[1] * d[1];
    for (std::size_t k = firstPair (d.size()); k + 1 < d.size(); k += 2)
    {
        const float sr = s[k], si = -s[k + 1], dr = d[k], di = d[k + 1];
        p[0] = sr * dr;
        p[1] = si * di;
        p[2] = si * dr;
        p[3] = sr * di;
        d[k] = p[0] - p[1];
        d[k + 1] = p[2] + p[3];
    }
    return d;
}

float value (std::mt19937& rng, bool specials)
{
    const unsigned pick = rng() % 16;
    if (pick == 0)
        return (rng() & 1) ? 0.0f : -0.0f;
    if (specials && pick == 1)
        return (rng() & 1) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::quiet_NaN();
    if (pick == 2)
        return std::ldexp (std::uniform_real_distribution<float> (1.0f, 2.0f) (rng), std::uniform_int_distribution<int> (-140, 120) (rng));
    return std::uniform_real_distribution<float> (-3.0f, 3.0f) (rng);
}
} // namespace

TEST (ConjugateProduct, EveryLevelMatchesConjugatingFirstAndTheGenericBodyBitForBit)
{
    std::mt19937 rng (52);
    for (const ConjLevel& L : conjLevelsToRun())
    {
        SCOPED_TRACE (L.name);
        for (bool specials : { false, true })
            for (std::size_t len = 1; len <= 70; ++len)
                for (std::size_t offset : { 0u, 1u, 3u, 4u, 7u })
                {
                    std::vector<float> sv (len), dv (len);
                    for (std::size_t i = 0; i < len; ++i)
                    {
                        sv[i] = value (rng, specials);
                        dv[i] = value (rng, specials);
                    }
                    // src and srcDst at independent offsets from a 32-byte boundary.
                    GuardedArray<float> s (len, offset * 4), d (len, ((offset * 3 + 2) % 8) * 4);
                    std::memcpy (s.data(), sv.data(), len * sizeof (float));
                    std::memcpy (d.data(), dv.data(), len * sizeof (float));
                    const auto n = static_cast<std::int32_t> (len);
                    ASSERT_EQ (L.conjProduct (s.data(), d.data(), n), kPrimOk);

                    std::vector<float> twoStep = dv;
                    const std::vector<float> sConj = conjugated (sv);
                    ASSERT_EQ (L.product (sConj.data(), twoStep.data(), n), kPrimOk);
                    const std::vector<float> generic = genericBody (sv, dv);
                    for (std::size_t i = 0; i < len; ++i)
                    {
                        ASSERT_TRUE (same (d[i], twoStep[i])) << "len " << len << " offset " << offset << " element " << i;
                        if (! specials)
                        {
                            ASSERT_EQ (bits (d[i]), bits (generic[i])) << "len " << len << " offset " << offset << " element " << i;
                        }
                        ASSERT_EQ (bits (s[i]), bits (sv[i])) << "src changed at " << i;
                    }
                    ASSERT_TRUE (s.guardsIntact() && d.guardsIntact());
                }
    }
}

TEST (ConjugateProduct, ChecksComeBeforeWork)
{
    for (const ConjLevel& L : conjLevelsToRun())
    {
        SCOPED_TRACE (L.name);
        const SpectrumOp op = L.conjProduct;
        float src[4] = { 1, 2, 3, 4 };
        float dst[4] = { 9, 9, 9, 9 };
        EXPECT_EQ (op (nullptr, dst, 4), kPrimErrNullPointer);
        EXPECT_EQ (op (src, nullptr, 4), kPrimErrNullPointer);
        for (std::int32_t len : { 0, -1, INT32_MIN })
            EXPECT_EQ (op (src, dst, len), kPrimErrBadLength);
        for (float v : dst)
            EXPECT_EQ (v, 9.0f);
    }
}
