// Named cases of the square-root kernels, each through both names of its operation: the
// rounding and saturation ends of every scale regime, ties, negative inputs and their
// indicator, the special doubles, what the double kernel leaves in the control and status
// register, the complex principal roots (huge and subnormal complex doubles included), and
// scalar models of the estimate arithmetic at both ends of the estimate's allowed error.
#include "primitives/SqrtKernels.h"
#include "primitives/SqrtReference.h"
#include "support/core/Ulp.h"

#include "dsp/primitives/FloatControl.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace primtest;

namespace
{
// What one call returns: the output as parts of type D and the kernel's indicator.
template <typename D> struct Result
{
    std::vector<D> out;
    std::int32_t indicator = 0;
};

// Runs both names of op on src (elements' parts of type S); expects them to agree bit for bit
// and returns the first name's result (parts of type D).
template <typename D, typename S> Result<D> runBoth (SqrtOp op, const std::vector<S>& src, std::int32_t sf = 0)
{
    const SqrtKernel& k = sqrtKernel (op);
    // len is the element count, the bytes of src over the bytes of one source element; two int16
    // parts make one element when srcBytes is 4.
    const std::size_t len = src.size() * sizeof (S) / k.srcBytes;
    Result<D> first;
    for (int n = 0; n < 2; ++n)
    {
        Result<D> r;
        // The output is zero-filled with room for len elements of dstBytes each, counted in parts
        // of D.
        r.out.assign (len * k.dstBytes / sizeof (D), D {});
        r.indicator = k.names[n].call (src.data(), r.out.data(), static_cast<std::int32_t> (len), sf);
        if (n == 0)
            first = r;
        else
        {
            // memcmp rather than ==, so NaN payloads and the signs of zeros must agree too.
            EXPECT_EQ (std::memcmp (first.out.data(), r.out.data(), r.out.size() * sizeof (D)), 0) << k.names[1].name << " differs from " << k.names[0].name;
            EXPECT_EQ (first.indicator, r.indicator) << k.names[1].name;
        }
    }
    // A mismatch is only reported; the first name's result is returned either way.
    return first;
}

// ---- Real integer kernels ----------------------------------------------------------------

struct IntCase
{
    SqrtOp op;
    std::int32_t sf;
    std::int64_t input;
    std::int64_t expected;
};

std::int64_t runOne (SqrtOp op, std::int64_t x, std::int32_t sf, std::int32_t& indicator)
{
    switch (op)
    {
        // Each operation gets its own source type, narrowed from the int64 input; the result is
        // read as int16 except for Uint16.
        case SqrtOp::Int16: { const auto r = runBoth<std::int16_t> (op, std::vector<std::int16_t> { static_cast<std::int16_t> (x) }, sf); indicator = r.indicator; return r.out[0]; }
        case SqrtOp::Uint16: { const auto r = runBoth<std::uint16_t> (op, std::vector<std::uint16_t> { static_cast<std::uint16_t> (x) }, sf); indicator = r.indicator; return r.out[0]; }
        case SqrtOp::Int32ToInt16: { const auto r = runBoth<std::int16_t> (op, std::vector<std::int32_t> { static_cast<std::int32_t> (x) }, sf); indicator = r.indicator; return r.out[0]; }
        // Every other operation, in this file Int64ToInt16, takes int64 input.
        default: { const auto r = runBoth<std::int16_t> (op, std::vector<std::int64_t> { x }, sf); indicator = r.indicator; return r.out[0]; }
    }
}

TEST (SqrtCases, RealIntegerRoundingSaturationAndTies)
{
    // 32767 squared, whose root is exactly the largest int16.
    const std::int64_t sq = 32767LL * 32767;
    // The cases read as round (sqrt (x) 2^-sf), saturated to the output type: sf -8 multiplies by
    // 256, so 1 becomes 256 and 32767 (root about 181.0) would become about 46340 and saturates.
    // Uint16 at sf -7: 255.998 times 128 is about 32767.75 and rounds to 32768. sq - 32767 has the
    // root 32766.4999..., just under the half, so 32766.
    const IntCase cases[] = {
        { SqrtOp::Int16, 0, 0, 0 }, { SqrtOp::Int16, 0, 1, 1 }, { SqrtOp::Int16, 0, 2, 1 }, { SqrtOp::Int16, 0, 3, 2 }, { SqrtOp::Int16, 0, 32767, 181 },
        { SqrtOp::Int16, 1, 36, 3 }, { SqrtOp::Int16, 1, 4, 1 }, { SqrtOp::Int16, 1, 100, 5 },
        // Ties go to the even neighbour: 1.5, 2.5, 3.5; 16384 at sf 8 is exactly 0.5.
        { SqrtOp::Int16, 1, 9, 2 }, { SqrtOp::Int16, 1, 25, 2 }, { SqrtOp::Int16, 1, 49, 4 },
        { SqrtOp::Int16, 8, 16384, 0 }, { SqrtOp::Int16, 8, 16385, 1 }, { SqrtOp::Int16, 9, 32767, 0 },
        { SqrtOp::Int16, -8, 32767, 32767 }, { SqrtOp::Int16, -8, 1, 256 }, { SqrtOp::Int16, -16, 1, 32767 }, { SqrtOp::Int16, -16, 0, 0 },
        { SqrtOp::Int16, -40, 2, 32767 }, { SqrtOp::Int16, 1000, 32767, 0 }, { SqrtOp::Int16, -1000, 1, 32767 },
        { SqrtOp::Uint16, 0, 65535, 256 }, { SqrtOp::Uint16, -8, 65535, 65535 }, { SqrtOp::Uint16, 9, 65535, 0 }, { SqrtOp::Uint16, -16, 1, 65535 },
        { SqrtOp::Uint16, -7, 65535, 32768 }, { SqrtOp::Uint16, 8, 16384, 0 }, { SqrtOp::Uint16, 8, 65535, 1 },
        { SqrtOp::Int32ToInt16, 0, 2147483647, 32767 }, { SqrtOp::Int32ToInt16, 0, sq, 32767 }, { SqrtOp::Int32ToInt16, 0, sq - 32767, 32766 },
        { SqrtOp::Int32ToInt16, 16, 1LL << 30, 0 }, { SqrtOp::Int32ToInt16, 16, (1LL << 30) + 1, 1 }, { SqrtOp::Int32ToInt16, 17, 2147483647, 0 },
        { SqrtOp::Int32ToInt16, -15, 1, 32767 }, { SqrtOp::Int32ToInt16, -14, 1, 16384 },
        { SqrtOp::Int64ToInt16, 0, 1073676289, 32767 }, { SqrtOp::Int64ToInt16, 0, 1073676288, 32767 }, { SqrtOp::Int64ToInt16, 0, INT64_MAX, 32767 },
        { SqrtOp::Int64ToInt16, 32, INT64_MAX, 1 }, { SqrtOp::Int64ToInt16, 33, INT64_MAX, 0 }, { SqrtOp::Int64ToInt16, 31, 1LL << 62, 1 },
        // 2^62 at sf 32 is exactly 0.5; 2^62 + 1 just above it.
        { SqrtOp::Int64ToInt16, 32, 1LL << 62, 0 }, { SqrtOp::Int64ToInt16, 32, (1LL << 62) + 1, 1 },
        // (2^31 + 1)^2 - 1 lies just below (2^31 + 1)^2: the double conversion alone cannot tell.
        { SqrtOp::Int64ToInt16, 31, ((1LL << 31) + 1) * ((1LL << 31) + 1) - 1, 1 },
        { SqrtOp::Int64ToInt16, 17, 25LL << 32, 2 }, { SqrtOp::Int64ToInt16, 17, (25LL << 32) + 1, 3 },
    };
    for (const IntCase& c : cases)
    {
        std::int32_t indicator = 0;
        EXPECT_EQ (runOne (c.op, c.input, c.sf, indicator), c.expected) << sqrtKernel (c.op).names[0].name << " of " << c.input << " at sf " << c.sf;
        // No nonnegative input may set the indicator.
        EXPECT_EQ (indicator, 0) << sqrtKernel (c.op).names[0].name << " of " << c.input;
    }
}

TEST (SqrtCases, NegativeIntegerInputsGiveZeroAndAreReportedAtEveryPosition)
{
    for (SqrtOp op : { SqrtOp::Int16, SqrtOp::Int32ToInt16, SqrtOp::Int64ToInt16 })
        for (std::size_t len : { 1, 7, 8, 9, 17 })
            for (std::size_t at = 0; at < len; ++at)
            {
                std::vector<std::int64_t> x (len, 100);
                // The negative value is -5 for Int16 and the most negative value of the source
                // type for the two wider ones; the other elements are 100.
                x[at] = op == SqrtOp::Int16 ? -5 : op == SqrtOp::Int32ToInt16 ? INT32_MIN : INT64_MIN;
                Result<std::int16_t> r;
                // The int64 vector is narrowed to the source type; 100, -5 and INT32_MIN all fit.
                if (op == SqrtOp::Int16)
                    r = runBoth<std::int16_t> (op, std::vector<std::int16_t> (x.begin(), x.end()));
                else if (op == SqrtOp::Int32ToInt16)
                    r = runBoth<std::int16_t> (op, std::vector<std::int32_t> (x.begin(), x.end()));
                else
                    r = runBoth<std::int16_t> (op, x);
                const std::vector<std::int16_t>& got = r.out;
                const std::int32_t indicator = r.indicator;
                // The lengths run below, at and above 8 and 16; the indicator must be set, and
                // that element alone gives 0, the rest sqrt (100) = 10.
                EXPECT_NE (indicator, 0) << sqrtKernel (op).names[0].name << " len " << len << " negative at " << at;
                for (std::size_t i = 0; i < len; ++i)
                    EXPECT_EQ (got[i], i == at ? 0 : 10) << sqrtKernel (op).names[0].name << " element " << i;
            }
}

// ---- Double ------------------------------------------------------------------------------

double bitsToDouble (std::uint64_t b)
{
    double d;
    std::memcpy (&d, &b, sizeof d);
    return d;
}

TEST (SqrtCases, DoubleSpecialValues)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Zeros of both signs, infinity, NaN, the smallest subnormal 2^-1074, the smallest normal
    // 2^-1022 and the largest double; 2^-537 and 2^-511 are exact roots.
    const std::vector<double> in { 4.0, 0.0, -0.0, inf, nan, 0x1p-1074, 2.0, 0x1p-1022, 0x1.fffffffffffffp1023 };
    const auto r = runBoth<double> (SqrtOp::Double, in);
    // A NaN input leaves the indicator at zero.
    EXPECT_EQ (r.indicator, 0);
    EXPECT_EQ (r.out[0], 2.0);
    EXPECT_EQ (r.out[1], 0.0);
    EXPECT_FALSE (std::signbit (r.out[1]));
    EXPECT_EQ (r.out[2], 0.0);
    EXPECT_TRUE (std::signbit (r.out[2]));
    EXPECT_EQ (r.out[3], inf);
    EXPECT_TRUE (std::isnan (r.out[4]));
    EXPECT_EQ (r.out[5], 0x1p-537);
    EXPECT_LE (testsupport::ulpDistance (r.out[6], 1.4142135623730951), 1u);
    EXPECT_EQ (r.out[7], 0x1p-511);
    EXPECT_EQ (r.out[8], std::sqrt (in[8]));
    // The ordinary steps: every exponent parity and the ends of the normal range.
    const std::vector<double> ordinary { 4.0, 2.0, 0x1.0000000000001p-1022, 0x1.fffffffffffffp1023, 9.0, 0x1p1000, 0x1p-1000, 1e-300 };
    const auto o = runBoth<double> (SqrtOp::Double, ordinary);
    for (std::size_t i = 0; i < ordinary.size(); ++i)
        EXPECT_LE (testsupport::ulpDistance (o.out[i], std::sqrt (ordinary[i])), 1u) << ordinary[i];
    EXPECT_EQ (o.out[0], 2.0);
    EXPECT_EQ (o.out[4], 3.0);
    // Inputs with exact roots must come out exact, not only within one ulp.
    EXPECT_EQ (o.out[5], 0x1p500);
}

TEST (SqrtCases, DoubleNegativeInputIsReportedAtEveryPosition)
{
    for (std::size_t len : { 1, 2, 3, 4, 5, 8, 9, 11 })
        for (std::size_t at = 0; at < len; ++at)
        {
            // 16.0 everywhere but the -1 at position at; the lengths cross 4 and 8.
            std::vector<double> in (len, 16.0);
            in[at] = -1.0;
            const auto r = runBoth<double> (SqrtOp::Double, in);
            EXPECT_NE (r.indicator, 0) << "len " << len << " at " << at;
            for (std::size_t i = 0; i < len; ++i)
                if (i == at)
                    EXPECT_TRUE (std::isnan (r.out[i])) << "len " << len << " at " << at;
                else
                    EXPECT_EQ (r.out[i], 4.0) << "len " << len << " element " << i;
        }
}

// The double kernel restores the invalid flag as it found it and leaves the control bits,
// denormals-are-zero among them, as the caller set them.
TEST (SqrtCases, DoubleLeavesTheInvalidFlagAndDenormalsAreZeroAsTheCallerHadThem)
{
    // MXCSR bit 0 is the invalid flag, bit 6 denormals-are-zero.
    constexpr std::uint32_t invalid = 0x1, daz = 0x40;
    const std::uint32_t original = fpGetMxcsr();
    const bool hasDaz = fpHasDenormalsAreZero() != 0;
    for (bool withNegative : { false, true })
        for (std::uint32_t flag : { 0u, invalid })
            for (std::uint32_t control : { 0u, daz })
            {
                // DAZ combinations are skipped where the processor lacks DAZ.
                if (control != 0 && ! hasDaz)
                    continue;
                const std::vector<double> in { 1.0, withNegative ? -1.0 : 2.0, 3.0, 4.0, 5.0, 6.0, 7.0 };
                const SqrtKernel& k = sqrtKernel (SqrtOp::Double);
                for (const SqrtName& name : k.names)
                {
                    std::vector<double> out (in.size());
                    // Default masks and rounding plus the chosen flag and DAZ.
                    fpLoadMxcsr (0x1F80u | flag | control);
                    const std::int32_t indicator = name.call (in.data(), out.data(), static_cast<std::int32_t> (in.size()), 0);
                    const std::uint32_t after = fpGetMxcsr();
                    fpLoadMxcsr (original);
                    // The invalid flag after the call equals what was preset, so a negative input
                    // must not leave it set and a preset flag must survive.
                    EXPECT_EQ (after & invalid, flag) << name.name << (withNegative ? " with" : " without") << " a negative input, DAZ " << control;
                    EXPECT_EQ (after & daz, control) << name.name << (withNegative ? " with" : " without") << " a negative input, flag " << flag;
                    EXPECT_EQ (after & 0xFFC0u, 0x1F80u | control) << name.name;
                    // The indicator, not the flag, reports the negative input.
                    EXPECT_EQ (indicator != 0, withNegative) << name.name;
                }
            }
}

// The fast step as scalar arithmetic with the estimate given: y0 of the float m.
double modelFastRoot (double x, double relativeEstimateError)
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    // x is taken to be positive, so e is the biased exponent alone.
    const std::uint64_t e = bits >> 52;
    // The exponent's low bit picks m's exponent: odd e gives 1023 (m in [1, 2)), even e gives 1022
    // (m in [0.5, 1)), leaving an even power of two 2^(e - mExp) outside.
    const std::uint64_t mExp = 1022 | (e & 1);
    const double m = bitsToDouble ((bits & 0x000FFFFFFFFFFFFFull) | (mExp << 52));
    const float mf = static_cast<float> (m);
    // The float reciprocal-root estimate of mf, modelled as the exact value times 1 +
    // relativeEstimateError.
    const float y0 = static_cast<float> ((1.0 / std::sqrt (static_cast<double> (mf))) * (1.0 + relativeEstimateError));
    // One Newton step for 1 / sqrt in float, then a second in double against the full m.
    const float y1 = (0.5f * y0) * (3.0f - (mf * y0) * y0);
    const double y = y1;
    const double y2 = (0.5 * y) * (3.0 - (m * y) * y);
    const double s = m * y2;
    // s approximates sqrt (m); the correction adds s (1 - s y2) / 2.
    const double r = s + s * (0.5 * (1.0 - s * y2));
    std::uint64_t rb;
    std::memcpy (&rb, &r, sizeof rb);
    // Adds half the outer exponent: (e >> 1) - 511 equals (e - mExp) / 2 for either parity.
    // Example: 4.0 has e = 1025 and m = 1 and gets 1 added, giving 2; 2.0 has e = 1024 and m =
    // 0.5, giving 2 sqrt (0.5).
    rb += static_cast<std::uint64_t> (static_cast<std::int64_t> ((e >> 1)) - 511) << 52;
    return bitsToDouble (rb);
}

TEST (SqrtCases, DoubleFastStepModelStaysWithinOneUlpForAnyAllowedEstimate)
{
    std::mt19937_64 rng (17);
    // Positive normal doubles only, from just above the smallest normal to the largest finite
    // value.
    std::uniform_int_distribution<std::uint64_t> bits (0x0010000000000001ull, 0x7FEFFFFFFFFFFFFFull);
    std::uint64_t worst = 0;
    // eps, 1.5 2^-12, is the estimate's allowed relative error; each input runs at both ends, at
    // zero and at a third of eps.
    const double eps = 1.5 * 0x1p-12;
    for (int i = 0; i < 300000; ++i)
    {
        // The first 4096 inputs step the 12 bits from bit 41 up, starting at 0.5: the top eleven
        // mantissa bits and the exponent's low bit, so they sweep m over [0.5, 1) and then [1, 2)
        // in 2048 steps each.
        const double x = bitsToDouble (i < 4096 ? (0x3FE0000000000000ull + (static_cast<std::uint64_t> (i) << 41)) : bits (rng));
        for (double err : { -eps, eps, 0.0, eps / 3 })
            worst = std::max (worst, testsupport::ulpDistance (modelFastRoot (x, err), std::sqrt (x)));
    }
    EXPECT_LE (worst, 1u);
    RecordProperty ("worstUlps", static_cast<int> (worst));
    // The kernel on this processor against the same inputs, one step of four at a time.
    std::vector<double> in (4096);
    // Fresh random normals from the same generator, for the real kernel.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = bitsToDouble (bits (rng));
    const auto r = runBoth<double> (SqrtOp::Double, in);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_LE (testsupport::ulpDistance (r.out[i], std::sqrt (in[i])), 1u) << in[i];
}

// ---- Complex float and double ------------------------------------------------------------

struct ComplexCase
{
    // A complex input x + yi and its expected principal root re + im i.
    double x, y, re, im;
};

// -4 with either sign of zero imaginary part expects +2i; the others have exact integer roots,
// such as -3 - 4i giving 1 - 2i.
const ComplexCase kComplexCases[] = {
    { -4, 0, 0, 2 }, { -4, -0.0, 0, 2 }, { 3, 4, 2, 1 }, { 3, -4, 2, -1 }, { 0, 0, 0, 0 }, { 0, -2, 1, -1 }, { -0.0, 8, 2, 2 }, { 16, 0, 4, 0 }, { -3, -4, 1, -2 },
};

TEST (SqrtCases, ComplexDoubleExactRootsAndComplexFloatWithinItsBound)
{
    std::vector<double> d;
    std::vector<float> f;
    for (const ComplexCase& c : kComplexCases)
    {
        d.insert (d.end(), { c.x, c.y });
        f.insert (f.end(), { static_cast<float> (c.x), static_cast<float> (c.y) });
    }
    const auto rd = runBoth<double> (SqrtOp::ComplexDouble, d);
    const auto rf = runBoth<float> (SqrtOp::ComplexFloat, f);
    for (std::size_t i = 0; i < std::size (kComplexCases); ++i)
    {
        const ComplexCase& c = kComplexCases[i];
        EXPECT_EQ (rd.out[2 * i], c.re) << "double (" << c.x << ", " << c.y << ")";
        EXPECT_EQ (rd.out[2 * i + 1], c.im) << "double (" << c.x << ", " << c.y << ")";
        // Float parts are allowed kComplexFloatBound times sqrt |z|, the root's own magnitude.
        const double tolerance = kComplexFloatBound * std::sqrt (std::hypot (c.x, c.y));
        EXPECT_NEAR (rf.out[2 * i], c.re, tolerance) << "float (" << c.x << ", " << c.y << ")";
        EXPECT_NEAR (rf.out[2 * i + 1], c.im, tolerance) << "float (" << c.x << ", " << c.y << ")";
    }
    // 0 + 0i exactly, also in a group that takes the estimates elsewhere.
    const auto zero = runBoth<float> (SqrtOp::ComplexFloat, std::vector<float> { 0, 0, 3, 4, 0, 0, -4, 0, 0, -0.0f });
    for (std::size_t i : { 0u, 4u, 8u })
    {
        EXPECT_EQ (zero.out[i], 0.0f);
        EXPECT_EQ (zero.out[i + 1], 0.0f);
    }
}

// Huge, tiny and subnormal complex doubles: the squares and the shared reciprocal would leave
// the double range; such elements must still get their root, and their neighbours too.
TEST (SqrtCases, ComplexDoubleRootsAcrossTheWholeRange)
{
    // tiny is the smallest subnormal; the pairs run from 1e300 and the largest double down to
    // subnormals, with mixed signs and the ordinary 3 + 4i and 3 - 4i among them.
    const double tiny = 4.9e-324, big = 1e300, max = std::numeric_limits<double>::max();
    const std::vector<double> in { big, 0,    -big, big, tiny, 0,     0, -tiny, 3, 4, max, max, -max, -tiny, 1e-310, 1e-310, 3, -4, 1e-160, 1e160,
                                   5e-324, 5e-324, 9, 0 };
    const auto r = runBoth<double> (SqrtOp::ComplexDouble, in);
    // 1e300 + 0i must give exactly 1e150 + 0i, and element 4, 3 + 4i, exactly 2 + i despite its
    // huge neighbours.
    EXPECT_EQ (r.out[0], 1e150);
    EXPECT_EQ (r.out[1], 0.0);
    EXPECT_EQ (r.out[8], 2.0);
    EXPECT_EQ (r.out[9], 1.0);
    // A NaN or an infinity in one lane leaves its neighbours' shared reciprocal alone.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Six elements: 1 + NaN i, 3 + 4i, inf + i, -4, 9 and 16.
    const auto special = runBoth<double> (SqrtOp::ComplexDouble, std::vector<double> { 1, nan, 3, 4, inf, 1, -4, 0, 9, 0, 16, 0 });
    // Only one NaN part is required for the NaN element.
    EXPECT_TRUE (std::isnan (special.out[0]) || std::isnan (special.out[1]));
    EXPECT_EQ (special.out[2], 2.0);
    EXPECT_EQ (special.out[3], 1.0);
    EXPECT_EQ (special.out[4], inf);
    EXPECT_EQ (special.out[5], 0.0);
    EXPECT_EQ (special.out[6], 0.0);
    EXPECT_EQ (special.out[7], 2.0);
    EXPECT_EQ (special.out[8], 3.0);
    EXPECT_EQ (special.out[10], 4.0);
    // Every element of the range vector must be finite and within kComplexDoubleBound times sqrt
    // |z| of the long double principalRoot.
    for (std::size_t i = 0; i < in.size() / 2; ++i)
    {
        long double re, im;
        principalRoot (in[2 * i], in[2 * i + 1], re, im);
        const long double tolerance = kComplexDoubleBound * std::sqrt (std::hypot (static_cast<long double> (in[2 * i]), static_cast<long double> (in[2 * i + 1])));
        EXPECT_TRUE (std::isfinite (r.out[2 * i]) && std::isfinite (r.out[2 * i + 1])) << "element " << i;
        EXPECT_LE (std::fabs (r.out[2 * i] - re), tolerance) << "element " << i << " (" << in[2 * i] << ", " << in[2 * i + 1] << ")";
        EXPECT_LE (std::fabs (r.out[2 * i + 1] - im), tolerance) << "element " << i << " (" << in[2 * i] << ", " << in[2 * i + 1] << ")";
    }
}

// The estimate arithmetic of the complex float step as a scalar model, with both estimates at
// the ends of their allowed error.
void modelComplexFloat (float x, float y, double e1, double e2, float& re, float& im)
{
    const auto estimate = [] (float v, double e) { return static_cast<float> ((1.0 / std::sqrt (static_cast<double> (v))) * (1.0 + e)); };
    // Both parts are halved first, so m = a^2 + b^2 is |z|^2 / 4.
    const float a = x * 0.5f, b = y * 0.5f;
    const float m = a * a + b * b;
    // r estimates 1 / sqrt (m); rm = r m estimates sqrt (m) = |z| / 2, refined by one Newton step
    // into s.
    const float r = estimate (m, e1);
    const float rm = r * m;
    const float s = (0.5f * rm) * (3.0f - rm * r);
    // t = (|z| + |x|) / 2; q estimates 1 / sqrt (t), so w = sqrt (t) and u = |b| q = |y| / (2 w).
    const float t = s + std::fabs (a);
    const float q0 = estimate (t, e2);
    const float q = (0.5f * q0) * (3.0f - (t * q0) * q0);
    const float w = t * q, u = std::fabs (b) * q;
    // For x >= 0 the real part is w; for x < 0 the parts swap, and the imaginary part takes the
    // sign of y. Example 3 + 4i: a = 1.5, b = 2, m = 6.25, s = 2.5, t = 4, w = 2, u = 1, giving 2
    // + i. A -0 in y is not below zero, so -4 - 0i gives +2i.
    re = a < 0 ? u : w;
    im = a < 0 ? w : u;
    if (b < 0)
        im = -im;
}

TEST (SqrtCases, ComplexFloatEstimateModelStaysWithinTheBound)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<double> expo (-60.0, 60.0), sign (-1.0, 1.0);
    const double eps = 1.5 * 0x1p-12;
    double worst = 0;
    for (int i = 0; i < 200000; ++i)
    {
        // x ranges over 2^-60 to 2^60 in magnitude, with either sign.
        const float x = static_cast<float> ((sign (rng) < 0 ? -1 : 1) * std::exp2 (expo (rng)));
        // Every third y has an independent exponent; the rest lie within a factor 2^20 of |x|
        // either way.
        const float y = static_cast<float> ((sign (rng) < 0 ? -1 : 1) * std::exp2 (i % 3 == 0 ? expo (rng) : std::log2 (std::fabs (x)) + 20 * sign (rng)));
        long double wantRe, wantIm;
        principalRoot (x, y, wantRe, wantIm);
        const long double scale = std::sqrt (std::hypot (static_cast<long double> (x), static_cast<long double> (y)));
        // All four combinations of the two estimates at -eps and +eps.
        for (double e1 : { -eps, eps })
            for (double e2 : { -eps, eps })
            {
                float re, im;
                modelComplexFloat (x, y, e1, e2, re, im);
                // Errors are measured relative to sqrt |z|, the scale of the bound.
                worst = std::max ({ worst, static_cast<double> (std::fabs (re - wantRe) / scale), static_cast<double> (std::fabs (im - wantIm) / scale) });
            }
    }
    RecordProperty ("worstIn2ToMinus24", std::to_string (worst / 0x1p-24));
    EXPECT_LE (worst, kComplexFloatBound) << worst / 0x1p-24 << " units of 2^-24";
}

// ---- Complex int16 -----------------------------------------------------------------------

struct ComplexIntCase
{
    SqrtOp op;
    std::int32_t sf;
    int x, y, re, im;
};

TEST (SqrtCases, ComplexInt16RootsRoundingAndSaturation)
{
    // The scaled kernels take sf; the unscaled one runs at sf 0 only.
    const SqrtOp unscaled = SqrtOp::ComplexInt16, scaled = SqrtOp::ScaledComplexInt16, division = SqrtOp::ScaledComplexInt16ByDivision;
    // Example (-32768, -32768): |z| is about 46341, so re = sqrt ((46341 - 32768) / 2), about
    // 82.4, and im = -sqrt ((46341 + 32768) / 2), about -198.9, giving 82 and -199. At sf -24, 1 -
    // i has the root about 1.099 - 0.455i, which times 2^24 is far outside int16 both ways.
    const ComplexIntCase cases[] = {
        { unscaled, 0, -4, 0, 0, 2 }, { unscaled, 0, 3, 4, 2, 1 }, { unscaled, 0, 3, -4, 2, -1 }, { unscaled, 0, 0, -9, 2, -2 },
        { unscaled, 0, -32768, -32768, 82, -199 }, { unscaled, 0, 0, 0, 0, 0 }, { unscaled, 0, 32767, 0, 181, 0 }, { unscaled, 0, -32768, 0, 0, 181 },
        { scaled, 0, 3, 4, 2, 1 }, { division, 0, 3, 4, 2, 1 }, { scaled, 0, 3, -4, 2, -1 }, { division, 0, 3, -4, 2, -1 },
        { scaled, 0, -4, 0, 0, 2 }, { division, 0, -4, 0, 0, 2 }, { scaled, 0, 0, 0, 0, 0 }, { division, 0, 0, 0, 0, 0 },
        // 1 and 0.5: the tie goes to the even neighbour.
        { scaled, 1, 3, 4, 1, 0 }, { division, 1, 3, 4, 1, 0 }, { scaled, 1, -4, 0, 0, 1 }, { division, 1, -4, 0, 0, 1 },
        { scaled, -1, 4, 0, 4, 0 }, { division, -1, 4, 0, 4, 0 },
        { division, -20, 1, 0, 32767, 0 }, { scaled, -20, 1, 0, 32767, 0 },
        // Beyond the 32-bit range both kernels saturate, the negative imaginary part to -32768.
        { scaled, -24, 1, -1, 32767, -32768 }, { scaled, -30, -1, -1, 32767, -32768 }, { scaled, -1000, 1, 0, 32767, 0 },
        { division, -24, 1, -1, 32767, -32768 }, { division, -1000, -1, 1, 32767, 32767 },
        { scaled, 1000, -32768, -32768, 0, 0 }, { division, 1000, -32768, -32768, 0, 0 },
        // -32768 - 32768i: |z| is exactly 2^15.5 in the scaled kernels.
        { scaled, 0, -32768, -32768, 82, -199 }, { division, 0, -32768, -32768, 82, -199 },
    };
    for (const ComplexIntCase& c : cases)
    {
        // One complex element, its two int16 parts, through both names of the operation.
        const auto r = runBoth<std::int16_t> (c.op, std::vector<std::int16_t> { static_cast<std::int16_t> (c.x), static_cast<std::int16_t> (c.y) }, c.sf);
        EXPECT_EQ (r.out[0], c.re) << sqrtKernel (c.op).names[0].name << " (" << c.x << ", " << c.y << ") sf " << c.sf;
        EXPECT_EQ (r.out[1], c.im) << sqrtKernel (c.op).names[0].name << " (" << c.x << ", " << c.y << ") sf " << c.sf;
    }
}

} // namespace
