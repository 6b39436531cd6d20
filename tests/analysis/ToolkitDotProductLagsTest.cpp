// The toolkit's dot product at many lags, through the installed table at every level: each
// lag bitwise what the single dot product of the same level gives.
#include "analysis/InstalledLevels.h"
#include "support/core/Ulp.h"

#include <random>
#include <vector>

using testsupport::bitsOf;

class ToolkitDotProductLags : public analysistest::InstalledLevelTest
{
};

TEST_P (ToolkitDotProductLags, EveryLagIsTheSingleDotProduct)
{
    std::mt19937 rng (11);
    std::vector<float> data (400);
    for (float& v : data)
        v = std::uniform_real_distribution<float> (-1.0f, 1.0f) (rng);
    struct Case
    {
        int offset1, offset2, n, lags, step1, step2, shrink;
    };
    // The mark finder's shapes: a shrinking overlap, a growing one (y moving back), three
    // neighbouring lags of one length against a fixed or a moving second array.
    const Case cases[] = {
        { 0, 100, 60, 12, 1, 0, 1 }, { 3, 133, 45, 9, 0, -1, -1 }, { 5, 5, 70, 3, 1, 1, 0 },
        { 2, 201, 70, 3, 1, 0, 0 },  { 1, 250, 7, 5, 1, 0, 1 },    { 0, 300, 1, 1, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        std::vector<float> got (static_cast<std::size_t> (c.lags));
        const float* src1 = data.data() + c.offset1;
        const float* src2 = data.data() + c.offset2;
        tvrfDotProductLags (src1, src2, got.data(), c.n, c.lags, c.step1, c.step2, c.shrink);
        for (int j = 0; j < c.lags; ++j)
        {
            float want = 0.0f;
            tvrfDotProduct (src1 + j * c.step1, src2 + j * c.step2, &want, c.n - j * c.shrink);
            ASSERT_EQ (bitsOf (got[static_cast<std::size_t> (j)]), bitsOf (want))
                << "offsets " << c.offset1 << "," << c.offset2 << " n " << c.n << " lag " << j;
        }
    }
}

INSTANTIATE_FOR_EVERY_LEVEL (ToolkitDotProductLags);
