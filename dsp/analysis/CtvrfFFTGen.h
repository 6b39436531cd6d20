// The portable level's real FFT object.
#pragma once

#include "dsp/analysis/CtvrfFFT_If.h"

#include <cstdint>

class CtvrfFFTGen final : public CtvrfFFT_If
{
public:
    // The portable level's factory and destroyer (table entries 33 and 34 at level 0).
    static int create (CtvrfFFT_If** handle, int windowLength, int zeroPadding, int windowType);
    static int destroy (CtvrfFFT_If** handle);

    // Use create(); sizes are checked there.
    CtvrfFFTGen (int windowLength, int transformLength, int windowType);
    ~CtvrfFFTGen() override;

    void forward (float* dst, const float* src) override;
    void inverse (float* dst, const float* src) override;
    int initBackend() override { return 0; }
    int releaseBackend() override { return 0; }

    int getStatus() const noexcept { return status; }

private:
    int transformLength;
    int windowLength;
    float* window = nullptr;
    int status = 0;
    std::uint32_t windowType;
    int* bitReverse = nullptr;
    float* trig = nullptr;
};
