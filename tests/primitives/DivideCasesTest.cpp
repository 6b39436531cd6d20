// Named cases of the division kernels, each through both names of its operation: ties, the
// extremes of every type, zero divisors and their indicator, the complex int16 wrap-arounds,
// and the special operands of the float kernels (infinite, tiny and huge divisors, overflowing
// products) that their fast steps cannot serve.
#include "primitives/DivideKernels.h"
#include "primitives/DivideReference.h"
#include "support/core/GuardedBuffer.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace primtest;
using testsupport::GuardedBuffer;

namespace
{
const double inf = std::numeric_limits<double>::infinity();

// Output of one kernel run as runBoth decodes it: the destination's parts in memory order (for
// complex kernels, real then imaginary for each element) and the value the call returned.
struct Result
{
    std::vector<double> parts;  // the destination's parts as doubles
    // The call's return value; the case tables compare only whether it is zero or not.
    std::int32_t indicator = 0;
};

// Runs both names of op on the parts given (as doubles, converted to the kernel's part type),
// with the destination offBytes past a 32-byte boundary; expects them to agree bit for bit and
// to stay inside their arrays, and returns the first name's result.
Result runBoth (DivOp op, const std::vector<double>& a, const std::vector<double>& b, std::int32_t sf, std::uint32_t constant,
                std::size_t offBytes = 0)
{
    // Complex kernels store two parts per element, so the part vectors hold twice len entries; for
    // ComplexInt16, a = { 0, 0, 1, 0 } gives len 2.
    const DivKernel& k = divideKernel (op);
    const std::size_t partsPerElement = (op == DivOp::ComplexFloat || op == DivOp::ComplexDouble || op == DivOp::ComplexInt16
                                         || op == DivOp::ByConstantComplexInt16) ? 2 : 1;
    const std::size_t len = a.size() / partsPerElement;
    // Converts each double to the part type chosen by partBytes and isFloat. Two-byte parts are
    // int16 except for ConstantByUint16, whose sources reach 65535; converting such a double
    // straight to int16 would be out of range and is undefined.
    const auto store = [op] (GuardedBuffer& buf, const std::vector<double>& v, std::size_t partBytes, bool isFloat) {
        for (std::size_t i = 0; i < v.size(); ++i)
        {
            // Parts are packed with no padding, so part i starts i * partBytes bytes into the
            // buffer.
            unsigned char* p = static_cast<unsigned char*> (buf.data()) + i * partBytes;
            if (isFloat && partBytes == 4) { const float x = static_cast<float> (v[i]); std::memcpy (p, &x, 4); }
            else if (isFloat) std::memcpy (p, &v[i], 8);
            else if (partBytes == 1) { const auto x = static_cast<std::uint8_t> (v[i]); std::memcpy (p, &x, 1); }
            else if (partBytes == 2 && op == DivOp::ConstantByUint16) { const auto x = static_cast<std::uint16_t> (v[i]); std::memcpy (p, &x, 2); }
            else if (partBytes == 2) { const auto x = static_cast<std::int16_t> (v[i]); std::memcpy (p, &x, 2); }
            else { const auto x = static_cast<std::int32_t> (v[i]); std::memcpy (p, &x, 4); }
        }
    };
    // Part sizes come from the kernel's element sizes. For kernels with no second array bBytes is
    // 0, so bPart is 0 and b is never stored.
    const std::size_t aPart = k.aBytes / partsPerElement, bPart = k.bBytes / partsPerElement, dPart = k.dstBytes / partsPerElement;
    Result first;
    std::vector<unsigned char> firstBytes;
    for (const DivName& name : k.names)
    {
        // Fresh guarded buffers for every name, so neither name sees the other's writes. bb gets
        // at least one byte per element even when the kernel takes no second array, and only the
        // destination is placed offBytes from the boundary.
        GuardedBuffer ab (len, k.aBytes, 0), bb (len, std::max<std::size_t> (k.bBytes, 1), 0), db (len, k.dstBytes, offBytes);
        store (ab, a, aPart, k.isFloat);
        if (k.bBytes != 0)
            store (bb, b, bPart, k.isFloat);
        // Prefill the destination so an element the kernel leaves unwritten shows as this byte
        // pattern, not as a plausible zero.
        db.fillRegion (0x5C);
        // Kernels without a second array get nullptr for b. The length is narrowed to the int32
        // the kernel takes.
        const std::int32_t indicator = name.call (ab.data(), k.bBytes != 0 ? bb.data() : nullptr, db.data(), static_cast<std::int32_t> (len), sf, constant);
        // Guards are checked after the call, so a write past either end of any of the three arrays
        // fails the case for this name.
        EXPECT_TRUE (ab.guardsIntact() && bb.guardsIntact() && db.guardsIntact()) << name.name << " wrote outside its arrays";
        // Raw destination bytes are kept so that later names can be compared exactly, including
        // NaN payloads and the sign of zero.
        std::vector<unsigned char> bytes (static_cast<const unsigned char*> (db.data()), static_cast<const unsigned char*> (db.data()) + len * k.dstBytes);
        // The first name's bytes are decoded into doubles; every later name is only checked
        // against them.
        if (firstBytes.empty())
        {
            firstBytes = bytes;
            first.indicator = indicator;
            for (std::size_t i = 0; i < len * partsPerElement; ++i)
            {
                // Decoding mirrors store's type choice, using the destination part size: 1 byte is
                // uint8, 2 bytes is uint16 only for ConstantByUint16 and int16 otherwise, 4 bytes
                // is float or int32, 8 bytes is double.
                const unsigned char* p = bytes.data() + i * dPart;
                double v = 0;
                if (k.isFloat && dPart == 4) { float x; std::memcpy (&x, p, 4); v = x; }
                else if (k.isFloat) std::memcpy (&v, p, 8);
                else if (dPart == 1) v = *p;
                else if (dPart == 2 && op == DivOp::ConstantByUint16) { std::uint16_t x; std::memcpy (&x, p, 2); v = x; }
                else if (dPart == 2) { std::int16_t x; std::memcpy (&x, p, 2); v = x; }
                else { std::int32_t x; std::memcpy (&x, p, 4); v = x; }
                first.parts.push_back (v);
            }
        }
        else
        {
            // Byte equality, not value equality, so a -0 against a +0, or two NaNs with different
            // bits, counts as a mismatch.
            EXPECT_EQ (bytes, firstBytes) << k.names[1].name << " differs from " << k.names[0].name;
            // Unlike the case tables, the second name must return exactly the same value, not just
            // the same zero or nonzero.
            EXPECT_EQ (indicator, first.indicator) << k.names[1].name << " reports otherwise than " << k.names[0].name;
        }
    }
    return first;
}

// The float kernels take their constant as the float's bit pattern in a uint32. memcpy copies the
// bits without breaking aliasing rules.
std::uint32_t floatBits (float f)
{
    std::uint32_t b;
    std::memcpy (&b, &f, 4);
    return b;
}

// Used to compare double results bit for bit and to inspect their low mantissa bits.
std::uint64_t doubleBits (double d)
{
    std::uint64_t b;
    std::memcpy (&b, &d, 8);
    return b;
}

// Same value, NaN matching NaN and zeros matching by sign.
bool same (double got, double want)
{
    // NaN never compares equal, so it is matched by class. signbit separates -0 from +0, which ==
    // treats as equal; for example, same (-0.0, 0.0) is false.
    if (std::isnan (want))
        return std::isnan (got);
    return got == want && std::signbit (got) == std::signbit (want);
}

// One table row. a holds the divisors for two-array kernels and the source for the by-constant and
// constant-over kernels; want holds the expected parts in the order runBoth decodes them.
struct IntCase
{
    const char* what;
    DivOp op;
    std::int32_t sf;
    std::uint32_t constant;
    std::vector<double> a, b;  // divisors (or the source) and dividends, as parts
    std::vector<double> want;
    int indicator;             // -1: the kernel returns nothing
};

// Negative sf scales the quotient up by 2^-sf and positive sf scales it down, before rounding half
// to even and saturating. For example, 6 / 3 at sf -6 gives 2 * 64 = 128; 1000 / 3 at sf -6 gives
// 21333.33, which becomes 21333; uint8 3 / 2 at sf 1 gives 0.75, which becomes 1.
TEST (DivideCases, IntegerQuotientsRoundToEvenAndSaturate)
{
    // The divisor -32768 - 32768i as the packed 32-bit constant of the complex by-constant kernel.
    const std::uint32_t m32768 = packComplex16 (-32768, -32768);
    // More traces: (-5 + 10i) / (1 + 2i) = (15 + 20i) / 5 = 3 + 4i. (3 + 5i) / (-32768i) = (-5 +
    // 3i) / 2^15, and sf -15 brings it back to -5 + 3i. 0xFFFF is -1 as an int16 constant. In the
    // near-ties, 2^30 * 2^31 / (2^31 - 1) = 2^30 + 0.50000000023, which rounds up, and (2^30 - 1)
    // * 2^31 / (2^31 - 1) = 2^30 - 1 + 0.4999999998, which rounds down.
    const std::vector<IntCase> cases = {
        { "int16 -32768 / -1 saturates", DivOp::Int16, 0, 0, { -1 }, { -32768 }, { 32767 }, 0 },
        { "int16 5 / 2 and 7 / 2 to even", DivOp::Int16, 0, 0, { 2, 2 }, { 5, 7 }, { 2, 4 }, 0 },
        { "int16 1 / 2 at sf -1", DivOp::Int16, -1, 0, { 2 }, { 1 }, { 1 }, 0 },
        { "int16 6 / 3 at sf 0", DivOp::Int16, 0, 0, { 3 }, { 6 }, { 2 }, 0 },
        { "int16 6 / 3 at sf -1", DivOp::Int16, -1, 0, { 3 }, { 6 }, { 4 }, 0 },
        { "int16 6 / 3 at sf -6", DivOp::Int16, -6, 0, { 3 }, { 6 }, { 128 }, 0 },
        { "int16 1000 / 3 at sf -6", DivOp::Int16, -6, 0, { 3 }, { 1000 }, { 21333 }, 0 },
        { "int16 x / 0 by the sign of x", DivOp::Int16, 0, 0, { 0, 0, 0, 5 }, { 9, -9, 0, 10 }, { 32767, -32768, 0, 2 }, 1 },
        { "int16 x / 0 at sf -8", DivOp::Int16, -8, 0, { 0, 0, 0 }, { 1, -1, 0 }, { 32767, -32768, 0 }, 1 },
        { "complex int16 by 0 + 0i", DivOp::ComplexInt16, 0, 0, { 0, 0, 1, 0 }, { 5, -7, 5, -7 }, { 0, 0, 5, -7 }, 1 },
        { "complex int16 -32768 - 32768i over itself", DivOp::ComplexInt16, 0, 0, { -32768, -32768 }, { -32768, -32768 }, { 1, 0 }, 0 },
        { "complex int16 numerator +2^31 at sf -16", DivOp::ComplexInt16, -16, 0, { -32768, -32768 }, { -32768, -32768 }, { 32767, 0 }, 0 },
        { "complex int16 divisor imaginary -32768", DivOp::ComplexInt16, -15, 0, { 0, -32768 }, { 3, 5 }, { -5, 3 }, 0 },
        { "int32 2147483647 / 1 at sf -1", DivOp::Int32, -1, 0, { 1 }, { 2147483647 }, { 2147483647 }, 0 },
        { "int32 7 / 0 and 0 / 0", DivOp::Int32, 0, 0, { 0, 0, 0 }, { 7, 0, -7 }, { 2147483647, 0, -2147483648.0 }, 1 },
        { "int32 -2^31 / -1 saturates", DivOp::Int32, 0, 0, { -1 }, { -2147483648.0 }, { 2147483647 }, 0 },
        // The double quotient lands on the half-integer here; the exact one is off it.
        { "int32 near-ties beyond 2^52 at sf -31", DivOp::Int32, -31, 0, { 2147483647, 2147483647 }, { 1073741824, 1073741823 },
          { 1073741825, 1073741823 }, 0 },
        { "int32-by-int16 -2^31 / -1 at sf 0", DivOp::Int32ByInt16, 0, 0, { -1 }, { -2147483648.0 }, { 32767 }, 0 },
        { "int32-by-int16 -2^31 / -1 at sf 1", DivOp::Int32ByInt16, 1, 0, { -1 }, { -2147483648.0 }, { 32767 }, 0 },
        { "int32-by-int16 x / 0", DivOp::Int32ByInt16, 0, 0, { 0, 0, 0 }, { 70000, -1, 0 }, { 32767, -32768, 0 }, 1 },
        { "uint8 255 / 0, 200 / 0, 0 / 0", DivOp::Uint8, 0, 0, { 0, 0, 0 }, { 255, 200, 0 }, { 255, 255, 0 }, 1 },
        { "uint8 3 / 2 at sf 1", DivOp::Uint8, 1, 0, { 2 }, { 3 }, { 1 }, 0 },
        { "uint8 255 / 1 at sf -1", DivOp::Uint8, -1, 0, { 1 }, { 255 }, { 255 }, 0 },
        { "int16 by constant 7 / 2 and 5 / 2", DivOp::ByConstantInt16, 0, 2, { 7, 5 }, {}, { 4, 2 }, -1 },
        { "int16 by constant 100 / 3 at sf -1", DivOp::ByConstantInt16, -1, 3, { 100 }, {}, { 67 }, -1 },
        { "int16 by constant -32768 / -1", DivOp::ByConstantInt16, 0, 0xFFFFu, { -32768 }, {}, { 32767 }, -1 },
        { "complex int16 by constant (-5 + 10i) / (1 + 2i)", DivOp::ByConstantComplexInt16, 0, packComplex16 (1, 2), { -5, 10 }, {}, { 3, 4 }, -1 },
        { "complex int16 by -32768 - 32768i at sf -16", DivOp::ByConstantComplexInt16, -16, m32768, { 100, -200, -32768, -32768 }, {}, { 100, 300, 32767, 0 }, -1 },
        { "complex int16 by 5 - 32768i at sf -16", DivOp::ByConstantComplexInt16, -16, packComplex16 (5, -32768), { 0, 16384 }, {}, { -32768, 5 }, -1 },
        { "uint8 by constant 9 / 2 and 255 / 1 at sf 0", DivOp::ByConstantUint8, 0, 2, { 9, 255 }, {}, { 4, 128 }, -1 },
        { "uint8 by constant 255 / 1 at sf -1", DivOp::ByConstantUint8, -1, 1, { 255 }, {}, { 255 }, -1 },
        { "uint16 65535 over 1, 0, 3", DivOp::ConstantByUint16, 0, 65535, { 1, 0, 3 }, {}, { 65535, 65535, 21845 }, 1 },
        { "uint16 any constant over 0", DivOp::ConstantByUint16, 0, 0, { 0, 7 }, {}, { 65535, 0 }, 1 },
    };
    // Every case runs both names through runBoth, so each row also checks that the names agree and
    // that they stay inside the guards.
    for (const IntCase& c : cases)
    {
        const Result r = runBoth (c.op, c.a, c.b, c.sf, c.constant);
        EXPECT_EQ (r.parts, c.want) << c.what;
        // Only whether the indicator is set is compared; -1 marks kernels that return nothing.
        if (c.indicator >= 0)
        {
            EXPECT_EQ (r.indicator != 0, c.indicator != 0) << c.what;
        }
    }
}

// Lengths on either side of 8, 16 and 24, and every even destination offset below 16, keep the
// uint16 alignment while moving the element to every position relative to 16-byte units.
TEST (DivideCases, Uint16ConstantOverTwoGivesTheRoundedHalfAtEveryPosition)
{
    // 65535 / 2 = 32767.5 rounds to 32768 wherever the element sits.
    for (std::size_t len : { 1, 3, 8, 9, 16, 17, 24 })
        for (std::size_t off = 0; off < 16; off += 2)
        {
            const Result r = runBoth (DivOp::ConstantByUint16, std::vector<double> (len, 2.0), {}, 0, 65535, off);
            EXPECT_EQ (r.parts, std::vector<double> (len, 32768.0)) << "len " << len << " offset " << off;
            EXPECT_EQ (r.indicator, 0);
        }
}

// Each offset is masked down to the part alignment of its kernel: & ~1u for 2-byte parts, & ~3u
// for int32 and & ~7u for double. So off 3 becomes 2 for int16 and 0 for double, and off 12
// becomes 8 for double. The expected values are 7 / 2 = 3.5, which rounds to 4; 9 / 2 = 4.5, which
// rounds to 4; and 1 / 4 = 0.25.
TEST (DivideCases, LengthOneAtAnUnalignedDestinationWritesOneElement)
{
    // runBoth's guard bands catch a write beyond the single element.
    for (std::size_t off : { 1, 2, 3, 4, 6, 8, 12, 14 })
    {
        EXPECT_EQ (runBoth (DivOp::Int16, { 2 }, { 7 }, 0, 0, off & ~1u).parts, std::vector<double> { 4 });
        EXPECT_EQ (runBoth (DivOp::Uint8, { 2 }, { 9 }, 0, 0, off).parts, std::vector<double> { 4 });
        EXPECT_EQ (runBoth (DivOp::ByConstantUint8, { 9 }, {}, 0, 2, off).parts, std::vector<double> { 4 });
        EXPECT_EQ (runBoth (DivOp::ConstantByUint16, { 3 }, {}, 0, 65535, off & ~1u).parts, std::vector<double> { 21845 });
        EXPECT_EQ (runBoth (DivOp::ConstantByFloat, { 4 }, {}, 0, floatBits (1.0f), off).parts, std::vector<double> { 0.25 });
        EXPECT_EQ (runBoth (DivOp::Double, { 4 }, { 1 }, 0, 0, off & ~7u).parts, std::vector<double> { 0.25 });
        EXPECT_EQ (runBoth (DivOp::ComplexInt16, { 1, 0 }, { 3, 4 }, 0, 0, off & ~1u).parts, (std::vector<double> { 3, 4 }));
        EXPECT_EQ (runBoth (DivOp::Int32, { 2 }, { 7 }, 0, 0, off & ~3u).parts, std::vector<double> { 4 });
    }
}

TEST (DivideCases, ConstantOverFloatsZeroDivisorsAndSpecialOperands)
{
    // Zero divisors of either sign both give +inf for the positive constant 3, and they set the
    // indicator.
    const Result r = runBoth (DivOp::ConstantByFloat, { 1, -0.0, 0, -2 }, {}, 0, floatBits (3.0f));
    EXPECT_EQ (r.parts, (std::vector<double> { 3, inf, inf, -1.5 }));
    EXPECT_EQ (r.indicator, 1);
    // 0 / 0 gives NaN while 0 / 5 stays 0; one zero divisor is enough to set the indicator.
    const Result z = runBoth (DivOp::ConstantByFloat, { 0, 5 }, {}, 0, floatBits (0.0f));
    EXPECT_TRUE (std::isnan (z.parts[0]));
    EXPECT_EQ (z.parts[1], 0.0);
    EXPECT_EQ (z.indicator, 1);

    // Operands the estimate cannot serve, at every position of a run long enough for the
    // eight-element steps, with the destination at every 4-byte offset: exact quotients.
    struct Special
    {
        float c, d, want;
    };
    const std::vector<Special> specials = {
        { 1.0f, INFINITY, 0.0f }, { 1.0f, -INFINITY, -0.0f }, { -3.0f, INFINITY, -0.0f },
        { 1.0f, 0x1p127f, 0x1p-127f }, { 0x1p-20f, 0x1p-130f, 0x1p110f }, { INFINITY, 2.0f, INFINITY },
        { -INFINITY, 2.0f, -INFINITY }, { 0x1p100f, 0x1p-100f, INFINITY }, { 0x1p-100f, 0x1p100f, 0.0f },
    };
    // A run of 20 divisors of 1 with the special divisor at each position, at every 4-byte
    // destination offset.
    for (const Special& s : specials)
        for (std::size_t pos = 0; pos < 20; ++pos)
            for (std::size_t off : { 0, 4, 8, 12 })
            {
                std::vector<double> d (20, 1.0);
                d[pos] = s.d;
                const Result q = runBoth (DivOp::ConstantByFloat, d, {}, 0, floatBits (s.c), off);
                EXPECT_TRUE (same (q.parts[pos], s.want)) << s.c << " / " << s.d << " at " << pos << " offset " << off << ": " << q.parts[pos];
                // The neighbour, wrapping from 19 to 0, must still be close to c / 1, so a special
                // operand cannot disturb the element computed next to it.
                const double next = q.parts[(pos + 1) % 20];
                EXPECT_TRUE (same (next, s.c) || std::fabs (next - s.c) <= kConstantByFloatRelBound * std::fabs (s.c)) << s.c << " / 1 next to " << s.d;
                // None of these divisors is zero, so no row may set the indicator.
                EXPECT_EQ (q.indicator, 0);
            }
}

// Three zero divisors slide through 20 positions at destination offsets 0 and 8: 1 / 0 gives +inf,
// -1 / 0 gives -inf, 0 / 0 gives NaN, and every other element is 6 / 3 = 2.
TEST (DivideCases, DoubleZeroDivisorsAtEveryPosition)
{
    for (std::size_t off : { 0, 8 })
        for (std::size_t pos = 0; pos + 3 <= 20; ++pos)
        {
            std::vector<double> d (20, 3.0), n (20, 6.0);
            d[pos] = d[pos + 1] = d[pos + 2] = 0.0;
            n[pos] = 1;
            n[pos + 1] = -1;
            n[pos + 2] = 0;
            const Result r = runBoth (DivOp::Double, d, n, 0, 0, off);
            EXPECT_EQ (r.parts[pos], inf) << pos;
            EXPECT_EQ (r.parts[pos + 1], -inf) << pos;
            EXPECT_TRUE (std::isnan (r.parts[pos + 2])) << pos;
            EXPECT_EQ (r.indicator, 1);
            for (std::size_t i = 0; i < 20; ++i)
                if (i < pos || i > pos + 2)
                {
                    EXPECT_EQ (r.parts[i], 2.0) << i;
                }
        }
}

TEST (DivideCases, DoubleZeroDivisorBesideAnInfiniteOneIsReported)
{
    // The product of the lane's four divisors is NaN (0 times infinity); the zero still counts.
    const Result r = runBoth (DivOp::Double, { 0, 1, 1, 1, inf, 1, 1, 1 }, { 5, 1, 1, 1, 5, 1, 1, 1 }, 0, 0);
    // 5 / inf is 0 and 5 / 0 is inf; the neighbouring 1 / 1 elements stay 1.
    EXPECT_EQ (r.parts, (std::vector<double> { inf, 1, 1, 1, 0, 1, 1, 1 }));
    EXPECT_EQ (r.indicator, 1);
}

TEST (DivideCases, DoubleFastStepSnapsAndStaysWithinItsBound)
{
    // 6 / 3 must come out as exactly 2.0, not a neighbour of it.
    const Result two = runBoth (DivOp::Double, { 3, 1, 1, 1, 1, 1, 1, 1 }, { 6, 1, 1, 1, 1, 1, 1, 1 }, 0, 0);
    EXPECT_EQ (doubleBits (two.parts[0]), doubleBits (2.0));

    // Moderate divisors: every element goes through the eight-element step (destination
    // aligned, length a multiple of 8); the two low bits of each quotient are clear.
    std::vector<double> d, n;
    // Signs alternate, the mantissas grow by 0.377 and the exponents run over -20 to 20; for
    // example, i = 3 gives -(1 + 3 * 0.377) * 2^1 = -4.262.
    for (int i = 0; i < 64; ++i)
    {
        d.push_back ((i % 2 ? -1.0 : 1.0) * (1.0 + i * 0.377) * std::exp2 ((i * 7) % 41 - 20));
        n.push_back (0.1 + i * 1.93);
    }
    const Result r = runBoth (DivOp::Double, d, n, 0, 0);
    for (std::size_t i = 0; i < d.size(); ++i)
    {
        EXPECT_EQ (doubleBits (r.parts[i]) & 3u, 0u) << i;
        bool zero = false;
        // checkFloatElement returns an empty string when the quotient lies within the harness
        // bound; zero receives its zero-divisor finding, which is not needed here.
        EXPECT_EQ (checkFloatElement (DivOp::Double, d.data(), n.data(), i, 0, &r.parts[i], zero), "");
    }

    // Partial products that leave the range while the product of four stays normal: exact.
    std::vector<double> dd (8, 1.0), nn (8, 1.0);
    dd[0] = 1e-160;
    dd[2] = 1e150;
    dd[4] = 1e-160;
    dd[6] = 1e150;
    // Each quotient must equal the correctly rounded 1.0 / dd[i], bit for bit.
    const Result m = runBoth (DivOp::Double, dd, nn, 0, 0);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ (doubleBits (m.parts[i]), doubleBits (1.0 / dd[i])) << i;
    EXPECT_EQ (m.indicator, 0);
}

TEST (DivideCases, ComplexQuotientsZeroDivisorsAndScaledOperands)
{
    // Checks each complex element against the harness bound. For ComplexFloat the operands are
    // converted to float first, so the check sees the same rounded inputs the kernel received.
    const auto near = [] (DivOp op, const std::vector<double>& d, const std::vector<double>& n, const Result& r) {
        for (std::size_t i = 0; i < d.size() / 2; ++i)
        {
            bool zero = false;
            if (op == DivOp::ComplexFloat)
            {
                std::vector<float> df (d.begin(), d.end()), nf (n.begin(), n.end());
                const float got[2] = { static_cast<float> (r.parts[2 * i]), static_cast<float> (r.parts[2 * i + 1]) };
                EXPECT_EQ (checkFloatElement (op, df.data(), nf.data(), i, 0, got, zero), "");
            }
            else
            {
                const double got[2] = { r.parts[2 * i], r.parts[2 * i + 1] };
                EXPECT_EQ (checkFloatElement (op, d.data(), n.data(), i, 0, got, zero), "");
            }
        }
    };
    for (DivOp op : { DivOp::ComplexFloat, DivOp::ComplexDouble })
    {
        // (1 + 0i) / (0 + 1i) = -i, so the imaginary part is -1.
        const Result r = runBoth (op, { 0, 1 }, { 1, 0 }, 0, 0);
        near (op, { 0, 1 }, { 1, 0 }, r);
        EXPECT_NEAR (r.parts[1], -1.0, 1e-6);
        EXPECT_EQ (r.indicator, 0);
        // (1 + 0i) / 0 gives NaN in both parts and sets the indicator; the second element, (2 +
        // 3i) / 1, is an ordinary division beside it.
        const Result z = runBoth (op, { 0, 0, 1, 0 }, { 1, 0, 2, 3 }, 0, 0);
        EXPECT_TRUE (std::isnan (z.parts[0]) && std::isnan (z.parts[1]));
        EXPECT_NE (z.indicator, 0);
    }
    // (-5 + 10i)(1 - 2i) / 5 = 3 + 4i, which is exact in double.
    const Result exact = runBoth (DivOp::ComplexDouble, { 1, 2 }, { -5, 10 }, 0, 0);
    EXPECT_EQ (exact.parts, (std::vector<double> { 3, 4 }));
    // Divisor and dividend are equal at 1e100, so each quotient must be exactly 1 + 0i.
    const Result huge = runBoth (DivOp::ComplexDouble, { 1e100, 0, 1e100, 0 }, { 1e100, 0, 1e100, 0 }, 0, 0);
    EXPECT_EQ (huge.parts, (std::vector<double> { 1, 0, 1, 0 }));

    // Divisors whose squares or whose pair's product leave the range, tiny divisors that are
    // not zero, and numerators that overflow: the quotient, and no zero reported.
    const std::vector<std::vector<double>> doubleCases[] = {
        { { 1e80, 2e80, 3e80, -1e80 }, { 1e80, 0, 0, 1e80 } },
        { { 1e200, 1e200, -3e250, 1e250 }, { 1e200, 0, 2e250, 1 } },
        { { 1e-200, 0, 3e-170, -1e-170 }, { 1, 0, 1, 1 } },
        { { 1e300, 1e300, 1, 1 }, { 1e300, -1e300, 1e300, 1e300 } },
        { { 5e-324, 0, 1, 0 }, { 1e-300, 0, 2, 1 } },
        // Products of the numerators that are subnormal while the squared magnitudes are not.
        { { 1e-10, 1e-10, 1e-10, 0 }, { 1e-300, 1e-300, 3e-301, -1e-302 } },
    };
    for (const auto& c : doubleCases)
    {
        const Result r = runBoth (DivOp::ComplexDouble, c[0], c[1], 0, 0);
        near (DivOp::ComplexDouble, c[0], c[1], r);
        EXPECT_EQ (r.indicator, 0);
    }
    const std::vector<std::vector<double>> floatCases[] = {
        { { 1e-30, 0, 1e-25, 1e-25, 1e20, 1e20, 3e38, -3e38 }, { 1, 0, 2, 1, 1e30, 1e30, 1, 1 } },
        { { 1e-45, 0, 1e19, 0, 1, 0, 2, 2 }, { 1e-30, 0, 1e38, 1e38, 3e38, 3e38, 2, 2 } },
        { { 1e-10, 1e-10, 1e-10, 0, 1e-5, 0, 1e-5, 1e-5 }, { 1e-30, 1e-30, 3e-31, -1e-32, 1e-35, 1e-36, 0, 0 } },
    };
    for (const auto& c : floatCases)
    {
        const Result r = runBoth (DivOp::ComplexFloat, c[0], c[1], 0, 0);
        near (DivOp::ComplexFloat, c[0], c[1], r);
        EXPECT_EQ (r.indicator, 0);
    }
    // 1e-30f is not exactly 1e-30, but its relative error, about 6e-8, sits well inside the 1e-6
    // tolerance on 1e30.
    const Result small = runBoth (DivOp::ComplexFloat, { 1e-30f, 0 }, { 1, 0 }, 0, 0);
    EXPECT_NEAR (small.parts[0], 1e30, 1e30 * 1e-6);
    EXPECT_EQ (small.parts[1], 0.0);
    EXPECT_EQ (small.indicator, 0);
}

} // namespace

namespace
{
// The float kernels' estimate steps modelled in scalar code with the reciprocal estimate at the
// edges any maker's processor may give (1/x times 1 +- 1.5 * 2^-12): the bounds the harness holds
// the kernels to must hold for those estimates too, not only for this processor's.
TEST (DivideCases, EstimateModelsAtTheWidestEstimateStayWithinTheBounds)
{
    // A fixed seed keeps the 200000 draws per estimate the same on every run.
    std::mt19937 rng (11);
    std::uniform_real_distribution<double> expo (-30, 30), mant (1, 2);
    // A random sign, a mantissa in [1, 2) and an integer exponent in [-30, 29].
    const auto value = [&] { return static_cast<float> ((rng() & 1 ? -1 : 1) * mant (rng) * std::exp2 (std::floor (expo (rng)))); };
    // From the widest low estimate through an exact one to the widest high one.
    for (double eps : { -1.5 * 0x1p-12, -0x1p-13, 0.0, 0x1p-13, 1.5 * 0x1p-12 })
    {
        const auto estimate = [eps] (float x) { return static_cast<float> ((1.0 / x) * (1.0 + eps)); };
        for (int i = 0; i < 200000; ++i)
        {
            const float d = value(), c = value();
            const float r = estimate (d);
            // With r = (1 + eps) / d, the residual e is about -eps.
            const float e = 1.0f - d * r;
            const float q0 = c * r;
            // q = q0 (1 + e + e^2) = c / d (1 + eps)(1 - eps + eps^2) = c / d (1 + eps^3). At
            // |eps| = 1.5 * 2^-12, eps^3 is about 5e-11, far below float rounding.
            const float q = q0 + (e * q0 + q0) * e;
            const double want = static_cast<double> (c) / d;
            ASSERT_LE (std::fabs (q - want), kConstantByFloatRelBound * std::fabs (want)) << c << " / " << d << " eps " << eps;

            const float dr = value(), di = value(), nr = value(), ni = value();
            // m = |d|^2 and re + i im = n * conj(d), so the quotient is (re + i im) / m.
            const float m = dr * dr + di * di;
            const float re = nr * dr + ni * di, im = ni * dr - nr * di;
            const float rm = estimate (m);
            // One Newton step on the reciprocal of m. At the widest eps its relative error is
            // about eps^2 = 2.25 * 2^-24, about 1.3e-7.
            const float t = (2.0f - m * rm) * rm;
            const float got[2] = { re * t, im * t };
            const float dv[2] = { dr, di }, nv[2] = { nr, ni };
            bool zero = false;
            // ASSERT stops at the first failing draw rather than reporting up to 200000 failures.
            ASSERT_EQ (checkFloatElement (DivOp::ComplexFloat, dv, nv, 0, 0, got, zero), "") << "eps " << eps;
        }
    }
}
} // namespace
