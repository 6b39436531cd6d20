// Runs a test once per processor level that this build holds and this processor runs, so a
// level added to the library is covered without touching the tests.
#pragma once

#include "dsp/analysis/TvrfOperationTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace analysistest
{
inline const int kCandidateLevels[] = { tvrfLevelPortable, tvrfLevelSSE2, tvrfLevelSSE3,
                                        tvrfLevelSSE42, tvrfLevelAVX };

// The portable level and every built-in level whose feature the processor has.
inline std::vector<int> installableLevels()
{
    std::vector<int> levels { tvrfLevelPortable };
    std::size_t count = 0;
    const auto* builtIn = tvrfBuiltInLevels (count);
    const int features = tvrfDetectProcessor();
    for (std::size_t i = 0; i < count; ++i)
        if ((features & builtIn[i].requiredFeature) != 0)
            levels.push_back (builtIn[i].level);
    return levels;
}

class InstalledLevelTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        tvrfSelectProcessorLevel (GetParam());
        if (tvrfGetInstalledLevel() != GetParam())
            GTEST_SKIP() << "level " << GetParam() << " is not available here";
    }

    void TearDown() override { tvrfSelectProcessorLevel (-1); }
};

inline std::string levelName (const ::testing::TestParamInfo<int>& info)
{
    return "level" + std::to_string (info.param);
}
} // namespace analysistest

#define INSTANTIATE_FOR_EVERY_LEVEL(suite)                                                  \
    INSTANTIATE_TEST_SUITE_P (EveryLevel, suite, ::testing::ValuesIn (analysistest::installableLevels()), \
                              analysistest::levelName)
