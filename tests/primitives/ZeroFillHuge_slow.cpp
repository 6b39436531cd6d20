// The SSE zero fill of 2^30 + 1 floats (4 GiB): the byte count no longer fits 32 bits.
#include "dsp/primitives/VectorMemory.h"

#include <gtest/gtest.h>
#include <new>
#include <vector>

// A length of 2^30 + 1 floats is 2^32 + 4 bytes: the whole array is filled.
TEST (SseLevelsHuge, ZeroFillCountsBytesInSixtyFourBits)
{
    struct Level
    {
        const char* name;
        bool runs;
        PrimStatus (*zero) (float*, std::int32_t);
    };
    const Level levels[] = { { "sse4", __builtin_cpu_supports ("sse4.1") != 0, vecZero_sse4 },
                             { "sse2", __builtin_cpu_supports ("sse3") != 0, vecZero_sse2 } };
    for (const Level& level : levels)
    {
        if (! level.runs)
            continue;
        const std::size_t count = (std::size_t { 1 } << 30) + 1;
        std::vector<float> v;
        try
        {
            v.assign (count + 1, 1.0f);
        }
        catch (const std::bad_alloc&)
        {
            GTEST_SKIP() << "no room for 4 GiB";
        }
        const PrimStatus status = level.zero (v.data(), static_cast<std::int32_t> (count));
        EXPECT_EQ (status, kPrimOk);
        EXPECT_EQ (v[0], 0.0f);
        EXPECT_EQ (v[count / 2], 0.0f);
        EXPECT_EQ (v[count - 1], 0.0f);
        EXPECT_EQ (v[count], 1.0f);
    }
}
