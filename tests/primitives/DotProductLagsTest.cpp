// The dot product at many lags: at every level each lag is bitwise the level's single dot
// product of the same pointers and length, whatever the alignment of either array; the
// arguments are checked before anything is written. The AVX dot product's order of
// additions is pinned by a scalar model, since the lag kernel shares its body.
#include "dsp/primitives/VectorDotProductLags.h"
#include "dsp/primitives/VectorStatistics.h"
#include "primitives/ElementReference.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/GuardedBuffer.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace primtest;
using testsupport::GuardedArray;

namespace
{
using LagsFn = PrimStatus (*) (const float*, const float*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t, float*);

struct LagsLevel
{
    const char* name;
    LagsFn lags;
};

const LagsLevel kLagLevels[] = {
    { "avx", &vecDotProductLags_avx },
    { "sse4", &vecDotProductLags_sse4 },
    { "sse2", &vecDotProductLags_sse2 },
};

LagsFn lagsOf (const PrimLevel& level)
{
    for (const auto& l : kLagLevels)
        if (std::string (l.name) == level.name)
            return l.lags;
    return nullptr;
}

// Random values in [-1, 1) at a byte offset from a 32-byte boundary.
GuardedArray<float> randomAt (std::size_t n, std::size_t offsetBytes, unsigned seed)
{
    GuardedArray<float> a (n, offsetBytes);
    std::mt19937 rng (seed);
    for (std::size_t i = 0; i < n; ++i)
        putAt (a.data(), i, std::uniform_real_distribution<float> (-1.0f, 1.0f) (rng));
    return a;
}

std::uintptr_t address (const float* p) { return reinterpret_cast<std::uintptr_t> (p); }

// The AVX level's order, one lane at a time: below 16 values pairs into two lanes; else single
// products into lane 0 until either array is 16-byte aligned (when both are float aligned),
// blocks of 16 into four accumulators, pairs into lanes 0 and 1 of the first, a last single
// product into lane 0, and the lanes summed in pairs.
float avxOrder (const float* a, const float* b, int len)
{
    auto p = [&] (int i) { return getAt (a, static_cast<std::size_t> (i)) * getAt (b, static_cast<std::size_t> (i)); };
    int i = 0;
    if (len <= 15)
    {
        float l0 = 0.0f, l1 = 0.0f;
        for (; len - i >= 2; i += 2)
            l0 += p (i), l1 += p (i + 1);
        if (i < len)
            l1 += p (i);
        return l0 + l1;
    }
    float acc[4][4] = {};
    if (address (a) % 4 == 0 && address (b) % 4 == 0)
    {
        for (; address (a + i) % 16 != 0 && address (b + i) % 16 != 0 && i < len; ++i)
            acc[0][0] += p (i);
        for (; len - i >= 16; i += 16)
            for (int k = 0; k < 4; ++k)
                for (int l = 0; l < 4; ++l)
                    acc[k][l] += p (i + 4 * k + l);
    }
    for (; len - i >= 2; i += 2)
        acc[0][0] += p (i), acc[0][1] += p (i + 1);
    if (i < len)
        acc[0][0] += p (i);
    float s[4];
    for (int l = 0; l < 4; ++l)
        s[l] = (acc[0][l] + acc[1][l]) + (acc[2][l] + acc[3][l]);
    return (s[0] + s[1]) + (s[2] + s[3]);
}
} // namespace

TEST (DotProductLags, AvxDotProductKeepsItsOrderOfAdditions)
{
    if (! levelNamed ("avx").runsHere())
        GTEST_SKIP() << "no AVX here";
    // Offsets in bytes: every float position within 16 bytes, and off the float grid.
    for (std::size_t offA : { 0, 4, 8, 12, 2 })
        for (std::size_t offB : { 0, 4, 8, 12, 6 })
            for (int len = 1; len <= 70; ++len)
            {
                const auto a = randomAt (static_cast<std::size_t> (len), offA, 1u + static_cast<unsigned> (len));
                const auto b = randomAt (static_cast<std::size_t> (len), offB, 100u + static_cast<unsigned> (len));
                float got = 0.0f;
                ASSERT_EQ (vecDotProduct_avx (a.data(), b.data(), len, &got), kPrimOk);
                ASSERT_EQ (bitsOf (got), bitsOf (avxOrder (a.data(), b.data(), len)))
                    << "len " << len << " offsets " << offA << ", " << offB;
            }
}

TEST (DotProductLags, EveryLagIsTheLevelsSingleDotProduct)
{
    // The shapes the mark finder asks for (x moving on with a shrinking overlap, y moving back
    // with a growing one, both moving, a fixed length), and lengths around the 16-value blocks.
    struct Shape
    {
        int step1, step2, shrink;
    };
    const Shape shapes[] = { { 1, 0, 1 }, { 0, -1, -1 }, { 1, 1, 0 }, { 1, 0, 0 }, { 0, 0, 0 }, { 2, 3, 1 } };
    const int lengths[] = { 1, 2, 3, 7, 15, 16, 17, 31, 33, 48, 63, 88, 130 };
    for (const PrimLevel* L : levelsToRun())
    {
        const LagsFn lags = lagsOf (*L);
        ASSERT_NE (lags, nullptr) << L->name;
        for (const Shape& shape : shapes)
            for (int len : lengths)
                for (std::size_t offA : { 0, 4, 12, 2 })
                    for (std::size_t offB : { 0, 8, 6 })
                    {
                        const int count = std::min (9, shape.shrink > 0 ? len : 9);
                        // Room for every lag either way: the second array starts far enough in
                        // for the lags that move it back.
                        const std::size_t room = static_cast<std::size_t> (len + 3 * count + 8);
                        const auto a = randomAt (room, offA, 7u + static_cast<unsigned> (len));
                        const auto b = randomAt (2 * room, offB, 70u + static_cast<unsigned> (len));
                        const float* src2 = b.data() + room;
                        std::vector<float> got (static_cast<std::size_t> (count) + 1, -7.0f);
                        ASSERT_EQ (lags (a.data(), src2, len, count, shape.step1, shape.step2, shape.shrink, got.data()), kPrimOk);
                        for (int j = 0; j < count; ++j)
                        {
                            float want = 0.0f;
                            ASSERT_EQ (L->dotProduct (a.data() + j * shape.step1, src2 + j * shape.step2, len - j * shape.shrink, &want), kPrimOk);
                            ASSERT_EQ (bitsOf (got[static_cast<std::size_t> (j)]), bitsOf (want))
                                << L->name << " len " << len << " lag " << j << " steps " << shape.step1 << "," << shape.step2
                                << " shrink " << shape.shrink << " offsets " << offA << "," << offB;
                        }
                        EXPECT_EQ (got.back(), -7.0f) << "written past the last lag";
                    }
    }
}

TEST (DotProductLags, BadArgumentsWriteNothing)
{
    const float a[4] = { 1, 2, 3, 4 };
    struct Case
    {
        const float* src1;
        const float* src2;
        bool nullDst;
        int len, lags, shrink;
        PrimStatus want;
    };
    const Case cases[] = {
        { nullptr, a, false, 2, 1, 0, kPrimErrNullPointer },
        { a, nullptr, false, 2, 1, 0, kPrimErrNullPointer },
        { a, a, true, 2, 1, 0, kPrimErrNullPointer },
        { nullptr, a, false, 0, 0, 0, kPrimErrNullPointer },  // pointers come first
        { a, a, false, 0, 1, 0, kPrimErrBadLength },
        { a, a, false, 2, 0, 0, kPrimErrBadLength },
        { a, a, false, 3, 4, 1, kPrimErrBadLength },           // the last lag has no value
        { a, a, false, 2, 2, 2, kPrimErrBadLength },
        { a, a, false, 2147483647, 3, -1, kPrimErrBadLength },  // the last length overflows
        { a, a, false, 3, 3, 0, kPrimOk },
    };
    for (const PrimLevel* L : levelsToRun())
        for (const Case& c : cases)
        {
            float out[3] = { -1, -1, -1 };
            EXPECT_EQ (lagsOf (*L) (c.src1, c.src2, c.len, c.lags, 0, 0, c.shrink, c.nullDst ? nullptr : out), c.want)
                << L->name << " len " << c.len << " lags " << c.lags << " shrink " << c.shrink;
            if (c.want != kPrimOk)
            {
                EXPECT_EQ (out[0], -1.0f) << L->name;
            }
            else
            {
                EXPECT_EQ (out[2], 14.0f) << L->name;
            }
        }
}
