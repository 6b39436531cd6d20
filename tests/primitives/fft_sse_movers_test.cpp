// The SSE levels' bit-reversal movers of 4-, 8- and 16-byte elements and their tile movers for
// complex data held as separate real and imaginary arrays: every member against the plain
// permutation (or a scalar gather) at every offset that selects another access width, both
// levels alike and alike with the AVX movers and the whole-array complex kernels.
#include "BitReverseMoverChecks.h"
#include "FftRealReference.h"

#include "dsp/primitives/avx/FftBitReverseMovers_avx.h"
#include "dsp/primitives/sse2/FftBitReverseMovers_sse2.h"
#include "dsp/primitives/sse2/FftLargeOrder_sse2.h"
#include "dsp/primitives/sse2/FftRadixKernels_sse2.h"
#include "dsp/primitives/sse4/FftBitReverseMovers_sse4.h"
#include "dsp/primitives/sse4/FftLargeOrder_sse4.h"
#include "dsp/primitives/sse4/FftRadixKernels_sse4.h"
#include "support/core/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace movertest;

namespace
{
using InPlaceMover = void (*) (void*, std::size_t, const std::int32_t*);
using CopyMover = void (*) (const void*, void*, std::size_t, const std::int32_t*);

struct Member
{
    const char* name;
    std::size_t element;
    Scheme scheme;
    InPlaceMover inPlace[2]; // sse4, sse2
    CopyMover copy[2];
    InPlaceMover avxInPlace; // the AVX mover of the same width, scheme and placement
    CopyMover avxCopy;
};

const Member kMembers[] = {
    { "SwapInPlace32", 4, Scheme::swapPairs, { fftBitReverseSwapInPlace32_sse4, fftBitReverseSwapInPlace32_sse2 }, {},
      fftBitReverseSwap4InPlace_avx, nullptr },
    { "SwapInPlace32Alt", 4, Scheme::swapPairs, { fftBitReverseSwapInPlace32Alt_sse4, fftBitReverseSwapInPlace32Alt_sse2 }, {},
      fftBitReverseSwap4InPlace_avx, nullptr },
    { "SwapInPlace64", 8, Scheme::swapPairs, { fftBitReverseSwapInPlace64_sse4, fftBitReverseSwapInPlace64_sse2 }, {},
      fftBitReverseSwap8InPlace_avx, nullptr },
    { "SwapInPlace64Wide", 8, Scheme::swapPairs, { fftBitReverseSwapInPlace64Wide_sse4, fftBitReverseSwapInPlace64Wide_sse2 },
      {}, fftBitReverseSwap8InPlaceWide_avx, nullptr },
    { "SwapInPlace128", 16, Scheme::swapPairs, { fftBitReverseSwapInPlace128_sse4, fftBitReverseSwapInPlace128_sse2 }, {},
      fftBitReverseSwap16InPlace_avx, nullptr },
    { "SwapCopy32", 4, Scheme::swapPairs, {}, { fftBitReverseSwapCopy32_sse4, fftBitReverseSwapCopy32_sse2 }, nullptr,
      fftBitReverseSwap4Copy_avx },
    { "SwapCopy64", 8, Scheme::swapPairs, {}, { fftBitReverseSwapCopy64_sse4, fftBitReverseSwapCopy64_sse2 }, nullptr,
      fftBitReverseSwap8Copy_avx },
    { "PermuteInPlace32", 4, Scheme::blocks, { fftBitReversePermuteInPlace32_sse4, fftBitReversePermuteInPlace32_sse2 }, {},
      fftBitReverseBlock4InPlace_avx, nullptr },
    { "PermuteCopy32", 4, Scheme::blocks, {}, { fftBitReversePermuteCopy32_sse4, fftBitReversePermuteCopy32_sse2 }, nullptr,
      fftBitReverseBlock4Copy_avx },
    { "PermuteInPlace64", 8, Scheme::blocks, { fftBitReversePermuteInPlace64_sse4, fftBitReversePermuteInPlace64_sse2 }, {},
      fftBitReverseBlock8InPlace_avx, nullptr },
    { "PermuteCopy64", 8, Scheme::blocks, {}, { fftBitReversePermuteCopy64_sse4, fftBitReversePermuteCopy64_sse2 }, nullptr,
      fftBitReverseBlock8Copy_avx },
    { "PermuteInPlace128", 16, Scheme::blocks, { fftBitReversePermuteInPlace128_sse4, fftBitReversePermuteInPlace128_sse2 },
      {}, fftBitReverseBlock16InPlace_avx, nullptr },
    { "PermuteCopy128", 16, Scheme::blocks, {}, { fftBitReversePermuteCopy128_sse4, fftBitReversePermuteCopy128_sse2 },
      nullptr, fftBitReverseBlock16Copy_avx },
};

const char* const kLevelNames[2] = { "sse4", "sse2" };

std::vector<int> levelsHere()
{
    std::vector<int> run;
    for (int l = 0; l < 2; ++l)
        if (fftrealtest::levelRuns (kLevelNames[l]))
            run.push_back (l);
    return run;
}

// Runs a member on n elements at the given offsets; returns the result bytes after checking
// the permutation, the source and the guards.
std::vector<unsigned char> runMember (const Member& mv, int level, std::size_t n, std::size_t srcOffset,
                                      std::size_t dstOffset)
{
    const auto table = tableFor (mv.scheme, log2Of (n));
    const std::string where = std::string (mv.name) + "_" + kLevelNames[level] + " n=" + std::to_string (n) + " offsets " +
                              std::to_string (srcOffset) + "," + std::to_string (dstOffset);
    const std::size_t bytes = n * mv.element;
    Region src (n, mv.element, srcOffset);
    fillElements (src.data, n, mv.element);
    if (mv.inPlace[level] != nullptr)
    {
        mv.inPlace[level] (src.data, n, table.data());
        EXPECT_EQ (checkReversed (src.data, n, mv.element), "") << where;
        EXPECT_TRUE (src.guardsIntact()) << where;
        return { src.data, src.data + bytes };
    }
    Region dst (n, mv.element, dstOffset);
    mv.copy[level] (src.data, dst.data, n, table.data());
    EXPECT_EQ (checkReversed (dst.data, n, mv.element), "") << where;
    std::vector<unsigned char> original (bytes);
    fillElements (original.data(), n, mv.element);
    EXPECT_EQ (std::memcmp (src.data, original.data(), bytes), 0) << where << ": source changed";
    EXPECT_TRUE (src.guardsIntact() && dst.guardsIntact()) << where;
    return { dst.data, dst.data + bytes };
}

std::vector<std::size_t> sizesOf (const Member& mv)
{
    std::vector<std::size_t> sizes;
    if (mv.scheme == Scheme::swapPairs)
        sizes = { 1, 2, 4 };
    for (std::size_t n = 8; n <= 4096; n *= 2)
        sizes.push_back (n);
    return sizes;
}
} // namespace

// Swap movers from one element (identity at 1 and 2, 0 2 1 3 at 4), block movers from eight
// (in place only 1 <-> 4 and 3 <-> 6 move; the guards show nothing else is touched; sixteen is
// one block transposed in place), up to 2^12; offsets 0, 4, 8 and 12 bytes from a 16-byte
// boundary, copies also with the destination at another offset than the source. The two
// levels give the same bytes.
TEST (FftMoversSse, EveryMemberGivesThePlainPermutation)
{
    const auto levels = levelsHere();
    for (const Member& mv : kMembers)
        for (std::size_t n : sizesOf (mv))
            for (std::size_t offset : { 0, 4, 8, 12 })
                for (std::size_t dstOffset : { offset, (offset + 4) % 16 })
                {
                    if (mv.copy[0] == nullptr && dstOffset != offset)
                        continue;
                    std::vector<std::vector<unsigned char>> results;
                    for (int level : levels)
                        results.push_back (runMember (mv, level, n, offset, dstOffset));
                    if (results.size() == 2)
                    {
                        EXPECT_EQ (results[0], results[1]) << mv.name << " n=" << n << " levels differ";
                    }
                }
}

// The block copies read their source in order up to the switch (131072 elements of 4 bytes,
// 65536 of 8 or 16) and write their destination in order above it: the same permutation.
TEST (FftMoversSse, BlockCopiesOnBothSidesOfTheirSwitch)
{
    for (const Member& mv : kMembers)
        if (mv.scheme == Scheme::blocks && mv.copy[0] != nullptr)
        {
            const std::size_t limit = mv.element == 4 ? 131072 : 65536;
            for (int level : levelsHere())
                for (std::size_t n : { limit, 2 * limit })
                    for (std::size_t offset : { 0, 4 })
                        runMember (mv, level, n, offset, offset);
        }
}

// The second 4-byte swap kernel and the 16-byte-wide 8-byte one make the same moves as their
// twins; every in-place member applied twice gives the input back.
TEST (FftMoversSse, TwinsAgreeAndInPlaceMembersUndoThemselves)
{
    for (int level : levelsHere())
    {
        const std::pair<InPlaceMover, InPlaceMover> twins[] = {
            { kMembers[0].inPlace[level], kMembers[1].inPlace[level] },
            { kMembers[2].inPlace[level], kMembers[3].inPlace[level] },
        };
        const std::size_t elements[] = { 4, 8 };
        for (int t = 0; t < 2; ++t)
            for (std::size_t n : { 4, 64, 4096 })
                for (std::size_t offset : { 0, 4, 8 })
                {
                    const auto table = tableFor (Scheme::swapPairs, log2Of (n));
                    Region a (n, elements[t], offset), b (n, elements[t], offset);
                    fillElements (a.data, n, elements[t]);
                    fillElements (b.data, n, elements[t]);
                    twins[t].first (a.data, n, table.data());
                    twins[t].second (b.data, n, table.data());
                    EXPECT_EQ (std::memcmp (a.data, b.data, n * elements[t]), 0) << kLevelNames[level] << " n=" << n;
                }

        for (const Member& mv : kMembers)
            if (mv.inPlace[level] != nullptr)
                for (std::size_t n : { std::size_t { 8 }, std::size_t { 1024 } })
                {
                    const auto table = tableFor (mv.scheme, log2Of (n));
                    Region a (n, mv.element, 4);
                    fillElements (a.data, n, mv.element);
                    mv.inPlace[level] (a.data, n, table.data());
                    mv.inPlace[level] (a.data, n, table.data());
                    std::vector<unsigned char> original (n * mv.element);
                    fillElements (original.data(), n, mv.element);
                    EXPECT_EQ (std::memcmp (a.data, original.data(), original.size()), 0)
                        << mv.name << "_" << kLevelNames[level] << " n=" << n;
                }
    }
}

// Each member gives the bytes of the AVX mover of its width, scheme and placement on the same
// data, and the 8-byte block members those of the whole-array complex kernels.
TEST (FftMoversSse, MembersEqualTheAvxMoversAndTheComplexKernels)
{
    const bool avx = fftrealtest::levelRuns ("avx");
    for (int level : levelsHere())
    {
        for (const Member& mv : kMembers)
            for (std::size_t n : { std::size_t { 8 }, std::size_t { 256 }, std::size_t { 4096 } })
                for (std::size_t offset : { 0, 4 })
                {
                    if (! avx)
                        continue;
                    const auto table = tableFor (mv.scheme, log2Of (n));
                    const std::vector<unsigned char> ours = runMember (mv, level, n, offset, offset);
                    Region src (n, mv.element, offset), dst (n, mv.element, offset);
                    fillElements (src.data, n, mv.element);
                    unsigned char* result = src.data;
                    if (mv.avxInPlace != nullptr)
                    {
                        mv.avxInPlace (src.data, n, table.data());
                    }
                    else
                    {
                        mv.avxCopy (src.data, dst.data, n, table.data());
                        result = dst.data;
                    }
                    EXPECT_EQ (std::memcmp (ours.data(), result, ours.size()), 0)
                        << mv.name << "_" << kLevelNames[level] << " n=" << n << " offset " << offset;
                }

        const auto inPlace = level == 0 ? fftBitReversePermuteInPlace_sse4 : fftBitReversePermuteInPlace_sse2;
        const auto copy = level == 0 ? fftBitReversePermuteCopy_sse4 : fftBitReversePermuteCopy_sse2;
        for (std::size_t n : { std::size_t { 8 }, std::size_t { 16 }, std::size_t { 1024 }, std::size_t { 131072 } })
        {
            const auto table = tableFor (Scheme::blocks, log2Of (n));
            Region a (n, 8, 4), b (n, 8, 4), c (n, 8, 0), d (n, 8, 0);
            fillElements (a.data, n, 8);
            fillElements (b.data, n, 8);
            kMembers[9].inPlace[level] (a.data, n, table.data());
            inPlace (reinterpret_cast<float*> (b.data), n, table.data());
            EXPECT_EQ (std::memcmp (a.data, b.data, 8 * n), 0) << kLevelNames[level] << " in place n=" << n;
            fillElements (a.data, n, 8);
            kMembers[10].copy[level] (a.data, c.data, n, table.data());
            copy (reinterpret_cast<const float*> (a.data), reinterpret_cast<float*> (d.data), n, table.data());
            EXPECT_EQ (std::memcmp (c.data, d.data, 8 * n), 0) << kLevelNames[level] << " copy n=" << n;
        }
    }
}

// ---- tile movers for split arrays --------------------------------------------------------

namespace
{
using LoadSplit = void (*) (const float*, const float*, float*, std::size_t, std::int32_t, std::int32_t);
using StoreSplit = void (*) (float*, float*, const float*, std::size_t, std::int32_t, std::int32_t);
const LoadSplit kLoadSplit[2] = { fftLoadTileSplit_sse4, fftLoadTileSplit_sse2 };
const StoreSplit kStoreSplit[2] = { fftStoreTileSplit_sse4, fftStoreTileSplit_sse2 };

// A shape: rows, cols and the row stride in floats; the arrays hold rows rows of the stride.
struct Shape
{
    std::size_t rows, cols, stride;
};

std::size_t groupsOf (std::size_t cols)
{
    return (cols + 7) / 8;
}

// The layout by a scalar gather: per row and group g, re of 8g..8g+3, im of them, re of
// 8g+4..8g+7, im of them.
std::vector<float> gathered (const float* re, const float* im, const Shape& s)
{
    std::vector<float> want;
    for (std::size_t r = 0; r < s.rows; ++r)
        for (std::size_t g = 0; g < groupsOf (s.cols); ++g)
            for (std::size_t half = 0; half < 2; ++half)
                for (const float* part : { re, im })
                    for (std::size_t c = 0; c < 4; ++c)
                        want.push_back (part[r * s.stride + 8 * g + 4 * half + c]);
    return want;
}

struct SplitArrays
{
    testsupport::GuardedArray<float> re, im;
    SplitArrays (const Shape& s, std::size_t offset, float base)
        : re (s.rows * s.stride, offset), im (s.rows * s.stride, offset)
    {
        for (std::size_t i = 0; i < s.rows * s.stride; ++i)
        {
            re[i] = base + static_cast<float> (i);
            im[i] = -base - static_cast<float> (i);
        }
    }
};

std::vector<Shape> splitShapes (bool alignedArrays)
{
    std::vector<Shape> shapes;
    for (std::size_t rows : { 1, 2, 7, 64 })
        for (std::size_t cols : { 1, 5, 8, 13, 64 })
        {
            const std::size_t room = 8 * groupsOf (cols);
            shapes.push_back ({ rows, cols, room });
            // A wider stride: a multiple of 4 for aligned arrays, any for unaligned ones.
            shapes.push_back ({ rows, cols, room + (alignedArrays ? 4 : 3) });
        }
    return shapes;
}
} // namespace

// The buffer holds the layout for shapes from 1 x 1 to 64 x 64, whatever the arrays'
// alignment; storing it back with the same arguments leaves re and im as they were, the
// levels agree, and nothing outside the arrays or the buffer is written.
TEST (FftMoversSse, TileSplitMoversHoldTheLayoutAndRoundTrip)
{
    const auto levels = levelsHere();
    for (std::size_t offset : { 0, 4, 8 })
        for (const Shape& s : splitShapes (offset == 0))
        {
            const std::string where = "rows " + std::to_string (s.rows) + " cols " + std::to_string (s.cols) + " stride " +
                                      std::to_string (s.stride) + " offset " + std::to_string (offset);
            SplitArrays a (s, offset, 1.0f);
            const auto want = gathered (a.re.data(), a.im.data(), s);
            std::vector<std::vector<float>> buffers;
            for (int level : levels)
            {
                testsupport::GuardedArray<float> buffer (want.size(), 0);
                kLoadSplit[level] (a.re.data(), a.im.data(), buffer.data(), s.stride, static_cast<std::int32_t> (s.rows),
                                   static_cast<std::int32_t> (s.cols));
                EXPECT_TRUE (std::equal (want.begin(), want.end(), buffer.data())) << kLevelNames[level] << " " << where;
                EXPECT_TRUE (buffer.guardsIntact()) << where;

                SplitArrays b (s, offset, 5000.0f);
                kStoreSplit[level] (b.re.data(), b.im.data(), buffer.data(), s.stride, static_cast<std::int32_t> (s.rows),
                                    static_cast<std::int32_t> (s.cols));
                EXPECT_EQ (gathered (b.re.data(), b.im.data(), s), want) << kLevelNames[level] << " " << where;
                EXPECT_TRUE (b.re.guardsIntact() && b.im.guardsIntact()) << where;
                // Outside the groups, the rows keep their own values.
                for (std::size_t r = 0; r < s.rows; ++r)
                    for (std::size_t c = 8 * groupsOf (s.cols); c < s.stride; ++c)
                        ASSERT_EQ (b.re[r * s.stride + c], 5000.0f + static_cast<float> (r * s.stride + c)) << where;
                buffers.emplace_back (buffer.data(), buffer.data() + want.size());
            }
            if (buffers.size() == 2)
            {
                EXPECT_EQ (buffers[0], buffers[1]) << where;
            }
        }
}

// One row of five columns moves a whole group of eight: columns 5 to 7 are read into the
// buffer and written back from it (the caller leaves room for them).
TEST (FftMoversSse, TileSplitMoversTakeWholeGroupsOfEight)
{
    for (int level : levelsHere())
        for (std::size_t offset : { 0, 4 })
        {
            const Shape s { 1, 5, 8 };
            SplitArrays a (s, offset, 1.0f);
            alignas (16) float buffer[16];
            kLoadSplit[level] (a.re.data(), a.im.data(), buffer, 8, 1, 5);
            EXPECT_EQ (buffer[9], a.re[5]);
            EXPECT_EQ (buffer[15], a.im[7]);
            for (float& v : buffer)
                v = -v * 2;
            kStoreSplit[level] (a.re.data(), a.im.data(), buffer, 8, 1, 5);
            for (std::size_t c = 0; c < 8; ++c)
            {
                EXPECT_EQ (a.re[c], -2.0f * (1.0f + static_cast<float> (c))) << kLevelNames[level] << " column " << c;
                EXPECT_EQ (a.im[c], 2.0f * (1.0f + static_cast<float> (c))) << kLevelNames[level] << " column " << c;
            }
            EXPECT_TRUE (a.re.guardsIntact() && a.im.guardsIntact());
        }
}
