/*
 * Implements the filter factory and a direct-form biquad that keeps the last two inputs and
 * outputs per channel. setParameters only stores pending values and marks them dirty; the next
 * processChannels or processMono call runs updateCoefficients before any sample, so a change never
 * lands inside a block. Both process paths either copy the input in pass-through or hand each
 * channel to filterRun, and differ only in the stride between one channel's samples.
 */
#include "dsp/analysis/CEQ.h"

#include <cmath>
#include <cstring>

namespace tTRELLAN
{

int CEqIf::create (CEqIf** filter, float sampleRate, int channels, int type)
{
    if (filter == nullptr)
        return tvrfErrBadArgument;
    *filter = nullptr;
    if (channels < 1 || ! (sampleRate > 0.0f) || type < 0 || type > onePoleLowPass)
        return tvrfErrBadArgument;
    tvrfSelectProcessorLevel (-1);
    auto* made = new CEQ (sampleRate, channels, type);
    if (made == nullptr)
        return tvrfErrOutOfMemory;
    // The constructor cannot report a failed state allocation, so it is detected here and the
    // half-built filter deleted.
    if (! made->isValid())
    {
        delete made;
        return tvrfErrOutOfMemory;
    }
    *filter = made;
    return tvrfOk;
}

int CEqIf::destroy (CEqIf** filter)
{
    if (filter == nullptr || *filter == nullptr)
        return tvrfErrBadArgument;
    delete *filter;
    *filter = nullptr;
    return tvrfOk;
}

CEQ::CEQ (float rate, int channelCount, int filterType)
    : channels (channelCount), type (filterType), sampleRate (rate)
{
    // The starting frequency is the one each type reports while still in pass-through: 0 for a
    // high-pass, half the rate for the rest.
    relativeFrequency = pendingFrequency = (type == highPass) ? 0.0f : 0.5f;
    x1 = tvrfAllocFloats (channels);
    x2 = tvrfAllocFloats (channels);
    y1 = tvrfAllocFloats (channels);
    y2 = tvrfAllocFloats (channels);
    if (isValid())
        reset();
}

CEQ::~CEQ()
{
    tvrfFreeAndClear (&x1);
    tvrfFreeAndClear (&x2);
    tvrfFreeAndClear (&y1);
    tvrfFreeAndClear (&y2);
}

void CEQ::reset()
{
    tvrfZero (x1, channels);
    tvrfZero (x2, channels);
    tvrfZero (y1, channels);
    tvrfZero (y2, channels);
}

int CEQ::setParameters (float frequencyHz, float gainDb, float q)
{
    // Stored as a fraction of the rate, e.g. 1000 Hz at 48000 Hz gives about 0.0208; nothing is
    // applied until the next process call.
    pendingFrequency = frequencyHz / sampleRate;
    pendingGain = gainDb;
    pendingQuality = q;
    dirty = true;
    return tvrfOk;
}

void CEQ::getParameters (float* frequencyHz, float* gainDb, float* q) const
{
    if (frequencyHz != nullptr)
    {
        // In pass-through a low-pass reports the Nyquist frequency and a high-pass 0 Hz, whatever
        // frequency was last set.
        if (passThrough && type == lowPass)
            *frequencyHz = 0.5f * sampleRate;
        else if (passThrough && type == highPass)
            *frequencyHz = 0.0f;
        else
            *frequencyHz = relativeFrequency * sampleRate;
    }
    if (gainDb != nullptr)
        *gainDb = gain;
    if (q != nullptr)
        *q = quality;
}

void CEQ::updateCoefficients()
{
    const double pi = 3.14159265358979323846;
    const double f = pendingFrequency;
    // K prewarps the relative frequency (0.25 of the rate gives K = 1), V turns dB into a linear
    // factor (6 dB is about 1.995), and n normalises the second-order Butterworth denominator that
    // several types share.
    const double K = std::tan (pi * f);
    const double V = std::pow (10.0, pendingGain / 20.0);
    const double s = std::sqrt (2.0);
    const double K2 = K * K;
    const double n = 1.0 / (1.0 + s * K + K2);
    const double root2V = std::sqrt (2.0 * V);
    double c0 = 1.0, c1 = 0.0, c2 = 0.0, a1 = 0.0, a2 = 0.0;

    switch (type)
    {
        case lowPass:
            c0 = K2 * n; c1 = 2.0 * K2 * n; c2 = K2 * n;
            a1 = 2.0 * (K2 - 1.0) * n; a2 = (1.0 - s * K + K2) * n;
            // Above 0.45 of the rate (21600 Hz at 48000 Hz) the low-pass is skipped and the
            // samples are copied unchanged.
            passThrough = f > 0.45;
            break;
        case highPass:
            c0 = n; c1 = -2.0 * n; c2 = n;
            a1 = 2.0 * (K2 - 1.0) * n; a2 = (1.0 - s * K + K2) * n;
            // Below 0.01 of the rate (480 Hz at 48000 Hz) the high-pass is skipped the same way.
            passThrough = f < 0.01;
            break;
        case lowShelf:
            // Positive gain takes the first form; 0 dB or less takes the second, with V moved into
            // the feedback terms.
            if (pendingGain > 0.0f)
            {
                c0 = (1.0 + root2V * K + V * K2) * n; c1 = 2.0 * (V * K2 - 1.0) * n; c2 = (1.0 - root2V * K + V * K2) * n;
                a1 = 2.0 * (K2 - 1.0) * n; a2 = (1.0 - s * K + K2) * n;
            }
            else
            {
                const double m = 1.0 / (1.0 + root2V * K + V * K2);
                c0 = (1.0 + s * K + K2) * m; c1 = 2.0 * (K2 - 1.0) * m; c2 = (1.0 - s * K + K2) * m;
                a1 = 2.0 * (V * K2 - 1.0) * m; a2 = (1.0 - root2V * K + V * K2) * m;
            }
            break;
        case highShelf:
            if (pendingGain > 0.0f)
            {
                c0 = (V + root2V * K + K2) * n; c1 = 2.0 * (K2 - V) * n; c2 = (V - root2V * K + K2) * n;
                a1 = 2.0 * (K2 - 1.0) * n; a2 = (1.0 - s * K + K2) * n;
            }
            else
            {
                const double m = 1.0 / (root2V * K + V + K2);
                const double sqrtV = std::sqrt (V);
                const double u = 1.0 / (s * K / sqrtV + V + K2 / V);
                c0 = (1.0 + s * K + K2) * m; c1 = 2.0 * (K2 - 1.0) * m; c2 = (1.0 - s * K + K2) * m;
                a1 = 2.0 * (K2 / V - 1.0) * u; a2 = (V - s * K / sqrtV + K2 / V) * u;
            }
            break;
        case onePoleLowPass:
        {
            // Example: at 0.25 of the rate c = 0 and alpha = 2 - sqrt(3), about 0.268, so each
            // output is 0.732 of the input plus 0.268 of the previous output.
            const double c = std::cos (2.0 * pi * f);
            const double alpha = 2.0 - c - std::sqrt ((c - 2.0) * (c - 2.0) - 1.0);
            c0 = 1.0 - alpha; c1 = 0.0; c2 = 0.0;
            a1 = -alpha; a2 = 0.0;
            break;
        }
        case peak:
        case notchPeak:
        default:
        {
            // Quality enters as its reciprocal; V scales the feed-forward bandwidth term for
            // positive gain and the feedback one otherwise. notchPeak keeps the peak's
            // coefficients except the direct term c0, which it sets to 0.
            const double q = 1.0 / pendingQuality;
            const double g1 = pendingGain > 0.0f ? q * K * V : q * K;
            const double g2 = pendingGain > 0.0f ? q * K : q * K * V;
            const double m = 1.0 / (1.0 + g2 + K2);
            c0 = type == notchPeak ? 0.0 : (1.0 + g1 + K2) * m;
            c1 = 2.0 * (K2 - 1.0) * m; c2 = (1.0 - g1 + K2) * m;
            a1 = 2.0 * (K2 - 1.0) * m; a2 = (1.0 - g2 + K2) * m;
            passThrough = false;
            break;
        }
    }
    // Shelves and the one-pole low-pass keep the pass-through they start in.

    b0 = static_cast<float> (c0);
    b1 = static_cast<float> (c1);
    b2 = static_cast<float> (c2);
    // The feedback terms are stored negated so filterRun only multiplies and adds.
    negA1 = static_cast<float> (-a1);
    negA2 = static_cast<float> (-a2);
    relativeFrequency = pendingFrequency;
    gain = pendingGain;
    quality = pendingQuality;
    dirty = false;
}

namespace
{
// From this size on, adding the anti-denormal offset rounds back to the value itself (half an
// ulp is at least 2^-64, the offset about 2^-80), so the recursion may leave the addition out:
// one rounding step less in the chain each output waits on, and the same bits.
constexpr float kOffsetAbsorbedFrom = 0x1p-40f;
constexpr float kDenormalOffset = 1e-24f;

inline float withOffset (float v) noexcept
{
    // Example: 1e-30 comes out as about 1e-24, while 0.5 is returned as it is, the sum rounding
    // back to 0.5 anyway.
    return std::fabs (v) >= kOffsetAbsorbedFrom ? v : v + kDenormalOffset;
}
} // namespace

void CEQ::filterRun (const float* in, float* out, int frames, std::size_t stride, int c) noexcept
{
    // State and coefficients in locals: through the members every output would wait on its own
    // store being read back (out may alias them as far as the compiler knows).
    const float c0 = b0, c1 = b1, c2 = b2, d1 = negA1, d2 = negA2;
    float in1 = x1[c], in2 = x2[c], out1 = y1[c], out2 = y2[c];
    for (int k = 0; k < frames; ++k)
    {
        // With stride 1 this walks one channel's own array; with the channel count as stride it
        // picks one channel out of interleaved frames, e.g. stride 2 from input + 1 reads indices
        // 1, 3, 5.
        const std::size_t at = static_cast<std::size_t> (k) * stride;
        // The input is read before the output at the same index is written, which is what lets out
        // be in.
        const float x = in[at];
        const float y = withOffset (c0 * x + c1 * in1 + c2 * in2 + d1 * out1 + d2 * out2);
        in2 = in1;
        in1 = x;
        out2 = out1;
        out1 = y;
        out[at] = y;
    }
    x1[c] = in1;
    x2[c] = in2;
    y1[c] = out1;
    y2[c] = out2;
}

void CEQ::processChannels (const float* const* input, float* const* output, int frames)
{
    if (input == nullptr || output == nullptr || frames < 1)
        return;
    if (dirty)
        updateCoefficients();
    for (int c = 0; c < channels; ++c)
    {
        if (input[c] == nullptr || output[c] == nullptr)
            continue;
        if (passThrough)
        {
            // memmove because the buffers may overlap; pass-through leaves the filter state
            // untouched, so it still holds its old values if filtering resumes.
            if (output[c] != input[c])
                std::memmove (output[c], input[c], static_cast<std::size_t> (frames) * sizeof (float));
            continue;
        }
        filterRun (input[c], output[c], frames, 1, c);
    }
}

void CEQ::processMono (const float* input, float* output, int frames)
{
    if (input == nullptr || output == nullptr || frames < 1)
        return;
    if (dirty)
        updateCoefficients();
    const std::size_t total = static_cast<std::size_t> (frames) * static_cast<std::size_t> (channels);
    if (passThrough)
    {
        if (output != input)
            std::memmove (output, input, total * sizeof (float));
        return;
    }
    // Channels do not meet, so each can run through all frames on its own.
    for (int c = 0; c < channels; ++c)
        filterRun (input + c, output + c, frames, static_cast<std::size_t> (channels), c);
}

} // namespace tTRELLAN
