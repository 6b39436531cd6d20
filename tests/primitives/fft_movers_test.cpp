// Bit-reversal movers: every member puts n = 2^k elements into bit-reversed order, at every
// start offset that selects a different move width, without touching anything around them.
#include "BitReverseMoverChecks.h"

#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/avx/FftBitReverseMovers_avx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace movertest;

using InPlaceMover = void (*) (void*, std::size_t, const std::int32_t*);
using CopyMover = void (*) (const void*, void*, std::size_t, const std::int32_t*);

// One mover under test. `element` is the size of one element in bytes. Exactly one of `inPlace`
// and `copy` is set in every entry of kMembers, and runMember picks the path by testing `inPlace`.
struct Member
{
    const char* name;
    std::size_t element;
    Scheme scheme;
    InPlaceMover inPlace;
    CopyMover copy;
};

// Each mover is paired with the scheme whose table it reads: the swapPairs movers use a table of
// index pairs to exchange, and the blocks movers use a table of blocks.
const Member kMembers[] = {
    { "Swap4InPlace", 4, Scheme::swapPairs, fftBitReverseSwap4InPlace_avx, nullptr },
    { "Swap4InPlaceB", 4, Scheme::swapPairs, fftBitReverseSwap4InPlaceB_avx, nullptr },
    { "Swap8InPlace", 8, Scheme::swapPairs, fftBitReverseSwap8InPlace_avx, nullptr },
    { "Swap8InPlaceNarrow", 8, Scheme::swapPairs, fftBitReverseSwap8InPlaceNarrow_avx, nullptr },
    { "Swap8InPlaceWide", 8, Scheme::swapPairs, fftBitReverseSwap8InPlaceWide_avx, nullptr },
    { "Swap16InPlace", 16, Scheme::swapPairs, fftBitReverseSwap16InPlace_avx, nullptr },
    { "Swap4Copy", 4, Scheme::swapPairs, nullptr, fftBitReverseSwap4Copy_avx },
    { "Swap8Copy", 8, Scheme::swapPairs, nullptr, fftBitReverseSwap8Copy_avx },
    { "Block4InPlace", 4, Scheme::blocks, fftBitReverseBlock4InPlace_avx, nullptr },
    { "Block8InPlace", 8, Scheme::blocks, fftBitReverseBlock8InPlace_avx, nullptr },
    { "Block8InPlaceB", 8, Scheme::blocks, fftBitReverseBlock8InPlaceB_avx, nullptr },
    { "Block16InPlace", 16, Scheme::blocks, fftBitReverseBlock16InPlace_avx, nullptr },
    { "Block4Copy", 4, Scheme::blocks, nullptr, fftBitReverseBlock4Copy_avx },
    { "Block8Copy", 8, Scheme::blocks, nullptr, fftBitReverseBlock8Copy_avx },
    { "Block8CopyB", 8, Scheme::blocks, nullptr, fftBitReverseBlock8CopyB_avx },
    { "Block16Copy", 16, Scheme::blocks, nullptr, fftBitReverseBlock16Copy_avx },
};

// Runs a member on n elements at the given offsets and checks permutation, source and guards.
void runMember (const Member& mv, std::size_t n, std::size_t srcOffset, std::size_t dstOffset)
{
    // The table depends only on the scheme and log2 n, so members of the same scheme share
    // identical tables for a given n.
    const auto table = tableFor (mv.scheme, log2Of (n));
    const std::string where = std::string (mv.name) + " n=" + std::to_string (n) + " offsets " +
                              std::to_string (srcOffset) + "," + std::to_string (dstOffset);
    // The offset moves the start of the data away from its aligned position, so a mover that picks
    // its move width from the address takes a different path.
    Region src (n, mv.element, srcOffset);
    fillElements (src.data, n, mv.element);
    if (mv.inPlace != nullptr)
    {
        mv.inPlace (src.data, n, table.data());
        EXPECT_EQ (checkReversed (src.data, n, mv.element), "") << where;
        EXPECT_TRUE (src.guardsIntact()) << where;
        return;
    }
    Region dst (n, mv.element, dstOffset);
    mv.copy (src.data, dst.data, n, table.data());
    EXPECT_EQ (checkReversed (dst.data, n, mv.element), "") << where;
    // The expected source is rebuilt with the same fill rather than kept as a copy. This relies on
    // fillElements writing the same bytes on every call.
    std::vector<unsigned char> original (n * mv.element);
    fillElements (original.data(), n, mv.element);
    EXPECT_EQ (std::memcmp (src.data, original.data(), original.size()), 0) << where << ": source changed";
    EXPECT_TRUE (src.guardsIntact() && dst.guardsIntact()) << where;
}

TEST (FftBitReverseMovers, EveryMemberEverySizeEveryOffset)
{
    // n = 8 (the block movers exchange 1 <-> 4 and 3 <-> 6 only) and n = 16 (one block,
    // transposed in place) are among the sizes; the guards show nothing else is touched.
    for (const Member& mv : kMembers)
        for (std::size_t n = 8; n <= 1024; n *= 2)
            for (std::size_t offset : { 0, 4, 8, 16 })
            {
                // Source and destination share one offset here, so their alignments agree.
                runMember (mv, n, offset, offset);
                // For the copy movers, (offset + 4) % 20 gives destination offsets 4, 8, 20 % 20 =
                // 0 and 16 + 4 = 20 % 20 = 0. This pairs each source alignment with a different
                // destination alignment.
                if (mv.copy != nullptr)
                    runMember (mv, n, offset, (offset + 4) % 20);
            }
}

TEST (FftBitReverseMovers, SwapMoversAtOneTwoAndFourElements)
{
    // In place: 1 and 2 elements stay, 4 exchange elements 1 and 2.
    for (const Member& mv : kMembers)
        if (mv.scheme == Scheme::swapPairs)
            for (std::size_t n : { 1, 2, 4 })
                for (std::size_t offset : { 0, 4, 8 })
                    runMember (mv, n, offset, offset);
}

TEST (FftBitReverseMovers, BlockCopiesBelowAndAboveTheScatterLimit)
{
    // Up to the limit the source is walked, above it the destination; the same permutation.
    for (const Member& mv : kMembers)
        if (mv.scheme == Scheme::blocks && mv.copy != nullptr)
        {
            // The limit is the largest n walked from the source. For 4- and 8-byte elements it is
            // the same amount of data: 131072 × 4 = 65536 × 8 = 524288 bytes. The test runs at the
            // limit and at twice it, to cover both walks.
            const std::size_t limit = mv.element == 4 ? 131072 : 65536;
            for (std::size_t n : { limit, 2 * limit })
                for (std::size_t offset : { 0, 4 })
                    runMember (mv, n, offset, offset);
        }
}

TEST (FftBitReverseMovers, SecondEntryPointsEqualTheirTwins)
{
    // Pairs two entry points that must give byte-identical results, each with the element size and
    // table scheme they share.
    struct Twins
    {
        InPlaceMover a, b;
        CopyMover ca, cb;
        std::size_t element;
        Scheme scheme;
    };
    const Twins twins[] = {
        { fftBitReverseSwap4InPlace_avx, fftBitReverseSwap4InPlaceB_avx, nullptr, nullptr, 4, Scheme::swapPairs },
        { fftBitReverseBlock8InPlace_avx, fftBitReverseBlock8InPlaceB_avx, nullptr, nullptr, 8, Scheme::blocks },
        { nullptr, nullptr, fftBitReverseBlock8Copy_avx, fftBitReverseBlock8CopyB_avx, 8, Scheme::blocks },
    };
    for (const Twins& t : twins)
        for (std::size_t n : { 8, 64, 4096 })
            for (std::size_t offset : { 0, 4 })
            {
                const auto table = tableFor (t.scheme, log2Of (n));
                Region x (n, t.element, offset), y (n, t.element, offset);
                std::vector<unsigned char> src (n * t.element);
                // The byte pattern i * 7 + 3 has no per-element structure, so the test compares
                // the twins' outputs with each other instead of using checkReversed.
                for (std::size_t i = 0; i < src.size(); ++i)
                    src[i] = static_cast<unsigned char> (i * 7 + 3);
                std::memcpy (x.data, src.data(), src.size());
                std::memcpy (y.data, src.data(), src.size());
                if (t.a != nullptr)
                {
                    t.a (x.data, n, table.data());
                    t.b (y.data, n, table.data());
                }
                else
                {
                    // The copies read from the plain vector, which neither twin may change, so
                    // both start from the same source.
                    t.ca (src.data(), x.data, n, table.data());
                    t.cb (src.data(), y.data, n, table.data());
                }
                // Only the data bytes are compared. The guards of x and y are not checked in this
                // test.
                EXPECT_EQ (std::memcmp (x.data, y.data, src.size()), 0) << "n=" << n;
            }
}
} // namespace
