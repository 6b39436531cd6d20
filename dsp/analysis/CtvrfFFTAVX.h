// The AVX level's real FFT object: an adapter over the signal primitives' AVX real FFT.
#pragma once

#include "dsp/analysis/CtvrfFFT_If.h"

#include <cstdint>

struct FftRealSpec;

class CtvrfFFTAVX final : public CtvrfFFT_If
{
public:
    // The AVX level's factory and destroyer (table entries 33 and 34 at level 6).
    static int create (CtvrfFFT_If** handle, int windowLength, int zeroPadding, int windowType);
    static int destroy (CtvrfFFT_If** handle);

    // Use create(); sizes are checked there.
    CtvrfFFTAVX (int windowLength, int transformLength, int windowType);
    ~CtvrfFFTAVX() override;

    void forward (float* dst, const float* src) override;
    // Writes L floats.
    void inverse (float* dst, const float* src) override;
    // Builds a fresh spec and work area (releasing any held); 0, or 1000001 when the
    // primitives refuse. Between releaseBackend() and initBackend() transforms write nothing.
    int initBackend() override;
    int releaseBackend() override;

    int getStatus() const noexcept { return status; }

private:
    int buildBackend() noexcept;
    void freeBackend() noexcept;

    int transformLength;
    int windowLength;
    float* window = nullptr;
    int status = 0;
    std::uint32_t windowType;
    FftRealSpec* spec = nullptr;
    void* work = nullptr;
    float* buffer = nullptr;  // N floats: the windowed, zero-padded input or the inverse's output
};
