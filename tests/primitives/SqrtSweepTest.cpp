// Sweeps of the integer square-root kernels against their references, through both names:
// every int16 and every uint16 at every scale factor from -20 to 12 (all regimes, both ends),
// int32 strided over its whole range and int64 around the saturation edge and its shifts, the
// complex int16 roots for every real part with a set of imaginary parts and for ten million
// random pairs (unscaled), and at every scale factor from -26 to 12 (scaled).
#include "primitives/SqrtKernels.h"
#include "primitives/SqrtReference.h"

#include "dsp/primitives/detail/WideInt.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace primtest;

namespace
{
// Writes x as element i of a byte vector through memcpy, so the bytes need no alignment for T;
// element i starts at byte i * sizeof (T), which is why complex pairs use int16 slots 2i and 2i +
// 1.
template <typename T> void putAt (std::vector<unsigned char>& v, std::size_t i, T x) { std::memcpy (v.data() + i * sizeof (T), &x, sizeof x); }

// Both names over the whole array; every element against the reference.
void sweep (SqrtOp op, const std::vector<unsigned char>& src, std::int32_t sf, const std::string& what)
{
    const SqrtKernel& k = sqrtKernel (op);
    // The element count comes from the byte size: 65536 * 2 bytes give 65536 elements when
    // k.srcBytes is 2.
    const std::size_t len = src.size() / k.srcBytes;
    std::vector<unsigned char> out[2];
    std::int32_t indicator[2] = { 0, 0 };
    for (int n = 0; n < 2; ++n)
    {
        // Both outputs start from the same fill byte, so a byte that a kernel leaves unwritten
        // shows up as a difference unless the reference happens to expect that byte.
        out[n].assign (len * k.dstBytes, 0x5C);
        indicator[n] = k.names[n].call (src.data(), out[n].data(), static_cast<std::int32_t> (len), sf);
    }
    // The two names must agree byte for byte first; ASSERT_EQ returns from sweep on a
    // disagreement, so the reference loop then does not run.
    ASSERT_EQ (out[0], out[1]) << what << " sf " << sf << ": " << k.names[1].name << " differs from " << k.names[0].name;
    ASSERT_EQ (indicator[0], indicator[1]) << what;
    bool anyNegative = false;
    std::size_t wrong = 0, firstWrong = 0;
    for (std::size_t i = 0; i < len; ++i)
    {
        unsigned char want[8];
        bool negative = false;
        // The reference writes element i's expected bytes into want and reports whether that input
        // is negative; only the first k.dstBytes of want are compared.
        integerReference (op, src.data(), i, sf, want, negative);
        anyNegative = anyNegative || negative;
        // The post-increment counts every mismatch but records the index only when wrong was still
        // 0: mismatches at elements 5 and 9 leave wrong 2 and firstWrong 5.
        if (std::memcmp (want, out[0].data() + i * k.dstBytes, k.dstBytes) != 0 && wrong++ == 0)
            firstWrong = i;
    }
    EXPECT_EQ (wrong, 0u) << what << " sf " << sf << ": " << wrong << " roots differ from the reference, the first at element " << firstWrong;
    // Only kernels with an indicator are held to it: the return must be nonzero exactly when some
    // input in the array was negative.
    if (k.hasIndicator)
    {
        EXPECT_EQ (indicator[0] != 0, anyNegative) << what << " sf " << sf;
    }
}

TEST (SqrtSweeps, EveryInt16AndUint16AtEveryScaleFactor)
{
    // Holds every 16-bit pattern once; read as int16 the same bytes cover -32768 to 32767, and
    // read as uint16 they cover 0 to 65535, so one array serves both kernels.
    std::vector<unsigned char> all (65536 * 2);
    for (std::size_t i = 0; i < 65536; ++i)
        putAt<std::uint16_t> (all, i, static_cast<std::uint16_t> (i));
    for (std::int32_t sf = -20; sf <= 12; ++sf)
    {
        sweep (SqrtOp::Int16, all, sf, "every int16");
        sweep (SqrtOp::Uint16, all, sf, "every uint16");
    }
}

TEST (SqrtSweeps, Int32StridedAndEdges)
{
    std::vector<std::int32_t> values;
    // x is 64-bit, so stepping past INT32_MAX ends the loop instead of overflowing.
    for (std::int64_t x = INT32_MIN; x <= INT32_MAX; x += 4099)
        values.push_back (static_cast<std::int32_t> (x));
    // r * r + r is (r + 1/2)^2 - 1/4, the point where rounding to nearest moves from r to r + 1; d
    // brackets both that point and each square, with the products taken in int64.
    for (std::int64_t r = 0; r < 46341; r += 97)
        for (std::int64_t d : { -1, 0, 1 })
            if (r * r + r * d <= INT32_MAX)
            {
                values.push_back (static_cast<std::int32_t> (r * r + d));      // around squares
                values.push_back (static_cast<std::int32_t> (r * r + r + d));  // around (r + 1/2)^2
            }
    // sq - 32767 is 32766^2 + 32766, the edge between roots 32766 and 32767, and sq - 32768 lies
    // one below it.
    const std::int64_t sq = 32767LL * 32767;
    for (std::int64_t x : std::vector<std::int64_t> { 0, 1, 1LL << 30, (1LL << 30) + 1, sq, sq - 32767, sq - 32768, 2147483647LL, -1, -2147483648LL, 1073676288LL })
        values.push_back (static_cast<std::int32_t> (x));
    std::vector<unsigned char> src (values.size() * 4);
    std::memcpy (src.data(), values.data(), src.size());
    for (std::int32_t sf = -20; sf <= 20; ++sf)
        sweep (SqrtOp::Int32ToInt16, src, sf, "int32");
}

TEST (SqrtSweeps, Int64AroundTheSaturationEdgeAndItsShifts)
{
    std::vector<std::int64_t> values { 0, 1, 2, 3, -1, INT64_MIN, INT64_MAX, 1LL << 62, (1LL << 62) + 1, (1LL << 62) - 1 };
    for (int shift = -30; shift <= 34; ++shift)
        for (std::int64_t d = -3; d <= 3; ++d)
        {
            const std::int64_t base = 1073676288LL + d;
            // Shifts above 32 repeat the shift by 32, which keeps base << 32 below 2^62 because
            // base is below 2^30; right shifts go down to base >> 30.
            const std::int64_t x = shift >= 0 ? (base << std::min (shift, 32)) : (base >> -shift);
            values.push_back (x);
            values.push_back (x + d);
            values.push_back (-x);
        }
    // Ties and their neighbours at every positive scale: ((2r + 1) 2^(sf - 1))^2.
    for (std::int32_t sf = 1; sf <= 31; ++sf)
        for (std::int64_t r : std::vector<std::int64_t> { 0, 1, 2, 1000, 32766 })
        {
            using cantorel_prim::UInt128;
            // Computed in UInt128 so the square cannot overflow; with r = 1 and sf = 1, t = 3 and
            // tie = 9, whose root 3 scaled by 2^-1 is 1.5, exactly between 1 and 2.
            const UInt128 t = UInt128 (2 * r + 1) << (sf - 1);
            const UInt128 tie = t * t;
            // Only ties below 2^63 - 1 are kept, so tie + 1 still fits an int64.
            if (tie < (UInt128 (1) << 63) - 1)
                for (std::int64_t d : std::vector<std::int64_t> { -1, 0, 1 })
                    values.push_back (static_cast<std::int64_t> (tie) + d);
        }
    std::vector<unsigned char> src (values.size() * 8);
    std::memcpy (src.data(), values.data(), src.size());
    for (std::int32_t sf = -20; sf <= 36; ++sf)
        sweep (SqrtOp::Int64ToInt16, src, sf, "int64");
}

std::vector<unsigned char> everyRealPartWith (const std::vector<int>& imaginary)
{
    // Four bytes per pair, with one block of 65536 real parts for each imaginary part; i counts
    // pairs.
    std::vector<unsigned char> src (65536 * imaginary.size() * 4);
    std::size_t i = 0;
    for (int y : imaginary)
        for (int x = -32768; x <= 32767; ++x, ++i)
        {
            putAt<std::int16_t> (src, 2 * i, static_cast<std::int16_t> (x));
            putAt<std::int16_t> (src, 2 * i + 1, static_cast<std::int16_t> (y));
        }
    return src;
}

TEST (SqrtSweeps, ComplexInt16AgainstTheIntegerModel)
{
    sweep (SqrtOp::ComplexInt16, everyRealPartWith ({ -32768, -32767, -12345, -2, -1, 0, 1, 2, 3, 181, 4096, 32767 }), 0, "complex int16, every real part");
    // A fixed seed gives the same ten million pairs on every run.
    std::mt19937 rng (11);
    std::uniform_int_distribution<int> part (-32768, 32767);
    const std::size_t n = 10000000;
    std::vector<unsigned char> src (n * 4);
    for (std::size_t i = 0; i < n; ++i)
    {
        putAt<std::int16_t> (src, 2 * i, static_cast<std::int16_t> (part (rng)));
        putAt<std::int16_t> (src, 2 * i + 1, static_cast<std::int16_t> (part (rng)));
    }
    sweep (SqrtOp::ComplexInt16, src, 0, "complex int16, random pairs");
}

TEST (SqrtSweeps, ScaledComplexInt16AgainstTheirFormulasAtEveryScaleFactor)
{
    const std::vector<unsigned char> src = everyRealPartWith ({ -32768, -7, -1, 0, 1, 32767 });
    for (std::int32_t sf = -26; sf <= 12; ++sf)
    {
        sweep (SqrtOp::ScaledComplexInt16, src, sf, "scaled complex int16");
        sweep (SqrtOp::ScaledComplexInt16ByDivision, src, sf, "scaled complex int16 by division");
    }
}

} // namespace
