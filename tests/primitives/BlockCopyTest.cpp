// The SSE levels' block copies: every length and alignment byte for byte with nothing written
// outside (and, under the sanitizers, nothing read past the source), the statuses, the page
// distances of the SSE4.2 direction test, and the cache probe that decides on streaming.
#include "FakeCpu.h"
#include "PrimitiveLevels.h"

#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/detail/BlockCopyTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using primtest::FakeCpu;
using primtest::ScopedFakeCpu;

namespace
{
struct CopyLevel
{
    const char* name;
    PrimStatus (*copy) (const void*, void*, std::int32_t);
    int (*streams) (std::int32_t);
    std::int32_t probeFrom;
};

const CopyLevel kCopyLevels[] = {
    { "sse4", vecCopy_sse4, vecCopyStreamsForTesting_sse4, 1 << 20 },
    { "sse2", vecCopy_sse2, vecCopyStreamsForTesting_sse2, 1 << 19 },
};

std::vector<const CopyLevel*> copyLevelsToRun()
{
    std::vector<const CopyLevel*> run;
    for (const primtest::PrimLevel* l : primtest::levelsToRun())
        for (const CopyLevel& c : kCopyLevels)
            if (std::string (l->name) == c.name)
                run.push_back (&c);
    return run;
}

// One copy: the source is the last bytes of its own allocation (a read past it is seen by the
// sanitizer), the destination sits between guard bytes.
void checkCopy (const CopyLevel& level, std::size_t len, std::size_t srcOffset, std::size_t dstOffset)
{
    constexpr std::size_t kGuard = 64;
    std::vector<unsigned char> source (srcOffset + len);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char> (i * 131 + 7);
    // 16-byte aligned base, so that the offsets are the alignments.
    std::vector<unsigned char> target (len + 2 * kGuard + 32, 0xA5);
    auto base = (reinterpret_cast<std::uintptr_t> (target.data()) + kGuard + 15) & ~std::uintptr_t { 15 };
    auto* dst = reinterpret_cast<unsigned char*> (base) + dstOffset;
    auto* src = source.data() + srcOffset;
    ASSERT_EQ (level.copy (src, dst, static_cast<std::int32_t> (len)), kPrimOk);
    ASSERT_EQ (std::memcmp (dst, src, len), 0) << level.name << " len " << len << " src+" << srcOffset << " dst+" << dstOffset;
    for (unsigned char* p = target.data(); p < dst; ++p)
        ASSERT_EQ (*p, 0xA5) << level.name << " wrote before the block, len " << len;
    for (unsigned char* p = dst + len; p < target.data() + target.size(); ++p)
        ASSERT_EQ (*p, 0xA5) << level.name << " wrote behind the block, len " << len;
}

} // namespace

TEST (SseBlockCopy, StatusesNullBeforeLength)
{
    for (const CopyLevel* level : copyLevelsToRun())
    {
        char a[8] = {}, b[8] = {};
        EXPECT_EQ (level->copy (nullptr, b, 0), kPrimErrNullPointer) << level->name;
        EXPECT_EQ (level->copy (a, nullptr, -1), kPrimErrNullPointer) << level->name;
        EXPECT_EQ (level->copy (a, b, 0), kPrimErrBadLength) << level->name;
        EXPECT_EQ (level->copy (a, b, -5), kPrimErrBadLength) << level->name;
        EXPECT_EQ (level->copy (a, b, 8), kPrimOk) << level->name;
    }
}

TEST (SseBlockCopy, EveryLengthAndAlignment)
{
    const std::size_t offsets[] = { 0, 4, 8, 12, 1, 7 };
    for (const CopyLevel* level : copyLevelsToRun())
    {
        for (std::size_t len = 1; len <= 300; ++len)
            for (std::size_t s : offsets)
                for (std::size_t d : offsets)
                    checkCopy (*level, len, s, d);
        for (std::size_t len : { std::size_t { 64 }, std::size_t { 65 }, std::size_t { 1 << 19 } - 1, std::size_t { 1 << 19 },
                                 std::size_t { 1 << 19 } + 1, std::size_t { 1 << 20 } - 1, std::size_t { 1 << 20 },
                                 std::size_t { 1 << 20 } + 1 })
            for (std::size_t s : { 0u, 4u, 8u, 12u, 7u })
                for (std::size_t d : { 0u, 4u, 1u })
                    checkCopy (*level, len, s, d);
    }
}

// Both addresses aligned: the distance within a page picks the direction at SSE4.2 (forwards
// for 16, 160 and -3952, backwards for 0, 176, -16 and -3936); every one copies exactly.
TEST (SseBlockCopy, PageDistances)
{
    for (const CopyLevel* level : copyLevelsToRun())
        for (int dist : { 16, 160, -3952, 0, 176, -16, -3936 })
            for (std::size_t len : { std::size_t { 1000 }, std::size_t { 4096 + 37 } })
            {
                std::vector<unsigned char> buffer (8 * 4096 + 2 * len);
                const auto page = (reinterpret_cast<std::uintptr_t> (buffer.data()) + 4095) & ~std::uintptr_t { 4095 };
                auto* src = reinterpret_cast<unsigned char*> (page) + (dist > 0 ? dist : 0);
                auto* dst = reinterpret_cast<unsigned char*> (page) + 4 * 4096 + (dist < 0 ? -dist : 0);
                for (std::size_t i = 0; i < len; ++i)
                    src[i] = static_cast<unsigned char> (i * 13 + 1);
                const auto within = static_cast<int> (reinterpret_cast<std::uintptr_t> (src) & 4095)
                                  - static_cast<int> (reinterpret_cast<std::uintptr_t> (dst) & 4095);
                ASSERT_EQ (within, dist);
                ASSERT_EQ (level->copy (src, dst, static_cast<std::int32_t> (len)), kPrimOk);
                EXPECT_EQ (std::memcmp (src, dst, len), 0) << level->name << " distance " << dist << " len " << len;
            }
}

namespace
{
// Leaf 2 with one descriptor byte, leaf 4 with a sharing count.
void setCache (FakeCpu& cpu, std::uint32_t maxLeaf, bool descriptorVendor, std::uint8_t descriptor, std::uint32_t sharing)
{
    cpu.setVendor (maxLeaf, descriptorVendor);
    cpu.set (2, 0, { 0x00000001u | (std::uint32_t { descriptor } << 8), 0, 0, 0 });
    cpu.set (4, 0, { (sharing - 1) << 26, 0, 0, 0 });
}
} // namespace

// Copies from an aligned destination below the probe threshold never ask the processor;
// from it on they do, on every call.
TEST (SseBlockCopy, SmallCopiesNeverProbe)
{
    for (const CopyLevel* level : copyLevelsToRun())
    {
        FakeCpu cpu;
        setCache (cpu, 4, true, 0x47, 1);
        ScopedFakeCpu fake (cpu);
        const std::size_t below = static_cast<std::size_t> (level->probeFrom) - 1;
        checkCopy (*level, below, 0, 0);
        checkCopy (*level, below, 4, 0);
        EXPECT_EQ (cpu.cpuidCalls, 0) << level->name;
        checkCopy (*level, static_cast<std::size_t> (level->probeFrom), 0, 0);
        const int once = cpu.cpuidCalls;
        EXPECT_GT (once, 0) << level->name;
        checkCopy (*level, static_cast<std::size_t> (level->probeFrom), 0, 0);
        EXPECT_EQ (cpu.cpuidCalls, 2 * once) << level->name << ": the cache is probed anew";
    }
}

// An 8 MiB cache shared by four cores: 2 MiB streams at SSE2/SSE3 (half of its 2 MiB share)
// and not at SSE4.2 (half of 8 MiB); with the highest leaf at 3 nothing is shared and neither
// streams. Another vendor or no known descriptor never streams. Streamed copies are exact.
TEST (SseBlockCopy, StreamingFollowsTheCacheProbe)
{
    struct Case
    {
        std::uint32_t maxLeaf;
        bool vendor;
        std::uint8_t descriptor;
        std::uint32_t sharing;
        bool sse4Streams, sse2Streams;
    };
    const Case cases[] = {
        { 4, true, 0x47, 4, false, true },
        { 3, true, 0x47, 4, false, false },
        { 4, false, 0x47, 4, false, false },
        { 4, true, 0x01, 4, false, false },
    };
    const std::int32_t len = 2 << 20;
    for (const CopyLevel* level : copyLevelsToRun())
        for (const Case& c : cases)
        {
            FakeCpu cpu;
            setCache (cpu, c.maxLeaf, c.vendor, c.descriptor, c.sharing);
            ScopedFakeCpu fake (cpu);
            const bool want = std::string (level->name) == "sse4" ? c.sse4Streams : c.sse2Streams;
            EXPECT_EQ (level->streams (len) != 0, want) << level->name << " leaf " << c.maxLeaf << " vendor " << c.vendor
                                                        << " descriptor " << int (c.descriptor);
            for (std::size_t s : { 0u, 4u, 3u })
                checkCopy (*level, static_cast<std::size_t> (len) + 37, s, 0);
        }
    // A cache of 8 MiB for one core: 4 MiB and more stream at both levels.
    for (const CopyLevel* level : copyLevelsToRun())
    {
        FakeCpu cpu;
        setCache (cpu, 4, true, 0x47, 1);
        ScopedFakeCpu fake (cpu);
        EXPECT_EQ (level->streams (4 << 20), 1) << level->name;
        for (std::size_t s : { 0u, 8u, 5u })
            for (std::size_t d : { 0u, 12u })
                checkCopy (*level, (std::size_t { 4 } << 20) + 300 + 13, s, d);
    }
}
