// Sweeps of the integer division kernels against the exact quotient, both names each: every
// uint8 pair, every int16 pair with a small divisor at the scale factors where the regimes of
// the int16 quotient used to change, random int16 pairs over sf -20 to 20, every uint16 divisor
// under the telling constants, every dividend of the by-constant kernels for several constants,
// and the complex int16, int32 and int32-by-int16 kernels at their boundaries and at random.
// The full int16 small-divisor sweep over sf -20 to 20 is in DivideExhaustive_slow.cpp.
#include "primitives/DivideSweep.h"

#include <random>

using namespace primtest;

namespace
{
// Element i has divisor i & 0xFF and dividend i >> 8, so the 65536 elements cover every uint8
// pair, including every zero divisor.
TEST (DivideExhaustive, Uint8EveryPairAtEveryScaleFrom8Down)
{
    std::vector<unsigned char> a (65536), b (65536);
    for (std::size_t i = 0; i < 65536; ++i)
    {
        a[i] = static_cast<unsigned char> (i & 0xFF);
        b[i] = static_cast<unsigned char> (i >> 8);
    }
    for (std::int32_t sf = -8; sf <= 8; ++sf)
        sweepIntegerKernel (DivOp::Uint8, a, b, 65536, sf, 0, "uint8 every pair");
}

// Every dividend against every divisor with |d| <= 64, at sf.
void int16SmallDivisors (std::int32_t sf)
{
    // 129 divisors times 65536 dividends gives 8454144 two-byte elements per array.
    const std::size_t len = 65536 * 129;
    std::vector<unsigned char> a (len * 2), b (len * 2);
    std::size_t i = 0;
    // Divisor-major order: each divisor meets every int16 dividend in one contiguous block.
    for (int d = -64; d <= 64; ++d)
        for (int n = -32768; n <= 32767; ++n, ++i)
        {
            putAt<std::int16_t> (a, i, static_cast<std::int16_t> (d));
            putAt<std::int16_t> (b, i, static_cast<std::int16_t> (n));
        }
    sweepIntegerKernel (DivOp::Int16, a, b, len, sf, 0, "int16 every pair with |d| <= 64");
}

TEST (DivideExhaustive, Int16SmallDivisorsAtTheOldRegimeEdges)
{
    for (std::int32_t sf : { -6, -5, 0, 1 })
        int16SmallDivisors (sf);
}

TEST (DivideExhaustive, Int16RandomPairsOverScalesFromMinus20To20)
{
    // A fixed seed makes any failure reproducible.
    std::mt19937 rng (20261214);
    std::uniform_int_distribution<int> v (-32768, 32767);
    const std::size_t len = 250000;
    std::vector<unsigned char> a (len * 2), b (len * 2);
    // New pairs are drawn for every scale, so the 41 scales do not share inputs.
    for (std::int32_t sf = -20; sf <= 20; ++sf)
    {
        for (std::size_t i = 0; i < len; ++i)
        {
            // Half the divisors small, so that the quotients are not all saturated or zero.
            const int d = (i & 1) ? v (rng) : v (rng) >> 9;
            putAt<std::int16_t> (a, i, static_cast<std::int16_t> (d));
            putAt<std::int16_t> (b, i, static_cast<std::int16_t> (v (rng)));
        }
        sweepIntegerKernel (DivOp::Int16, a, b, len, sf, 0, "int16 random pairs");
    }
}

TEST (DivideExhaustive, Uint16ConstantOverEveryDivisor)
{
    // Every uint16 value, zero included, as a divisor of each constant.
    std::vector<unsigned char> a (65536 * 2);
    for (std::size_t i = 0; i < 65536; ++i)
        putAt<std::uint16_t> (a, i, static_cast<std::uint16_t> (i));
    // Zero, one, and the values on either side of 2^15 and 2^16.
    for (std::uint32_t c : { 0u, 1u, 2u, 32767u, 32768u, 65534u, 65535u })
        sweepIntegerKernel (DivOp::ConstantByUint16, a, {}, 65536, 0, c, "uint16 constant over every divisor");
}

TEST (DivideExhaustive, ByConstantEveryDividend)
{
    // a16 holds every int16 bit pattern and a8 every byte value.
    std::vector<unsigned char> a16 (65536 * 2), a8 (256);
    for (std::size_t i = 0; i < 65536; ++i)
        putAt<std::int16_t> (a16, i, static_cast<std::int16_t> (i));
    for (std::size_t i = 0; i < 256; ++i)
        a8[i] = static_cast<unsigned char> (i);
    // Each constant is passed as its uint16 bit pattern, so -1 goes as 0xFFFF.
    for (std::int16_t c : { 1, -1, 2, -2, 3, -3, 7, 100, 1000, -32768, 32767, 12345 })
        for (std::int32_t sf : { -16, -6, -5, -1, 0, 1, 5 })
            sweepIntegerKernel (DivOp::ByConstantInt16, a16, {}, 65536, sf, static_cast<std::uint16_t> (c), "int16 by constant " + std::to_string (c));
    // Every constant from 1 to 255; 0 is not swept.
    for (std::uint32_t c = 1; c < 256; ++c)
        for (std::int32_t sf = -8; sf <= 8; ++sf)
            sweepIntegerKernel (DivOp::ByConstantUint8, a8, {}, 256, sf, c, "uint8 by constant " + std::to_string (c));
}

TEST (DivideExhaustive, ComplexInt16ByConstantOverAGridOfDividends)
{
    // Every real part against a spread of imaginary parts (boundaries included).
    const std::vector<int> ims = { -32768, -32767, -16384, -255, -2, -1, 0, 1, 2, 3, 255, 16384, 32766, 32767 };
    // 14 imaginary values times 65536 real values; each element is two int16 parts, real at index
    // 2i and imaginary at 2i + 1.
    const std::size_t len = 65536 * ims.size();
    std::vector<unsigned char> a (len * 4);
    std::size_t i = 0;
    for (int im : ims)
        for (int re = -32768; re <= 32767; ++re, ++i)
        {
            putAt<std::int16_t> (a, 2 * i, static_cast<std::int16_t> (re));
            putAt<std::int16_t> (a, 2 * i + 1, static_cast<std::int16_t> (im));
        }
    const std::vector<std::pair<int, int>> constants = { { 1, 2 }, { -32768, -32768 }, { 5, -32768 }, { -32768, 0 }, { 0, 1 }, { 3, -4 }, { 32767, 32767 }, { 0, -32768 } };
    for (const auto& c : constants)
        for (std::int32_t sf : { -17, -16, -1, 0, 3 })
            sweepIntegerKernel (DivOp::ByConstantComplexInt16, a, {}, len, sf, packComplex16 (static_cast<std::int16_t> (c.first), static_cast<std::int16_t> (c.second)),
                                "complex int16 by (" + std::to_string (c.first) + ", " + std::to_string (c.second) + ")");
}

TEST (DivideExhaustive, WideKernelsAtTheirBoundariesAndAtRandom)
{
    // Boundary values for the int16 parts (b16) and int32 values (b32); zero is among them, so
    // zero divisors are covered.
    const std::vector<std::int64_t> b16 = { 0, 1, -1, 2, -2, 3, 181, -181, 32767, -32767, -32768, 16384, -16384 };
    const std::vector<std::int64_t> b32 = { 0, 1, -1, 2, -2, 3, 7, 32767, -32768, 65536, -65536, 1073741824, -1073741824, 2147483647, -2147483647, -2147483648ll };
    std::mt19937 rng (5);

    // Complex int16: every combination of boundary parts, then random pairs.
    {
        std::vector<unsigned char> a, b;
        std::size_t len = 0;
        // 13^4 = 28561 elements, one for every choice of the four parts; both arrays grow one
        // element at a time.
        for (auto dr : b16) for (auto di : b16) for (auto nr : b16) for (auto ni : b16)
        {
            a.resize ((len + 1) * 4);
            b.resize ((len + 1) * 4);
            putAt<std::int16_t> (a, 2 * len, static_cast<std::int16_t> (dr));
            putAt<std::int16_t> (a, 2 * len + 1, static_cast<std::int16_t> (di));
            putAt<std::int16_t> (b, 2 * len, static_cast<std::int16_t> (nr));
            putAt<std::int16_t> (b, 2 * len + 1, static_cast<std::int16_t> (ni));
            ++len;
        }
        for (std::int32_t sf : { -31, -17, -16, -15, -1, 0, 1, 15, 16, 31 })
            sweepIntegerKernel (DivOp::ComplexInt16, a, b, len, sf, 0, "complex int16 boundaries");
        std::uniform_int_distribution<int> v (-32768, 32767);
        const std::size_t n = 200000;
        a.assign (n * 4, 0);
        b.assign (n * 4, 0);
        for (std::size_t i = 0; i < 2 * n; ++i)
        {
            // i counts parts, so i & 2 is set for odd elements. Those get full-range divisor
            // parts, while even elements get divisor parts shifted into -128 to 127, keeping many
            // quotients away from saturation.
            putAt<std::int16_t> (a, i, static_cast<std::int16_t> ((i & 2) ? v (rng) : v (rng) >> 8));
            putAt<std::int16_t> (b, i, static_cast<std::int16_t> (v (rng)));
        }
        for (std::int32_t sf : { -20, -16, -6, 0, 4 })
            sweepIntegerKernel (DivOp::ComplexInt16, a, b, n, sf, 0, "complex int16 random pairs");
    }

    // int32 and int32 by int16: boundary pairs over many scales, then random pairs.
    {
        std::vector<unsigned char> a32, a16, b;
        std::size_t len = 0;
        // 16 * 16 = 256 int32 pairs, zero divisors included.
        for (auto d : b32) for (auto n : b32)
        {
            a32.resize ((len + 1) * 4);
            b.resize ((len + 1) * 4);
            putAt<std::int32_t> (a32, len, static_cast<std::int32_t> (d));
            putAt<std::int32_t> (b, len, static_cast<std::int32_t> (n));
            ++len;
        }
        // Scales -70, -67, and so on up to 68, well past the 32 bits that can be shifted.
        for (std::int32_t sf = -70; sf <= 70; sf += 3)
            sweepIntegerKernel (DivOp::Int32, a32, b, len, sf, 0, "int32 boundaries");
        // b is rebuilt for the int16 divisors: 13 * 16 = 208 pairs.
        len = 0;
        b.clear();
        for (auto d : b16) for (auto n : b32)
        {
            a16.resize ((len + 1) * 2);
            b.resize ((len + 1) * 4);
            putAt<std::int16_t> (a16, len, static_cast<std::int16_t> (d));
            putAt<std::int32_t> (b, len, static_cast<std::int32_t> (n));
            ++len;
        }
        for (std::int32_t sf = -40; sf <= 40; ++sf)
            sweepIntegerKernel (DivOp::Int32ByInt16, a16, b, len, sf, 0, "int32-by-int16 boundaries");

        std::uniform_int_distribution<std::int64_t> v (INT32_MIN, INT32_MAX);
        const std::size_t n = 200000;
        a32.assign (n * 4, 0);
        a16.assign (n * 2, 0);
        b.assign (n * 4, 0);
        for (std::size_t i = 0; i < n; ++i)
        {
            // Shifting by i % 32 spreads divisor magnitudes over every bit length, down to -1 or 0
            // at a shift of 31. a16 is shifted by 16 to 31, which keeps it inside int16.
            putAt<std::int32_t> (a32, i, static_cast<std::int32_t> (v (rng) >> (i % 32)));
            putAt<std::int16_t> (a16, i, static_cast<std::int16_t> (v (rng) >> (16 + i % 16)));
            putAt<std::int32_t> (b, i, static_cast<std::int32_t> (v (rng)));
        }
        for (std::int32_t sf : { -40, -31, -25, -21, -20, -1, 0, 1, 20 })
            sweepIntegerKernel (DivOp::Int32, a32, b, n, sf, 0, "int32 random pairs");
        for (std::int32_t sf : { -20, -1, 0, 1, 16 })
            sweepIntegerKernel (DivOp::Int32ByInt16, a16, b, n, sf, 0, "int32-by-int16 random pairs");
    }
}

} // namespace
