/*
 * Checks the AVX memory layer: aligned allocation with its stored back pointer, zero fills, block
 * copies and 8-, 16- and 32-bit value fills. Fills and copies run over every size up to 1024 bytes
 * at 64 offsets and over counts around 256, 16384 and 32768 bytes. Each result is compared byte
 * for byte with a never-zero pattern around the region, with guard bands beyond it. Entry points
 * must report null pointers before bad lengths and leave memory untouched when they reject. A fake
 * processor steers the zero fill's streaming decision through the cache probe, and no probe
 * outcome may change the bytes written.
 */
#include "dsp/primitives/CpuFeatures.h"
#include "dsp/primitives/VectorMemory.h"
#include "primitives/FakeCpu.h"
#include "support/core/GuardedBuffer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using testsupport::GuardedBuffer;

TEST (AlignedMemory, BlocksAreAlignedWritableAndFreed)
{
    // Sizes of zero or below give no block, and freeing null is accepted.
    EXPECT_EQ (vecAlignedAlloc (0), nullptr);
    EXPECT_EQ (vecAlignedAlloc (-1), nullptr);
    EXPECT_EQ (vecAlignedAlloc (INT32_MIN), nullptr);
    vecAlignedFree (nullptr);

    std::mt19937 rng (7);
    std::vector<std::int32_t> sizes;
    for (std::int32_t s = 1; s <= 4096; ++s)
        sizes.push_back (s);
    // 200 more sizes, from 1 byte to 4 MiB (1 << 22).
    for (int i = 0; i < 200; ++i)
        sizes.push_back (static_cast<std::int32_t> (rng() % (1u << 22)) + 1);

    for (std::int32_t bytes : sizes)
    {
        auto* block = static_cast<unsigned char*> (vecAlignedAlloc (bytes));
        ASSERT_NE (block, nullptr) << bytes;
        // Every block starts on a 32-byte boundary.
        ASSERT_EQ (reinterpret_cast<std::uintptr_t> (block) % 32, 0u) << bytes;
        // The back pointer lies in the pointer-sized bytes before the block, 8 to 39 bytes after
        // the heap's.
        void* heapAddress = nullptr;
        std::memcpy (&heapAddress, block - sizeof (void*), sizeof (void*));
        // The gap is the stored pointer plus up to 31 bytes of padding to the boundary: at least
        // 8, at most 8 + 31 = 39.
        const auto gap = reinterpret_cast<std::uintptr_t> (block) - reinterpret_cast<std::uintptr_t> (heapAddress);
        ASSERT_GE (gap, 8u);
        ASSERT_LE (gap, 39u);
        std::memset (block, 0x5A, static_cast<std::size_t> (bytes));  // the sanitizer checks the bounds
        vecAlignedFree (block);
    }
}

namespace
{
// Offsets and byte counts that cross every threshold of the fills and copies.
std::vector<std::size_t> thresholdCounts()
{
    // Each edge gives the 71 counts below it and the 71 from it upward, e.g. 185…255 and 256…326
    // around 256. With the two extra counts that makes 428 in all.
    std::vector<std::size_t> counts;
    for (std::size_t edge : { 256u, 16384u, 32768u })
        for (std::size_t d = 0; d <= 70; ++d)
        {
            counts.push_back (edge - 1 - d);
            counts.push_back (edge + d);
        }
    counts.push_back (32768 + 37);
    counts.push_back (100000);
    return counts;
}

// Byte i gets (i·131 + seed) | 1. The forced low bit keeps every byte non-zero, so a zero can only
// come from the routine under test.
void fillPattern (unsigned char* p, std::size_t n, unsigned seed)
{
    for (std::size_t i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char> ((i * 131 + seed) | 1);  // never zero
}
} // namespace

TEST (ZeroFill, ExactBytesWithIntactGuardsAtEveryOffset)
{
    auto check = [] (std::size_t bytes, std::size_t offset) {
        // The region starts offset bytes past a 32-byte boundary inside a guarded buffer.
        GuardedBuffer big (bytes + 64, 1, 0);
        auto* region = static_cast<unsigned char*> (big.data()) + offset;
        // The pattern covers the whole buffer, not just the region, so bytes on both sides of the
        // region can be shown untouched.
        fillPattern (static_cast<unsigned char*> (big.data()), bytes + 64, 3);
        vecZeroPlain_avx (region, bytes);
        for (std::size_t i = 0; i < bytes + 64; ++i)
        {
            const bool inside = i >= offset && i < offset + bytes;
            const unsigned char expected = inside ? 0 : static_cast<unsigned char> ((i * 131 + 3) | 1);
            ASSERT_EQ (static_cast<unsigned char*> (big.data())[i], expected) << bytes << " bytes at offset " << offset << ", byte " << i;
        }
        ASSERT_TRUE (big.guardsIntact());
    };
    // 64 offsets times 1024 sizes puts every start within two 32-byte blocks against every short
    // length.
    for (std::size_t offset = 0; offset < 64; ++offset)
        for (std::size_t bytes = 1; bytes <= 1024; ++bytes)
            check (bytes, offset);
    for (std::size_t bytes : thresholdCounts())
        for (std::size_t offset : { 0u, 1u, 5u, 16u, 31u, 37u, 63u })
            check (bytes, offset);
}

TEST (ZeroFill, EntryChecksAndLengths)
{
    // A null pointer is reported before the length is looked at, even with a count of zero.
    EXPECT_EQ (vecZero_avx (nullptr, 0), kPrimErrNullPointer);
    EXPECT_EQ (vecZero_avx (nullptr, 5), kPrimErrNullPointer);
    testsupport::GuardedArray<float> a (8, 4);
    for (std::size_t i = 0; i < 8; ++i)
        a[i] = 1.5f;
    // Rejected lengths leave the array as it was, as the check on a[0] shows.
    EXPECT_EQ (vecZero_avx (a.data(), 0), kPrimErrBadLength);
    EXPECT_EQ (vecZero_avx (a.data(), -3), kPrimErrBadLength);
    EXPECT_EQ (a[0], 1.5f);
    // A count of 7 zeroes elements 0 to 6 and stops before element 7.
    EXPECT_EQ (vecZero_avx (a.data(), 7), kPrimOk);
    EXPECT_EQ (a[6], 0.0f);
    EXPECT_EQ (a[7], 1.5f);
    EXPECT_TRUE (a.guardsIntact());
}

TEST (ZeroFill, StreamingCandidateFallsBackWhenTheCacheProbeFails)
{
    // 2 MiB takes the plain fill; one element more is a streaming candidate, which streams only
    // when the probe succeeded with a cache smaller than the region.
    using primtest::FakeCpu;
    // Fills leaf 4, subleaf 0 with 16 ways, 64-byte lines, one partition and the given number of
    // sets, i.e. 1024 bytes per set. 1024 sets give 1 MiB and 1 << 14 give 16 MiB; with zero sets
    // the leaf is left unset.
    auto leaf4Cpu = [] (std::uint32_t sets, bool vendor) {
        FakeCpu cpu;
        cpu.setVendor (4, vendor);
        if (sets > 0)
            cpu.set (4, 0, { 3, (15u << 22) | 63u, sets - 1, 0 });
        return cpu;
    };
    struct Case
    {
        const char* what;
        FakeCpu cpu;
        PrimStatus probeStatus;
    } cases[] = {
        { "small cache: streams", leaf4Cpu (1024, true), kPrimOk },          // 1 MiB
        { "cache as large as the region", leaf4Cpu (1 << 14, true), kPrimOk },  // 16 MiB
        { "probe status 36", leaf4Cpu (1024, false), kPrimErrCpuUnsupported },
        { "probe status 37", leaf4Cpu (0, true), kPrimErrNoCacheSize },
    };
    // 524288 floats are exactly 2 MiB, 524289 is one element over, and 524302 adds an uneven tail.
    for (std::int32_t len : { 524288, 524289, 524289 + 13 })
        for (auto& c : cases)
        {
            primtest::ScopedFakeCpu fake (c.cpu);
            for (std::size_t offset : { 0u, 4u, 36u })
            {
                GuardedBuffer buffer (static_cast<std::size_t> (len) * 4 + 64, 1, 0);
                auto* base = static_cast<unsigned char*> (buffer.data());
                // 0x77 fills everything, so bytes outside the region must still read 0x77 after
                // the fill.
                std::memset (base, 0x77, buffer.bytes());
                auto* region = reinterpret_cast<float*> (base + offset);
                ASSERT_EQ (vecZero_avx (region, len), kPrimOk);
                const std::size_t bytes = static_cast<std::size_t> (len) * 4;
                for (std::size_t i = 0; i < buffer.bytes(); ++i)
                    ASSERT_EQ (base[i], (i >= offset && i < offset + bytes) ? 0 : 0x77) << c.what << " len " << len << " byte " << i;
                ASSERT_TRUE (buffer.guardsIntact());
            }
            // At exactly 2 MiB the fill must take the plain path without querying the processor at
            // all.
            if (len == 524288)
            {
                EXPECT_EQ (c.cpu.cpuidCalls, 0) << "2 MiB never asks for the cache size";
            }
            else
            {
                // For the longer regions the probe is asked directly and must give the case's
                // status. The byte checks above have already shown that each status still ends in
                // a full, exact zero fill.
                std::int32_t size = 0;
                EXPECT_EQ (cpuGetCacheSize (&size), c.probeStatus) << c.what;
            }
        }
}

TEST (BlockCopy, ExactBytesOnEveryPathAndOffset)
{
    // Copies `bytes` bytes with the plain (0), large (1) or dispatching (2) routine, from
    // srcOffset into a zeroed, guarded destination at dstOffset.
    auto check = [] (std::size_t bytes, std::size_t srcOffset, std::size_t dstOffset, int path) {
        // 128 spare source bytes keep source offsets up to 63 inside the store.
        std::vector<unsigned char> srcStore (bytes + 128);
        fillPattern (srcStore.data(), srcStore.size(), 11);
        GuardedBuffer dst (bytes + 128, 1, 0);
        std::memset (dst.data(), 0, dst.bytes());
        auto* s = srcStore.data() + srcOffset;
        auto* d = static_cast<unsigned char*> (dst.data()) + dstOffset;
        if (path == 0)
            vecCopyPlain_avx (s, d, bytes);
        else if (path == 1)
            vecCopyLarge_avx (s, d, bytes);
        else
            ASSERT_EQ (vecCopy_avx (s, d, static_cast<std::int32_t> (bytes)), kPrimOk);
        auto* all = static_cast<unsigned char*> (dst.data());
        for (std::size_t i = 0; i < dst.bytes(); ++i)
        {
            const bool inside = i >= dstOffset && i < dstOffset + bytes;
            // Bytes outside the copied range must stay zero; since the pattern has no zero bytes,
            // a stray or misplaced write shows.
            ASSERT_EQ (all[i], inside ? s[i - dstOffset] : 0) << "path " << path << ", " << bytes << " bytes, src +" << srcOffset << ", dst +" << dstOffset;
        }
        ASSERT_TRUE (dst.guardsIntact());
    };
    for (int path = 0; path < 3; ++path)
    {
        for (std::size_t offset = 0; offset < 64; ++offset)
            for (std::size_t bytes = 1; bytes <= 1024; ++bytes)
                check (bytes, (offset * 7) % 64, offset, path);
        for (std::size_t bytes : thresholdCounts())
            for (std::size_t so : { 0u, 3u, 8u, 16u, 33u })
                for (std::size_t dOff : { 0u, 5u, 8u, 32u, 60u })
                    check (bytes, so, dOff, path);
    }
}

TEST (BlockCopy, EntryChecks)
{
    unsigned char a[4] = { 1, 2, 3, 4 }, b[4] = { 0, 0, 0, 0 };
    // A null source is reported even with a length of zero.
    EXPECT_EQ (vecCopy_avx (nullptr, b, 0), kPrimErrNullPointer);
    EXPECT_EQ (vecCopy_avx (a, nullptr, 4), kPrimErrNullPointer);
    EXPECT_EQ (vecCopy_avx (a, b, 0), kPrimErrBadLength);
    EXPECT_EQ (vecCopy_avx (a, b, -1), kPrimErrBadLength);
    // The rejected calls wrote nothing into b.
    EXPECT_EQ (b[0], 0);
}

TEST (ValueFills, EveryWidthFillsExactlyItsElements)
{
    // Counts sit below, at and above powers of two, up to 40000 elements, and the offsets include
    // ones that break each width's alignment.
    for (std::size_t count : { 1u, 7u, 63u, 64u, 65u, 127u, 128u, 4095u, 8193u, 16385u, 40000u })
        for (std::size_t offset : { 0u, 1u, 2u, 4u, 12u, 30u })
        {
            // count·4 + 64 bytes holds the widest (32-bit) fill at offsets up to 30, plus the byte
            // after it.
            GuardedBuffer buffer (count * 4 + 64, 1, 0);
            auto* base = static_cast<unsigned char*> (buffer.data());
            std::memset (base, 0, buffer.bytes());
            // 0x12345678 has four distinct bytes, so a shifted or reordered store would fail the
            // compare.
            vecSetInt32Plain_avx (0x12345678, reinterpret_cast<std::int32_t*> (base + offset), count);
            for (std::size_t i = 0; i < count; ++i)
            {
                std::int32_t v;
                // memcpy reads the element because offsets such as 1 or 2 break its alignment.
                std::memcpy (&v, base + offset + 4 * i, 4);
                ASSERT_EQ (v, 0x12345678) << count << " at +" << offset;
            }
            // The byte right after the last element stays zero, so exactly count elements were
            // written.
            ASSERT_EQ (base[offset + 4 * count], 0);
            if (offset > 0)
            {
                ASSERT_EQ (base[offset - 1], 0);
            }

            std::memset (base, 0, buffer.bytes());
            vecSetInt16Plain_avx (static_cast<std::int16_t> (0x1357), reinterpret_cast<std::int16_t*> (base + offset), count);
            for (std::size_t i = 0; i < count; ++i)
            {
                std::int16_t v;
                std::memcpy (&v, base + offset + 2 * i, 2);
                ASSERT_EQ (v, 0x1357) << count << " at +" << offset;
            }
            ASSERT_EQ (base[offset + 2 * count], 0);

            std::memset (base, 0, buffer.bytes());
            vecSetInt8Plain_avx (-3, reinterpret_cast<std::int8_t*> (base + offset), count);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ (static_cast<std::int8_t> (base[offset + i]), -3);
            ASSERT_EQ (base[offset + count], 0);
            ASSERT_TRUE (buffer.guardsIntact());
        }
}
