/*
 * Tests the biquad equaliser: cutoffs at the edges of the band become bit-exact pass-through,
 * cutoffs just inside follow the Butterworth design, interleaved, in-place and per-channel
 * processing agree, measured sine gains match the design, and new parameters take effect only at
 * the next process call. measuredGainDb filters a sine and compares steady-state powers, while
 * designGainDb evaluates the analytic response, so each measurement is checked against an
 * independent formula. literalBiquad is a one-sample-at-a-time reference that must match the
 * filter bit for bit, and bitsOf makes every NaN compare equal.
 */
#include "dsp/analysis/CEqIf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using tTRELLAN::CEqIf;

namespace
{
struct EqDeleter
{
    // CEqIf::destroy takes the pointer's address, so it works on the deleter's local copy.
    void operator() (CEqIf* p) const { CEqIf::destroy (&p); }
};
using EqPtr = std::unique_ptr<CEqIf, EqDeleter>;

// setParameters receives frequency, 0 and 1, in the same order getParameters reports frequency,
// gain and q. They are only pending until the first process call.
EqPtr makeFilter (float rate, int type, float frequency, int channels = 1)
{
    CEqIf* filter = nullptr;
    EXPECT_EQ (CEqIf::create (&filter, rate, channels, type), tvrfOk);
    filter->setParameters (frequency, 0.0f, 1.0f);
    return EqPtr (filter);
}

std::vector<float> noise (int n)
{
    // A fixed seed gives the same samples on every call, so two filters fed from separate calls
    // see identical input.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v (static_cast<std::size_t> (n));
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// Steady-state gain in dB of a sine through the filter (the first half is discarded).
double measuredGainDb (CEqIf& filter, double rate, double hz)
{
    // Four seconds of sine; only the second half enters the power sums, so the start-up transient
    // does not skew the ratio. 10·log10 turns the power ratio into dB.
    const int n = static_cast<int> (rate * 4);
    std::vector<float> x (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t> (i)] = static_cast<float> (std::sin (2.0 * M_PI * hz * i / rate));
    std::vector<float> y (x.size());
    filter.processMono (x.data(), y.data(), n);
    double inPower = 0.0, outPower = 0.0;
    for (int i = n / 2; i < n; ++i)
    {
        inPower += static_cast<double> (x[static_cast<std::size_t> (i)]) * x[static_cast<std::size_t> (i)];
        outPower += static_cast<double> (y[static_cast<std::size_t> (i)]) * y[static_cast<std::size_t> (i)];
    }
    return 10.0 * std::log10 (outPower / inPower);
}

// |H| of the Butterworth designs, from the textbook coefficients in double precision.
double designGainDb (bool lowPass, double rate, double cutoff, double hz)
{
    // Bilinear-transform Butterworth with k = tan(π·cutoff/rate) and √2 as the damping term, with
    // every coefficient scaled by n so the leading denominator term is 1. z is e^(-jω) at the
    // probe frequency, and h is the ratio of the numerator and denominator polynomials. At the
    // cutoff this gives about -3 dB, which ResponsesMatchTheDesign relies on.
    const double k = std::tan (M_PI * cutoff / rate), s = std::sqrt (2.0), n = 1.0 / (1.0 + s * k + k * k);
    const double b0 = lowPass ? k * k * n : n, b1 = lowPass ? 2 * k * k * n : -2 * n, b2 = b0;
    const double a1 = 2 * (k * k - 1) * n, a2 = (1 - s * k + k * k) * n;
    const std::complex<double> z = std::polar (1.0, -2.0 * M_PI * hz / rate);
    const auto h = (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z);
    return 20.0 * std::log10 (std::abs (h));
}
} // namespace

// Low-pass cutoffs from 0.46 of the rate upward and high-pass cutoffs up to 0.009 of the rate must
// copy the input exactly; the 9.0 fill shows any sample left unwritten. The reported frequency is
// then the pass-through value: rate / 2 for low-pass, 0 for high-pass.
TEST (Equaliser, PassThroughAtTheEdgesIsBitExact)
{
    struct Case
    {
        int type;
        float rate, frequency;
    };
    const Case cases[] = {
        { CEqIf::lowPass, 11025.0f, 0.46f * 11025.0f },
        { CEqIf::lowPass, 44100.0f, 22000.0f },
        { CEqIf::highPass, 11025.0f, 30.0f },  // 0.0027 of the rate
        { CEqIf::highPass, 44100.0f, 0.009f * 44100.0f },
    };
    const auto input = noise (4096);
    for (const auto& c : cases)
    {
        auto filter = makeFilter (c.rate, c.type, c.frequency);
        std::vector<float> out (input.size(), 9.0f);
        filter->processMono (input.data(), out.data(), static_cast<int> (input.size()));
        EXPECT_EQ (out, input) << c.type << " at " << c.frequency;
        float reported = -1.0f;
        filter->getParameters (&reported, nullptr, nullptr);
        EXPECT_EQ (reported, c.type == CEqIf::lowPass ? c.rate / 2 : 0.0f);
    }
}

TEST (Equaliser, JustInsideTheEdgesTheDesignsFilter)
{
    // A low-pass at 0.44 of the rate and a high-pass at 0.011 of it are past no edge: they
    // follow their designs and report their own frequencies.
    struct Case
    {
        int type;
        double rate, cutoff, hz;
    };
    const Case cases[] = {
        { CEqIf::lowPass, 11025, 0.44 * 11025, 0.49 * 11025 },
        { CEqIf::lowPass, 44100, 0.44 * 44100, 0.47 * 44100 },
        { CEqIf::highPass, 11025, 0.011 * 11025, 0.004 * 11025 },
    };
    for (const auto& c : cases)
    {
        // The ASSERT_LT checks that the design cuts by more than 6 dB at the probe frequency. A
        // measured match then proves real filtering, not a pass-through that only happens to
        // report the right frequency.
        const double design = designGainDb (c.type == CEqIf::lowPass, c.rate, c.cutoff, c.hz);
        ASSERT_LT (design, -6.0);
        auto filter = makeFilter (static_cast<float> (c.rate), c.type, static_cast<float> (c.cutoff));
        EXPECT_NEAR (measuredGainDb (*filter, c.rate, c.hz), design, 0.2) << "type " << c.type << " at " << c.cutoff;
        float reported = -1.0f;
        filter->getParameters (&reported, nullptr, nullptr);
        EXPECT_NEAR (reported, c.cutoff, 0.01 * c.cutoff) << "type " << c.type;
    }
}

TEST (Equaliser, InPlaceEqualsOutOfPlaceAcrossChannels)
{
    // 3000 samples read as 1000 frames of 3 interleaved channels; processMono takes the frame
    // count.
    const auto input = noise (3 * 1000);  // three interleaved channels
    auto a = makeFilter (11025.0f, CEqIf::lowPass, 4000.0f, 3);
    auto b = makeFilter (11025.0f, CEqIf::lowPass, 4000.0f, 3);
    std::vector<float> out (input.size());
    a->processMono (input.data(), out.data(), 1000);
    auto inPlace = input;
    b->processMono (inPlace.data(), inPlace.data(), 1000);
    EXPECT_EQ (inPlace, out);
    // Proves the filter changed the signal, so in-place matching out-of-place is not trivial
    // equality with the input.
    EXPECT_NE (out, input);

    // The per-channel form filters each channel with its own state.
    std::vector<std::vector<float>> planar (3, std::vector<float> (1000));
    // De-interleaves: sample c of frame k sits at 3k + c.
    for (int k = 0; k < 1000; ++k)
        for (int c = 0; c < 3; ++c)
            planar[static_cast<std::size_t> (c)][static_cast<std::size_t> (k)] = input[static_cast<std::size_t> (3 * k + c)];
    auto p = makeFilter (11025.0f, CEqIf::lowPass, 4000.0f, 3);
    float* channels[] = { planar[0].data(), planar[1].data(), planar[2].data() };
    // Processes the planar buffers in place; each channel must match its interleaved counterpart
    // exactly, so no channel's state may leak into another.
    p->processChannels (channels, channels, 1000);
    for (int k = 0; k < 1000; ++k)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ (planar[static_cast<std::size_t> (c)][static_cast<std::size_t> (k)], out[static_cast<std::size_t> (3 * k + c)]);
}

TEST (Equaliser, ResponsesMatchTheDesign)
{
    struct Case
    {
        int type;
        double rate, cutoff, hz, expectedDb, tolerance;
    };
    const Case cases[] = {
        { CEqIf::lowPass, 11025, 4000, 4000, -3.0, 0.2 },
        { CEqIf::lowPass, 11025, 4000, 4500, designGainDb (true, 11025, 4000, 4500), 0.1 },
        { CEqIf::lowPass, 11025, 4000, 5000, designGainDb (true, 11025, 4000, 5000), 0.1 },
        { CEqIf::lowPass, 11025, 4000, 500, 0.0, 0.05 },
        { CEqIf::highPass, 1000, 30, 15, designGainDb (false, 1000, 30, 15), 0.1 },
        { CEqIf::highPass, 1000, 30, 30, -3.0, 0.2 },
    };
    // Pins the reference formula to fixed numbers, so an error in designGainDb cannot agree with
    // the same error in the filter.
    EXPECT_NEAR (designGainDb (true, 11025, 4000, 4500), -8.3, 0.1);
    EXPECT_NEAR (designGainDb (true, 11025, 4000, 5000), -19.9, 0.1);
    EXPECT_NEAR (designGainDb (false, 1000, 30, 15), -12.3, 0.1);
    for (const auto& c : cases)
    {
        auto filter = makeFilter (static_cast<float> (c.rate), c.type, static_cast<float> (c.cutoff));
        EXPECT_NEAR (measuredGainDb (*filter, c.rate, c.hz), c.expectedDb, c.tolerance)
            << "type " << c.type << " at " << c.hz << " Hz";
    }
}

// Right after creation, setParameters has not yet been applied: frequency still reads rate / 2 and
// q reads 1.
TEST (Equaliser, ParametersStayPendingUntilTheNextProcess)
{
    auto filter = makeFilter (11025.0f, CEqIf::lowPass, 4000.0f);
    float f = 0.0f, g = 0.0f, q = 0.0f;
    filter->getParameters (&f, &g, &q);
    EXPECT_EQ (f, 11025.0f / 2);  // still the initial pass-through
    EXPECT_EQ (q, 1.0f);

    float x = 1.0f;
    // Processing a single sample is enough to apply the pending 4000 Hz.
    filter->processMono (&x, &x, 1);
    filter->getParameters (&f, nullptr, nullptr);
    EXPECT_NEAR (f, 4000.0f, 0.01f);

    // A second change stays pending in the same way: 4000 Hz and q 1 remain in effect until the
    // next process call.
    filter->setParameters (2000.0f, 0.0f, 2.0f);
    filter->getParameters (&f, nullptr, &q);
    EXPECT_NEAR (f, 4000.0f, 0.01f);
    EXPECT_EQ (q, 1.0f);
    filter->processMono (&x, &x, 1);
    filter->getParameters (&f, nullptr, &q);
    EXPECT_NEAR (f, 2000.0f, 0.01f);
    EXPECT_EQ (q, 2.0f);
}

TEST (Equaliser, ResetClearsTheStateAndFactoryChecks)
{
    auto filter = makeFilter (11025.0f, CEqIf::lowPass, 1000.0f);
    const auto input = noise (256);
    std::vector<float> first (input.size()), second (input.size());
    filter->processMono (input.data(), first.data(), 256);
    // Identical output after reset shows that reset restores the filter's start state.
    filter->reset();
    filter->processMono (input.data(), second.data(), 256);
    EXPECT_EQ (first, second);
    EXPECT_EQ (filter->getFilterType(), CEqIf::lowPass);

    CEqIf* bad = nullptr;
    // Zero channels and a type of 7 are both refused, the out-pointer stays null, and destroying a
    // null filter is refused too.
    EXPECT_EQ (CEqIf::create (&bad, 11025.0f, 0, CEqIf::lowPass), tvrfErrBadArgument);
    EXPECT_EQ (CEqIf::create (&bad, 11025.0f, 1, 7), tvrfErrBadArgument);
    EXPECT_EQ (bad, nullptr);
    EXPECT_EQ (CEqIf::destroy (&bad), tvrfErrBadArgument);
}

namespace
{
// Noise bursts that die away into long silences: after each burst the recursion's state falls
// through every size down to the floor the anti-denormal offset holds it at, and the next
// burst starts from there. Tiny and subnormal inputs, an infinity and a NaN come last.
std::vector<float> burstsAndSilences (int channels)
{
    // Three bursts, the second and third scaled down, each followed by 3000 frames of silence.
    // Then values of 1e-39 times -3..3, and more silence.
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v;
    for (const float scale : { 1.0f, 3e-13f, 1e-30f })
    {
        for (int k = 0; k < 300 * channels; ++k)
            v.push_back (scale * dist (rng));
        v.insert (v.end(), static_cast<std::size_t> (3000 * channels), 0.0f);
    }
    for (int k = 0; k < 50 * channels; ++k)
        v.push_back (1e-39f * static_cast<float> (k % 7 - 3));
    v.insert (v.end(), static_cast<std::size_t> (500 * channels), 0.0f);
    // In the first channel only: whole frames from here on.
    v.push_back (std::numeric_limits<float>::infinity());
    // Each preceding block is a whole number of frames, so the infinity opens a frame. 11·channels
    // − 1 padding samples after it put the NaN at the start of a frame too, so both land in
    // channel 0.
    v.insert (v.end(), static_cast<std::size_t> (10 * channels + channels - 1), 0.0f);
    v.push_back (std::numeric_limits<float>::quiet_NaN());
    v.insert (v.end(), static_cast<std::size_t> (10 * channels + channels - 1), 0.5f);
    return v;
}

// Every bit, but any NaN as one value: which of two NaNs a sum passes on depends on the
// operand order the compiler picks, not on the filter.
std::vector<std::uint32_t> bitsOf (const std::vector<float>& v)
{
    // memcpy compares exact bit patterns, so a zero's sign and any rounding difference count. Each
    // NaN becomes one fixed pattern.
    std::vector<std::uint32_t> bits (v.size());
    std::memcpy (bits.data(), v.data(), v.size() * sizeof (float));
    for (std::size_t i = 0; i < v.size(); ++i)
        if (std::isnan (v[i]))
            bits[i] = 0x7fc00000u;
    return bits;
}

// The biquad as written, one sample and one channel after the other, the offset always added.
std::vector<float> literalBiquad (const std::vector<float>& x, int channels, double rate, int type, double cutoff)
{
    // The cutoff/rate ratio is formed in float, tan and the coefficients in double, and each
    // coefficient is then rounded to float. d1 and d2 are the negated denominator terms, so the
    // recursion only adds.
    const double k = std::tan (M_PI * (static_cast<float> (cutoff) / static_cast<float> (rate))), s = std::sqrt (2.0);
    const double n = 1.0 / (1.0 + s * k + k * k);
    const bool low = type == CEqIf::lowPass;
    const float b0 = static_cast<float> (low ? k * k * n : n), b1 = static_cast<float> (low ? 2.0 * k * k * n : -2.0 * n);
    const float b2 = b0, d1 = static_cast<float> (-(2.0 * (k * k - 1.0) * n)), d2 = static_cast<float> (-((1.0 - s * k + k * k) * n));
    std::vector<float> x1 (static_cast<std::size_t> (channels)), x2 (x1), y1 (x1), y2 (x1), y (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const auto c = i % static_cast<std::size_t> (channels);
        // A single float expression summed left to right, with the 1e-24 offset on every sample.
        // The bit-for-bit comparison depends on this order of additions.
        y[i] = b0 * x[i] + b1 * x1[c] + b2 * x2[c] + d1 * y1[c] + d2 * y2[c] + 1e-24f;
        x2[c] = x1[c];
        x1[c] = x[i];
        y2[c] = y1[c];
        y1[c] = y[i];
    }
    return y;
}
} // namespace

TEST (Equaliser, RecursionMatchesTheLiteralLoopBitForBitThroughSilences)
{
    struct Case
    {
        int type, channels;
        float rate, cutoff;
    };
    const Case cases[] = {
        { CEqIf::lowPass, 1, 11025.0f, 4000.0f },
        { CEqIf::highPass, 1, 11025.0f, 200.0f },
        { CEqIf::lowPass, 2, 44100.0f, 1000.0f },
        { CEqIf::highPass, 3, 48000.0f, 2000.0f },
    };
    for (const auto& c : cases)
    {
        const auto input = burstsAndSilences (c.channels);
        const auto expected = literalBiquad (input, c.channels, c.rate, c.type, c.cutoff);
        // Every block of the input is a multiple of the channel count, so the division is exact.
        const int frames = static_cast<int> (input.size()) / c.channels;
        // Whole, and in uneven calls so the state carries across them.
        auto whole = makeFilter (c.rate, c.type, c.cutoff, c.channels);
        auto wholeOut = input;
        whole->processMono (wholeOut.data(), wholeOut.data(), frames);
        EXPECT_EQ (bitsOf (wholeOut), bitsOf (expected)) << "type " << c.type << ", " << c.channels << " channels";

        auto pieces = makeFilter (c.rate, c.type, c.cutoff, c.channels);
        std::vector<float> piecesOut (input.size());
        // Call sizes are 1 + (37·call mod 301), capped by the frames left: 1, 38, 75, …, 297 on
        // call 8, then 33 on call 9. Block boundaries fall at many different points, so state
        // carried between calls is exercised.
        for (int at = 0, call = 0; at < frames; ++call)
        {
            const int n = std::min (frames - at, 1 + (call * 37) % 301);
            // Offsets count samples, not frames: frame at times channels.
            const auto offset = static_cast<std::size_t> (at) * static_cast<std::size_t> (c.channels);
            pieces->processMono (input.data() + offset, piecesOut.data() + offset, n);
            at += n;
        }
        EXPECT_EQ (bitsOf (piecesOut), bitsOf (expected)) << "type " << c.type << " in pieces";
    }
}
