// The toolkit's conjugate product entry at every installed level, and the correlator that
// keeps y's transform for the next call through it.
#include "InstalledLevels.h"

#include "dsp/analysis/CtvrfCcf_If.h"
#include "dsp/analysis/TvrfOperationTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using analysistest::InstalledLevelTest;

namespace
{
std::vector<float> randomFloats (std::size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-2.0f, 2.0f);
    std::vector<float> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

struct CcfDeleter
{
    void operator() (CtvrfCcf_If* p) const { tvrfDestroyCcf (&p); }
};
using CcfPtr = std::unique_ptr<CtvrfCcf_If, CcfDeleter>;

CcfPtr makeCcf (int maxLength)
{
    CtvrfCcf_If* ccf = nullptr;
    EXPECT_EQ (tvrfCreateCcf (&ccf, maxLength, 0), tvrfOk);
    return CcfPtr (ccf);
}

std::vector<float> correlateUnscaled (CtvrfCcf_If& ccf, const std::vector<float>& x, const std::vector<float>& y, bool xIsLastY)
{
    const int lengths[] = { static_cast<int> (x.size()), static_cast<int> (y.size()) };
    std::vector<float> out (x.size() + y.size() - 1, -999.0f);
    ccf.computeTimesTransformLength (out.data(), x.data(), y.data(), lengths, xIsLastY);
    return out;
}
} // namespace

class ConjugateProductEntry : public InstalledLevelTest
{
};

TEST_P (ConjugateProductEntry, MatchesConjugatingThenMultiplyingAndThePortableBody)
{
    for (int numFloats : { 2, 4, 6, 8, 10, 16, 18, 34, 64, 258 })
    {
        const auto n = static_cast<std::size_t> (numFloats);
        auto src = randomFloats (n, static_cast<unsigned> (numFloats));
        auto dst = randomFloats (n, static_cast<unsigned> (numFloats + 1));
        src[n - 1] = -0.0f;
        dst[n / 2] = std::numeric_limits<float>::infinity();
        const auto srcBefore = src;

        auto fused = dst;
        ASSERT_EQ (tvrfMultiplyConjugateSpectrum (fused.data(), src.data(), numFloats / 2), 0);
        EXPECT_TRUE (sameBits (src, srcBefore)) << "src changed, n=" << numFloats;

        auto twoStep = dst, conj = src;
        tvrfConjugateSpectrum (conj.data(), numFloats);
        tvrfMultiplySpectrum (twoStep.data(), conj.data(), numFloats / 2);
        EXPECT_TRUE (sameBits (fused, twoStep)) << "n=" << numFloats;

        auto portable = dst;
        tvrfPortableOps().multiplyConjugateSpectrum (portable.data(), src.data(), numFloats / 2);
        EXPECT_TRUE (sameBits (fused, portable)) << "n=" << numFloats;
    }
}

// y's transform is handed from call to call by swapping buffers: a chain of reuses, a reuse
// refused for a length that differs, and a plain call in between must all give the values a
// fresh correlator gives.
TEST_P (ConjugateProductEntry, KeptTransformGivesTheFreshResultAlongAChain)
{
    const int maxLength = 64;
    auto chained = makeCcf (maxLength);
    struct Step
    {
        std::size_t xLength, yLength;
        bool xIsLastY;
    };
    const Step steps[] = { { 64, 64, false }, { 64, 50, true }, { 50, 64, true }, { 64, 30, true },
                           { 40, 64, true },   // x's length differs from the last y's: no reuse
                           { 64, 64, false }, { 64, 64, true }, { 64, 64, true } };
    std::vector<float> lastY;
    unsigned seed = 100;
    for (const Step& s : steps)
    {
        // When the caller says so, x holds the last y's values.
        std::vector<float> x = s.xIsLastY && lastY.size() == s.xLength ? lastY : randomFloats (s.xLength, seed++);
        const std::vector<float> y = randomFloats (s.yLength, seed++);
        const auto got = correlateUnscaled (*chained, x, y, s.xIsLastY && lastY.size() == s.xLength);
        auto fresh = makeCcf (maxLength);
        const auto want = correlateUnscaled (*fresh, x, y, false);
        EXPECT_TRUE (sameBits (got, want)) << "x " << s.xLength << " y " << s.yLength;
        lastY = y;
    }
}

INSTANTIATE_FOR_EVERY_LEVEL (ConjugateProductEntry);
