// One harness for the square-root kernels for further data types: every operation under both
// its names, lengths 1 to 70 and a few long ones, arrays at every part offset within 16 bytes,
// out of place and with the destination on the source (where the element sizes match), guard
// bands around every array. Integer results against the exact roots and the integer and double
// models, float results within their bound, the negative-input indicator against the data, and
// the two names bit for bit against each other.
#include "primitives/SqrtKernels.h"
#include "primitives/SqrtReference.h"
#include "support/core/GuardedBuffer.h"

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
// Writes x at element index i as raw bytes, so it works on an unaligned byte vector; complex parts
// are stored as indices 2i and 2i+1.
template <typename T> void put (std::vector<unsigned char>& v, std::size_t i, T x) { std::memcpy (v.data() + i * sizeof (T), &x, sizeof x); }

// The scale factors cover every regime edge: all-zero and all-saturated ends, ties (sf > 0).
std::vector<std::int32_t> scaleFactors (SqrtOp op)
{
    switch (op)
    {
        case SqrtOp::Int16:
        // -15 and -16 fall on either side of exactScaledRoot's sf <= -16 cut, past which every
        // nonzero input saturates.
        case SqrtOp::Uint16: return { 0, 1, -1, 2, 8, 9, -3, -4, -8, -9, -15, -16, 5 };
        case SqrtOp::Int32ToInt16: return { 0, 1, 16, 17, -1, -8, -9, -20, 5 };
        // 33 and 36 lie past exactScaledRoot's sf >= 33 cut, where every result rounds to 0, and
        // 32 sits just below it.
        case SqrtOp::Int64ToInt16: return { 0, 1, 32, 33, 36, -1, -8, -9, 20, -15 };
        case SqrtOp::ScaledComplexInt16:
        case SqrtOp::ScaledComplexInt16ByDivision: return { 0, 1, -1, -24, -25, 5, -8, -16, 9 };
        // Operations without a scale factor get only 0, since their calls discard sf.
        default: return { 0 };
    }
}

// Returns len source elements as raw bytes, with the value mix chosen per operation from one draw
// p per element.
std::vector<unsigned char> makeData (const SqrtKernel& k, std::size_t len, std::mt19937& rng)
{
    std::vector<unsigned char> d (len * k.srcBytes);
    std::uniform_int_distribution<int> pct (0, 99);
    std::uniform_int_distribution<std::int32_t> i16 (-32768, 32767), small (-300, 300);
    std::uniform_int_distribution<std::int64_t> i64 (INT64_MIN, INT64_MAX);
    std::uniform_real_distribution<double> unit (-1.0, 1.0);
    // A random sign times 2 raised to a uniform exponent in [-maxExp, maxExp]; with 1000,
    // magnitudes range from about 1e-301 to 1e301.
    const auto real = [&] (double maxExp) { return (pct (rng) < 50 ? -1.0 : 1.0) * std::exp2 (unit (rng) * maxExp); };
    const double specials[] = { 0.0, -0.0, -1.0, 0x1p-1074, 0x1p-1030, HUGE_VAL, -HUGE_VAL, std::nan (""), 4.0, 0x1p-1022 };
    for (std::size_t i = 0; i < len; ++i)
    {
        const int p = pct (rng);
        switch (k.op)
        {
            // About 6% of elements come from the special table; draws of p from 6 to 9 make an
            // ordinary value negative.
            case SqrtOp::Double: put<double> (d, i, p < 6 ? specials[pct (rng) % 10] : std::fabs (real (1000)) * (p < 10 ? -1 : 1)); break;
            case SqrtOp::ComplexFloat:
                put<float> (d, 2 * i, p < 5 ? 0.0f : p < 8 ? -0.0f : static_cast<float> (real (40)));
                put<float> (d, 2 * i + 1, p < 3 ? 0.0f : p < 10 ? -0.0f : static_cast<float> (real (40)));
                break;
            case SqrtOp::ComplexDouble:
            {
                // Now and then parts anywhere in the double range, subnormals included.
                const auto part = [&] { return p < 12 ? std::ldexp (real (0), static_cast<int> (1022 * unit (rng)) - (pct (rng) < 20 ? 52 : 0)) : real (400); };
                put<double> (d, 2 * i, p < 5 ? 0.0 : p < 8 ? -0.0 : part());
                // The imaginary part's zeros come from fresh draws, independent of the p that
                // decides the real part.
                put<double> (d, 2 * i + 1, pct (rng) < 8 ? 0.0 : pct (rng) < 5 ? -0.0 : part());
                break;
            }
            case SqrtOp::Int16:
            // 40% of values stay within ±300. For Uint16 the same bits are read as unsigned, so
            // negative draws become values of 32768 and above.
            case SqrtOp::Uint16: put<std::int16_t> (d, i, static_cast<std::int16_t> (p < 40 ? small (rng) : i16 (rng))); break;
            // Shifting a random int64 right by 32 to 63 leaves a value that fits in int32, with
            // widths spread from 1 to 32 bits.
            case SqrtOp::Int32ToInt16: put<std::int32_t> (d, i, static_cast<std::int32_t> (i64 (rng) >> (32 + pct (rng) % 32))); break;
            case SqrtOp::Int64ToInt16: put<std::int64_t> (d, i, i64 (rng) >> (pct (rng) % 64)); break;
            default:
                // This covers the three complex int16 operations. A part of -32768 in both halves
                // drives x*x + y*y to 2^31, which complexInt16Model treats as a special case.
                put<std::int16_t> (d, 2 * i, static_cast<std::int16_t> (p < 5 ? -32768 : p < 50 ? small (rng) : i16 (rng)));
                put<std::int16_t> (d, 2 * i + 1, static_cast<std::int16_t> (pct (rng) < 5 ? -32768 : pct (rng) < 10 ? 0 : pct (rng) < 50 ? small (rng) : i16 (rng)));
                break;
        }
    }
    return d;
}

// Result of one call: the destination bytes copied out, the returned indicator, and whether both
// buffers' guard bands survived.
struct Outcome
{
    std::vector<unsigned char> dst;
    std::int32_t indicator = 0;
    bool guardsIntact = true;
};

// Builds fresh guarded buffers for every call, so each of the two names starts from the same input
// bytes.
Outcome runOnce (const SqrtKernel& k, const SqrtName& name, const std::vector<unsigned char>& data, std::size_t len, std::int32_t sf, std::size_t offSrc,
                 std::size_t offDst, bool inPlace)
{
    GuardedBuffer src (len, k.srcBytes, offSrc);
    GuardedBuffer dst (len, k.dstBytes, offDst);
    std::memcpy (src.data(), data.data(), data.size());
    // A known fill pattern, so an element the kernel never writes is unlikely to match the
    // reference by chance.
    dst.fillRegion (0x5C);
    // In place, the kernel writes over the source buffer, and the destination buffer only has its
    // guards checked.
    void* out = inPlace ? src.data() : dst.data();
    Outcome o;
    o.indicator = name.call (src.data(), out, static_cast<std::int32_t> (len), sf);
    o.dst.resize (len * k.dstBytes);
    std::memcpy (o.dst.data(), out, o.dst.size());
    o.guardsIntact = src.guardsIntact() && dst.guardsIntact();
    return o;
}

std::string checkAgainstReference (const SqrtKernel& k, const std::vector<unsigned char>& data, std::size_t len, std::int32_t sf, const Outcome& o)
{
    bool anyNegative = false;
    for (std::size_t i = 0; i < len; ++i)
    {
        bool negative = false;
        const unsigned char* got = o.dst.data() + i * k.dstBytes;
        if (k.isFloat)
        {
            const std::string why = checkFloatElement (k.op, data.data(), i, got, negative);
            if (! why.empty())
                return why;
        }
        else
        {
            // Eight bytes cover every integer destination element; the table's integer rows have
            // dstBytes of 2 or 4.
            unsigned char want[8];
            integerReference (k.op, data.data(), i, sf, want, negative);
            if (std::memcmp (want, got, k.dstBytes) != 0)
            {
                std::ostringstream s;
                s << "element " << i << " differs from the reference";
                return s.str();
            }
        }
        // Negative inputs are collected over all elements, because the indicator is one value for
        // the whole call.
        anyNegative = anyNegative || negative;
    }
    // The indicator is compared only as zero or nonzero, and only for kernels whose table row sets
    // hasIndicator.
    if (k.hasIndicator && (o.indicator != 0) != anyNegative)
        return anyNegative ? "a negative input was not reported" : "a negative input was reported where there was none";
    return "";
}

void runHarness (const SqrtKernel& k)
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 70; ++n)
        lengths.push_back (n);
    for (std::size_t n : { 127, 128, 129, 255, 256, 1000 })
        lengths.push_back (n);
    const std::vector<std::int32_t> sfs = scaleFactors (k.op);
    // The seed is fixed per operation so failures reproduce; for example, Int16 (enumerator 3)
    // gets 3*7919+3 = 23760.
    std::mt19937 rng (static_cast<unsigned> (k.op) * 7919u + 3u);
    int failures = 0;
    std::size_t trial = 0;
    for (std::size_t len : lengths)
    {
        // One trial for each part-aligned offset within 16 bytes: 8 trials for 2-byte parts and 2
        // for 8-byte parts.
        for (std::size_t step = 0; step < 16 / k.partBytes; ++step, ++trial)
        {
            // The source sits one part ahead of the destination, so the two offsets differ. For
            // example, with partBytes 4 and step 3, the destination is at 12 and the source at 0.
            const std::size_t offDst = (step * k.partBytes) % 16, offSrc = ((step + 1) * k.partBytes) % 16;
            // The trial counter runs across lengths, so the scale factors cycle through every
            // length and offset instead of restarting.
            const std::int32_t sf = sfs[trial % sfs.size()];
            // Data is drawn once per trial and shared by both names and both placements, so their
            // outputs are comparable.
            const std::vector<unsigned char> data = makeData (k, len, rng);
            for (bool inPlace : { false, true })
            {
                // Int32ToInt16 and Int64ToInt16 change element size, so they only run out of
                // place.
                if (inPlace && k.srcBytes != k.dstBytes)
                    continue;
                // In place, the single buffer uses the destination offset.
                const Outcome first = runOnce (k, k.names[0], data, len, sf, inPlace ? offDst : offSrc, offDst, inPlace);
                const Outcome second = runOnce (k, k.names[1], data, len, sf, inPlace ? offDst : offSrc, offDst, inPlace);
                std::ostringstream where;
                where << k.names[0].name << " len " << len << " sf " << sf << " offsets (source " << (inPlace ? offDst : offSrc) << ", dst " << offDst << ")"
                      << (inPlace ? " in place" : "");
                EXPECT_TRUE (first.guardsIntact && second.guardsIntact) << where.str() << ": wrote outside its arrays";
                EXPECT_TRUE (first.dst == second.dst && first.indicator == second.indicator)
                    << where.str() << ": " << k.names[1].name << " differs from " << k.names[0].name;
                // Only the first name is checked against the reference; the second is already held
                // bit for bit to the first.
                const std::string why = checkAgainstReference (k, data, len, sf, first);
                EXPECT_TRUE (why.empty()) << where.str() << ": " << why;
                // Stops the operation after the sixth reference failure; guard and name-mismatch
                // failures do not count toward this limit.
                if (! why.empty() && ++failures > 5)
                    return;
            }
        }
    }
}

class SqrtHarness : public ::testing::TestWithParam<SqrtOp>
{
};

TEST_P (SqrtHarness, EveryNameAgainstTheReference)
{
    runHarness (sqrtKernel (GetParam()));
}

// Names each instantiation after its level-independent kernel, for example vecSqrtDouble.
std::string opName (const ::testing::TestParamInfo<SqrtOp>& info) { return sqrtKernel (info.param).names[0].name; }

INSTANTIATE_TEST_SUITE_P (Sqrt, SqrtHarness,
                          ::testing::Values (SqrtOp::Double, SqrtOp::ComplexFloat, SqrtOp::ComplexDouble, SqrtOp::Int16, SqrtOp::Uint16, SqrtOp::Int32ToInt16,
                                             SqrtOp::Int64ToInt16, SqrtOp::ComplexInt16, SqrtOp::ScaledComplexInt16, SqrtOp::ScaledComplexInt16ByDivision),
                          opName);

} // namespace
