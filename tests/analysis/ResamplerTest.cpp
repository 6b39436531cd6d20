#include "dsp/analysis/CResampleFloat.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
struct ResamplerDeleter
{
    void operator() (CResampleBase* p) const { destroyResampler (&p); }
};
using ResamplerPtr = std::unique_ptr<CResampleBase, ResamplerDeleter>;

ResamplerPtr makeResampler (int quality, int maxBlock, int channels = 1, int kind = CResampleBase::floatSamples)
{
    CResampleBase* r = nullptr;
    EXPECT_EQ (createResampler (&r, quality, maxBlock, channels, kind), tvrfOk);
    return ResamplerPtr (r);
}

std::vector<float> sine (double hz, double rate, int n, double amplitude = 0.5)
{
    std::vector<float> v (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * M_PI * hz * i / rate));
    return v;
}

// Converts a whole signal in chunks of the given size.
std::vector<float> convert (CResampleBase& r, const std::vector<float>& in, double from, double to, int chunk)
{
    std::vector<float> out;
    std::vector<float> block (static_cast<std::size_t> (chunk * (to / from) + 16));
    for (std::size_t at = 0; at < in.size(); at += static_cast<std::size_t> (chunk))
    {
        const int n = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (chunk), in.size() - at));
        const int m = r.process (in.data() + at, block.data(), from, to, 1, n);
        out.insert (out.end(), block.begin(), block.begin() + m);
    }
    return out;
}

// The Kaiser-windowed sinc in double precision, from the published design.
double besselI0 (double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 200; ++k)
    {
        term *= (x / 2 / k) * (x / 2 / k);
        sum += term;
    }
    return sum;
}

double designTap (double zeroCrossings, int quality)
{
    const double fc = 0.9 + quality * 0.025 / 32.0;
    const double length = 256.0 * quality;
    const double i = zeroCrossings * 256.0;
    if (i >= length)
        return 0.0;
    const double sinc = i == 0 ? fc : std::sin (M_PI * fc * zeroCrossings) / (M_PI * zeroCrossings);
    const double r = i / (length - 1);
    return sinc * besselI0 (9.0 * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (9.0);
}
} // namespace

TEST (Resampler, FactoryRefusals)
{
    CResampleBase* r = nullptr;
    EXPECT_EQ (createResampler (&r, 0, 1024, 1, 0), tvrfErrBadArgument);
    EXPECT_EQ (createResampler (&r, 121, 1024, 1, 0), tvrfErrBadArgument);
    EXPECT_EQ (createResampler (&r, 3, 1024, 1, 2), tvrfErrBadArgument);
    EXPECT_EQ (r, nullptr);
    EXPECT_EQ (createResampler (&r, 120, 1024, 1, 1), tvrfOk);
    EXPECT_EQ (destroyResampler (&r), tvrfOk);
    EXPECT_EQ (r, nullptr);
    EXPECT_EQ (destroyResampler (&r), tvrfErrBadArgument);
}

TEST (Resampler, FilterTable)
{
    auto r = makeResampler (3, 1024);
    auto& f = static_cast<CResampleFloat&> (*r);
    ASSERT_EQ (f.getTableLength(), 768);
    EXPECT_EQ (f.getTableEntry (0), 0.90234375f);
    for (int i : { 1, 128, 256, 300, 767 })
        EXPECT_NEAR (f.getTableEntry (i), designTap (i / 256.0, 3), 1e-6) << i;
}

TEST (Resampler, DownsamplingKeepsFrequencyAndTheDesignGain)
{
    const double from = 44100, to = 11025, hz = 1000;
    const int n = 44100 * 2;
    auto r = makeResampler (3, 16384);
    const auto out = convert (*r, sine (hz, from, n), from, to, 4096);
    EXPECT_NEAR (static_cast<double> (out.size()), n / 4.0, 40.0);

    // Peak of the spectrum of a steady stretch.
    const int m = 8192;
    ASSERT_GT (static_cast<int> (out.size()), m + 1000);
    std::vector<double> x (out.begin() + 1000, out.begin() + 1000 + m);
    std::vector<fftw_complex> spectrum (m / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d (m, x.data(), spectrum.data(), FFTW_ESTIMATE);
    for (int i = 0; i < m; ++i)
        x[static_cast<std::size_t> (i)] = out[static_cast<std::size_t> (1000 + i)];
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    int peak = 0;
    double best = 0;
    for (int k = 1; k <= m / 2; ++k)
    {
        const double mag = std::hypot (spectrum[static_cast<std::size_t> (k)][0], spectrum[static_cast<std::size_t> (k)][1]);
        if (mag > best)
        {
            best = mag;
            peak = k;
        }
    }
    EXPECT_NEAR (peak, hz * m / to, 1.0);

    // The gain the design gives at 1 kHz: 0.99 times the response of the stretched filter,
    // averaged over the fractional phases.
    const double factor = to / from;
    double response = 0.0;
    const int phases = 16;
    for (int p = 0; p < phases; ++p)
    {
        const double phi = static_cast<double> (p) / phases;
        std::complex<double> h = 0.0;
        for (int k = -20; k <= 20; ++k)
            h += designTap (std::abs (k - phi) * factor, 3) * std::polar (1.0, -2.0 * M_PI * hz / from * (k - phi));
        response += std::abs (h) * 0.99 * factor / phases;
    }
    EXPECT_NEAR (response, 0.983, 0.003);
    double peakAmplitude = 0.0;
    for (std::size_t i = 1000; i < out.size() - 100; ++i)
        peakAmplitude = std::max (peakAmplitude, std::abs (static_cast<double> (out[i])));
    EXPECT_NEAR (peakAmplitude / 0.5, response, 0.004);
}

TEST (Resampler, ResetRepeatsTheFirstCallAndNeededInputIsEnough)
{
    const auto input = sine (440, 44100, 40000);
    auto r = makeResampler (3, 16384);
    EXPECT_EQ (r->neededInput (128, 44100, 11025), 529);  // 512 + one history of 17
    const auto first = convert (*r, input, 44100, 11025, 1000);
    EXPECT_EQ (r->neededInput (128, 44100, 11025) > 0, true);
    r->reset();
    EXPECT_EQ (r->neededInput (128, 44100, 11025), 529);
    const auto second = convert (*r, input, 44100, 11025, 1000);
    EXPECT_EQ (first, second);

    // Fed exactly what it asks for, it yields at least the requested outputs every time.
    r->reset();
    std::vector<float> out (4096);
    std::size_t at = 0;
    for (int step = 0; step < 50; ++step)
    {
        const int need = r->neededInput (128, 44100, 11025);
        ASSERT_LE (at + static_cast<std::size_t> (need), input.size());
        const int got = r->process (input.data() + at, out.data(), 44100, 11025, 1, need);
        at += static_cast<std::size_t> (need);
        EXPECT_GE (got, 128) << step;
        EXPECT_LE (got, 129) << step;
    }
}

TEST (Resampler, LongBlocksAreConvertedInPieces)
{
    // A maximum block of 256 frames does not stop a block of 10000, and the result matches
    // the same signal converted in small chunks.
    const auto input = sine (300, 48000, 10000);
    auto whole = makeResampler (3, 256);
    std::vector<float> out (4000);
    const int m = whole->process (input.data(), out.data(), 48000, 11025, 1, 10000);
    out.resize (static_cast<std::size_t> (m));
    // The time register runs on other magnitudes in other chunkings, so the fractions (and
    // the results) may differ in the last bits.
    auto chunked = makeResampler (3, 256);
    const auto small = convert (*chunked, input, 48000, 11025, 200);
    ASSERT_EQ (out.size(), small.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR (out[i], small[i], 1e-5f) << i;

    // In place, upsampling, several pieces.
    auto up = makeResampler (3, 256);
    std::vector<float> buffer (30000, 0.0f);
    std::copy (input.begin(), input.end(), buffer.begin());
    const int grown = up->process (buffer.data(), buffer.data(), 8000, 11025, 1, 10000);
    auto reference = makeResampler (3, 16384);
    const auto expected = convert (*reference, input, 8000, 11025, 10000);
    ASSERT_EQ (grown, static_cast<int> (expected.size()));
    for (int i = 0; i < grown; ++i)
        ASSERT_NEAR (buffer[static_cast<std::size_t> (i)], expected[static_cast<std::size_t> (i)], 1e-5f) << i;
}

TEST (Resampler, StereoAndSixteenBit)
{
    // Interleaved channels stay apart; the 16-bit kind tracks the float kind.
    const int n = 8000;
    const auto left = sine (500, 44100, n, 0.5), right = sine (700, 44100, n, 0.25);
    std::vector<float> stereo (2 * n);
    std::vector<std::int16_t> stereo16 (2 * n);
    for (int i = 0; i < n; ++i)
    {
        stereo[static_cast<std::size_t> (2 * i)] = left[static_cast<std::size_t> (i)];
        stereo[static_cast<std::size_t> (2 * i + 1)] = right[static_cast<std::size_t> (i)];
        stereo16[static_cast<std::size_t> (2 * i)] = static_cast<std::int16_t> (std::lround (left[static_cast<std::size_t> (i)] * 32767));
        stereo16[static_cast<std::size_t> (2 * i + 1)] = static_cast<std::int16_t> (std::lround (right[static_cast<std::size_t> (i)] * 32767));
    }
    auto f = makeResampler (3, 16384, 2);
    auto s = makeResampler (3, 16384, 2, CResampleBase::intSamples);
    std::vector<float> outF (2 * n);
    std::vector<std::int16_t> out16 (2 * n);
    const int mf = f->process (stereo.data(), outF.data(), 44100, 22050, 2, n);
    const int m16 = s->process (stereo16.data(), out16.data(), 44100, 22050, 2, n);
    ASSERT_EQ (mf, m16);
    EXPECT_NEAR (mf, n / 2, 20);
    auto mono = makeResampler (3, 16384, 1);
    std::vector<float> outL (static_cast<std::size_t> (n));
    ASSERT_EQ (mono->process (left.data(), outL.data(), 44100, 22050, 1, n), mf);
    for (int i = 0; i < mf; ++i)
    {
        ASSERT_EQ (outF[static_cast<std::size_t> (2 * i)], outL[static_cast<std::size_t> (i)]) << i;
        ASSERT_NEAR (out16[static_cast<std::size_t> (2 * i)] / 32767.0, outF[static_cast<std::size_t> (2 * i)], 2e-3) << i;
        ASSERT_NEAR (out16[static_cast<std::size_t> (2 * i + 1)] / 32767.0, outF[static_cast<std::size_t> (2 * i + 1)], 2e-3) << i;
    }
}

namespace
{
// Every output as a plain sum: the taps worked out afresh from the table, the products of the
// left wing (nearest first) and then of the right wing added one by one. It watches the state
// around each process() call to know the output times and which input each buffer place holds.
class PlainSumCheck : public CResampleImpl<float>
{
public:
    PlainSumCheck (int maxBlock, int channelCount) : CResampleImpl<float> (3, maxBlock, channelCount) {}

    // Converts one block of interleaved frames; returns how many outputs differ from the plain
    // sums (each bit counts) and adds the outputs made to `made`.
    int processAndCount (const float* input, double from, double to, int n, int& made)
    {
        for (int i = 0; i < n * channels; ++i)
            history.push_back (input[i]);
        std::vector<float> out (static_cast<std::size_t> (n * (to / from) + 16) * static_cast<std::size_t> (channels));
        const double timeBefore = time;
        const int historyBefore = historyLength;
        const int m = process (input, out.data(), from, to, channels, n);
        made += m;

        const double factor = to / from;
        const double step = 1.0 / factor;
        const int dh = static_cast<int> (std::floor (128.0 * std::min (256.0, 256.0 * factor) + 0.5));
        const double gain = factor < 1.0 ? 0.99 * factor : 0.99;
        // The first call may widen the history, which moves the output time with the samples.
        double t = timeBefore + (historyLength - historyBefore);
        int wrong = 0;
        std::vector<double> times;
        for (int k = 0; k < m; ++k, t += step)
            times.push_back (t);
        // After the call the buffer dropped `consumed` samples from its front.
        const auto consumed = static_cast<std::int64_t> (std::lround (t - time));
        const std::int64_t fillBefore = fill + consumed;
        // Exactly the outputs whose right wing is in the buffer.
        if (! (t >= fillBefore - historyLength) || (m > 0 && ! (times.back() < fillBefore - historyLength)))
            ++wrong;
        for (int k = 0; k < m; ++k)
            for (int c = 0; c < channels; ++c)
            {
                const float expected = plainSum (times[static_cast<std::size_t> (k)], dh, gain, c, takenIn - fillBefore);
                const float got = out[static_cast<std::size_t> (k * channels + c)];
                // NaNs may carry other payloads; anything else matches bit for bit.
                if (std::memcmp (&expected, &got, sizeof (float)) != 0 && ! (std::isnan (expected) && std::isnan (got)))
                    ++wrong;
            }
        return wrong;
    }

private:
    // Input frame `start + place` sits at buffer place `place`; zeros stand before the first.
    float sample (std::int64_t start, int place, int c) const
    {
        const std::int64_t frame = start + place;
        return frame < 0 ? 0.0f : history[static_cast<std::size_t> (frame * channels + c)];
    }

    float tap (std::int64_t p) const
    {
        const auto idx = static_cast<int> (p >> 7);
        return table[idx] + static_cast<float> (p & 127) * (1.0f / 128.0f) * difference[idx];
    }

    float plainSum (double t, int dh, double gain, int c, std::int64_t start) const
    {
        const int i0 = static_cast<int> (std::floor (t));
        const auto phi = static_cast<std::int64_t> ((t - i0) * 32768);
        float sum = 0.0f;
        std::int64_t p = (phi * dh) >> 15;
        for (int k = 0; p < 128 * static_cast<std::int64_t> (tableLength); ++k, p += dh)
            sum += tap (p) * sample (start, i0 - k, c);
        p = phi == 0 ? dh : (((32768 - phi) * dh) >> 15);
        for (int k = 0; p < 128 * static_cast<std::int64_t> (tableLength - 1); ++k, p += dh)
            sum += tap (p) * sample (start, i0 + 1 + k, c);
        return static_cast<float> (sum * gain);
    }

    std::vector<float> history;
};
} // namespace

TEST (Resampler, EveryOutputIsThePlainSumBitForBit)
{
    // Rates with one phase, a few hundred, thousands (47999) and slowly gliding ones (44101:
    // neighbouring outputs look their taps up in one slot), down and up. Blocks are cut so that
    // calls yield from 1 to 17 outputs (every remainder after groups of eight and four) and
    // now and then a few thousand. A rare infinite sample must reach only the outputs whose
    // filter covers it.
    const std::pair<double, double> ratios[] = { { 44100, 11025 }, { 48000, 11025 }, { 96000, 11025 }, { 22050, 11025 },
                                                 { 47999, 11025 }, { 44101, 11025 }, { 8000, 11025 }, { 11025, 44100 } };
    std::uint32_t seed = 12345;
    auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        if ((seed >> 8) % 2500 == 0)
            return seed & 1 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        return static_cast<float> (static_cast<std::int32_t> (seed) / 2147483648.0);
    };
    for (const auto& [from, to] : ratios)
        for (int channels : { 1, 2, 3 })
        {
            PlainSumCheck r (8192, channels);
            ASSERT_EQ (r.init(), tvrfOk);
            int wrong = 0, made = 0;
            for (int call = 0; call < 120; ++call)
            {
                const int wanted = call % 20 < 17 ? call % 20 + 1 : 700 * (call % 20 - 15);
                const int n = std::min (8192, std::max (1, r.neededInput (wanted, from, to)));
                std::vector<float> block (static_cast<std::size_t> (n * channels));
                for (float& s : block)
                    s = noise();
                wrong += r.processAndCount (block.data(), from, to, n, made);
            }
            EXPECT_EQ (wrong, 0) << from << " -> " << to << ", " << channels << " channels";
            EXPECT_GT (made, 10000) << from << " -> " << to;
        }
}
