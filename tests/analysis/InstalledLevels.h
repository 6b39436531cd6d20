// Runs a test once per processor level: every level the table knows is tried, and a level
// this build or this processor cannot install is skipped, so a level added to the library
// is covered without touching the tests.
#pragma once

#include "dsp/analysis/TvrfLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace analysistest
{
inline const int kCandidateLevels[] = { tvrfLevelPortable, tvrfLevelSSE2, tvrfLevelSSE3,
                                        tvrfLevelSSE42, tvrfLevelAVX };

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
    INSTANTIATE_TEST_SUITE_P (EveryLevel, suite, ::testing::ValuesIn (analysistest::kCandidateLevels), \
                              analysistest::levelName)
