// One harness for the division kernels for further data types: every operation under both its
// names, lengths 1 to 70 and a few long ones, arrays at every part offset within 16 bytes (any
// byte for the constant over a float vector), out of place and with the destination on the
// dividend (the source for the constant kernels), guard bands around every array. Integer
// results against the exact quotient, float results within their bound, the zero-divisor
// indicator against the data, and the two names bit for bit against each other.
#include "primitives/DivideKernels.h"
#include "primitives/DivideReference.h"
#include "support/core/GuardedBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace primtest;
using testsupport::GuardedBuffer;

namespace
{
// Writes x as the i-th T-sized element through memcpy, so a plain byte vector can hold any element
// type at any alignment. The caller must have sized v to at least (i + 1) * sizeof(T) bytes.
template <typename T> void put (std::vector<unsigned char>& v, std::size_t i, T x) { std::memcpy (v.data() + i * sizeof (T), &x, sizeof x); }

// The size of one part: the alignment the kernels may rely on.
std::size_t partBytes (DivOp op, std::size_t elementBytes)
{
    // The step by which runHarness shifts each array's start within 16 bytes. Complex types step
    // by one component, not by a whole element, and ConstantByFloat steps by single bytes. For
    // example, Int32 gives 4, which yields 4 offset steps per length, while ConstantByFloat gives
    // 1, which yields 16.
    switch (op)
    {
        case DivOp::ConstantByFloat: return 1;
        case DivOp::ComplexFloat: return 4;
        case DivOp::ComplexDouble: return 8;
        case DivOp::ComplexInt16:
        case DivOp::ByConstantComplexInt16: return 2;
        default: return elementBytes;
    }
}

// The scale factors cycled across trials for each op. The float ops and ConstantByUint16 get only
// 0, because their calls never pass sf to the kernel.
std::vector<std::int32_t> scaleFactors (DivOp op)
{
    switch (op)
    {
        case DivOp::Int16:
        case DivOp::ByConstantInt16: return { 0, 1, -1, -5, -6, 4, -12, 17 };
        case DivOp::ComplexInt16:
        case DivOp::ByConstantComplexInt16: return { 0, -16, -17, 3, -1 };
        case DivOp::Int32ByInt16: return { 0, 1, -1, 12, -7 };
        case DivOp::Int32: return { 0, -1, 1, -25, 9, -40 };
        case DivOp::Uint8:
        case DivOp::ByConstantUint8: return { 0, 1, -1, 3, -4, 9 };
        default: return { 0 };
    }
}

// Random operands in the shapes that matter for each operation: zero divisors now and then,
// small divisors (quotients in range), full-range values.
struct Data
{
    // Raw bytes in the layout the kernel reads: a holds the divisors, or the source for a constant
    // op, and b holds the dividends.
    std::vector<unsigned char> a, b;
    // The 32-bit word passed as DivCall's constant. It stays 0 for the element-wise ops.
    std::uint32_t constant = 0;
};

Data makeData (const DivKernel& k, std::size_t len, std::mt19937& rng)
{
    Data d;
    d.a.resize (len * k.aBytes);
    // Sized for at least one byte per element even when bBytes is 0, matching the buffer that
    // runOnce copies from.
    d.b.resize (len * std::max<std::size_t> (k.bBytes, 1));
    std::uniform_int_distribution<int> pct (0, 99);
    std::uniform_int_distribution<std::int32_t> i16 (-32768, 32767), small (-64, 64), byte (0, 255);
    std::uniform_int_distribution<std::int64_t> i32 (INT32_MIN, INT32_MAX);
    std::uniform_real_distribution<double> expo (-20.0, 20.0);
    // A random sign times 2^x, with x uniform in [-range, range]; real(10), for example, spans
    // magnitudes from 2^-10 to 2^10.
    const auto real = [&] (double range) { return (pct (rng) < 50 ? -1.0 : 1.0) * std::exp2 (expo (rng) * range / 20.0); };
    // For p in 0..7 the divisor is zero, for 8..59 it is in [-64, 64] (which can itself be zero),
    // and for 60..99 it covers the full int16 range.
    const auto divisor16 = [&]() -> std::int16_t { const int p = pct (rng); return static_cast<std::int16_t> (p < 8 ? 0 : p < 60 ? small (rng) : i16 (rng)); };
    for (std::size_t i = 0; i < len; ++i)
    {
        // Drawn for every element of every op, including ops that ignore it, so each op consumes
        // the random stream the same way.
        const bool zero = pct (rng) < 8;
        switch (k.op)
        {
            // A zero divisor takes both signs of zero, half the time each.
            case DivOp::ConstantByFloat: put<float> (d.a, i, zero ? (pct (rng) < 50 ? -0.0f : 0.0f) : static_cast<float> (real (20))); break;
            case DivOp::ComplexFloat:
                // A zero element makes both divisor parts zero, one of them negative zero, so the
                // kernel must spot a zero magnitude whatever the signs.
                put<float> (d.a, 2 * i, zero ? 0.0f : static_cast<float> (real (10)));
                put<float> (d.a, 2 * i + 1, zero ? -0.0f : static_cast<float> (real (10)));
                put<float> (d.b, 2 * i, static_cast<float> (real (10)));
                put<float> (d.b, 2 * i + 1, static_cast<float> (real (10)));
                break;
            case DivOp::Double:
                // The flag zeroes the divisor 8% of the time, and the dividend gets its own 5%
                // zero, so some elements are 0/0.
                put<double> (d.a, i, zero ? 0.0 : real (30));
                put<double> (d.b, i, pct (rng) < 5 ? 0.0 : real (30));
                break;
            case DivOp::ComplexDouble:
                put<double> (d.a, 2 * i, zero ? 0.0 : real (30));
                put<double> (d.a, 2 * i + 1, zero ? 0.0 : real (30));
                put<double> (d.b, 2 * i, real (30));
                put<double> (d.b, 2 * i + 1, real (30));
                break;
            case DivOp::Int16:
                // The divisor16 helper has its own zero share, so the flag is unused here.
                put<std::int16_t> (d.a, i, divisor16());
                put<std::int16_t> (d.b, i, static_cast<std::int16_t> (i16 (rng)));
                break;
            case DivOp::ComplexInt16:
                put<std::int16_t> (d.a, 2 * i, zero ? 0 : divisor16());
                put<std::int16_t> (d.a, 2 * i + 1, zero ? 0 : divisor16());
                put<std::int16_t> (d.b, 2 * i, static_cast<std::int16_t> (i16 (rng)));
                put<std::int16_t> (d.b, 2 * i + 1, static_cast<std::int16_t> (i16 (rng)));
                break;
            case DivOp::Int32ByInt16:
                put<std::int16_t> (d.a, i, divisor16());
                // Half the dividends span the full int32 range, so the int16 quotient saturates;
                // the rest stay in int16 range. The int64 distribution has int32 bounds, so the
                // cast keeps its value.
                put<std::int32_t> (d.b, i, static_cast<std::int32_t> (pct (rng) < 50 ? i32 (rng) : i16 (rng)));
                break;
            case DivOp::Int32:
                // Non-small divisors are full-range values shifted right by 0 to 30 places, which
                // spreads their magnitudes.
                put<std::int32_t> (d.a, i, zero ? 0 : pct (rng) < 50 ? small (rng) : static_cast<std::int32_t> (i32 (rng) >> (pct (rng) % 31)));
                put<std::int32_t> (d.b, i, static_cast<std::int32_t> (i32 (rng)));
                break;
            case DivOp::Uint8:
                // Half the divisors are below 8 (including 0), which gives large quotients that
                // saturate at 255.
                put<std::uint8_t> (d.a, i, static_cast<std::uint8_t> (zero ? 0 : pct (rng) < 50 ? byte (rng) % 8 : byte (rng)));
                put<std::uint8_t> (d.b, i, static_cast<std::uint8_t> (byte (rng)));
                break;
            case DivOp::ByConstantInt16: put<std::int16_t> (d.a, i, static_cast<std::int16_t> (i16 (rng))); break;
            case DivOp::ByConstantComplexInt16:
                put<std::int16_t> (d.a, 2 * i, static_cast<std::int16_t> (i16 (rng)));
                put<std::int16_t> (d.a, 2 * i + 1, static_cast<std::int16_t> (i16 (rng)));
                break;
            case DivOp::ByConstantUint8: put<std::uint8_t> (d.a, i, static_cast<std::uint8_t> (byte (rng))); break;
            // 2 * i16 + 32768 is computed in int and wrapped modulo 65536 by the cast, so it
            // covers every even 16-bit value.
            case DivOp::ConstantByUint16: put<std::uint16_t> (d.a, i, static_cast<std::uint16_t> (zero ? 0 : pct (rng) < 50 ? byte (rng) : 2 * i16 (rng) + 65536 / 2)); break;
        }
    }
    // Constants are drawn after the element loop, so they come from the stream after all the data.
    switch (k.op)
    {
        case DivOp::ConstantByFloat:
        {
            // Stores the float's bits, which floatOf in the kernel table turns back into the same
            // float.
            const float c = static_cast<float> (real (20));
            std::memcpy (&d.constant, &c, sizeof c);
            break;
        }
        case DivOp::ByConstantInt16:
        {
            std::int16_t c = 0;
            // Rejects zero, so the constant kernels, which report nothing, never divide by zero.
            while (c == 0)
                c = pct (rng) < 50 ? static_cast<std::int16_t> (small (rng)) : static_cast<std::int16_t> (i16 (rng));
            // Cast to uint16 first so that a negative constant keeps only its 16-bit pattern, for
            // example -3 becomes 65533, without sign bits in the upper half.
            d.constant = static_cast<std::uint16_t> (c);
            break;
        }
        case DivOp::ByConstantComplexInt16:
            // The constant starts at 0, so this runs at least once and repeats until the pair is
            // not both zero.
            while ((d.constant & 0xFFFFu) == 0 && (d.constant >> 16) == 0)
                d.constant = packComplex16 (static_cast<std::int16_t> (small (rng)), static_cast<std::int16_t> (pct (rng) < 50 ? small (rng) : i16 (rng)));
            break;
        case DivOp::ByConstantUint8:
            while (d.constant == 0)
                d.constant = static_cast<std::uint32_t> (pct (rng) < 50 ? byte (rng) % 8 : byte (rng));
            break;
        // 30% take 65535; the rest are uniform over 0..65535, where zero is allowed.
        case DivOp::ConstantByUint16: d.constant = static_cast<std::uint32_t> (pct (rng) < 30 ? 65535 : (i16 (rng) + 32768)); break;
        default: break;
    }
    return d;
}

// What one call left behind: a copy of the output bytes, the returned indicator, and whether every
// guard band survived.
struct Outcome
{
    std::vector<unsigned char> dst;
    std::int32_t indicator = 0;
    bool guardsIntact = true;
};

// One call of one name on fresh copies of the data at the given offsets; inPlace puts the
// destination on the dividend (or on the source of a constant kernel).
Outcome runOnce (const DivKernel& k, const DivName& name, const Data& d, std::size_t len, std::int32_t sf, std::size_t offA, std::size_t offB,
                 std::size_t offDst, bool inPlace)
{
    GuardedBuffer a (len, k.aBytes, offA);
    // A buffer exists even for constant ops, but runOnce passes nullptr in its place when bBytes
    // is 0.
    GuardedBuffer b (len, std::max<std::size_t> (k.bBytes, 1), offB);
    GuardedBuffer dst (len, k.dstBytes, offDst);
    std::memcpy (a.data(), d.a.data(), len * k.aBytes);
    std::memcpy (b.data(), d.b.data(), len * std::max<std::size_t> (k.bBytes, 1));
    // Fills the destination with a known byte, so an element the kernel skips keeps that pattern
    // instead of a zero that could match a quotient of 0.
    dst.fillRegion (0x5C);
    void* out = dst.data();
    // In place, the output aliases the dividend buffer, or the source buffer for constant ops. The
    // dst buffer keeps its fill, and its guards are still checked.
    if (inPlace)
        out = isConstantOp (k.op) ? a.data() : b.data();
    Outcome o;
    o.indicator = name.call (a.data(), k.bBytes != 0 ? b.data() : nullptr, out, static_cast<std::int32_t> (len), sf, d.constant);
    o.dst.resize (len * k.dstBytes);
    // Copied from out, which is the input buffer when the call ran in place.
    std::memcpy (o.dst.data(), out, o.dst.size());
    o.guardsIntact = a.guardsIntact() && b.guardsIntact() && dst.guardsIntact();
    return o;
}

// Each element against the reference; returns the first failure, empty when all agree.
std::string checkAgainstReference (const DivKernel& k, const Data& d, std::size_t len, std::int32_t sf, const Outcome& o)
{
    bool anyZero = false;
    for (std::size_t i = 0; i < len; ++i)
    {
        // Reset for each element, because the reference only ever sets it to true.
        bool zero = false;
        const unsigned char* got = o.dst.data() + i * k.dstBytes;
        if (k.isFloat)
        {
            const std::string why = checkFloatElement (k.op, d.a.data(), d.b.data(), i, d.constant, got, zero);
            if (! why.empty())
                return why;
        }
        else
        {
            // Eight bytes cover every integer dstBytes in the table; only dstBytes of them are
            // compared.
            unsigned char want[8];
            // Computed from the untouched data in d, not from the buffers the call may have
            // overwritten.
            integerReference (k.op, d.a.data(), d.b.data(), i, sf, d.constant, want, zero);
            if (std::memcmp (want, got, k.dstBytes) != 0)
            {
                std::ostringstream s;
                s << "element " << i << " differs from the exact quotient";
                return s.str();
            }
        }
        anyZero = anyZero || zero;
    }
    // Only zero versus nonzero matters: the indicator must be set exactly when some element had a
    // zero divisor or a zero complex magnitude.
    if (k.hasIndicator && (o.indicator != 0) != anyZero)
        return anyZero ? "a zero divisor was not reported" : "a zero divisor was reported where there was none";
    return "";
}

// 76 lengths, each run over 16 / (smallest part) offset steps with fresh data, and at each step
// both names run, out of place and, where sizes allow, in place.
void runHarness (const DivKernel& k)
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 70; ++n)
        lengths.push_back (n);
    for (std::size_t n : { 127, 128, 129, 255, 256, 1000 })
        lengths.push_back (n);
    const std::vector<std::int32_t> sfs = scaleFactors (k.op);
    const std::size_t partA = partBytes (k.op, k.aBytes), partB = partBytes (k.op, std::max<std::size_t> (k.bBytes, 1)),
                      partD = partBytes (k.op, k.dstBytes);
    // Seeded from the op, so a failure repeats from run to run; Int16 (enumerator 4), for example,
    // seeds 4 * 7919 + 1 = 31677.
    std::mt19937 rng (static_cast<unsigned> (k.op) * 7919u + 1u);
    // Only reference mismatches count; the run stops after the sixth so the output stays short.
    int failures = 0;
    std::size_t trial = 0;
    for (std::size_t len : lengths)
    {
        // For example, Double (parts of 8) takes 2 steps, while Uint8 and ConstantByFloat take 16.
        for (std::size_t step = 0; step < 16 / std::min ({ partA, partB, partD }); ++step, ++trial)
        {
            // Each array is one part further along, so no two arrays share an alignment. With
            // parts of 4, step 1 gives dst 4, a 8 and b 12.
            const std::size_t offD = (step * partD) % 16, offA = ((step + 1) * partA) % 16, offB = ((step + 2) * partB) % 16;
            // trial runs on across lengths, so the scale factors cycle over the whole run, not
            // just within one length.
            const std::int32_t sf = sfs[trial % sfs.size()];
            const Data d = makeData (k, len, rng);
            // Aliasing needs equal element sizes, so Int32ByInt16 (4-byte dividends, 2-byte
            // results) never runs in place.
            const bool canInPlace = isConstantOp (k.op) ? k.aBytes == k.dstBytes : k.bBytes == k.dstBytes;
            for (bool inPlace : { false, true })
            {
                if (inPlace && ! canInPlace)
                    continue;
                // In place, the dividend buffer takes the destination's offset, since it serves as
                // the destination.
                const Outcome first = runOnce (k, k.names[0], d, len, sf, offA, inPlace ? offD : offB, offD, inPlace);
                const Outcome second = runOnce (k, k.names[1], d, len, sf, offA, inPlace ? offD : offB, offD, inPlace);
                std::ostringstream where;
                where << k.names[0].name << " len " << len << " sf " << sf << " offsets (divisor/source " << offA << ", dividend " << offB
                      << ", dst " << offD << ")" << (inPlace ? " in place" : "");
                EXPECT_TRUE (first.guardsIntact && second.guardsIntact) << where.str() << ": wrote outside its arrays";
                // Compares the whole outputs byte for byte, together with the indicators.
                EXPECT_TRUE (first.dst == second.dst && first.indicator == second.indicator)
                    << where.str() << ": " << k.names[1].name << " differs from " << k.names[0].name;
                // With the destination on the dividend, the reference sees the data as it was.
                const std::string why = checkAgainstReference (k, d, len, sf, first);
                EXPECT_TRUE (why.empty()) << where.str() << ": " << why;
                // The cap applies only to reference mismatches.
                if (! why.empty() && ++failures > 5)
                    return;
            }
        }
    }
}

class DivideHarness : public ::testing::TestWithParam<DivOp>
{
};

// Throws from divideKernel if the parameter has no row in the table.
TEST_P (DivideHarness, EveryNameAgainstTheReference)
{
    runHarness (divideKernel (GetParam()));
}

// Test instances are named after the first name, for example vecDivideScaledInt16.
std::string opName (const ::testing::TestParamInfo<DivOp>& info) { return divideKernel (info.param).names[0].name; }

// Lists all 13 DivOp values.
INSTANTIATE_TEST_SUITE_P (Divide, DivideHarness,
                          ::testing::Values (DivOp::ConstantByFloat, DivOp::ComplexFloat, DivOp::Double, DivOp::ComplexDouble, DivOp::Int16,
                                             DivOp::ComplexInt16, DivOp::Int32ByInt16, DivOp::Int32, DivOp::Uint8, DivOp::ByConstantInt16,
                                             DivOp::ByConstantComplexInt16, DivOp::ByConstantUint8, DivOp::ConstantByUint16),
                          opName);

} // namespace
