/*
 * Declares the biquad behind CEqIf: four per-channel state arrays, float coefficients with the
 * feedback terms negated, and committed parameters beside pending ones that updateCoefficients
 * brings together while dirty is set.
 */
#pragma once

#include "dsp/analysis/CEqIf.h"

#include <cstddef>

namespace tTRELLAN
{

class CEQ final : public CEqIf
{
public:
    CEQ (float sampleRate, int channels, int type);
    ~CEQ() override;
    // create deletes the filter when this is false, as the constructor has no way to report a
    // failed allocation.
    bool isValid() const noexcept { return x1 != nullptr && x2 != nullptr && y1 != nullptr && y2 != nullptr; }

    void processChannels (const float* const* input, float* const* output, int frames) override;
    void processMono (const float* input, float* output, int frames) override;
    int setParameters (float frequencyHz, float gainDb, float quality) override;
    void getParameters (float* frequencyHz, float* gainDb, float* quality) const override;
    int getFilterType() const override { return type; }
    void reset() override;

private:
    void updateCoefficients();
    // Frames of channel c, stride floats apart; out may be in.
    void filterRun (const float* in, float* out, int frames, std::size_t stride, int c) noexcept;

    int channels;
    int type;
    float sampleRate;
    // Previous input and output values, one float per channel each; the 1 arrays hold the last
    // sample, the 2 arrays the one before.
    float* x1 = nullptr;
    float* x2 = nullptr;
    float* y1 = nullptr;
    float* y2 = nullptr;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, negA1 = 0.0f, negA2 = 0.0f;
    bool dirty = true;
    bool passThrough = true;
    float relativeFrequency, gain = 0.0f, quality = 1.0f;
    float pendingFrequency, pendingGain = 0.0f, pendingQuality = 1.0f;
};

} // namespace tTRELLAN
